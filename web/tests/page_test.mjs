// The page in a real browser against the native tools: every file the page converts
// downloads exactly what img_zeltra_bmp2csv writes, every preview canvas holds exactly
// the pixels img_zeltra_csv2bmp style=led draws, every refusal shows the tools' own
// message, and the page asks for nothing beyond itself.
//
//   node page_test.mjs --page build/web/img_zeltra.html --native build/default
//                      --source . --work build/web/web/page_test
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser, loadFile, makeBmp, waitUntilReady } from './browser.mjs';

// ---------------------------------------------------------------------------
// Arguments and the small test runner.

function parseArguments(argv) {
  const options = {};
  for (let i = 0; i < argv.length; i += 2) {
    if (!argv[i].startsWith('--') || i + 1 >= argv.length) throw new Error(`bad argument ${argv[i]}`);
    options[argv[i].slice(2)] = path.resolve(argv[i + 1]);
  }
  for (const name of ['page', 'native', 'source', 'work']) {
    if (!options[name]) throw new Error(`--${name} is missing`);
  }
  return options;
}

const options = parseArguments(process.argv.slice(2));
const failures = [];
let checks = 0;

function check(condition, what, detail = '') {
  ++checks;
  if (!condition) {
    failures.push(`${what}${detail ? `: ${detail}` : ''}`);
    console.log(`not ok - ${what}${detail ? `: ${detail}` : ''}`);
  }
  return condition;
}

