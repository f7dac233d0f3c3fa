// SPDX-License-Identifier: GPL-2.0-or-later
// Figures of the web page, side by side with a DOS player in the same headless
// chromium: what each page transfers (gzip), the time from navigation to the
// first picture, the main thread's busy share while waiting for a key and while
// playing, and Tamrik's mean frame period; then Tamrik's main thread while
// walking on a phone held sideways (844 x 390 CSS px, device pixel ratio 3, touch).
//   node measure.js [SECONDS]      (needs tools/build-web.sh; the DOS player
//   from npm: npm install --no-save js-dos@8.4.1)
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const { site, launch, tempDir } = require('./support');
const { serveSite } = require('../../tools/web/serve');

const seconds = Number(process.argv[2] || 10);
const sleep = ms => new Promise(r => setTimeout(r, ms));

// The site as tools/web/serve.js sends it: every file gzip -9.
const serveGzip = folder => serveSite(folder);

// A zip file whose entries are stored as they are (the DOS player's bundle).
function zip(entries) {
  const crcTable = Array.from({ length: 256 }, (_, n) => { let c = n; for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1; return c >>> 0; });
  const crc32 = b => { let c = 0xffffffff; for (const x of b) c = crcTable[(c ^ x) & 255] ^ (c >>> 8); return (c ^ 0xffffffff) >>> 0; };
  const locals = [], centrals = [];
  let offset = 0;
  for (const [name, data] of entries) {
    const n = Buffer.from(name), crc = crc32(data);
    const local = Buffer.alloc(30); local.writeUInt32LE(0x04034b50, 0); local.writeUInt16LE(20, 4);
    local.writeUInt32LE(crc, 14); local.writeUInt32LE(data.length, 18); local.writeUInt32LE(data.length, 22); local.writeUInt16LE(n.length, 26);
    const central = Buffer.alloc(46); central.writeUInt32LE(0x02014b50, 0); central.writeUInt16LE(20, 4); central.writeUInt16LE(20, 6);
    central.writeUInt32LE(crc, 16); central.writeUInt32LE(data.length, 20); central.writeUInt32LE(data.length, 24);
    central.writeUInt16LE(n.length, 28); central.writeUInt32LE(offset, 42);
    locals.push(local, n, data); centrals.push(central, n);
    offset += 30 + n.length + data.length;
  }
  const dir = Buffer.concat(centrals), end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0); end.writeUInt16LE(entries.length, 8); end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(dir.length, 12); end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, dir, end]);
}

// The small DOS program: 320 x 200 in 16 colours (mode 0Dh), a blue
// background, a yellow line, then it waits for a key and ends.
const dosProgram = Buffer.from([
  0xB8, 0x0D, 0x00, 0xCD, 0x10,             // mov ax,000Dh; int 10h
  0xB4, 0x0B, 0xBB, 0x01, 0x00, 0xCD, 0x10, // mov ah,0Bh; mov bx,0001h; int 10h
  0x31, 0xC9,                               // xor cx,cx
  0xB8, 0x0E, 0x0C, 0xBA, 0x64, 0x00,       // L: mov ax,0C0Eh; mov dx,100
  0xCD, 0x10, 0x41,                         // int 10h; inc cx
  0x81, 0xF9, 0x40, 0x01, 0x72, 0xF1,       // cmp cx,320; jb L
  0xB4, 0x00, 0xCD, 0x16,                   // mov ah,0; int 16h
  0xB8, 0x03, 0x00, 0xCD, 0x10, 0xC3,       // mov ax,0003h; int 10h; ret
]);

