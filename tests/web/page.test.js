// SPDX-License-Identifier: GPL-2.0-or-later
// Tamrik's web page in Debian's chromium: the page plays the same game as the
// desktop program, keeps its saves, plays by touch and with no network, and its
// headless runs write the native program's traces byte for byte.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { root, site, serve, launch, runNative, tempDir, readPng, sleep, hold, eventCount, next, waitingForKey, frames } =
  require('./support');

// Whether the tools, closed, lie clear of the picture (the score and the
// lives stand at its top edge).
async function toolsClearOfThePicture(page) {
  return page.evaluate(() => {
    const t = document.getElementById('tools').getBoundingClientRect(), v = document.getElementById('view').getBoundingClientRect();
    return t.right <= v.left || t.left >= v.right || t.bottom <= v.top || t.top >= v.bottom;
  });
}

// The canvas's picture, 0xRRGGBB values row by row.
async function canvasPixels(page) {
  return page.evaluate(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const out = [];
    for (let i = 0; i < d.length; i += 4) out.push((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return { width: c.width, height: c.height, pixels: out };
  });
}
function assertSamePicture(shown, file, what) {
  const expected = readPng(file);
  assert.equal(shown.width, 320);
  assert.equal(shown.height, 200);
  let differ = 0;
  for (let i = 0; i < expected.pixels.length; i++) if (shown.pixels[i] !== expected.pixels[i]) differ++;
  assert.equal(differ, 0, `${what}: ${differ} pixels differ from the native picture`);
}

// A headless run of a case (its script, and its world and seed if it has
// them) by the native program, in a directory of its own: its trace, or the
// message it refuses the run with.
function headlessNatively(c) {
  const dir = tempDir();
  try {
    fs.writeFileSync(path.join(dir, 'script.txt'), c.script);
    const args = ['--headless', '--script', 'script.txt', '--trace', 'trace.jsonl'];
    if (c.world) { fs.writeFileSync(path.join(dir, 'world.txt'), c.world); args.push('--world', 'world.txt'); }
    if (c.seed !== undefined) args.push('--seed', String(c.seed));
    try { runNative(args, { cwd: dir, stdio: ['ignore', 'pipe', 'pipe'] }); }
    catch (e) { return { message: e.stderr.toString().trim() }; }
    return { trace: fs.readFileSync(path.join(dir, 'trace.jsonl'), 'utf8') };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}
// The same run by the page.
async function headlessOnThePage(page, c) {
  return page.evaluate(async (s, w, seed) => {
    try { return { trace: await window.tamrik.headless(s, { world: w ? new Uint8Array(w) : undefined, seed }) }; }
    catch (e) { return { message: e.message }; }
  }, c.script, c.world ? [...c.world] : null, c.seed);
}

// A page on a phone held sideways (844 x 390 CSS px, touch), ready to play.
async function openPhone(context) {
  const page = await context.newPage();
  await page.emulate({ viewport: { width: 844, height: 390, hasTouch: true, isMobile: true, deviceScaleFactor: 2 },
                       userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile' });
  await page.goto(server.url, { waitUntil: 'load' });
  await page.evaluate(() => window.tamrik.ready);
  return page;
}
// A finger on the middle of a button for `holdMs`, then `afterMs` before going on.
async function touchButton(page, selector, holdMs, afterMs) {
  const box = await (await page.waitForSelector(selector, { visible: true })).boundingBox();
  await page.touchscreen.touchStart(box.x + box.width / 2, box.y + box.height / 2);
  await sleep(holdMs);
  await page.touchscreen.touchEnd();
  if (afterMs) await sleep(afterMs);
}

let server, browser, work;
// TAMRIK_SHOTS=DIR keeps the tests' screenshots there, to look at.
function keepShots(...names) {
  if (process.env.TAMRIK_SHOTS) for (const f of names) fs.copyFileSync(path.join(work, f), path.join(process.env.TAMRIK_SHOTS, f));
}
before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'tamrik.wasm')), `no site in ${site}: run tools/build-web.sh`);
  server = await serve(site);
  browser = await launch();
  work = tempDir();
});
after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

async function openPage(context, options = {}) {
  const page = await context.newPage();
  page.on('pageerror', e => console.error('page error: ' + e.message));
  await page.setViewport(options.viewport || { width: 960, height: 720 });
  await page.goto(options.url || server.url, { waitUntil: 'load' });
  await page.evaluate(() => window.tamrik.ready);
  return page;
}

