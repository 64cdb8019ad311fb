'use strict';
// The fit panel: any picture, scaled to the sign and reduced to its colours by the
// module's fitting code. A BMP file goes to the module as it is, read by the converter's
// colour path; a picture of another kind img_zeltra_fit reads goes to the picture
// module (started on the first such picture: web/worker/fit_handlers.js), read by the
// same readers, so that both give the same bytes; any other picture the browser decodes
// (in the worker), as stored (no colour-space conversion, straight alpha), and its RGBA
// goes to the module, with a note that the command line cannot read it. The picture and
// its scaled copy stay in the worker, so that the colour mode and the threshold redo
// only the colour step.

window.zeltraFitTimings = [];

function isBmpFile(file, bytes) {
  return (bytes.length >= 2 && bytes[0] === 0x42 && bytes[1] === 0x4d) || /\.(bmp|dib)$/i.test(file.name) ||
    file.type === 'image/bmp';
}

function hexColour(value) {
  return `#${value.toString(16).padStart(6, '0')}`;
}

class FitPanel {
  constructor({ engine, limits, scale, pictures }) {
    this.engine = engine;
    this.limits = limits.fit;
    this.scale = scale;
    this.pictures = pictures;
    // { file, name, bmp, reader, sourceWidth, sourceHeight, bmpName, csvName, result } of the
    // picture shown (`reader`: the module's reader by name, null for the browser's).
    this.state = null;
    this.picturesStarted = null;
    this.preview = new LedPreview('fit-preview', 'fit-preview-note', limits.rowsPerGroup);
    // Every change of the panel asks for a run; a run scales the picture again when a
    // change since the last asked for it (a new picture, size, fit or background), then
    // does the colour step and draws. Changes that come during a run make one run after it.
    this.wantsResample = false;
    this.runs = new Latest((covered, stale) => this.run(covered, stale));
    this.files = new FilePanel('fit', {
      onFile: (file) => this.load(file),
      doneText: (name, ms) => `${name} を表示板に合わせました (${Math.round(ms)} ms) / Fitted ${name} to the sign`,
    });
    this.offerChoices();
    const resample = () => this.resample();
    const colours = () => this.colours();
    $('fit-size').addEventListener('change', () => this.onSize());
    $('fit-width').addEventListener('input', () => this.onSide());
    $('fit-height').addEventListener('input', () => this.onSide());
    $('fit-mode').addEventListener('change', resample);
    $('fit-background').addEventListener('input', resample);
    $('fit-frame').addEventListener('input', resample);
    $('fit-colours').addEventListener('change', colours);
    $('fit-threshold').addEventListener('input', colours);
    $('fit-download-bmp').addEventListener('click', () => {
      if (this.state?.result) downloadBytes(this.state.result.bmp, this.state.result.bmpName, 'image/bmp');
    });
    $('fit-download-csv').addEventListener('click', () => {
      if (this.state?.result) downloadBytes(this.state.result.text, this.state.result.csvName, 'text/csv');
    });
  }

  get busy() {
    return this.runs.busy;
  }

  // The settings as the module takes them, or null (and the reason shown) when the size
  // is not one the module takes.
  settings() {
    const f = this.limits;
    const width = Number($('fit-width').value);
    const height = Number($('fit-height').value);
    const widthOk = Number.isInteger(width) && width >= f.minWidth && width <= f.maxWidth;
    const heightOk = Number.isInteger(height) && height >= f.minHeight && height <= f.maxHeight && height % f.heightStep === 0;
    $('fit-width').setAttribute('aria-invalid', String(!widthOk));
    $('fit-height').setAttribute('aria-invalid', String(!heightOk));
    $('fit-size-rule').classList.toggle('wrong', !(widthOk && heightOk));
    // The frame where the fitting program has the parameter, else the first.
    const frames = FIT_PARAMETERS.frame;
    const frame = frames ? Number($('fit-frame').value) : 1;
    const frameOk = !frames || (Number.isInteger(frame) && frame >= frames.min && frame <= frames.max);
    $('fit-frame').setAttribute('aria-invalid', String(!frameOk));
    if (!widthOk || !heightOk || !frameOk) return null;
    return {
      width,
      height,
      mode: f.modes.indexOf($('fit-mode').value),
      colours: f.colours.indexOf($('fit-colours').value),
      threshold: Number($('fit-threshold').value),
      background: parseInt($('fit-background').value.slice(1), 16),
      frame,
    };
  }

