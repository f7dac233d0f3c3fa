// SPDX-License-Identifier: GPL-2.0-or-later
// Tamrik's page: the canvas, the keys, the touch pad and controllers, the saved
// games in the browser, and window.tamrik for tests. The game itself runs in
// tamrik.js / tamrik.wasm, the same program as on the desktop.
'use strict';

(function () {
  const screenCanvas = document.getElementById('screen');
  const screenContext = screenCanvas.getContext('2d', { alpha: false });
  const view = document.getElementById('view');
  const viewContext = view.getContext('2d', { alpha: false });
  const stage = document.getElementById('stage');
  const pad = document.getElementById('pad');
  const keysRow = document.getElementById('keys');
  const note = document.getElementById('note');
  const messages = document.getElementById('messages');

  let resolveReady;
  const ready = new Promise(resolve => { resolveReady = resolve; });
  let exports = null;  // the program's functions, once it runs

  // --- what the program tells the page ---

  const events = [];          // {name, tick, at} of every named point reached
  const frames = [];          // frame lines while watched (tests)
  const frameTimes = [];      // performance.now() at the end of each watched frame
  const eventWaiters = [];
  const pictureTimes = [];    // performance.now() of each new picture (figures)
  let firstPictureAt = null;
  let lastEvent = '';
  let waiting = false;
  let heldKeys = false;
  let wakeGame = null;

  function say(text) {
    messages.textContent = text;
    if (text) document.getElementById('tools').open = true;
  }

  const page = {
    showPicture(rgba, first, last) {
      screenContext.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), 320, 200),
                                 0, 0, 0, first, 320, last - first);
      const now = performance.now();
      if (firstPictureAt === null) firstPictureAt = now;
      pictureTimes.push(now);
      if (pictureTimes.length > 4000) pictureTimes.splice(0, 2000);
    },
    showView(rgba, width, height, first, last) {
      if (view.width !== width || view.height !== height) return;
      const image = new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), width, height);
      viewContext.putImageData(image, 0, 0, 0, first, width, last - first);
    },
    reached(name, tick, json) {
      if (name) {
        if (name === 'title') note.hidden = true;
        lastEvent = name;
        events.push({ name, tick, at: performance.now() });
        if (events.length > 10000) events.splice(0, 5000);
        for (const w of eventWaiters.splice(0)) w();
        showKeys();
      }
      if (json) {
        frameTimes.push(performance.now());
        if (frameTimes.length > 20000) frameTimes.splice(0, 10000);
        frames.push(json);
        if (frames.length > 20000) frames.splice(0, 10000);
      }
    },
    waitingForKey(on) { waiting = on; },
    readsHeldKeys(on) {
      heldKeys = on;
      showKeys();
    },
    inputArrives() {
      return new Promise(resolve => { wakeGame = resolve; });
    },
    warn(text) { say(text); },
    programEnded() {
      note.textContent = pageText().ended;
      note.hidden = false;
      showKeys(true);
    },
  };

  function wake() {
    const w = wakeGame;
    wakeGame = null;
    if (w) w();
  }

  // --- the picture: its size follows the page ---

  function layout() {
    const box = stage.getBoundingClientRect();
    const dpr = window.devicePixelRatio || 1;
    let w = box.width, h = box.height;
    if (w * 3 > h * 4) w = h * 4 / 3; else h = w * 3 / 4;
    // Whole device pixels, so that the scaled picture is the canvas pixel for pixel.
    const pw = Math.max(1, Math.floor(w * dpr)), ph = Math.max(1, Math.floor(h * dpr));
    view.style.width = (pw / dpr) + 'px';
    view.style.height = (ph / dpr) + 'px';
    if (view.width !== pw || view.height !== ph) {
      view.width = pw;
      view.height = ph;
      if (exports) exports.resize(pw, ph);
    }
  }
  window.addEventListener('resize', layout);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', layout);
  // The stage also changes when the tools open or close.
  if (window.ResizeObserver) new ResizeObserver(layout).observe(stage);

  // --- keys, on the whole page ---

  const kShift = 1, kCtrl = 2, kAlt = 4, kAltGraph = 8, kMeta = 16, kNumLock = 32;
  function modifiers(e) {
    const state = name => (e.getModifierState ? e.getModifierState(name) : false);
    return (e.shiftKey ? kShift : 0) | (e.ctrlKey ? kCtrl : 0) | (e.altKey ? kAlt : 0) |
      (state('AltGraph') ? kAltGraph : 0) | (e.metaKey ? kMeta : 0) | (state('NumLock') ? kNumLock : 0);
  }
  function inTools(e) { return e.target && e.target.closest && e.target.closest('#tools'); }

  window.addEventListener('keydown', e => {
    if (!exports || inTools(e)) return;
    const action = exports.keyDown(e.code, e.key, modifiers(e), e.repeat ? 1 : 0);
    if (action === 1) toggleFullScreen();
    if (action === 2) screenshot();
    // The browser keeps its shortcuts (Ctrl, Alt, the system key) and F5.
    if (!e.ctrlKey && !e.metaKey && !e.altKey && e.code !== 'F5') e.preventDefault();
    wake();
  });
  window.addEventListener('keyup', e => {
    if (!exports || inTools(e)) return;
    exports.keyUp(e.code);
    wake();
  });
  function focusLost() {
    if (!exports) return;
    exports.focusLost();
    releaseTouches();
    wake();
  }
  window.addEventListener('blur', focusLost);
  document.addEventListener('visibilitychange', () => { if (document.hidden) focusLost(); });

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else document.documentElement.requestFullscreen().catch(() => {});
  }
  function screenshot() {
    screenCanvas.toBlob(blob => {
      if (!blob) return;
      const d = new Date(), two = n => String(n).padStart(2, '0');
      download(blob, `tamrik-${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}-` +
        `${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}.png`);
    }, 'image/png');
  }

  // --- the touch pad ---

  const kTouchPad = -1;  // the pad's number beside the controllers 0, 1, ...
  // The keys each waiting screen takes.
  const keySets = {
    menu: [['1', 2, 49], ['2', 3, 50], ['3', 4, 51], ['4', 5, 52]],
    loadScreen: [['1', 2, 49], ['2', 3, 50], ['3', 4, 51], ['Esc', 1, 27]],
    saveScreen: [['1', 2, 49], ['2', 3, 50], ['3', 4, 51], ['Esc', 1, 27]],
    question: [['J', 36, 106], ['N', 49, 110]],
    any: [['Taste', 57, 32]],
  };
  // The question answers to the language's letters; "any key" says it in the language.
  const englishKeySets = { question: [['Y', 21, 121], ['N', 49, 110]], any: [['Key', 57, 32]] };
  function keysOf(set) { return (language === 'en' && englishKeySets[set]) || keySets[set] || []; }
  let shownKeys = '';
  function showKeys(ended) {
    // Play reads held keys: the arrows and jumps. Every other screen reads
    // typed keys: the ones it takes.
    const playing = !ended && heldKeys;
    const set = playing ? '' : (!ended && keySets[lastEvent] ? lastEvent : 'any');
    document.body.classList.toggle('waiting', !playing);
    if (set + ' ' + language === shownKeys) return;
    shownKeys = set + ' ' + language;
    keysRow.textContent = '';
    keysOf(set).forEach(([label, scan, typed], i) => {
      const b = document.createElement('button');
      b.textContent = label;
      b.dataset.scan = String(scan);
      b.dataset.typed = String(typed);
      b.dataset.source = String(100 + i);
      keysRow.appendChild(b);
    });
  }

  // Presses or lets go of a pad button: each of its PC keys, held as a control of the touch pad.
  function padButton(button, down) {
    if (!exports || !button) return;
    const scans = button.dataset.scan.split(',').map(Number);
    // What each types: a character code, or 0 for a key that types CHR$(0) + its scan code.
    const typed = button.dataset.typed.split(',').map(Number);
    const sources = button.dataset.source.split(',').map(Number);
    scans.forEach((scan, i) => exports.padControl(kTouchPad, sources[i], scan, typed[i], down ? 1 : 0));
    button.classList.toggle('down', down);
    wake();
  }
  const touching = new Map();  // touch identifier -> button
  function buttonAt(x, y) {
    const el = document.elementFromPoint(x, y);
    return el && el.closest ? el.closest('#pad button') : null;
  }
  function onTouch(e) {
    if (!e.target.closest || !e.target.closest('#pad')) return;
    e.preventDefault();
    for (const t of e.changedTouches) {
      const before = touching.get(t.identifier) || null;
      const now = e.type === 'touchend' || e.type === 'touchcancel' ? null : buttonAt(t.clientX, t.clientY);
      if (now === before) continue;
      if (before && ![...touching.entries()].some(([id, b]) => id !== t.identifier && b === before)) padButton(before, false);
      if (now) { touching.set(t.identifier, now); padButton(now, true); } else touching.delete(t.identifier);
    }
  }
  for (const type of ['touchstart', 'touchmove', 'touchend', 'touchcancel'])
    document.addEventListener(type, onTouch, { passive: false });
  function releaseTouches() {
    for (const b of new Set(touching.values())) b.classList.remove('down');
    touching.clear();
  }
  // A mouse on the pad's buttons works like a finger.
  pad.addEventListener('pointerdown', e => {
    if (e.pointerType === 'touch') return;
    const b = e.target.closest('button');
    if (!b) return;
    padButton(b, true);
    const up = () => { padButton(b, false); window.removeEventListener('pointerup', up); };
    window.addEventListener('pointerup', up);
  });

  const touchScreen = 'ontouchstart' in window || navigator.maxTouchPoints > 0 ||
    new URLSearchParams(location.search).has('pad');
  if (touchScreen) { pad.hidden = false; document.body.classList.add('touch'); layout(); }

  // --- game controllers ---

  const padsSeen = new Map();  // index -> buttons pressed
  let padTimer = 0;
  function pollPads() {
    padTimer = 0;
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    let any = false;
    for (const gp of pads) {
      if (!gp) continue;
      any = true;
      const before = padsSeen.get(gp.index) || [];
      const now = gp.buttons.map(b => b.pressed);
      let news = false;
      now.forEach((p, i) => { if (p !== !!before[i]) { exports.padButton(gp.index, i, p ? 1 : 0); news = true; } });
      padsSeen.set(gp.index, now);
      exports.padStick(gp.index, gp.axes[0] || 0, gp.axes[1] || 0);
      if (news || Math.abs(gp.axes[0] || 0) > 0.3 || Math.abs(gp.axes[1] || 0) > 0.3) wake();
    }
    // Controllers are read 60 times a second, and only while one is there.
    if (any) padTimer = setTimeout(pollPads, 1000 / 60);
  }
  window.addEventListener('gamepadconnected', () => { if (exports && !padTimer) pollPads(); });
  window.addEventListener('gamepaddisconnected', e => {
    if (!exports) return;
    exports.padRemoved(e.gamepad.index);
    padsSeen.delete(e.gamepad.index);
    wake();
  });

  // --- saved games and worlds from and to disk ---

  function download(blob, name) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }
  const slotName = slot => 'Spiel.T1' + slot;
  function slotBytes(slot) {
    try { return Module.FS.readFile('/saves/' + slotName(slot)); } catch (e) { return null; }
  }
  document.getElementById('download').addEventListener('click', () => {
    const slot = Number(document.getElementById('slot').value);
    const bytes = slotBytes(slot);
    if (!bytes) return say(pageText().emptySlot(slot));
    download(new Blob([bytes], { type: 'application/octet-stream' }), slotName(slot));
    say('');
  });
  function withBytes(fn) {
    return (bytes) => {
      const at = Module._malloc(Math.max(1, bytes.length));
      Module.HEAPU8.set(bytes, at);
      try { return fn(at, bytes.length); } finally { Module._free(at); }
    };
  }
  // A slot file from disk goes into the slot when the program reads it as a save file.
  async function putSlot(slot, bytes) {
    const error = withBytes((at, n) => exports.checkSlotFile(slot, at, n))(bytes);
    if (error) return error;
    const file = '/saves/' + slotName(slot), fresh = file + '.new';
    Module.FS.writeFile(fresh, bytes);
    Module.FS.rename(fresh, file);
    return new Promise(resolve => Module.FS.syncfs(false, e => resolve(e ? `${slotName(slot)}: not kept in the browser: ${e}` : '')));
  }
  function openWorld(name, bytes) {
    const r = withBytes((at, n) => exports.openWorld(name, at, n))(bytes);
    if (!r) wake();
    return r;
  }
  document.getElementById('upload').addEventListener('change', async e => {
    const file = e.target.files[0];
    e.target.value = '';
    if (!file || !exports) return;
    const slot = Number(document.getElementById('slot').value);
    const error = await putSlot(slot, new Uint8Array(await file.arrayBuffer()));
    say(error || pageText().inSlot(file.name, slot));
  });
  document.getElementById('world').addEventListener('change', async e => {
    const file = e.target.files[0];
    e.target.value = '';
    if (!file || !exports) return;
    const error = openWorld(file.name, new Uint8Array(await file.arrayBuffer()));
    say(error || pageText().playing(file.name));
  });
  document.getElementById('builtin').addEventListener('click', () => {
    if (!exports) return;
    exports.builtInWorld();
    say('');
    wake();
  });

  // --- the language of the game and of the page, kept in the browser ---

  const kLanguageKey = 'tamrik.language';
  const languageSelect = document.getElementById('language');
  // The page's own messages; its fixed texts carry their English in data-en.
  const pageTexts = {
    de: {
      ended: 'Ende. Eine Taste startet neu.',
      emptySlot: slot => `Slot ${slot} ist leer.`,
      inSlot: (name, slot) => `${name} liegt jetzt in Slot ${slot}.`,
      playing: name => `Die Welt ${name} wird gespielt.`,
    },
    en: {
      ended: 'The end. A key starts again.',
      emptySlot: slot => `Slot ${slot} is empty.`,
      inSlot: (name, slot) => `${name} is now in slot ${slot}.`,
      playing: name => `The world ${name} is played.`,
    },
  };
  function pageText() { return pageTexts[language] || pageTexts.de; }
  const offered = code => [...languageSelect.options].some(o => o.value === code);
  // German unless the player chose another language on an earlier visit. A
  // browser that keeps nothing (storage switched off) plays in German.
  let language = 'de';
  try { const kept = localStorage.getItem(kLanguageKey); if (kept && offered(kept)) language = kept; } catch (e) { /* none kept */ }

  function showLanguage() {
    languageSelect.value = language;
    document.documentElement.lang = language;
    for (const el of document.querySelectorAll('[data-en]')) {
      if (el.dataset.de === undefined) el.dataset.de = el.textContent;
      el.textContent = language === 'en' ? el.dataset.en : el.dataset.de;
    }
    if (!note.hidden) note.textContent = pageText().ended;
    showKeys(!note.hidden);
  }
  // The game speaks the language from the next screen it draws.
  function chooseLanguage(code) {
    if (!offered(code)) return false;
    language = code;
    try { localStorage.setItem(kLanguageKey, code); } catch (e) { /* kept for this visit only */ }
    if (exports) exports.setLanguage(code);
    showLanguage();
    return true;
  }
  languageSelect.addEventListener('change', () => {
    chooseLanguage(languageSelect.value);
    // The keys go to the game again.
    languageSelect.blur();
  });
  showLanguage();

  // --- the program ---

  // Runs the program for a command line beside the game that plays, on the
  // page's file system: status, output, messages.
  function run(args) {
    const status = exports.run(args.join('\n'));
    return { status, errors: exports.runErrors() };
  }

  // What `tamrik --headless --script FILE --trace FILE` writes for the script,
  // on the virtual clock, in a save directory of its own.
  async function headless(scriptText, options = {}) {
    await ready;
    const FS = Module.FS;
    const files = ['script.txt', 'world.txt', 'trace.jsonl'];
    FS.writeFile('script.txt', scriptText);
    const args = ['--headless', '--script', 'script.txt', '--trace', 'trace.jsonl'];
    if (options.world !== undefined && options.world !== null) {
      FS.writeFile('world.txt', options.world instanceof Uint8Array ? options.world : new Uint8Array(options.world));
      args.push('--world', 'world.txt');
    }
    if (options.seed !== undefined && options.seed !== null) args.push('--seed', String(options.seed));
    if (options.language !== undefined && options.language !== null) args.push('--language', String(options.language));
    try {
      const r = run(args);
      if (r.status !== 0) throw new Error(r.errors.trim() || `tamrik: exit status ${r.status}`);
      return FS.readFile('trace.jsonl', { encoding: 'utf8' });
    } finally {
      for (const f of files) { try { FS.unlink(f); } catch (e) { /* not made */ } }
    }
  }

  function waitForEvent(name, after = 0) {
    return new Promise(resolve => {
      const look = () => {
        const i = events.findIndex((e, k) => k >= after && e.name === name);
        if (i >= 0) resolve(i); else eventWaiters.push(look);
      };
      look();
    });
  }

  window.tamrik = {
    ready,
    headless,
    run: async args => { await ready; return run(args); },
    events,
    frames,
    waitForEvent,
    watch(on) { exports.watch(on); },
    slot: slotBytes,
    recording: () => exports.recording(),
    chooseLanguage: async code => { await ready; return chooseLanguage(code); },
    get language() { return language; },
    putSlot: async (slot, bytes) => { await ready; return putSlot(slot, Uint8Array.from(bytes)); },
    openWorld: async (name, bytes) => { await ready; return openWorld(name, bytes); },
    figures: () => ({ firstPictureAt, pictureTimes: pictureTimes.slice() }),
    frameTimes: () => frameTimes.slice(),
    get waiting() { return waiting; },
    get lastEvent() { return lastEvent; },
  };

  window.Module = {
    page,
    print: text => console.log(text),
    printErr: text => console.warn(text),
    onRuntimeInitialized() {
      // The program's functions are called directly: the runtime's ccall takes
      // any call made while the game sleeps in a wait for one that waits too.
      const str = text => {
        const n = Module.lengthBytesUTF8(text) + 1, at = Module._malloc(n);
        Module.stringToUTF8(text, at, n);
        return at;
      };
      const withStrings = (texts, fn) => {
        const ats = texts.map(str);
        try { return fn(...ats); } finally { ats.forEach(at => Module._free(at)); }
      };
      exports = {
        keyDown: (code, key, mods, repeat) => withStrings([code, key], (c, k) => Module._tamrik_key_down(c, k, mods, repeat)),
        keyUp: code => withStrings([code], c => Module._tamrik_key_up(c)),
        focusLost: () => Module._tamrik_focus_lost(),
        padControl: (pad, source, scan, typed, down) => Module._tamrik_pad_control(pad, source, scan, typed, down),
        padButton: (pad, button, down) => Module._tamrik_pad_button(pad, button, down),
        padStick: (pad, x, y) => Module._tamrik_pad_stick(pad, x, y),
        padRemoved: pad => Module._tamrik_pad_removed(pad),
        resize: (w, h) => Module._tamrik_resize_view(w, h),
        watch: on => Module._tamrik_watch(on ? 1 : 0),
        builtInWorld: () => Module._tamrik_built_in_world(),
        recording: () => Module.UTF8ToString(Module._tamrik_recording()),
        checkSlotFile: (slot, at, n) => Module.UTF8ToString(Module._tamrik_check_slot_file(slot, at, n)),
        openWorld: (name, at, n) => withStrings([name], p => Module.UTF8ToString(Module._tamrik_open_world(p, at, n))),
        run: lines => withStrings([lines], p => Module._tamrik_run(p)),
        runErrors: () => Module.UTF8ToString(Module._tamrik_run_errors()),
        setLanguage: code => withStrings([code], p => Module._tamrik_set_language(p)),
      };
      exports.setLanguage(language);
      view.width = view.height = 0;
      layout();
      showKeys();
      Module.callMain([]);
      resolveReady();
      if (navigator.getGamepads && [...navigator.getGamepads()].some(Boolean)) pollPads();
    },
  };

  // Offline after one visit: the service worker keeps the page's files.
  if ('serviceWorker' in navigator && (location.protocol === 'https:' || location.protocol === 'http:'))
    navigator.serviceWorker.register('sw.js').catch(e => console.warn('no service worker: ' + e));
})();
