// SPDX-License-Identifier: GPL-2.0-or-later
// Tamrik's world editor: the 10 x 5 rooms of a world text drawn with the game's
// own tiles, edited cell by cell, checked after every change by the checker of
// `tamrik --check-world`, proven winnable (or not) by the solver in a worker,
// kept in the browser, shared as a link and played in the game's page. What it
// draws, checks and solves is the game's own code (tamrik_tools.wasm); this
// script keeps the world's text and the page around it.
'use strict';

(function () {
  const $ = id => document.getElementById(id);
  // The build this page is of (editor.js?v=VERSION): the program and the worker are asked for in the same version.
  const version = document.currentScript && document.currentScript.src ? new URL(document.currentScript.src).search : '';
  // The editor's files, which the site's cache keeps once the editor has been visited (filled in by the build).
  const kEditorFiles = /*@EDITOR_FILES@*/[];
  const kCache = '@CACHE@';

  const kRooms = 50, kRows = 18, kColumns = 30, kScale = 3, kCell = 10 * kScale;
  const kThumbW = 100, kThumbH = 60;

  // --- the game's code ---

  let tools = null;
  const toolsLoaded = TamrikTools({
    locateFile: (file, prefix) => prefix + file + version,
    print: text => console.log(text),
    printErr: text => console.warn(text),
  }).then(m => { tools = m; });

  // A text of one byte a character (code page 437 as it is in the file) and its bytes.
  function bytesOf(text) {
    const b = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) b[i] = text.charCodeAt(i) & 255;
    return b;
  }
  function textOf(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length; i += 8192) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return s;
  }
  function withString(text, fn) {
    const n = tools.lengthBytesUTF8(text) + 1, at = tools._malloc(n);
    tools.stringToUTF8(text, at, n);
    try { return fn(at); } finally { tools._free(at); }
  }
  function withBytes(bytes, fn) {
    const at = tools._malloc(Math.max(1, bytes.length));
    tools.HEAPU8.set(bytes, at);
    try { return fn(at, bytes.length); } finally { tools._free(at); }
  }
  // Runs the program for a command line: its status, what it wrote (one character a byte) and its messages.
  function run(args) {
    const status = withString(args.join('\n'), at => tools._tamrik_run(at));
    const at = tools._tamrik_run_output(), n = tools._tamrik_run_output_size();
    return { status, out: textOf(tools.HEAPU8.subarray(at, at + n)), errors: tools.UTF8ToString(tools._tamrik_run_errors()) };
  }
  const kFile = '/editor-world.txt';
  // What `tamrik --check-world FILE` prints for a world text: its fault lines, none for none.
  function checkLines(text) {
    tools.FS.writeFile(kFile, bytesOf(text));
    const r = run(['--check-world', kFile]);
    if (r.status === 0) return [];
    if (r.status === 1) return r.out.split('\n').filter(Boolean);
    return [r.errors.trim()];
  }
  // Whether a text reads as a world: "" or the reader's message (place and reason).
  function readFault(text) {
    tools.FS.writeFile(kFile, bytesOf(text));
    const r = run(['--check-world', kFile]);
    return r.status === 2 ? r.errors.trim().replace(/^tamrik: [^:]*:/, '').trim() : '';
  }
  // The rooms as play draws them: room `which` (0..49) or every room (-1), RGBA 300 x 180 each.
  function drawRooms(text, which) {
    const n = which < 0 ? kRooms : 1, size = 300 * 180 * 4;
    const at = withBytes(bytesOf(text), (p, len) => tools._tamrik_draw_rooms(p, len, which));
    if (!at) return null;
    const out = [];
    for (let k = 0; k < n; k++) out.push(new ImageData(new Uint8ClampedArray(tools.HEAPU8.slice(at + k * size, at + (k + 1) * size).buffer), 300, 180));
    return out;
  }

  // --- the texts of the page, from the game's catalogue ---

  const kLanguageKey = 'tamrik.language';
  let language = 'de', texts = {};
  try { const kept = localStorage.getItem(kLanguageKey); if (kept === 'de' || kept === 'en') language = kept; } catch (e) { /* none kept */ }
  function t(german, values = {}) {
    let s = texts[german] || german;
    for (const [k, v] of Object.entries(values)) s = s.split('{' + k + '}').join(String(v));
    return s;
  }
  // The tile legend, each tile's name and what it does in the page's language.
  function readLegend() { return JSON.parse(tools.UTF8ToString(withString(language, at => tools._tamrik_legend(at)))); }
  function showLanguage() {
    texts = JSON.parse(tools.UTF8ToString(withString(language, at => tools._tamrik_editor_texts(at))));
    legend = readLegend();
    for (const b of $('palette').children) {
      const k = tileOf(b.dataset.ch);
      b.title = k.role;
      b.querySelector('span').textContent = k.name;
    }
    document.documentElement.lang = language;
    $('language').value = language;
    for (const el of document.querySelectorAll('[data-t]')) el.textContent = t(el.dataset.t);
    document.title = t('Tamrik – Welteditor');
    showRoomTitle();
    showFaults();
    showReport();
    showCell();
  }
  $('language').addEventListener('change', () => {
    language = $('language').value;
    try { localStorage.setItem(kLanguageKey, language); } catch (e) { /* for this visit */ }
    showLanguage();
  });

  function say(text, kind = 'ok') {
    $('message').textContent = text;
    $('message').className = kind;
  }

  // --- the world: its text line by line, each line with its own line end ---

  let lines = [];          // [{body, end}]
  let worldName = 'welt.txt';
  let savedText = '';      // the text as opened or last saved
  let builtInText = '';
  let legend = [];         // [{ch, name, role, cls}]
  let kinds = '';          // the kind of each room: p s b t c

  // The lines of a world text, or null where it is not laid out as one (the reader has read it already).
  function splitLines(text) {
    const parts = [];
    const re = /([^\r\n]*)(\r\n|\r|\n|$)/g;
    let m;
    while ((m = re.exec(text)) && !(m[0] === '' && m.index >= text.length)) {
      parts.push({ body: m[1], end: m[2] });
      if (m[0] === '') re.lastIndex++;
    }
    if (parts.length < 31 + 19 * kRooms) return null;
    for (let i = 0; i < kRooms; i++)
      for (let r = 1; r <= kRows; r++) if (parts[lineOf(i, r)].body.length !== kColumns) return null;
    return parts;
  }
  function lineOf(room, row) { return 31 + 19 * room + row; }
  function worldText() { return lines.map(l => l.body + l.end).join(''); }
  function cellAt(room, row, column) { return lines[lineOf(room, row)].body[column - 1]; }
  function putCell(room, row, column, ch) {
    const l = lines[lineOf(room, row)];
    l.body = l.body.slice(0, column - 1) + ch + l.body.slice(column);
  }
  const roomOf = (x, y) => (y - 1) * 10 + (x - 1);
  const roomName = room => `(${room % 10 + 1}, ${Math.floor(room / 10) + 1})`;
  const tileOf = ch => legend.find(k => k.ch === ch);

  // An empty world that passes the checker: the built-in world's rooms with only their edges kept.
  function emptyWorld() {
    const keep = lines;
    lines = splitLines(builtInText);
    for (let i = 0; i < kRooms; i++)
      for (let r = 2; r < kRows; r++)
        for (let c = 2; c < kColumns; c++) putCell(i, r, c, '.');
    const text = worldText();
    lines = keep;
    return text;
  }

  // --- what is shown: the rooms drawn, the map, the open room ---

  const roomCanvases = Array.from({ length: kRooms }, () => {
    const c = document.createElement('canvas');
    c.width = 300; c.height = 180;
    return c;
  });
  const roomImages = new Array(kRooms).fill(null);
  function drawn(which) {
    const images = drawRooms(worldText(), which);
    if (!images) return;
    images.forEach((image, k) => {
      const room = which < 0 ? k : which;
      roomImages[room] = image;
      roomCanvases[room].getContext('2d').putImageData(image, 0, 0);
    });
  }

  let openRoom = 0;
  let cursor = { row: 10, column: 10 };
  let faults = [];         // the checker's lines
  let faultPlaces = [];    // {room, row, column} of each, row and column 0 where not named
  let report = null;       // {text, rooms: Map(room -> answer), items: [{room, row, column, answer}], shows: [{line, script}]} or null
  let reportState = '';    // what the solver part says

  const map = $('map'), mapContext = map.getContext('2d');
  function showMap() {
    mapContext.fillStyle = '#555';
    mapContext.fillRect(0, 0, map.width, map.height);
    const faulty = new Set(faultPlaces.map(f => f.room));
    for (let i = 0; i < kRooms; i++) {
      const x = (i % 10) * kThumbW, y = Math.floor(i / 10) * kThumbH;
      mapContext.imageSmoothingEnabled = true;
      mapContext.drawImage(roomCanvases[i], 0, 0, 300, 180, x + 1, y + 1, kThumbW - 2, kThumbH - 2);
      // The rooms that cannot be played: veiled.
      if ('btc'.includes(kinds[i])) {
        mapContext.fillStyle = 'rgba(0, 0, 0, 0.6)';
        mapContext.fillRect(x + 1, y + 1, kThumbW - 2, kThumbH - 2);
      }
      if (kinds[i] === 's') {
        mapContext.fillStyle = '#ff5';
        mapContext.font = 'bold 12px system-ui, sans-serif';
        mapContext.fillText(t('Start'), x + 4, y + 14);
      }
      if (report && report.rooms.has(i)) {
        const a = report.rooms.get(i);
        mapContext.fillStyle = a === 'yes' ? '#5f5' : a === 'no' ? '#f55' : '#aaa';
        mapContext.fillRect(x + kThumbW - 14, y + 4, 10, 10);
      }
      const frame = (colour, width) => {
        mapContext.strokeStyle = colour;
        mapContext.lineWidth = width;
        mapContext.strokeRect(x + width / 2, y + width / 2, kThumbW - width, kThumbH - width);
      };
      if (faulty.has(i)) frame('#f00', 3);
      if (i === openRoom) frame('#5ff', faulty.has(i) ? 1 : 2);
    }
  }
  map.addEventListener('click', e => {
    const r = map.getBoundingClientRect();
    const x = Math.floor((e.clientX - r.left) * map.width / r.width / kThumbW);
    const y = Math.floor((e.clientY - r.top) * map.height / r.height / kThumbH);
    if (x >= 0 && x < 10 && y >= 0 && y < 5) openTheRoom(y * 10 + x);
  });

  const roomCanvas = $('room'), roomContext = roomCanvas.getContext('2d');
  const marks = $('marks'), marksContext = marks.getContext('2d');
  let rectFrom = null, rectTo = null;
  function showRoom() {
    if (roomImages[openRoom]) roomContext.putImageData(roomImages[openRoom], 0, 0);
    marksContext.clearRect(0, 0, marks.width, marks.height);
    const box = (row, column, colour, inset = 1, width = 2) => {
      marksContext.strokeStyle = colour;
      marksContext.lineWidth = width;
      marksContext.strokeRect((column - 1) * kCell + inset, (row - 1) * kCell + inset, kCell - 2 * inset, kCell - 2 * inset);
    };
    for (const f of faultPlaces) {
      if (f.room !== openRoom) continue;
      if (f.row && f.column) box(f.row, f.column, '#f00', 1, 3);
      else if (f.row) { marksContext.strokeStyle = '#f00'; marksContext.lineWidth = 3; marksContext.strokeRect(1, (f.row - 1) * kCell + 1, marks.width - 2, kCell - 2); }
      else { marksContext.strokeStyle = '#f00'; marksContext.lineWidth = 4; marksContext.strokeRect(2, 2, marks.width - 4, marks.height - 4); }
    }
    if (report)
      for (const item of report.items)
        if (item.room === openRoom) box(item.row, item.column, item.answer === 'yes' ? '#5f5' : item.answer === 'no' ? '#f55' : '#aaa', 4, 2);
    if (rectFrom && rectTo) {
      const r0 = Math.min(rectFrom.row, rectTo.row), r1 = Math.max(rectFrom.row, rectTo.row);
      const c0 = Math.min(rectFrom.column, rectTo.column), c1 = Math.max(rectFrom.column, rectTo.column);
      marksContext.strokeStyle = '#ff5';
      marksContext.lineWidth = 2;
      marksContext.setLineDash([6, 4]);
      marksContext.strokeRect((c0 - 1) * kCell + 1, (r0 - 1) * kCell + 1, (c1 - c0 + 1) * kCell - 2, (r1 - r0 + 1) * kCell - 2);
      marksContext.setLineDash([]);
    }
    box(cursor.row, cursor.column, '#5ff', 0, 2);
  }
  function showRoomTitle() { $('roomTitle').textContent = t('Raum {room}', { room: roomName(openRoom) }); }
  let pointed = null;  // the cell under the pointer, else the cursor's
  function showCell() {
    const at = pointed || cursor;
    if (!lines.length) return;
    const ch = cellAt(openRoom, at.row, at.column), kind = tileOf(ch);
    $('cell').textContent = t('Raum {room}, Zeile {row}, Spalte {column}: {tile}',
      { room: roomName(openRoom), row: at.row, column: at.column, tile: `${ch} ${kind ? kind.name : ''}` });
  }
  function openTheRoom(room, at) {
    openRoom = room;
    if (at) cursor = at;
    rectFrom = rectTo = null;
    showRoomTitle();
    showRoom();
    showMap();
    showCell();
  }

  // --- the faults, checked after every change ---

  const figures = { changeToFaults: [] };
  function checked() {
    faults = checkLines(worldText());
    faultPlaces = faults.map(line => {
      const m = /^room \((\d+), (\d+)\)(?: row (\d+))?(?: column (\d+))?/.exec(line);
      return m ? { room: roomOf(Number(m[1]), Number(m[2])), row: Number(m[3] || 0), column: Number(m[4] || 0) } : { room: -1, row: 0, column: 0 };
    });
    showFaults();
  }
  // A checker's line in the page's language: its place, and its fault by the
  // editor's text for it (the checker's own line where there is none).
  let faultTexts = [];  // [{re, names, german}]
  function readFaultTexts() {
    faultTexts = JSON.parse(tools.UTF8ToString(tools._tamrik_editor_faults())).map(([pattern, german]) => {
      const names = [];
      const re = pattern.replace(/[.*+?^$()|[\]\\]/g, '\\$&').replace(/\{([a-z]+)\}/g, (_, name) => { names.push(name); return '(.+)'; });
      return { re: new RegExp('^' + re + '$'), names, german };
    });
  }
  function faultText(line) {
    const m = /^room (\(\d+, \d+\))(?: row (\d+) column (\d+))?: (.*)$/.exec(line);
    if (!m) return line;
    for (const f of faultTexts) {
      const v = f.re.exec(m[4]);
      if (!v) continue;
      const values = {};
      f.names.forEach((name, k) => { values[name] = v[k + 1]; });
      const fault = t(f.german, values);
      return m[2] ? t('Raum {room}, Zeile {row}, Spalte {column}: {fault}', { room: m[1], row: m[2], column: m[3], fault })
        : t('Raum {room}: {fault}', { room: m[1], fault });
    }
    return line;
  }
  function showFaults() {
    const list = $('faults');
    list.textContent = '';
    if (!faults.length) {
      const li = document.createElement('li');
      li.className = 'none';
      li.textContent = t('Keine Fehler.');
      list.appendChild(li);
      return;
    }
    faults.forEach((line, k) => {
      const li = document.createElement('li');
      li.textContent = faultText(line);
      li.title = line;
      const place = faultPlaces[k];
      if (place.room >= 0)
        li.addEventListener('click', () => openTheRoom(place.room, { row: place.row || cursor.row, column: place.column || cursor.column }));
      list.appendChild(li);
    });
  }

  // --- changes, undo and redo ---

  const undone = [], done = [];
  let stroke = null;  // the change a drag of the pointer is making
  // Sets cells [[room, row, column, ch], ...] as one change of the history (or part of the drag's).
  function setCells(cells, entry) {
    const changes = [];
    for (const [room, row, column, ch] of cells) {
      const before = cellAt(room, row, column);
      if (before === ch) continue;
      putCell(room, row, column, ch);
      changes.push([room, row, column, before, ch]);
    }
    if (!changes.length) return;
    if (entry) entry.cells.push(...changes);
    else { done.push({ cells: changes }); undone.length = 0; }
    changed(new Set(changes.map(c => c[0])));
  }
  // A new text for the whole world, as one change.
  function setText(text, name) {
    const before = worldText(), beforeName = worldName;
    if (before === text && name === worldName) return;
    lines = splitLines(text);
    worldName = name;
    done.push({ text: [before, text], name: [beforeName, name] });
    undone.length = 0;
    report = null;
    changed(null);
  }
  function apply(entry, forward) {
    if (entry.text) {
      lines = splitLines(entry.text[forward ? 1 : 0]);
      worldName = entry.name[forward ? 1 : 0];
      report = null;
      return changed(null);
    }
    const list = forward ? entry.cells : entry.cells.slice().reverse();
    for (const [room, row, column, before, after] of list) putCell(room, row, column, forward ? after : before);
    changed(new Set(entry.cells.map(c => c[0])));
  }
  function undo() { const e = done.pop(); if (e) { undone.push(e); apply(e, false); } }
  function redo() { const e = undone.pop(); if (e) { done.push(e); apply(e, true); } }

  // After every change: the rooms drawn anew, the world checked, the map and the room shown, the world kept.
  function changed(rooms) {
    const started = performance.now();
    if (rooms === null) drawn(-1); else for (const room of rooms) drawn(room);
    checked();
    showRoom();
    showMap();
    showCell();
    figures.changeToFaults.push(performance.now() - started);
    if (figures.changeToFaults.length > 1000) figures.changeToFaults.splice(0, 500);
    if (report && rooms !== null) { report = null; reportState = ''; showReport(); }
    $('restore').hidden = true;
    autosave();
  }

  // --- tools ---

  let tool = 'paint';
  let tile = 'M';
  function chooseTool(name) {
    tool = name;
    rectFrom = rectTo = null;
    for (const b of document.querySelectorAll('.tool')) b.classList.toggle('on', b.dataset.tool === name);
    showRoom();
  }
  for (const b of document.querySelectorAll('.tool')) b.addEventListener('click', () => chooseTool(b.dataset.tool));
  function chooseTile(ch) {
    if (!tileOf(ch)) return;
    tile = ch;
    for (const b of $('palette').children) b.classList.toggle('on', b.dataset.ch === ch);
  }
  function fillRect(a, b) {
    const cells = [];
    for (let r = Math.min(a.row, b.row); r <= Math.max(a.row, b.row); r++)
      for (let c = Math.min(a.column, b.column); c <= Math.max(a.column, b.column); c++) cells.push([openRoom, r, c, tile]);
    setCells(cells);
  }
  let copied = null;
  function copyRoom() {
    copied = [];
    for (let r = 1; r <= kRows; r++) copied.push(lines[lineOf(openRoom, r)].body);
  }
  function pasteRoom() {
    if (!copied) return;
    const cells = [];
    for (let r = 1; r <= kRows; r++) for (let c = 1; c <= kColumns; c++) cells.push([openRoom, r, c, copied[r - 1][c - 1]]);
    setCells(cells);
  }
  // Empty inside its edges: the openings to the rooms around stay as they are.
  function clearRoom() {
    const cells = [];
    for (let r = 2; r < kRows; r++) for (let c = 2; c < kColumns; c++) cells.push([openRoom, r, c, '.']);
    setCells(cells);
  }
  $('undo').addEventListener('click', undo);
  $('redo').addEventListener('click', redo);
  $('copyRoom').addEventListener('click', copyRoom);
  $('pasteRoom').addEventListener('click', pasteRoom);
  $('clearRoom').addEventListener('click', clearRoom);

  // The pointer on the room.
  function cellUnder(e) {
    const r = marks.getBoundingClientRect();
    const column = Math.floor((e.clientX - r.left) / r.width * kColumns) + 1;
    const row = Math.floor((e.clientY - r.top) / r.height * kRows) + 1;
    return row >= 1 && row <= kRows && column >= 1 && column <= kColumns ? { row, column } : null;
  }
  marks.addEventListener('pointerdown', e => {
    const at = cellUnder(e);
    if (!at || e.button !== 0) return;
    marks.setPointerCapture(e.pointerId);
    cursor = at;
    if (tool === 'pick') { chooseTile(cellAt(openRoom, at.row, at.column)); showRoom(); return; }
    if (tool === 'rect') { rectFrom = rectTo = at; showRoom(); return; }
    stroke = { cells: [] };
    done.push(stroke);
    undone.length = 0;
    setCells([[openRoom, at.row, at.column, tile]], stroke);
    showRoom();
  });
  marks.addEventListener('pointermove', e => {
    const at = cellUnder(e);
    pointed = at;
    showCell();
    if (!at) return;
    // The cursor follows a drag: the keys go on where the pointer ended.
    if (stroke) { cursor = at; setCells([[openRoom, at.row, at.column, tile]], stroke); showRoom(); }
    else if (rectFrom) { cursor = rectTo = at; showRoom(); }
  });
  const pointerUp = e => {
    if (stroke) {
      if (!stroke.cells.length) done.splice(done.indexOf(stroke), 1);
      stroke = null;
    }
    if (rectFrom) {
      const at = (e && cellUnder(e)) || rectTo;
      const from = rectFrom;
      cursor = at;
      rectFrom = rectTo = null;
      fillRect(from, at);
      showRoom();
    }
  };
  marks.addEventListener('pointerup', pointerUp);
  marks.addEventListener('pointercancel', () => { stroke = null; rectFrom = rectTo = null; showRoom(); });
  marks.addEventListener('pointerleave', () => { pointed = null; showCell(); });

  // The keyboard: arrows move the cursor (past an edge into the next room), a
  // tile's own character chooses it, Enter paints (with the rectangle: the
  // first Enter marks a corner, the second fills).
  let keyCorner = null;
  function moveCursor(dr, dc) {
    let { row, column } = cursor, room = openRoom;
    row += dr; column += dc;
    const x = room % 10, y = Math.floor(room / 10);
    if (column < 1) { if (x > 0) { room--; column = kColumns; } else column = 1; }
    if (column > kColumns) { if (x < 9) { room++; column = 1; } else column = kColumns; }
    if (row < 1) { if (y > 0) { room -= 10; row = kRows; } else row = 1; }
    if (row > kRows) { if (y < 4) { room += 10; row = 1; } else row = kRows; }
    cursor = { row, column };
    if (room !== openRoom) { keyCorner = null; openTheRoom(room); }
    if (keyCorner) { rectFrom = keyCorner; rectTo = cursor; }
    showRoom();
    showCell();
  }
  window.addEventListener('keydown', e => {
    const target = e.target;
    if (target && target.closest && target.closest('input, select, textarea')) return;
    if (target && target.closest && target.closest('button, a') && (e.key === 'Enter' || e.key === ' ')) return;
    if (!lines.length || !$('testGame').hidden) return;
    const ctrl = e.ctrlKey || e.metaKey, key = e.key;
    let handled = true;
    if (ctrl && (key === 'z' || key === 'Z') && !e.shiftKey) undo();
    else if (ctrl && (key === 'y' || key === 'Y' || ((key === 'z' || key === 'Z') && e.shiftKey))) redo();
    else if (ctrl && (key === 'c' || key === 'C')) copyRoom();
    else if (ctrl && (key === 'v' || key === 'V')) pasteRoom();
    else if (ctrl || e.altKey) handled = false;
    else if (key === 'ArrowLeft') moveCursor(0, -1);
    else if (key === 'ArrowRight') moveCursor(0, 1);
    else if (key === 'ArrowUp') moveCursor(-1, 0);
    else if (key === 'ArrowDown') moveCursor(1, 0);
    else if (key === 'Enter') {
      if (tool === 'pick') chooseTile(cellAt(openRoom, cursor.row, cursor.column));
      else if (tool === 'rect') {
        if (!keyCorner) { keyCorner = cursor; rectFrom = rectTo = cursor; showRoom(); }
        else { const from = keyCorner; keyCorner = rectFrom = rectTo = null; fillRect(from, cursor); }
      } else setCells([[openRoom, cursor.row, cursor.column, tile]]);
    } else if (key === 'Delete') clearRoom();
    else if (key === 'Escape') { keyCorner = rectFrom = rectTo = null; showRoom(); }
    else if (key === 'p') chooseTool('paint');
    else if (key === 'r') chooseTool('rect');
    else if (key === 'k') chooseTool('pick');
    else if (key.length === 1 && tileOf(key)) chooseTile(key);
    else handled = false;
    if (handled) e.preventDefault();
  });

  // --- the palette: every tile of the legend, drawn by the game ---

  function showPalette() {
    // A room of the built-in world with every tile in it, drawn as play draws it; each cell cut out.
    const keep = lines;
    lines = splitLines(builtInText);
    legend.forEach((k, n) => putCell(11, 2 + Math.floor(n / 28), 2 + (n % 28), k.ch));
    const images = drawRooms(worldText(), 11);
    lines = keep;
    const source = document.createElement('canvas');
    source.width = 300; source.height = 180;
    source.getContext('2d').putImageData(images[0], 0, 0);
    const palette = $('palette');
    legend.forEach((k, n) => {
      const b = document.createElement('button');
      b.dataset.ch = k.ch;
      b.title = k.role;
      const c = document.createElement('canvas');
      c.width = c.height = 10;
      c.getContext('2d').drawImage(source, (1 + (n % 28)) * 10, (1 + Math.floor(n / 28)) * 10, 10, 10, 0, 0, 10, 10);
      const key = document.createElement('kbd');
      key.textContent = k.ch;
      const name = document.createElement('span');
      name.textContent = k.name;
      b.append(c, key, name);
      b.addEventListener('click', () => chooseTile(k.ch));
      palette.appendChild(b);
    });
  }

  // --- the solver, in a worker of its own, one thread ---

  let worker = null, solving = null;
  function solverWorker() {
    if (!worker) worker = new Worker('editor-worker.js' + version);
    return worker;
  }
  // The text `tamrik --solve --report --world FILE` prints for a world text.
  function solve(text) {
    if (solving) cancel();
    const w = solverWorker();
    const started = performance.now();
    return new Promise((resolve, reject) => {
      solving = { reject };
      reportState = t('Der Löser sucht …');
      showReport();
      $('progress').hidden = false;
      $('cancel').disabled = false;
      w.onmessage = e => {
        const m = e.data;
        if (m.progress !== undefined) { reportState = t('Der Löser sucht …') + ' ' + m.progress.trim(); showReport(); return; }
        solving = null;
        $('progress').hidden = true;
        $('cancel').disabled = true;
        const seconds = ((performance.now() - started) / 1000).toFixed(2);
        figures.reportSeconds = Number(seconds);
        if (m.status === 2) { reportState = m.errors.trim(); showReport(); reject(new Error(m.errors.trim())); return; }
        const out = textOf(m.out);
        if (text === worldText()) { report = { ...parseReport(out, m.scripts || {}), world: text }; reportState = t('Zeit: {seconds} s', { seconds }); showReport(); showMap(); showRoom(); }
        resolve(out);
      };
      w.onerror = e => { solving = null; reject(new Error(e.message)); };
      w.postMessage({ bytes: bytesOf(text) });
    });
  }
  function cancel() {
    if (!solving) return;
    worker.terminate();
    worker = null;
    const s = solving;
    solving = null;
    $('progress').hidden = true;
    $('cancel').disabled = true;
    reportState = t('Abgebrochen.');
    showReport();
    s.reject(new Error('cancelled'));
  }
  // The report's answers; `scripts`, by the line of each "yes", the game that shows it.
  function parseReport(text, scripts = {}) {
    const rooms = new Map(), items = [], shows = [];
    for (const line of text.split('\n')) {
      if (scripts[line]) shows.push({ line, script: scripts[line] });
      let m = /^room \((\d+), (\d+)\) entered: (yes|no|not found)/.exec(line);
      if (m) { rooms.set(roomOf(Number(m[1]), Number(m[2])), m[3]); continue; }
      m = /^".*" in room \((\d+), (\d+)\) row (\d+) column (\d+) taken: (yes|no|not found)/.exec(line);
      if (m) items.push({ room: roomOf(Number(m[1]), Number(m[2])), row: Number(m[3]), column: Number(m[4]), answer: m[5] });
    }
    return { text, rooms, items, shows };
  }
  const answerWords = { yes: 'ja', no: 'nein', 'not found': 'nicht gefunden' };
  function showReport() {
    $('solveState').textContent = reportState;
    const list = $('shows');
    list.textContent = '';
    if (!report) { $('report').textContent = ''; return; }
    // A "show me" for each "yes" the solver wrote a game for.
    for (const show of report.shows) {
      const li = document.createElement('li'), b = document.createElement('button'), what = document.createElement('span');
      b.textContent = t('Zeig es mir');
      b.dataset.line = show.line;
      b.addEventListener('click', () => showMe(show));
      what.textContent = ' ' + show.line;
      li.append(b, what);
      list.appendChild(li);
    }
    // The report as the command line prints it; the answers in the page's language beside it.
    $('report').textContent = report.text.split('\n').map(line => {
      const m = /: (yes|no|not found)$/.exec(line);
      return m && language !== 'en' ? `${line}  (${t(answerWords[m[1]])})` : line;
    }).join('\n');
  }
  $('solve').addEventListener('click', () => solve(worldText()).catch(() => {}));
  $('cancel').addEventListener('click', cancel);

  // --- files ---

  function mayReplace() {
    return worldText() === savedText || window.confirm(t('Die Welt hat ungespeicherte Änderungen. Trotzdem ersetzen?'));
  }
  function download(bytes, name) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }
  $('newBuiltIn').addEventListener('click', () => { if (mayReplace()) { setText(builtInText, 'welt.txt'); savedText = builtInText; } });
  $('newEmpty').addEventListener('click', () => { if (mayReplace()) { const e = emptyWorld(); setText(e, 'leer.txt'); savedText = e; } });
  $('open').addEventListener('click', () => $('openFile').click());
  $('openFile').addEventListener('change', async e => {
    const file = e.target.files[0];
    e.target.value = '';
    if (!file || !mayReplace()) return;
    const text = textOf(new Uint8Array(await file.arrayBuffer()));
    const fault = loadText(text, file.name);
    if (fault) say(t('{file} ist keine Welt: {why}', { file: file.name, why: fault }), 'error'); else say('');
  });
  $('save').addEventListener('click', () => {
    const text = worldText();
    download(bytesOf(text), worldName);
    savedText = text;
    if (faults.length) say(t('Die Welt hat Fehler; sie wird trotzdem gespeichert.'), 'error'); else say('');
  });
  // A world text taken in: "" or why it is no world.
  function loadText(text, name) {
    const fault = readFault(text) || (splitLines(text) ? '' : 'not laid out as a world text');
    if (fault) return fault;
    setText(text, name);
    savedText = text;
    return '';
  }

  // --- the link: the world in the fragment, compressed, with its length and checksum ---

  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  function crc32(bytes) {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }
  async function through(bytes, stream) {
    return new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer());
  }
  function base64url(bytes) {
    return btoa(textOf(bytes)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  function fromBase64url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text)) throw new Error('not base64url');
    return bytesOf(atob(text.replace(/-/g, '+').replace(/_/g, '/')));
  }
  // #world=LENGTH.CRC32.DATA (edit) or #play=... (straight into the game).
  async function linkOf(text, form = 'world') {
    const bytes = bytesOf(text);
    const data = base64url(await through(bytes, new CompressionStream('deflate-raw')));
    const base = new URL('editor.html', location.href).href;
    return `${base}#${form}=${bytes.length}.${crc32(bytes).toString(16).padStart(8, '0')}.${data}`;
  }
  // The world of a link's fragment, or null where the link is cut or altered.
  async function worldOfLink(fragment) {
    const m = /^#(world|play)=(\d+)\.([0-9a-f]{8})\.([A-Za-z0-9_-]+)$/.exec(fragment);
    if (!m) return null;
    try {
      const bytes = await through(fromBase64url(m[4]), new DecompressionStream('deflate-raw'));
      if (bytes.length !== Number(m[2]) || crc32(bytes).toString(16).padStart(8, '0') !== m[3]) return null;
      const text = textOf(bytes);
      if (readFault(text) || !splitLines(text)) return null;
      return { form: m[1], text };
    } catch (e) {
      return null;
    }
  }
  async function copyLink(form) {
    const url = await linkOf(worldText(), form);
    try { await navigator.clipboard.writeText(url); say(t('Der Link ist kopiert.')); } catch (e) { say(url); }
    return url;
  }
  $('editLink').addEventListener('click', () => copyLink('world'));
  $('playLink').addEventListener('click', () => copyLink('play'));

  // --- play: the game's page with this world ---

  // Hands the world to a game page (a window or a frame) once its program is
  // there: a promise of "" once the game plays it, else of why not.
  let played = null;
  function handWorld(target, text, name) {
    const bytes = bytesOf(text);
    played = new Promise(resolve => {
      const timer = setInterval(() => {
        let w;
        try { w = target(); } catch (e) { return; }
        if (!w) { clearInterval(timer); resolve('closed'); return; }
        if (!w.tamrik || !w.tamrik.openWorld) return;
        clearInterval(timer);
        w.tamrik.openWorld(name, bytes).then(fault => { if (fault) say(fault, 'error'); resolve(fault); }, e => resolve(String(e)));
      }, 50);
    });
  }
  $('play').addEventListener('click', () => {
    if (faults.length) return say(t('Die Welt hat Fehler und kann nicht gespielt werden.'), 'error');
    const w = window.open('./', '_blank');
    // Where the browser opens no other page, the game fills this one.
    if (!w) return playHere(worldText(), worldName);
    handWorld(() => (w.closed ? null : w), worldText(), worldName);
  });
  // A test game from the cursor's cell of the open room, over the editor: a
  // program of its own that never saves, so the player's slots stay as they are.
  function testGame() {
    if (faults.length) return say(t('Die Welt hat Fehler und kann nicht gespielt werden.'), 'error');
    const room = openRoom, at = cursor;
    openTestGame({ roomX: room % 10 + 1, roomY: Math.floor(room / 10) + 1, x: (at.column - 1) * 10, y: (at.row - 1) * 10 },
      t('Testspiel ab Raum {room}, Zeile {row}, Spalte {column}: es wird nie gespeichert.',
        { room: roomName(room), row: at.row, column: at.column }));
  }
  // "Show me": the game the solver found for a "yes", played from the start
  // in the world of the report, in the test game's program.
  function showMe(show) {
    if (!report) return;
    openTestGame({ script: show.script, world: report.world },
      t('Ein Spiel des Lösers: {what}. Es wird nie gespeichert.', { what: show.line }));
  }
  // The test game's frame over the editor. `window.tamrikWatchGames` (tests)
  // has it tell every frame from its first.
  function openTestGame(game, text) {
    window.tamrikTestGame = { name: worldName, bytes: bytesOf(game.world || worldText()), fault: null,
                              watch: window.tamrikWatchGames === true, ...game };
    $('testText').textContent = text;
    const box = $('testGame');
    const old = box.querySelector('iframe');
    if (old) old.remove();
    const frame = document.createElement('iframe');
    frame.title = 'Tamrik – Test';
    frame.src = 'test.html' + version;
    box.appendChild(frame);
    box.hidden = false;
    frame.addEventListener('load', () => frame.focus());
  }
  function closeTestGame() {
    const box = $('testGame'), frame = box.querySelector('iframe');
    if (frame) frame.remove();
    box.hidden = true;
  }
  $('testRoom').addEventListener('click', testGame);
  $('testClose').addEventListener('click', closeTestGame);

  // The link's second form: the game fills the page.
  function playHere(text, name = 'welt.txt') {
    document.body.textContent = '';
    const frame = document.createElement('iframe');
    frame.src = './';
    frame.title = 'Tamrik';
    frame.style.cssText = 'position:fixed;inset:0;width:100%;height:100%;border:0';
    document.body.appendChild(frame);
    frame.addEventListener('load', () => frame.focus());
    handWorld(() => frame.contentWindow, text, name);
  }

  // --- autosave: the world kept in the browser after every change ---

  const kStore = 'autosave';
  function database() {
    return new Promise((resolve, reject) => {
      const r = indexedDB.open('tamrik-editor', 1);
      r.onupgradeneeded = () => r.result.createObjectStore(kStore);
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
  }
  function stored(mode, fn) {
    return database().then(db => new Promise((resolve, reject) => {
      const tx = db.transaction(kStore, mode);
      const r = fn(tx.objectStore(kStore));
      tx.oncomplete = () => { db.close(); resolve(r && r.result); };
      tx.onerror = () => { db.close(); reject(tx.error); };
    }));
  }
  let autosaved = Promise.resolve();
  function autosave() {
    const record = { text: worldText(), name: worldName, time: Date.now() };
    autosaved = autosaved.then(() => stored('readwrite', s => s.put(record, 'world'))).catch(e => console.warn('not kept: ' + e));
  }
  async function offerAutosave() {
    let kept = null;
    try { kept = await stored('readonly', s => s.get('world')); } catch (e) { return; }
    if (!kept || kept.text === worldText() || !splitLines(kept.text)) return;
    $('restoreText').textContent = t('Eine ungespeicherte Arbeit vom {time} ist da.', { time: new Date(kept.time).toLocaleString(language) });
    $('restore').hidden = false;
    $('restoreYes').onclick = () => { setText(kept.text, kept.name); $('restore').hidden = true; };
    $('restoreNo').onclick = () => { $('restore').hidden = true; stored('readwrite', s => s.delete('world')).catch(() => {}); };
  }

  // --- offline: the editor's files in the site's cache, beside the game's ---

  async function keepOffline() {
    if (!('serviceWorker' in navigator) || !(location.protocol === 'https:' || location.protocol === 'http:')) return;
    try {
      await navigator.serviceWorker.register('sw.js');
      const cache = await caches.open(kCache);
      const missing = [];
      for (const f of kEditorFiles) if (!(await cache.match(f))) missing.push(f);
      await cache.addAll(missing.map(f => new Request(f, { cache: 'reload' })));
    } catch (e) {
      console.warn('not kept for offline use: ' + e);
    }
  }

  // --- start ---

  const ready = (async () => {
    await toolsLoaded;
    builtInText = run(['--dump-world']).out;
    legend = readLegend();
    kinds = tools.UTF8ToString(tools._tamrik_room_kinds());
    readFaultTexts();
    showPalette();
    chooseTile('M');
    chooseTool('paint');
    let start = builtInText, refused = false;
    if (location.hash) {
      const linked = await worldOfLink(location.hash);
      if (linked && linked.form === 'play') { playHere(linked.text); return; }
      if (linked) start = linked.text; else refused = true;
    }
    lines = splitLines(start);
    savedText = start;
    drawn(-1);
    checked();
    showLanguage();
    openTheRoom(0);
    if (refused) say(t('Der Link ist beschädigt oder unvollständig; die Welt wurde nicht geladen.'), 'error');
    await offerAutosave();
    offline = keepOffline();
  })();
  let offline = null;

  // For tests and scripts: the world as text, one character a byte.
  window.tamrik = {
    ready,
    editor: {
      load(text) {
        const fault = loadText(String(text), worldName);
        if (fault) throw new Error(fault);
      },
      text: () => worldText(),
      setCell(roomX, roomY, row, column, ch) {
        if (!(roomX >= 1 && roomX <= 10 && roomY >= 1 && roomY <= 5 && row >= 1 && row <= kRows && column >= 1 && column <= kColumns))
          throw new RangeError('no such cell');
        if (!tileOf(ch)) throw new RangeError(`${ch} is no tile`);
        setCells([[roomOf(roomX, roomY), row, column, ch]]);
      },
      faults: async () => { await ready; return faults.slice(); },
      report: async () => { await ready; return solve(worldText()); },
      link: async () => { await ready; return linkOf(worldText(), 'world'); },
    },
    playLink: () => linkOf(worldText(), 'play'),
    get autosaved() { return autosaved; },
    // The world handed to the game by "Spielen" or a link to play: "" once it plays.
    get played() { return played; },
    // Settles once the editor's files are in the site's cache (or could not be put there).
    get offline() { return ready.then(() => offline); },
    figures: () => ({ changeToFaults: figures.changeToFaults.slice(), reportSeconds: figures.reportSeconds }),
  };
})();
