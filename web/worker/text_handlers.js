'use strict';
// The text panel's requests, to the text module: the built-in fonts, a message laid out
// and its preview, a user's font files, the downloads.
function textHandlers(link, previews) {
  return {
    // The built-in fonts: packed as they lie in the page, or already unpacked by another
    // host. The unpacked bytes come back with the answer, for the next.
    async registerFonts(packedFonts) {
      const start = performance.now();
      const fonts = typeof packedFonts === 'string' ? await gunzip(base85Bytes(packedFonts)) : packedFonts;
      const unpackMs = performance.now() - start;
      const result = link.withInput(fonts, (size) => link.module.registerFonts(size));
      return { result, fonts, times: { unpackMs, registerMs: performance.now() - start - unpackMs, bytes: fonts.length } };
    },
    // A message laid out and its preview, in one answer for a keystroke; only the layout
    // (`tooLarge`) when its preview would have more than `maxPixels`.
    drawText(message, settings, scale, maxPixels = Infinity) {
      const start = performance.now();
      const result = link.module.layOutText(message, settings);
      if (!result.ok) return { result };
      if (result.width * result.height * scale * scale > maxPixels) return { result, tooLarge: true };
      const laidOut = performance.now();
      const drawn = previews.render('text', scale);
      result.steps = { layout: laidOut - start, preview: performance.now() - laidOut };
      return { result, preview: drawn };
    },
    // The text path run a few rounds once the fonts are there, as the other modules' warm-up
    // does: the first keystrokes would otherwise wait for the module's code to be compiled
    // properly. The previews' buffers stay as spares for the first keystrokes; no message
    // stays laid out.
    warmUpText(messages, settings, scale, rounds) {
      const module = link.module;
      const start = performance.now();
      try {
        for (let round = 0; round < rounds; ++round) {
          for (const message of messages) {
            for (const width of [settings.width, 0]) {
              if (!module.layOutText(message, { ...settings, width }).ok) continue;
              const { strips } = previews.render('text', scale);
              if (strips) previews.keepSpares(strips.map((strip) => strip.pixels));
            }
          }
        }
      } finally {
        module.forgetText();
      }
      return performance.now() - start;
    },
    // A user's font file kept in `slot` (0: font=, others fallback=), unpacked first when
    // gzip packed it (a .pcf.gz), and read for `settings` (null: not yet right).
    async keepFontFile(slot, file, name, settings) {
      let bytes = new Uint8Array(await file.arrayBuffer());
      if (bytes.length >= 2 && bytes[0] === 0x1f && bytes[1] === 0x8b) {
        try {
          bytes = await gunzip(bytes);
        } catch (failure) {
          link.module.forgetFontFile(slot);
          return { ok: false, errorClass: 'EFontError', errorMessage: `${name}: ${failure.message}` };
        }
      }
      return link.withInput(bytes, (size) => link.module.keepFontFile(slot, size, settings));
    },
    // A picture for the message's {img=NAME}, kept by NAME for the layouts.
    async keepPictureFile(file, name) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      link.withInput(bytes, (size) => link.module.keepPictureFile(name, size));
      return { ok: true };
    },
    forgetFontFile(slot) {
      link.module.forgetFontFile(slot);
      return { ok: true };
    },
    textBmp() {
      const result = link.module.textBmp();
      return { result, bytes: link.takeBytes() };
    },
    textCsv() {
      const result = link.module.textCsv();
      return { result, text: link.takeText() };
    },
  };
}
