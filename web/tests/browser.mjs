// Headless Chromium for the page tests and the benchmark: the system's browser, a
// fresh profile, nothing that talks to the network on its own.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const CHROMIUM = process.env.ZELTRA_CHROMIUM || '/usr/bin/chromium';

export async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zeltra-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// Resolves when the page's module has started and its file inputs are usable.
export async function waitUntilReady(page) {
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'true', { timeout: 30000 });
}

// Hands a file to one of the page's panels ('bmp' or 'csv') through its real file
// input, and waits until the panel has dealt with it. Returns the panel's state.
export async function loadFile(page, panel, filePath) {
  const before = await page.$eval(`#${panel}`, (s) => Number(s.dataset.loads));
  const input = await page.$(`#${panel}-file`);
  await input.uploadFile(filePath);
  await page.waitForFunction(
    (id, n) => Number(document.getElementById(id).dataset.loads) > n,
    { timeout: 60000, polling: 'mutation' }, panel, before);
  return page.$eval(`#${panel}`, (s) => s.dataset.state);
}