test('the screens, a walk, a save across a reload, the question and the end, as the native program shows them', async () => {
  // The native pictures of the same screens.
  const script = path.join(work, 'screens.txt');
  fs.writeFileSync(script, '0 tap space\n100 tap 3\n200 tap space\n300 tap space\n');
  runNative(['--headless', '--script', script, '--shot-event', `menu:${work}/menu.png`,
             '--shot-event', `help1:${work}/help1.png`, '--shot-event', `help2:${work}/help2.png`]);

  const downloads = path.join(work, 'downloads');
  fs.mkdirSync(downloads);
  const context = await browser.createBrowserContext({ downloadBehavior: { policy: 'allow', downloadPath: downloads } });
  const page = await openPage(context);

  await hold(page, 'Space');  // cuts the title short
  await next(page, 'menu', 0);
  await waitingForKey(page);
  assertSamePicture(await canvasPixels(page), `${work}/menu.png`, 'menu');

  let at = await eventCount(page);
  await hold(page, 'Digit3');
  await next(page, 'help1', at);
  await waitingForKey(page);
  assertSamePicture(await canvasPixels(page), `${work}/help1.png`, 'first help page');
  at = await eventCount(page);
  await hold(page, 'Space');
  await next(page, 'help2', at);
  await waitingForKey(page);
  assertSamePicture(await canvasPixels(page), `${work}/help2.png`, 'second help page');
  at = await eventCount(page);
  await hold(page, 'Space');
  await next(page, 'menu', at);
  await waitingForKey(page);

  // A new game, and a walk to the right.
  await page.evaluate(() => window.tamrik.watch(true));
  at = await eventCount(page);
  await hold(page, 'Digit1');
  await next(page, 'roomStart', at);
  await sleep(300);
  const before = (await frames(page)).at(-1);
  await page.keyboard.down('ArrowRight');
  await sleep(1000);
  await page.keyboard.up('ArrowRight');
  await sleep(200);
  const walked = (await frames(page)).filter(f => f.frame > before.frame);
  assert.ok(walked.some(f => f.moveCommand === 'right'), 'the figure took the right arrow');
  assert.ok(walked.at(-1).playerX > before.playerX, `the figure walked right: ${before.playerX} -> ${walked.at(-1).playerX}`);

  // K and L together: the save screen; slot 1.
  at = await eventCount(page);
  await hold(page, 'KeyK', 'KeyL');
  await next(page, 'saveScreen', at);
  await waitingForKey(page);
  at = await eventCount(page);
  await hold(page, 'Digit1');
  await next(page, 'saved', at);
  await sleep(300);

  // The slot downloaded from the page is the file that the native program
  // writes when it replays the keys the page's game took.
  assert.ok(await toolsClearOfThePicture(page), 'the tools cover the picture');
  await page.evaluate(() => { document.getElementById('tools').open = true; document.getElementById('slot').value = '1'; });
  await page.click('#download');
  await page.screenshot({ path: path.join(work, 'tools.png') });
  keepShots('tools.png');
  const slotFile = path.join(downloads, 'Spiel.T11');
  for (let i = 0; i < 100 && !fs.existsSync(slotFile); i++) await sleep(100);
  assert.ok(fs.existsSync(slotFile), 'Spiel.T11 was downloaded: ' + await page.evaluate(() =>
    JSON.stringify([window.tamrik.slot(1) !== null, document.getElementById('messages').textContent, window.tamrik.events.slice(-3)])));
  const recording = path.join(work, 'recording.txt');
  fs.writeFileSync(recording, await page.evaluate(() => window.tamrik.recording()));
  const nativeSaves = path.join(work, 'native-saves');
  fs.mkdirSync(nativeSaves);
  runNative(['--headless', '--script', recording, '--save-dir', nativeSaves]);
  assert.deepEqual(fs.readFileSync(slotFile), fs.readFileSync(path.join(nativeSaves, 'Spiel.T11')),
                   'the downloaded slot holds the native save bytes');

  // A reload keeps the slot: the load screen reads it back.
  await page.reload({ waitUntil: 'load' });
  await page.evaluate(() => window.tamrik.ready);
  await hold(page, 'Space');
  await next(page, 'menu', 0);
  await waitingForKey(page);
  at = await eventCount(page);
  await hold(page, 'Digit2');
  await next(page, 'loadScreen', at);
  await waitingForKey(page);
  at = await eventCount(page);
  await hold(page, 'Digit1');
  await next(page, 'loaded', at);
  await next(page, 'roomStart', at);

  // Esc: the question; J: back to the menu; 4: the end.
  at = await eventCount(page);
  await hold(page, 'Escape');
  await next(page, 'question', at);
  await waitingForKey(page);
  at = await eventCount(page);
  await hold(page, 'KeyJ');
  await next(page, 'menu', at);
  await waitingForKey(page);
  at = await eventCount(page);
  await hold(page, 'Digit4');
  await next(page, 'exit', at);
  // The page says the program ended; any key starts it again at the title.
  await page.waitForFunction(() => !document.getElementById('note').hidden, { timeout: 10000 });
  at = await eventCount(page);
  await hold(page, 'Space');
  await next(page, 'title', at);
  await context.close();
});

test('the language chosen in the panel: the game speaks it from its next screen, after a reload too, and headless runs only when asked', async () => {
  // The native pictures of the menu in both languages and of the English help page.
  const script = path.join(work, 'menu.txt');
  fs.writeFileSync(script, '0 tap space\n100 tap 3\n');
  runNative(['--headless', '--script', script, '--shot-event', `menu:${work}/menu-de.png`]);
  runNative(['--headless', '--language', 'en', '--script', script, '--shot-event', `menu:${work}/menu-en.png`,
             '--shot-event', `help1:${work}/help1-en.png`]);
  const context = await browser.createBrowserContext();
  const page = await openPage(context);
  // Back to the menu through the help pages: the menu is drawn anew.
  const menuAgain = async () => {
    let at = await eventCount(page);
    await hold(page, 'Digit3');
    await next(page, 'help1', at);
    await waitingForKey(page);
    const help = await canvasPixels(page);
    for (const screen of ['help2', 'menu']) {
      at = await eventCount(page);
      await hold(page, 'Space');
      await next(page, screen, at);
      await waitingForKey(page);
    }
    return help;
  };
  const firstMenu = async () => {
    await hold(page, 'Space');
    await next(page, 'menu', 0);
    await waitingForKey(page);
    return canvasPixels(page);
  };
  const choose = async code => {
    await page.evaluate(() => { document.getElementById('tools').open = true; });
    await page.select('#language', code);
  };

  assertSamePicture(await firstMenu(), `${work}/menu-de.png`, 'German, the first visit\'s menu');
  await choose('en');
  assert.equal(await page.$eval('#download', b => b.textContent), 'Download', 'the panel speaks English');
  assertSamePicture(await menuAgain(), `${work}/help1-en.png`, 'English help page');
  assertSamePicture(await canvasPixels(page), `${work}/menu-en.png`, 'English menu');

  // Headless runs stay German unless asked: "Y" answers the question only in English.
  const question = '0 tap space\n50 tap 1\n300 tap esc\n320 tap y\n400 tap 4\n';
  const dir = tempDir();
  fs.writeFileSync(path.join(dir, 'script.txt'), question);
  const nativeTrace = extra => {
    runNative(['--headless', ...extra, '--script', 'script.txt', '--trace', 'trace.jsonl'], { cwd: dir });
    return fs.readFileSync(path.join(dir, 'trace.jsonl'), 'utf8');
  };
  const german = nativeTrace([]), english = nativeTrace(['--language', 'en']);
  fs.rmSync(dir, { recursive: true, force: true });
  assert.notEqual(german, english, 'the question answers to the language');
  for (const [language, expected] of [[undefined, german], ['de', german], ['en', english]])
    assert.equal(await page.evaluate((s, l) => window.tamrik.headless(s, { language: l }), question, language), expected,
                 `the page's headless trace with language ${language}`);

  // A reload keeps the choice.
  await page.reload({ waitUntil: 'load' });
  await page.evaluate(() => window.tamrik.ready);
  assert.equal(await page.$eval('#language', s => s.value), 'en');
  assertSamePicture(await firstMenu(), `${work}/menu-en.png`, 'English menu after a reload');

  // Back to German, kept as well.
  await choose('de');
  await menuAgain();
  assertSamePicture(await canvasPixels(page), `${work}/menu-de.png`, 'German menu again');
  await page.reload({ waitUntil: 'load' });
  await page.evaluate(() => window.tamrik.ready);
  assertSamePicture(await firstMenu(), `${work}/menu-de.png`, 'German menu after a reload');
  assert.equal(await page.$eval('#download', b => b.textContent), 'Herunterladen');
  await context.close();
});