const started = Date.now();
function section(title) {
  console.log(`# ${title} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
}

// ---------------------------------------------------------------------------
// Native tools.

const BMP2CSV = path.join(options.native, 'img_zeltra_bmp2csv');
const CSV2BMP = path.join(options.native, 'img_zeltra_csv2bmp');
for (const tool of [BMP2CSV, CSV2BMP]) {
  if (!fs.existsSync(tool)) {
    console.error(`${tool} is missing: build the default preset first (cmake --workflow --preset default)`);
    process.exit(1);
  }
}

// The messages in UTF-8, whatever the machine's locale.
const TOOL_ENV = { ...process.env, LC_ALL: 'C.UTF-8', LANG: 'C.UTF-8' };

function runTool(tool, args) {
  const run = spawnSync(tool, args, { env: TOOL_ENV, encoding: 'utf8' });
  if (run.error) throw run.error;
  return run;
}

// The class and the message of a report on standard error: the first word of its
// first line, and its second line.
function reportOf(stderr) {
  const lines = stderr.split(/\r?\n/);
  return { errorClass: lines[0].split(' ')[0], errorMessage: lines[1] ?? '' };
}

// A 24-bit BMP as the preview program writes it: RGBA rows, top row first.
function readPreviewBmp(file) {
  const bytes = fs.readFileSync(file);
  const width = bytes.readInt32LE(18);
  const height = bytes.readInt32LE(22);
  const offset = bytes.readUInt32LE(10);
  if (bytes.readUInt16LE(28) !== 24 || height <= 0) throw new Error(`${file}: not a bottom-up 24-bit BMP`);
  const rowBytes = Math.ceil((width * 3) / 4) * 4;
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y) {
    const from = offset + (height - 1 - y) * rowBytes;
    for (let x = 0; x < width; ++x) {
      const o = (y * width + x) * 4;
      rgba[o] = bytes[from + x * 3 + 2];
      rgba[o + 1] = bytes[from + x * 3 + 1];
      rgba[o + 2] = bytes[from + x * 3];
      rgba[o + 3] = 255;
    }
  }
  return { width, height, rgba };
}

// The native preview of a display data file, cached by file and scale.
const previews = new Map();
function nativePreview(csvFile, scale) {
  const key = `${csvFile}@${scale}`;
  if (!previews.has(key)) {
    const out = `${csvFile}.led${scale}.bmp`;
    const run = runTool(CSV2BMP, [`i=${csvFile}`, `o=${out}`, 'style=led', `scale=${scale}`]);
    if (run.status !== 0) throw new Error(`img_zeltra_csv2bmp refused ${csvFile}: ${run.stderr}`);
    previews.set(key, readPreviewBmp(out));
  }
  return previews.get(key);
}

// ---------------------------------------------------------------------------
// Inputs.

const work = options.work;
fs.rmSync(work, { recursive: true, force: true });
const inputs = path.join(work, 'in');
const nativeOut = path.join(work, 'native');
const downloads = path.join(work, 'downloads');
for (const dir of [inputs, nativeOut, downloads]) fs.mkdirSync(dir, { recursive: true });

const pattern = (x, y) => [((x + y) % 3) ? 255 : 0, ((x * y) % 5) ? 0 : 200, ((x ^ y) & 4) ? 1 : 0];

const suite = path.join(options.source, 'tests', 'data', 'bmpsuite');
const banner = path.join(options.source, 'samples', 'banner.bmp');
// The sample and pictures of every kind the tool reads.
const pictureFiles = [
  banner,
  ...[
    'g/pal1.bmp', 'g/pal4.bmp', 'g/pal4rle.bmp', 'g/pal8.bmp', 'g/pal8rle.bmp', 'g/pal8topdown.bmp',
    'g/pal8os2.bmp', 'g/pal8v5.bmp', 'g/pal8w125.bmp', 'g/pal8nonsquare.bmp', 'g/rgb16.bmp',
    'g/rgb16-565.bmp', 'g/rgb24.bmp', 'g/rgb32.bmp', 'g/rgb32bf.bmp', 'q/rgba32abf.bmp',
    'q/pal8rletrns.bmp', 'q/pal2.bmp',
  ].map((f) => path.join(suite, f)),
];
const generated = {
  'empty.bmp': Buffer.alloc(0),
  'short.bmp': makeBmp(16, 5, pattern),
  // Wider than the page's canvas at scale 8: the page shows its left part.
  'wide.bmp': makeBmp(4200, 16, pattern),
  // The default-name rule: no extension, several dots, a non-ASCII name.
  'banner': fs.readFileSync(banner),
  'my.banner.v2.bmp': fs.readFileSync(banner),
  '看板.bmp': makeBmp(40, 24, (x, y) => [x * 6, y * 10, 0]),
  'not-a-picture.txt': Buffer.from('This is not a BMP file.\r\n'),
};
for (const [name, bytes] of Object.entries(generated)) {
  const file = path.join(inputs, name);
  fs.writeFileSync(file, bytes);
  pictureFiles.push(file);
}
// Files the tool refuses or converts by its rules for damaged files; the page must end
// the same way for each.
const damagedFiles = fs.readdirSync(path.join(suite, 'b')).filter((f) => f.endsWith('.bmp'))
  .map((f) => path.join(suite, 'b', f))
  .concat(['q/rgb24jpeg.bmp', 'q/rgb24png.bmp', 'q/rgba64.bmp', 'q/pal8rlecut.bmp'].map((f) => path.join(suite, f)));

// What the converter makes of a file, under a name of its own in nativeOut.
let outputCount = 0;
function nativeConversion(file) {
  const out = path.join(nativeOut, `${++outputCount}-${path.basename(file)}.csv`);
  const run = runTool(BMP2CSV, [`i=${file}`, `o=${out}`]);
  return {
    status: run.status,
    csvFile: run.status === 0 ? out : null,
    csv: run.status === 0 ? fs.readFileSync(out) : null,
    report: run.status === 0 ? null : reportOf(run.stderr),
  };
}

// Malformed display data, each to be reported as the preview program reports it.
const badData = {
  'lower-case.csv': '0x0a,0x00,0x00\r\n',
  'line-feed.csv': '0x00,0x00,0x00\n',
  'no-line-end.csv': '0x00,0x00,0x00\r\n0x01,0x02,0x03',
  'uneven.csv': '0x00,0x00,0x00,0x00,0x00,0x00\r\n0x00,0x00,0x00\r\n',
  'two-values.csv': '0x00,0x00\r\n',
  'empty-line.csv': '\r\n',
  'empty.csv': '',
  'tab.csv': '0x00,\t0x00,0x00\r\n',
  'blank.csv': '0x00, 0x00,0x00\r\n',
  'full-width.csv': '0x00,０x00,0x00\r\n',
  'bom.csv': '\uFEFF0x00,0x00,0x00\r\n',
};
for (const [name, text] of Object.entries(badData)) fs.writeFileSync(path.join(inputs, name), text);
const badDataFiles = Object.keys(badData).map((name) => path.join(inputs, name)).concat([banner]);

// ---------------------------------------------------------------------------
// The page.

const pageUrl = pathToFileURL(options.page).href;
const { browser, close } = await launchBrowser();
const requests = [];
const pageErrors = [];

async function openPage(url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 1000 });
  page.on('request', (request) => requests.push({ page: url, url: request.url() }));
  page.on('pageerror', (error) => pageErrors.push(error.message));
  page.on('console', (message) => {
    // The one warning expected is Chromium's advice on this test's own canvas read-back.
    if ((message.type() === 'error' || message.type() === 'warn') && !message.text().includes('willReadFrequently')) {
      pageErrors.push(message.text());
    }
  });
  await page.goto(url);
  await waitUntilReady(page);
  return page;
}

// Downloads land in `downloads` under the browser's own ids; the test waits for each.
const cdp = await browser.target().createCDPSession();
await cdp.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: downloads, eventsEnabled: true });
const downloadNames = new Map();
const finished = [];
let downloadWaiter = null;
cdp.on('Browser.downloadWillBegin', (event) => downloadNames.set(event.guid, event.suggestedFilename));
cdp.on('Browser.downloadProgress', (event) => {
  if (event.state === 'completed' || event.state === 'canceled') {
    finished.push(event);
    if (downloadWaiter) downloadWaiter();
  }
});

async function download(page) {
  const seen = finished.length;
  const done = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('no download within 20 s')), 20000);
    downloadWaiter = () => {
      if (finished.length > seen) {
        clearTimeout(timer);
        resolve(finished[seen]);
      }
    };
  });
  await page.click('#bmp-download');
  const event = await done;
  downloadWaiter = null;
  if (event.state !== 'completed') throw new Error('download canceled');
  return { name: downloadNames.get(event.guid), bytes: fs.readFileSync(path.join(downloads, event.guid)) };
}

// Two 32-bit FNV-1a-style hashes over the RGBA words of the top-left width x height
// pixels of a picture `stride` pixels wide. The page hashes its canvas the same way,
// so that only a mismatch has to bring the pixels over.
function hashPixels(words, stride, width, height) {
  let a = 0x811c9dc5;
  let b = 0x01000193;
  for (let y = 0; y < height; ++y) {
    for (let x = y * stride, end = y * stride + width; x < end; ++x) {
      a = Math.imul(a ^ words[x], 16777619);
      b = Math.imul(b ^ words[x], 0x5bd1e995) ^ (b >>> 15);
    }
  }
  return `${(a >>> 0).toString(16)}-${(b >>> 0).toString(16)}`;
}

// The canvas: its size, the hash of its pixels, and on request the pixels themselves
// (RGBA, top row first).
async function canvasPixels(page, id, withPixels = false) {
  const result = await page.evaluate(async (canvasId, hashSource, wantPixels) => {
    const canvas = document.getElementById(canvasId);
    if (canvas.width === 0 || canvas.height === 0) return { width: canvas.width, height: canvas.height, hash: '', data: '' };
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const hash = new Function(`return ${hashSource}`)();
    const words = new Uint32Array(data.buffer, data.byteOffset, data.length / 4);
    const out = { width: canvas.width, height: canvas.height, hash: hash(words, canvas.width, canvas.width, canvas.height), data: '' };
    if (wantPixels) {
      const url = await new Promise((resolve) => {
        const reader = new FileReader();
        reader.onload = () => resolve(reader.result);
        reader.readAsDataURL(new Blob([data]));
      });
      out.data = url.slice(url.indexOf(',') + 1);
    }
    return out;
  }, id, hashPixels.toString(), withPixels);
  return { ...result, rgba: Buffer.from(result.data, 'base64') };
}

function wordsOf(buffer) {
  return new Uint32Array(buffer.buffer.slice(buffer.byteOffset, buffer.byteOffset + buffer.length));
}

// The canvas equals the top-left part of the native preview of the same size (all of it
// unless the page had to leave part out).
async function comparePreview(what, page, id, expected, wholeExpected = true) {
  const canvas = await canvasPixels(page, id);
  if (wholeExpected && !check(canvas.width === expected.width && canvas.height === expected.height,
    `${what}: preview size`, `${canvas.width} x ${canvas.height}, expected ${expected.width} x ${expected.height}`)) {
    return;
  }
  if (!check(canvas.width <= expected.width && canvas.height <= expected.height && canvas.width > 0,
    `${what}: preview inside the native picture`, `${canvas.width} x ${canvas.height}`)) {
    return;
  }
  expected.words ??= wordsOf(expected.rgba);
  if (hashPixels(expected.words, expected.width, canvas.width, canvas.height) === canvas.hash) {
    ++checks;
    return;
  }
  const full = await canvasPixels(page, id, true);
  for (let y = 0; y < full.height; ++y) {
    const got = full.rgba.subarray(y * full.width * 4, (y + 1) * full.width * 4);
    const want = expected.rgba.subarray(y * expected.width * 4, y * expected.width * 4 + full.width * 4);
    if (!got.equals(want)) {
      let x = 0;
      while (got.readUInt32BE(x * 4) === want.readUInt32BE(x * 4)) ++x;
      check(false, `${what}: preview pixels`,
        `first difference at (${x}, ${y}): ${got.subarray(x * 4, x * 4 + 4).toString('hex')} ` +
        `instead of ${want.subarray(x * 4, x * 4 + 4).toString('hex')}`);
      return;
    }
  }
  check(false, `${what}: preview pixels`, 'hashes differ but the pixels do not');
}

const panelText = (page, selector) => page.$eval(selector, (e) => e.textContent);
const isShown = (page, selector) => page.$eval(selector, (e) => !e.closest('[hidden]') && e.getClientRects().length > 0);

async function setScale(page, scale) {
  const loads = await page.$$eval('section', (s) => s.map((e) => e.dataset.loads).join());
  await page.select('#scale', String(scale));
  // Redrawing is synchronous, but give the change event its turn.
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
  return loads;
}

const page = await openPage(pageUrl);

section('pictures: download and preview against the native tools');
const converted = [];
for (const file of pictureFiles) {
  const name = path.basename(file);
  const native = nativeConversion(file);
  const state = await loadFile(page, 'bmp', file);
  if (native.status !== 0) {
    check(state === 'error', `${name}: refused like the tool`, `page state ${state}`);
    check(await panelText(page, '#bmp-error .error-class') === native.report.errorClass, `${name}: error class`);
    check(await panelText(page, '#bmp-error .error-message') === native.report.errorMessage, `${name}: error message`,
      `${await panelText(page, '#bmp-error .error-message')} / ${native.report.errorMessage}`);
    check(!(await isShown(page, '#bmp-download')), `${name}: nothing to download`);
    continue;
  }
  if (!check(state === 'done', `${name}: converted`, `page state ${state}: ${await panelText(page, '#bmp-status')}`)) continue;
  const got = await download(page);
  const expectedName = name.includes('.') ? `${name.slice(0, name.lastIndexOf('.'))}.csv` : `${name}.csv`;
  check(got.name === expectedName, `${name}: download name`, `${got.name}, expected ${expectedName}`);
  check(got.bytes.equals(native.csv), `${name}: downloaded bytes equal the tool's output`,
    `${got.bytes.length} bytes, the tool wrote ${native.csv.length}`);
  converted.push({ name, file, csvFile: native.csvFile, csv: native.csv });

  if (native.csv.length === 0 || native.csv.subarray(0, 2).toString() === '\r\n') {
    // No complete group of eight rows: no preview, and the native tool has none either.
    const canvas = await canvasPixels(page, 'bmp-preview');
    check(canvas.width * canvas.height === 0, `${name}: empty preview`);
    check((await panelText(page, '#bmp-preview-note')).includes('fewer than 8 rows'), `${name}: the note says why`);
    continue;
  }
  const cropped = await isShown(page, '#bmp-preview-note');
  check(cropped === (name === 'wide.bmp'), `${name}: the part-preview note only for the wide picture`);
  await comparePreview(name, page, 'bmp-preview', nativePreview(native.csvFile, 8), !cropped);
}

