// How long the page takes, in headless Chromium, from a file's bytes in hand to its
// display data ready for download and its LED preview drawn (the page's own timing),
// and the longest stretch the page's main thread was blocked; and for the fit panel,
// a 12-megapixel picture fitted to 256 x 24 once decoded (at most 500 ms) and a move
// of the threshold redrawn (at most 50 ms). Not part of the tests.
//
//   node web/tests/bench.mjs [build/web/img_zeltra.html] [rounds] [simd128|plain|-] [bmp]
//
// The third argument asks for one of the page's two modules (- or none: the page
// chooses); `bmp` as the fourth measures the BMP panel alone.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser, loadFile, makeBmp, waitUntilReady } from './browser.mjs';

const pagePath = path.resolve(process.argv[2] ?? 'build/web/img_zeltra.html');
const rounds = Number(process.argv[3] ?? 5);
const moduleKind = process.argv[4] && process.argv[4] !== '-' ? process.argv[4] : '';
const bmpOnly = process.argv[5] === 'bmp';

// A pattern that lights every combination of channels, pixel by pixel.
const pattern = (x, y) => {
  const code = ((y * 4096 + x) * 2654435761) >>> 29;
  return [code & 4 ? 200 : 0, code & 2 ? 200 : 0, code & 1 ? 200 : 0];
};

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zeltra-bench-'));
const pictures = [
  ['256x24.bmp', makeBmp(256, 24, pattern, 32)],
  ['4096x4096.bmp', makeBmp(4096, 4096, pattern, 32)],
];
for (const [name, bytes] of pictures) fs.writeFileSync(path.join(dir, name), bytes);

const { browser, close } = await launchBrowser();
const page = await browser.newPage();
await page.setViewport({ width: 1400, height: 1000 });
await page.goto(pathToFileURL(pagePath).href + (moduleKind ? `?module=${moduleKind}` : ''));
await waitUntilReady(page);
console.log(`module: ${await page.evaluate(() => document.documentElement.dataset.module)}`);
// From the start of the navigation to the inputs usable: the module compiled and warmed up.
const startup = await page.evaluate(() => window.zeltraStartup);
console.log(`module ready ${startup.initialized.toFixed(0)} ms after navigation, ` +
  `then ${startup.warmUpMs.toFixed(0)} ms of warm-up`);