test('on a touch screen the pad plays: the menu keys, then the jump button makes the figure jump', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPhone(context);
  const touch = selector => touchButton(page, selector, 200, 0);
  await next(page, 'menu', 0);
  await waitingForKey(page);
  await page.screenshot({ path: path.join(work, 'touch-menu.png') });
  await page.evaluate(() => window.tamrik.watch(true));
  let at = await eventCount(page);
  await touch('#keys button[data-scan="2"]');  // "1": a new game
  await next(page, 'roomStart', at);
  // The figure falls into the room first; it jumps from the ground.
  await page.waitForFunction(() => { const f = window.tamrik.frames.at(-1); return f && JSON.parse(f).wasGrounded === 1; },
                             { timeout: 30000 });
  await page.screenshot({ path: path.join(work, 'touch-play.png') });
  assert.ok(await toolsClearOfThePicture(page), 'the tools cover the picture on a phone held sideways');
  const before = (await frames(page)).at(-1);
  await touch('#jumps button[data-scan="57"]');
  await sleep(600);
  const after = (await frames(page)).filter(f => f.frame > before.frame);
  keepShots('touch-menu.png', 'touch-play.png');
  assert.ok(after.some(f => f.jumping), 'the figure jumped');
  assert.ok(after.some(f => f.playerY < before.playerY), 'the figure rose');
  // Portrait: the picture and the pad both fit.
  await page.setViewport({ width: 390, height: 844, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
  await sleep(300);
  await page.screenshot({ path: path.join(work, 'touch-portrait.png') });
  const fits = await page.evaluate(() => [...document.querySelectorAll('#view, #pad button')]
    .filter(e => e.getClientRects().length)
    .every(e => { const r = e.getBoundingClientRect(); return r.left >= 0 && r.top >= 0 && r.right <= innerWidth + 0.5 && r.bottom <= innerHeight + 0.5; }));
  assert.ok(fits, 'picture and pad fit a portrait phone');
  assert.ok(await toolsClearOfThePicture(page), 'the tools cover the picture on a phone held upright');
  keepShots('touch-portrait.png');
  await context.close();
});

test('after one visit the page loads and plays with no network', async () => {
  const own = await serve(site);
  const context = await browser.createBrowserContext();
  const page = await openPage(context, { url: own.url });
  await page.evaluate(async () => { await navigator.serviceWorker.ready; });
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
  await own.close();
  for (const url of [own.url, own.url + 'index.html']) {
    await page.goto(url, { waitUntil: 'load' });
    await page.evaluate(() => window.tamrik.ready);
    await hold(page, 'Space');
    await next(page, 'menu', 0);
    await waitingForKey(page);
    const at = await eventCount(page);
    await hold(page, 'Digit3');
    await next(page, 'help1', at);
  }
  await context.close();
});

test('the page\'s headless runs write the native traces and messages, while the game waits', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context);
  await next(page, 'menu', 0);
  await waitingForKey(page);
  const world = runNative(['--dump-world']);
  const cases = [
    { name: 'the winning demo', script: fs.readFileSync(path.join(root, 'demos/complete.txt'), 'utf8') },
    { name: 'a short game in a given world with a seed', script: '0 tap space\n50 tap 1\n200 down right\n260 up right\n300 tap esc\n320 tap j\n400 tap 4\n',
      world, seed: 7 },
  ];
  for (const c of cases) {
    const native = headlessNatively(c), shown = await headlessOnThePage(page, c);
    assert.ok(native.trace.length > 1000, `${c.name}: the native trace has lines`);
    assert.equal(shown.trace, native.trace, `${c.name}: the page's trace is the native one`);
  }
  // A bad script or world is refused with the command line's message.
  const bad = [
    { name: 'a script line without a key', script: '0 tap space\n10 tap\n' },
    { name: 'a world that is not one', script: '0 tap 4\n', world: Buffer.from('10, 5\r') },
  ];
  for (const c of bad) {
    const native = headlessNatively(c), shown = await headlessOnThePage(page, c);
    assert.match(native.message, /^tamrik: /, `${c.name}: the native program refuses it`);
    assert.equal(shown.message, native.message, `${c.name}: the page's message`);
  }
  // The page writes no picture files, and says so as a failed write does.
  const atlas = await page.evaluate(() => window.tamrik.run(['--atlas', 'rooms.png']));
  assert.deepEqual(atlas, { status: 2, errors: 'tamrik: rooms.png: the web page writes no picture files\n' });
  // The game went on waiting at its menu all the while, and still takes keys.
  const at = await eventCount(page);
  await hold(page, 'Digit3');
  await next(page, 'help1', at);
  await context.close();
});

// The stored traces of tests/traces/cases.txt whose options the page's
// headless runs take (a world, a language): the page writes them byte for byte.
test('the page\'s headless runs write the stored traces', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context);
  const cases = fs.readFileSync(path.join(root, 'tests/traces/cases.txt'), 'utf8').split('\n')
    .map(l => l.trim().split(/\s+/)).filter(w => w[0] && !w[0].startsWith('#'));
  let compared = 0;
  for (const [name, script, ...options] of cases) {
    const c = { script: fs.readFileSync(path.join(root, script), 'utf8') };
    let taken = true;
    for (let i = 0; i < options.length; i += 2) {
      if (options[i] === '--world') c.world = [...fs.readFileSync(path.join(root, options[i + 1]))];
      else if (options[i] === '--language') c.language = options[i + 1];
      else taken = false;
    }
    if (!taken) continue;
    const shown = await page.evaluate(async (s, w, language) => {
      try { return { trace: await window.tamrik.headless(s, { world: w ? new Uint8Array(w) : undefined, language }) }; }
      catch (e) { return { message: e.message }; }
    }, c.script, c.world || null, c.language || null);
    const stored = fs.readFileSync(path.join(root, 'tests/traces/expected', name + '.trace'), 'utf8');
    assert.equal(shown.message, undefined, `${name}: the page refused the run`);
    assert.ok(shown.trace === stored, `${name}: the page's trace is not the stored one`);
    compared++;
  }
  assert.ok(compared > 0, "no stored trace has options the page takes");
  await context.close();
});

test('a slot file and a world text from disk: checked, refused with the reason, or taken', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context);
  await next(page, 'menu', 0);
  // A native save file goes into slot 2 and loads there.
  const dir = tempDir();
  fs.writeFileSync(path.join(dir, 's.txt'), '0 tap space\n50 tap 1\n200 down k\n200 down l\n204 up k\n204 up l\n210 tap 2\n');
  runNative(['--headless', '--script', path.join(dir, 's.txt'), '--save-dir', dir]);
  const saved = fs.readFileSync(path.join(dir, 'Spiel.T12'));
  assert.equal(await page.evaluate((b) => window.tamrik.putSlot(2, new Uint8Array(b)), [...saved]), '');
  assert.deepEqual(Buffer.from(await page.evaluate(() => [...window.tamrik.slot(2)])), saved);
  const refused = await page.evaluate(() => window.tamrik.putSlot(3, new TextEncoder().encode('no game\r\n')));
  assert.match(refused, /^Spiel\.T13: /);
  assert.equal(await page.evaluate(() => window.tamrik.slot(3)), null, 'a refused file leaves the slot empty');
  // A broken world is refused with --world's message; a good one restarts the game in it.
  const broken = Buffer.from(runNative(['--dump-world']).toString('latin1').replace('10, 5', '10, 6'), 'latin1');
  fs.writeFileSync(path.join(dir, 'broken.txt'), broken);
  let message = '';
  try { runNative(['--headless', '--script', path.join(dir, 's.txt'), '--world', 'broken.txt'], { cwd: dir, stdio: ['ignore', 'pipe', 'pipe'] }); }
  catch (e) { message = e.stderr.toString().trim(); }
  assert.match(message, /^tamrik: broken\.txt:/);
  assert.equal(await page.evaluate(b => window.tamrik.openWorld('broken.txt', new Uint8Array(b)), [...broken]), message);
  const at = await eventCount(page);
  assert.equal(await page.evaluate(b => window.tamrik.openWorld('good.txt', new Uint8Array(b)), [...runNative(['--dump-world'])]), '');
  await next(page, 'title', at);
  fs.rmSync(dir, { recursive: true, force: true });
  await context.close();
});