  showFailure(result) {
    showReport($('fit-error'), result);
    $('fit-result').hidden = true;
    $('fit').dataset.state = 'error';
  }

  // Scales the picture into the target again: after a new picture, size, fit or background.
  resample() {
    if (!this.state || !this.settings()) return Promise.resolve(false);
    this.wantsResample = true;
    return this.runs.request();
  }

  // The colour step on the kept picture, and everything drawn from it.
  colours() {
    const settings = this.state && this.settings();
    if (!settings) return Promise.resolve(false);
    $('fit-threshold-value').value = String(settings.threshold);
    $('fit-threshold').disabled = $('fit-colours').value !== 'threshold';
    return this.runs.request();
  }

  async run(covered, stale) {
    const state = this.state;
    const settings = this.settings();
    if (!state || !settings) return false;
    if (this.wantsResample) {
      this.wantsResample = false;
      // A BMP file's later frames are the picture module's to refuse, as the program's readers do.
      if (settings.frame !== 1 && !(await this.startPictures())) return false;
      if (this.state !== state) return false;
      const start = performance.now();
      const result = await this.engine.call('fitResample', [settings]);
      if (this.state !== state) return false;
      if (!result.ok) {
        this.showFailure(result);
        return false;
      }
      state.sourceWidth = result.sourceWidth;
      state.sourceHeight = result.sourceHeight;
      state.resampleMs += performance.now() - start;
    }
    const start = performance.now();
    $('fit-threshold-value').value = String(settings.threshold);
    $('fit-threshold').disabled = $('fit-colours').value !== 'threshold';
    const { result, bmp, text } = await this.engine.call('fitColours', [settings.colours, settings.threshold]);
    if (this.state !== state) return false;
    if (stale()) return Latest.STALE;
    if (!result.ok) {
      this.showFailure(result);
      return false;
    }
    const canvas = $('fit-fitted');
    canvas.width = result.width;
    canvas.height = result.height;
    canvas.getContext('2d', { alpha: false }).putImageData(new ImageData(result.rgba, result.width, result.height), 0, 0);
    // The names img_zeltra_fit gives the picture by default, and the converter then its data.
    state.result = { bmp, text, bmpName: state.bmpName, csvName: state.csvName, settings };
    canvas.setAttribute('aria-label',
      `${state.name} を ${result.width} x ${result.height} に合わせた画像 / ` +
      `${state.name} fitted to ${result.width} x ${result.height}`);
    $('fit-name').textContent = state.name;
    $('fit-source-size').textContent = `${state.sourceWidth} x ${state.sourceHeight}`;
    $('fit-decoder').textContent = state.reader
      ? `${state.reader} (変換ツールと同じ読み方) / ${state.reader}, read as the tools read it`
      : 'ブラウザ / the browser';
    $('fit-browser-note').hidden = Boolean(state.reader);
    $('fit').dataset.reader = state.reader ?? 'browser';
    $('fit-lines').textContent =
      `${result.lines} 行 x ${result.valuesPerLine} 値 / ${result.lines} lines of ${result.valuesPerLine} values`;
    $('fit-bmp-name').textContent = state.result.bmpName;
    $('fit-csv-name').textContent = state.result.csvName;
    $('fit-error').hidden = true;
    $('fit-result').hidden = false;
    this.magnify();
    await this.preview.draw(this.engine, 'fit', this.scale.value, state.name);
    if (this.state !== state) return false;
    const colourMs = performance.now() - start;
    window.zeltraFitTimings.push({ name: state.name, resampleMs: state.resampleMs, colourMs });
    state.resampleMs = 0;
    $('fit').dataset.state = 'done';
    $('fit').dataset.draws = String(Number($('fit').dataset.draws) + covered);
    return true;
  }

  // The fitted picture enlarged like the preview, and the browser's picture as tall as it.
  magnify() {
    const canvas = $('fit-fitted');
    const scale = this.scale.value;
    canvas.style.width = `${canvas.width * scale}px`;
    $('fit-picture').style.height = `${canvas.height * scale}px`;
  }

  // The browser's picture: the whole, shown as tall as the fitted picture.
  async showPicture(state) {
    const canvas = $('fit-picture');
    if (await this.pictures.show(canvas, $('fit-picture-note'), state.file, null, () => this.state === state)) {
      canvas.setAttribute('aria-label', `${state.name} (ブラウザの表示) / ${state.name}, as the browser draws it`);
    }
  }

