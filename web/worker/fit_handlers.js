'use strict';
// The fit panel's requests. Its picture stays here (a BMP file's bytes, or the RGBA the
// browser decoded), so that the colour mode and the threshold redo only the colour step.
function fitHandlers(link) {
  let fit = null;
  return {
    // The fit panel's picture: a BMP file as it is, for the converter's colour path, or
    // any other picture decoded here by the browser.
    async fitSource(source, name, bmp) {
      fit = null;
      const names = { bmpName: link.module.outputName(name, '.fit.bmp'), csvName: link.module.outputName(name, '.fit.csv') };
      if (bmp) {
        fit = { bytes: new Uint8Array(await source.arrayBuffer()) };
        return { ok: true, ...names };
      }
      const start = performance.now();
      try {
        const decoded = await decodePicture(source);
        fit = decoded;
        return { ok: true, ...names, sourceWidth: decoded.width, sourceHeight: decoded.height,
          decodeMs: performance.now() - start };
      } catch (failure) {
        return { ok: false, errorClass: failure.name || 'Error',
          errorMessage: `このブラウザはこの画像を開けません / This browser cannot open this picture (${failure.message})` };
      }
    },
    // What the browser decoded, for the page tests: a copy, the worker keeps its own.
    fitRgba: () => (fit?.rgba ? { width: fit.width, height: fit.height, rgba: fit.rgba.slice() } : null),
    fitResample({ width, height, mode, background }) {
      const module = link.module;
      if (!fit) return { ok: false, errorClass: 'Error', errorMessage: 'no picture' };
      return fit.bytes
        ? link.withInput(fit.bytes, (size) => module.fitBitmap(size, width, height, mode, background))
        : link.withInput(fit.rgba, (size) => module.fitRgba(size, fit.width, fit.height, width, height, mode, background));
    },
    // The colour step on the kept picture, with the fitted BMP file and its display data.
    fitColours(colours, threshold) {
      const result = link.module.fitColours(colours, threshold);
      if (!result.ok) return { result };
      result.rgba = new Uint8ClampedArray(result.rgba);
      return { result, bmp: link.takeBytes(), text: link.takeText() };
    },
  };
}