section('scale choices: the tool\'s own limits');
{
  // The smallest scale the preview program takes for LED dots, and the one it uses
  // when given none (one line of display data makes a picture that many pixels wide).
  const oneLine = path.join(inputs, 'one-line.csv');
  fs.writeFileSync(oneLine, '0x00,0x00,0x00\r\n');
  const out = path.join(nativeOut, 'scale.bmp');
  let smallest = 1;
  while (smallest < 64 && runTool(CSV2BMP, [`i=${oneLine}`, `o=${out}`, 'style=led', `scale=${smallest}`]).status !== 0) {
    ++smallest;
  }
  runTool(CSV2BMP, [`i=${oneLine}`, `o=${out}`, 'style=led']);
  const defaultScale = readPreviewBmp(out).width;
  const offered = await page.$$eval('#scale option', (o) => o.map((e) => Number(e.value)));
  const selected = Number(await page.$eval('#scale', (e) => e.value));
  check(offered[0] === smallest, 'the smallest scale offered is the tool\'s smallest', `${offered[0]}, the tool's ${smallest}`);
  check(offered.every((v, i) => v === smallest + i) && offered.at(-1) === 16, 'the page offers every scale up to 16',
    offered.join(' '));
  check(selected === defaultScale, 'the page starts at the tool\'s default scale', `${selected}, the tool's ${defaultScale}`);
}