function dosSite() {
  const jsdos = path.dirname(require.resolve('js-dos/package.json'));
  const dir = tempDir();
  fs.cpSync(path.join(jsdos, 'dist'), dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'wait.jsdos'), zip([
    ['.jsdos/dosbox.conf', Buffer.from('[sdl]\nautolock=false\n[cpu]\ncycles=auto\n[autoexec]\nmount c .\nc:\nwait.com\n')],
    ['wait.com', dosProgram]]));
  fs.writeFileSync(path.join(dir, 'index.html'), `<!doctype html><html><head><meta charset="utf-8">
<link rel="stylesheet" href="js-dos.css"><script src="js-dos.js"></script></head>
<body style="margin:0"><div id="dos" style="width:960px;height:720px"></div><script>
window.figures = { firstPictureAt: null, frames: 0 };
Dos(document.getElementById('dos'), { url: 'wait.jsdos', pathPrefix: 'emulators/', autoStart: true, kiosk: true, noCloud: true,
  onEvent: (event, ci) => {
    if (event !== 'ci-ready') return;
    ci.events().onFrame((rgb, rgba) => {
      const px = rgb || rgba;
      window.figures.frames++;
      if (window.figures.firstPictureAt === null && px && px.some(v => v !== 0)) window.figures.firstPictureAt = performance.now();
    });
  } });
</script></body></html>`);
  return dir;
}

async function busyShare(page, cdp, ms) {
  const get = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map(m => [m.name, m.value]));
  const a = await get();
  await sleep(ms);
  const b = await get();
  return (b.TaskDuration - a.TaskDuration) / (b.Timestamp - a.Timestamp);
}

const desktop = { width: 960, height: 720 };
const phone = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

async function open(browser, url, viewport = desktop) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  // Nothing leaves this machine: only the local server answers.
  await page.setRequestInterception(true);
  page.on('request', r => (r.url().startsWith('http://127.0.0.1') || r.url().startsWith('data:') || r.url().startsWith('blob:') ? r.continue() : r.abort()));
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  await cdp.send('Network.enable');
  let transferred = 0;
  cdp.on('Network.loadingFinished', e => { transferred += e.encodedDataLength; });
  return { context, page, cdp, transferred: () => transferred };
}

// Navigation to the first picture, in a fresh browser context each time (no
// cache, no service worker), the two pages taking turns: the medians and ranges.
async function firstPictures(browser, tamrikUrl, dosUrl, rounds) {
  const times = { tamrik: [], dos: [] };
  for (let i = 0; i < rounds; i++) {
    for (const [name, url, done, at] of [
      ['tamrik', tamrikUrl, () => window.tamrik && window.tamrik.figures().firstPictureAt !== null, () => window.tamrik.figures().firstPictureAt],
      ['dos', dosUrl, () => window.figures && window.figures.firstPictureAt !== null, () => window.figures.firstPictureAt]]) {
      if (!url) continue;
      const t = await open(browser, url);
      await t.page.goto(url, { waitUntil: 'load' });
      await t.page.waitForFunction(done, { timeout: 60000, polling: 10 });
      times[name].push(await t.page.evaluate(at));
      await t.context.close();
    }
  }
  const summary = a => {
    const s = [...a].sort((x, y) => x - y);
    return a.length ? { median: s[s.length >> 1], low: s[0], high: s[s.length - 1] } : null;
  };
  return { tamrik: summary(times.tamrik), dos: summary(times.dos) };
}

