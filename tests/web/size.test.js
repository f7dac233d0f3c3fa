// SPDX-License-Identifier: GPL-2.0-or-later
// The download of a first visit: every file the page and its service worker
// fetch until the page is kept for offline play, each gzip -9 as a web server
// sends it, within the page's budget. A build's files are fixed, so the figure
// is too; the command line of the page comes only when it first runs one, the
// world editor only when it is opened.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { site, serve, launch } = require('./support');

const kBudget = 190 * 1000;

let browser, server;
before(async () => {
  browser = await launch();
  server = await serve(site);
});
after(async () => {
  await browser.close();
  await server.close();
});

test('a first visit fetches at most 190 KB gzip -9, the command line not among it until it runs', async t => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(server.url, { waitUntil: 'load' });
  await page.evaluate(() => window.tamrik.ready);
  await page.evaluate(() => window.tamrik.waitForEvent('menu'));
  // The service worker is ready once it has kept every file it keeps.
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  const fetched = [...new Set(server.sent.map(s => s.path === '/' ? '/index.html' : s.path))].sort();
  const sizes = fetched.map(p => [p, zlib.gzipSync(fs.readFileSync(path.join(site, p)), { level: 9 }).length]);
  const total = sizes.reduce((sum, [, n]) => sum + n, 0);
  const list = sizes.map(([p, n]) => `${p} ${n}`).join(', ');
  for (const f of ['/index.html', '/page.js', '/page.css', '/tamrik.js', '/tamrik.wasm', '/sw.js'])
    assert.ok(fetched.includes(f), `the first visit fetched ${f}: ${list}`);
  assert.ok(!fetched.some(p => p.startsWith('/tamrik_tools')), `the command line waits until it runs: ${list}`);
  assert.ok(!fetched.some(p => p.startsWith('/editor')), `the world editor waits until it is opened: ${list}`);
  t.diagnostic(`first visit: ${total} bytes gzip -9: ${list}`);
  assert.ok(total <= kBudget, `the first visit fetches ${total} bytes gzip -9, more than ${kBudget}: ${list}`);
  // A headless run fetches the command line, and it runs.
  const r = await page.evaluate(() => window.tamrik.run(['--atlas', 'rooms.png']));
  assert.equal(r.status, 2);
  assert.ok(server.sent.some(s => s.path === '/tamrik_tools.wasm'), 'a headless run fetched the command line');
  await context.close();
});