test('a world opened while a game plays gives up that game: every new start plays, and twenty leave nothing behind', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context);
  const world = [...runNative(['--dump-world'])];
  const open = async () => {
    const at = await eventCount(page);
    assert.equal(await page.evaluate(b => window.tamrik.openWorld('good.txt', new Uint8Array(b)), world), '');
    await next(page, 'title', at);
  };
  // From the title, then from the middle of a game, twice each way.
  const play = async () => {
    let at = await eventCount(page);
    await hold(page, 'Space');
    await next(page, 'menu', at);
    await waitingForKey(page);
    at = await eventCount(page);
    await hold(page, 'Digit1');
    await next(page, 'roomStart', at);
    await page.keyboard.down('ArrowRight');
    await sleep(400);
    await page.keyboard.up('ArrowRight');
  };
  await next(page, 'title', 0);
  for (let i = 0; i < 2; i++) { await open(); await play(); await open(); }
  const before = await page.evaluate(() => window.tamrik.heapInUse());
  for (let i = 0; i < 10; i++) { await play(); await open(); await open(); }
  const after = await page.evaluate(() => window.tamrik.heapInUse());
  assert.ok(after - before < 32 * 1024, `twenty new starts keep ${after - before} more bytes (${before} before)`);
  // The game after them plays as the first did.
  await play();
  assert.ok((await eventsSince(page, 0)).includes('roomStart'));
  await context.close();
});

test('a game saved by an earlier build, in the browser store as its file system kept it, is listed and loads', async () => {
  const dir = tempDir();
  fs.writeFileSync(path.join(dir, 's.txt'), '0 tap space\n50 tap 1\n200 down k\n200 down l\n204 up k\n204 up l\n210 tap 2\n');
  runNative(['--headless', '--script', path.join(dir, 's.txt'), '--save-dir', dir]);
  const saved = fs.readFileSync(path.join(dir, 'Spiel.T12'));
  fs.rmSync(dir, { recursive: true, force: true });
  const context = await browser.createBrowserContext();
  const page = await openPage(context);
  await page.evaluate(() => window.tamrik.ready);
  // The record as the runtime's IDBFS wrote it: database "/saves", store
  // FILE_DATA with its timestamp index, the file's path as the key.
  await page.evaluate(bytes => new Promise((resolve, reject) => {
    const request = indexedDB.open('/saves', 21);
    request.onupgradeneeded = () => {
      const s = request.result.createObjectStore('FILE_DATA');
      s.createIndex('timestamp', 'timestamp', { unique: false });
    };
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const t = request.result.transaction(['FILE_DATA'], 'readwrite');
      t.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33188, contents: new Uint8Array(bytes) }, '/saves/Spiel.T12');
      t.oncomplete = () => { request.result.close(); resolve(); };
      t.onerror = () => reject(t.error);
    };
  }), [...saved]);
  await page.reload({ waitUntil: 'load' });
  await page.evaluate(() => window.tamrik.ready);
  assert.deepEqual(Buffer.from(await page.evaluate(() => [...window.tamrik.slot(2)])), saved);
  assert.match(await page.$eval('#slot option[value="2"]', o => o.textContent), /^2: \d+ Punkte, Raum \d+\/\d+$/);
  await hold(page, 'Space');
  await next(page, 'menu', 0);
  await waitingForKey(page);
  let at = await eventCount(page);
  await hold(page, 'Digit2');
  await next(page, 'loadScreen', at);
  await waitingForKey(page);
  at = await eventCount(page);
  await hold(page, 'Digit2');
  await next(page, 'loaded', at);
  await next(page, 'roomStart', at);
  await context.close();
});

test('the one-file page plays when opened from disk', async () => {
  const single = path.join(path.dirname(site), 'tamrik.html');
  const context = await browser.createBrowserContext();
  const page = await openPage(context, { url: 'file://' + single });
  await hold(page, 'Space');
  await next(page, 'menu', 0);
  await waitingForKey(page);
  const at = await eventCount(page);
  await hold(page, 'Digit3');
  await next(page, 'help1', at);
  await context.close();
});

// A new game from the title: Space, then "1"; resolves once the room is drawn.
async function startGame(page) {
  await hold(page, 'Space');
  await next(page, 'menu', 0);
  await waitingForKey(page);
  const at = await eventCount(page);
  await hold(page, 'Digit1');
  await next(page, 'roomStart', at);
  await sleep(300);
}
async function eventsSince(page, at) { return page.evaluate(a => window.tamrik.events.slice(a).map(e => e.name), at); }
async function panelMessage(page) {
  return page.$eval('#messages', m => ({ text: m.textContent, error: getComputedStyle(m).color === 'rgb(255, 85, 85)' }));
}

test('without a browser store, or with one that throws, the game plays and a save that is not kept is a failed save', async () => {
  const cases = [
    { name: 'no IndexedDB', noStore: true, setup: () => Object.defineProperty(window, 'indexedDB', { get: () => undefined, configurable: true }),
      message: /bewahrt keine Spielstände/ },
    { name: 'IndexedDB that throws on writing', noStore: false,
      setup: () => { IDBObjectStore.prototype.put = function () { throw new DOMException('the disk is full', 'QuotaExceededError'); }; },
      message: /nicht aufbewahrt: .*disk is full/ },
    { name: 'IndexedDB whose write request fails', noStore: false,
      setup: () => {
        const put = IDBObjectStore.prototype.put;
        IDBObjectStore.prototype.put = function (...args) {
          const request = put.apply(this, args);
          request.dispatchEvent(new Event('error', { bubbles: true, cancelable: true }));
          return request;
        };
      },
      message: /nicht aufbewahrt: .*could not write/ },
  ];
  for (const c of cases) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', e => errors.push(e.message));
    await page.evaluateOnNewDocument(c.setup);
    await page.setViewport({ width: 960, height: 720 });
    await page.goto(server.url, { waitUntil: 'load' });
    await page.evaluate(() => window.tamrik.ready);
    await startGame(page);
    if (c.noStore) assert.match((await panelMessage(page)).text, c.message, `${c.name}: the panel says saves are not kept`);
    let at = await eventCount(page);
    await hold(page, 'KeyK', 'KeyL');
    await next(page, 'saveScreen', at);
    await waitingForKey(page);
    at = await eventCount(page);
    await hold(page, 'Digit1');
    await sleep(2800);  // the save screen shows that nothing was saved, then play goes on
    assert.ok(!(await eventsSince(page, at)).includes('saved'), `${c.name}: the game says the save was made`);
    assert.equal(await page.evaluate(() => window.tamrik.slot(1)), null, `${c.name}: the slot holds a game the browser did not keep`);
    assert.match((await panelMessage(page)).text, c.message, `${c.name}: the panel's message`);
    at = await eventCount(page);
    await hold(page, 'Escape');
    await next(page, 'question', at);
    assert.deepEqual(errors, [], `${c.name}: errors on the page`);
    await context.close();
  }
});

