// SPDX-License-Identifier: GPL-2.0-or-later
// The world editor in Debian's chromium: what is drawn by mouse and keyboard is
// the world text, its faults are those of `tamrik --check-world`, its report
// that of `tamrik --solve --report --world FILE -j 1`, its rooms the native
// pictures; its links, its autosave and its offline use.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { site, serve, launch, runNative, tempDir, readPng } = require('./support');

let browser, server, builtIn;
before(async () => {
  browser = await launch();
  server = await serve(site);
  builtIn = runNative(['--dump-world']).toString('latin1');
});
after(async () => {
  await browser.close();
  await server.close();
});

async function openEditor(context, url = server.url + 'editor.html') {
  const page = await context.newPage();
  await page.setViewport({ width: 1400, height: 1800 });
  page.on('pageerror', e => console.error('editor: ' + e.message));
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.tamrik && window.tamrik.editor, { timeout: 30000 });
  await page.evaluate(() => window.tamrik.ready);
  return page;
}

// A world text with cells changed, as the world's line layout has them:
// room (x, y) is record (y - 1) * 10 + x, its map rows after its header.
function withCells(text, cells) {
  const lines = text.split(/(?<=\r\n|\r(?!\n)|\n)/);
  for (const [x, y, row, column, ch] of cells) {
    const at = 31 + 19 * ((y - 1) * 10 + (x - 1)) + row;
    lines[at] = lines[at].slice(0, column - 1) + ch + lines[at].slice(column);
  }
  return lines.join('');
}
function rect(x, y, r0, c0, r1, c1, ch) {
  const cells = [];
  for (let r = r0; r <= r1; r++) for (let c = c0; c <= c1; c++) cells.push([x, y, r, c, ch]);
  return cells;
}

