'use strict';
// The fit panel's requests. Its picture stays here (the file's bytes, or the RGBA the
// browser decoded), so that the colour mode and the threshold redo only the colour step.
// A BMP file's first frame is scaled by the page's module itself; every other picture by
// the picture module (src/web/page_picture.cpp), started on the first that needs it,
// whose scaled picture the page's module then takes over for the colour step.
function fitHandlers(link, moduleOptions) {
  const pictures = new ModuleLink();
  let fit = null;
  return {
    // The picture module, from its packed script, once; its milliseconds.
    async startPictures(packedModule) {
      if (pictures.module) return 0;
      const start = performance.now();
      pictures.module = await unpackModule(packedModule, 'ZeltraPictures', moduleOptions);
      return performance.now() - start;
    },
    // The fit panel's picture: a BMP file as it is, a picture the picture module reads
    // (`reader`, its name), or any other picture decoded here by the browser.
    async fitSource(source, name, bmp) {
      fit = null;
      const names = { bmpName: link.module.outputName(name, '.fit.bmp'), csvName: link.module.outputName(name, '.fit.csv') };
      const bytes = new Uint8Array(await source.arrayBuffer());
      if (bmp) {
        fit = { bytes, bmp: true };
        return { ok: true, ...names, reader: 'BMP' };
      }
      const reader = pictures.withInput(bytes, (size) => pictures.module.pictureReader(size));
      if (reader) {
        fit = { bytes, reader };
        return { ok: true, ...names, reader };
      }
      const start = performance.now();
      try {
        const decoded = await decodePicture(source);
        fit = decoded;
        return { ok: true, ...names, reader: null, sourceWidth: decoded.width, sourceHeight: decoded.height,
          decodeMs: performance.now() - start };
      } catch (failure) {
        return { ok: false, errorClass: failure.name || 'Error',
          errorMessage: `このブラウザはこの画像を開けません / This browser cannot open this picture (${failure.message})` };
      }
    },
    // What the browser decoded, for the page tests: a copy, the worker keeps its own.
    fitRgba: () => (fit?.rgba ? { width: fit.width, height: fit.height, rgba: fit.rgba.slice() } : null),
    fitResample({ width, height, mode, background, frame }) {
      const module = link.module;
      if (!fit) return { ok: false, errorClass: 'Error', errorMessage: 'no picture' };
      if (fit.rgba) {
        return link.withInput(fit.rgba, (size) => module.fitRgba(size, fit.width, fit.height, width, height, mode, background));
      }
      if (fit.bmp && frame === 1) {
        return link.withInput(fit.bytes, (size) => module.fitBitmap(size, width, height, mode, background));
      }
      const scaled = pictures.withInput(fit.bytes,
        (size) => pictures.module.fitPicture(size, width, height, mode, background, frame));
      if (!scaled.ok) return scaled;
      const taken = link.withInput(scaled.levels, (size) => module.fitLevels(size, scaled.width, scaled.height));
      return taken.ok ? { ok: true, sourceWidth: scaled.sourceWidth, sourceHeight: scaled.sourceHeight } : taken;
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
