// How long the page takes, in headless Chromium, from a file's bytes in hand to its
// display data ready for download and its LED preview drawn (the page's own timing),
// and the longest stretch the page's main thread was blocked; and for the fit panel,
// a 12-megapixel picture fitted to 256 x 24 once decoded (at most 500 ms; the picture
// module's start on first use told beside) and a move
// of the threshold redrawn (at most 50 ms); for the text panel, the page's load (to its
// inputs usable and its first paint, whichever is later: against ZELTRA_BASELINE_PAGE,
// another build of the page, if given, at most 10 % slower), the built-in fonts unpacked on first use (at most 300 ms), a
// keystroke redrawn (layout, picture, LED preview: at most 16 ms for three lines of 40
// characters, 5 ms for one line on the 256 x 24 sign) and a 10-second scroll of a
// 4,000-column message (at least 95 % of the display's frames drawn in time); and the
// longest main-thread task (at most 50 ms) while a 4096 x 4096 picture is converted,
// counted, marked, previewed at another scale and fitted, and a 256 x 16384 one
// converted, the modules running in their worker. Not part of the tests.
//
//   node web/tests/bench.mjs [build/web/img_zeltra.html] [rounds] [simd128|plain|-] [bmp|text]
//
// The third argument asks for one of the page's two modules (- or none: the page
// chooses); `bmp` or `text` as the fourth measures that panel alone.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser, loadFile, makeBmp, waitUntilReady } from './browser.mjs';

const pagePath = path.resolve(process.argv[2] ?? 'build/web/img_zeltra.html');
const rounds = Number(process.argv[3] ?? 5);
const moduleKind = process.argv[4] && process.argv[4] !== '-' ? process.argv[4] : '';
const bmpOnly = process.argv[5] === 'bmp';
const textOnly = process.argv[5] === 'text';
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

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

// The page's load, a fresh page each round, the pages taking turns (the machine's load
// changes over a run): from the navigation to the inputs usable (the module compiled,
// started and warmed up), to the first contentful paint, to the later of the two (the
// page shown and usable), and to the load event. Medians, by page.
async function loadTimes(files) {
  const times = files.map(() => ({ ready: [], paint: [], usable: [], load: [] }));
  for (let round = 0; round < Math.max(2 * rounds, 9); ++round) {
    for (const [k, file] of files.entries()) {
      const fresh = await browser.newPage();
      await fresh.goto(pathToFileURL(file).href + (moduleKind ? `?module=${moduleKind}` : ''));
      await waitUntilReady(fresh);
      // (The paint may come after the inputs are usable: wait for it.)
      await fresh.waitForFunction(() => performance.getEntriesByName('first-contentful-paint').length > 0);
      const got = await fresh.evaluate(() => ({
        ready: window.zeltraStartup.initialized + window.zeltraStartup.warmUpMs,
        paint: performance.getEntriesByName('first-contentful-paint')[0].startTime,
        load: performance.getEntriesByType('navigation')[0].loadEventEnd,
      }));
      times[k].ready.push(got.ready);
      times[k].paint.push(got.paint);
      times[k].usable.push(Math.max(got.ready, got.paint));
      times[k].load.push(got.load);
      await fresh.close();
    }
  }
  return times.map((t, k) => ({ ready: median(t.ready), paint: median(t.paint), usable: median(t.usable),
    load: median(t.load), bytes: fs.statSync(files[k]).size }));
}

