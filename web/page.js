// SPDX-License-Identifier: GPL-2.0-or-later
// Tamrik's page: the canvas, the keys, the touch pad and controllers, the saved
// games in the browser, and window.tamrik for tests. The game itself runs in
// tamrik.js / tamrik.wasm, the same program as on the desktop.
'use strict';

(function () {
  const screenCanvas = document.getElementById('screen');
  const screenContext = screenCanvas.getContext('2d', { alpha: false });
  const view = document.getElementById('view');
  // Drawn straight to the screen: the browser does not copy the whole canvas
  // (millions of pixels on a phone) for every frame the game draws.
  const viewContext = view.getContext('2d', { alpha: false, desynchronized: true });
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

  const tools = document.getElementById('tools');
  // A line in the panel: 'error' in red, 'ok' and 'info' not; the panel opens for it.
  function say(text, kind = 'error') {
    messages.textContent = text;
    messages.className = text ? kind : '';
    if (text) tools.open = true;
  }
  // Whether the browser keeps the saved games (IndexedDB); a game in progress
  // (from a new game or a load to its end or the menu).
  let savesKept = true;
  // What the recording's program started with: its language and the world opened (null: built in).
  let started = null;
  let worldName = null;
  let inGame = false;
  let ended = false;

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
      if (ended || view.width !== width || view.height !== height) return;
      const image = new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), width, height);
      viewContext.putImageData(image, 0, 0, 0, first, width, last - first);
    },
    reached(name, tick, json) {
      if (name) {
        if (name === 'title') { note.hidden = true; ended = false; }
        // The program's first screen: the language and the world it plays in, for its recording.
        if (name === 'title' && tick === 0) started = { language, world: worldName };
        if (name === 'newGame' || name === 'loaded') inGame = true;
        if (['title', 'menu', 'gameOver', 'closingRoom', 'exit'].includes(name)) inGame = false;
        lastEvent = name;
        events.push({ name, tick, at: performance.now() });
        if (events.length > 10000) events.splice(0, 5000);
        for (const w of eventWaiters.splice(0)) w();
        if (name === 'saved') showSlots();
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
    warn(text) {
      // A save the browser did not keep has been told already (storage).
      if (/^cannot save the game in slot /.test(text) && !savesKept) return;
      if (/^cannot save the game in slot \d+: the browser did not keep/.test(text)) return;
      say(text);
    },
    // The browser's store of the saved games: 'missing' (none: the game plays
    // without keeping saves) or 'notKept' (a save could not be written to it).
    storage(kind, detail) {
      if (kind === 'missing') { savesKept = false; say(pageText().noStorage, 'info'); }
      else say(pageText().notKept(detail), 'error');
    },
    programEnded() {
      // The picture goes dark; the note stands in it, the menu is gone.
      ended = true;
      viewContext.fillStyle = '#000';
      viewContext.fillRect(0, 0, view.width, view.height);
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

  // The picture's place in the stage: as large as the 4:3 shape allows, at whole
  // device pixels (size and position), so the scaled picture is the canvas pixel for pixel.
  // The browser shows a canvas 1:1 only at whole CSS pixels that are also whole
  // device pixels: the picture's place and size keep to a grid of `unit` CSS
  // pixels (1 at ratios 1, 2, 3; 4 at 1.25: 5 device pixels).
  function gridUnit(dpr) {
    for (let n = 1; n <= 64; n++) if (Math.abs(n * dpr - Math.round(n * dpr)) < 1e-6) return n;
    return 1;
  }
  function place(box, dpr) {
    let w = box.width, h = box.height;
    if (w * 3 > h * 4) w = h * 4 / 3; else h = w * 3 / 4;
    const unit = gridUnit(dpr), step = Math.round(unit * dpr);
    const pw = Math.max(step, Math.floor(w * dpr / step) * step), ph = Math.max(step, Math.floor(h * dpr / step) * step);
    const x = Math.round((box.left + (box.width - pw / dpr) / 2) / unit) * unit;
    const y = Math.round((box.top + (box.height - ph / dpr) / 2) / unit) * unit;
    return { pw, ph, x, y, right: x + pw / dpr, bottom: y + ph / dpr };
  }
  let laying = false;
  function layout() {
    if (laying) return;
    laying = true;
    try {
      const dpr = window.devicePixelRatio || 1;
      // The closed panel line takes height from the picture only where it would cover it.
      const upright = document.body.classList.contains('touch') && innerHeight > innerWidth;
      const corner = !tools.open && !upright;
      tools.classList.toggle('corner', corner);
      stage.style.marginTop = '';
      let box = stage.getBoundingClientRect(), at = place(box, dpr);
      if (corner) {
        const t = tools.getBoundingClientRect();
        if (t.left < at.right && t.bottom > at.y) {
          stage.style.marginTop = t.bottom + 'px';
          box = stage.getBoundingClientRect();
          at = place(box, dpr);
        }
      }
      const { pw, ph } = at;
      view.style.width = (pw / dpr) + 'px';
      view.style.height = (ph / dpr) + 'px';
      view.style.left = (at.x - box.left) + 'px';
      view.style.top = (at.y - box.top) + 'px';
      if (view.width !== pw || view.height !== ph) {
        view.width = pw;
        view.height = ph;
        if (exports) exports.resize(pw, ph);
      }
      if (ended) { viewContext.fillStyle = '#000'; viewContext.fillRect(0, 0, pw, ph); }
    } finally {
      laying = false;
    }
  }
  tools.addEventListener('toggle', layout);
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
  // The keys go to the game again: nothing of the panel keeps the focus.
  function keysToGame() {
    const el = document.activeElement;
    if (el && el !== document.body && el.blur) el.blur();
  }

  window.addEventListener('keydown', e => {
    if (!exports) return;
    if (inTools(e)) {
      // Esc closes the panel and gives the keys back; every other key is the panel's.
      if (e.key === 'Escape') { tools.open = false; keysToGame(); e.preventDefault(); }
      return;
    }
    // Tab moves the focus from the game into the panel: its first control
    // (Shift+Tab: its last one), as on every page.
    if (e.key === 'Tab') {
      const el = document.activeElement;
      if (!el || el === document.body || el === document.documentElement) {
        const controls = [...tools.querySelectorAll('summary, button, select')].filter(c => c.getClientRects().length);
        const to = e.shiftKey ? controls.at(-1) : controls[0];
        if (to) { to.focus(); e.preventDefault(); }
      }
      return;
    }
    const action = exports.keyDown(e.code, e.key, modifiers(e), e.repeat ? 1 : 0);
    if (action === 1) toggleFullScreen();
    if (action === 2) screenshot();
    // The browser keeps its shortcuts (Ctrl, Alt, the system key) and F5.
    if (!e.ctrlKey && !e.metaKey && !e.altKey && e.code !== 'F5') e.preventDefault();
    wake();
  });
  window.addEventListener('keyup', e => {
    // A key let go in the panel may have gone down in the game: it is let go there too.
    if (!exports || e.key === 'Tab') return;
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
  // The buttons of the keys row stay in the page from screen to screen (a
  // finger on one when the screen changes lets go of it there); a screen
  // relabels them and hides those it does not need.
  function showKeys(over) {
    // Play reads held keys: the arrows and jumps. Every other screen reads
    // typed keys: the ones it takes.
    const playing = !over && heldKeys;
    const set = playing ? '' : (!over && keySets[lastEvent] ? lastEvent : 'any');
    document.body.classList.toggle('waiting', !playing);
    if (set + ' ' + language === shownKeys) return;
    shownKeys = set + ' ' + language;
    const keys = keysOf(set);
    while (keysRow.children.length < keys.length) {
      const b = document.createElement('button');
      b.tabIndex = -1;
      b.dataset.source = String(100 + keysRow.children.length);
      keysRow.appendChild(b);
    }
    [...keysRow.children].forEach((b, i) => {
      b.hidden = i >= keys.length;
      if (b.hidden) return;
      const [label, scan, typed] = keys[i];
      b.textContent = label;
      b.dataset.scan = String(scan);
      b.dataset.typed = String(typed);
    });
    keysRow.classList.toggle('none', keys.length === 0);
  }

  // Presses or lets go of a pad button: each of its PC keys, held as a control
  // of the touch pad. A release lets go of the keys the press held, even if the
  // button stands for others by then.
  const pressedKeys = new Map();  // button -> [[source, scan, typed], ...] it holds
  function padButton(button, down) {
    if (!exports || !button) return;
    // The key card's button stands for F1, the port's own key: it shows or
    // hides the card over the picture as F1 does.
    if (button.dataset.port === 'keycard') {
      if (down) exports.toggleKeyCard();
      button.classList.toggle('down', down);
      wake();
      return;
    }
    let keys = pressedKeys.get(button);
    if (down && !keys) {
      const scans = button.dataset.scan.split(',').map(Number);
      // What each types: a character code, or 0 for a key that types CHR$(0) + its scan code.
      const typed = button.dataset.typed.split(',').map(Number);
      const sources = button.dataset.source.split(',').map(Number);
      keys = scans.map((scan, i) => [sources[i], scan, typed[i]]);
      pressedKeys.set(button, keys);
    } else if (down || !keys) {
      return;
    } else {
      pressedKeys.delete(button);
    }
    for (const [source, scan, typed] of keys) exports.padControl(kTouchPad, source, scan, typed, down ? 1 : 0);
    button.classList.toggle('down', down);
    wake();
  }
  const touching = new Map();  // touch identifier -> button
  function buttonAt(x, y) {
    const el = document.elementFromPoint(x, y);
    return el && el.closest ? el.closest('#pad button') : null;
  }
  function onTouch(e) {
    const onPad = e.target.closest && e.target.closest('#pad');
    if (!onPad && ![...e.changedTouches].some(t => touching.has(t.identifier))) return;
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
  // The game has let go of every key (focus lost): so has the pad.
  function releaseTouches() {
    for (const b of pressedKeys.keys()) b.classList.remove('down');
    pressedKeys.clear();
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
  for (const b of pad.querySelectorAll('button')) b.tabIndex = -1;  // the keyboard plays without them
  if (touchScreen) { pad.hidden = false; document.body.classList.add('touch'); }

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
    return Module.saves ? Module.saves.read(slotName(slot)) : null;
  }
  // What a slot holds, for the slot list: null for none, else its score and room.
  function slotGame(slot) {
    const bytes = slotBytes(slot);
    if (!bytes) return null;
    // Its first lines: the room "x,y", the figure's place, the score.
    const lines = new TextDecoder('latin1').decode(bytes.subarray(0, 200)).split(/\r?\n/);
    const [roomX, roomY] = lines[0].split(',').map(v => Number(v.trim()));
    return { roomX, roomY, score: Number(lines[2].trim()) };
  }
  const slotSelect = document.getElementById('slot');
  // The slots are read in from the browser's store while the title is drawn.
  const savesRead = () => (Module.savesMounted || Promise.resolve(0));
  function showSlots() {
    for (const option of slotSelect.options) {
      const slot = Number(option.value || option.textContent.trim()[0]);
      if (option.value !== String(slot)) option.value = String(slot);
      const game = exports ? slotGame(slot) : null;
      const text = `${slot}: ${game ? pageText().slotGame(game) : pageText().slotEmpty}`;
      if (option.textContent !== text) option.textContent = text;
    }
  }
  tools.addEventListener('toggle', () => { if (tools.open) showSlots(); });
  // Whether the panel was last used by a pointer or by keys.
  let byPointer = false;
  tools.addEventListener('pointerdown', () => { byPointer = true; });
  tools.addEventListener('keydown', () => { byPointer = false; });
  // A panel action by the mouse gives the keys back to the game at once.
  document.querySelector('#tools summary').addEventListener('click', e => { if (e.detail > 0) setTimeout(keysToGame); });
  document.getElementById('download').addEventListener('click', async () => {
    keysToGame();
    await savesRead();
    const slot = Number(slotSelect.value);
    const bytes = slotBytes(slot);
    if (!bytes) return say(pageText().emptySlot(slot), 'info');
    download(new Blob([bytes], { type: 'application/octet-stream' }), slotName(slot));
    say(pageText().downloaded(slotName(slot)), 'ok');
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
    await savesRead();
    // Kept in the browser (or, where it keeps nothing, for this visit); not
    // kept, the slot holds what it held.
    const failed = await Module.saves.write(slotName(slot), bytes);
    return failed ? `${slotName(slot)}: not kept in the browser: ${failed}` : '';
  }
  function openWorld(name, bytes) {
    const r = withBytes((at, n) => exports.openWorld(name, at, n))(bytes);
    if (!r) wake();
    return r;
  }
  // The file buttons open their hidden file inputs.
  for (const [button, input] of [['uploadButton', 'upload'], ['worldButton', 'world']])
    document.getElementById(button).addEventListener('click', () => document.getElementById(input).click());
  // A game in progress is thrown away only when the player says so.
  const mayEndGame = () => !inGame || window.confirm(pageText().endGame);
  // The command line's message for a file, as the panel says it: the name the
  // player picked, the place and the reason.
  function fileFault(message) {
    const m = /^(?:tamrik: )?[^:]*?(?::(\d+))?(?::(\d+))?: (.*)$/s.exec(message.trim());
    if (!m) return message;
    const [, line, column, reason] = m;
    return (line ? pageText().place(line, column) + ': ' : '') + pageText().reason(reason);
  }
  async function uploadSlot(file, slot) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const check = withBytes((at, n) => exports.checkSlotFile(slot, at, n))(bytes);
    if (check) return say(pageText().notASave(file.name, fileFault(check)));
    if (slotGame(slot) && !window.confirm(pageText().replaceSlot(slot))) return say('');
    const error = await putSlot(slot, bytes);
    showSlots();
    if (error) say(pageText().notKept(error));
    else say(pageText().inSlot(file.name, slot) + (savesKept ? '' : ' ' + pageText().thisVisit), 'ok');
  }
  document.getElementById('upload').addEventListener('change', async e => {
    keysToGame();
    const file = e.target.files[0];
    e.target.value = '';
    if (!file || !exports) return;
    await uploadSlot(file, Number(slotSelect.value));
  });
  document.getElementById('world').addEventListener('change', async e => {
    keysToGame();
    const file = e.target.files[0];
    e.target.value = '';
    if (!file || !exports) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (!mayEndGame()) return say('');
    const error = openWorld(file.name, bytes);
    if (error) say(pageText().notAWorld(file.name, fileFault(error)));
    else { worldName = file.name; say(pageText().playing(file.name), 'ok'); }
  });
  // --- the keys of play, as the settings file names them, kept in the browser ---

  const kKeysKey = 'tamrik.keys';
  const keyText = document.getElementById('keyText');
  function keepKeys(text) {
    try {
      if (text === null) localStorage.removeItem(kKeysKey); else localStorage.setItem(kKeysKey, text);
    } catch (e) { /* kept for this visit only */ }
  }
  // The keys the player chose on an earlier visit.
  function applyKeptKeys() {
    let kept = null;
    try { kept = localStorage.getItem(kKeysKey); } catch (e) { /* none kept */ }
    if (!kept) return;
    const refused = exports.setKeySettings(kept);
    if (refused) say(pageText().keysRefused(keyProblems(refused)));
  }
  document.getElementById('keySettings').addEventListener('toggle', e => {
    if (e.target.open && exports) keyText.value = exports.keySettings();
  });
  document.getElementById('keyApply').addEventListener('click', () => {
    if (!exports) return;
    const refused = exports.setKeySettings(keyText.value);
    const now = exports.keySettings();
    keepKeys(now);
    keyText.value = now;
    if (refused) say(pageText().keysRefused(keyProblems(refused))); else say(pageText().keysKept, 'ok');
    keysToGame();
    wake();
  });
  document.getElementById('keyDefaults').addEventListener('click', () => {
    if (!exports) return;
    exports.setKeySettings('');
    keepKeys(null);
    keyText.value = exports.keySettings();
    say(pageText().keysDefault, 'ok');
    keysToGame();
    wake();
  });

  document.getElementById('keycard').addEventListener('click', () => {
    keysToGame();
    if (!exports) return;
    exports.toggleKeyCard();
    wake();
  });
  document.getElementById('builtin').addEventListener('click', () => {
    keysToGame();
    if (!exports || !mayEndGame()) return;
    exports.builtInWorld();
    worldName = null;
    say(pageText().builtIn, 'ok');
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
      builtIn: 'Die eingebaute Welt wird gespielt.',
      downloaded: name => `${name} wird heruntergeladen.`,
      notASave: (name, why) => `${name} ist kein Spielstand: ${why}`,
      notAWorld: (name, why) => `${name} ist keine Welt: ${why}`,
      noStorage: 'Dieser Browser bewahrt keine Spielstände auf (kein IndexedDB): das Spiel läuft, Speichern geht nicht.',
      notKept: why => `Der Browser hat den Spielstand nicht aufbewahrt: ${why}`,
      thisVisit: 'Er bleibt nur bis zum Schließen der Seite.',
      endGame: 'Das laufende Spiel endet damit. Weiter?',
      replaceSlot: slot => `Slot ${slot} hält ein Spiel. Überschreiben?`,
      slotEmpty: 'leer',
      place: (line, column) => `Zeile ${line}` + (column ? `, Spalte ${column}` : ''),
      slotGame: g => `${g.score} Punkte, Raum ${g.roomX}/${g.roomY}`,
      keysKept: 'Die Tasten gelten ab jetzt und bleiben in diesem Browser.',
      keysRefused: why => `Nicht alle Zeilen gelten:\n${why}`,
      reason: germanReason,
      keysDefault: 'Die voreingestellten Tasten gelten wieder.',
    },
    en: {
      ended: 'The end. A key starts again.',
      emptySlot: slot => `Slot ${slot} is empty.`,
      inSlot: (name, slot) => `${name} is now in slot ${slot}.`,
      playing: name => `The world ${name} is played.`,
      builtIn: 'The built-in world is played.',
      downloaded: name => `${name} is downloaded.`,
      notASave: (name, why) => `${name} is not a saved game: ${why}`,
      notAWorld: (name, why) => `${name} is not a world: ${why}`,
      noStorage: 'This browser keeps no saved games (no IndexedDB): the game plays, saving does not.',
      notKept: why => `The browser did not keep the saved game: ${why}`,
      thisVisit: 'It stays only until the page is closed.',
      endGame: 'This ends the game in progress. Go on?',
      replaceSlot: slot => `Slot ${slot} holds a game. Replace it?`,
      slotEmpty: 'empty',
      place: (line, column) => `line ${line}` + (column ? `, column ${column}` : ''),
      slotGame: g => `${g.score} points, room ${g.roomX}/${g.roomY}`,
      keysKept: 'The keys count from now on and are kept in this browser.',
      keysRefused: why => `Not every line counts:\n${why}`,
      reason: why => why,
      keysDefault: 'The keys as they come count again.',
    },
  };
  // The program's readers give their reasons in English (as the command line
  // prints them); the German page says them in German. Each of their forms,
  // most particular first; a reason of no known form is shown as it is.
  const q = "'([^]*?)'";
  const germanReasons = [
    [/^line (\d+): ([^]*)$/, (n, why) => `Zeile ${n}: ${germanReason(why)}`],
    [/^([^]*); left out$/, why => `${germanReason(why)}; nicht übernommen`],
    [/^the file is empty$/, () => 'die Datei ist leer'],
    [/^the file is larger than (\d+) bytes$/, n => `die Datei ist größer als ${n} Bytes`],
    [/^the file has (\d+) bytes; a world text has about (\d+)$/, (n, m) => `die Datei hat ${n} Bytes; ein Welttext hat etwa ${m}`],
    [/^the file has (\d+) bytes, far more than a saved game$/, n => `die Datei hat ${n} Bytes, weit mehr als ein Spielstand`],
    [/^the end marker 0x1A stands before the end$/, () => 'das Endezeichen 0x1A steht vor dem Ende'],
    [/^binary data \(byte ([^]*)\)$/, b => `Binärdaten (Byte ${b})`],
    [/^the text ends after (\d+) lines; a world has (\d+)$/, (n, m) => `der Text endet nach ${n} Zeilen; eine Welt hat ${m}`],
    [/^the file ends after (\d+) lines; a saved game has (\d+)$/, (n, m) => `die Datei endet nach ${n} Zeilen; ein Spielstand hat ${m}`],
    [/^extra line after the last room record$/, () => 'eine Zeile zu viel nach dem letzten Raum'],
    [/^expected (\d+) numbers separated by commas, found (\d+) items$/, (n, m) => `${n} Zahlen mit Kommas dazwischen erwartet, ${m} gefunden`],
    [/^expected (\d+) numbers?, found (\d+)$/, (n, m) => `${n} ${n === '1' ? 'Zahl' : 'Zahlen'} erwartet, ${m} gefunden`],
    [new RegExp(`^${q} is not a whole number$`), v => `'${v}' ist keine ganze Zahl`],
    [new RegExp(`^${q} is not a finite number$`), v => `'${v}' ist keine endliche Zahl`],
    [new RegExp(`^${q} is not a number$`), v => `'${v}' ist keine Zahl`],
    [/^a map line holds a comma$/, () => 'eine Kartenzeile enthält ein Komma'],
    [/^a map line holds a double quote$/, () => 'eine Kartenzeile enthält ein Anführungszeichen'],
    [/^a map line holds a blank$/, () => 'eine Kartenzeile enthält ein Leerzeichen'],
    [/^a map line has (\d+) characters, not 30$/, n => `eine Kartenzeile hat ${n} Zeichen statt 30`],
    [/^sprite colour (\d+) is outside 0\.\.15$/, n => `die Bildfarbe ${n} liegt nicht in 0..15`],
    [/^the size line must read "10, 5"$/, () => 'die Größenzeile muss „10, 5“ lauten'],
    [/^room \(([^]*)\) is not a room of the world$/, r => `der Raum (${r}) ist kein Raum der Welt`],
    [/^position \(([^]*)\) lies outside the room$/, r => `die Stelle (${r}) liegt außerhalb des Raums`],
    [/^a room row is not in double quotes$/, () => 'eine Raumzeile steht nicht in Anführungszeichen'],
    [/^there is no slot (\d+)$/, n => `es gibt keinen Slot ${n}`],
    [/^not a setting: a line is "setting = value" or a # comment$/, () => 'keine Einstellung: eine Zeile ist „Einstellung = Wert“ oder ein #-Kommentar'],
    [new RegExp(`^unknown setting ${q}$`), k => `unbekannte Einstellung '${k}'`],
    [new RegExp(`^unknown action in ${q}: the actions are ([^]*)$`), (k, list) => `unbekannte Handlung in '${k}': die Handlungen sind ${list}`],
    [/^(\S+) needs at least one key$/, k => `${k} braucht mindestens eine Taste`],
    [new RegExp(`^(\\S+): no key is called ${q} \\(tamrik --write-config - lists the names\\)$`),
      (k, n) => `${k}: keine Taste heißt '${n}' (tamrik --write-config - nennt die Namen)`],
    [new RegExp(`^(\\S+): no controller button is called ${q} \\(tamrik --write-config - lists the names\\)$`),
      (k, n) => `${k}: kein Knopf des Controllers heißt '${n}' (tamrik --write-config - nennt die Namen)`],
    [/^(\S+): (\S+) belongs to the window and cannot be set$/, (k, n) => `${k}: ${n} gehört dem Fenster und lässt sich nicht belegen`],
    [/^(\S+) is set again here; line (\d+) no longer counts$/, (k, n) => `${k} ist hier noch einmal gesetzt; Zeile ${n} gilt nicht mehr`],
    [/^([^]*) is set for ([^]*); it does (both|all of them)$/,
      (k, list, n) => `${k.replace(/^the key /, 'die Taste ').replace(/^the controller button /, 'der Knopf ')} ist für ` +
        `${list.replace(/ and /g, ' und ')} gesetzt; ${n === 'both' ? 'beides geschieht' : 'alles davon geschieht'}`],
  ];
  function germanReason(text) {
    for (const [form, say] of germanReasons) {
      const m = form.exec(text);
      if (m) return say(...m.slice(1));
    }
    return text;
  }
  // The settings reader's lines for the keys ("tamrik: tamrik.conf:LINE: reason"), as the page's language says them.
  const keyProblems = text => text.split('\n').map(line => {
    const m = /^tamrik: [^:]+:(?:(\d+):)? ([^]*)$/.exec(line);
    return m ? (m[1] ? pageText().place(m[1]) + ': ' : '') + pageText().reason(m[2]) : line;
  }).join('\n');
  function pageText() { return pageTexts[language] || pageTexts.de; }
  const offered = code => [...languageSelect.options].some(o => o.value === code);
  // German unless the player chose another language on an earlier visit. A
  // browser that keeps nothing (storage switched off) plays in German.
  let language = 'de';
  try { const kept = localStorage.getItem(kLanguageKey); if (kept && offered(kept)) language = kept; } catch (e) { /* none kept */ }

  function showLanguage() {
    if (languageSelect.value !== language) languageSelect.value = language;
    if (document.documentElement.lang !== language) document.documentElement.lang = language;
    // Only what changes is written: the page's first showing (German, as
    // written) touches nothing, so its layout waits for nothing.
    for (const el of document.querySelectorAll('[data-en]')) {
      if (el.dataset.de === undefined) el.dataset.de = el.textContent;
      const text = language === 'en' ? el.dataset.en : el.dataset.de;
      if (el.textContent !== text) el.textContent = text;
    }
    for (const el of document.querySelectorAll('[data-en-label]')) {
      if (el.dataset.deLabel === undefined) el.dataset.deLabel = el.getAttribute('aria-label');
      const label = language === 'en' ? el.dataset.enLabel : el.dataset.deLabel;
      if (el.getAttribute('aria-label') !== label) el.setAttribute('aria-label', label);
    }
    showSlots();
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
    // The keys go to the game again (a keyboard goes on in the panel).
    if (byPointer) keysToGame();
  });
  slotSelect.addEventListener('change', () => { if (byPointer) keysToGame(); });
  showLanguage();

  // --- the program ---

  // The command line (headless runs, world checks, the solver) is a program of
  // its own, beside the game that plays, with its own file system in memory:
  // fetched the first time it runs, so the game's download carries none of it.
  // The file that plays from disk has it inside already.
  let commandLine = null;
  function commandLineProgram() {
    if (!commandLine) {
      const script = typeof TamrikTools === 'function' ? Promise.resolve() : new Promise((resolve, reject) => {
        const s = document.createElement('script');
        s.src = 'tamrik_tools.js' + version;
        s.onload = resolve;
        s.onerror = () => reject(new Error('tamrik: the command line of the page could not be loaded'));
        document.head.appendChild(s);
      });
      commandLine = script.then(() => TamrikTools({
        locateFile: (file, prefix) => prefix + file + version,
        print: text => console.log(text),
        printErr: text => console.warn(text),
      }));
      commandLine.catch(() => { commandLine = null; });
    }
    return commandLine;
  }

  // Runs the program for a command line: status and messages.
  async function run(args) {
    const t = await commandLineProgram();
    const text = args.join('\n'), n = t.lengthBytesUTF8(text) + 1, at = t._malloc(n);
    t.stringToUTF8(text, at, n);
    try {
      const status = t._tamrik_run(at);
      return { status, errors: t.UTF8ToString(t._tamrik_run_errors()) };
    } finally {
      t._free(at);
    }
  }

  // What `tamrik --headless --script FILE --trace FILE` writes for the script,
  // on the virtual clock, in a save directory of its own.
  async function headless(scriptText, options = {}) {
    await ready;
    const FS = (await commandLineProgram()).FS;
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
      const r = await run(args);
      if (r.status !== 0) throw new Error(r.errors.trim() || `tamrik: exit status ${r.status}`);
      return FS.readFile('trace.jsonl', { encoding: 'utf8' });
    } finally {
      for (const f of files) { try { FS.unlink(f); } catch (e) { /* not made */ } }
    }
  }

  // The keys of the program that plays, as a headless script; its second line
  // says how to replay it, as a recording of the window does: the language
  // the program started in, and the world.
  function recording() {
    const text = exports.recording();
    const at = text.indexOf('\n') + 1;
    let replay = '# Replay: tamrik --headless --script FILE';
    if (started && started.world) replay += ` --world ${started.world}`;
    const code = started ? started.language : language;
    if (code !== 'de') replay += ` --language ${code}`;
    return text.slice(0, at) + replay + '\n' + text.slice(at);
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
    recording,
    chooseLanguage: async code => { await ready; return chooseLanguage(code); },
    get language() { return language; },
    putSlot: async (slot, bytes) => { await ready; return putSlot(slot, Uint8Array.from(bytes)); },
    openWorld: async (name, bytes) => { await ready; return openWorld(name, bytes); },
    figures: () => ({ firstPictureAt, pictureTimes: pictureTimes.slice() }),
    frameTimes: () => frameTimes.slice(),
    get waiting() { return waiting; },
    get lastEvent() { return lastEvent; },
    get keyCardShown() { return exports ? exports.keyCardShown() : false; },
    heapInUse: () => (exports ? exports.heapInUse() : 0),
  };

  // The build this page is of (page.js?v=VERSION): the program's files are asked for in the same version.
  const version = document.currentScript && document.currentScript.src ? new URL(document.currentScript.src).search : '';
  // The program is fetched and compiled while the page is read, not after: the
  // page names it in a preload link, and a script in its head starts the
  // compiling (the page of one file carries it inside its script and has none).
  const program = document.querySelector('link[rel="preload"][href*=".wasm"]');
  const compiled = window.tamrikCompiled !== undefined ? window.tamrikCompiled
    : program && WebAssembly.compileStreaming
      ? WebAssembly.compileStreaming(fetch(program.href, { credentials: 'same-origin' })) : null;
  window.Module = {
    page,
    locateFile: (file, prefix) => prefix + file + version,
    instantiateWasm: compiled ? (imports, done) => {
      compiled.then(program => WebAssembly.instantiate(program, imports).then(instance => done(instance, program)))
        .catch(e => say(String(e)));
      return {};
    } : undefined,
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
        heapInUse: () => Module._tamrik_heap_in_use(),
        checkSlotFile: (slot, at, n) => Module.UTF8ToString(Module._tamrik_check_slot_file(slot, at, n)),
        openWorld: (name, at, n) => withStrings([name], p => Module.UTF8ToString(Module._tamrik_open_world(p, at, n))),
        setLanguage: code => withStrings([code], p => Module._tamrik_set_language(p)),
        toggleKeyCard: () => Module._tamrik_toggle_key_card(),
        setKeySettings: text => withStrings([text], p => Module.UTF8ToString(Module._tamrik_set_key_settings(p))),
        keySettings: () => Module.UTF8ToString(Module._tamrik_key_settings()),
        keyCardShown: () => Module._tamrik_key_card_shown() !== 0,
      };
      exports.setLanguage(language);
      applyKeptKeys();
      showSlots();
      // The picture's place was laid out while the program loaded: the program learns its size.
      const [width, height] = [view.width, view.height];
      layout();
      if (view.width === width && view.height === height) exports.resize(width, height);
      showKeys();
      Module.callMain([]);
      // The page's own calls (tests, the panel) start once the slots are read in.
      savesRead().then(() => { showSlots(); resolveReady(); });
      if (navigator.getGamepads && [...navigator.getGamepads()].some(Boolean)) pollPads();
    },
  };

  // Offline after one visit: the service worker keeps the page's files. It
  // starts once the page has loaded, so that its own copies of the files do
  // not compete with the page's first picture.
  if ('serviceWorker' in navigator && (location.protocol === 'https:' || location.protocol === 'http:')) {
    const register = () => navigator.serviceWorker.register('sw.js').catch(e => console.warn('no service worker: ' + e));
    if (document.readyState === 'complete') register(); else window.addEventListener('load', register);
  }
})();
