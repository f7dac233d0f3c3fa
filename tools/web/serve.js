// SPDX-License-Identifier: GPL-2.0-or-later
// Serves the site on this machine as a web server sends it: each file gzip -9
// to a browser that takes gzip (every one does), asked again on every load.
//   node tools/web/serve.js [SITE] [PORT]     (default build-web/site, 8000; then open http://127.0.0.1:PORT/)
// tests/web/measure.js measures the page as this sends it.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.svg': 'image/svg+xml',
  '.com': 'application/octet-stream', '.jsdos': 'application/zip',
};

// Starts serving `folder` on 127.0.0.1 at `port` (0: a free one); resolves to
// { url, close() }.
function serveSite(folder, port = 0) {
  const root = path.resolve(folder);
  const packed = new Map();  // file -> [mtime, gzip -9 bytes]
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let file = path.normalize(path.join(root, decodeURIComponent(url.pathname)));
    if (!file.startsWith(root)) { res.writeHead(403); res.end(); return; }
    if (fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, 'index.html');
    if (!fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
    const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                      'Cache-Control': 'no-cache', 'Vary': 'Accept-Encoding' };
    let body = fs.readFileSync(file);
    if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      const mtime = fs.statSync(file).mtimeMs, kept = packed.get(file);
      if (!kept || kept[0] !== mtime) packed.set(file, [mtime, zlib.gzipSync(body, { level: 9 })]);
      body = packed.get(file)[1];
      headers['Content-Encoding'] = 'gzip';
    }
    res.writeHead(200, headers);
    res.end(body);
  });
  return new Promise(resolve => server.listen(port, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise(c => { server.closeAllConnections?.(); server.close(c); }),
  })));
}

module.exports = { serveSite };

if (require.main === module) {
  const folder = process.argv[2] || path.join(__dirname, '../../build-web/site');
  const port = Number(process.argv[3] || 8000);
  serveSite(folder, port).then(s => console.log(`serving ${folder} gzip-compressed at ${s.url}`));
}