  // The picture module, started in the page's worker the first time a picture needs it
  // (one that is not a BMP file, or a later frame); false, with the failure shown, when
  // it cannot start (it is tried again for the next picture).
  startPictures() {
    this.picturesStarted ??= this.engine.call('startPictures', [$('picture-module').textContent.trim()]).then(
      (ms) => {
        window.zeltraPictureStartMs ??= ms;
        return true;
      },
      (failure) => {
        this.picturesStarted = null;
        this.showFailure({ errorClass: 'Error', errorMessage: failure.message });
        return false;
      });
    return this.picturesStarted;
  }

  async load(file) {
    this.state = null;
    const bmp = isBmpFile(file, new Uint8Array(await file.slice(0, 2).arrayBuffer()));
    // A BMP file for the module; any other picture for the picture module, which says
    // whether it reads it, else for the browser's decoder.
    if (!bmp && !(await this.startPictures())) return false;
    const source = await this.engine.call('fitSource', [file, file.name, bmp]);
    if (!source.ok) {
      this.showFailure(source);
      return false;
    }
    const state = {
      file,
      name: file.name,
      bmp,
      reader: source.reader,
      resampleMs: 0,
      sourceWidth: source.sourceWidth,
      sourceHeight: source.sourceHeight,
      decodeMs: source.decodeMs,
      bmpName: source.bmpName,
      csvName: source.csvName,
    };
    this.state = state;
    this.showPicture(state);
    $('fit-controls').disabled = false;
    if (!(await this.resample())) {
      if (!this.settings()) {
        this.showFailure({ errorClass: 'EParameterError', errorMessage: $('fit-size-rule').textContent });
      }
      return false;
    }
    return this.state === state;
  }

  // The size, as the preset or as typed: the preset sets both sides, typing another size
  // makes it "W x H".
  onSize() {
    const f = this.limits;
    if ($('fit-size').value === 'preset') {
      $('fit-width').value = String(f.defaultWidth);
      $('fit-height').value = String(f.defaultHeight);
    }
    this.resample();
  }

  onSide() {
    const f = this.limits;
    const preset = Number($('fit-width').value) === f.defaultWidth && Number($('fit-height').value) === f.defaultHeight;
    $('fit-size').value = preset ? 'preset' : 'custom';
    this.resample();
  }

  offerChoices() {
    const f = this.limits;
    const labelled = (names, parameter) => names.map((name) => [name, FIT_PARAMETERS[parameter].labels[name] ?? name]);
    fillSelect($('fit-mode'), labelled(f.modes, 'fit'), f.defaultMode);
    fillSelect($('fit-colours'), labelled(f.colours, 'colours'), f.defaultColours);
    fillSelect($('fit-size'), [['preset', `${f.defaultWidth} x ${f.defaultHeight}`], ['custom', '幅 x 高さ / W x H']], 'preset');
    for (const [id, min, max, step, value] of [
      ['fit-width', f.minWidth, f.maxWidth, 1, f.defaultWidth],
      ['fit-height', f.minHeight, f.maxHeight, f.heightStep, f.defaultHeight],
      ['fit-threshold', f.minThreshold, f.maxThreshold, 1, f.defaultThreshold],
    ]) {
      Object.assign($(id), { min: String(min), max: String(max), step: String(step), value: String(value) });
    }
    $('fit-threshold-value').value = String(f.defaultThreshold);
    $('fit-background').value = hexColour(f.defaultBackground);
    const frames = FIT_PARAMETERS.frame;
    if (frames) {
      Object.assign($('fit-frame'), { min: String(frames.min), max: String(frames.max), step: '1', value: String(frames.default) });
      $('fit-frame-control').hidden = false;
    }
    $('fit-size-rule').textContent =
      `幅 ${f.minWidth}–${f.maxWidth}、高さ ${f.minHeight}–${f.maxHeight} (${f.heightStep} の倍数) / ` +
      `width ${f.minWidth}–${f.maxWidth}, height ${f.minHeight}–${f.maxHeight}, a multiple of ${f.heightStep}`;
  }

  async rescale(scale) {
    this.magnify();
    if (this.state?.result) await this.preview.draw(this.engine, 'fit', scale, this.state.name);
  }
}
