// SPDX-License-Identifier: GPL-2.0-or-later
// Puts the web page together from the build: node make-site.js BUILD WEB SITE SINGLE_HTML
//   BUILD  the Emscripten build folder (tamrik.js, tamrik.wasm, tamrik_single.js, and the
//          command line: tamrik_tools.js, tamrik_tools.wasm, tamrik_tools_single.js)
//   WEB    the page's sources (index.html, page.js, page.css, sw.js) and the world editor's
//          (editor.html, editor.js, editor.css, editor-worker.js)
//   SITE   the folder to write: the static files of the site
//   SINGLE_HTML  one file with everything inside, that plays when opened from disk
// The icons are the figure of the built-in world, as the program draws it.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const crypto = require('crypto');

const [build, web, site, single] = process.argv.slice(2);
if (!single) {
  console.error('usage: node make-site.js BUILD WEB SITE SINGLE_HTML');
  process.exit(2);
}

// Debian's terser (node-terser), and the modules it needs, found where Debian
// keeps them also when NODE_PATH does not name that folder.
function terser() {
  const debian = '/usr/share/nodejs';
  if (!(process.env.NODE_PATH || '').split(path.delimiter).includes(debian)) {
    process.env.NODE_PATH = [debian, process.env.NODE_PATH].filter(Boolean).join(path.delimiter);
    require('module').Module._initPaths();
  }
  return require('terser');
}

// --- PNG, 8-bit RGB ---
const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}
function png(width, height, rgbAt) {
  const raw = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const v = rgbAt(x, y), at = y * (width * 3 + 1) + 1 + x * 3;
      raw[at] = v >> 16; raw[at + 1] = (v >> 8) & 255; raw[at + 2] = v & 255;
    }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8; ihdr[9] = 2;
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

async function figure() {
  const Module = require(path.resolve(build, 'tamrik.js'));
  await new Promise(resolve => {
    if (Module.calledRun || Module.asm) resolve(); else Module.onRuntimeInitialized = resolve;
  });
  const at = Module._tamrik_figure() >> 2;
  return Array.from(Module.HEAPU32.subarray(at, at + 100));
}

// The command line of the page (headless runs, world checks, the solver): the
// page fetches it when it first runs one, so it is no part of a load and the
// service worker does not keep it ahead.
const tools = ['tamrik_tools.js', 'tamrik_tools.wasm'];
// The world editor: its page and what it runs (the command line's program
// too). The game's visit fetches none of it; the editor keeps its files in
// the site's cache on its own first visit.
const editor = ['editor.html', 'editor.js', 'editor.css', 'editor-worker.js', 'test.html', 'test.js',
                'tamrik_test.js', 'tamrik_test.wasm'];