section('pictures: scale');
await loadFile(page, 'bmp', banner);
const bannerCsv = converted.find((c) => c.file === banner).csvFile;
for (const scale of [3, 5, 16]) {
  await setScale(page, scale);
  await comparePreview(`banner.bmp at scale ${scale}`, page, 'bmp-preview', nativePreview(bannerCsv, scale));
}
await setScale(page, 8);
await comparePreview('banner.bmp back at scale 8', page, 'bmp-preview', nativePreview(bannerCsv, 8));

section('pictures: damaged files end as the tool ends them');
for (const file of damagedFiles) {
  const name = path.basename(file);
  const native = nativeConversion(file);
  const state = await loadFile(page, 'bmp', file);
  if (native.status === 0) {
    check(state === 'done', `${name}: converted like the tool`, `page state ${state}`);
    if (state === 'done') {
      const got = await download(page);
      check(got.bytes.equals(native.csv), `${name}: downloaded bytes equal the tool's output`);
    }
  } else {
    check(state === 'error', `${name}: refused like the tool`, `page state ${state}`);
    const shown = {
      errorClass: await panelText(page, '#bmp-error .error-class'),
      errorMessage: await panelText(page, '#bmp-error .error-message'),
    };
    check(shown.errorClass === native.report.errorClass && shown.errorMessage === native.report.errorMessage,
      `${name}: the tool's report`, `${JSON.stringify(shown)} / ${JSON.stringify(native.report)}`);
    check(!(await isShown(page, '#bmp-download')), `${name}: nothing to download`);
  }
}

