'use strict';
// The browser's own drawings of the pictures given, which need no module: decoded in a
// worker, never on the page's thread.

// The picture's pixels as stored in the file: RGBA, straight alpha, rows from the top.
async function decodePicture(blob) {
  const picture = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
  try {
    const canvas = new OffscreenCanvas(picture.width, picture.height);
    const context = canvas.getContext('2d', { willReadFrequently: true });
    context.drawImage(picture, 0, 0);
    const data = context.getImageData(0, 0, picture.width, picture.height).data;
    return { rgba: data, width: picture.width, height: picture.height };
  } finally {
    picture.close();
  }
}

// The browser's own drawing of a picture file, shown beside the module's, of at most
// `maxPixels` pixels: the top-left `crop` (the BMP panel's, pixel for pixel) or, without
// one, the whole scaled down (the fit panel's): the page's canvas shows it as it is.
// Null when the browser cannot open it.
async function browserPicture(file, { crop, maxPixels, maxSide }) {
  let whole;
  try {
    whole = await createImageBitmap(file);
  } catch {
    return null;
  }
  const { width, height } = whole;
  const factor = Math.min(1, Math.sqrt(maxPixels / (width * height)), maxSide / width, maxSide / height);
  const shownWidth = crop ? Math.min(width, crop.width) : Math.max(1, Math.floor(width * factor));
  const shownHeight = crop ? Math.min(height, crop.height) : Math.max(1, Math.floor(height * factor));
  if (shownWidth === width && shownHeight === height) return { picture: whole, width, height, shownWidth, shownHeight };
  try {
    const picture = crop
      ? await createImageBitmap(whole, 0, 0, shownWidth, shownHeight)
      : await createImageBitmap(whole, { resizeWidth: shownWidth, resizeHeight: shownHeight, resizeQuality: 'high' });
    return { picture, width, height, shownWidth, shownHeight };
  } finally {
    whole.close();
  }
}
