import { launchBrowser, waitUntilReady } from './browser.mjs';
const { browser, close } = await launchBrowser();
const p = await browser.newPage();
await p.setViewport({ width: 1400, height: 1000 });
await p.goto('file://' + process.argv[2]);
await waitUntilReady(p);
await new Promise((r) => setTimeout(r, 2000));
await p.focus('#text-message');
await p.waitForFunction(() => window.zeltraFontTimings !== undefined, { timeout: 30000 });
const r = await p.evaluate(async () => {
  const box = document.getElementById('text-message');
  const out = [];
  for (let i = 0; i < 30; ++i) {
    box.value = '営業中 OPEN 11:0' + (i % 2 ? 'あ' : 'い');
    const t = performance.now();
    box.dispatchEvent(new Event('input', { bubbles: true }));
    if (window.zeltraSettled) await window.zeltraSettled();
    out.push(performance.now() - t);
    await new Promise((r) => setTimeout(r, 20));
  }
  return { out, t: window.zeltraTextTimings.slice(-5) };
});
console.log(JSON.stringify(r));
await close();