test('the panel by keyboard and mouse: Tab reaches every control, Esc closes it, the keys go back to the game, a game is ended only when asked', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context);
  const dialogs = [];
  let accept = false;
  page.on('dialog', d => { dialogs.push(d.message()); if (accept) d.accept(); else d.dismiss(); });
  await page.evaluate(() => window.tamrik.watch(true));
  await startGame(page);
  const walksRight = async () => {
    const from = (await frames(page)).at(-1).frame;
    await page.keyboard.down('ArrowRight');
    await sleep(500);
    await page.keyboard.up('ArrowRight');
    await sleep(200);
    return (await frames(page)).some(f => f.frame > from && f.moveCommand === 'right');
  };
  const focused = () => page.evaluate(() => { const e = document.activeElement; return e === document.body ? 'body' : (e.id || e.tagName); });

  // A click on "Built-in world" in a game: the player is asked; no: the game goes on and takes the keys.
  let at = await eventCount(page);
  await page.click('#tools summary');
  await page.click('#builtin');
  assert.equal(dialogs.length, 1, 'the player is asked before the game is thrown away');
  assert.equal(await focused(), 'body', 'the panel keeps the focus after a click');
  // The question took the focus from the page for a moment, which pauses the
  // game; the blur may come a little later: let it, then a key goes on.
  await sleep(500);
  await hold(page, 'Space');
  assert.ok(await walksRight(), 'the game takes the keys after a click in the panel');
  assert.ok(!(await eventsSince(page, at)).includes('title'), 'a panel action restarted the game');

  // Tab goes through the panel's controls, the file buttons among them; Esc closes it.
  await page.evaluate(() => { document.getElementById('tools').open = false; document.activeElement.blur(); });
  const seen = [];
  for (let i = 0; i < 9; i++) {
    await page.keyboard.press('Tab');
    seen.push(await focused());
    if (seen.length === 1) { await page.keyboard.press('Enter'); }
  }
  assert.equal(seen[0], 'SUMMARY');
  for (const id of ['language', 'keycard', 'slot', 'download', 'uploadButton', 'worldButton', 'builtin'])
    assert.ok(seen.includes(id), `Tab reaches #${id}: ${seen}`);
  assert.ok(await page.$eval('#tools', t => t.open), 'Enter on the summary opens the panel');
  at = await eventCount(page);
  await page.keyboard.press('Escape');
  assert.equal(await page.$eval('#tools', t => t.open), false, 'Esc closes the panel');
  assert.equal(await focused(), 'body', 'Esc gives the keys back');
  assert.ok(await walksRight(), 'the game takes the keys after Esc');
  assert.ok(!(await eventsSince(page, at)).includes('question'), 'the Esc that closed the panel reached the game');

  // Yes: the game starts again in the built-in world.
  accept = true;
  at = await eventCount(page);
  await page.click('#tools summary');
  await page.click('#builtin');
  await next(page, 'title', at);
  assert.equal(dialogs.length, 2);
  await context.close();
});

test('on a touch screen the first tap after a screen change counts: "1" starts a game, K+L, "1" saves', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPhone(context);
  const touch = selector => touchButton(page, selector, 250, 100);
  await next(page, 'menu', 0);
  await waitingForKey(page);
  let at = await eventCount(page);
  await touch('#keys button[data-scan="2"]');
  await next(page, 'roomStart', at);
  await sleep(300);
  at = await eventCount(page);
  await touch('#extras button[data-scan="37,38"]');
  await next(page, 'saveScreen', at);
  await waitingForKey(page);
  at = await eventCount(page);
  await touch('#keys button[data-scan="2"]');
  await sleep(1000);
  assert.ok((await eventsSince(page, at)).includes('saved'), 'the first tap of "1" on the save screen saved');
  await context.close();
});

test('the panel speaks the page\'s language, names the file picked, asks before a slot with a game is replaced, and lists the slots', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context);
  const dialogs = [];
  page.on('dialog', d => { dialogs.push(d.message()); d.accept(); });
  await next(page, 'menu', 0);
  const dir = tempDir();
  const world = runNative(['--dump-world']);
  fs.writeFileSync(path.join(dir, 'kaputt.txt'), Buffer.from(world.toString('latin1').replace('10, 5', '10, 6'), 'latin1'));
  fs.writeFileSync(path.join(dir, 'meine-welt.txt'), world);
  fs.writeFileSync(path.join(dir, 's.txt'), '0 tap space\n50 tap 1\n200 down k\n200 down l\n204 up k\n204 up l\n210 tap 2\n');
  runNative(['--headless', '--script', path.join(dir, 's.txt'), '--save-dir', dir]);
  fs.copyFileSync(path.join(dir, 'Spiel.T12'), path.join(dir, 'mein-spiel.sav'));
  fs.writeFileSync(path.join(dir, 'notiz.txt'), 'no game\r\n');
  const pick = async (input, file) => {
    await page.evaluate(() => { document.getElementById('messages').textContent = ''; });
    await (await page.$(input)).uploadFile(path.join(dir, file));
    await page.waitForFunction(() => document.getElementById('messages').textContent !== '', { timeout: 10000 });
    return panelMessage(page);
  };
  const cases = [
    { input: '#world', file: 'kaputt.txt', text: /^kaputt\.txt ist keine Welt: Zeile \d+/, error: true },
    { input: '#upload', file: 'notiz.txt', text: /^notiz\.txt ist kein Spielstand: /, error: true },
    { input: '#upload', file: 'mein-spiel.sav', text: /^mein-spiel\.sav liegt jetzt in Slot 1\.$/, error: false },
    { input: '#world', file: 'meine-welt.txt', text: /^Die Welt meine-welt\.txt wird gespielt\.$/, error: false },
  ];
  for (const c of cases) {
    const shown = await pick(c.input, c.file);
    assert.match(shown.text, c.text, c.file);
    assert.equal(shown.error, c.error, `${c.file}: red is for errors only`);
  }
  assert.deepEqual(dialogs, [], 'no question where nothing is lost');
  const slots = await page.$$eval('#slot option', o => o.map(x => x.textContent));
  assert.match(slots[0], /^1: \d+ Punkte, Raum \d+\/\d+$/);
  assert.deepEqual(slots.slice(1), ['2: leer', '3: leer']);
  await pick('#upload', 'mein-spiel.sav');
  assert.equal(dialogs.length, 1, 'the player is asked before a slot with a game is replaced');
  fs.rmSync(dir, { recursive: true, force: true });

  // "4": the menu is gone, the note stands in a dark picture, at every size.
  let at = await eventCount(page);
  await hold(page, 'Space');
  await next(page, 'menu', at);
  await waitingForKey(page);
  at = await eventCount(page);
  await hold(page, 'Digit4');
  await next(page, 'exit', at);
  await page.waitForFunction(() => !document.getElementById('note').hidden, { timeout: 10000 });
  const lit = () => page.evaluate(() => {
    const v = document.getElementById('view'), d = v.getContext('2d').getImageData(0, 0, v.width, v.height).data;
    let n = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i] | d[i + 1] | d[i + 2]) n++;
    return n;
  });
  assert.equal(await lit(), 0, 'the menu stays in the picture after the end');
  await page.setViewport({ width: 800, height: 640 });
  await sleep(300);
  assert.equal(await lit(), 0, 'the menu comes back at a new size after the end');
  await context.close();
});