section('display data: preview and checker');
for (const { name, csvFile, csv } of converted) {
  if (csv.length === 0 || csv.subarray(0, 2).toString() === '\r\n') continue;  // refused by the checker, below
  const state = await loadFile(page, 'csv', csvFile);
  if (!check(state === 'done', `${name} as display data: accepted`, await panelText(page, '#csv-status'))) continue;
  const cropped = await isShown(page, '#csv-preview-note');
  await comparePreview(`${name} as display data`, page, 'csv-preview', nativePreview(csvFile, 8), !cropped);
}
const shortCsv = converted.filter((c) => c.csv.length === 0 || c.csv.subarray(0, 2).toString() === '\r\n');
for (const file of badDataFiles.concat(shortCsv.map((c) => c.csvFile))) {
  const name = path.basename(file);
  const run = runTool(CSV2BMP, [`i=${file}`, `o=${path.join(nativeOut, 'refused.bmp')}`]);
  if (!check(run.status === 1, `${name}: the preview program refuses it`, run.stderr)) continue;
  const expected = reportOf(run.stderr);
  const state = await loadFile(page, 'csv', file);
  check(state === 'error', `${name}: refused by the page`);
  const shown = {
    errorClass: await panelText(page, '#csv-error .error-class'),
    errorMessage: await panelText(page, '#csv-error .error-message'),
  };
  check(shown.errorClass === expected.errorClass && shown.errorMessage === expected.errorMessage,
    `${name}: the checker's report`, `${JSON.stringify(shown)} / ${JSON.stringify(expected)}`);
  check(!(await isShown(page, '#csv-preview')), `${name}: no preview`);
}

