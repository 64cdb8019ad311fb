'use strict';
// The page's modules' host (moduleHost): a module (the page's, or the text panel's), the
// files handed to it, and the answers to the page's requests (web/engine.js). The page
// runs each module in a worker of its own, which runs this script and answers one
// request at a time, in the order they came: the page's main thread only sends bytes
// and draws what comes back, so that no conversion, however large the picture, keeps it
// from answering its user. A module's script is handed over packed (its first request,
// 'start'); the text panel's fonts come the same way. The worker of the browser's
// pictures has none. The page's thread hosts one more text module itself, for the short
// messages whose every keystroke it draws at once (PageHost).

// A packed part of the page as web/pack_text.mjs writes it: "LENGTH:" and base 85, five
// digits for four bytes, the digits the printable ASCII characters but " & ' < > \ `.
function base85Bytes(text) {
  const values = new Uint8Array(128);
  for (let c = 0x21, digit = 0; c < 0x7f && digit < 85; ++c) {
    if (!`"&'<>\\\``.includes(String.fromCharCode(c))) values[c] = digit++;
  }
  const colon = text.indexOf(':');
  const length = Number(text.slice(0, colon));
  const bytes = new Uint8Array(Math.ceil(length / 4) * 4);
  const view = new DataView(bytes.buffer);
  for (let i = colon + 1, o = 0; o < bytes.length; i += 5, o += 4) {
    let value = 0;
    for (let k = 0; k < 5; ++k) value = value * 85 + values[text.charCodeAt(i + k)];
    view.setUint32(o, value);
  }
  return bytes.subarray(0, length);
}