test('a second build served after the first is kept: the next load comes up with the new build whole', async () => {
  // Build B: the same site with another page script, so every file's version differs.
  const dir = tempDir(), webB = path.join(dir, 'web'), siteB = path.join(dir, 'site');
  fs.cpSync(path.join(root, 'web'), webB, { recursive: true });
  fs.appendFileSync(path.join(webB, 'page.js'), 'window.tamrikBuild = \'second\';\n');
  execFileSync(process.execPath, ['--no-experimental-fetch', path.join(root, 'tools/web/make-site.js'),
    path.join(root, 'build-web/cmake'), webB, siteB, path.join(dir, 'single.html')], { stdio: 'ignore' });
  const cacheOf = folder => /const CACHE = '([^']+)'/.exec(fs.readFileSync(path.join(folder, 'sw.js'), 'utf8'))[1];
  const digest = folder => Object.fromEntries(fs.readdirSync(folder).map(f =>
    [f, require('crypto').createHash('sha256').update(fs.readFileSync(path.join(folder, f))).digest('hex')]));
  // Files the browser may keep a day without asking: the old build sits in its HTTP cache.
  const own = await serve(site, { maxAge: 86400 });
  const context = await browser.createBrowserContext();
  const page = await openPage(context, { url: own.url });
  await page.evaluate(async () => { await navigator.serviceWorker.ready; });
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
  own.setFolder(siteB);
  await page.reload({ waitUntil: 'load' });
  await page.evaluate(() => navigator.serviceWorker.getRegistration().then(r => r.update()));
  await page.waitForFunction(async name => (await caches.keys()).includes(name) &&
    navigator.serviceWorker.controller && navigator.serviceWorker.controller.state === 'activated' &&
    (await navigator.serviceWorker.getRegistration()).active.scriptURL && !(await navigator.serviceWorker.getRegistration()).installing,
  { timeout: 30000, polling: 200 }, cacheOf(siteB));
  await sleep(500);
  await page.reload({ waitUntil: 'load' });
  await page.evaluate(() => window.tamrik.ready);
  await next(page, 'menu', 0);
  // What the page loaded, and what the new build's cache holds, are build B's files.
  const shown = await page.evaluate(async name => {
    const hex = b => [...new Uint8Array(b)].map(x => x.toString(16).padStart(2, '0')).join('');
    const cache = await caches.open(name), out = {};
    for (const request of await cache.keys()) {
      const file = new URL(request.url).pathname.slice(1) || 'index.html';
      out[file] = hex(await crypto.subtle.digest('SHA-256', await (await cache.match(request)).arrayBuffer()));
    }
    const loaded = performance.getEntriesByType('resource').map(e => new URL(e.name).pathname.slice(1) + new URL(e.name).search);
    return { out, loaded, page: await (await fetch(document.querySelector('script[src^="page.js"]').src)).text() };
  }, cacheOf(siteB));
  const expected = digest(siteB);
  for (const [file, sum] of Object.entries(shown.out))
    assert.equal(sum, expected[file], `the new build's cache holds another build's ${file}`);
  assert.ok(shown.page.includes('tamrikBuild="second"'), 'the page runs the new build\'s page.js');
  assert.equal(await page.evaluate(() => window.tamrikBuild), 'second', 'the page runs the new build\'s page.js');
  const version = cacheOf(siteB).replace('tamrik-', '');
  for (const f of ['page.js', 'tamrik.js', 'tamrik.wasm'])
    assert.ok(shown.loaded.includes(`${f}?v=${version}`), `${f} of the new build was loaded: ${shown.loaded}`);
  await context.close();
  await own.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

test('a game recorded in the English page replays natively as it was played, by the replay line of the recording', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context);
  await page.evaluate(() => window.tamrik.chooseLanguage('en'));
  await page.reload({ waitUntil: 'load' });
  await page.evaluate(() => window.tamrik.ready);
  await startGame(page);
  // Esc, then "Y": the English question's yes, back at the menu.
  let at = await eventCount(page);
  await hold(page, 'Escape');
  await next(page, 'question', at);
  await waitingForKey(page);
  at = await eventCount(page);
  await hold(page, 'KeyY');
  await next(page, 'menu', at);
  await waitingForKey(page);
  const shown = await page.evaluate(() => window.tamrik.events.map(e => e.name));
  const recording = await page.evaluate(() => window.tamrik.recording());
  await context.close();
  const replay = /^# Replay: tamrik (.*)$/m.exec(recording);
  assert.ok(replay, 'the recording says how to replay it');
  const dir = tempDir();
  fs.writeFileSync(path.join(dir, 'keys.txt'), recording);
  const args = replay[1].trim().split(/\s+/).map(a => (a === 'FILE' ? 'keys.txt' : a));
  runNative([...args, '--trace', 'trace.jsonl'], { cwd: dir });
  const replayed = fs.readFileSync(path.join(dir, 'trace.jsonl'), 'utf8').split('\n').filter(Boolean)
    .map(l => JSON.parse(l)).filter(l => l.event).map(l => l.event);
  fs.rmSync(dir, { recursive: true, force: true });
  assert.deepEqual(replayed.slice(0, shown.length), shown, 'the native replay reaches the page\'s screens');
});

