// SPDX-License-Identifier: GPL-2.0-or-later
// The live game on the page: the player's key settings, the port's pause when
// the page loses the keyboard, the key card, and a controller alone from the
// menu through a game, a save, the question and a load.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { site, serve, launch, sleep, hold, eventCount, next, waitingForKey, frames } = require('./support');

async function frameCount(page) { return page.evaluate(() => window.tamrik.frames.length); }
async function grounded(page) {
  await page.waitForFunction(() => { const f = window.tamrik.frames.at(-1); return f && JSON.parse(f).wasGrounded === 1; },
                             { timeout: 30000 });
}

// One of the program's functions of a text that returns a text, called as page.js calls them.
async function callText(page, name, text) {
  return page.evaluate((n, t) => {
    const size = Module.lengthBytesUTF8(t) + 1, at = Module._malloc(size);
    Module.stringToUTF8(t, at, size);
    try { return Module.UTF8ToString(Module['_' + n](at)); } finally { Module._free(at); }
  }, name, text);
}
// page.js wakes a game that waits for news after each call it makes; the test
// does the same through a key page.js hands over and the game has no use for.
async function call(page, name, ...args) {
  return page.evaluate((n, a) => {
    const result = Module['_' + n](...a);
    window.dispatchEvent(new KeyboardEvent('keyup', { code: 'F24' }));
    return result;
  }, name, args);
}
async function keyCardText(page) { return page.evaluate(() => Module.UTF8ToString(Module._tamrik_key_card_text())); }
// A controller's buttons by their index in the browser's standard layout, pressed and let go as page.js passes them.
const button = { a: 0, b: 1, x: 2, y: 3, leftShoulder: 4, back: 8, start: 9 };
async function press(page, which) {
  await call(page, 'tamrik_pad_button', 0, button[which], 1);
  await sleep(200);
  await call(page, 'tamrik_pad_button', 0, button[which], 0);
}

let server, browser;
before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'tamrik.wasm')), `no site in ${site}: run tools/build-web.sh`);
  server = await serve(site);
  browser = await launch();
});
after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
});

async function openPage(context) {
  const page = await context.newPage();
  page.on('pageerror', e => console.error('page error: ' + e.message));
  await page.setViewport({ width: 960, height: 720 });
  await page.goto(server.url, { waitUntil: 'load' });
  await page.evaluate(() => window.tamrik.ready);
  return page;
}

// From the title to a room of a new game, watched frame by frame, the figure on the ground.
async function newGame(page) {
  await hold(page, 'Space');
  await next(page, 'menu', 0);
  await waitingForKey(page);
  await page.evaluate(() => window.tamrik.watch(true));
  const at = await eventCount(page);
  await hold(page, 'Digit1');
  await next(page, 'roomStart', at);
  await grounded(page);
}

test('the key settings: read as the settings file, refused with the command line\'s reason, named on the key card, played', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context);
  const defaults = await callText(page, 'tamrik_key_settings', '');
  assert.match(defaults, /^key\.jump = space, up, kp8$/m);
  assert.match(defaults, /^pad\.escape = start$/m);
  const cases = [
    { text: 'key.jump = nokey\n', problem: /^tamrik: tamrik\.conf:1: key\.jump: no key is called 'nokey'/ },
    { text: 'pad.jump = nobutton\n', problem: /^tamrik: tamrik\.conf:1: pad\.jump: no controller button is called 'nobutton'/ },
    { text: 'key.jump = p\n', problem: /the key p is set for jump and pause/ },
    { text: '# my keys\r\nkey.jump = w, space\r\n', problem: /^$/ },
  ];
  for (const c of cases) assert.match(await callText(page, 'tamrik_set_key_settings', c.text), c.problem, c.text);
  assert.match(await callText(page, 'tamrik_key_settings', ''), /^key\.jump = w, space$/m);
  await page.evaluate(() => window.tamrik.chooseLanguage('de'));
  assert.match(await keyCardText(page), /^springen: w, space \(Pad: a, dpup\)$/m);

  await newGame(page);
  const before = (await frames(page)).at(-1);
  await hold(page, 'KeyW');
  await sleep(600);
  const after = (await frames(page)).filter(f => f.frame > before.frame);
  assert.ok(after.some(f => f.playerY < before.playerY), 'W, a key of jump now, makes the figure jump');
  await context.close();
});

