'use strict';
// The page's side: files in, results out. The conversion, the checker and the LED
// drawing are the tools' own C++ code, run in a worker (web/worker.js, reached through
// engine.call in web/engine.js); nothing here interprets a file, and nothing here takes
// long: the worker's pictures come as ImageBitmaps, which the canvases show as they are.

// Names of the compression codes a BMP header can hold; the tool reads some of them.
const COMPRESSION_NAMES = {
  0: 'BI_RGB', 1: 'BI_RLE8', 2: 'BI_RLE4', 3: 'BI_BITFIELDS', 4: 'BI_JPEG', 5: 'BI_PNG',
  6: 'BI_ALPHABITFIELDS', 11: 'BI_CMYK', 12: 'BI_CMYKRLE8', 13: 'BI_CMYKRLE4',
};
const $ = (id) => document.getElementById(id);

function compressionText(code) {
  const name = COMPRESSION_NAMES[code];
  return name ? `${name} (${code})` : String(code);
}

// Timings of the last loads, for the benchmark: milliseconds from the file handed to the
// worker (which reads it) to the preview drawn.
window.zeltraTimings = [];

function nextFrame() {
  return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
}

// Resolves when the page's thread is idle, or after a second at most.
function nextIdle() {
  return new Promise((resolve) => {
    if (window.requestIdleCallback) requestIdleCallback(() => resolve(), { timeout: 1000 });
    else setTimeout(resolve, 50);
  });
}

// The page's modules: `engine` (the converter, the checker, the fitting, the LED
// preview), started at load; textState.engine (the text panel's), on first use.
let engine = null;

// The browser's own drawings of the pictures given (web/worker.js browserPicture), made in
// a worker of their own beside the modules' work; started on first use.
let picturesEngine = null;
const pictures = () => (picturesEngine ??= makeEngine());
// A browser's picture is shown at most this large: the browser copies a canvas's whole
// picture whenever it shows it anew (about 10 ms a megapixel here), and no task of the
// page's thread may take long. The side is the widest canvas Chromium and Firefox take.
const SHOWN_PICTURE_PIXELS = 1 << 20;
const SHOWN_PICTURE_SIDE = 32767;

// The top-left part of a width x height picture that the BMP panel shows, pixel for pixel.
function shownPart(width, height) {
  const across = Math.min(width, SHOWN_PICTURE_SIDE);
  return { width: across, height: Math.min(height, Math.max(1, Math.floor(SHOWN_PICTURE_PIXELS / across))) };
}

function partShownText(across, down) {
  return `大きいため、左上の ${across} x ${down} 画素だけを表示しています。 ` +
    `/ The picture is large: only its top-left ${across} x ${down} pixels are shown.`;
}

function showReport(box, result) {
  box.querySelector('.error-class').textContent = result.errorClass;
  box.querySelector('.error-message').textContent = result.errorMessage;
  box.hidden = false;
}

// A preview wider than the sign plays as the sign would scroll it: the picture passes
// right to left through a window of the sign's 256 columns, with a pause at each end.
// A frame copies the window's part of the preview already drawn (the hidden full
// canvas) onto the visible one; nothing is drawn again.
const SIGN_COLUMNS = 256;
const scrollers = new Map();
// For the tests and the benchmark: frames drawn, and those that came late (more than
// one and a half display frames after the one before), by canvas id.
window.zeltraScrollStats = {};

class Scroller {
  constructor(canvas) {
    this.full = canvas;
    this.view = document.createElement('canvas');
    this.view.id = `${canvas.id}-window`;
    this.view.setAttribute('role', 'img');
    this.view.hidden = true;
    canvas.after(this.view);
    this.controls = document.createElement('p');
    this.controls.className = 'scroll-controls';
    // (<\/ keeps the page's script whole: it lies inside a <script> element.)
    this.controls.hidden = true;
    const speedId = `${canvas.id}-speed`;
    const pauseId = `${canvas.id}-pause`;
    this.controls.innerHTML =
      `<button type="button" class="scroll-play" id="${canvas.id}-play" aria-pressed="true">一時停止 <span class="en">/ Pause<\/span></button>
      <label for="${speedId}">速さ (列/秒) <span class="en">/ Speed (columns a second)<\/span></label>
      <input type="number" id="${speedId}" min="1" max="2000" step="1" value="64">
      <label for="${pauseId}">端で止まる秒数 <span class="en">/ Pause at each end (s)<\/span></label>
      <input type="number" id="${pauseId}" min="0" max="60" step="0.5" value="1">`;
    canvas.closest('.board').after(this.controls);
    this.button = this.controls.querySelector('button');
    this.speedInput = this.controls.querySelector(`#${speedId}`);
    this.pauseInput = this.controls.querySelector(`#${pauseId}`);
    this.button.addEventListener('click', () => this.setPlaying(!this.playing));
    // A new speed or pause goes on from the column shown.
    const keepPlace = () => this.restartAt(this.column);
    this.speedInput.addEventListener('input', keepPlace);
    this.pauseInput.addEventListener('input', keepPlace);
    this.playing = true;
    this.columns = 0;
    this.column = 0;
    this.frame = null;
    this.stats = { frames: 0, late: 0, last: 0 };
    window.zeltraScrollStats[canvas.id] = this.stats;
  }

  speed() {
    const value = Number(this.speedInput.value);
    return Number.isFinite(value) && value >= 1 ? value : 1;
  }

  pauseMs() {
    const value = Number(this.pauseInput.value);
    return Number.isFinite(value) && value >= 0 ? value * 1000 : 0;
  }

  // After a preview is drawn: plays it when it is wider than the sign, else shows it whole.
  show(info, scale) {
    this.stop();
    const columns = info.ok && info.width > 0 ? info.cellsAcross : 0;
    if (columns <= SIGN_COLUMNS) {
      this.columns = 0;
      this.full.classList.remove('scrolled');
      this.view.hidden = true;
      this.controls.hidden = true;
      this.view.width = 0;
      return;
    }
    this.columns = columns;
    this.cell = info.width / columns;
    this.view.width = SIGN_COLUMNS * this.cell;
    this.view.height = info.height;
    this.view.setAttribute('aria-label',
      `${this.full.getAttribute('aria-label')}、${SIGN_COLUMNS} 列ずつ流れる / scrolling through ${SIGN_COLUMNS} columns`);
    this.context = this.view.getContext('2d', { alpha: false });
    this.full.classList.add('scrolled');
    this.view.hidden = false;
    this.controls.hidden = false;
    this.restartAt(0);
  }

  // The column at the window's left edge `elapsed` ms into a round: a pause, the
  // journey to the last window, a pause, and again from the start.
  columnAt(elapsed) {
    const travel = this.columns - SIGN_COLUMNS;
    const pause = this.pauseMs();
    const travelMs = (travel / this.speed()) * 1000;
    const t = elapsed % (2 * pause + travelMs);
    if (t < pause) return 0;
    if (t < pause + travelMs) return Math.min(travel, Math.floor(((t - pause) / 1000) * this.speed()));
    return travel;
  }

  // Plays on (or stays, when paused) from `column`.
  restartAt(column) {
    if (this.columns === 0) return;
    const travel = this.columns - SIGN_COLUMNS;
    const at = Math.min(column, travel);
    this.started = performance.now() - (at === 0 ? 0 : this.pauseMs() + (at / this.speed()) * 1000);
    this.draw(at);
    if (this.playing && this.frame === null) this.frame = requestAnimationFrame((now) => this.tick(now));
  }