test('the picture on the screen is the canvas pixel for pixel at device pixel ratios 1, 1.25, 2 and 3', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context);
  await hold(page, 'Space');
  await next(page, 'menu', 0);
  await waitingForKey(page);
  for (const [dpr, width, height] of [[1, 960, 720], [1.25, 957, 701], [2, 844, 390], [3, 390, 844]]) {
    await page.setViewport({ width, height, deviceScaleFactor: dpr });
    await sleep(400);
    const view = await page.evaluate(() => {
      const v = document.getElementById('view'), r = v.getBoundingClientRect();
      return { left: r.left, top: r.top, width: v.width, height: v.height,
               pixels: [...v.getContext('2d').getImageData(0, 0, v.width, v.height).data] };
    });
    const file = path.join(work, `dpr-${dpr}.png`);
    await page.screenshot({ path: file });
    const shot = readPng(file);
    const x0 = Math.round(view.left * dpr), y0 = Math.round(view.top * dpr);
    let differ = 0;
    for (let y = 0; y < view.height; y++)
      for (let x = 0; x < view.width; x++) {
        const i = (y * view.width + x) * 4;
        const want = (view.pixels[i] << 16) | (view.pixels[i + 1] << 8) | view.pixels[i + 2];
        if (shot.pixels[(y0 + y) * shot.width + x0 + x] !== want) differ++;
      }
    assert.equal(differ, 0, `DPR ${dpr} at ${width} x ${height} (${JSON.stringify([view.left, view.top, view.width, view.height, shot.width, shot.height])}): ${differ} of ${view.width * view.height} pixels differ from the canvas`);
  }
  await context.close();
});

test('the touch pad: every button at least 44 px, the keys of play at the thumbs, held sideways and upright, zoom allowed, labels in the page\'s language', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPhone(context);
  await startGame(page);
  const buttons = () => page.evaluate(() => [...document.querySelectorAll('#pad button')].filter(b => b.getClientRects().length)
    .map(b => { const r = b.getBoundingClientRect(); return { text: b.textContent, cluster: b.parentElement.id, label: b.getAttribute('aria-label'),
                                                               left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height }; }));
  for (const [width, height] of [[844, 390], [390, 844]]) {
    await page.setViewport({ width, height, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
    await sleep(400);
    const shown = await buttons();
    assert.ok(shown.length >= 8, `${width} x ${height}: the pad shows its buttons`);
    for (const b of shown) assert.ok(b.width >= 44 && b.height >= 44, `${width} x ${height}: ${b.text} is ${b.width} x ${b.height}`);
    const play = shown.filter(b => b.cluster === 'move' || b.cluster === 'jumps'), extras = shown.filter(b => b.cluster === 'extras');
    if (width > height) {
      assert.ok(play.filter(b => b.cluster === 'move').every(b => b.right < 140), `sideways: the arrows at the left edge: ${play.map(b => b.right)}`);
      assert.ok(play.filter(b => b.cluster === 'jumps').every(b => b.left > width - 140), 'sideways: the jumps at the right edge');
    } else {
      assert.ok(play.every(b => b.bottom > height * 0.8), `upright: the keys of play at the bottom: ${play.map(b => b.bottom)}`);
      assert.ok(extras.every(e => play.every(b => e.bottom <= b.top)), 'upright: Esc, P and K+L above the keys of play');
    }
    assert.ok(!(await toolsClearOfThePicture(page)) === false, `${width} x ${height}: the tools cover the picture`);
  }
  const labels = (await buttons()).map(b => b.label).filter(Boolean);
  assert.ok(labels.includes('Sprung') && !labels.includes('jump'), `German labels in the German page: ${labels}`);
  assert.doesNotMatch(await page.$eval('meta[name=viewport]', m => m.content), /user-scalable=no|maximum-scale/);
  await context.close();
});

test('the closed panel line takes no height from the picture where it lies beside it', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context, { viewport: { width: 1600, height: 720 } });
  const rect = await page.evaluate(() => { const r = document.getElementById('view').getBoundingClientRect(); return { top: r.top, height: r.height }; });
  assert.equal(rect.height, 720, 'the picture has the whole height of a wide window');
  assert.ok(await toolsClearOfThePicture(page), 'the tools cover the picture');
  await context.close();
});

// The key card: the panel's button shows it over the picture, F1 hides it
// again; the game's 320 x 200 picture stays as the game drew it.
test('the key card opens from the panel and lies over the picture, never in it', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context);
  await next(page, 'menu', 0);
  await waitingForKey(page);
  const screenBefore = await canvasPixels(page);
  const viewPixels = () => page.evaluate(() => {
    const v = document.getElementById('view');
    const d = v.getContext('2d').getImageData(0, 0, v.width, v.height).data;
    let sum = 0;
    for (let i = 0; i < d.length; i += 97) sum = (sum * 31 + d[i]) >>> 0;
    return sum;
  });
  const viewBefore = await viewPixels();
  await page.click('#tools summary');
  await page.click('#keycard');
  await page.waitForFunction(() => window.tamrik.keyCardShown, { timeout: 5000 });
  await page.waitForFunction(before => {
    const v = document.getElementById('view');
    const d = v.getContext('2d').getImageData(0, 0, v.width, v.height).data;
    let sum = 0;
    for (let i = 0; i < d.length; i += 97) sum = (sum * 31 + d[i]) >>> 0;
    return sum !== before;
  }, { timeout: 5000 }, viewBefore);
  assert.deepEqual(await canvasPixels(page), screenBefore, 'the game\'s picture is unchanged under the card');
  await page.keyboard.press('F1');
  await page.waitForFunction(() => !window.tamrik.keyCardShown, { timeout: 5000 });
  await context.close();
});

// The keys of play chosen in the panel, as the settings file names them: they
// count at once, stay after a reload, and a line that is no setting is told.
test('the keys of play chosen in the panel count, stay after a reload, and a bad line is told', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context);
  await next(page, 'menu', 0);
  await page.click('#tools summary');
  await page.click('#keySettings summary');
  await page.waitForFunction(() => document.getElementById('keyText').value.includes('key.jump'));
  await page.$eval('#keyText', t => { t.value = 'key.jump = w\nkey.nothing = q\n'; });
  await page.click('#keyApply');
  assert.match(await page.$eval('#messages', m => m.textContent), /nothing/, 'the bad line is told');
  assert.match(await page.$eval('#keyText', t => t.value), /^key\.jump = w$/m, 'the jump is on W now');
  await page.reload({ waitUntil: 'load' });
  await page.evaluate(() => window.tamrik.ready);
  const kept = await page.evaluate(() => Module.UTF8ToString(Module._tamrik_key_settings()));
  assert.match(kept, /^key\.jump = w$/m, 'the chosen keys stay after a reload');
  await page.click('#tools summary');
  await page.click('#keySettings summary');
  await page.click('#keyDefaults');
  const defaults = await page.evaluate(() => Module.UTF8ToString(Module._tamrik_key_settings()));
  assert.doesNotMatch(defaults, /^key\.jump = w$/m, 'the defaults count again');
  assert.equal(await page.evaluate(() => localStorage.getItem('tamrik.keys')), null);
  await context.close();
});


