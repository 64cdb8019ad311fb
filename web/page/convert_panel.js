'use strict';
// The BMP panel: conversion, facts, the browser's picture, the download, the preview.
// The file's bytes stay in the worker, which counts and marks from them.

// Names of the compression codes a BMP header can hold; the tool reads some of them.
const COMPRESSION_NAMES = {
  0: 'BI_RGB', 1: 'BI_RLE8', 2: 'BI_RLE4', 3: 'BI_BITFIELDS', 4: 'BI_JPEG', 5: 'BI_PNG',
  6: 'BI_ALPHABITFIELDS', 11: 'BI_CMYK', 12: 'BI_CMYKRLE8', 13: 'BI_CMYKRLE4',
};

function compressionText(code) {
  const name = COMPRESSION_NAMES[code];
  return name ? `${name} (${code})` : String(code);
}

class ConvertPanel {
  // `toFit(file)`: the picture handed to the fit panel.
  constructor({ engine, limits, scale, pictures, toFit }) {
    this.engine = engine;
    this.scale = scale;
    this.pictures = pictures;
    // { file, name, csvName, text, width, height, partialPixels, steps } of the file shown.
    this.state = null;
    this.preview = new LedPreview('bmp-preview', 'bmp-preview-note', limits.rowsPerGroup);
    this.files = new FilePanel('bmp', {
      onFile: (file) => this.load(file),
      doneText: (name, ms) => `${name} を変換しました (${Math.round(ms)} ms) / Converted ${name}`,
      steps: () => this.state?.steps,
    });
    $('bmp-mark').addEventListener('change', () => this.showMarks());
    $('bmp-download').addEventListener('click', () => this.download());
    $('bmp-to-fit').addEventListener('click', () => {
      if (this.state) toFit(this.state.file);
    });
  }

  async load(file) {
    this.state = null;
    const t0 = performance.now();
    const result = await this.engine.call('loadBitmap', [file, file.name]);
    if (!result.ok) {
      showReport($('bmp-error'), result);
      return false;
    }
    const csvName = result.csvName;
    const state = {
      file,
      width: result.width,
      height: result.height,
      name: file.name,
      csvName,
      // The text is made when it is downloaded: a large picture is shown sooner.
      text: null,
      partialPixels: null,
    };
    this.state = state;
    $('bmp-name').textContent = file.name;
    $('bmp-width').textContent = String(result.width);
    $('bmp-height').textContent = String(result.height);
    $('bmp-bits').textContent = String(result.bitCount);
    $('bmp-compression').textContent = compressionText(result.compression);
    $('bmp-lines').textContent = `${result.lines} 行 x ${result.valuesPerLine} 値 / ${result.lines} lines of ${result.valuesPerLine} values`;
    $('bmp-download-name').textContent = csvName;
    $('bmp-partial').textContent = '数えています… / Counting…';
    $('bmp-partial-note').hidden = true;
    $('bmp-mark').disabled = true;
    $('bmp').dataset.partial = 'counting';
    this.showMarks();

    this.showPicture(state);

    $('bmp-result').hidden = false;
    const t1 = performance.now();
    const preview = await this.preview.draw(this.engine, 'bitmap', this.scale.value, file.name);
    const t2 = performance.now();
    // Where the time went, for the benchmark (zeltraTimings).
    state.steps = { ...result.steps, ...preview.steps, module: t1 - t0, preview: t2 - t1 };
    this.countPartialPixels(state);
    return this.state === state;
  }

  // The pixels with an in-between channel take a decode of their own (the colour path's):
  // counted once the picture is shown, unless another file has come since. With the marks
  // wanted, the one decode makes both.
  async countPartialPixels(state) {
    await nextFrame();
    if (this.state !== state) return;
    const start = performance.now();
    const result = $('bmp-mark').checked ? await this.drawMarks(state) : await this.engine.call('countPartialPixels');
    if (this.state !== state) return;
    state.steps.count = performance.now() - start;
    const count = result.ok ? result.partialPixels : 0;
    state.partialPixels = count;
    $('bmp-partial').textContent = result.ok ? `${count} 画素 / ${count} pixels` : `${result.errorClass}: ${result.errorMessage}`;
    $('bmp-partial-note').hidden = count === 0;
    $('bmp-mark').disabled = count === 0;
    $('bmp-marks').hidden = !($('bmp-mark').checked && count > 0);
    $('bmp').dataset.partial = 'done';
  }

  // The browser's picture: its top-left part when large, pixel for pixel over the LED columns.
  async showPicture(state) {
    const canvas = $('bmp-picture');
    const part = $('bmp-picture-part');
    part.hidden = true;
    const answer = await this.pictures.show(canvas, $('bmp-picture-note'), state.file,
      BrowserPictures.shownPart(state.width, state.height), () => this.state === state);
    if (!answer) return;
    canvas.setAttribute('aria-label', `${state.name}、${answer.width} x ${answer.height} 画素 (ブラウザの表示) / ` +
      `${state.name}, ${answer.width} x ${answer.height} pixels, as the browser draws it`);
    if (answer.shownWidth < answer.width || answer.shownHeight < answer.height) {
      part.textContent = partShownText(answer.shownWidth, answer.shownHeight);
      part.hidden = false;
    }
    this.magnify();
  }

  // The browser's picture and its marks, enlarged by the preview's scale so that their
  // columns line up with the LED columns.
  magnify() {
    for (const canvas of [$('bmp-picture'), $('bmp-marks')]) canvas.style.width = `${canvas.width * this.scale.value}px`;
  }

  // The pixels with an in-between channel, marked over the picture while the box is ticked.
  // The marks come from the module's colour path, not from the browser's drawing.
  showMarks() {
    const marks = $('bmp-marks');
    const wanted = $('bmp-mark').checked && this.state && !$('bmp-mark').disabled;
    marks.hidden = !wanted;
    if (!wanted) {
      marks.width = 0;
      marks.height = 0;
      return;
    }
    this.drawMarks(this.state);
  }

  // The marks of the picture loaded, drawn; returns the module's result with their count.
  async drawMarks(state) {
    const marks = $('bmp-marks');
    const { result, picture } = await this.engine.call('markPartialPixels',
      [BrowserPictures.shownPart(state.width, state.height)]);
    if (this.state !== state || !result.ok || !picture) {
      picture?.close();
      if (this.state === state) marks.hidden = true;
      return result;
    }
    showPicture(marks, picture, picture.width, picture.height);
    marks.setAttribute('aria-label',
      `${state.name} の中間の値を持つ ${result.partialPixels} 画素の印 / ` +
      `Marks on the ${result.partialPixels} pixels of ${state.name} with an in-between channel`);
    this.magnify();
    return result;
  }

  async download() {
    const state = this.state;
    if (!state) return;
    if (!state.text) {
      const { result, text } = await this.engine.call('bitmapText');
      if (!result.ok) {
        showReport($('bmp-error'), result);
        return;
      }
      state.text = text;
    }
    downloadBytes(state.text, state.csvName, 'text/csv');
  }

  // At a new scale: the picture enlarged like the preview, and the preview drawn again.
  async rescale(scale) {
    this.magnify();
    if (this.state) await this.preview.draw(this.engine, 'bitmap', scale, this.state.name);
  }
}
