'use strict';
// The BMP and display data panels' requests. The BMP file stays here after its
// conversion, for the count and the marks of its in-between pixels.
function convertHandlers(link) {
  let bitmap = null;
  let bitmapSize = null;
  return {
    // The panels' files come as the page's File objects: read here, not on the page.
    async loadBitmap(file, name) {
      bitmap = null;
      const bytes = new Uint8Array(await file.arrayBuffer());
      const result = link.withInput(bytes, (size) => link.module.loadBitmap(size));
      if (result.ok) {
        bitmap = bytes;
        bitmapSize = { width: result.width, height: result.height };
        result.csvName = link.module.outputName(name, '.csv');
      }
      return result;
    },
    countPartialPixels: () => link.withInput(bitmap, (size) => link.module.countPartialPixels(size)),
    // The marks as a picture of the BMP's `shown` top-left part (the part of the browser's
    // picture on the page), for the page's canvas as it is.
    async markPartialPixels(shown) {
      const module = link.module;
      const result = link.withInput(bitmap, (size) => module.markPartialPixels(size));
      const marks = module.zeltraMarks;
      module.zeltraMarks = null;
      if (!result.ok || !marks) return { result, picture: null };
      const { width, height } = bitmapSize;
      const picture = await createImageBitmap(new ImageData(marks, width, height), 0, 0,
        Math.min(width, shown.width), Math.min(height, shown.height));
      return { result, picture };
    },
    bitmapText() {
      const result = link.module.bitmapText();
      return { result, text: link.takeText() };
    },
    async loadDisplayData(file) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      return link.withInput(bytes, (size) => link.module.loadDisplayData(size));
    },
  };
}