// Every kind of fault the program's readers find in a world, a saved game or
// the keys of play is said in German in the German page (the reasons come
// from the program in English, as the command line prints them).
test('the German page says every reason a world, a saved game or a key line is refused in German', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context);
  await next(page, 'menu', 0);
  const dir = tempDir();
  const world = runNative(['--dump-world']).toString('latin1');
  const lines = world.replace(/\x1a$/, '').split('\r');
  const withLine = (i, text) => lines.map((l, k) => (k === i ? text : l)).join('\r') + '\x1a';
  const mapRow = 32;  // the first map row of the first room
  fs.writeFileSync(path.join(dir, 's.txt'), '0 tap space\n50 tap 1\n200 down k\n200 down l\n204 up k\n204 up l\n210 tap 2\n');
  runNative(['--headless', '--script', path.join(dir, 's.txt'), '--save-dir', dir]);
  const slot = fs.readFileSync(path.join(dir, 'Spiel.T12'), 'latin1').split('\r\n');
  const withSlotLine = (i, text) => slot.map((l, k) => (k === i ? text : l)).join('\r\n');
  const worlds = [
    ['leer.txt', '', /: die Datei ist leer$/],
    ['kurz.txt', lines.slice(0, 25).join('\r'), /: Zeile 26: der Text endet nach 25 Zeilen; eine Welt hat \d+$/],
    ['lang.txt', lines.join('\r') + '\rnoch eine\r\x1a', /: Zeile \d+: eine Zeile zu viel nach dem letzten Raum$/],
    ['komma.txt', withLine(mapRow, ',' + lines[mapRow].slice(1)), /: Zeile 33, Spalte 1: eine Kartenzeile enthält ein Komma$/],
    ['zitat.txt', withLine(mapRow, '"' + lines[mapRow].slice(1)), /: eine Kartenzeile enthält ein Anführungszeichen$/],
    ['blank.txt', withLine(mapRow, ' ' + lines[mapRow].slice(1)), /: eine Kartenzeile enthält ein Leerzeichen$/],
    ['breit.txt', withLine(mapRow, lines[mapRow].slice(1)), /: Zeile 33: eine Kartenzeile hat 29 Zeichen statt 30$/],
    ['farbe.txt', withLine(0, lines[0].replace(/^\d+/, '16')), /: die Bildfarbe 16 liegt nicht in 0\.\.15$/],
    ['wort.txt', withLine(0, lines[0].replace(/^\d+/, 'rot')), /: 'rot' ist keine ganze Zahl$/],
    ['neun.txt', withLine(0, lines[0].replace(/^\d+, /, '')), /: 10 Zahlen mit Kommas dazwischen erwartet, 9 gefunden$/],
    ['groesse.txt', withLine(30, '10, 6'), /: die Größenzeile muss „10, 5“ lauten$/],
    ['binaer.txt', withLine(mapRow, '\x01' + lines[mapRow].slice(1)), /: Binärdaten \(Byte .+\)$/],
    ['ende.txt', withLine(mapRow, '\x1a' + lines[mapRow].slice(1)), /: das Endezeichen 0x1A steht vor dem Ende$/],
    ['riesig.txt', 'x'.repeat(3 << 20), /: die Datei ist größer als \d+ Bytes$/],
  ];
  const saves = [
    ['wort.sav', withSlotLine(2, 'viel'), /: Zeile 3: 'viel' ist keine Zahl$/],
    ['zwei.sav', withSlotLine(0, '1'), /: Zeile 1: 2 Zahlen erwartet, 1 gefunden$/],
    ['kurz.sav', slot.slice(0, 100).join('\r\n'), /: die Datei endet nach \d+ Zeilen; ein Spielstand hat 910$/],
    ['raum.sav', withSlotLine(0, '11, 1'), /: Zeile 1: der Raum \(11, 1\) ist kein Raum der Welt$/],
    ['stelle.sav', withSlotLine(1, '999, 999'), /: Zeile 2: die Stelle \(999, 999\) liegt außerhalb des Raums$/],
    ['zeile.sav', withSlotLine(10, slot[10].replace(/"/g, '')), /: Zeile 11: eine Raumzeile steht nicht in Anführungszeichen$/],
  ];
  const pick = async (input, name, bytes) => {
    fs.writeFileSync(path.join(dir, name), Buffer.from(bytes, 'latin1'));
    await page.evaluate(() => { document.getElementById('messages').textContent = ''; });
    await (await page.$(input)).uploadFile(path.join(dir, name));
    await page.waitForFunction(() => document.getElementById('messages').textContent !== '', { timeout: 10000 });
    return page.$eval('#messages', m => m.textContent);
  };
  for (const [input, cases, frame] of [['#world', worlds, 'ist keine Welt'], ['#upload', saves, 'ist kein Spielstand']]) {
    for (const [name, bytes, said] of cases) {
      const shown = await pick(input, name, bytes);
      assert.ok(shown.startsWith(`${name} ${frame}: `), shown);
      assert.match(shown, said, name);
    }
  }

  // The keys of play: each line that does not count, with its line, in German.
  await page.evaluate(() => { document.getElementById('tools').open = true; document.getElementById('keySettings').open = true; });
  await page.waitForFunction(() => document.getElementById('keyText').value.includes('key.jump'));
  await page.$eval('#keyText', t => {
    t.value = 'key.nothing = q\nkey.jump = nokey\npad.jump = nobutton\nkey.jump =\nkey.left = f11\nkein Satz\nkey.left = a\nkey.left = b\nkey.right = b\n';
  });
  await page.click('#keyApply');
  const told = (await page.$eval('#messages', m => m.textContent)).split('\n');
  assert.equal(told[0], 'Nicht alle Zeilen gelten:');
  for (const line of [
    /^Zeile 1: unbekannte Handlung in 'key\.nothing': die Handlungen sind .+; nicht übernommen$/,
    /^Zeile 2: key\.jump: keine Taste heißt 'nokey' \(tamrik --write-config - nennt die Namen\); nicht übernommen$/,
    /^Zeile 3: pad\.jump: kein Knopf des Controllers heißt 'nobutton' .*; nicht übernommen$/,
    /^Zeile 4: key\.jump braucht mindestens eine Taste; nicht übernommen$/,
    /^Zeile 5: key\.left: f11 gehört dem Fenster und lässt sich nicht belegen; nicht übernommen$/,
    /^Zeile 6: keine Einstellung: eine Zeile ist „Einstellung = Wert“ oder ein #-Kommentar$/,
    /^Zeile 8: key\.left ist hier noch einmal gesetzt; Zeile 7 gilt nicht mehr$/,
    /^die Taste b ist für left und right gesetzt; beides geschieht$/,
  ]) assert.ok(told.some(t => line.test(t)), `${line} is not among:\n${told.join('\n')}`);
  assert.ok(!told.some(t => /\b(the|is|not|line|needs|no key)\b/.test(t)), `English left in:\n${told.join('\n')}`);
  fs.rmSync(dir, { recursive: true, force: true });
  await context.close();
});
