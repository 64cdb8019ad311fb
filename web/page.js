'use strict';
// The page's side: files in, results out. The conversion, the checker and the LED
// drawing are the tools' own C++ code (Module.loadBitmap and friends); nothing here
// interprets a file.

// Names of the compression codes a BMP header can hold; the tool reads some of them.
const COMPRESSION_NAMES = {
  0: 'BI_RGB', 1: 'BI_RLE8', 2: 'BI_RLE4', 3: 'BI_BITFIELDS', 4: 'BI_JPEG', 5: 'BI_PNG',
  6: 'BI_ALPHABITFIELDS', 11: 'BI_CMYK', 12: 'BI_CMYKRLE8', 13: 'BI_CMYKRLE4',
};
// Rows of the preview handed over at a time: a few megabytes, so that the module's
// memory stays small however large the canvas.
const STRIP_BYTES = 4 << 20;
// Files above this size get a moment to show "converting" before the work blocks.
const LARGE_FILE = 1 << 20;

const $ = (id) => document.getElementById(id);

// The tool's default output name: what follows the last dot is replaced, and ".csv"
// is appended when there is no dot.
function displayDataName(fileName) {
  const dot = fileName.lastIndexOf('.');
  return (dot >= 0 ? fileName.slice(0, dot) : fileName) + '.csv';
}

function compressionText(code) {
  const name = COMPRESSION_NAMES[code];
  return name ? `${name} (${code})` : String(code);
}

// Timings of the last loads, for the benchmark: milliseconds from the file's bytes in
// hand to the preview drawn.
window.zeltraTimings = [];

function nextFrame() {
  return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
}

// Module reads the file from here piece by piece, told its length (see
// page_bindings.cpp): the file stays in this script's memory, never the module's.
// Display data text comes back in Module.zeltraText, its length in Module.zeltraTextSize.
function withInput(bytes, call) {
  Module.zeltraInput = bytes;
  Module.zeltraText = null;
  Module.zeltraTextSize = 0;
  try {
    return call(bytes.length);
  } finally {
    Module.zeltraInput = null;
  }
}

// The display data text of the last conversion, taken from the buffer the module filled.
function takeText() {
  const text = Module.zeltraText ? Module.zeltraText.subarray(0, Module.zeltraTextSize) : new Uint8Array(0);
  Module.zeltraText = null;
  Module.zeltraTextSize = 0;
  return text;
}

function showReport(box, result) {
  box.querySelector('.error-class').textContent = result.errorClass;
  box.querySelector('.error-message').textContent = result.errorMessage;
  box.hidden = false;
}