(async () => {
  fs.rmSync(site, { recursive: true, force: true });
  fs.mkdirSync(site, { recursive: true });
  for (const f of ['index.html', 'page.css', 'editor.html', 'editor.js', 'editor.css', 'editor-worker.js', 'test.js'])
    fs.copyFileSync(path.join(web, f), path.join(site, f));
  // The page's script is sent minified (Debian's terser): it is a fifth of the
  // page's own bytes in a first visit. The page of one file keeps it as written.
  const minified = await terser().minify(fs.readFileSync(path.join(web, 'page.js'), 'utf8'),
    { compress: true, mangle: true, ecma: 2020 });
  fs.writeFileSync(path.join(site, 'page.js'), minified.code + '\n');
  for (const f of ['tamrik.js', 'tamrik.wasm', ...tools, 'tamrik_test.js', 'tamrik_test.wasm'])
    fs.copyFileSync(path.join(build, f), path.join(site, f));
  // The editor's test game: the game's page with the program that starts in a
  // room and never saves, and the script that hands it the editor's world.
  {
    let test = fs.readFileSync(path.join(web, 'index.html'), 'utf8');
    const swap = (from, to) => {
      if (!test.includes(from)) throw new Error(`index.html has no ${from}`);
      test = test.replace(from, to);
    };
    swap('<title>Tamrik</title>', '<title>Tamrik – Test</title>');
    swap('<link rel="preload" href="tamrik.wasm"', '<link rel="preload" href="tamrik_test.wasm"');
    swap('<script src="tamrik.js" async></script>', '<script src="test.js"></script>\n<script src="tamrik_test.js" async></script>');
    test = test.replace(/\n *<a id="editorLink"[^>]*>[^<]*<\/a>/, '');
    fs.writeFileSync(path.join(site, 'test.html'), test);
  }

  // The icon: the figure's 10 x 10 bitmap, each pixel a block, centred in a square, as the desktop icon.
  const fig = await figure();
  const icon = size => {
    const block = Math.floor(size / 10), margin = Math.floor((size - 10 * block) / 2);
    return png(size, size, (x, y) => {
      const fx = Math.floor((x - margin) / block), fy = Math.floor((y - margin) / block);
      return fx >= 0 && fx < 10 && fy >= 0 && fy < 10 ? fig[fy * 10 + fx] : 0;
    });
  };
  fs.writeFileSync(path.join(site, 'icon-192.png'), icon(192));
  fs.writeFileSync(path.join(site, 'icon-512.png'), icon(512));
  const hex = v => '#' + v.toString(16).padStart(6, '0');
  let rects = '';
  fig.forEach((v, i) => { if (v) rects += `<rect x="${i % 10}" y="${Math.floor(i / 10)}" width="1" height="1" fill="${hex(v)}"/>`; });
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="-1 -1 12 12" shape-rendering="crispEdges">` +
    `<rect x="-1" y="-1" width="12" height="12" fill="#000"/>${rects}</svg>\n`;
  fs.writeFileSync(path.join(site, 'icon.svg'), svg);

  const manifest = {
    name: 'Tamrik', short_name: 'Tamrik', description: 'A small figure searches a pyramid for its treasure.',
    lang: 'de', start_url: './', scope: './', display: 'fullscreen', orientation: 'any',
    background_color: '#000000', theme_color: '#000000',
    icons: [{ src: 'icon-192.png', sizes: '192x192', type: 'image/png' },
            { src: 'icon-512.png', sizes: '512x512', type: 'image/png' },
            { src: 'icon.svg', sizes: 'any', type: 'image/svg+xml' }],
  };
  fs.writeFileSync(path.join(site, 'manifest.webmanifest'), JSON.stringify(manifest, null, 2) + '\n');

  // The build's version: a hash of every file of the site. The page names its
  // style, its script and the program with it (page.js?v=VERSION, and so
  // tamrik.wasm), so that a page of one build never loads a file of another
  // from a cache; the service worker keeps them in a cache of that name.
  const files = fs.readdirSync(site).sort();
  const hash = crypto.createHash('sha256');
  for (const f of files) hash.update(f).update(fs.readFileSync(path.join(site, f)));
  const version = hash.digest('hex').slice(0, 16);
  const versioned = ['page.css', 'page.js', 'tamrik.js', 'tamrik.wasm', ...tools, 'editor.js', 'editor.css', 'editor-worker.js',
                     'test.js', 'tamrik_test.js', 'tamrik_test.wasm'];
  let index = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
  for (const f of ['page.css', 'page.js', 'tamrik.js', 'tamrik.wasm']) {
    const ref = new RegExp(`(href|src)="${f.replace('.', '\\.')}"`);
    if (!ref.test(index)) throw new Error(`index.html does not name ${f}`);
    index = index.replace(ref, `$1="${f}?v=${version}"`);
  }
  fs.writeFileSync(path.join(site, 'index.html'), index);
  let editorPage = fs.readFileSync(path.join(site, 'editor.html'), 'utf8');
  for (const f of ['editor.css', 'editor.js', 'tamrik_tools.js']) {
    const ref = new RegExp(`(href|src)="${f.replace('.', '\\.')}"`);
    if (!ref.test(editorPage)) throw new Error(`editor.html does not name ${f}`);
    editorPage = editorPage.replace(ref, `$1="${f}?v=${version}"`);
  }
  fs.writeFileSync(path.join(site, 'editor.html'), editorPage);
  let testPage = fs.readFileSync(path.join(site, 'test.html'), 'utf8');
  for (const f of ['page.css', 'page.js', 'test.js', 'tamrik_test.js', 'tamrik_test.wasm']) {
    const ref = new RegExp(`(href|src)="${f.replace('.', '\\.')}"`);
    if (!ref.test(testPage)) throw new Error(`test.html does not name ${f}`);
    testPage = testPage.replace(ref, `$1="${f}?v=${version}"`);
  }
  fs.writeFileSync(path.join(site, 'test.html'), testPage);
  const editorFiles = [...editor, ...tools].map(f => (versioned.includes(f) ? `${f}?v=${version}` : f));
  const editorScript = fs.readFileSync(path.join(site, 'editor.js'), 'utf8');
  if (!editorScript.includes('/*@EDITOR_FILES@*/[]') || !editorScript.includes("'@CACHE@'"))
    throw new Error('editor.js has no place for its files and cache');
  fs.writeFileSync(path.join(site, 'editor.js'), editorScript.replace('/*@EDITOR_FILES@*/[]', JSON.stringify(editorFiles))
    .replace("'@CACHE@'", JSON.stringify(`tamrik-${version}`)));
  const kept = files.filter(f => !tools.includes(f) && !editor.includes(f)).map(f => (versioned.includes(f) ? `${f}?v=${version}` : f));
  const sw = fs.readFileSync(path.join(web, 'sw.js'), 'utf8')
    .replace('@VERSION@', version)
    .replace('@FILES@', JSON.stringify(['./', ...kept]));
  fs.writeFileSync(path.join(site, 'sw.js'), sw);

  // One file: the page with its style, its script and the program (the
  // WebAssembly inside, as text) written into it.
  const inlineScript = text => text.replace(/<\/script/gi, '<\\/script');
  let html = fs.readFileSync(path.join(web, 'index.html'), 'utf8');
  const put = (pattern, text) => {
    if (!pattern.test(html)) throw new Error(`index.html has no ${pattern}`);
    html = html.replace(pattern, () => text);
  };
  put(/<link rel="manifest"[^>]*>\n/, '');
  put(/<link rel="preload"[^>]*>\n/, '');
  put(/<link rel="apple-touch-icon"[^>]*>\n/, '');
  // The editor is a page of the site, not of the one file.
  put(/\n *<a id="editorLink"[^>]*>[^<]*<\/a>/, '');
  put(/<link rel="icon"[^>]*>/, `<link rel="icon" href="data:image/svg+xml;base64,${Buffer.from(svg).toString('base64')}">`);
  put(/<link rel="stylesheet" href="page.css">/, `<style>\n${fs.readFileSync(path.join(web, 'page.css'), 'utf8')}</style>`);
  put(/<script src="page.js"><\/script>/, `<script>\n${inlineScript(fs.readFileSync(path.join(web, 'page.js'), 'utf8'))}</script>`);
  put(/<script src="tamrik.js" async><\/script>/,
      `<script>\n${inlineScript(fs.readFileSync(path.join(build, 'tamrik_tools_single.js'), 'utf8'))}</script>\n` +
      `<script>\n${inlineScript(fs.readFileSync(path.join(build, 'tamrik_single.js'), 'utf8'))}</script>`);
  fs.writeFileSync(single, html);
})().catch(e => { console.error('make-site: ' + (e.stack || e)); process.exit(1); });
