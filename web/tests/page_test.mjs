// The page in a real browser against the native tools: every file the page converts
// downloads exactly what img_zeltra_bmp2csv writes, every preview canvas holds exactly
// the pixels img_zeltra_csv2bmp style=led draws, every refusal shows the tools' own
// message, and the page asks for nothing beyond itself.
//
//   node page_test.mjs --page build/web/img_zeltra.html --module simd128|plain
//                      --native build/default --source . --libraries PREFIX (scripts/third-party.sh --prefix web)
//                      --work build/web/web/page_test
//
// The page holds two modules of the same code, and the checks run on the one named:
// `simd128` (WebAssembly SIMD, what this browser gets by itself) or `plain` (the
// portable one, asked for by the page's address).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';
import { launchBrowser, loadFile, makeBmp, waitUntilReady } from './browser.mjs';

// ---------------------------------------------------------------------------
// Arguments and the small test runner.

function parseArguments(argv) {
  const options = {};
  for (let i = 0; i < argv.length; i += 2) {
    if (!argv[i].startsWith('--') || i + 1 >= argv.length) throw new Error(`bad argument ${argv[i]}`);
    const name = argv[i].slice(2);
    options[name] = name === 'module' ? argv[i + 1] : path.resolve(argv[i + 1]);
  }
  for (const name of ['page', 'module', 'native', 'source', 'libraries', 'work']) {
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
const FIT = path.join(options.native, 'img_zeltra_fit');
const TEXT = path.join(options.native, 'img_zeltra_text');
for (const tool of [BMP2CSV, CSV2BMP, FIT, TEXT]) {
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

const moduleQuery = `?module=${options.module}`;
const pageUrl = pathToFileURL(options.page).href + moduleQuery;
const { browser, close } = await launchBrowser();
const requests = [];
const pageErrors = [];

// `viewport`: the window's size; `compareScale`: the scale the previews are then set to
// (null: the page's own, the one that fits).
async function openPage(url, { viewport = { width: 1400, height: 1000 }, compareScale = 8 } = {}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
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
  // The page starts at the scale that fits its width (checked in 'scale choices'); the
  // previews are compared at 8, the scale the preview program draws when given none.
  page.firstScale = Number(await page.$eval('#scale', (e) => e.value));
  if (compareScale !== null) await setScale(page, compareScale);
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

async function download(page, button = '#bmp-download') {
  const seen = finished.length;
  let retried = false;
  const done = new Promise((resolve, reject) => {
    // Once in many runs on a loaded machine the browser has let a click's download go
    // by (nothing begins, no error): the click is given once more, and that is said.
    const retry = setTimeout(() => {
      retried = true;
      page.click(button).catch(() => {});
    }, 10000);
    const timer = setTimeout(() => reject(new Error(`no download of ${button} within 20 s`)), 20000);
    downloadWaiter = () => {
      if (finished.length > seen) {
        clearTimeout(retry);
        clearTimeout(timer);
        resolve(finished[seen]);
      }
    };
  });
  await page.click(button);
  const event = await done;
  downloadWaiter = null;
  if (retried) console.log(`# ${button}: the download began only at a second click`);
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
    // Through a canvas of the test's own: the page's show the worker's pictures as they are.
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d', { willReadFrequently: true });
    context.drawImage(canvas, 0, 0);
    const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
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

// The in-between pixels are counted once the picture is shown: waits for the count.
// Until the page has nothing under way: what its worker was asked, what it draws.
const settled = (target) => target.evaluate(() => window.zeltraSettled());
const partialCounted = (page) => page.waitForFunction(() => document.getElementById('bmp').dataset.partial === 'done',
  { timeout: 60000, polling: 'mutation' });
const panelText = (page, selector) => page.$eval(selector, (e) => e.textContent);
const isShown = (page, selector) => page.$eval(selector, (e) => !e.closest('[hidden]') && e.getClientRects().length > 0);

async function setScale(page, scale) {
  const loads = await page.$$eval('section', (s) => s.map((e) => e.dataset.loads).join());
  await page.select('#scale', String(scale));
  // The previews are drawn again by the worker: until they are all in.
  await settled(page);
  return loads;
}

const page = await openPage(pageUrl);

// The page travels alone: the built-in fonts' list and each licence go with it, whole.
section('the fonts\' licences');
{
  const shown = await page.evaluate(() => document.querySelector('#font-licences').textContent);
  const builtin = path.join(options.source, 'src', 'text', 'builtin');
  const files = [path.join(builtin, 'FONTS.txt'),
    ...fs.readdirSync(path.join(builtin, 'LICENSES')).map((name) => path.join(builtin, 'LICENSES', name))];
  check(files.length === 6, 'the list and five licence files are in the tree', String(files.length));
  for (const file of files) {
    check(shown.includes(fs.readFileSync(file, 'utf8')), `the page holds ${path.basename(file)} whole`);
  }
}

// So do the libraries' licences and the list of what they were built from.
section('the libraries\' licences');
{
  const shown = await page.evaluate(() => document.querySelector('#library-licences').textContent);
  const licences = path.join(options.libraries, 'licenses');
  const files = [path.join(options.libraries, 'versions'),
    ...fs.readdirSync(licences).map((name) => path.join(licences, name))];
  for (const name of ['freetype.txt', 'libspng.txt', 'libjpeg-turbo.txt', 'giflib.txt', 'libwebp.txt']) {
    check(files.some((file) => path.basename(file) === name), `${name} is in the prefix`);
  }
  for (const file of files) {
    check(shown.includes(fs.readFileSync(file, 'utf8')), `the page holds ${path.basename(file)} whole`);
  }
}

section(`the module: ${options.module}`);
{
  const kind = await page.evaluate(() => document.documentElement.dataset.module);
  check(kind === options.module, 'the page runs the module asked for', kind);
  check((await panelText(page, '#module-kind')).includes(options.module), 'the page says which module runs');
  // Without a word in the address the page chooses for itself: this browser has SIMD.
  const own = await openPage(pathToFileURL(options.page).href);
  check(await own.evaluate(() => document.documentElement.dataset.module) === 'simd128',
    'the page chooses the SIMD module where the browser has it');
  await own.close();
}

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
  check(selected === defaultScale, 'the tests compare at the tool\'s default scale', `${selected}, the tool's ${defaultScale}`);
  // The page's own first scale: the largest at which the sign's columns fit a panel.
  const room = await page.$eval('#bmp', (e) => {
    const style = getComputedStyle(e);
    return e.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  });
  const first = page.firstScale;
  const boardWidth = (s) => 256 * s + 8;
  check(boardWidth(first) <= room && (first === offered.at(-1) || boardWidth(first + 1) > room),
    'the page starts at the largest scale whose sign fits a panel', `${first} in ${room} px`);
}

section('pictures: scale');
await loadFile(page, 'bmp', banner);
const bannerCsv = converted.find((c) => c.file === banner).csvFile;
for (const scale of [3, 5, 16]) {
  await setScale(page, scale);
  await comparePreview(`banner.bmp at scale ${scale}`, page, 'bmp-preview', nativePreview(bannerCsv, scale));
  // Wider than its panel (the sign at 16 is 4,096 dots), the preview scrolls and says so.
  const wider = 256 * scale + 8 > await page.$eval('#bmp', (e) => e.clientWidth);
  const more = await page.$eval('#bmp-preview', (e) => e.closest('.board-frame').dataset.more ?? '');
  check(more.includes('right') === wider, `banner.bmp at scale ${scale}: the edge says there is more only when there is`,
    `"${more}"`);
  check(await isShown(page, '#bmp .more-hint') === wider, `banner.bmp at scale ${scale}: the hint only when there is more`);
}
await setScale(page, 8);
await comparePreview('banner.bmp back at scale 8', page, 'bmp-preview', nativePreview(bannerCsv, 8));

section('the work runs in the worker: the page answers while a large picture converts');
{
  // The main thread holds none of the converter's modules: the worker runs the page's.
  // (The text panel's module it holds too, for short messages.)
  check(await page.evaluate(() => typeof ZeltraSimd128 === 'undefined' && typeof ZeltraPlain === 'undefined'),
    'no converter module on the main thread');
  const large = path.join(inputs, 'large.bmp');
  fs.writeFileSync(large, makeBmp(3000, 3000, pattern, 32));
  // A timer on the main thread, and the stretch the worker converts: the longest gap
  // between ticks that ends inside it. (The browser's own showing of the pictures, after
  // the conversion, is not the page's work and may come during the count; the longest
  // gaps then and over all are shown beside.)
  await page.evaluate(() => {
    window.ticks = [performance.now()];
    window.ticker = setInterval(() => window.ticks.push(performance.now()), 5);
    window.working = [];
    const call = engine.call.bind(engine);
    engine.call = (name, ...rest) => {
      const stretch = { name, from: performance.now(), to: Infinity };
      if (name === 'loadBitmap' || name === 'countPartialPixels') window.working.push(stretch);
      return call(name, ...rest).finally(() => { stretch.to = performance.now(); });
    };
  });
  const state = await loadFile(page, 'bmp', large);
  await partialCounted(page);
  const gaps = await page.evaluate(() => {
    clearInterval(window.ticker);
    delete engine.call;
    const { ticks, working } = window;
    const longest = { all: 0 };
    for (let k = 1; k < ticks.length; ++k) {
      const gap = ticks[k] - ticks[k - 1];
      longest.all = Math.max(longest.all, gap);
      for (const w of working) {
        if (ticks[k] > w.from && ticks[k] <= w.to) longest[w.name] = Math.max(longest[w.name] ?? 0, gap);
      }
    }
    return { longest, working: working.map((w) => `${w.name} ${(w.to - w.from).toFixed(0)} ms`).join(', ') };
  });
  check(state === 'done', 'the large picture is converted');
  const converting = gaps.longest.loadBitmap ?? 0;
  check(converting <= 50, 'the main thread answers every 50 ms at most while the worker converts',
    `${converting.toFixed(1)} ms (${gaps.working})`);
  console.log(`# 3000 x 3000: the main thread's longest timer gap while the worker converted ${converting.toFixed(1)} ms, ` +
    `counted ${(gaps.longest.countPartialPixels ?? 0).toFixed(1)} ms (${gaps.working}); over the whole load ` +
    `${gaps.longest.all.toFixed(1)} ms`);
  const got = await download(page);
  check(got.bytes.equals(nativeConversion(large).csv), 'the large picture downloads the tool\'s output');
  fs.rmSync(large);
}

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

section('fit: pictures of every kind, against img_zeltra_fit');

// A 32-bit BMP with an alpha mask (108-byte header, bit fields), rows from the top: the
// RGBA the page decoded, as img_zeltra_fit reads it.
function makeRgbaBmp(width, height, rgba) {
  const header = 14 + 108;
  const bytes = Buffer.alloc(header + width * height * 4);
  bytes.write('BM', 0, 'latin1');
  bytes.writeUInt32LE(bytes.length, 2);
  bytes.writeUInt32LE(header, 10);
  bytes.writeUInt32LE(108, 14);
  bytes.writeInt32LE(width, 18);
  bytes.writeInt32LE(-height, 22);
  bytes.writeUInt16LE(1, 26);
  bytes.writeUInt16LE(32, 28);
  bytes.writeUInt32LE(3, 30);
  bytes.writeUInt32LE(width * height * 4, 34);
  bytes.writeUInt32LE(0x00ff0000, 54);
  bytes.writeUInt32LE(0x0000ff00, 58);
  bytes.writeUInt32LE(0x000000ff, 62);
  bytes.writeUInt32LE(0xff000000, 66);
  bytes.writeUInt32LE(0x73524742, 70);  // 'sRGB'
  for (let i = 0; i < width * height; ++i) {
    const o = header + i * 4;
    bytes[o] = rgba[i * 4 + 2];
    bytes[o + 1] = rgba[i * 4 + 1];
    bytes[o + 2] = rgba[i * 4];
    bytes[o + 3] = rgba[i * 4 + 3];
  }
  return bytes;
}

// Pictures drawn on a canvas in the page and encoded by the browser: gradients, shapes,
// and (in the PNG) pixels of every alpha. Returns the file and the canvas's own pixels.
async function browserPicture(type, width, height, translucent) {
  const result = await page.evaluate(async (mime, w, h, alpha) => {
    const canvas = document.createElement('canvas');
    canvas.width = w;
    canvas.height = h;
    const context = canvas.getContext('2d');
    const across = context.createLinearGradient(0, 0, w, 0);
    across.addColorStop(0, '#ff0000');
    across.addColorStop(0.5, '#20ff40');
    across.addColorStop(1, '#0000ff');
    context.fillStyle = across;
    context.fillRect(0, 0, w, h);
    context.fillStyle = '#ffffff';
    context.beginPath();
    context.arc(w / 3, h / 2, h / 3, 0, 2 * Math.PI);
    context.fill();
    context.fillStyle = '#101010';
    context.fillRect(w / 2, h / 4, w / 5, h / 2);
    if (alpha) {
      // A band that fades out, and a corner fully transparent: the background shows.
      context.clearRect(w - w / 6, 0, w / 6, h);
      const fade = context.createLinearGradient(0, 0, 0, h);
      fade.addColorStop(0, 'rgba(255, 255, 0, 1)');
      fade.addColorStop(1, 'rgba(255, 255, 0, 0)');
      context.fillStyle = fade;
      context.clearRect(0, 0, w / 6, h);
      context.fillRect(0, 0, w / 6, h);
    }
    const blob = await new Promise((resolve) => canvas.toBlob(resolve, mime, 0.9));
    const bytes = new Uint8Array(await blob.arrayBuffer());
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    const pixels = context.getImageData(0, 0, w, h).data;
    let opaque = '';
    for (let i = 0; i < pixels.length; i += 0x8000) opaque += String.fromCharCode(...pixels.subarray(i, i + 0x8000));
    return { file: btoa(text), pixels: btoa(opaque) };
  }, type, width, height, translucent);
  return { file: Buffer.from(result.file, 'base64'), pixels: Buffer.from(result.pixels, 'base64') };
}

// What the page decoded and kept for the fitting: RGBA, rows from the top.
async function decodedRgba() {
  const result = await page.evaluate(async () => {
    // The worker decoded it and keeps it: a copy of it.
    const decoded = await engine.call('fitRgba');
    const url = await new Promise((resolve) => {
      const reader = new FileReader();
      reader.onload = () => resolve(reader.result);
      reader.readAsDataURL(new Blob([decoded.rgba]));
    });
    return { width: decoded.width, height: decoded.height, data: url.slice(url.indexOf(',') + 1) };
  });
  return { width: result.width, height: result.height, rgba: Buffer.from(result.data, 'base64') };
}

// The fit panel's controls, used as a user uses them: the size typed in or the preset
// chosen, the others chosen or moved.
async function setFit(target, settings) {
  const [width, height] = settings.size.split('x').map(Number);
  if (width === 256 && height === 24) {
    await page.select('#fit-size', 'custom');
    await page.select('#fit-size', 'preset');
  } else {
    for (const [id, value] of [['fit-width', width], ['fit-height', height]]) {
      await target.$eval(`#${id}`, (e, v) => {
        e.value = String(v);
        e.dispatchEvent(new Event('input', { bubbles: true }));
      }, value);
    }
  }
  // The frame where the panel offers it: the one asked for, else the first.
  if (!(await target.$eval('#fit-frame-control', (e) => e.hidden))) {
    await target.$eval('#fit-frame', (e, v) => {
      e.value = v;
      e.dispatchEvent(new Event('input', { bubbles: true }));
    }, String(settings.frame ?? 1));
  }
  await page.select('#fit-mode', settings.fit);
  await page.select('#fit-colours', settings.colours);
  for (const [id, value] of [['fit-threshold', String(settings.threshold)], ['fit-background', `#${settings.background}`]]) {
    await target.$eval(`#${id}`, (e, v) => {
      e.value = v;
      e.dispatchEvent(new Event('input', { bubbles: true }));
    }, value);
  }
  await settled(target);
}

const fitArguments = (s) => [`size=${s.size}`, `fit=${s.fit}`, `colours=${s.colours}`, `threshold=${s.threshold}`,
  `background=${s.background}`, ...(s.frame ? [`frame=${s.frame}`] : [])];

// img_zeltra_fit, then img_zeltra_bmp2csv on its picture.
let fitRuns = 0;
function nativeFit(input, settings) {
  const out = path.join(nativeOut, `fit${++fitRuns}.bmp`);
  const run = runTool(FIT, [`i=${input}`, `o=${out}`, ...fitArguments(settings)]);
  if (run.status !== 0) throw new Error(`img_zeltra_fit refused ${input} ${fitArguments(settings)}: ${run.stderr}`);
  const csv = path.join(nativeOut, `fit${fitRuns}.csv`);
  const convert = runTool(BMP2CSV, [`i=${out}`, `o=${csv}`]);
  if (convert.status !== 0) throw new Error(`img_zeltra_bmp2csv refused ${out}: ${convert.stderr}`);
  return { bmp: fs.readFileSync(out), csv: fs.readFileSync(csv), csvFile: csv };
}

// The page's downloads, its fitted picture and its preview against the native programs.
async function compareFit(what, input, settings, base) {
  const native = nativeFit(input, settings);
  const bmp = await download(page, '#fit-download-bmp');
  const csv = await download(page, '#fit-download-csv');
  check(bmp.name === `${base}.fit.bmp` && csv.name === `${base}.fit.csv`, `${what}: download names`,
    `${bmp.name}, ${csv.name}`);
  check(bmp.bytes.equals(native.bmp), `${what}: the fitted BMP equals img_zeltra_fit's`,
    `${bmp.bytes.length} bytes, the program wrote ${native.bmp.length}`);
  check(csv.bytes.equals(native.csv), `${what}: the display data equal img_zeltra_bmp2csv's of that picture`);
  const fitted = await canvasPixels(page, 'fit-fitted', true);
  const expected = readPreviewBmp(path.join(nativeOut, `fit${fitRuns}.bmp`));
  check(fitted.width === expected.width && fitted.height === expected.height && fitted.rgba.equals(expected.rgba),
    `${what}: the fitted picture shown is the program's`);
  await comparePreview(`${what}: LED preview`, page, 'fit-preview', nativePreview(native.csvFile, 8));
  return native;
}

// The picture readers' fixtures (scripts/make-test-pictures.py, make-test-animations.py).
const pictureFixtures = path.join(options.source, 'tests', 'data', 'pictures');

// The program's input for what the page fitted: the file itself where the page read it
// with the program's readers, else the RGBA the browser decoded, as a BMP file.
async function programInput(input) {
  if (await page.$eval('#fit', (s) => s.dataset.reader) !== 'browser') return input;
  const decoded = await decodedRgba();
  const rgbaBmp = path.join(inputs, `${path.basename(input)}.rgba.bmp`);
  fs.writeFileSync(rgbaBmp, makeRgbaBmp(decoded.width, decoded.height, decoded.rgba));
  return rgbaBmp;
}

// Every fit and every colour mode at least once, on every kind of input.
const fitCases = [
  { kind: 'png', settings: { size: '256x24', fit: 'contain', colours: 'threshold', threshold: 128, background: '000000' } },
  { kind: 'png', settings: { size: '64x16', fit: 'cover', colours: 'diffuse', threshold: 128, background: '2040a0' } },
  { kind: 'png', settings: { size: '100x40', fit: 'none', colours: 'threshold', threshold: 1, background: 'ff8000' } },
  { kind: 'jpeg', settings: { size: '256x24', fit: 'stretch', colours: 'ordered', threshold: 128, background: '000000' } },
  { kind: 'jpeg', settings: { size: '48x32', fit: 'contain', colours: 'threshold', threshold: 77, background: '00ff00' } },
  // Large enough for shrink-on-load: decoded at the same fraction of its size as the program's.
  { kind: 'jpeg', file: path.join(pictureFixtures, 'large.jpg'),
    settings: { size: '256x24', fit: 'contain', colours: 'threshold', threshold: 128, background: '000000' } },
  { kind: 'jpeg', file: path.join(pictureFixtures, 'large.jpg'),
    settings: { size: '64x16', fit: 'cover', colours: 'diffuse', threshold: 128, background: '000000' } },
  { kind: 'webp', file: path.join(pictureFixtures, 'alpha.webp'),
    settings: { size: '96x24', fit: 'contain', colours: 'threshold', threshold: 128, background: '2040a0' } },
  { kind: 'webp', file: path.join(pictureFixtures, 'lossy.webp'),
    settings: { size: '256x24', fit: 'stretch', colours: 'ordered', threshold: 128, background: '000000' } },
  { kind: 'gif', file: path.join(pictureFixtures, 'interlaced.gif'),
    settings: { size: '40x8', fit: 'cover', colours: 'threshold', threshold: 128, background: 'ff8000' } },
  { kind: 'bmp', file: path.join(suite, 'g', 'rgb24.bmp'),
    settings: { size: '256x24', fit: 'cover', colours: 'diffuse', threshold: 128, background: '000000' } },
  { kind: 'bmp', file: path.join(suite, 'q', 'rgba32h56.bmp'),
    settings: { size: '96x24', fit: 'contain', colours: 'ordered', threshold: 128, background: 'c0c0c0' } },
  { kind: 'bmp', file: path.join(suite, 'g', 'pal8.bmp'),
    settings: { size: '40x8', fit: 'stretch', colours: 'threshold', threshold: 200, background: '000000' } },
  { kind: 'bmp', file: banner,
    settings: { size: '256x24', fit: 'none', colours: 'threshold', threshold: 128, background: '000000' } },
];
const browserFiles = {};
for (const [kind, width, height] of [['png', 300, 90], ['jpeg', 320, 120]]) {
  const made = await browserPicture(`image/${kind}`, width, height, kind === 'png');
  const file = path.join(inputs, `drawn.${kind === 'png' ? 'png' : 'jpg'}`);
  fs.writeFileSync(file, made.file);
  browserFiles[kind] = { file, pixels: made.pixels, width, height };
}
const READER_NAMES = { bmp: 'BMP', png: 'PNG', jpeg: 'JPEG', gif: 'GIF', webp: 'WebP' };
let fitShownName = '';
for (const { kind, file, settings } of fitCases) {
  const input = file ?? browserFiles[kind].file;
  const name = path.basename(input);
  const what = `fit ${name} ${fitArguments(settings).join(' ')}`;
  const state = await loadFile(page, 'fit', input);
  if (!check(state === 'done', `${what}: fitted`, `${state}: ${await panelText(page, '#fit-status')}`)) continue;
  await setFit(page, settings);
  check(await page.$eval('#fit', (s) => s.dataset.state) === 'done', `${what}: done after the settings`,
    await panelText(page, '#fit-status'));
  let nativeInput = input;
  // A picture img_zeltra_fit reads the page reads with the same readers (its own file then
  // the program's input); any other the browser decodes, and the page says so.
  const programReads = kind === 'bmp' || runTool(FIT, [`i=${input}`, `o=${path.join(nativeOut, 'reads.bmp')}`]).status === 0;
  const reader = await page.$eval('#fit', (s) => s.dataset.reader);
  check(reader === (programReads ? READER_NAMES[kind] : 'browser'),
    `${what}: read as img_zeltra_fit reads it (${programReads ? 'its reader' : 'it cannot: the browser'})`, reader);
  check(await page.$eval('#fit-browser-note', (e) => e.hidden) === programReads,
    `${what}: the note that the command line cannot read it only when it cannot`);
  if (!programReads) {
    const decoded = await decodedRgba();
    const made = browserFiles[kind];
    check(decoded.width === made.width && decoded.height === made.height && decoded.rgba.length === made.width * made.height * 4,
      `${what}: decoded at the picture's size`, `${decoded.width} x ${decoded.height}`);
    if (kind === 'png') {
      // A lossless file of opaque pixels comes back exactly as drawn: no colour-space
      // conversion, no premultiplied alpha on the way.
      let same = true;
      for (let i = 0; i < decoded.rgba.length; i += 4) {
        if (made.pixels[i + 3] === 255 && decoded.rgba.readUInt32BE(i) !== made.pixels.readUInt32BE(i)) same = false;
      }
      check(same, `${what}: the opaque pixels decoded as drawn`);
      check(decoded.rgba.some((v, i) => i % 4 === 3 && v > 0 && v < 255) && decoded.rgba.some((v, i) => i % 4 === 3 && v === 0),
        `${what}: the picture has translucent and transparent pixels`);
    }
    nativeInput = path.join(inputs, `${name}.rgba.bmp`);
    fs.writeFileSync(nativeInput, makeRgbaBmp(decoded.width, decoded.height, decoded.rgba));
  }
  check(await panelText(page, '#fit-decoder') !== '' &&
    (await panelText(page, '#fit-decoder')).includes('BMP') === (kind === 'bmp'), `${what}: read by the right decoder`);
  await compareFit(what, nativeInput, settings, name.slice(0, name.lastIndexOf('.')));
  fitShownName = name;
}

section('fit: a format the command line cannot read');
{
  // An icon file holding a drawn PNG (an icon's side is at most 256): the browser opens
  // it, img_zeltra_fit does not.
  const { file: png } = await browserPicture('image/png', 200, 60, true);
  const head = Buffer.alloc(6 + 16);
  head.writeUInt16LE(1, 2);
  head.writeUInt16LE(1, 4);
  head[6] = 200;
  head[7] = 60;
  head.writeUInt16LE(1, 10);
  head.writeUInt16LE(32, 12);
  head.writeUInt32LE(png.length, 14);
  head.writeUInt32LE(head.length, 18);
  const input = path.join(inputs, 'drawn.ico');
  fs.writeFileSync(input, Buffer.concat([head, png]));
  check(runTool(FIT, [`i=${input}`, `o=${path.join(nativeOut, 'ico.bmp')}`]).status !== 0, 'ico: img_zeltra_fit refuses it');
  const settings = { size: '256x24', fit: 'contain', colours: 'threshold', threshold: 128, background: '000000' };
  const state = await loadFile(page, 'fit', input);
  if (check(state === 'done', 'ico: fitted by the browser\'s decoder',
    `${state}: ${await panelText(page, '#fit-status')} ${await panelText(page, '#fit-error .error-message')}`)) {
    await setFit(page, settings);
    check(await page.$eval('#fit', (s) => s.dataset.reader) === 'browser', 'ico: read by the browser');
    check(await page.$eval('#fit-browser-note', (e) => !e.hidden && e.textContent.includes('コマンドラインでは読めません') &&
      e.textContent.includes('The command line cannot read this format')), 'ico: the note says the command line cannot read it');
    check(await panelText(page, '#fit-decoder') === 'ブラウザ / the browser', 'ico: the browser named as the reader');
    const decoded = await decodedRgba();
    const nativeInput = path.join(inputs, 'drawn.ico.rgba.bmp');
    fs.writeFileSync(nativeInput, makeRgbaBmp(decoded.width, decoded.height, decoded.rgba));
    await compareFit('ico', nativeInput, settings, 'drawn');
  }
}

section('fit: the frame, where img_zeltra_fit has it');
{
  const frames = await page.evaluate(() => FIT_PARAMETERS.frame ?? null);
  check(await page.$eval('#fit-frame-control', (e) => e.hidden) === (frames === null),
    'the frame is offered exactly when the program has frame=', JSON.stringify(frames));
  if (frames) {
    check(await page.$eval('#fit-frame', (e) => [e.value, e.min, e.max].join()) === [frames.default, frames.min, frames.max].join(),
      'the frame\'s default and range are the program\'s');
    // A BMP file has one frame: the second is refused as the program refuses it.
    const input = path.join(suite, 'g', 'rgb24.bmp');
    await loadFile(page, 'fit', input);
    await page.$eval('#fit-frame', (e) => {
      e.value = '2';
      e.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await settled(page);
    const run = runTool(FIT, [`i=${input}`, `o=${path.join(nativeOut, 'frame2.bmp')}`, 'frame=2']);
    if (run.status === 0) {
      check(await page.$eval('#fit', (s) => s.dataset.state) === 'done', 'frame=2 of a BMP: fitted as the program fits it');
    } else {
      check(await page.$eval('#fit', (s) => s.dataset.state) === 'error' &&
        await panelText(page, '#fit-error .error-message') === reportOf(run.stderr).errorMessage,
        'frame=2 of a BMP: the program\'s refusal', await panelText(page, '#fit-error .error-message'));
    }
    // An animation's later frame, composed as the program composes it.
    for (const [name, frame] of [['anim.gif', 2], ['anim-lossless.webp', 3]]) {
      const animation = path.join(pictureFixtures, name);
      const settings = { size: '64x24', fit: 'contain', colours: 'threshold', threshold: 128, background: '000000', frame };
      check(await loadFile(page, 'fit', animation) === 'done', `${name}: fitted`, await panelText(page, '#fit-status'));
      await setFit(page, settings);
      check(await page.$eval('#fit', (s) => s.dataset.state) === 'done', `${name} frame=${frame}: done`,
        await panelText(page, '#fit-error .error-message'));
      const first = nativeFit(animation, { ...settings, frame: 1 });
      const shown = await compareFit(`fit ${name} frame=${frame}`, animation, settings, name.slice(0, name.lastIndexOf('.')));
      check(!shown.bmp.equals(first.bmp), `${name}: frame ${frame} is not the first`);
    }
    await page.$eval('#fit-frame', (e) => {
      e.value = '1';
      e.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await settled(page);
  }
}

section('fit: the threshold alone redraws');
{
  const input = browserFiles.jpeg.file;
  const settings = { size: '256x24', fit: 'stretch', colours: 'threshold', threshold: 40, background: '000000' };
  await loadFile(page, 'fit', input);
  await setFit(page, settings);
  const nativeInput = await programInput(input);
  const before = await canvasPixels(page, 'fit-fitted', true);
  const draws = await page.$eval('#fit', (s) => Number(s.dataset.draws));
  // By keyboard: the slider, Page Up and an arrow.
  await page.focus('#fit-threshold');
  for (let i = 0; i < 18; ++i) await page.keyboard.press('ArrowRight');
  await settled(page);
  const moved = Number(await page.$eval('#fit-threshold', (e) => e.value));
  check(moved === 58, 'the arrow keys move the threshold', String(moved));
  check(await panelText(page, '#fit-threshold-value') === '58', 'the threshold shown beside the slider');
  check(await page.$eval('#fit', (s) => Number(s.dataset.draws)) === draws + 18, 'every step redraws');
  const last = await page.evaluate(() => window.zeltraFitTimings.at(-1));
  check(last.resampleMs === 0, 'a threshold step redoes only the colour step');
  const after = await canvasPixels(page, 'fit-fitted', true);
  check(!after.rgba.equals(before.rgba), 'the fitted picture changes with the threshold');
  await compareFit('fit drawn.jpg at threshold 58', nativeInput, { ...settings, threshold: 58 }, 'drawn');
  // The threshold means nothing to the other colour modes: the slider rests.
  await page.select('#fit-colours', 'diffuse');
  check(await page.$eval('#fit-threshold', (e) => e.disabled), 'the slider is off for diffusion');
  await page.select('#fit-colours', 'threshold');
  check(!(await page.$eval('#fit-threshold', (e) => e.disabled)), 'the slider is back for the threshold');
  // A size the program would refuse is never fitted: the field says so, the last picture stays.
  await settled(page);
  const shown = await page.$eval('#fit', (s) => Number(s.dataset.draws));
  await page.$eval('#fit-height', (e) => {
    e.value = '20';
    e.dispatchEvent(new Event('input', { bubbles: true }));
  });
  await settled(page);
  check(await page.$eval('#fit-height', (e) => e.getAttribute('aria-invalid')) === 'true', 'a height of 20 is marked wrong');
  check(await page.$eval('#fit', (s) => Number(s.dataset.draws)) === shown, 'a wrong height draws nothing');
  check(runTool(FIT, [`i=${banner}`, `o=${path.join(nativeOut, 'refused.fit.bmp')}`, 'size=256x20']).status === 1,
    'img_zeltra_fit refuses that height too');
  await page.select('#fit-size', 'preset');
  check(await page.$eval('#fit-height', (e) => e.value) === '24', 'the preset sets the size back');
}

section('fit: the panel\'s limits are the module\'s');
{
  const f = (await page.evaluate(() => engine.call('pageLimits'))).fit;
  check(f.defaultWidth === 256 && f.defaultHeight === 24 && f.heightStep === 8 && f.defaultThreshold === 128,
    'the defaults and the height step', JSON.stringify(f));
  const attributes = await page.evaluate(() => ['fit-width', 'fit-height', 'fit-threshold'].map((id) => {
    const e = document.getElementById(id);
    return [e.min, e.max, e.step].map(Number);
  }));
  check(JSON.stringify(attributes) === JSON.stringify([[f.minWidth, f.maxWidth, 1], [f.minHeight, f.maxHeight, f.heightStep],
    [f.minThreshold, f.maxThreshold, 1]]), 'the fields take the module\'s ranges', JSON.stringify(attributes));
  // The defaults are the program's: the page's first picture is img_zeltra_fit's with no settings.
  const fresh = await openPage(pageUrl);
  await loadFile(fresh, 'fit', banner);
  const out = path.join(nativeOut, 'defaults.fit.bmp');
  runTool(FIT, [`i=${banner}`, `o=${out}`]);
  const bmp = await fresh.evaluate(() => btoa(String.fromCharCode(...fitState.result.bmp)));
  check(Buffer.from(bmp, 'base64').equals(fs.readFileSync(out)), 'the page starts with the program\'s defaults');
  await fresh.close();
}

section('BMP panel: pixels with an in-between channel');
{
  // Known picture: every third pixel has one channel between 0 and 255 (1, 128 or 254),
  // the rest only 0 and 255.
  const levels = [1, 128, 254];
  const knownColour = (x, y) => {
    const i = y * 30 + x;
    if (i % 3 !== 0) return [i % 2 ? 255 : 0, 255, 0];
    const level = levels[(i / 3) % 3];
    return [[level, 0, 255], [0, level, 0], [255, 255, level]][(x + y) % 3];
  };
  const known = makeBmp(30, 16, knownColour);
  const knownFile = path.join(inputs, 'in-between.bmp');
  fs.writeFileSync(knownFile, known);
  const expected = Math.ceil((30 * 16) / 3);
  await loadFile(page, 'bmp', knownFile);
  await partialCounted(page);
  check(await panelText(page, '#bmp-partial') === `${expected} 画素 / ${expected} pixels`, 'the in-between pixels counted',
    await panelText(page, '#bmp-partial'));
  await page.click('#bmp-mark');
  await settled(page);
  const marks = await canvasPixels(page, 'bmp-marks', true);
  let marked = 0;
  let right = true;
  for (let i = 0; i < 30 * 16; ++i) {
    const on = marks.rgba[i * 4 + 3] === 255;
    marked += on ? 1 : 0;
    if (on !== (i % 3 === 0)) right = false;
  }
  check(marks.width === 30 && marks.height === 16 && marked === expected && right, 'the marks stand on those pixels',
    `${marks.width} x ${marks.height}, ${marked} marked`);
  // The browser's own drawing beside it, pixel for pixel.
  const drawn = await canvasPixels(page, 'bmp-picture', true);
  let same = drawn.width === 30 && drawn.height === 16;
  for (let i = 0; same && i < 30 * 16; ++i) {
    const [r, g, b] = knownColour(i % 30, Math.floor(i / 30));
    same = drawn.rgba[i * 4] === r && drawn.rgba[i * 4 + 1] === g && drawn.rgba[i * 4 + 2] === b;
  }
  check(same, "the browser's picture is the BMP's pixels", `${drawn.width} x ${drawn.height}`);
  await page.click('#bmp-mark');
  check(!(await isShown(page, '#bmp-marks')), 'the marks go with the tick');

  // A large picture: the browser's drawing and the marks are its top-left part, the
  // same part, and the page says so.
  const wide = makeBmp(2048, 1024, (x, y) => [x % 256, y % 2 ? 255 : 0, 0]);
  const wideFile = path.join(inputs, 'top-left.bmp');
  fs.writeFileSync(wideFile, wide);
  await loadFile(page, 'bmp', wideFile);
  await partialCounted(page);
  await page.click('#bmp-mark');
  await settled(page);
  const part = await canvasPixels(page, 'bmp-picture', true);
  const partMarks = await canvasPixels(page, 'bmp-marks');
  const corner = [...part.rgba.subarray((511 * 2048 + 2047) * 4, (511 * 2048 + 2047) * 4 + 3)];
  check(part.width === 2048 && part.height === 512 && partMarks.width === 2048 && partMarks.height === 512 &&
    corner.join() === '255,255,0',
  "a large picture's top-left 2048 x 512 pixels are shown, with their marks",
  `${part.width} x ${part.height}, marks ${partMarks.width} x ${partMarks.height}, pixel (2047, 511) ${corner}`);
  check(await isShown(page, '#bmp-picture-part') &&
    (await panelText(page, '#bmp-picture-part')).includes('2048 x 512'), 'the page says which part it shows',
  await panelText(page, '#bmp-picture-part'));
  await page.click('#bmp-mark');
  const banners = await loadFile(page, 'bmp', banner);
  await partialCounted(page);
  check(banners === 'done' && (await panelText(page, '#bmp-partial')).startsWith('0 '), 'the sample has none',
    await panelText(page, '#bmp-partial'));
  check(await page.$eval('#bmp-mark', (e) => e.disabled), 'nothing to mark in the sample');
  // The picture goes on to the fit panel as it is.
  await loadFile(page, 'bmp', knownFile);
  const loads = await page.$eval('#fit', (s) => Number(s.dataset.loads));
  await page.click('#bmp-to-fit');
  await page.waitForFunction((n) => Number(document.getElementById('fit').dataset.loads) > n, { polling: 'mutation' }, loads);
  check(await panelText(page, '#fit-name') === 'in-between.bmp', 'the BMP panel hands its picture to the fit panel');
  const settings = { size: '256x24', fit: 'contain', colours: 'threshold', threshold: 128, background: '000000' };
  await setFit(page, settings);
  await compareFit('fit in-between.bmp from the BMP panel', knownFile, settings, 'in-between');
  fitShownName = 'in-between.bmp';
}

// ---------------------------------------------------------------------------
// The text panel against img_zeltra_text, run with the command line the panel shows.

// The words of the shown command line as a POSIX shell splits them: bare, "…" and '…'
// stretches, a backslash outside them taking the next character as it is.
function commandWords(line) {
  const words = [];
  let i = 0;
  while (i < line.length) {
    while (line[i] === ' ') ++i;
    if (i >= line.length) break;
    let word = '';
    while (i < line.length && line[i] !== ' ') {
      if (line[i] === '"' || line[i] === "'") {
        const end = line.indexOf(line[i], i + 1);
        if (end < 0) throw new Error(`an unclosed quote in ${line}`);
        word += line.slice(i + 1, end);
        i = end + 1;
      } else if (line[i] === '\\') {
        word += line[i + 1];
        i += 2;
      } else {
        word += line[i++];
      }
    }
    words.push(word);
  }
  return words;
}

// img_zeltra_text with the panel's command line, in a folder of its own (with the
// user's font files, if any: one or a list, under the names the line gives them): its
// two files.
let textRuns = 0;
function nativeText(line, fontFiles = []) {
  const words = commandWords(line);
  if (words[0] !== 'img_zeltra_text') throw new Error(`not the text program's line: ${line}`);
  const dir = path.join(nativeOut, `text${++textRuns}`);
  fs.mkdirSync(dir);
  for (const file of [fontFiles].flat().filter(Boolean)) fs.copyFileSync(file, path.join(dir, path.basename(file)));
  const run = spawnSync(TEXT, words.slice(1), { env: TOOL_ENV, encoding: 'utf8', cwd: dir });
  if (run.error) throw run.error;
  const read = (name) => (fs.existsSync(path.join(dir, name)) ? fs.readFileSync(path.join(dir, name)) : null);
  return { status: run.status, stderr: run.stderr, bmp: read('text.bmp'), csv: read('text.csv'),
    csvFile: path.join(dir, 'text.csv') };
}

const textDraws = (target) => target.$eval('#text', (s) => Number(s.dataset.draws));

// Waits until the panel has drawn (or refused) once more than `before`.
async function textDrawn(target, before) {
  await target.waitForFunction((n) => Number(document.getElementById('text').dataset.draws) > n,
    { timeout: 30000, polling: 'mutation' }, before);
  return target.$eval('#text', (s) => s.dataset.state);
}

// The box's content replaced, as one input event (a paste would be the same).
async function setMessage(target, text) {
  const before = await textDraws(target);
  await target.$eval('#text-message', (e, value) => {
    e.value = value;
    e.dispatchEvent(new Event('input', { bubbles: true }));
  }, text);
  return textDrawn(target, before);
}

// A control changed as a user changes it; returns once the panel has drawn again.
async function setTextControl(target, id, value) {
  const before = await textDraws(target);
  await target.$eval(`#${id}`, (e, v) => {
    if (e.type === 'checkbox') e.checked = v; else e.value = String(v);
    e.dispatchEvent(new Event(e.tagName === 'SELECT' || e.type === 'checkbox' ? 'change' : 'input', { bubbles: true }));
  }, value);
  return textDrawn(target, before);
}

// The downloads, the names and the preview against the program run with the shown line.
async function compareText(what, target, fontFiles = []) {
  const line = await target.$eval('#text-command', (e) => e.value);
  const native = nativeText(line, fontFiles);
  if (!check(native.status === 0, `${what}: the program takes the shown line`, `${line}: ${native.stderr}`)) return native;
  const bmp = await download(target, '#text-download-bmp');
  const csv = await download(target, '#text-download-csv');
  check(bmp.name === 'text.bmp' && csv.name === 'text.csv', `${what}: download names`, `${bmp.name}, ${csv.name}`);
  check(bmp.bytes.equals(native.bmp), `${what}: the BMP equals img_zeltra_text's`,
    `${bmp.bytes.length} bytes, the program wrote ${native.bmp.length}; ${line}`);
  check(csv.bytes.equals(native.csv), `${what}: the display data equal img_zeltra_text's`, line);
  const wide = await target.$eval('#text-preview', (e) => e.classList.contains('scrolled'));
  await comparePreview(`${what}: LED preview`, target, 'text-preview', nativePreview(native.csvFile, 8), !wide);
  return native;
}

// A BDF font of the test's own: 'A', 'B' and the space, 8 dots a line.
function tinyBdf() {
  const glyph = (code, rows) => `STARTCHAR c${code}\nENCODING ${code}\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 5 7 0 -1\nBITMAP\n` +
    `${rows.join('\n')}\nENDCHAR\n`;
  return 'STARTFONT 2.1\nFONT -test-tiny-medium-r-normal--8-80-75-75-c-60-iso10646-1\nSIZE 8 75 75\n' +
    'FONTBOUNDINGBOX 5 7 0 -1\nSTARTPROPERTIES 4\nFONT_ASCENT 7\nFONT_DESCENT 1\nCHARSET_REGISTRY "ISO10646"\n' +
    'CHARSET_ENCODING "1"\nENDPROPERTIES\nCHARS 3\n' +
    glyph(32, ['00', '00', '00', '00', '00', '00', '00']) +
    glyph(65, ['20', '50', '88', '88', 'F8', '88', '88']) +
    glyph(66, ['F0', '88', '88', 'F0', '88', '88', 'F0']) + 'ENDFONT\n';
}

section('text: a message typed, drawn as img_zeltra_text draws it');
{
  const before = await textDraws(page);
  await page.focus('#text-message');
  await page.keyboard.type('営業中 OPEN');
  check(await textDrawn(page, before) === 'done', 'text: the typed message is drawn');
  const fonts = await page.evaluate(() => window.zeltraFontTimings);
  check(fonts && fonts.bytes > 1 << 20, 'text: the built-in fonts unpacked on first use', JSON.stringify(fonts));
  check(await page.$eval('#text-message', (e) => e.value) === '営業中 OPEN', 'text: the box holds what was typed');
  check(await page.evaluate(() => window.zeltraTextTimings.at(-1).quick), 'text: a short message drawn on the page\'s thread');
  await compareText('text "営業中 OPEN"', page);
  // Every keystroke redraws: one draw a character at least.
  const typed = await textDraws(page);
  await page.keyboard.type('です');
  await settled(page);
  check(await textDraws(page) >= typed + 2, 'text: every keystroke redraws');
  // Nothing to draw in an empty box, as the program has no message without text=.
  check(await setMessage(page, '') === 'waiting' && !(await isShown(page, '#text-result')), 'text: an empty box draws nothing');
  check(nativeText('img_zeltra_text text= o=text.bmp').status !== 0, 'text: the program refuses an empty text= too');
}

section('text: a colour over the selection, the whole text\'s colour, the background');
{
  await setMessage(page, 'ABC営業中DEF');
  await page.$eval('#text-message', (e) => e.setSelectionRange(3, 6));
  const before = await textDraws(page);
  await page.click('#text-mark .swatch[data-colour="1"]');
  await textDrawn(page, before);
  check(await page.$eval('#text-message', (e) => e.value) === 'ABC{red}営業中{/}DEF', 'text: the tags around the selection',
    await page.$eval('#text-message', (e) => e.value));
  await compareText('text: red over the selection', page);
  const green = await textDraws(page);
  await page.click('#text-colour .swatch[data-colour="2"]');
  await textDrawn(page, green);
  check(await page.$eval('#text-colour .swatch[data-colour="2"]', (e) => e.getAttribute('aria-checked')) === 'true',
    'text: the chosen colour is marked');
  await setTextControl(page, 'text-background', 4);
  check((await page.$eval('#text-command', (e) => e.value)).includes('colour=green background=blue'),
    'text: colour= and background= on the command line');
  await compareText('text: green on blue, red over the selection', page);
  await page.click('#text-colour .swatch[data-colour="7"]');
  await setTextControl(page, 'text-background', 0);
}

section('text: alignment, wrap, spacing, leading, size');
{
  await setTextControl(page, 'text-font', 8);
  await setMessage(page, 'AB\n営業');
  for (const [id, values] of [['text-align', ['left', 'centre', 'right']], ['text-valign', ['top', 'middle', 'bottom']]]) {
    for (const value of values) {
      await setTextControl(page, id, value);
      await compareText(`text: ${id.slice(5)} ${value}`, page);
    }
  }
  await setTextControl(page, 'text-align', 'centre');
  await setTextControl(page, 'text-valign', 'middle');
  await setTextControl(page, 'text-spacing', 2);
  await setTextControl(page, 'text-leading', 3);
  await compareText('text: spacing 2, leading 3', page);
  await setTextControl(page, 'text-spacing', 0);
  await setTextControl(page, 'text-leading', 0);
  // Too wide for one line: refused with the program's message, then wrapped.
  const long = 'The quick brown fox jumps over the lazy dog, and the dog sleeps on.';
  await setTextControl(page, 'text-font', 12);
  check(await setMessage(page, long) === 'error', 'text: a line too wide is refused without wrap');
  const refused = nativeText(`img_zeltra_text "text=${long}" font=12 o=text.bmp`);
  const report = reportOf(refused.stderr);
  check(await panelText(page, '#text-error .error-message') === report.errorMessage,
    'text: the refusal is the program\'s message', `${await panelText(page, '#text-error .error-message')} / ${report.errorMessage}`);
  check(await setTextControl(page, 'text-wrap', true) === 'done', 'text: wrapped, the long line is drawn');
  check((await page.$eval('#text-command', (e) => e.value)).includes('wrap=yes'), 'text: wrap=yes on the command line');
  await compareText('text: wrapped', page);
  await setTextControl(page, 'text-wrap', false);
  await setTextControl(page, 'text-size', 'custom');
  await setTextControl(page, 'text-width', 120);
  await setTextControl(page, 'text-height', 32);
  await setMessage(page, 'AB\\n\\ 営業\n二行目');
  check((await page.$eval('#text-command', (e) => e.value)).includes("text='AB\\\\n\\\\ 営業\\n二行目'"),
    'text: backslashes and line breaks escaped on the command line', await page.$eval('#text-command', (e) => e.value));
  await compareText('text: 120 x 32, a backslash, two lines', page);
  check(await setTextControl(page, 'text-height', 30) === 'waiting', 'text: a height of 30 is not drawn');
  check(await page.$eval('#text-height', (e) => e.getAttribute('aria-invalid')) === 'true', 'text: a height of 30 is marked wrong');
  await setTextControl(page, 'text-size', 'preset');
  await setTextControl(page, 'text-font', 'auto');
}

section('text: characters the font lacks');
{
  check(await setMessage(page, '雪だるま☃と🍣') === 'error', 'text: missing characters refused without boxes');
  const listed = await panelText(page, '#text-missing-list');
  check(listed === 'U+2603 ☃, U+1F363 🍣', 'text: the missing characters listed', listed);
  check(await isShown(page, '#text-missing'), 'text: the list is shown');
  const marked = await page.$$eval('#text-marks mark', (marks) => marks.map((m) => m.textContent).join(''));
  check(marked === '☃🍣', 'text: the missing characters marked in the box', marked);
  check(await setTextControl(page, 'text-missing-box', true) === 'done', 'text: drawn with boxes');
  check(await panelText(page, '#text-missing-list') === listed, 'text: still listed with boxes');
  const native = await compareText('text: boxes for the missing characters', page);
  check(native.stderr.includes('U+2603 ☃'), 'text: the program warns of the same characters', native.stderr);
  await setTextControl(page, 'text-missing-box', false);
  await setMessage(page, 'OK');
  check(!(await isShown(page, '#text-missing')), 'text: no list without missing characters');
  check(await page.$$eval('#text-marks mark', (marks) => marks.length) === 0, 'text: no marks without missing characters');
}

section('text: the user\'s BDF font');
{
  const bdf = path.join(inputs, 'tiny.bdf');
  fs.writeFileSync(bdf, tinyBdf());
  const before = await textDraws(page);
  const input = await page.$('#text-font-file');
  await input.uploadFile(bdf);
  await textDrawn(page, before);
  check(await page.$eval('#text-font', (e) => e.value) === 'file', 'text: the font file chosen');
  await setMessage(page, 'ABBA BAB');
  check((await page.$eval('#text-command', (e) => e.value)).includes('font=tiny.bdf'), 'text: font= names the file');
  await compareText('text: the tiny BDF font', page, bdf);
  check(await setMessage(page, 'ABC') === 'error', 'text: a character the user\'s font lacks is refused');
  check(await panelText(page, '#text-missing-list') === 'U+0043 C', 'text: and listed',
    await panelText(page, '#text-missing-list'));
  await setTextControl(page, 'text-missing-box', true);
  await compareText('text: the tiny BDF font with a box', page, bdf);
  await setTextControl(page, 'text-missing-box', false);
  // Packed by gzip: the browser unpacks it, as the program does.
  const packed = path.join(inputs, 'tiny.bdf.gz');
  fs.writeFileSync(packed, zlib.gzipSync(fs.readFileSync(bdf)));
  const packedBefore = await textDraws(page);
  await input.uploadFile(packed);
  await textDrawn(page, packedBefore);
  check(await setMessage(page, 'BAAB') === 'done', 'text: the gzip-packed font is read');
  check((await page.$eval('#text-command', (e) => e.value)).includes('font=tiny.bdf.gz'), 'text: font= names the packed file');
  await compareText('text: the tiny BDF font packed by gzip', page, packed);
  // A file that is no font: the program's report.
  const bad = path.join(inputs, 'bad.bdf');
  fs.writeFileSync(bad, 'STARTFONT 2.1\nCHARS 0\nENDFONT\n');
  const badBefore = await textDraws(page);
  await input.uploadFile(bad);
  await textDrawn(page, badBefore);
  const refused = reportOf(nativeText('img_zeltra_text text=A font=bad.bdf o=text.bmp', bad).stderr);
  check(await panelText(page, '#text-error .error-message') === refused.errorMessage &&
    await panelText(page, '#text-error .error-class') === refused.errorClass, 'text: a bad font file is the program\'s report',
  await panelText(page, '#text-error .error-message'));
  await setTextControl(page, 'text-font', 'auto');
}

// The panel's error report against the program's for the same line.
async function sameReport(target, line, fontFiles) {
  const refused = reportOf(nativeText(line, fontFiles).stderr);
  const shown = { errorClass: await panelText(target, '#text-error .error-class'),
    errorMessage: await panelText(target, '#text-error .error-message') };
  return { same: shown.errorClass === refused.errorClass && shown.errorMessage === refused.errorMessage &&
    refused.errorMessage !== '', detail: `${JSON.stringify(shown)} / ${JSON.stringify(refused)}` };
}

section('text: pictures in the message, against img_zeltra_text with the files beside it');
{
  const fixture = (name) => path.join(options.source, 'tests', 'data', 'pictures', name);
  await setMessage(page, 'AB CD');
  const files = [];
  // The button's file taken, `{img=NAME}` put in at the cursor.
  for (const [name, cursor] of [['rgba8.png', 2], ['anim.gif', 6 + '{img=rgba8.png}'.length]]) {
    const before = await textDraws(page);
    await page.$eval('#text-message', (e, at) => e.setSelectionRange(at, at), cursor);
    await (await page.$('#text-picture-file')).uploadFile(fixture(name));
    const state = await textDrawn(page, before);
    files.push(fixture(name));
    check(state === 'done', `text: ${name} put in and drawn`, await panelText(page, '#text-error .error-message'));
  }
  const box = await page.$eval('#text-message', (e) => e.value);
  check(box === 'AB{img=rgba8.png} CD{img=anim.gif}', 'text: the markup put in at the cursor', box);
  check((await page.$eval('#text-command', (e) => e.value)).includes('{img=rgba8.png}'),
    'text: the command line names the picture');
  await compareText('text: two pictures in a message', page, files);
  // The same picture twice, and a wrapped line of them.
  await setMessage(page, '{img=anim.gif}{img=anim.gif} AB');
  await compareText('text: a picture twice', page, files);
  // A picture that is not kept: the program's report for a file that is not there.
  check(await setMessage(page, 'A{img=none.png}') === 'error', 'text: a picture not given is refused');
  const missing = await sameReport(page, 'img_zeltra_text "text=A{img=none.png}" o=text.bmp', files);
  check(missing.same, 'text: the program\'s report for the missing picture', missing.detail);
  // A picture taller than the line, given by the button too: the program's report.
  const tall = path.join(inputs, 'tall.bmp');
  fs.writeFileSync(tall, makeBmp(4, 40, () => [255, 255, 255]));
  await setMessage(page, 'A');
  await page.$eval('#text-message', (e) => e.setSelectionRange(1, 1));
  const before = await textDraws(page);
  await (await page.$('#text-picture-file')).uploadFile(tall);
  check(await textDrawn(page, before) === 'error', 'text: a picture taller than the line is refused');
  const taller = await sameReport(page, 'img_zeltra_text "text=A{img=tall.bmp}" o=text.bmp', [...files, tall]);
  check(taller.same, 'text: the program\'s report for the tall picture', taller.detail);
  await setMessage(page, 'OK');
}

const commandLine = (target) => target.$eval('#text-command', (e) => e.value);

section('text: TrueType and OpenType fonts, a chain, scale, outline');
{
  const fixture = (name) => path.join(options.source, 'tests', 'data', 'fonts', name);
  const input = await page.$('#text-font-file');
  const upload = async (control, file) => {
    const before = await textDraws(page);
    await control.uploadFile(file);
    return textDrawn(page, before);
  };
  await setMessage(page, 'Ag j\u3042');
  // An outline font without dots=: the program's message, and the file kept for dots=.
  check(await upload(input, fixture('grid.ttf')) === 'error', 'text: an outline font without dots= is refused');
  const noDots = await sameReport(page, 'img_zeltra_text text=A font=grid.ttf o=text.bmp', fixture('grid.ttf'));
  check(noDots.same, 'text: an outline font without dots= is the program\'s report', noDots.detail);
  check(await page.$eval('#text-font', (e) => e.value) === 'file' && await panelText(page, '#text-font-name') === 'grid.ttf',
    'text: the outline font stays chosen');
  check(await setTextControl(page, 'text-dots', 8) === 'done', 'text: with dots= the outline font is drawn');
  check((await commandLine(page)).includes('font=grid.ttf dots=8'), 'text: dots= on the command line', await commandLine(page));
  await compareText('text: grid.ttf at dots=8', page, fixture('grid.ttf'));
  await setTextControl(page, 'text-dots', 16);
  await compareText('text: grid.ttf at dots=16', page, fixture('grid.ttf'));
  await setTextControl(page, 'text-dots', 8);
  // The same glyphs in every format FreeType reads, chosen by the contents.
  for (const name of ['grid.otf', 'grid.woff', 'grid.woff2']) {
    check(await upload(input, fixture(name)) === 'done', `text: ${name} is drawn`);
    await compareText(`text: ${name} at dots=8`, page, fixture(name));
  }
  // Bigger dots and an outline.
  await setTextControl(page, 'text-scale', 2);
  check((await commandLine(page)).includes('scale=2'), 'text: scale= on the command line', await commandLine(page));
  await compareText('text: grid.woff2, scale 2', page, fixture('grid.woff2'));
  await setTextControl(page, 'text-outline', 'red');
  check((await commandLine(page)).includes('outline=red'), 'text: outline= on the command line', await commandLine(page));
  await compareText('text: grid.woff2, scale 2, a red outline', page, fixture('grid.woff2'));
  await setTextControl(page, 'text-scale', 1);
  await setMessage(page, '営業 OPEN');
  await setTextControl(page, 'text-font', 12);
  await compareText('text: the built-in 12 with a red outline', page);
  await setTextControl(page, 'text-outline', 'none');
  // A chain: grid.ttf, the user's BDF (its B), the built-in 12 (the kanji).
  await setMessage(page, 'Ag');
  check(await upload(input, fixture('grid.ttf')) === 'done', 'text: grid.ttf again');
  await setMessage(page, 'AB営g');
  check(await page.$eval('#text-missing-list', (e) => e.textContent) !== '', 'text: grid.ttf alone lacks B and 営');
  const bdf = path.join(inputs, 'tiny.bdf');
  check(await upload(await page.$('#text-fallback-file'), bdf) === 'error', 'text: a fallback font added, 営 still missing');
  check(await setTextControl(page, 'text-fallback-add', 12) === 'done', 'text: the chain has every character');
  check((await commandLine(page)).includes('fallback=tiny.bdf,12'), 'text: fallback= on the command line in order',
    await commandLine(page));
  check(await page.$eval('#text-fallback-list', (e) => e.children.length) === 2, 'text: the chain listed');
  await compareText('text: grid.ttf, tiny.bdf, 12', page, [fixture('grid.ttf'), bdf]);
  await setTextControl(page, 'text-scale', 2);
  await compareText('text: the chain at scale 2', page, [fixture('grid.ttf'), bdf]);
  await setTextControl(page, 'text-scale', 1);
  // Taken out of the chain: the B from the built-in 12 then.
  const removed = await textDraws(page);
  await page.click('#text-fallback-list li:first-child button');
  check(await textDrawn(page, removed) === 'done' && (await commandLine(page)).includes('dots=8 fallback=12 '),
    'text: the font taken out of the chain', await commandLine(page));
  await compareText('text: grid.ttf, 12', page, fixture('grid.ttf'));
  check(await panelText(page, '#text-fallback-list') === '1. 12 ドット / 12 dots×', 'text: and out of the list',
    await panelText(page, '#text-fallback-list'));
  const emptied = await textDraws(page);
  await page.click('#text-fallback-list li:first-child button');
  await textDrawn(page, emptied);
  // A chain needs a font of its own first: with font=auto the program's refusal.
  await setTextControl(page, 'text-fallback-add', 8);
  check(await setTextControl(page, 'text-font', 'auto') === 'error', 'text: fallback with font=auto is refused');
  const withAuto = await sameReport(page, 'img_zeltra_text text=A fallback=8 o=text.bmp');
  check(withAuto.same, 'text: fallback with font=auto is the program\'s report', withAuto.detail);
  const last = await textDraws(page);
  await page.click('#text-fallback-list li:first-child button');
  await textDrawn(page, last);
  // A face of a collection, and one past it.
  await setMessage(page, 'Ag');
  check(await upload(input, fixture('pair.ttc')) === 'done', 'text: a collection is drawn (face 0)');
  await compareText('text: pair.ttc face 0', page, fixture('pair.ttc'));
  await setTextControl(page, 'text-face', 1);
  check((await commandLine(page)).includes('face=1 dots=8'), 'text: face= on the command line', await commandLine(page));
  await compareText('text: pair.ttc face 1', page, fixture('pair.ttc'));
  check(await setTextControl(page, 'text-face', 5) === 'error', 'text: a face past the collection is refused');
  const noFace = await sameReport(page, 'img_zeltra_text text=A font=pair.ttc face=5 dots=8 o=text.bmp', fixture('pair.ttc'));
  check(noFace.same, 'text: a face past the collection is the program\'s report', noFace.detail);
  check(await setTextControl(page, 'text-dots', 999) === 'waiting' &&
    await page.$eval('#text-dots', (e) => e.getAttribute('aria-invalid')) === 'true', 'text: dots out of range is marked wrong');
  await setTextControl(page, 'text-face', 0);
  await setTextControl(page, 'text-dots', '');
  await setTextControl(page, 'text-font', 'auto');
  check(!(await commandLine(page)).match(/face=|dots=|fallback=|scale=|outline=/), 'text: the defaults leave the line as it was',
    await commandLine(page));
}

section('scrolling previews');
{
  await setTextControl(page, 'text-size', 'text');
  const long = '営業中 本日のおすすめ 焼き魚定食 850円 ご来店お待ちしております OPEN 11:00-21:00 ';
  check(await setMessage(page, long) === 'done', 'scroll: the wide message is drawn');
  // Past two megapixels the preview comes from the worker as a picture, not as strips:
  // the same pixels.
  check(await setMessage(page, long.repeat(3)) === 'done', 'scroll: a message three times as wide is drawn');
  check(await page.evaluate(() => !window.zeltraTextTimings.at(-1).quick), 'scroll: a large preview drawn by the worker',
    await page.$eval('#text-picture-size', (e) => e.textContent));
  await compareText('scroll: a message three times as wide', page);
  check(await setMessage(page, long) === 'done', 'scroll: the wide message is drawn again');
  const native = await compareText('scroll: a message as wide as it is', page);
  const full = await canvasPixels(page, 'text-preview', true);
  check(full.width > 256 * 8, 'scroll: the message is wider than the sign', String(full.width));
  check(await isShown(page, '#text-preview-window') && !(await isShown(page, '#text-preview')),
    'scroll: the window shown, the whole preview not');
  const start = await page.evaluate(() => window.zeltraScrollStats['text-preview'].frames);
  await new Promise((resolve) => setTimeout(resolve, 1500));
  const after = await page.evaluate(() => ({ ...window.zeltraScrollStats['text-preview'],
    column: Number(document.getElementById('text-preview-window').dataset.column) }));
  check(after.frames - start >= 45, 'scroll: frames drawn while it plays', `${after.frames - start} in 1.5 s`);
  check(after.column > 0, 'scroll: the window has moved', String(after.column));
  // Paused, the window holds the columns of the whole preview at its place.
  await page.click('#text-preview-play');
  const paused = await page.evaluate(() => Number(document.getElementById('text-preview-window').dataset.column));
  const frames = await page.evaluate(() => window.zeltraScrollStats['text-preview'].frames);
  await new Promise((resolve) => setTimeout(resolve, 300));
  check(await page.evaluate(() => window.zeltraScrollStats['text-preview'].frames) === frames, 'scroll: paused, no frames');
  const view = await canvasPixels(page, 'text-preview-window', true);
  const expected = Buffer.alloc(view.width * view.height * 4);
  for (let y = 0; y < view.height; ++y) {
    full.rgba.copy(expected, y * view.width * 4, (y * full.width + paused * 8) * 4, (y * full.width + paused * 8 + view.width) * 4);
  }
  check(view.width === 256 * 8 && view.rgba.equals(expected), 'scroll: the window is the preview\'s columns from its place',
    `column ${paused}`);
  await page.click('#text-preview-play');
  check(native.bmp.readInt32LE(18) > 256, 'scroll: the program\'s picture is as wide');
  // The BMP panel plays a wide picture too, and a narrow one stays whole.
  await loadFile(page, 'bmp', path.join(inputs, 'wide.bmp'));
  await new Promise((resolve) => setTimeout(resolve, 500));
  check(await isShown(page, '#bmp-preview-window') &&
    await page.evaluate(() => window.zeltraScrollStats['bmp-preview'].frames) > 10, 'scroll: the BMP panel plays wide.bmp');
  await loadFile(page, 'bmp', banner);
  check(!(await isShown(page, '#bmp-preview-window')) && await isShown(page, '#bmp-preview'),
    'scroll: a 256-column picture is shown whole');
  await setTextControl(page, 'text-size', 'preset');
  await setMessage(page, '');
}

section('keyboard and text alternatives');
{
  await loadFile(page, 'bmp', banner);
  await loadFile(page, 'csv', bannerCsv);
  await page.evaluate(() => document.activeElement && document.activeElement.blur());
  const order = [];
  for (let i = 0; i < 80; ++i) {
    await page.keyboard.press('Tab');
    order.push(await page.evaluate(() => document.activeElement.id || document.activeElement.tagName));
  }
  for (const id of ['scale', 'text-message', 'text-background', 'text-font', 'text-font-file', 'text-dots', 'text-face',
    'text-fallback-add', 'text-scale', 'text-outline', 'text-size',
    'text-align', 'text-valign', 'text-wrap', 'text-missing-box', 'fit-file', 'fit-size', 'fit-width', 'fit-height', 'fit-mode', 'fit-colours',
    'fit-threshold', 'fit-background', 'fit-download-bmp', 'fit-download-csv', 'bmp-file', 'bmp-to-fit',
    'bmp-download', 'csv-file']) {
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
  const labels = await page.evaluate(() => ['bmp-file', 'csv-file', 'scale', 'fit-file', 'fit-size', 'fit-width',
    'fit-height', 'fit-mode', 'fit-colours', 'fit-threshold', 'fit-background', 'bmp-mark', 'text-message',
    'text-background', 'text-font', 'text-font-file', 'text-dots', 'text-face', 'text-fallback-add', 'text-scale',
    'text-outline', 'text-size', 'text-width', 'text-height', 'text-align',
    'text-valign', 'text-spacing', 'text-leading', 'text-wrap', 'text-missing-box'].map(
    (id) => document.querySelector(`label[for="${id}"]`)?.textContent.trim() ?? ''));
  check(labels.every((t) => t.length > 0), 'every control has a label', JSON.stringify(labels));
  check((await page.$eval('#bmp-picture', (e) => e.getAttribute('aria-label'))).includes('banner.bmp'), 'the picture has a text alternative');
  for (const id of ['bmp-preview', 'csv-preview']) {
    check((await page.$eval(`#${id}`, (e) => e.getAttribute('aria-label'))).includes('banner'),
      `#${id} has a text alternative`);
  }
  for (const id of ['fit-picture', 'fit-fitted', 'fit-preview']) {
    const text = await page.$eval(`#${id}`, (e) => e.alt || e.getAttribute('aria-label'));
    check(text.includes(fitShownName), `#${id} has a text alternative`, text);
  }
  const focusOutline = await page.$eval('#bmp-download', (e) => getComputedStyle(e).outlineStyle);
  check(focusOutline !== 'none', 'the focused button shows it', focusOutline);
}

await page.close();

section('screenshot');
{
  // The page as a user first sees it, in a 1366-wide window: the previews at the scale
  // that fits, each sign whole. The sample in the BMP panel and handed to the fit panel,
  // a message in two colours in the text panel: docs/web.png.
  const shown = await openPage(pageUrl, { viewport: { width: 1366, height: 900 }, compareScale: null });
  await loadFile(shown, 'bmp', banner);
  const loads = await shown.$eval('#fit', (s) => Number(s.dataset.loads));
  await shown.click('#bmp-to-fit');
  await shown.waitForFunction((n) => Number(document.getElementById('fit').dataset.loads) > n, { polling: 'mutation' }, loads);
  await shown.focus('#text-message');
  await setMessage(shown, '{red}営業中{/} OPEN\n{yellow}本日{/}のおすすめ');
  await shown.evaluate(() => {
    document.activeElement?.blur();
    document.getElementById('text-status').textContent = '';
  });
  await settled(shown);
  const scale = Number(await shown.$eval('#scale', (e) => e.value));
  check(scale === shown.firstScale, 'screenshot: the previews at the scale that fits', `${scale}, fits ${shown.firstScale}`);
  for (const id of ['text', 'fit', 'bmp']) {
    check(!(await isShown(shown, `#${id} .more-hint`)), `screenshot: the ${id} panel's sign whole in view`);
  }
  const shot = path.join(work, 'web.png');
  await shown.screenshot({ path: shot, fullPage: true });
  check(fs.statSync(shot).size > 10000, 'screenshot written', shot);
  console.log(`# screenshot: ${shot}`);
  // The text panel alone: docs/web-text.png.
  await shown.evaluate(() => {
    for (const id of ['fit', 'bmp', 'csv']) document.getElementById(id).hidden = true;
  });
  const textShot = path.join(work, 'web-text.png');
  await (await shown.$('#text')).screenshot({ path: textShot });
  check(fs.statSync(textShot).size > 10000, 'text panel screenshot written', textShot);
  console.log(`# screenshot of the text panel: ${textShot}`);
  await shown.close();
}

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
  const before = await fresh.evaluate(() => engine.call('memoryBytes'));
  const state = await loadFile(fresh, 'csv', large);
  const after = await fresh.evaluate(() => engine.call('memoryBytes'));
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
    if (request.url.split('?')[0] === '/img_zeltra.html') {
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      response.end(html);
    } else {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}/img_zeltra.html${moduleQuery}`;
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