section('drop');
{
  const before = await page.$eval('#bmp', (s) => Number(s.dataset.loads));
  await page.evaluate((bytes, name) => {
    const data = Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0));
    const transfer = new DataTransfer();
    transfer.items.add(new File([data], name, { type: 'image/bmp' }));
    const target = document.getElementById('bmp-drop');
    for (const type of ['dragenter', 'dragover', 'drop']) {
      target.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }
  }, fs.readFileSync(path.join(suite, 'g', 'rgb24.bmp')).toString('base64'), 'dropped.bmp');
  await page.waitForFunction((n) => Number(document.getElementById('bmp').dataset.loads) > n, { polling: 'mutation' }, before);
  check(await page.$eval('#bmp', (s) => s.dataset.state) === 'done', 'a dropped BMP is converted');
  const got = await download(page);
  check(got.name === 'dropped.csv' && got.bytes.equals(nativeConversion(path.join(suite, 'g', 'rgb24.bmp')).csv),
    'a dropped BMP downloads the tool\'s output');
}

section('keyboard and text alternatives');
{
  await loadFile(page, 'bmp', banner);
  await loadFile(page, 'csv', bannerCsv);
  await page.evaluate(() => document.activeElement && document.activeElement.blur());
  const order = [];
  for (let i = 0; i < 12; ++i) {
    await page.keyboard.press('Tab');
    order.push(await page.evaluate(() => document.activeElement.id || document.activeElement.tagName));
  }
  for (const id of ['scale', 'bmp-file', 'bmp-download', 'csv-file']) {
    check(order.includes(id), `Tab reaches #${id}`, order.join(' '));
  }
  // Enter on the focused button downloads, as a click does.
  await page.focus('#bmp-download');
  const seen = finished.length;
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => true);
  const deadline = Date.now() + 20000;
  while (finished.length === seen && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
  check(finished.length > seen, 'Enter on the download button downloads');
  const labels = await page.evaluate(() => ['bmp-file', 'csv-file', 'scale'].map(
    (id) => document.querySelector(`label[for="${id}"]`)?.textContent.trim() ?? ''));
  check(labels.every((t) => t.length > 0), 'every control has a label', JSON.stringify(labels));
  check((await page.$eval('#bmp-picture', (e) => e.alt)).includes('banner.bmp'), 'the picture has a text alternative');
  for (const id of ['bmp-preview', 'csv-preview']) {
    check((await page.$eval(`#${id}`, (e) => e.getAttribute('aria-label'))).includes('banner'),
      `#${id} has a text alternative`);
  }
  const focusOutline = await page.$eval('#bmp-download', (e) => getComputedStyle(e).outlineStyle);
  check(focusOutline !== 'none', 'the focused button shows it', focusOutline);
}

section('screenshot');
{
  await setScale(page, 8);
  await loadFile(page, 'bmp', banner);
  await page.evaluate(() => {
    document.getElementById('csv-result').hidden = true;
    document.getElementById('csv-error').hidden = true;
    document.getElementById('csv-status').textContent = '';
    document.activeElement?.blur();
  });
  await page.setViewport({ width: 2200, height: 1000 });
  const shot = path.join(work, 'web.png');
  await page.screenshot({ path: shot, fullPage: true });
  check(fs.statSync(shot).size > 10000, 'screenshot written', shot);
  console.log(`# screenshot: ${shot}`);
}
await page.close();