// The text panel: the fonts on first use, a keystroke redrawn, a long message scrolling.
async function benchText() {
  const baselinePath = process.env.ZELTRA_BASELINE_PAGE;
  const [own, base] = await loadTimes(baselinePath ? [pagePath, path.resolve(baselinePath)] : [pagePath]);
  const described = (t) => `shown and usable ${t.usable.toFixed(0)} ms (inputs usable ${t.ready.toFixed(0)}, ` +
    `first paint ${t.paint.toFixed(0)}), load event ${t.load.toFixed(0)} ms (${t.bytes} bytes)`;
  let line = `page load (medians): ${described(own)}`;
  if (base) {
    line += `; baseline ${described(base)}: shown and usable ${((own.usable / base.usable - 1) * 100).toFixed(1)} % ` +
      '(target at most 10 %)';
  }
  console.log(line);

  const fresh = await browser.newPage();
  await fresh.setViewport({ width: 1400, height: 1000 });
  await fresh.goto(pathToFileURL(pagePath).href + (moduleKind ? `?module=${moduleKind}` : ''));
  await waitUntilReady(fresh);
  check(await fresh.evaluate(() => window.zeltraFontTimings === undefined), 'no fonts unpacked at load');
  // A user's first keystroke comes a moment after the page is there.
  await new Promise((resolve) => setTimeout(resolve, 2000));
  await fresh.focus('#text-message');
  await fresh.waitForFunction(() => window.zeltraFontTimings !== undefined, { timeout: 30000 });
  const fonts = await fresh.evaluate(() => window.zeltraFontTimings);
  console.log(`first use, 2 s after the page is ready: the fonts unpacked in ${fonts.unpackMs.toFixed(0)} ms ` +
    `(${fonts.bytes} bytes), the text module there after ${fonts.moduleMs.toFixed(0)} ms (started when the page ` +
    `was idle), the two side by side; the fonts handed over in ` +
    `${fonts.registerMs.toFixed(0)} ms; ${fonts.totalMs.toFixed(0)} ms in all (target 300)`);

  // A keystroke: one more character at the end, as an input event, timed from it to its
  // message drawn (the layout in the worker, its answer, the preview put in).
  const keystrokes = async (message, size) => {
    await fresh.select('#text-size', size === '256x24' ? 'preset' : 'text');
    await fresh.evaluate(() => window.zeltraSettled());
    return fresh.evaluate(async (text, count) => {
      const box = document.getElementById('text-message');
      const section = document.getElementById('text');
      const times = [];
      for (let i = 0; i < count; ++i) {
        box.value = text.slice(0, text.length - 1) + (i % 2 ? 'あ' : 'い');
        const before = Number(section.dataset.draws);
        const drawn = new Promise((resolve) => {
          const observer = new MutationObserver(() => {
            if (Number(section.dataset.draws) > before) {
              observer.disconnect();
              resolve(performance.now());
            }
          });
          observer.observe(section, { attributes: true, attributeFilter: ['data-draws'] });
        });
        const start = performance.now();
        box.dispatchEvent(new Event('input', { bubbles: true }));
        times.push((await drawn) - start);
        if (section.dataset.state !== 'done') throw new Error('not drawn');
        // The next keystroke a moment later, as typing comes.
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
      return times;
    }, message, 20 * rounds);
  };
  const forty = '本日は晴天なり、ZELTRA の表示板で文字を流します。営業中 OPEN 11:00〜21:00 お待ちしております';
  const threeLines = [0, 1, 2].map((k) => [...forty].slice(k, k + 40).join('')).join('\n');
  for (const [what, message, size, target] of [
    ['three lines of 40 characters (as wide as they are)', threeLines, 'text', 16],
    ['one line on the 256 x 24 sign', '営業中 OPEN 11:00', '256x24', 5],
  ]) {
    const times = await keystrokes(message, size);
    const drawn = await fresh.evaluate(() => `${document.getElementById('text-picture-size').textContent}, ` +
      document.getElementById('text-font-used').textContent);
    const sorted = [...times].sort((a, b) => a - b);
    console.log(`keystroke, ${what} (${drawn}): first ${times[0].toFixed(2)} ms, worst three ` +
      `${sorted.slice(-3).map((t) => t.toFixed(1)).join(' ')} at ${sorted.slice(-3).map((t) => times.indexOf(t)).join(' ')}; ` +
      `median ${median(times).toFixed(2)} ms, ` +
      `95th percentile ${sorted[Math.floor(sorted.length * 0.95)].toFixed(2)} ms, max ${sorted.at(-1).toFixed(2)} ms ` +
      `(target ${target})`);
  }

  // 4,000 columns: 24-dot characters, as wide as they are, for ten seconds at the default scale.
  await fresh.select('#text-size', 'text');
  await fresh.evaluate(() => window.zeltraSettled());
  const trimmed = await fresh.evaluate(async (want) => {
    // As many characters as make 4,000 columns or just over.
    const box = document.getElementById('text-message');
    const phrase = [...'ZELTRA 営業中 本日のおすすめ 焼き魚定食 '];
    const columns = () => Number(document.getElementById('text-picture-size').textContent.split(' x ')[0]);
    let count = 0;
    do {
      box.value = phrase.slice(0, 0).concat(...Array.from({ length: Math.ceil((count += 8) / phrase.length) }, () => phrase))
        .slice(0, count).join('');
      box.dispatchEvent(new Event('input', { bubbles: true }));
      await window.zeltraSettled();
    } while (columns() < want);
    return document.getElementById('text-picture-size').textContent;
  }, 4000);
  const scale = await fresh.$eval('#scale', (e) => e.value);
  const stats = await fresh.evaluate(() => new Promise((resolve) => {
    const stats = window.zeltraScrollStats['text-preview'];
    const from = { frames: stats.frames, late: stats.late };
    const start = performance.now();
    // The display's own frame count over the same time, from a bare callback.
    let display = 0;
    const count = () => {
      ++display;
      if (performance.now() - start < 10000) requestAnimationFrame(count);
      else resolve({ frames: stats.frames - from.frames, late: stats.late - from.late, display });
    };
    requestAnimationFrame(count);
  }));
  const inTime = stats.frames - stats.late;
  console.log(`scroll of ${trimmed} at scale ${scale} for 10 s: ${stats.frames} frames drawn, ` +
    `${stats.late} late, ${inTime} in time = ${((inTime / stats.display) * 100).toFixed(1)} % of the display's ` +
    `${stats.display} frames (target 95 %)`);
  await fresh.close();
}

function check(condition, what) {
  if (!condition) console.log(`not as expected: ${what}`);
}

if (textOnly) {
  await benchText();
  await close();
  fs.rmSync(dir, { recursive: true, force: true });
  process.exit(0);
}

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
// The longest main-thread task while the 4096 x 4096 picture is converted, counted,
// previewed again and fitted: from the Long Tasks entries (every task over 50 ms), and a
// timer's longest gap beside them.
async function longestTask(what, action) {
  await page.evaluate(() => {
    window.longTasks = [];
    window.gaps = { last: performance.now(), longest: 0 };
    window.gapTimer = setInterval(() => {
      const now = performance.now();
      window.gaps.longest = Math.max(window.gaps.longest, now - window.gaps.last);
      window.gaps.last = now;
    }, 5);
  });
  await action();
  await page.evaluate(() => window.zeltraSettled());
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 50)));
  const { task, gap } = await page.evaluate(() => {
    clearInterval(window.gapTimer);
    return { task: Math.max(0, ...window.longTasks), gap: window.gaps.longest };
  });
  console.log(`  longest main-thread task, ${what}: ${task > 0 ? `${task.toFixed(0)} ms` : 'none over 50 ms'} ` +
    `(timer gap ${gap.toFixed(0)} ms): ${task <= 50 ? 'PASS' : 'FAIL'} (at most 50 ms)`);
}
{
  const large = path.join(dir, '4096x4096.bmp');
  console.log('4096x4096.bmp, the main thread:');
  await longestTask('conversion and preview', async () => {
    await loadFile(page, 'bmp', large);
  });
  await longestTask('count of in-between pixels', async () => {
    await page.waitForFunction(() => document.getElementById('bmp').dataset.partial === 'done', { polling: 'mutation' });
  });
  await longestTask('marks of in-between pixels', async () => {
    await page.click('#bmp-mark');
  });
  await page.click('#bmp-mark');
  const scale = await page.$eval('#scale', (e) => e.value);
  await longestTask('preview at another scale', async () => {
    await page.select('#scale', '16');
  });
  await page.select('#scale', scale);
  await page.evaluate(() => window.zeltraSettled());
  await longestTask('fit to 256 x 24', async () => {
    await loadFile(page, 'fit', large);
  });
  // As narrow as the sign and as tall as it gets: its preview is shown whole, not scrolled.
  const tall = path.join(dir, '256x16384.bmp');
  fs.writeFileSync(tall, makeBmp(256, 16384, pattern, 24));
  console.log('256x16384.bmp, the main thread:');
  await longestTask('conversion and preview', async () => {
    await loadFile(page, 'bmp', tall);
  });
}
if (!bmpOnly) await benchText();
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
    steps.push(await page.evaluate(async (value) => {
      // From the input to the fitted picture and its preview drawn (the panel's draws).
      const slider = document.getElementById('fit-threshold');
      const section = document.getElementById('fit');
      const before = Number(section.dataset.draws);
      const drawn = new Promise((resolve) => {
        const observer = new MutationObserver(() => {
          if (Number(section.dataset.draws) > before) {
            observer.disconnect();
            resolve(performance.now());
          }
        });
        observer.observe(section, { attributes: true, attributeFilter: ['data-draws'] });
      });
      const start = performance.now();
      slider.value = String(value);
      slider.dispatchEvent(new Event('input', { bubbles: true }));
      return (await drawn) - start;
    }, 20 + ((round * 47) % 220)));
  }
  // Read by the module's readers (the picture module's started on the first that is not a
  // BMP file), or decoded by the browser.
  const { reader, startMs } = await page.evaluate(() =>
    ({ reader: document.getElementById('fit').dataset.reader, startMs: window.zeltraPictureStartMs }));
  const started = reader !== 'BMP' && startMs !== undefined ? `, the picture module started in ${startMs.toFixed(0)} ms on first use` : '';
  const decoded = (reader !== 'browser' ? `read by the module's ${reader} reader` : `browser decode median ${median(decodes).toFixed(1)} ms`) +
    started;
  console.log(`fit ${name} to 256 x 24 (${decoded}): fitted median ${median(fits).toFixed(1)} ms ` +
    `(min ${Math.min(...fits).toFixed(1)}, max ${Math.max(...fits).toFixed(1)}; target 500); ` +
    `threshold moved and redrawn median ${median(steps).toFixed(2)} ms (max ${Math.max(...steps).toFixed(2)}; target 50)`);
}

const memory = await page.evaluate(() => performance.memory ? Math.round(performance.memory.usedJSHeapSize / 1048576) : 0);
console.log(`JS heap in use afterwards: ${memory} MiB`);
await close();
fs.rmSync(dir, { recursive: true, force: true });