test('the page losing the keyboard pauses a game in play; a key resumes it and never reaches the game', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context);
  await newGame(page);
  const ways = {
    blur: () => window.dispatchEvent(new Event('blur')),
    hidden: () => {
      Object.defineProperty(document, 'hidden', { value: true, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
      delete document.hidden;
    },
  };
  for (const [way, lose] of Object.entries(ways)) {
    const events = await page.evaluate(() => JSON.stringify(window.tamrik.events.map(e => [e.name, e.tick])));
    await page.evaluate(lose);
    await sleep(400);
    const paused = await frameCount(page);
    await sleep(800);
    assert.equal(await frameCount(page), paused, `${way}: no frame is played while paused`);
    await hold(page, 'KeyQ');
    await sleep(600);
    assert.ok(await frameCount(page) > paused, `${way}: a key resumes the game`);
    assert.equal(await page.evaluate(() => JSON.stringify(window.tamrik.events.map(e => [e.name, e.tick]))), events,
                 `${way}: the game saw nothing of the pause`);
  }
  const recording = await page.evaluate(() => Module.UTF8ToString(Module._tamrik_recording()));
  assert.doesNotMatch(recording, / q$/m, 'the key that resumed is not in the recording');
  await context.close();
});

test('the key card: shown over a paused game and closed again, in the page\'s language', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context);
  await newGame(page);
  const texts = { de: ['F1: diese Karte', 'springen: space, up, kp8 (Pad: a, dpup)'],
                  en: ['F1: this card', 'jump: space, up, kp8 (Pad: a, dpup)'] };
  for (const [language, lines] of Object.entries(texts)) {
    await page.evaluate(l => window.tamrik.chooseLanguage(l), language);
    assert.equal(await call(page, 'tamrik_toggle_key_card'), 1);
    assert.equal(await call(page, 'tamrik_key_card_shown'), 1);
    const text = await keyCardText(page);
    for (const line of lines) assert.ok(text.split('\n').includes(line), `${language}: "${line}" in\n${text}`);
    await sleep(400);
    const paused = await frameCount(page);
    await sleep(600);
    assert.equal(await frameCount(page), paused, `${language}: the game waits under the card`);
    assert.equal(await call(page, 'tamrik_toggle_key_card'), 0);
    assert.equal(await call(page, 'tamrik_key_card_shown'), 0);
    await sleep(600);
    assert.ok(await frameCount(page) > paused, `${language}: the game goes on once the card is closed`);
  }
  await context.close();
});

test('a controller alone: the title, a new game, a save to slot 1, the question answered no and yes, the load', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context);
  // The controller's own save button, as the player's settings give it.
  assert.equal(await callText(page, 'tamrik_set_key_settings', 'pad.save-1 = leftshoulder\npad.save-2 = leftshoulder\n'), '');
  const steps = [
    ['a', 'menu'],        // the title: A skips it
    ['a', 'roomStart'],   // the menu: A is 1, a new game
    ['leftShoulder', 'saveScreen'],
    ['a', 'saved'],       // slot 1
    ['start', 'question'],
    ['b', null],          // no: the game goes on
    ['start', 'question'],
    ['a', 'menu'],        // yes: back to the menu
    ['b', 'loadScreen'],  // 2: load
    ['a', 'loaded'],      // slot 1
  ];
  await page.evaluate(() => window.tamrik.watch(true));
  for (const [which, event] of steps) {
    await sleep(300);
    if (event === 'saveScreen') await grounded(page);
    const from = await eventCount(page);
    await press(page, which);
    if (event) {
      await next(page, event, from);
    } else {
      await sleep(800);
      const names = await page.evaluate(f => window.tamrik.events.slice(f).map(e => e.name), from);
      assert.ok(!names.includes('menu'), `B answers no: ${names}`);
    }
  }
  await context.close();
});