  draw(column) {
    this.column = column;
    this.view.dataset.column = String(column);
    const width = SIGN_COLUMNS * this.cell;
    this.context.drawImage(this.full, column * this.cell, 0, width, this.view.height, 0, 0, width, this.view.height);
  }

  tick(now) {
    this.frame = null;
    if (!this.playing || this.columns === 0) return;
    this.draw(this.columnAt(Math.max(0, now - this.started)));
    const stats = this.stats;
    if (stats.last > 0 && now - stats.last > 25) ++stats.late;
    stats.last = now;
    ++stats.frames;
    this.frame = requestAnimationFrame((next) => this.tick(next));
  }

  stop() {
    if (this.frame !== null) cancelAnimationFrame(this.frame);
    this.frame = null;
    this.stats.last = 0;
  }

  setPlaying(playing) {
    this.playing = playing;
    this.button.setAttribute('aria-pressed', String(playing));
    this.button.innerHTML = playing ? '一時停止 <span class="en">/ Pause<\/span>' : '再生 <span class="en">/ Play<\/span>';
    if (playing) {
      this.restartAt(this.column);
    } else {
      this.stop();
    }
  }
}

function scrollerOf(canvas) {
  if (!scrollers.has(canvas.id)) scrollers.set(canvas.id, new Scroller(canvas));
  return scrollers.get(canvas.id);
}

// Draws the LED preview of a slot into a canvas, and plays it when it is wider than the
// sign. Returns the preview's description, or the error it raised. A later preview of
// the same canvas supersedes one still being made.
const previewRuns = new Map();

async function drawPreview(slot, canvas, note, scale, label, from = engine) {
  const run = (previewRuns.get(canvas.id) ?? 0) + 1;
  previewRuns.set(canvas.id, run);
  const answer = await from.call('preview', [slot, scale]);
  if (previewRuns.get(canvas.id) !== run) {
    answer.picture?.close();
    return answer.info;
  }
  return showPreview(answer, canvas, note, scale, label, from);
}

// A canvas takes one kind of context for good ('2d' or 'bitmaprenderer'): the text
// panel's preview, which comes as strips when small and as a picture when large, gets a
// fresh canvas in its place (and in its scroller's) when the kind changes. Returns the
// canvas to draw on.
function canvasFor(canvas, kind) {
  const had = canvas.dataset.context;
  if (had === undefined || had === kind) {
    canvas.dataset.context = kind;
    return canvas;
  }
  const fresh = canvas.cloneNode(false);
  fresh.dataset.context = kind;
  canvas.replaceWith(fresh);
  if (scrollers.has(fresh.id)) scrollers.get(fresh.id).full = fresh;
  return fresh;
}

// A picture the worker made (an ImageBitmap), shown by the canvas as it is: however
// large, the main thread neither copies nor draws its pixels.
function showPicture(canvas, picture, width, height) {
  const shown = canvasFor(canvas, 'bitmaprenderer');
  shown.width = width;
  shown.height = height;
  shown.getContext('bitmaprenderer').transferFromImageBitmap(picture);
  return shown;
}

// The text panel's preview, as RGBA strips: put into its canvas, the buffers given back.
// The size is set only when it changes: setting it, even to the same, throws the canvas's
// memory away, and the strips cover every pixel anyway.
function putStrips(canvas, strips, width, height, from) {
  canvas = canvasFor(canvas, '2d');
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
  if (!strips) return canvas;
  const context = canvas.getContext('2d', { alpha: false });
  for (const strip of strips) {
    const pixels = new Uint8ClampedArray(strip.pixels, 0, strip.rows * width * 4);
    context.putImageData(new ImageData(pixels, width, strip.rows), 0, strip.y);
  }
  from.giveBack(strips.map((strip) => strip.pixels));
  return canvas;
}

// A preview the worker rendered, into the canvas: a picture, or strips (`from` their engine).
function showPreview({ info, picture, strips }, canvas, note, scale, label, from = engine) {
  const shown = (width, height) => {
    const drawn = picture !== undefined ? showPicture(canvas, picture, width, height)
      : putStrips(canvas, strips, width, height, from);
    scrollerOf(drawn).show(info, scale);
    return info;
  };
  if (!info.ok) {
    note.textContent = `${info.errorClass}: ${info.errorMessage}`;
    note.hidden = false;
    return shown(0, 0);
  }
  canvas.setAttribute('aria-label',
    `${label} の LED プレビュー、${info.pictureWidth} x ${info.pictureHeight} 画素、拡大率 ${scale} / ` +
    `LED preview of ${label}, ${info.pictureWidth} x ${info.pictureHeight} pixels, scale ${scale}`);
  if (info.width === 0 || info.height === 0) {
    const rows = limits.rowsPerGroup;
    note.textContent = `表示する行がありません (${rows} 行未満)。 / Nothing to show: fewer than ${rows} rows.`;
    note.hidden = false;
    return shown(0, 0);
  }
  if (info.cropped) {
    note.textContent = partShownText(info.cellsAcross, info.cellsDown);
    note.hidden = false;
  } else {
    note.hidden = true;
  }
  return shown(info.width, info.height);
}

function currentScale() {
  return Number($('scale').value);
}

// One of the two panels: a file input, a drop zone, and what a file gives.
class Panel {
  constructor(prefix, onFile, doneText) {
    this.section = $(prefix);
    this.input = $(`${prefix}-file`);
    this.drop = $(`${prefix}-drop`);
    this.status = $(`${prefix}-status`);
    this.error = $(`${prefix}-error`);
    this.result = $(`${prefix}-result`);
    this.onFile = onFile;
    this.doneText = doneText;
    this.input.addEventListener('change', () => {
      const file = this.input.files[0];
      // Emptied, so that choosing the same file again (edited since) reads it again;
      // the panel shows the name.
      this.input.value = '';
      if (file) this.load(file);
    });
    this.drop.addEventListener('dragover', (event) => {
      event.preventDefault();
      event.dataTransfer.dropEffect = 'copy';
      this.drop.classList.add('over');
    });
    this.drop.addEventListener('dragleave', () => this.drop.classList.remove('over'));
    this.drop.addEventListener('drop', (event) => {
      event.preventDefault();
      this.drop.classList.remove('over');
      const files = event.dataTransfer.files;
      if (files.length > 0) this.load(files[0]);
    });
  }

  enable() {
    this.input.disabled = false;
  }

  async load(file) {
    this.section.dataset.state = 'busy';
    this.status.textContent = `${file.name} を読み込み中… / Reading ${file.name}…`;
    this.error.hidden = true;
    this.result.hidden = true;
    try {
      // The worker reads the file: the main thread never holds its bytes.
      const size = file.size;
      const start = performance.now();
      const ok = await this.onFile(file);
      const elapsed = performance.now() - start;
      window.zeltraTimings.push({ panel: this.section.id, name: file.name, size, ms: elapsed,
        steps: this.section.id === 'bmp' ? bitmapState?.steps : undefined });
      this.section.dataset.state = ok ? 'done' : 'error';
      this.status.textContent = ok ? this.doneText(file.name, elapsed) : file.name;
    } catch (failure) {
      // Only a fault of the page itself lands here; the tools' errors come back as results.
      this.section.dataset.state = 'error';
      this.status.textContent = `${file.name}: ${failure}`;
    }
    this.section.dataset.loads = String(Number(this.section.dataset.loads) + 1);
  }
}

