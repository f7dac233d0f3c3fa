// SPDX-License-Identifier: GPL-2.0-or-later
// The world editor's test game (test.html, in a frame of the editor): before
// the program starts, it takes the world and the place the editor gives
// (window.tamrikTestGame of the editor's page), so that its first game starts
// there. The program of this page (tamrik_test.js) never saves a game.
'use strict';
(function () {
  const start = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = function () {
    let test = null;
    try { test = window.parent !== window ? window.parent.tamrikTestGame : null; } catch (e) { test = null; }
    if (test) {
      const name = test.name, n = Module.lengthBytesUTF8(name) + 1, at = Module._malloc(n);
      Module.stringToUTF8(name, at, n);
      const bytes = Module._malloc(Math.max(1, test.bytes.length));
      Module.HEAPU8.set(test.bytes, bytes);
      test.fault = Module.UTF8ToString(Module._tamrik_test_game(at, bytes, test.bytes.length, test.roomX, test.roomY, test.x, test.y));
      Module._free(at);
      Module._free(bytes);
    }
    start.call(this);
  };
})();
