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

// A bottom-up BMP of 24 or 32 bits per pixel whose pixel (x, y) is colour(x, y) = [r, g, b].
export function makeBmp(width, height, colour, bitCount = 24) {
  const pixelBytes = bitCount / 8;
  const rowBytes = Math.ceil((width * pixelBytes) / 4) * 4;
  const bytes = Buffer.alloc(54 + rowBytes * height);
  bytes.write('BM', 0, 'latin1');
  bytes.writeUInt32LE(bytes.length, 2);
  bytes.writeUInt32LE(54, 10);
  bytes.writeUInt32LE(40, 14);
  bytes.writeInt32LE(width, 18);
  bytes.writeInt32LE(height, 22);
  bytes.writeUInt16LE(1, 26);
  bytes.writeUInt16LE(bitCount, 28);
  bytes.writeUInt32LE(rowBytes * height, 34);
  for (let y = 0; y < height; ++y) {
    const row = 54 + (height - 1 - y) * rowBytes;
    for (let x = 0; x < width; ++x) {
      const [r, g, b] = colour(x, y);
      bytes[row + x * pixelBytes] = b;
      bytes[row + x * pixelBytes + 1] = g;
      bytes[row + x * pixelBytes + 2] = r;
    }
  }
  return bytes;
}
