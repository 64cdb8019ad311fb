// Opens each page named in headless Chromium as a user opens the packaged file (from
// the disk, by its file: address) and fails unless its start-up ends without an error:
// the module running, the panels ready, no script or console error, no request beyond
// the file itself (data: and blob: addresses are the page's own). Each page is opened
// twice, with the module this browser gets by itself and with the portable one.
//
//   node tests/packaging/page_opens.mjs PAGE...
//
// Run by scripts/test-packages.sh on the pages unpacked from the packages; puppeteer-core
// comes from web/tests (scripts/setup-debian.sh web).
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser, waitUntilReady } from '../../web/tests/browser.mjs';

const pages = process.argv.slice(2).map((page) => path.resolve(page));
if (pages.length === 0) {
  console.error('usage: node tests/packaging/page_opens.mjs PAGE...');
  process.exit(2);
}

const failures = [];
const { browser, close } = await launchBrowser();
try {
  for (const file of pages) {
    for (const query of ['', '?module=plain']) {
      const url = pathToFileURL(file).href + query;
      const problems = [];
      const page = await browser.newPage();
      page.on('pageerror', (error) => problems.push(`script error: ${error.message}`));
      page.on('console', (message) => {
        if (message.type() === 'error' || message.type() === 'warn') problems.push(`console: ${message.text()}`);
      });
      page.on('request', (request) => {
        const address = request.url();
        if (address !== url && !/^(data|blob):/.test(address)) problems.push(`request for ${address}`);
      });
      let state = {};
      try {
        await page.goto(url);
        await waitUntilReady(page);
        state = await page.evaluate(() => ({
          module: document.documentElement.dataset.module,
          startup: document.getElementById('startup')?.textContent ?? '',
        }));
        if (!state.module) problems.push('no module named itself');
        if (state.startup !== '') problems.push(`start-up message: ${state.startup}`);
        if (query && state.module !== 'plain') problems.push(`asked for the portable module, got ${state.module}`);
      } catch (error) {
        problems.push(`did not start: ${error.message}`);
      }
      await page.close();
      if (problems.length === 0) {
        console.log(`ok - ${url} started (WebAssembly: ${state.module})`);
      } else {
        console.log(`not ok - ${url}\n  ${problems.join('\n  ')}`);
        failures.push(url);
      }
    }
  }
} finally {
  await close();
}
process.exit(failures.length === 0 ? 0 : 1);