// Draws the LED preview of a slot into a canvas, strip by strip. Returns the preview's
// description, or the error it raised.
function drawPreview(slot, canvas, note, scale, label) {
  const info = Module.startPreview(slot, scale);
  if (!info.ok) {
    canvas.width = 0;
    canvas.height = 0;
    note.textContent = `${info.errorClass}: ${info.errorMessage}`;
    note.hidden = false;
    return info;
  }
  canvas.width = info.width;
  canvas.height = info.height;
  canvas.setAttribute('aria-label',
    `${label} の LED プレビュー、${info.pictureWidth} x ${info.pictureHeight} 画素、拡大率 ${scale} / ` +
    `LED preview of ${label}, ${info.pictureWidth} x ${info.pictureHeight} pixels, scale ${scale}`);
  if (info.width === 0 || info.height === 0) {
    const rows = limits.rowsPerGroup;
    note.textContent = `表示する行がありません (${rows} 行未満)。 / Nothing to show: fewer than ${rows} rows.`;
    note.hidden = false;
    return info;
  }
  if (info.cropped) {
    note.textContent =
      `大きいため、左上の ${info.cellsAcross} x ${info.cellsDown} 画素だけを表示しています。 ` +
      `/ The picture is large: only its top-left ${info.cellsAcross} x ${info.cellsDown} pixels are shown.`;
    note.hidden = false;
  } else {
    note.hidden = true;
  }
  // Opaque: the board is black everywhere, and an opaque canvas is cheaper to show.
  const context = canvas.getContext('2d', { alpha: false });
  const rowBytes = info.width * 4;
  const stripRows = Math.max(1, Math.floor(STRIP_BYTES / rowBytes));
  try {
    for (let y = 0; y < info.height; y += stripRows) {
      const view = Module.previewRows(y, stripRows);
      const rows = view.length / rowBytes;
      // The pixels are used where they lie in the module's memory; putImageData copies them.
      const pixels = new Uint8ClampedArray(view.buffer, view.byteOffset, view.length);
      context.putImageData(new ImageData(pixels, info.width, rows), 0, y);
    }
  } finally {
    Module.endPreview();
  }
  return info;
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
      const bytes = new Uint8Array(await file.arrayBuffer());
      if (bytes.length >= LARGE_FILE) await nextFrame();
      const start = performance.now();
      const ok = this.onFile(file, bytes);
      const elapsed = performance.now() - start;
      window.zeltraTimings.push({ panel: this.section.id, name: file.name, size: bytes.length, ms: elapsed });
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
let bitmapState = null;  // { name, csvName, text, imageUrl }

function loadBitmapFile(file, bytes) {
  if (bitmapState) {
    URL.revokeObjectURL(bitmapState.imageUrl);
    bitmapState = null;
  }
  let text = null;
  const result = withInput(bytes, (size) => {
    const r = Module.loadBitmap(size);
    text = takeText();
    return r;
  });
  if (!result.ok) {
    showReport($('bmp-error'), result);
    return false;
  }
  const csvName = displayDataName(file.name);
  bitmapState = {
    name: file.name,
    csvName,
    // The Blob is made when it is asked for: a large picture is shown sooner.
    text,
    imageUrl: URL.createObjectURL(file),
  };
  $('bmp-name').textContent = file.name;
  $('bmp-width').textContent = String(result.width);
  $('bmp-height').textContent = String(result.height);
  $('bmp-bits').textContent = String(result.bitCount);
  $('bmp-compression').textContent = compressionText(result.compression);
  $('bmp-lines').textContent = `${result.lines} 行 x ${result.valuesPerLine} 値 / ${result.lines} lines of ${result.valuesPerLine} values`;
  $('bmp-download-name').textContent = csvName;

  const img = $('bmp-picture');
  $('bmp-picture-note').hidden = true;
  img.style.width = '';
  img.alt = `${file.name}、${result.width} x ${result.height} 画素 (ブラウザの表示) / ` +
    `${file.name}, ${result.width} x ${result.height} pixels, as the browser draws it`;
  img.src = bitmapState.imageUrl;

  $('bmp-result').hidden = false;
  drawPreview(Module.Slot.bitmap, $('bmp-preview'), $('bmp-preview-note'), currentScale(), file.name);
  return true;
}

// The browser's picture, enlarged by the preview's scale so that its columns line up
// with the LED columns below it.
function magnifyPicture() {
  const img = $('bmp-picture');
  if (img.naturalWidth > 0) img.style.width = `${img.naturalWidth * currentScale()}px`;
}

function downloadDisplayData() {
  if (!bitmapState) return;
  const url = URL.createObjectURL(new Blob([bitmapState.text], { type: 'text/csv' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = bitmapState.csvName;
  document.body.appendChild(link);
  link.click();
  link.remove();
  // The download has taken its copy by the time the link is gone for long.
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// The display data panel: the checker's verdict and the preview.
let displayDataFile = null;

function loadDisplayDataFile(file, bytes) {
  displayDataFile = null;
  const result = withInput(bytes, (size) => Module.loadDisplayData(size));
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
  drawPreview(Module.Slot.displayData, $('csv-preview'), $('csv-preview-note'), currentScale(), file.name);
  return true;
}

function redrawPreviews() {
  const scale = currentScale();
  magnifyPicture();
  if (bitmapState) drawPreview(Module.Slot.bitmap, $('bmp-preview'), $('bmp-preview-note'), scale, bitmapState.name);
  if (displayDataFile) drawPreview(Module.Slot.displayData, $('csv-preview'), $('csv-preview-note'), scale, displayDataFile);
}

// What the module says of itself at start-up (Module.pageLimits): the scales, the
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
  const img = $('bmp-picture');
  img.addEventListener('load', magnifyPicture);
  img.addEventListener('error', () => {
    if (img.getAttribute('src')) $('bmp-picture-note').hidden = false;
  });
  // A file dropped beside a drop zone must not replace the page.
  window.addEventListener('dragover', (event) => event.preventDefault());
  window.addEventListener('drop', (event) => event.preventDefault());
}

const panels = {
  bmp: new Panel('bmp', loadBitmapFile,
    (name, ms) => `${name} を変換しました (${Math.round(ms)} ms) / Converted ${name}`),
  csv: new Panel('csv', loadDisplayDataFile,
    (name, ms) => `${name} は正しい表示データです (${Math.round(ms)} ms) / ${name} holds valid display data`),
};
setUpPage();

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
function warmUp(scale) {
  const picture = warmUpPicture();
  const note = document.createElement('p');
  for (let round = 0; round < 4; ++round) {
    const csv = withInput(picture, (size) => {
      Module.loadBitmap(size);
      return takeText();
    });
    // The panels' own canvases, still hidden, so that their first picture finds its
    // memory ready.
    drawPreview(Module.Slot.bitmap, $('bmp-preview'), note, scale, 'warm-up');
    withInput(csv, (size) => Module.loadDisplayData(size));
    drawPreview(Module.Slot.displayData, $('csv-preview'), note, scale, 'warm-up');
  }
  // Nothing of it stays in the module: the panels start empty.
  withInput(new Uint8Array(0), (size) => Module.loadBitmap(size));
  withInput(new Uint8Array(0), (size) => Module.loadDisplayData(size));
  takeText();
}

var Module = {
  onRuntimeInitialized() {
    limits = Module.pageLimits();
    offerScales();
    const start = performance.now();
    warmUp(limits.defaultScale);
    // For the benchmark, as zeltraTimings.
    window.zeltraStartup = { initialized: start, warmUpMs: performance.now() - start };
    panels.bmp.enable();
    panels.csv.enable();
    $('startup').textContent = '';
    document.documentElement.dataset.ready = 'true';
  },
  onAbort(reason) {
    $('startup').textContent = `このブラウザでは動きません / This browser cannot run the page: ${reason}`;
  },
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
};
