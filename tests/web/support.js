// SPDX-License-Identifier: GPL-2.0-or-later
// What the browser tests share: a static server on 127.0.0.1, Debian's
// chromium through puppeteer-core, the native program, PNG pictures.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '../..');
const site = process.env.TAMRIK_SITE || path.join(root, 'build-web/site');
const nativeProgram = process.env.TAMRIK_EXE || path.join(root, 'build/tamrik');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
  '.svg': 'image/svg+xml', '.com': 'application/octet-stream', '.jsdos': 'application/zip',
};

// Serves a folder on 127.0.0.1 at a free port; `/` is index.html. Counts what it sent.
// Options: `maxAge`, seconds the browser may keep a file without asking again
// (default: it asks every time). `setFolder(f)` serves another folder from then on.
function serve(folder, options = {}) {
  const sent = [];
  const cacheControl = options.maxAge ? `max-age=${options.maxAge}` : 'no-cache';
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let file = path.normalize(path.join(folder, decodeURIComponent(url.pathname)));
    if (!file.startsWith(path.resolve(folder))) { res.writeHead(403); res.end(); return; }
    if (fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, 'index.html');
    if (!fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
    const body = fs.readFileSync(file);
    sent.push({ path: url.pathname, bytes: body.length });
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                         'Cache-Control': cacheControl });
    res.end(body);
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => {
    const url = `http://127.0.0.1:${server.address().port}/`;
    resolve({ url, sent, setFolder: f => { folder = f; },
              close: () => new Promise(r => { server.closeAllConnections?.(); server.close(r); }) });
  }));
}

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  return '/usr/bin/chromium';
}

// A headless chromium with a new empty profile of its own.
async function launch(extra = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tamrik-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`, ...extra];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args,
                                           ignoreDefaultArgs: ['--headless=new'], protocolTimeout: 120000 });
  const close = browser.close.bind(browser);
  browser.close = async () => { await close(); fs.rmSync(profile, { recursive: true, force: true }); };
  return browser;
}

// Runs the native program; returns its standard output.
function runNative(args, options = {}) {
  return execFileSync(nativeProgram, args, { maxBuffer: 1 << 28, ...options });
}

function tempDir() { return fs.mkdtempSync(path.join(os.tmpdir(), 'tamrik-web-test-')); }

// Decodes an 8-bit RGB or RGBA PNG (no interlace) into 0xRRGGBB values.
function readPng(file) {
  const buf = fs.readFileSync(file);
  let at = 8, width = 0, height = 0, colourType = 0;
  const idat = [];
  while (at < buf.length) {
    const len = buf.readUInt32BE(at), type = buf.toString('ascii', at + 4, at + 8);
    const data = buf.subarray(at + 8, at + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4); colourType = data[9];
      if (data[8] !== 8 || data[12] !== 0 || (colourType !== 2 && colourType !== 6)) throw new Error(`${file}: unsupported PNG`);
    }
    if (type === 'IDAT') idat.push(data);
    at += 12 + len;
  }
  const bpp = colourType === 6 ? 4 : 3, stride = width * bpp;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const out = new Uint8Array(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= bpp ? out[y * stride + x - bpp] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= bpp && y > 0 ? out[(y - 1) * stride + x - bpp] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = (v + p) & 255;
    }
  }
  const pixels = new Array(width * height);
  for (let i = 0; i < width * height; i++)
    pixels[i] = (out[i * bpp] << 16) | (out[i * bpp + 1] << 8) | out[i * bpp + 2];
  return { width, height, pixels };
}

// What the tests do with the live game, alike in every test file.
const sleep = ms => new Promise(r => setTimeout(r, ms));
// The game, like the window, sees a key only at its next wait: a key is held
// long enough for the game to take it (a tap of puppeteer comes and goes at once).
async function hold(page, ...codes) {
  for (const c of codes) await page.keyboard.down(c);
  await sleep(200);
  for (const c of codes.reverse()) await page.keyboard.up(c);
}
async function eventCount(page) { return page.evaluate(() => window.tamrik.events.length); }
// Waits for the next event `name` after those seen so far (or from event `after` on); returns its index.
async function next(page, name, after) {
  const from = after ?? await eventCount(page);
  return page.evaluate((n, a) => window.tamrik.waitForEvent(n, a), name, from);
}
// Waits until the game waits for a key (the picture is then on the canvas).
async function waitingForKey(page) { await page.waitForFunction(() => window.tamrik.waiting, { timeout: 30000 }); }
async function frames(page) { return page.evaluate(() => window.tamrik.frames.map(f => JSON.parse(f))); }

module.exports = { root, site, nativeProgram, serve, launch, runNative, tempDir, readPng,
                   sleep, hold, eventCount, next, waitingForKey, frames };
