'use strict';
// The browser compiles a module's code properly only once it has run for a while: a few
// rounds of the whole work at start make the first real file as quick as the rest.

// A 32-bit picture of coloured stripes the size of the sign's (the fit's default), as
// the sign's pictures are.
function warmUpPicture(width, height) {
  const bytes = new Uint8Array(54 + width * height * 4);
  const view = new DataView(bytes.buffer);
  bytes[0] = 0x42;
  bytes[1] = 0x4d;
  view.setUint32(2, bytes.length, true);
  view.setUint32(10, 54, true);
  view.setUint32(14, 40, true);
  view.setInt32(18, width, true);
  view.setInt32(22, height, true);
  view.setUint16(26, 1, true);
  view.setUint16(28, 32, true);
  for (let i = 54; i < bytes.length; i += 4) {
    const pixel = (i - 54) >> 2;
    bytes[i] = pixel & 1 ? 0xff : 0;
    bytes[i + 1] = pixel & 2 ? 0xff : 0;
    bytes[i + 2] = pixel & 4 ? 0xff : 0;
  }
  return bytes;
}

// The conversion, the check, the fitting and their previews, a few rounds; the panels
// start empty afterwards.
function warmUpModule(link, previews, limits) {
  const module = link.module;
  const f = limits.fit;
  const picture = warmUpPicture(f.defaultWidth, f.defaultHeight);
  for (let round = 0; round < 4; ++round) {
    const csv = link.withInput(picture, (size) => {
      module.loadBitmap(size);
      module.countPartialPixels(size);
      module.bitmapText();
      return link.takeText();
    });
    previews.render('bitmap', limits.defaultScale).picture?.close();
    link.withInput(csv, (size) => module.loadDisplayData(size));
    previews.render('displayData', limits.defaultScale).picture?.close();
    link.withInput(picture, (size) => module.fitBitmap(size, f.defaultWidth, f.defaultHeight, round % f.modes.length, 0));
    module.fitColours(round % f.colours.length, f.defaultThreshold);
    link.takeText();
    link.takeBytes();
    previews.render('fit', limits.defaultScale).picture?.close();
  }
  // A size the module refuses leaves it no fitted picture, and the colour step then none
  // for the preview either; nothing of it stays in the module: the panels start empty.
  link.withInput(new Uint8Array(0), (size) => module.fitBitmap(size, 0, 0, 0, 0));
  module.fitColours(0, f.defaultThreshold);
  link.withInput(new Uint8Array(0), (size) => module.loadBitmap(size));
  link.withInput(new Uint8Array(0), (size) => module.loadDisplayData(size));
  link.takeText();
}