// The BMP panel: conversion, facts, the browser's picture, the download, the preview.
// The file's bytes stay in the worker, which counts and marks from them.
let bitmapState = null;  // { file, name, csvName, text, width, height, partialPixels, steps }

async function loadBitmapFile(file) {
  bitmapState = null;
  const t0 = performance.now();
  const result = await engine.call('loadBitmap', [file, file.name]);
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
  bitmapState = state;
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
  showMarks();

  showBitmapPicture(state);

  $('bmp-result').hidden = false;
  const t1 = performance.now();
  const preview = await drawPreview('bitmap', $('bmp-preview'), $('bmp-preview-note'), currentScale(), file.name);
  const t2 = performance.now();
  // Where the time went, for the benchmark (zeltraTimings).
  state.steps = { ...result.steps, ...preview.steps, module: t1 - t0, preview: t2 - t1 };
  countPartialPixels(state);
  return bitmapState === state;
}

// The pixels with an in-between channel take a decode of their own (the colour path's):
// counted once the picture is shown, unless another file has come since. With the marks
// wanted, the one decode makes both.
async function countPartialPixels(state) {
  await nextFrame();
  if (bitmapState !== state) return;
  const start = performance.now();
  const result = $('bmp-mark').checked ? await drawMarks(state) : await engine.call('countPartialPixels');
  if (bitmapState !== state) return;
  state.steps.count = performance.now() - start;
  const count = result.ok ? result.partialPixels : 0;
  state.partialPixels = count;
  $('bmp-partial').textContent = result.ok ? `${count} 画素 / ${count} pixels` : `${result.errorClass}: ${result.errorMessage}`;
  $('bmp-partial-note').hidden = count === 0;
  $('bmp-mark').disabled = count === 0;
  $('bmp-marks').hidden = !($('bmp-mark').checked && count > 0);
  $('bmp').dataset.partial = 'done';
}

// The browser's own drawing of a panel's picture (`crop`: its top-left part, else the
// whole, scaled down when large) into `canvas`, made meanwhile in the pictures' worker.
// Resolves to the worker's answer, or to null when the browser cannot open the file
// (`cannot` says so) or the panel has had another file since (`current` says no more).
async function showBrowserPicture(canvas, cannot, file, crop, current) {
  canvas.width = 0;
  cannot.hidden = true;
  const answer = await pictures().call('browserPicture',
    [file, { crop, maxPixels: SHOWN_PICTURE_PIXELS, maxSide: SHOWN_PICTURE_SIDE }]);
  if (!current()) {
    answer?.picture.close();
    return null;
  }
  if (!answer) {
    cannot.hidden = false;
    return null;
  }
  showPicture(canvas, answer.picture, answer.shownWidth, answer.shownHeight);
  return answer;
}

// The BMP panel's: its top-left part when large, pixel for pixel over the LED columns.
async function showBitmapPicture(state) {
  const canvas = $('bmp-picture');
  const part = $('bmp-picture-part');
  part.hidden = true;
  const answer = await showBrowserPicture(canvas, $('bmp-picture-note'), state.file,
    shownPart(state.width, state.height), () => bitmapState === state);
  if (!answer) return;
  canvas.setAttribute('aria-label', `${state.name}、${answer.width} x ${answer.height} 画素 (ブラウザの表示) / ` +
    `${state.name}, ${answer.width} x ${answer.height} pixels, as the browser draws it`);
  if (answer.shownWidth < answer.width || answer.shownHeight < answer.height) {
    part.textContent = partShownText(answer.shownWidth, answer.shownHeight);
    part.hidden = false;
  }
  magnifyPicture();
}

// The browser's picture and its marks, enlarged by the preview's scale so that their
// columns line up with the LED columns below them.
function magnifyPicture() {
  for (const canvas of [$('bmp-picture'), $('bmp-marks')]) canvas.style.width = `${canvas.width * currentScale()}px`;
}

// The pixels with an in-between channel, marked over the picture while the box is ticked.
// The marks come from the module's colour path, not from the browser's drawing.
function showMarks() {
  const marks = $('bmp-marks');
  const wanted = $('bmp-mark').checked && bitmapState && !$('bmp-mark').disabled;
  marks.hidden = !wanted;
  if (!wanted) {
    marks.width = 0;
    marks.height = 0;
    return;
  }
  drawMarks(bitmapState);
}

// The marks of the picture loaded, drawn; returns the module's result with their count.
async function drawMarks(state) {
  const marks = $('bmp-marks');
  const { result, picture } = await engine.call('markPartialPixels', [shownPart(state.width, state.height)]);
  if (bitmapState !== state || !result.ok || !picture) {
    picture?.close();
    if (bitmapState === state) marks.hidden = true;
    return result;
  }
  showPicture(marks, picture, picture.width, picture.height);
  marks.setAttribute('aria-label',
    `${state.name} の中間の値を持つ ${result.partialPixels} 画素の印 / ` +
    `Marks on the ${result.partialPixels} pixels of ${state.name} with an in-between channel`);
  magnifyPicture();
  return result;
}