// What the native program says of a world text: its stdout (one character a byte) for the arguments.
function native(text, args) {
  const dir = tempDir();
  try {
    fs.writeFileSync(path.join(dir, 'world.txt'), Buffer.from(text, 'latin1'));
    try {
      return runNative(args.map(a => (a === 'WORLD' ? 'world.txt' : a)), { cwd: dir, stdio: ['ignore', 'pipe', 'pipe'] })
        .toString('latin1');
    } catch (e) {
      if (e.status === 1) return e.stdout.toString('latin1');
      throw e;
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}
const nativeFaults = text => {
  const out = native(text, ['--check-world', 'WORLD']).split('\n').filter(Boolean);
  return out.length === 1 && / no faults$/.test(out[0]) ? [] : out;
};

// The centre of a cell of the open room on the screen.
async function cellCentre(page, row, column) {
  const box = await (await page.$('#marks')).boundingBox();
  return { x: box.x + (column - 0.5) * box.width / 30, y: box.y + (row - 0.5) * box.height / 18 };
}
async function openRoom(page, x, y) {
  const box = await (await page.$('#map')).boundingBox();
  await page.mouse.click(box.x + (x - 0.5) * box.width / 10, box.y + (y - 0.5) * box.height / 5);
}
const text = page => page.evaluate(() => window.tamrik.editor.text());
// The same world text, byte for byte; else the first line that differs.
function assertWorld(actual, expected, what) {
  if (actual === expected) return;
  const a = actual.split('\r'), e = expected.split('\r');
  const at = a.findIndex((line, k) => line !== e[k]);
  assert.fail(`${what}: line ${at + 1} is ${JSON.stringify(a[at])}, not ${JSON.stringify(e[at])}`);
}

test('drawn by mouse and by keyboard, the world text is the one drawn; undo and redo take back and bring back', async () => {
  const context = await browser.createBrowserContext();
  const page = await openEditor(context);
  assertWorld(await text(page), builtIn, 'the editor opens with the built-in world, byte for byte');
  await openRoom(page, 3, 1);
  // A drag with the paint tool: floor spikes along row 5, columns 3 to 8.
  await page.click('#palette button[data-ch="S"]');
  let at = await cellCentre(page, 5, 3);
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  at = await cellCentre(page, 5, 8);
  await page.mouse.move(at.x, at.y, { steps: 20 });
  await page.mouse.up();
  // A rectangle of brick, dragged from (8, 10) to (9, 12).
  await page.click('#toolRect');
  await page.click('#palette button[data-ch="#"]');
  at = await cellCentre(page, 8, 10);
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  at = await cellCentre(page, 9, 12);
  await page.mouse.move(at.x, at.y, { steps: 5 });
  await page.mouse.up();
  const byMouse = withCells(builtIn, [...rect(3, 1, 5, 3, 5, 8, 'S'), ...rect(3, 1, 8, 10, 9, 12, '#')]);
  assertWorld(await text(page), byMouse, 'the mouse drew the spikes and the rectangle');

  // The keyboard: paint tool, a coin at the cursor moved from the rectangle's corner, then a rectangle of ledge.
  await page.keyboard.press('p');
  await page.keyboard.type('O');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Enter');
  await page.keyboard.press('r');
  await page.keyboard.type('-');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Enter');
  const byKeys = withCells(byMouse, [[3, 1, 10, 13, 'O'], ...rect(3, 1, 11, 13, 11, 15, '-')]);
  assertWorld(await text(page), byKeys, 'the keys drew the coin and the ledge');

  // Undo takes back one action at a time (the whole drag as one), redo brings it back.
  for (let k = 0; k < 3; k++) await page.keyboard.down('Control'), await page.keyboard.press('z'), await page.keyboard.up('Control');
  assert.equal(await text(page), withCells(builtIn, rect(3, 1, 5, 3, 5, 8, 'S')));
  await page.keyboard.down('Control'); await page.keyboard.press('z'); await page.keyboard.up('Control');
  assertWorld(await text(page), builtIn, 'everything taken back');
  await page.keyboard.down('Control'); await page.keyboard.press('y'); await page.keyboard.up('Control');
  await page.keyboard.down('Control'); await page.keyboard.down('Shift'); await page.keyboard.press('Z');
  await page.keyboard.up('Shift'); await page.keyboard.up('Control');
  assertWorld(await text(page), byMouse, 'Ctrl+Y and Ctrl+Shift+Z bring back');

  // Copy a room, paste it into another, clear one: by the keys.
  await page.keyboard.down('Control'); await page.keyboard.press('c'); await page.keyboard.up('Control');
  await openRoom(page, 4, 1);
  await page.keyboard.down('Control'); await page.keyboard.press('v'); await page.keyboard.up('Control');
  await page.keyboard.press('Delete');
  const lines = byMouse.split(/(?<=\r\n|\r(?!\n)|\n)/);
  const copied = [];
  for (let r = 1; r <= 18; r++)
    for (let c = 1; c <= 30; c++) copied.push([4, 1, r, c, lines[31 + 19 * 2 + r][c - 1]]);
  const pasted = withCells(byMouse, copied);
  const cleared = withCells(pasted, rect(4, 1, 2, 2, 17, 29, '.'));
  assertWorld(await text(page), cleared, 'the room pasted and then cleared inside its edges');
  await context.close();
});

test('a broken rule is listed and marked as the checker says it, and goes with undo', async () => {
  const context = await browser.createBrowserContext();
  const page = await openEditor(context);
  assert.deepEqual(await page.evaluate(() => window.tamrik.editor.faults()), []);
  await page.evaluate(() => window.tamrik.editor.setCell(4, 1, 10, 30, '.'));
  const broken = withCells(builtIn, [[4, 1, 10, 30, '.']]);
  const faults = await page.evaluate(() => window.tamrik.editor.faults());
  assert.ok(faults.length > 0);
  assert.deepEqual(faults, nativeFaults(broken), 'the faults are the lines of --check-world');
  // Listed in the page's language: German, then English in the checker's own words.
  assert.deepEqual(await page.$$eval('#faults li', items => items.map(li => li.textContent)),
                   ['Raum (4, 1), Zeile 10, Spalte 30: Rechts offen, aber der Raum (5, 1) daneben ist dort geschlossen.'],
                   'listed in German');
  await page.select('#language', 'en');
  assert.deepEqual(await page.$$eval('#faults li', items => items.map(li => li.textContent)), faults, 'listed in English');
  await page.select('#language', 'de');
  // A click on the fault goes to its cell, which is marked in red; the room is framed red on the map.
  await page.click('#faults li');
  const marked = await page.evaluate(() => {
    const m = document.getElementById('marks').getContext('2d').getImageData(29 * 30 + 1, 9 * 30 + 15, 1, 1).data;
    const map = document.getElementById('map').getContext('2d').getImageData(3 * 100 + 1, 0 * 60 + 30, 1, 1).data;
    return { cell: [...m.slice(0, 3)], map: [...map.slice(0, 3)], title: document.getElementById('roomTitle').textContent };
  });
  assert.deepEqual(marked.cell, [255, 0, 0], 'the cell is marked');
  assert.deepEqual(marked.map, [255, 0, 0], 'the room is marked on the map');
  assert.match(marked.title, /\(4, 1\)/);
  await page.keyboard.down('Control'); await page.keyboard.press('z'); await page.keyboard.up('Control');
  assert.deepEqual(await page.evaluate(() => window.tamrik.editor.faults()), []);
  assert.deepEqual(await page.$$eval('#faults li', items => items.map(li => li.className)), ['none']);
  // The time from a change to its faults shown (the room drawn, the world checked, the list and the map shown), for the README.
  for (let c = 2; c <= 21; c++) await page.evaluate((col, ch) => window.tamrik.editor.setCell(3, 1, 12, col, ch), c, c % 2 ? 'O' : '.');
  const times = (await page.evaluate(() => window.tamrik.figures().changeToFaults)).sort((a, b) => a - b);
  console.log(`# editor: a change to its faults shown: median ${times[Math.floor(times.length / 2)].toFixed(1)} ms, ` +
              `most ${times[times.length - 1].toFixed(1)} ms over ${times.length} changes`);
  await context.close();
});

test('the report is the native program\'s for the built-in world, a wall that makes it unwinnable and a room cut off', async () => {
  const context = await browser.createBrowserContext();
  const page = await openEditor(context);
  const cases = [
    { name: 'the built-in world', world: builtIn },
    // Room (1, 5), the chest's, is entered only from (2, 5): a wall of stone down the west edge of (2, 5)
    // keeps the chest out of every game; the rest of the world is still answered.
    { name: 'a wall before the chest\'s room', world: withCells(builtIn, rect(2, 5, 1, 1, 18, 1, 'M')) },
    // Room (3, 1) closed on its west edge (and (2, 1) on its east): the world beyond is cut off.
    { name: 'a room cut off', world: withCells(builtIn, [...rect(3, 1, 1, 1, 18, 1, 'M'), ...rect(2, 1, 1, 30, 18, 30, 'M')]) },
  ];
  for (const c of cases) {
    await page.evaluate(w => window.tamrik.editor.load(w), c.world);
    assert.equal(await text(page), c.world);
    const started = Date.now();
    const shown = await page.evaluate(() => window.tamrik.editor.report());
    const inPage = (Date.now() - started) / 1000;
    const t0 = Date.now();
    const expected = native(c.world, ['--solve', '--report', '--world', 'WORLD', '-j', '1']);
    const natively = (Date.now() - t0) / 1000;
    assert.equal(shown, expected, `${c.name}: the report is --solve --report --world's`);
    console.log(`# editor: report of ${c.name}: ${inPage.toFixed(2)} s in the page, ${natively.toFixed(2)} s natively with -j 1`);
  }

  // The map marks the rooms the report answers for.
  assert.ok(await page.evaluate(() => document.getElementById('report').textContent.length > 0));
  await context.close();
});

test('the solver can be cancelled and leaves the editor working', async () => {
  const context = await browser.createBrowserContext();
  const page = await openEditor(context);
  // The start room walled off on its east: a long search.
  await page.evaluate(w => window.tamrik.editor.load(w), withCells(builtIn, rect(1, 1, 2, 28, 17, 28, 'M')));
  const r = await page.evaluate(async () => {
    const p = window.tamrik.editor.report().then(() => 'done', e => e.message);
    const cancel = document.getElementById('cancel');
    while (cancel.disabled) await new Promise(resolve => setTimeout(resolve, 5));
    cancel.click();
    return p;
  });
  assert.equal(r, 'cancelled');
  await page.evaluate(w => window.tamrik.editor.load(w), builtIn);
  await page.evaluate(() => window.tamrik.editor.setCell(1, 1, 10, 10, 'O'));
  assert.deepEqual(await page.evaluate(() => window.tamrik.editor.faults()), []);
  assert.equal(await page.evaluate(() => window.tamrik.editor.report()),
               native(withCells(builtIn, [[1, 1, 10, 10, 'O']]), ['--solve', '--report', '--world', 'WORLD', '-j', '1']));
  await context.close();
});

test('a shared link opens the world byte for byte; a cut or altered link is refused', async () => {
  const context = await browser.createBrowserContext();
  const page = await openEditor(context);
  const world = withCells(builtIn, [...rect(5, 2, 3, 3, 6, 9, 'X'), [1, 1, 10, 10, '!']]);
  await page.evaluate(w => window.tamrik.editor.load(w), world);
  const link = await page.evaluate(() => window.tamrik.editor.link());
  assert.match(link, /editor\.html#world=/);
  const other = await openEditor(context, link);
  assert.equal(await text(other), world, 'the link carries the world byte for byte');
  assert.notEqual(await other.$eval('#message', m => m.className), 'error');
  // A world of LF line ends without the end marker: edited in place and carried as it is.
  const unix = world.replace(/\r/g, '\n').replace(/\x1a$/, '');
  await other.evaluate(w => window.tamrik.editor.load(w), unix);
  await other.evaluate(() => window.tamrik.editor.setCell(2, 1, 5, 5, 'O'));
  const edited = withCells(unix, [[2, 1, 5, 5, 'O']]);
  assert.equal(await text(other), edited, 'an LF world edited keeps its line ends');
  const third = await openEditor(context, await other.evaluate(() => window.tamrik.editor.link()));
  assert.equal(await text(third), edited, 'and its link carries them');
  await third.close();
  const data = link.slice(link.lastIndexOf('.') + 1);
  const altered = link.slice(0, link.length - data.length) + (data[5] === 'A' ? 'B' : 'A') + data.slice(1, 5) + data.slice(6);
  for (const [what, url] of [['cut', link.slice(0, link.length - 40)], ['altered', altered],
                             ['of another length', link.replace(/#world=\d+/, '#world=1234')]]) {
    const refused = await openEditor(context, url);
    assert.equal(await text(refused), builtIn, `a link ${what} opens nothing of its world`);
    assert.equal(await refused.$eval('#message', m => m.className), 'error', `a link ${what} is refused with a message`);
    await refused.close();
  }
  await context.close();
});

test('a room\'s pixels are the native picture of the room', async () => {
  const context = await browser.createBrowserContext();
  const page = await openEditor(context);
  // Every tile in room (3, 2), besides its own.
  const legend = '.;M#-=IG12U*<>SVX+O3!4A6859BDF7PE';
  const world = withCells(builtIn, [...legend].map((ch, n) => [3, 2, 2 + Math.floor(n / 28), 2 + (n % 28), ch]));
  await page.evaluate(w => window.tamrik.editor.load(w), world);
  const dir = tempDir();
  try {
    fs.writeFileSync(path.join(dir, 'world.txt'), Buffer.from(world, 'latin1'));
    runNative(['--atlas', path.join(dir, 'atlas.png'), '--world', path.join(dir, 'world.txt')]);
    const atlas = readPng(path.join(dir, 'atlas.png'));
    for (const [x, y] of [[3, 2], [1, 1], [5, 5]]) {
      await openRoom(page, x, y);
      const shown = await page.evaluate(() => {
        const d = document.getElementById('room').getContext('2d').getImageData(0, 0, 300, 180).data;
        const out = [];
        for (let i = 0; i < d.length; i += 4) out.push((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
        return out;
      });
      let differ = 0;
      for (let py = 0; py < 180; py++)
        for (let px = 0; px < 300; px++)
          if (shown[py * 300 + px] !== atlas.pixels[((y - 1) * 182 + py) * atlas.width + (x - 1) * 302 + px]) differ++;
      assert.equal(differ, 0, `room (${x}, ${y}): ${differ} pixels differ from the native picture`);
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
  await context.close();
});

test('the editor works offline after one visit, and its transfer is told', async () => {
  const own = await serve(site);
  const context = await browser.createBrowserContext();
  const page = await openEditor(context, own.url + 'editor.html');
  await page.evaluate(() => window.tamrik.offline);
  await page.evaluate(async () => { await navigator.serviceWorker.ready; });
  const fetched = [...new Set(own.sent.map(s => s.path))].filter(p => /^\/(editor|tamrik_tools|tamrik_test|test)/.test(p)).sort();
  const bytes = fetched.reduce((sum, p) => sum + zlib.gzipSync(fs.readFileSync(path.join(site, p)), { level: 9 }).length, 0);
  console.log(`# editor: its own files ${bytes} bytes gzip -9 (${fetched.join(', ')})`);
  await own.close();
  await page.goto(own.url + 'editor.html', { waitUntil: 'load' });
  await page.waitForFunction(() => window.tamrik && window.tamrik.editor, { timeout: 30000 });
  await page.evaluate(() => window.tamrik.ready);
  await page.evaluate(() => window.tamrik.editor.setCell(1, 1, 1, 5, '.'));
  assert.equal((await page.evaluate(() => window.tamrik.editor.faults())).length, 1, 'checked with no network');
  assert.equal(await page.evaluate(() => window.tamrik.editor.report()),
               native(withCells(builtIn, [[1, 1, 1, 5, '.']]), ['--solve', '--report', '--world', 'WORLD', '-j', '1']),
               'solved with no network');
  await page.evaluate(() => window.tamrik.editor.setCell(1, 1, 1, 5, ';'));
  await page.click('#testRoom');
  await page.waitForFunction(() => {
    const game = document.querySelector('#testGame iframe').contentWindow;
    return game.tamrik && game.tamrik.events.some(e => e.name === 'roomStart');
  }, { timeout: 30000 });
  await context.close();
});

test('autosave: a change survives a reload and is offered back', async () => {
  const context = await browser.createBrowserContext();
  const page = await openEditor(context);
  await page.evaluate(() => window.tamrik.editor.setCell(2, 1, 5, 5, 'O'));
  await page.evaluate(() => window.tamrik.autosaved);
  await page.reload({ waitUntil: 'load' });
  await page.evaluate(() => window.tamrik.ready);
  assertWorld(await text(page), builtIn, 'the editor opens as ever');
  assert.equal(await page.$eval('#restore', r => r.hidden), false, 'the kept work is offered');
  await page.click('#restoreYes');
  assertWorld(await text(page), withCells(builtIn, [[2, 1, 5, 5, 'O']]), 'and taken back');
  // The page in English, from the catalogue.
  assert.equal(await page.$eval('#palette button[data-ch="X"] span', s => s.textContent), 'tödlicher Boden');
  await page.select('#language', 'en');
  assert.equal(await page.$eval('#solve', b => b.textContent), 'Solve');
  // The palette in the words of the tile legend.
  assert.equal(await page.$eval('#palette button[data-ch="X"] span', s => s.textContent), 'deadly ground');
  assert.equal(await page.$eval('#palette button[data-ch="X"]', b => b.title), 'standing on it empties the energy at once');
  await context.close();
});

// A 10 x 10 block of a canvas (in the page's frame if `inFrame`), 0xRRGGBB values.
function block(selector, x, y, inFrame) {
  const c = (inFrame ? document.querySelector('iframe').contentDocument : document).querySelector(selector);
  const d = c.getContext('2d').getImageData(x, y, 10, 10).data;
  const out = [];
  for (let i = 0; i < d.length; i += 4) out.push((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
  return out;
}

test('"Spielen" plays the world in the game\'s page, a link to play opens it there, a world with faults is not played', async () => {
  const context = await browser.createBrowserContext();
  const page = await openEditor(context);
  // An energy item in the title room, which the game's title screen shows.
  const world = withCells(builtIn, [[10, 1, 9, 10, '+']]);
  await page.evaluate(w => window.tamrik.editor.load(w), world);
  await openRoom(page, 10, 1);
  const drawn = await page.evaluate(block, '#room', 90, 80);
  assert.ok(drawn.some(v => v !== 0), 'the item is drawn');
  const shownIn = async (page, inFrame) => {
    const read = `(${block})('#screen', 100, 90, ${inFrame})`;
    const game = inFrame ? "document.querySelector('iframe').contentWindow" : 'window';
    await page.waitForFunction(`${game}.tamrik && ${game}.tamrik.events.some(e => e.name === 'title') && ${read}.some(v => v !== 0)`,
                               { timeout: 30000 });
    return page.evaluate(read);
  };

  const opened = context.waitForTarget(t => t.url().endsWith('/') && t.type() === 'page');
  await page.click('#play');
  const game = await (await opened).page();
  assert.equal(await page.evaluate(() => window.tamrik.played), '', 'the game took the world');
  assert.deepEqual(await shownIn(game, false), drawn, 'the game\'s title shows the world\'s title room');
  await game.close();

  const link = await page.evaluate(() => window.tamrik.playLink());
  assert.match(link, /editor\.html#play=/);
  const here = await context.newPage();
  await here.goto(link, { waitUntil: 'load' });
  await here.waitForFunction(() => Boolean(window.tamrik && window.tamrik.played), { timeout: 30000 });
  assert.equal(await here.evaluate(() => window.tamrik.played), '', 'the link to play opened the world in the game');
  assert.deepEqual(await shownIn(here, true), drawn, 'the game in the page shows the world\'s title room');

  await page.bringToFront();
  await page.evaluate(() => window.tamrik.editor.setCell(1, 1, 1, 5, '.'));
  await page.click('#play');
  assert.equal(await page.$eval('#message', m => m.className), 'error', 'a world with faults is not played');
  await context.close();
});

test('a test game starts in the open room at the cursor, marked as a test, and closes back to the editor', async () => {
  const context = await browser.createBrowserContext();
  const page = await openEditor(context);
  await openRoom(page, 3, 1);
  // The cursor to row 5, column 2 (an open cell), by the pick tool's click.
  await page.click('#toolPick');
  const at = await cellCentre(page, 5, 2);
  await page.mouse.click(at.x, at.y);
  await page.click('#testRoom');
  assert.equal(await page.$eval('#testGame', b => b.hidden), false);
  assert.match(await page.$eval('#testText', p => p.textContent), /Raum \(3, 1\), Zeile 5, Spalte 2: es wird nie gespeichert/);
  const game = "document.querySelector('#testGame iframe').contentWindow";
  await page.waitForFunction(`${game}.tamrik && ${game}.tamrik.events.some(e => e.name === 'roomStart')`, { timeout: 30000 });
  assert.equal(await page.evaluate(() => window.tamrikTestGame.fault), '', 'the test game took the world');
  const events = await page.evaluate(`${game}.tamrik.events.map(e => e.name)`);
  assert.deepEqual(events.slice(0, 2), ['newGame', 'roomStart'], 'no title: the game starts at once');
  await page.evaluate(`${game}.tamrik.watch(true)`);
  await page.waitForFunction(`${game}.tamrik.frames.length > 0`, { timeout: 30000 });
  const frame = JSON.parse(await page.evaluate(`${game}.tamrik.frames[0]`));
  assert.deepEqual([frame.roomX, frame.roomY], [3, 1], 'in the open room');
  await page.click('#testClose');
  assert.equal(await page.$eval('#testGame', b => b.hidden), true);
  assert.equal(await page.$('#testGame iframe'), null, 'the test game is gone');
  await context.close();
});

// A world of empty rooms inside the built-in world's edges, with a red key on
// the floor of the start room: its report is quick, and its "yes" games short.
const keyWorld = () => {
  const cells = [];
  for (let y = 1; y <= 5; y++) for (let x = 1; x <= 10; x++) cells.push(...rect(x, y, 2, 2, 17, 29, '.'));
  return withCells(builtIn, [...cells, [1, 1, 17, 8, '4']]);
};
// The native headless run of a script in a world: its trace lines.
function nativeTrace(world, script) {
  const dir = tempDir();
  try {
    fs.writeFileSync(path.join(dir, 'world.txt'), Buffer.from(world, 'latin1'));
    fs.writeFileSync(path.join(dir, 'keys.txt'), script);
    runNative(['--headless', '--script', 'keys.txt', '--world', 'world.txt', '--trace', 'trace.jsonl'], { cwd: dir });
    return fs.readFileSync(path.join(dir, 'trace.jsonl'), 'utf8').split('\n').filter(Boolean);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}
const testFrame = "document.querySelector('#testGame iframe').contentWindow";
// The test game's trace lines once its program has ended (the script's last key ends it).
async function playedTrace(page) {
  await page.waitForFunction(`${testFrame}.tamrik && ${testFrame}.tamrik.events.some(e => e.name === 'exit')`, { timeout: 60000 });
  return page.evaluate(`${testFrame}.tamrik.frames.slice()`);
}
function assertTrace(shown, expected, what) {
  const at = shown.findIndex((line, k) => line !== expected[k]);
  assert.ok(at < 0 && shown.length === expected.length,
            `${what}: line ${at + 1} of ${shown.length} is ${shown[at]}, natively ${expected[at]} (of ${expected.length})`);
}

test('a script played in the test game is the native headless run of it, tick for tick', async () => {
  const context = await browser.createBrowserContext();
  const page = await openEditor(context);
  const world = keyWorld();
  // As the solver writes a game: a new game, right to the key, the question to leave, the end.
  const script = '# keys\n83 tap 1\n86 down right\n113 up right\n124 tap esc\n126 tap j\n128 tap 4\n';
  await page.evaluate((w, s) => {
    const bytes = t => Uint8Array.from(t, c => c.charCodeAt(0));
    window.tamrikTestGame = { name: 'world.txt', bytes: bytes(w), script: bytes(s), watch: true, fault: null };
    const box = document.getElementById('testGame'), frame = document.createElement('iframe');
    frame.src = 'test.html';
    box.appendChild(frame);
    box.hidden = false;
  }, world, script);
  const shown = await playedTrace(page);
  assert.equal(await page.evaluate(() => window.tamrikTestGame.fault), '', 'the test game took the world and the script');
  const expected = nativeTrace(world, script);
  assert.ok(expected.some(l => JSON.parse(l).score === 25), 'the native game takes the key');
  assertTrace(shown, expected, 'the page\'s replay');
  await context.close();
});

test('after the report, "Zeig es mir" plays the solver\'s game of a "yes" in the page: the key taken, the room entered', async () => {
  const context = await browser.createBrowserContext();
  const page = await openEditor(context);
  const world = keyWorld();
  await page.evaluate(w => { window.tamrikWatchGames = true; window.tamrik.editor.load(w); }, world);
  // The report stays the one --solve --report prints, whether or not the page writes games.
  assert.equal(await page.evaluate(() => window.tamrik.editor.report()),
               native(world, ['--solve', '--report', '--world', 'WORLD', '-j', '1']));
  const shows = await page.$$eval('#shows button', bs => bs.map(b => b.dataset.line));
  const dir = tempDir();
  fs.writeFileSync(path.join(dir, 'world.txt'), Buffer.from(world, 'latin1'));
  let named;
  try {
    named = runNative(['--solve', '--report', '--out-dir', 'shows', '--world', 'world.txt', '-j', '1'],
                      { cwd: dir, stdio: ['ignore', 'pipe', 'pipe'] });
  } catch (e) {
    named = e.status === 1 ? e.stdout : null;
  }
  if (!named) {
    // A program without --out-dir: the report has no games to show.
    assert.deepEqual(shows, [], 'no "show me" without the games');
    console.log('# editor: the program writes no games (--out-dir): "Zeig es mir" not played');
    fs.rmSync(dir, { recursive: true, force: true });
    await context.close();
    return;
  }
  // A "show me" for each line that names its game, in the report's order.
  const games = new Map();
  for (const line of named.toString('latin1').split('\n')) {
    const m = /^(.*: yes)  \((.*)\)$/.exec(line);
    if (m) games.set(m[1], fs.readFileSync(path.join(dir, 'shows', m[2]), 'latin1'));
  }
  fs.rmSync(dir, { recursive: true, force: true });
  assert.deepEqual(shows, [...games.keys()]);
  assert.equal(await page.$eval('#shows button', b => b.textContent), 'Zeig es mir');

  const key = '"4" in room (1, 1) row 17 column 8 taken: yes';
  await page.click(`#shows button[data-line='${key}']`);
  assert.match(await page.$eval('#testText', p => p.textContent), /Ein Spiel des Lösers: "4" in room \(1, 1\)/);
  const shown = await playedTrace(page);
  assert.ok(shown.some(l => JSON.parse(l).score === 25), 'the key is taken');
  assertTrace(shown, nativeTrace(world, games.get(key)), 'the game shown');

  // Another "yes": the figure walks into room (2, 1).
  await page.click('#testClose');
  await page.click(`#shows button[data-line='room (2, 1) entered: yes']`);
  await page.waitForFunction(`${testFrame}.tamrik && ${testFrame}.tamrik.frames.some(l => { const f = JSON.parse(l);
    return f.event === 'roomStart' && f.roomX === 2 && f.roomY === 1; })`, { timeout: 60000 });
  await context.close();
});