// Long tasks: the stretches the page could not answer input.
await page.evaluate(() => {
  window.longTasks = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.longTasks.push(entry.duration);
  }).observe({ type: 'longtask', buffered: false });
});

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
for (const [name] of pictures) {
  const times = [];
  const blocked = [];
  const steps = [];
  for (let round = 0; round < rounds; ++round) {
    await page.evaluate(() => { window.longTasks = []; });
    const state = await loadFile(page, 'bmp', path.join(dir, name));
    if (state !== 'done') throw new Error(`${name}: ${state}`);
    // The in-between pixels are counted after the picture is shown, in a task of their own.
    await page.waitForFunction(() => document.getElementById('bmp').dataset.partial === 'done', { polling: 'mutation' });
    // Let the observer see the task that just ended.
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 50)));
    const timing = await page.evaluate(() => window.zeltraTimings.at(-1));
    times.push(timing.ms);
    steps.push(timing.steps ?? {});
    blocked.push(await page.evaluate(() => Math.max(0, ...window.longTasks)));
  }
  const note = await page.$eval('#bmp-preview-note', (e) => (e.hidden ? '' : e.textContent));
  const size = await page.$eval('#bmp-preview', (c) => `${c.width} x ${c.height}`);
  console.log(`${name}: convert + preview first ${times[0].toFixed(1)} ms, median ${median(times).toFixed(1)} ms ` +
    `(min ${Math.min(...times).toFixed(1)}, max ${Math.max(...times).toFixed(1)}); ` +
    `longest block median ${median(blocked).toFixed(0)} ms; canvas ${size}${note ? `; ${note}` : ''}`);
  // Each step's median over the rounds: where the time goes.
  const names = Object.keys(steps[0]);
  console.log(`  steps (median ms): ${names.map((n) => `${n} ${median(steps.map((s) => s[n])).toFixed(1)}`).join(', ')}`);
  console.log(`  steps of the first (ms): ${names.map((n) => `${n} ${(steps[0][n] ?? 0).toFixed(1)}`).join(', ')}; ` +
    `blocks ${blocked.map((b) => b.toFixed(0)).join(' ')}`);
}
if (bmpOnly) {
  await close();
  fs.rmSync(dir, { recursive: true, force: true });
  process.exit(0);
}
// The fit panel: a 4000 x 3000 photo-like JPEG drawn and encoded by the browser, and a
// 24-bit BMP of that size read by the module's colour path.
const photo = await page.evaluate(async () => {
  const canvas = document.createElement('canvas');
  canvas.width = 4000;
  canvas.height = 3000;
  const context = canvas.getContext('2d');
  const gradient = context.createLinearGradient(0, 0, 4000, 3000);
  gradient.addColorStop(0, '#ff2000');
  gradient.addColorStop(0.5, '#20c040');
  gradient.addColorStop(1, '#2040ff');
  context.fillStyle = gradient;
  context.fillRect(0, 0, 4000, 3000);
  for (let i = 0; i < 400; ++i) {
    context.fillStyle = `hsl(${(i * 37) % 360}, 80%, ${30 + (i % 50)}%)`;
    context.beginPath();
    context.arc((i * 997) % 4000, (i * 613) % 3000, 20 + (i % 200), 0, 2 * Math.PI);
    context.fill();
  }
  const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/jpeg', 0.9));
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text);
});
const fitPictures = [
  ['4000x3000.jpg', Buffer.from(photo, 'base64')],
  ['4000x3000.bmp', makeBmp(4000, 3000, (x, y) => [(x * 255) / 3999, (y * 255) / 2999, ((x ^ y) & 255)])],
];
for (const [name, bytes] of fitPictures) {
  fs.writeFileSync(path.join(dir, name), bytes);
  const fits = [];
  const decodes = [];
  for (let round = 0; round < rounds; ++round) {
    const state = await loadFile(page, 'fit', path.join(dir, name));
    if (state !== 'done') throw new Error(`${name}: ${state}`);
    const timing = await page.evaluate(() => ({ ...window.zeltraFitTimings.at(-1), decodeMs: fitState.decodeMs ?? 0 }));
    fits.push(timing.resampleMs + timing.colourMs);
    decodes.push(timing.decodeMs);
  }
  const steps = [];
  for (let round = 0; round < 4 * rounds; ++round) {
    steps.push(await page.evaluate((value) => {
      const slider = document.getElementById('fit-threshold');
      const start = performance.now();
      slider.value = String(value);
      slider.dispatchEvent(new Event('input', { bubbles: true }));
      return performance.now() - start;
    }, 20 + ((round * 47) % 220)));
  }
  const decoded = name.endsWith('.bmp') ? 'read by the module' : `browser decode median ${median(decodes).toFixed(1)} ms`;
  console.log(`fit ${name} to 256 x 24 (${decoded}): fitted median ${median(fits).toFixed(1)} ms ` +
    `(min ${Math.min(...fits).toFixed(1)}, max ${Math.max(...fits).toFixed(1)}; target 500); ` +
    `threshold moved and redrawn median ${median(steps).toFixed(2)} ms (max ${Math.max(...steps).toFixed(2)}; target 50)`);
}

const memory = await page.evaluate(() => performance.memory ? Math.round(performance.memory.usedJSHeapSize / 1048576) : 0);
console.log(`JS heap in use afterwards: ${memory} MiB`);
await close();
fs.rmSync(dir, { recursive: true, force: true });