section('display data: a 100 MiB file is read in pieces');
{
  // 24 rows, so 9 values a line; enough lines for 100 MiB. The file is far larger than
  // the module's memory may grow: read whole into it, it would not fit the bound.
  const valuesPerLine = 9;
  const lineBytes = valuesPerLine * 5 + 1;
  const lineCount = Math.ceil((100 << 20) / lineBytes);
  const hex = Array.from({ length: 256 }, (_, v) => Buffer.from(`0x${v.toString(16).toUpperCase().padStart(2, '0')}`));
  const value = (x, k) => ((x * 37) ^ (k * 91) ^ (x >>> 7)) & 0xff;
  const writeLines = (count) => {
    const bytes = Buffer.alloc(count * lineBytes);
    for (let x = 0, o = 0; x < count; ++x) {
      for (let k = 0; k < valuesPerLine; ++k, o += 5) {
        hex[value(x, k)].copy(bytes, o);
        bytes[o + 4] = k + 1 < valuesPerLine ? 0x2c : 0x0d;
      }
      bytes[o++] = 0x0a;
    }
    return bytes;
  };
  const large = path.join(inputs, 'large.csv');
  fs.writeFileSync(large, writeLines(lineCount));
  const fresh = await openPage(pageUrl);
  const before = await fresh.evaluate(() => Module.memoryBytes());
  const state = await loadFile(fresh, 'csv', large);
  const after = await fresh.evaluate(() => Module.memoryBytes());
  fs.rmSync(large);
  console.log(`# module memory: ${(before / 2 ** 20).toFixed(1)} MiB after start-up, ` +
    `${(after / 2 ** 20).toFixed(1)} MiB after the ${(lineCount * lineBytes / 2 ** 20).toFixed(1)} MiB file`);
  if (check(state === 'done', 'the 100 MiB file is accepted', await panelText(fresh, '#csv-status'))) {
    check(await panelText(fresh, '#csv-lines') === String(lineCount), 'the 100 MiB file: its lines counted');
    check(await panelText(fresh, '#csv-values') === String(valuesPerLine), 'the 100 MiB file: its values per line');
    check(after < 64 * 2 ** 20, 'the module\'s memory stays under 64 MiB', `${after} bytes`);
    check(await isShown(fresh, '#csv-preview-note'), 'the 100 MiB file: the part-preview note');
    // The part shown is the preview of the file's first lines alone.
    const shown = (await canvasPixels(fresh, 'csv-preview')).width / 8;
    const head = path.join(inputs, 'large-head.csv');
    fs.writeFileSync(head, writeLines(shown));
    await comparePreview('the 100 MiB file', fresh, 'csv-preview', nativePreview(head, 8));
  }
  await fresh.close();
}

section('requests from file://');
{
  const own = requests.filter((r) => r.page === pageUrl);
  const foreign = own.filter((r) => !/^(file|data|blob):/.test(r.url));
  check(own.length > 0, 'requests were recorded');
  check(foreign.length === 0, 'no request but file:, data: and blob:', foreign.map((r) => r.url).join(' '));
}

section('served by a static server');
{
  const html = fs.readFileSync(options.page);
  const server = http.createServer((request, response) => {
    if (request.url === '/img_zeltra.html') {
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      response.end(html);
    } else {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}/img_zeltra.html`;
  const served = await openPage(url);
  check(await loadFile(served, 'bmp', banner) === 'done', 'the served page converts');
  const got = await download(served);
  check(got.bytes.equals(converted.find((c) => c.file === banner).csv), 'the served page downloads the tool\'s output');
  await served.close();
  server.close();
  const foreign = requests.filter((r) => r.page === url && r.url !== url && !/^(data|blob):/.test(r.url));
  check(foreign.length === 0, 'the served page asks for nothing else', foreign.map((r) => r.url).join(' '));
}

check(pageErrors.length === 0, 'no script errors or warnings', pageErrors.join(' | '));
await close();

console.log(`${checks - failures.length} of ${checks} checks passed`);
if (failures.length > 0) {
  console.log(failures.map((f) => `FAILED: ${f}`).join('\n'));
  process.exit(1);
}
