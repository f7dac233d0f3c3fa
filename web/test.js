// SPDX-License-Identifier: GPL-2.0-or-later
// The world editor's test game (test.html, in a frame of the editor): before
// the program starts, it takes the world and the place the editor gives
// (window.tamrikTestGame of the editor's page), so that its first game starts
// there; or, for "show me" of the report, the script of a game the solver
// found, which it plays from the start. The program of this page
// (tamrik_test.js) never saves a game.
'use strict';
(function () {
  const start = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = function () {
    let test = null;
    try { test = window.parent !== window ? window.parent.tamrikTestGame : null; } catch (e) { test = null; }
    if (test) {
      const keep = [];
      const put = bytes => {
        const at = Module._malloc(Math.max(1, bytes.length));
        Module.HEAPU8.set(bytes, at);
        keep.push(at);
        return at;
      };
      const name = put(new TextEncoder().encode(test.name + '\0'));
      const world = put(test.bytes);
      // Every frame from the first, for a page that compares the game (tests).
      if (test.watch) Module._tamrik_watch(1);
      const fault = test.script
        ? Module._tamrik_test_replay(name, world, test.bytes.length, put(test.script), test.script.length)
        : Module._tamrik_test_game(name, world, test.bytes.length, test.roomX, test.roomY, test.x, test.y);
      test.fault = Module.UTF8ToString(fault);
      keep.forEach(at => Module._free(at));
    }
    start.call(this);
  };
})();