async function gunzip(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// The buffers and pictures of an answer, handed over rather than copied.
function transfers(value) {
  const list = [];
  const visit = (v) => {
    if (v instanceof ArrayBuffer || v instanceof ImageBitmap) list.push(v);
    else if (ArrayBuffer.isView(v)) list.push(v.buffer);
    else if (Array.isArray(v)) v.forEach(visit);
    else if (v && typeof v === 'object') Object.values(v).forEach(visit);
  };
  visit(value);
  return [...new Set(list)];
}

// A module's host: the module, the files handed to it, and the handlers of the page's
// requests (`handlers`, by name; `keepSpares` takes back the buffers of earlier answers).
// Each worker has one; the page's thread has one too, for the text panel's short
// messages (web/engine.js, PageHost).
function moduleHost() {
  // Rows of a preview rendered at a time: a few megabytes, so that the module's memory
  // stays small however large the canvas.
  const STRIP_BYTES = 4 << 20;

  let module = null;
  // The files the module reads again after their first use, by panel.
  const files = { bitmap: null, bitmapSize: null, fit: null };

  // The module reads the file from here piece by piece, told its length (see
  // src/web/page_io.cpp): the file stays in this script's memory, never the module's.
  // Display data text comes back in module.zeltraText, its length in module.zeltraTextSize.
  function withInput(bytes, call) {
    module.zeltraInput = bytes;
    module.zeltraText = null;
    module.zeltraTextSize = 0;
    try {
      return call(bytes.length);
    } finally {
      module.zeltraInput = null;
    }
  }

  // The display data text of the last conversion, taken from the buffer the module filled.
  function takeText() {
    const text = module.zeltraText ? module.zeltraText.subarray(0, module.zeltraTextSize) : new Uint8Array(0);
    module.zeltraText = null;
    module.zeltraTextSize = 0;
    return text;
  }

  function takeBytes() {
    const bytes = module.zeltraBytes ?? new Uint8Array(0);
    module.zeltraBytes = null;
    return bytes;
  }

  // The LED preview of a slot, rendered whole into a picture of its own: its description
  // and the picture, which goes to the page without a copy (an ImageBitmap that the
  // page's canvas shows as it is). The strips are put in from the module's memory.
  function preview(slot, scale) {
    const info = module.startPreview(module.Slot[slot], scale);
    if (!info.ok || info.width === 0 || info.height === 0) {
      return slot === 'text' ? { info, strips: null } : { info, picture: null };
    }
    if (slot === 'text' && info.width * info.height <= TEXT_STRIP_PIXELS) return previewStrips(info);
    const canvas = new OffscreenCanvas(info.width, info.height);
    const context = canvas.getContext('2d', { alpha: false });
    renderStrips(info, (y, view, rows) => {
      const pixels = new Uint8ClampedArray(view.buffer, view.byteOffset, view.length);
      context.putImageData(new ImageData(pixels, info.width, rows), 0, y);
    });
    return { info, picture: canvas.transferToImageBitmap() };
  }

  // A started preview's rows, rendered a strip at a time and each handed to
  // `put(y, view, rows)`: `view` lies in the module's memory, good until the next strip.
  // The preview is ended, and its time told in info.steps.
  function renderStrips(info, put) {
    const start = performance.now();
    const rowBytes = info.width * 4;
    const stripRows = Math.max(1, Math.floor(STRIP_BYTES / rowBytes));
    try {
      for (let y = 0; y < info.height; y += stripRows) {
        const view = module.previewRows(y, stripRows);
        put(y, view, view.length / rowBytes);
      }
    } finally {
      module.endPreview();
    }
    info.steps = { render: performance.now() - start };
  }

  // A text preview of more pixels than this comes as a picture too: the page's thread would
  // take longer to put in its strips (some 7 ms a megapixel here) than the worker to draw it.
  const TEXT_STRIP_PIXELS = 1 << 21;

  // The text panel's preview as RGBA strips instead, for a keystroke: a new picture for
  // every keystroke costs more than its pixels (the system hands out fresh memory page by
  // page), so the strips' buffers come back from the page to be filled again.
  const SPARE_BYTES = 4 * STRIP_BYTES;
  let spares = [];

  // Buffers to fill again, the newest first, as many as SPARE_BYTES hold.
  function keepSpares(buffers) {
    let kept = 0;
    spares = buffers.concat(spares).filter((buffer) => (kept += buffer.byteLength) <= SPARE_BYTES);
  }

  function spareBuffer(bytes) {
    const k = spares.findIndex((buffer) => buffer.byteLength >= bytes && buffer.byteLength <= 2 * bytes);
    return k < 0 ? new ArrayBuffer(bytes) : spares.splice(k, 1)[0];
  }

  function previewStrips(info) {
    const strips = [];
    renderStrips(info, (y, view, rows) => {
      const pixels = spareBuffer(view.length);
      new Uint8Array(pixels, 0, view.length).set(view);
      strips.push({ y, rows, pixels });
    });
    return { info, strips };
  }

  // A 256 x 24 32-bit picture of coloured stripes, as the sign's pictures are.
  function warmUpPicture() {
    const width = 256;
    const height = 24;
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

  // The browser compiles the module's code properly only once it has run for a while;
  // a few rounds of the whole work at start make the first real file as quick as the rest.
  function warmUp(limits) {
    const picture = warmUpPicture();
    const f = limits.fit;
    for (let round = 0; round < 4; ++round) {
      const csv = withInput(picture, (size) => {
        module.loadBitmap(size);
        module.countPartialPixels(size);
        module.bitmapText();
        return takeText();
      });
      preview('bitmap', limits.defaultScale).picture?.close();
      withInput(csv, (size) => module.loadDisplayData(size));
      preview('displayData', limits.defaultScale).picture?.close();
      withInput(picture, (size) => module.fitBitmap(size, f.defaultWidth, f.defaultHeight, round % f.modes.length, 0));
      module.fitColours(round % f.colours.length, f.defaultThreshold);
      takeText();
      takeBytes();
      preview('fit', limits.defaultScale).picture?.close();
    }
    // A size the module refuses leaves it no fitted picture, and the colour step then none
    // for the preview either; nothing of it stays in the module: the panels start empty.
    withInput(new Uint8Array(0), (size) => module.fitBitmap(size, 0, 0, 0, 0));
    module.fitColours(0, f.defaultThreshold);
    withInput(new Uint8Array(0), (size) => module.loadBitmap(size));
    withInput(new Uint8Array(0), (size) => module.loadDisplayData(size));
    takeText();
  }

  const moduleOptions = { print: (text) => console.log(text), printErr: (text) => console.warn(text) };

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

  const handlers = {
    // A module: its script, packed, run here as a <script> of the page would run it (it
    // defines the factory named), and the module made; the page's modules say their limits.
    async start(packedModule, factory) {
      const source = await gunzip(base85Bytes(packedModule));
      (0, eval)(new TextDecoder().decode(source));
      module = await self[factory](moduleOptions);
      return { limits: typeof module.pageLimits === 'function' ? module.pageLimits() : null };
    },
    // Asked for right after the start: a file chosen meanwhile waits for it at worst.
    warmUp() {
      const start = performance.now();
      warmUp(module.pageLimits());
      return performance.now() - start;
    },
    // The built-in fonts for the text module: packed as they lie in the page, or already
    // unpacked by another host. The unpacked bytes come back with the answer, for the next.
    async registerFonts(packedFonts) {
      const start = performance.now();
      const fonts = typeof packedFonts === 'string' ? await gunzip(base85Bytes(packedFonts)) : packedFonts;
      const unpackMs = performance.now() - start;
      const result = withInput(fonts, (size) => module.registerFonts(size));
      return { result, fonts, times: { unpackMs, registerMs: performance.now() - start - unpackMs, bytes: fonts.length } };
    },
    pageLimits: () => module.pageLimits(),
    memoryBytes: () => module.memoryBytes(),
    outputName: (name, extension) => module.outputName(name, extension),

    // The panels' files come as the page's File objects: read here, not on the page.
    async loadBitmap(file, name) {
      files.bitmap = null;
      const bytes = new Uint8Array(await file.arrayBuffer());
      const result = withInput(bytes, (size) => module.loadBitmap(size));
      if (result.ok) {
        files.bitmap = bytes;
        files.bitmapSize = { width: result.width, height: result.height };
        result.csvName = module.outputName(name, '.csv');
      }
      return result;
    },
    countPartialPixels: () => withInput(files.bitmap, (size) => module.countPartialPixels(size)),
    // The marks as a picture of the BMP's `shown` top-left part (the part of the browser's
    // picture on the page), for the page's canvas as it is.
    async markPartialPixels(shown) {
      const result = withInput(files.bitmap, (size) => module.markPartialPixels(size));
      const marks = module.zeltraMarks;
      module.zeltraMarks = null;
      if (!result.ok || !marks) return { result, picture: null };
      const { width, height } = files.bitmapSize;
      const picture = await createImageBitmap(new ImageData(marks, width, height), 0, 0,
        Math.min(width, shown.width), Math.min(height, shown.height));
      return { result, picture };
    },
    bitmapText() {
      const result = module.bitmapText();
      return { result, text: takeText() };
    },
    async loadDisplayData(file) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      return withInput(bytes, (size) => module.loadDisplayData(size));
    },
    preview,

    // The fit panel's picture: a BMP file as it is, for the converter's colour path, or
    // any other picture decoded here by the browser.
    async fitSource(source, name, bmp) {
      files.fit = null;
      const names = { bmpName: module.outputName(name, '.fit.bmp'), csvName: module.outputName(name, '.fit.csv') };
      if (bmp) {
        files.fit = { bytes: new Uint8Array(await source.arrayBuffer()) };
        return { ok: true, ...names };
      }
      const start = performance.now();
      try {
        const decoded = await decodePicture(source);
        files.fit = decoded;
        return { ok: true, ...names, sourceWidth: decoded.width, sourceHeight: decoded.height,
          decodeMs: performance.now() - start };
      } catch (failure) {
        return { ok: false, errorClass: failure.name || 'Error',
          errorMessage: `このブラウザはこの画像を開けません / This browser cannot open this picture (${failure.message})` };
      }
    },
    // The browser's own drawing of a picture file, shown beside the module's: decoded here,
    // never on the page's thread, and of at most `maxPixels` pixels, the top-left `crop`
    // (the BMP panel's, pixel for pixel) or, without one, the whole scaled down (the fit
    // panel's): the page's canvas shows it as it is. Null when the browser cannot open it.
    async browserPicture(file, { crop, maxPixels, maxSide }) {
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
    },
    // What the browser decoded, for the page tests: a copy, the worker keeps its own.
    fitRgba: () => (files.fit?.rgba ? { width: files.fit.width, height: files.fit.height, rgba: files.fit.rgba.slice() } : null),
    fitResample({ width, height, mode, background }) {
      const fit = files.fit;
      if (!fit) return { ok: false, errorClass: 'Error', errorMessage: 'no picture' };
      return fit.bytes
        ? withInput(fit.bytes, (size) => module.fitBitmap(size, width, height, mode, background))
        : withInput(fit.rgba, (size) => module.fitRgba(size, fit.width, fit.height, width, height, mode, background));
    },
    // The colour step on the kept picture, with the fitted BMP file and its display data.
    fitColours(colours, threshold) {
      const result = module.fitColours(colours, threshold);
      if (!result.ok) return { result };
      result.rgba = new Uint8ClampedArray(result.rgba);
      return { result, bmp: takeBytes(), text: takeText() };
    },

    // The text panel: a message laid out and its preview, in one answer for a keystroke;
    // only the layout (`tooLarge`) when its preview would have more than `maxPixels`.
    drawText(message, settings, scale, maxPixels = Infinity) {
      const start = performance.now();
      const result = module.layOutText(message, settings);
      if (!result.ok) return { result };
      if (result.width * result.height * scale * scale > maxPixels) return { result, tooLarge: true };
      const laidOut = performance.now();
      const drawn = preview('text', scale);
      result.steps = { layout: laidOut - start, preview: performance.now() - laidOut };
      return { result, preview: drawn };
    },
    // The text path run a few rounds once the fonts are there, as warmUp does for the
    // other modules: the first keystrokes would otherwise wait for the module's code to
    // be compiled properly. The previews' buffers stay as spares for the first keystrokes;
    // no message stays laid out.
    warmUpText(messages, settings, scale, rounds) {
      const start = performance.now();
      try {
        for (let round = 0; round < rounds; ++round) {
          for (const message of messages) {
            for (const width of [settings.width, 0]) {
              if (!module.layOutText(message, { ...settings, width }).ok) continue;
              const { strips } = preview('text', scale);
              if (strips) keepSpares(strips.map((strip) => strip.pixels));
            }
          }
        }
      } finally {
        module.forgetText();
      }
      return performance.now() - start;
    },
    // A user's font, unpacked first when gzip packed it (a .pcf.gz).
    async loadTextFont(file, name) {
      let bytes = new Uint8Array(await file.arrayBuffer());
      if (bytes.length >= 2 && bytes[0] === 0x1f && bytes[1] === 0x8b) {
        try {
          bytes = await gunzip(bytes);
        } catch (failure) {
          return { ok: false, errorClass: 'EFontError', errorMessage: `${name}: ${failure.message}` };
        }
      }
      return withInput(bytes, (size) => module.loadTextFont(size));
    },
    textBmp() {
      const result = module.textBmp();
      return { result, bytes: takeBytes() };
    },
    textCsv() {
      const result = module.textCsv();
      return { result, text: takeText() };
    },
  };

  return { handlers, keepSpares };
}

// In a worker (the page runs this script too, for moduleHost): the page's requests,
// one at a time, in order; a step that waits (a start, a decode) holds the next.
if (typeof WorkerGlobalScope !== 'undefined') {
  const { handlers, keepSpares } = moduleHost();
  let queue = Promise.resolve();
  // The page waits for this word before it shows itself (web/start.js).
  self.postMessage({ running: true });
  self.onmessage = (event) => {
    if (event.data.spares) {
      keepSpares(event.data.spares);
      return;
    }
    const { id, name, args } = event.data;
    queue = queue.then(async () => {
      try {
        const value = await handlers[name](...args);
        self.postMessage({ id, value }, transfers(value));
      } catch (failure) {
        self.postMessage({ id, failure: String(failure?.stack ?? failure) });
      }
    });
  };
}
