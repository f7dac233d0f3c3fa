// SPDX-License-Identifier: GPL-2.0-or-later
// The world editor's solver: `tamrik --solve --report --world FILE -j 1` in a
// worker of its own, so that the editor goes on while it searches. Its
// progress lines go to the editor as they come; the editor ends the worker to
// cancel. With --out-dir the solver writes the game that shows each "yes"
// into the program's memory; those scripts go back to the editor with the
// report, whose lines lose the names of their scripts, so that the report is
// the one --solve --report prints. A program that does not know --out-dir
// reports without them.
'use strict';
importScripts('tamrik_tools.js' + self.location.search);

const program = TamrikTools({
  locateFile: (file, prefix) => prefix + file + self.location.search,
  messageLine: line => postMessage({ progress: line }),
  print: () => {},
  printErr: () => {},
});

function run(t, args) {
  const lines = args.join('\n');
  const n = t.lengthBytesUTF8(lines) + 1, at = t._malloc(n);
  t.stringToUTF8(lines, at, n);
  let status;
  try { status = t._tamrik_run(at); } finally { t._free(at); }
  const out = t._tamrik_run_output(), size = t._tamrik_run_output_size();
  return { status, out: t.HEAPU8.slice(out, out + size), errors: t.UTF8ToString(t._tamrik_run_errors()) };
}

// The names of the scripts at the ends of the report's lines ("yes  (room-1-1.txt)"), taken off.
const named = /^(.*: yes)  \(((?:room|item)-[-a-z0-9]+\.txt)\)$/;

self.onmessage = async e => {
  const t = await program;
  t.FS.writeFile('/world.txt', e.data.bytes);
  const shows = '/shows';
  try { for (const f of t.FS.readdir(shows)) if (f !== '.' && f !== '..') t.FS.unlink(shows + '/' + f); } catch (err) { /* none yet */ }
  const args = ['--solve', '--report', '--world', '/world.txt', '-j', '1'];
  let r = run(t, [...args, '--out-dir', shows]);
  const scripts = {};
  if (r.status === 2 && r.errors.includes('--out-dir')) {
    r = run(t, args);
  } else if (r.status !== 2) {
    let text = '';
    for (let i = 0; i < r.out.length; i += 8192) text += String.fromCharCode(...r.out.subarray(i, i + 8192));
    const lines = text.split('\n');
    for (let i = 0; i < lines.length; i++) {
      const m = named.exec(lines[i]);
      if (!m) continue;
      lines[i] = m[1];
      try { scripts[lines[i]] = t.FS.readFile(shows + '/' + m[2]); } catch (err) { /* written by no game */ }
    }
    r.out = Uint8Array.from(lines.join('\n'), c => c.charCodeAt(0));
  }
  postMessage({ status: r.status, out: r.out, errors: r.errors, scripts });
};