function downloadBytes(bytes, name, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  // The download has taken its copy by the time the link is gone for long.
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

async function downloadDisplayData() {
  const state = bitmapState;
  if (!state) return;
  if (!state.text) {
    const { result, text } = await engine.call('bitmapText');
    if (!result.ok) {
      showReport($('bmp-error'), result);
      return;
    }
    state.text = text;
  }
  downloadBytes(state.text, state.csvName, 'text/csv');
}

// The display data panel: the checker's verdict and the preview.
let displayDataFile = null;

async function loadDisplayDataFile(file) {
  displayDataFile = null;
  const result = await engine.call('loadDisplayData', [file]);
  if (!result.ok) {
    showReport($('csv-error'), result);
    return false;
  }
  displayDataFile = file.name;
  $('csv-name').textContent = file.name;
  $('csv-lines').textContent = String(result.lines);
  $('csv-values').textContent = String(result.valuesPerLine);
  $('csv-size').textContent = `${result.lines} x ${result.height}`;
  $('csv-result').hidden = false;
  await drawPreview('displayData', $('csv-preview'), $('csv-preview-note'), currentScale(), file.name);
  return true;
}

// The fit panel: any picture the browser opens, scaled to the sign and reduced to its
// colours by the module's fitting code. A BMP file goes to the module as it is, read by
// the converter's colour path; any other picture the browser decodes (in the worker),
// as stored (no colour-space conversion, straight alpha), and its RGBA goes to the
// module. The picture and its scaled copy stay in the worker, so that the colour mode
// and the threshold redo only the colour step.
let fitState = null;  // { file, name, bmp, sourceWidth, sourceHeight, bmpName, csvName, result }

function isBmpFile(file, bytes) {
  return (bytes.length >= 2 && bytes[0] === 0x42 && bytes[1] === 0x4d) || /\.(bmp|dib)$/i.test(file.name) ||
    file.type === 'image/bmp';
}

function hexColour(value) {
  return `#${value.toString(16).padStart(6, '0')}`;
}

// The settings as the module takes them, or null (and the reason shown) when the size
// is not one the module takes.
function fitSettings() {
  const f = limits.fit;
  const width = Number($('fit-width').value);
  const height = Number($('fit-height').value);
  const widthOk = Number.isInteger(width) && width >= f.minWidth && width <= f.maxWidth;
  const heightOk = Number.isInteger(height) && height >= f.minHeight && height <= f.maxHeight && height % f.heightStep === 0;
  $('fit-width').setAttribute('aria-invalid', String(!widthOk));
  $('fit-height').setAttribute('aria-invalid', String(!heightOk));
  $('fit-size-rule').classList.toggle('wrong', !(widthOk && heightOk));
  if (!widthOk || !heightOk) return null;
  return {
    width,
    height,
    mode: f.modes.indexOf($('fit-mode').value),
    colours: f.colours.indexOf($('fit-colours').value),
    threshold: Number($('fit-threshold').value),
    background: parseInt($('fit-background').value.slice(1), 16),
  };
}

window.zeltraFitTimings = [];

function showFitFailure(result) {
  showReport($('fit-error'), result);
  $('fit-result').hidden = true;
  $('fit').dataset.state = 'error';
}

// Every change of the panel asks for a run; a run scales the picture again when a change
// since the last asked for it (a new picture, size, fit or background), then does the
// colour step and draws. Changes that come during a run make one run after it.
let fitWantsResample = false;
const fitRuns = new Latest(fitRun);

// Scales the picture into the target again: after a new picture, size, fit or background.
function fitResample() {
  if (!fitState || !fitSettings()) return Promise.resolve(false);
  fitWantsResample = true;
  return fitRuns.request();
}

// The colour step on the kept picture, and everything drawn from it.
function fitColours() {
  const settings = fitState && fitSettings();
  if (!settings) return Promise.resolve(false);
  $('fit-threshold-value').value = String(settings.threshold);
  $('fit-threshold').disabled = $('fit-colours').value !== 'threshold';
  return fitRuns.request();
}

async function fitRun(covered, stale) {
  const state = fitState;
  const settings = fitSettings();
  if (!state || !settings) return false;
  if (fitWantsResample) {
    fitWantsResample = false;
    const start = performance.now();
    const result = await engine.call('fitResample', [settings]);
    if (fitState !== state) return false;
    if (!result.ok) {
      showFitFailure(result);
      return false;
    }
    state.sourceWidth = result.sourceWidth;
    state.sourceHeight = result.sourceHeight;
    state.resampleMs += performance.now() - start;
  }
  const start = performance.now();
  $('fit-threshold-value').value = String(settings.threshold);
  $('fit-threshold').disabled = $('fit-colours').value !== 'threshold';
  const { result, bmp, text } = await engine.call('fitColours', [settings.colours, settings.threshold]);
  if (fitState !== state) return false;
  if (stale()) return Latest.STALE;
  if (!result.ok) {
    showFitFailure(result);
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
  $('fit-decoder').textContent = state.bmp
    ? 'BMP (変換ツールと同じ読み方) / BMP, read as the tools read it'
    : 'ブラウザ / the browser';
  $('fit-lines').textContent =
    `${result.lines} 行 x ${result.valuesPerLine} 値 / ${result.lines} lines of ${result.valuesPerLine} values`;
  $('fit-bmp-name').textContent = state.result.bmpName;
  $('fit-csv-name').textContent = state.result.csvName;
  $('fit-error').hidden = true;
  $('fit-result').hidden = false;
  magnifyFitted();
  await drawPreview('fit', $('fit-preview'), $('fit-preview-note'), currentScale(), state.name);
  if (fitState !== state) return false;
  const colourMs = performance.now() - start;
  window.zeltraFitTimings.push({ name: state.name, resampleMs: state.resampleMs, colourMs });
  state.resampleMs = 0;
  $('fit').dataset.state = 'done';
  $('fit').dataset.draws = String(Number($('fit').dataset.draws) + covered);
  return true;
}

// The fitted picture enlarged like the preview, and the browser's picture as tall as it.
function magnifyFitted() {
  const canvas = $('fit-fitted');
  const scale = currentScale();
  canvas.style.width = `${canvas.width * scale}px`;
  $('fit-picture').style.height = `${canvas.height * scale}px`;
}

// The fit panel's: the whole, shown as tall as the fitted picture.
async function showFitPicture(state) {
  const canvas = $('fit-picture');
  if (await showBrowserPicture(canvas, $('fit-picture-note'), state.file, null, () => fitState === state)) {
    canvas.setAttribute('aria-label', `${state.name} (ブラウザの表示) / ${state.name}, as the browser draws it`);
  }
}

async function loadFitFile(file) {
  fitState = null;
  const bmp = isBmpFile(file, new Uint8Array(await file.slice(0, 2).arrayBuffer()));
  // A BMP file for the module, any other picture for the browser's decoder.
  const source = await engine.call('fitSource', [file, file.name, bmp]);
  if (!source.ok) {
    showFitFailure(source);
    return false;
  }
  const state = {
    file,
    name: file.name,
    bmp,
    resampleMs: 0,
    sourceWidth: source.sourceWidth,
    sourceHeight: source.sourceHeight,
    decodeMs: source.decodeMs,
    bmpName: source.bmpName,
    csvName: source.csvName,
  };
  fitState = state;
  showFitPicture(state);
  $('fit-controls').disabled = false;
  if (!(await fitResample())) {
    if (!fitSettings()) {
      showFitFailure({ errorClass: 'EParameterError', errorMessage: $('fit-size-rule').textContent });
    }
    return false;
  }
  return fitState === state;
}

// The size, as the preset or as typed: the preset sets both sides, typing another size
// makes it "W x H".
function onFitSize() {
  const f = limits.fit;
  if ($('fit-size').value === 'preset') {
    $('fit-width').value = String(f.defaultWidth);
    $('fit-height').value = String(f.defaultHeight);
  }
  fitResample();
}

function onFitSide() {
  const f = limits.fit;
  const preset = Number($('fit-width').value) === f.defaultWidth && Number($('fit-height').value) === f.defaultHeight;
  $('fit-size').value = preset ? 'preset' : 'custom';
  fitResample();
}

// The fit panel's words: BEGIN generated by zeltra_docgen js img_zeltra_fit
const FIT_WORD_LABELS = {
  fit: {
    contain: '全体を収める / contain',
    cover: '全体を覆う (はみ出しは切る) / cover',
    stretch: '引き伸ばす / stretch',
    none: '拡大縮小しない / none',
  },
  colours: {
    threshold: 'しきい値 / threshold',
    diffuse: '誤差拡散 / diffuse',
    ordered: '組織的ディザ / ordered',
  },
};
// END generated by zeltra_docgen

function offerFitChoices() {
  const f = limits.fit;
  const fill = (select, names, texts, chosen) => {
    for (const name of names) {
      const option = document.createElement('option');
      option.value = name;
      option.textContent = texts[name] ?? name;
      option.selected = name === chosen;
      select.appendChild(option);
    }
  };
  fill($('fit-mode'), f.modes, FIT_WORD_LABELS.fit, f.defaultMode);
  fill($('fit-colours'), f.colours, FIT_WORD_LABELS.colours, f.defaultColours);
  fill($('fit-size'), ['preset', 'custom'],
    { preset: `${f.defaultWidth} x ${f.defaultHeight}`, custom: '幅 x 高さ / W x H' }, 'preset');
  for (const [id, min, max, step, value] of [
    ['fit-width', f.minWidth, f.maxWidth, 1, f.defaultWidth],
    ['fit-height', f.minHeight, f.maxHeight, f.heightStep, f.defaultHeight],
    ['fit-threshold', f.minThreshold, f.maxThreshold, 1, f.defaultThreshold],
  ]) {
    Object.assign($(id), { min: String(min), max: String(max), step: String(step), value: String(value) });
  }
  $('fit-threshold-value').value = String(f.defaultThreshold);
  $('fit-background').value = hexColour(f.defaultBackground);
  $('fit-size-rule').textContent =
    `幅 ${f.minWidth}–${f.maxWidth}、高さ ${f.minHeight}–${f.maxHeight} (${f.heightStep} の倍数) / ` +
    `width ${f.minWidth}–${f.maxWidth}, height ${f.minHeight}–${f.maxHeight}, a multiple of ${f.heightStep}`;
}

function setUpFitPanel() {
  $('fit-size').addEventListener('change', onFitSize);
  $('fit-width').addEventListener('input', onFitSide);
  $('fit-height').addEventListener('input', onFitSide);
  $('fit-mode').addEventListener('change', fitResample);
  $('fit-background').addEventListener('input', fitResample);
  $('fit-colours').addEventListener('change', fitColours);
  $('fit-threshold').addEventListener('input', fitColours);
  $('fit-download-bmp').addEventListener('click', () => {
    if (fitState?.result) downloadBytes(fitState.result.bmp, fitState.result.bmpName, 'image/bmp');
  });
  $('fit-download-csv').addEventListener('click', () => {
    if (fitState?.result) downloadBytes(fitState.result.text, fitState.result.csvName, 'text/csv');
  });
  $('bmp-mark').addEventListener('change', showMarks);
  $('bmp-to-fit').addEventListener('click', async () => {
    if (!bitmapState) return;
    $('fit').scrollIntoView();
    $('fit-file').focus();
    await panels.fit.load(bitmapState.file);
  });
}

// The text panel: the message laid out by the text program's own library, in a module
// of its own, which the panel starts on its first use, not at load, with the built-in
// fonts handed to it then; both lie in the page packed (#text-module, #builtin-fonts). Every input redraws the LED preview; the
// downloads and the command line are those of img_zeltra_text.

// The text panel's words: BEGIN generated by zeltra_docgen js img_zeltra_text
const TEXT_WORD_LABELS = {
  align: {
    centre: '中央 / centre',
    left: '左 / left',
    right: '右 / right',
  },
  valign: {
    middle: '中央 / middle',
    top: '上 / top',
    bottom: '下 / bottom',
  },
  wrap: {
    no: '折り返さない / no',
    yes: '折り返す / yes',
  },
  missing: {
    error: 'エラー / error',
    box: '四角 / box',
  },
};
// END generated by zeltra_docgen

// The sign's colours, by their code (red in bit 0, green in bit 1, blue in bit 2): the
// markup's names and the page's.
const SIGN_COLOURS = [
  ['black', '黒'], ['red', '赤'], ['green', '緑'], ['yellow', '黄'],
  ['blue', '青'], ['magenta', 'マゼンタ'], ['cyan', 'シアン'], ['white', '白'],
];
// The layout's codes of the alignments and the program's words for them.
const ALIGN_WORDS = ['left', 'centre', 'right'];
const VALIGN_WORDS = ['top', 'middle', 'bottom'];

function signColourCss(code) {
  return `rgb(${code & 1 ? 255 : 0}, ${code & 2 ? 255 : 0}, ${code & 4 ? 255 : 0})`;
}

// What the panel knows: the fonts' state, its two hosts of the text module (the worker's
// and the page thread's own, `quick`, once each has the fonts), the user's font, the
// colour for colour=, the last layout (and the host that holds it, for the downloads).
// Timings of the redraws for the benchmark (zeltraTextTimings).
const textState = {
  fonts: null, fontsReady: false, started: null, engine: null, quickStarted: null, quick: null,
  userFont: null, colour: 7, result: null,
};
window.zeltraTextTimings = [];

// The built-in fonts, handed to the text panel's worker once as they lie in the page,
// packed, and unpacked there; resolves to the module's result. The timing goes to
// window.zeltraFontTimings.
function builtinFonts() {
  if (!textState.fonts) {
    textState.fonts = (async () => {
      const start = performance.now();
      const fonts = $('builtin-fonts').textContent.trim();
      const [moduleMs, { result, times, fonts: unpacked }] = await Promise.all([
        startTextModule().then(() => performance.now() - start),
        startTextModule().then((text) => text.call('registerFonts', [fonts]))]);
      if (result.ok) {
        const quickStart = performance.now();
        [times.warmUpMs] = await Promise.all([warmUpText(textState.engine),
          readyQuickText(unpacked).then(() => { times.quickMs = performance.now() - quickStart; })]);
      }
      window.zeltraFontTimings = { ...times, moduleMs, totalMs: performance.now() - start };
      textState.fontsReady = result.ok;
      if (!result.ok) showReport($('text-error'), result);
      return result;
    })();
  }
  return textState.fonts;
}

// Messages of one line and of three, for the warm-ups: kana, kanji, Latin letters,
// digits and the markup, as messages have them.
const WARM_UP_MESSAGES = ['営業中 OPEN 11:00〜21:00',
  '本日は晴天なり、ZELTRA の表示板\n営業中 OPEN 11:00 お待ちしております\n{red}赤{/} {green}緑{/} 123 abc'];
const WARM_UP_ROUNDS = 5;

function warmUpSettings() {
  const t = limits.text;
  return {
    font: 'auto', colour: t.defaultColour, background: t.defaultBackground, align: t.defaultAlign,
    valign: t.defaultValign, spacing: 0, leading: 0, wrap: false, missingBox: false,
    width: t.defaultWidth, height: t.defaultHeight,
  };
}

// A host's layouts and previews, a few rounds once the fonts are there (see warmUpText
// in web/worker.js); its milliseconds. A failure only leaves it cold.
async function warmUpText(host, rounds = WARM_UP_ROUNDS) {
  try {
    return await host.call('warmUpText', [WARM_UP_MESSAGES, warmUpSettings(), currentScale(), rounds]);
  } catch (failure) {
    console.warn(`text warm-up: ${failure.message}`);
    return 0;
  }
}

// The text panel's worker and its module, from its packed script in the page: resolves
// to the worker's engine once the module has started. Started once, when the page is
// idle after its start or at the panel's first use, whichever comes first; the page
// thread's own text module (textState.quickStarted) then starts too, after the worker's.
function startTextModule() {
  textState.started ??= (async () => {
    const text = makeEngine();
    const script = $('text-module').textContent.trim();
    await text.call('start', [script, 'ZeltraText']);
    textState.engine = text;
    textState.quickStarted = (async () => {
      const quick = new PageHost();
      await quick.call('start', [script, 'ZeltraText']);
      return quick;
    })();
    // Its failure is told when the fonts come (readyQuickText).
    textState.quickStarted.catch(() => {});
    return text;
  })();
  return textState.started;
}

// The page thread's own text module, for the keystrokes of short messages (quickHost),
// given the fonts the worker unpacked, beside the worker's warm-up, and warmed up a round
// at a time, each in a task of its own. Without it (it failed), the worker draws them all.
async function readyQuickText(fonts) {
  try {
    const quick = await textState.quickStarted;
    const { result } = await quick.call('registerFonts', [fonts]);
    if (!result.ok) throw new Error(`${result.errorClass}: ${result.errorMessage}`);
    for (let round = 0; round < WARM_UP_ROUNDS; ++round) {
      await new Promise((resolve) => setTimeout(resolve, 0));
      await warmUpText(quick, 1);
    }
    textState.quick = quick;
  } catch (failure) {
    console.warn(`the page's own text module: ${failure.message}`);
  }
}

// The panel's result, still hidden, made ready for its first showing while the fonts
// unpack: its canvas sized for the sign at the scale chosen and given its pixels once
// (a canvas's first drawing sets up its memory), and its words laid out once, out of
// sight and put back in the same task (the browser finds their fonts then). Both would
// otherwise fall on the first keystrokes. The first preview of that size covers every
// pixel; nothing of this is ever painted.
function warmTextResult() {
  const result = $('text-result');
  const canvas = $('text-preview');
  // Only a canvas never drawn (no context yet).
  if (!result.hidden || canvas.dataset.context !== undefined) return;
  const t = limits.text;
  const scale = currentScale();
  canvasFor(canvas, '2d');
  canvas.width = t.defaultWidth * scale;
  canvas.height = t.defaultHeight * scale;
  canvas.getContext('2d', { alpha: false }).putImageData(new ImageData(1, 1), 0, 0);
  const words = [$('text-picture-size'), $('text-font-used')];
  const command = $('text-command');
  const kept = { words: words.map((e) => e.textContent), command: command.value };
  words[0].textContent = `${t.defaultWidth} x ${t.defaultHeight}`;
  words[1].textContent = fontName({ fontSize: t.defaultHeight }, { font: 'auto' });
  command.value = textCommand(WARM_UP_MESSAGES.join('\n'), warmUpSettings());
  const style = result.getAttribute('style');
  result.style.visibility = 'hidden';
  result.style.position = 'absolute';
  result.hidden = false;
  void result.offsetHeight;
  result.hidden = true;
  if (style === null) result.removeAttribute('style');
  else result.setAttribute('style', style);
  words.forEach((e, k) => { e.textContent = kept.words[k]; });
  command.value = kept.command;
}

// The panel's first use: the module and the fonts come in, then the message is drawn.
async function startTextPanel() {
  if (textState.fonts || document.documentElement.dataset.ready !== 'true') return;
  $('text-status').textContent = 'フォントを準備中… / Unpacking the fonts…';
  const fonts = builtinFonts();
  warmTextResult();
  await fonts;
  $('text-status').textContent = '';
  redrawText();
}

// The panel's words and marks, written only when they change: at every keystroke the
// browser would otherwise lay out and paint again what stayed the same, in the frame
// that the keystroke's answer then waits for.
function setText(element, text) {
  if (element.textContent !== text) element.textContent = text;
}

function setHidden(element, hidden) {
  if (element.hidden !== hidden) element.hidden = hidden;
}

function setInvalid(input, invalid) {
  const value = String(invalid);
  if (input.getAttribute('aria-invalid') !== value) input.setAttribute('aria-invalid', value);
}

function textNumber(id, min, max) {
  const input = $(id);
  const value = Number(input.value);
  const ok = input.value.trim() !== '' && Number.isInteger(value) && value >= min && value <= max;
  setInvalid(input, !ok);
  return ok ? value : null;
}

// The settings as the module takes them, or null (and the reason shown) when a number
// is not one the program takes.
function textSettings() {
  const t = limits.text;
  const sizeKind = $('text-size').value;
  const width = sizeKind === 'text' ? 0 : textNumber('text-width', 1, 1 << 30);
  const heightValue = textNumber('text-height', t.heightStep, 1 << 30);
  const height = heightValue !== null && heightValue % t.heightStep === 0 ? heightValue : null;
  setInvalid($('text-height'), height === null);
  const spacing = textNumber('text-spacing', 0, t.maxGap);
  const leading = textNumber('text-leading', 0, t.maxGap);
  const sizeOk = width !== null && height !== null;
  $('text-size-rule').classList.toggle('wrong', !sizeOk);
  if (!sizeOk || spacing === null || leading === null) return null;
  const font = $('text-font').value;
  return {
    font: font === 'auto' || font === 'file' ? font : Number(font),
    colour: textState.colour,
    background: Number($('text-background').value),
    align: ALIGN_WORDS.indexOf($('text-align').value),
    valign: VALIGN_WORDS.indexOf($('text-valign').value),
    spacing,
    leading,
    wrap: $('text-wrap').checked,
    missingBox: $('text-missing-box').checked,
    width,
    height,
  };
}

// A word of the command line as a shell takes it: bare where it can be, the value in
// double quotes where cmd.exe and a POSIX shell read them alike (a POSIX shell keeps a
// backslash before any letter, so the \\n escapes pass), else in single quotes (for a
// POSIX shell: cmd.exe has no way to pass a double quote inside a word).
function shellWord(word) {
  if (/^[A-Za-z0-9_=.,:/+@%-]+$/.test(word)) return word;
  const equals = word.indexOf('=');
  const [name, value] = [word.slice(0, equals + 1), word.slice(equals + 1)];
  if (!/["$`!]|\\\\/.test(value)) return `${name}"${value}"`;
  return `${name}'${value.replaceAll("'", "'\\''")}'`;
}

// The text= value of the box's content: its backslashes and line breaks as the
// program's escapes.
function textParameter(message) {
  return message.replaceAll('\\', '\\\\').replaceAll('\n', '\\n');
}

// The img_zeltra_text command line that writes the same two files.
function textCommand(message, settings) {
  const t = limits.text;
  const words = ['img_zeltra_text', `text=${textParameter(message)}`];
  if (settings.font === 'file') {
    words.push(`font=${textState.userFont ? textState.userFont.name : ''}`);
  } else if (settings.font !== 'auto') {
    words.push(`font=${settings.font}`);
  }
  if (settings.width !== t.defaultWidth || settings.height !== t.defaultHeight) {
    words.push(`size=${settings.width}x${settings.height}`);
  }
  if (settings.colour !== t.defaultColour) words.push(`colour=${SIGN_COLOURS[settings.colour][0]}`);
  if (settings.background !== t.defaultBackground) words.push(`background=${SIGN_COLOURS[settings.background][0]}`);
  if (settings.align !== t.defaultAlign) words.push(`align=${ALIGN_WORDS[settings.align]}`);
  if (settings.valign !== t.defaultValign) words.push(`valign=${VALIGN_WORDS[settings.valign]}`);
  if (settings.spacing !== 0) words.push(`spacing=${settings.spacing}`);
  if (settings.leading !== 0) words.push(`leading=${settings.leading}`);
  if (settings.wrap) words.push('wrap=yes');
  if (settings.missingBox) words.push('missing=box');
  words.push('o=text.bmp', 'csv=text.csv');
  return words.map(shellWord).join(' ');
}

// The characters the font lacks: listed as the program lists them, and marked in the
// box on a layer behind it that holds the same text.
function showMissing(message, result) {
  const missing = new Set(result.missingChars ? [...result.missingChars] : []);
  setHidden($('text-missing'), missing.size === 0);
  setText($('text-missing-list'), result.missingText ?? '');
  const marks = $('text-marks');
  if (missing.size === 0) {
    if (marks.firstChild) marks.replaceChildren();
    return;
  }
  marks.replaceChildren();
  let run = '';
  for (const ch of message) {
    if (missing.has(ch)) {
      if (run) marks.append(run);
      run = '';
      const mark = document.createElement('mark');
      mark.textContent = ch;
      marks.append(mark);
    } else {
      run += ch;
    }
  }
  // A last line break takes a line of its own in the box: so on the layer too.
  marks.append(`${run}\u200b`);
  marks.scrollTop = $('text-message').scrollTop;
}

function fontName(result, settings) {
  if (settings.font === 'file') return textState.userFont ? textState.userFont.name : '';
  const size = settings.font === 'auto' ? result.fontSize : settings.font;
  return settings.font === 'auto' ? `自動: ${size} ドット / auto: ${size} dots` : `${size} ドット / ${size} dots`;
}

// Lays the message out and draws it: at every input of the panel. Each call counts in
// the panel's data-draws once its message is drawn, and data-state says how it ended:
// done, error, or nothing to draw (an empty box, which the program refuses too, or a
// setting not yet right). The worker lays out one message at a time; inputs that come
// meanwhile make one layout of the box as it is then, and an answer that an input has
// overtaken is not drawn.
const textRuns = new Latest(textRun);

// A message the page's thread lays out and draws itself, in the keystroke's own task:
// the worker's answer would come a few milliseconds later, and often after the browser
// has begun its next frame, which the answer then waits for. Only short messages in the
// built-in fonts, whose layout takes about a millisecond here; a user's font, whose
// reading may take long, stays in the worker. The preview is drawn here only up to
// QUICK_PREVIEW_PIXELS (the sign at scale 16; more takes the worker).
const QUICK_MESSAGE_LENGTH = 512;
const QUICK_PREVIEW_PIXELS = 256 * 24 * 16 * 16;

function quickHost(message, settings) {
  if (!textState.quick || settings.font === 'file' || message.length > QUICK_MESSAGE_LENGTH) return null;
  return textState.quick;
}
// When the inputs not yet drawn came, for the timings.
const textInputTimes = [];

function redrawText() {
  if (!textState.fontsReady) return Promise.resolve(false);
  textInputTimes.push(performance.now());
  return textRuns.request();
}

async function textRun(covered, stale) {
  const section = $('text');
  // From the earliest input this run answers.
  const start = textInputTimes[0] ?? performance.now();
  textInputTimes.length = 0;
  const counted = () => {
    section.dataset.draws = String(Number(section.dataset.draws) + covered);
  };
  const settings = textSettings();
  const message = $('text-message').value;
  let waiting = '';
  if (!settings) {
    waiting = $('text-size-rule').textContent;
  } else if (settings.font === 'file' && !textState.userFont) {
    waiting = 'フォントファイルを選んでください。 / Choose a font file.';
  } else if (message === '') {
    waiting = 'メッセージを入力してください。 / Type a message.';
  }
  if (waiting) {
    setText($('text-status'), waiting);
    setHidden($('text-result'), true);
    setHidden($('text-error'), true);
    textState.result = null;
    showMissing(message, {});
    section.dataset.state = 'waiting';
    counted();
    return false;
  }
  const scale = currentScale();
  const asked = performance.now();
  let from = quickHost(message, settings);
  let answer = null;
  if (from) {
    try {
      answer = await from.call('drawText', [message, settings, scale, QUICK_PREVIEW_PIXELS]);
    } catch (failure) {
      // A module that failed is not asked again; the worker answers from now on.
      console.warn(`the page's own text module: ${failure.message}`);
      textState.quick = null;
    }
  }
  if (!answer || answer.tooLarge) {
    from = textState.engine;
    answer = await from.call('drawText', [message, settings, scale]);
  }
  const { result, preview } = answer;
  const laidOut = performance.now();
  if (stale()) return Latest.STALE;
  textState.result = result.ok ? { settings, message, from } : null;
  showMissing(message, result);
  setText($('text-status'), '');
  if (!result.ok) {
    showReport($('text-error'), result);
    $('text-result').hidden = true;
    section.dataset.state = 'error';
    counted();
    return false;
  }
  setHidden($('text-error'), true);
  setText($('text-picture-size'), `${result.width} x ${result.height}`);
  setText($('text-font-used'), fontName(result, settings));
  const command = textCommand(message, settings);
  if ($('text-command').value !== command) $('text-command').value = command;
  setHidden($('text-result'), false);
  const canvas = $('text-preview');
  previewRuns.set(canvas.id, (previewRuns.get(canvas.id) ?? 0) + 1);
  showPreview(preview, canvas, $('text-preview-note'), scale, 'text.bmp', from);
  const drawn = performance.now();
  window.zeltraTextTimings.push({ layoutMs: laidOut - asked, previewMs: drawn - laidOut, ms: drawn - start,
    worker: result.steps, quick: from === textState.quick });
  section.dataset.state = 'done';
  counted();
  return true;
}

// `{name}` before the selection and `{/}` after it, as one edit the browser can undo.
function colourSelection(code) {
  const box = $('text-message');
  const { selectionStart: from, selectionEnd: to } = box;
  if (from === to) return;
  const open = `{${SIGN_COLOURS[code][0]}}`;
  const close = '{/}';
  box.focus();
  box.setSelectionRange(from, to);
  const inner = box.value.slice(from, to);
  if (!document.execCommand('insertText', false, `${open}${inner}${close}`)) {
    box.setRangeText(`${open}${inner}${close}`, from, to, 'end');
  }
  box.setSelectionRange(from + open.length, to + open.length);
  redrawText();
}

function setTextColour(code) {
  textState.colour = code;
  for (const swatch of $('text-colour').children) {
    swatch.setAttribute('aria-checked', String(Number(swatch.dataset.colour) === code));
  }
  redrawText();
}

// A user's font: a .pcf.gz (or any gzip file) unpacked by the browser first (in the
// worker), then read by the module once.
async function loadTextFontFile(file) {
  textState.userFont = null;
  $('text-font-name').textContent = file.name;
  await builtinFonts();
  const result = await textState.engine.call('loadTextFont', [file, file.name]);
  $('text-font').value = 'file';
  if (!result.ok) {
    $('text-font-name').textContent = '';
    showReport($('text-error'), result);
    $('text-result').hidden = true;
    $('text').dataset.state = 'error';
    $('text').dataset.draws = String(Number($('text').dataset.draws) + 1);
    return;
  }
  textState.userFont = { name: file.name };
  redrawText();
}

function onTextSize() {
  const t = limits.text;
  const kind = $('text-size').value;
  if (kind === 'preset') {
    $('text-width').value = String(t.defaultWidth);
    $('text-height').value = String(t.defaultHeight);
  } else if (kind === 'text') {
    $('text-width').value = '0';
  } else if ($('text-width').value === '0') {
    $('text-width').value = String(t.defaultWidth);
  }
  $('text-width').disabled = kind === 'text';
  redrawText();
}

function onTextSide() {
  const t = limits.text;
  if ($('text-size').value === 'preset' &&
      (Number($('text-width').value) !== t.defaultWidth || Number($('text-height').value) !== t.defaultHeight)) {
    $('text-size').value = 'custom';
  }
  redrawText();
}

function offerTextChoices() {
  const t = limits.text;
  const fill = (select, entries, chosen) => {
    for (const [value, text] of entries) {
      const option = document.createElement('option');
      option.value = String(value);
      option.textContent = text;
      option.selected = String(value) === String(chosen);
      select.appendChild(option);
    }
  };
  fill($('text-font'), [
    ['auto', '自動 (入る最大の大きさ) / auto, the largest that fits'],
    ...t.fontSizes.map((size) => [size, `${size} ドット / ${size} dots`]),
    ['file', 'フォントファイル / a font file'],
  ], 'auto');
  fill($('text-background'), SIGN_COLOURS.map(([name, label], code) => [code, `${label} / ${name}`]), t.defaultBackground);
  fill($('text-align'), ALIGN_WORDS.map((word) => [word, TEXT_WORD_LABELS.align[word] ?? word]), ALIGN_WORDS[t.defaultAlign]);
  fill($('text-valign'), VALIGN_WORDS.map((word) => [word, TEXT_WORD_LABELS.valign[word] ?? word]), VALIGN_WORDS[t.defaultValign]);
  fill($('text-size'), [
    ['preset', `${t.defaultWidth} x ${t.defaultHeight}`],
    ['custom', '幅 x 高さ / W x H'],
    ['text', '文字に合わせた幅 (幅 0) / as wide as the text (width 0)'],
  ], 'preset');
  Object.assign($('text-width'), { min: '1', step: '1', value: String(t.defaultWidth) });
  Object.assign($('text-height'), { min: String(t.heightStep), step: String(t.heightStep), value: String(t.defaultHeight) });
  for (const id of ['text-spacing', 'text-leading']) {
    Object.assign($(id), { min: '0', max: String(t.maxGap), step: '1', value: '0' });
  }
  $('text-size-rule').textContent =
    `高さは ${t.heightStep} の倍数 / the height a multiple of ${t.heightStep}`;
  textState.colour = t.defaultColour;
  for (const [holder, role] of [['text-colour', 'radio'], ['text-mark', null]]) {
    SIGN_COLOURS.forEach(([name, label], code) => {
      const swatch = document.createElement('button');
      swatch.type = 'button';
      swatch.className = 'swatch';
      swatch.dataset.colour = String(code);
      swatch.style.setProperty('--swatch', signColourCss(code));
      swatch.title = `${label} / ${name}`;
      swatch.setAttribute('aria-label', role ? `${label} / ${name}` : `選んだ部分を${label}に / Colour the selection ${name}`);
      if (role) {
        swatch.setAttribute('role', 'radio');
        swatch.setAttribute('aria-checked', String(code === t.defaultColour));
        swatch.addEventListener('click', () => setTextColour(code));
      } else {
        // The selection stays in the box while the button is pressed.
        swatch.addEventListener('mousedown', (event) => event.preventDefault());
        swatch.addEventListener('click', () => colourSelection(code));
      }
      $(holder).appendChild(swatch);
    });
  }
}

function setUpTextPanel() {
  const section = $('text');
  section.addEventListener('focusin', startTextPanel);
  section.addEventListener('pointerdown', startTextPanel);
  const box = $('text-message');
  box.addEventListener('input', redrawText);
  box.addEventListener('scroll', () => { $('text-marks').scrollTop = box.scrollTop; });
  for (const id of ['text-background', 'text-align', 'text-valign', 'text-wrap', 'text-missing-box']) {
    $(id).addEventListener('change', redrawText);
  }
  for (const id of ['text-spacing', 'text-leading']) $(id).addEventListener('input', redrawText);
  $('text-width').addEventListener('input', onTextSide);
  $('text-height').addEventListener('input', onTextSide);
  $('text-size').addEventListener('change', onTextSize);
  $('text-font').addEventListener('change', () => {
    if ($('text-font').value === 'file' && !textState.userFont) $('text-font-file').click();
    redrawText();
  });
  $('text-font-file').addEventListener('change', () => {
    const file = $('text-font-file').files[0];
    $('text-font-file').value = '';
    if (file) loadTextFontFile(file);
  });
  $('text-download-bmp').addEventListener('click', async () => {
    if (!textState.result) return;
    const { result, bytes } = await textState.result.from.call('textBmp');
    if (result.ok) downloadBytes(bytes, 'text.bmp', 'image/bmp');
    else showReport($('text-error'), result);
  });
  $('text-download-csv').addEventListener('click', async () => {
    if (!textState.result) return;
    const { result, text } = await textState.result.from.call('textCsv');
    if (result.ok) downloadBytes(text, 'text.csv', 'text/csv');
    else showReport($('text-error'), result);
  });
}

// At a new scale: each preview drawn again, one after another.
async function redrawPreviews() {
  const scale = currentScale();
  magnifyPicture();
  magnifyFitted();
  if (textState.result) redrawText();
  if (fitState?.result) await drawPreview('fit', $('fit-preview'), $('fit-preview-note'), scale, fitState.name);
  if (bitmapState) await drawPreview('bitmap', $('bmp-preview'), $('bmp-preview-note'), scale, bitmapState.name);
  if (displayDataFile) await drawPreview('displayData', $('csv-preview'), $('csv-preview-note'), scale, displayDataFile);
}

// What the module says of itself at start-up (pageLimits): the scales, the
// rows to a group. The library knows the smallest LED cell, the bindings the largest
// scale the canvas allows for.
let limits = null;

function offerScales() {
  const scale = $('scale');
  for (let s = limits.minScale; s <= limits.maxScale; ++s) {
    const option = document.createElement('option');
    option.value = String(s);
    option.textContent = `${s} x ${s}`;
    option.selected = s === limits.defaultScale;
    scale.appendChild(option);
  }
  scale.disabled = false;
}

function setUpPage() {
  $('scale').addEventListener('change', redrawPreviews);
  $('bmp-download').addEventListener('click', downloadDisplayData);
  // A file dropped beside a drop zone must not replace the page.
  window.addEventListener('dragover', (event) => event.preventDefault());
  window.addEventListener('drop', (event) => event.preventDefault());
}

const panels = {
  fit: new Panel('fit', loadFitFile,
    (name, ms) => `${name} を表示板に合わせました (${Math.round(ms)} ms) / Fitted ${name} to the sign`),
  bmp: new Panel('bmp', loadBitmapFile,
    (name, ms) => `${name} を変換しました (${Math.round(ms)} ms) / Converted ${name}`),
  csv: new Panel('csv', loadDisplayDataFile,
    (name, ms) => `${name} は正しい表示データです (${Math.round(ms)} ms) / ${name} holds valid display data`),
};
setUpPage();
setUpFitPanel();
setUpTextPanel();

// The page's worker (started by web/start.js, before the panels were read), warmed up,
// then the panels usable.
async function startPage() {
  let started;
  try {
    started = await pageStart.started;
    engine = pageStart.engine;
  } catch (failure) {
    $('startup').textContent = `このブラウザでは動きません / This browser cannot run the page: ${failure.message}`;
    return;
  }
  limits = started.limits;
  const initialized = performance.now();
  // The worker warms up before it answers anything else; the page is usable meanwhile.
  engine.call('warmUp').then((ms) => { window.zeltraStartup.warmUpInWorkerMs = ms; });
  // Which module runs, as it says itself: for the tests, and for anyone who asks.
  document.documentElement.dataset.module = limits.simd;
  $('module-kind').textContent = `(WebAssembly: ${limits.simd})`;
  offerScales();
  offerFitChoices();
  offerTextChoices();
  // For the benchmark, as zeltraTimings: the page waits for no warm-up.
  window.zeltraStartup = { initialized, warmUpMs: performance.now() - initialized };
  panels.fit.enable();
  panels.bmp.enable();
  panels.csv.enable();
  $('text-message').disabled = false;
  $('text-controls').disabled = false;
  $('startup').textContent = '';
  document.documentElement.dataset.ready = 'true';
  // The text module compiles while the page waits for its user (its fonts wait for
  // the panel's first use).
  nextIdle().then(startTextModule);
}

// Resolves once nothing the page asked for is still under way: for the tests, which
// change a control and then look at what it drew.
window.zeltraSettled = async () => {
  for (;;) {
    await new Promise((resolve) => setTimeout(resolve, 1));
    const busy = [engine, textState.engine, picturesEngine].some((e) => e && e.pending > 0) || fitRuns.busy || textRuns.busy;
    if (!busy) return;
  }
};

startPage();