(async () => {
  const browser = await launch();
  const rows = [];
  const tamrik = await serveGzip(site);
  let dosFirst = null;
  {
    let dir = null;
    try { dir = dosSite(); } catch (e) { /* told below */ }
    const dos = dir ? await serveGzip(dir) : null;
    const f = await firstPictures(browser, tamrik.url, dos && dos.url, 7);
    const ms = x => `${x.median.toFixed(0)} ms (${x.low.toFixed(0)}–${x.high.toFixed(0)})`;
    console.log(`first picture, median of 7 fresh visits each, taking turns: Tamrik ${ms(f.tamrik)}` +
      (f.dos ? `, js-dos ${ms(f.dos)}: ${(100 * f.tamrik.median / f.dos.median).toFixed(1)} %` : ''));
    dosFirst = f.dos;
    if (dos) await dos.close();
    if (dir) fs.rmSync(dir, { recursive: true, force: true });
  }
  const measureTamrik = async (name, viewport) => {
    const t = await open(browser, tamrik.url, viewport);
    await t.page.goto(tamrik.url, { waitUntil: 'load' });
    await t.page.evaluate(() => window.tamrik.ready);
    await t.page.evaluate(() => window.tamrik.waitForEvent('menu'));
    await sleep(2000);  // the service worker's own copy of the files is not the page's load
    const loaded = t.transferred();
    const first = await t.page.evaluate(() => window.tamrik.figures().firstPictureAt);
    const waiting = await busyShare(t.page, t.cdp, seconds * 1000);
    await t.page.keyboard.down('Digit1'); await sleep(200); await t.page.keyboard.up('Digit1');
    await t.page.evaluate(() => window.tamrik.waitForEvent('roomStart'));
    await sleep(2000);
    // Play: the figure walks to the right and back, as a player would.
    const walk = (async () => {
      for (let until = Date.now() + seconds * 2000; Date.now() < until;) {
        for (const key of ['ArrowRight', 'ArrowLeft']) {
          await t.page.keyboard.down(key); await sleep(1500); await t.page.keyboard.up(key);
        }
      }
    })();
    const playing = await busyShare(t.page, t.cdp, seconds * 1000);
    // The frame period, from the end of each frame (the page is told of each only now).
    await t.page.evaluate(() => window.tamrik.watch(true));
    const from = await t.page.evaluate(() => window.tamrik.frameTimes().length);
    await sleep(seconds * 1000);
    const times = await t.page.evaluate(f => window.tamrik.frameTimes().slice(f), from);
    await walk;
    const period = (times.at(-1) - times[0]) / (times.length - 1);
    rows.push({ page: name, kB: loaded / 1000, firstMs: first, waiting, playing, period, frames: times.length });
    await t.context.close();
  };
  await measureTamrik('Tamrik', desktop);
  await measureTamrik('Tamrik, phone 844 x 390 at DPR 3', phone);
  await tamrik.close();

  let dosDir = null;
  try { dosDir = dosSite(); } catch (e) { rows.push({ page: 'js-dos', error: 'js-dos is not installed: ' + e.message }); }
  if (dosDir) {
    const dos = await serveGzip(dosDir);
    const d = await open(browser, dos.url);
    const errors = [];
    d.page.on('pageerror', e => errors.push(e.message));
    await d.page.goto(dos.url, { waitUntil: 'load' });
    try {
      await d.page.waitForFunction(() => window.figures.firstPictureAt !== null, { timeout: 60000 });
      await sleep(2000);
      const loaded = d.transferred();
      const first = await d.page.evaluate(() => window.figures.firstPictureAt);
      const waiting = await busyShare(d.page, d.cdp, seconds * 1000);
      rows.push({ page: 'js-dos 8.4.1 (DOSBox)', kB: loaded / 1000, firstMs: first, waiting, playing: null, period: null });
    } catch (e) {
      rows.push({ page: 'js-dos', error: `no picture: ${e.message} ${errors.join('; ')}` });
    }
    await d.context.close();
    await dos.close();
    fs.rmSync(dosDir, { recursive: true, force: true });
  }
  await browser.close();
  for (const r of rows) {
    if (r.error) { console.log(`${r.page}: ${r.error}`); continue; }
    console.log(`${r.page}: transfer ${r.kB.toFixed(0)} kB gzip, first picture ${r.firstMs.toFixed(0)} ms, ` +
      `main thread ${(100 * r.waiting).toFixed(1)} % waiting` +
      (r.playing !== null ? `, ${(100 * r.playing).toFixed(1)} % playing, mean frame period ${r.period.toFixed(3)} ms over ${r.frames} frames` : ''));
  }
})().catch(e => { console.error(e); process.exit(1); });
