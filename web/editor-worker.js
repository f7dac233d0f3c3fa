// SPDX-License-Identifier: GPL-2.0-or-later
// The world editor's solver: `tamrik --solve --report --world FILE -j 1` in a
// worker of its own, so that the editor goes on while it searches. Its
// progress lines go to the editor as they come; the editor ends the worker to
// cancel.
'use strict';
importScripts('tamrik_tools.js' + self.location.search);

const program = TamrikTools({
  locateFile: (file, prefix) => prefix + file + self.location.search,
  messageLine: line => postMessage({ progress: line }),
  print: () => {},
  printErr: () => {},
});

self.onmessage = async e => {
  const t = await program;
  t.FS.writeFile('/world.txt', e.data.bytes);
  const args = ['--solve', '--report', '--world', '/world.txt', '-j', '1'].join('\n');
  const n = t.lengthBytesUTF8(args) + 1, at = t._malloc(n);
  t.stringToUTF8(args, at, n);
  let status;
  try { status = t._tamrik_run(at); } finally { t._free(at); }
  const out = t._tamrik_run_output(), size = t._tamrik_run_output_size();
  postMessage({ status, out: t.HEAPU8.slice(out, out + size), errors: t.UTF8ToString(t._tamrik_run_errors()) });
};
