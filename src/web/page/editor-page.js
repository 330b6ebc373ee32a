// The page around the editor: its xterm.js terminal, the picture canvas, and the player's files
// (a folder opened through the File System Access API, or files added to the page's memory).
// The editor's WebAssembly reaches all of it through Module.varkelHost.
"use strict";

(function () {
  const GAME = "/game";  // the folder the editor starts in, in the program's file system
  // The VGA text colours in the terminal's ANSI order (black, red, green, brown, blue,
  // magenta, cyan, light grey, then the bright half).
  const ANSI = ["#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa",
                "#aaaaaa", "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff",
                "#55ffff", "#ffffff"];
  // The picture's palette 0-15 in VGA order (blue before red), as red, green, blue.
  const VGA = [[0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0], [170, 0, 170],
               [170, 85, 0], [170, 170, 170], [85, 85, 85], [85, 85, 255], [85, 255, 85],
               [85, 255, 255], [255, 85, 85], [255, 85, 255], [255, 255, 85], [255, 255, 255]];
  const COLS = 80, ROWS = 25;
  // The editor's WebAssembly is compiled while the terminal is set up (the page preloads it).
  const wasmFile = "varkel-editor.wasm";
  const compiled = WebAssembly.compileStreaming(fetch(wasmFile)).catch(() =>
    // A server that does not call it application/wasm: compiled from its bytes instead.
    fetch(wasmFile).then((response) => response.arrayBuffer()).then(WebAssembly.compile));

  const $ = (id) => document.getElementById(id);
  const status = (text) => { $("file-status").textContent = text; };
  // What the editor shows in a message box at its next turn.
  const notices = [];
  function tell(text) {
    notices.push(text);
    send(new Uint8Array(0));  // no bytes: it only wakes the editor
  }
  const encoder = new TextEncoder();

  // ---- the 80 x 25 cells fitted to the window, centred
  // The font size at which 80 x 25 cells fill the stage, from a cell measured as xterm.js
  // measures it (32 W's in the terminal's font), so the terminal is laid out once at its size.
  const FONT = "'DejaVu Sans Mono', 'Liberation Mono', Menlo, Consolas, monospace";
  function fittingFontSize() {
    const stage = $("stage");
    const probe = document.createElement("span");
    probe.style.cssText = "position:absolute;visibility:hidden;white-space:pre;font-size:16px;" +
      "line-height:normal;font-family:" + FONT;
    probe.textContent = "W".repeat(32);
    document.body.appendChild(probe);
    const cellWidth = probe.offsetWidth / 32, cellHeight = probe.offsetHeight;
    probe.remove();
    if (!cellWidth || !cellHeight || !stage.clientWidth || !stage.clientHeight) return 16;
    const scale = Math.min(stage.clientWidth / (COLS * cellWidth),
                           stage.clientHeight / (ROWS * cellHeight));
    return Math.max(6, Math.floor(16 * scale * 2) / 2);
  }
  function fit() {
    const size = fittingFontSize();
    if (size !== term.options.fontSize) term.options.fontSize = size;
  }

  const term = new Terminal({
    cols: COLS, rows: ROWS, scrollback: 0, screenReaderMode: true, customGlyphs: true,
    fontFamily: FONT, fontSize: fittingFontSize(), cursorBlink: true, cursorStyle: "underline",
    macOptionIsMeta: true,
    allowTransparency: false, drawBoldTextInBrightColors: false, minimumContrastRatio: 1,
    theme: {
      background: ANSI[0], foreground: ANSI[7], cursor: ANSI[7], cursorAccent: ANSI[0],
      black: ANSI[0], red: ANSI[1], green: ANSI[2], yellow: ANSI[3], blue: ANSI[4],
      magenta: ANSI[5], cyan: ANSI[6], white: ANSI[7], brightBlack: ANSI[8],
      brightRed: ANSI[9], brightGreen: ANSI[10], brightYellow: ANSI[11], brightBlue: ANSI[12],
      brightMagenta: ANSI[13], brightCyan: ANSI[14], brightWhite: ANSI[15],
    },
  });

  // ---- what the terminal sends, waiting for the editor to read it
  const input = { chunks: [], waiter: null, timer: 0 };
  function send(bytes) {
    if (bytes.length) input.chunks.push(bytes);
    if (input.waiter) {
      const wake = input.waiter;
      input.waiter = null;
      clearTimeout(input.timer);
      wake();
    }
  }
  function take(capacity) {
    const out = new Uint8Array(Math.min(capacity,
      input.chunks.reduce((n, c) => n + c.length, 0)));
    let at = 0;
    while (at < out.length) {
      const chunk = input.chunks[0];
      const n = Math.min(chunk.length, out.length - at);
      out.set(chunk.subarray(0, n), at);
      at += n;
      if (n === chunk.length) input.chunks.shift();
      else input.chunks[0] = chunk.subarray(n);
    }
    return out;
  }
  term.onData((text) => send(encoder.encode(text)));
  term.onBinary((text) => send(Uint8Array.from(text, (c) => c.charCodeAt(0) & 0xff)));

  // Keys the browser would take for itself stay with the editor while the terminal has the
  // focus, where the browser lets a page keep them (Ctrl+W, Ctrl+T and Ctrl+N it never does).
  // Tab and Shift+Tab move the editor's focus only; Ctrl+F6, which the editor gives no
  // meaning, takes the keyboard to the page's buttons, so it is never held in the terminal.
  // Ctrl+V and Ctrl+Shift+V are the browser's: its paste event reaches xterm.js, which sends
  // the text to the editor as a paste.
  term.attachCustomKeyEventHandler((event) => {
    if (event.type !== "keydown") return true;
    const only = (...held) => ["ctrlKey", "altKey", "shiftKey", "metaKey"].every(
      (modifier) => event[modifier] === held.includes(modifier));
    if (event.key === "F6" && only("ctrlKey")) {
      event.preventDefault();
      leaveTerminal();
      return false;
    }
    const pasteKey = event.key.toLowerCase() === "v" &&
      (only("ctrlKey") || only("ctrlKey", "shiftKey"));
    if (pasteKey) return false;
    const fKey = /^F([1-9]|1[01])$/.test(event.key);
    const ctrlLetter = event.ctrlKey && !event.altKey && /^[a-z]$/i.test(event.key);
    if (fKey || event.altKey || ctrlLetter || event.key === "Tab") event.preventDefault();
    return true;
  });
  function leaveTerminal() {
    const first = Array.from(document.querySelectorAll("#files button, #add-files"))
      .find((control) => !control.hidden);
    if (first) first.focus();
  }

  // ---- the rack picture: the largest whole multiple of 640 x 480 that fits, on black
  const canvas = $("picture");
  function placePicture() {
    const k = Math.max(1, Math.floor(Math.min(window.innerWidth / canvas.width,
                                              window.innerHeight / canvas.height)));
    canvas.style.width = canvas.width * k + "px";
    canvas.style.height = canvas.height * k + "px";
  }
  canvas.addEventListener("mousedown", (event) => {
    event.preventDefault();
    send(encoder.encode("\x1b[<0;1;1M\x1b[<0;1;1m"));  // a click ends the picture, as a key does
  });

  // ---- the player's files
  const files = {
    folder: null,        // the FileSystemDirectoryHandle of an opened game folder
    handles: new Map(),  // path below GAME -> its directory handle (folders) in that folder
    synced: new Map(),   // path below GAME -> the bytes the player's folder holds of it
    added: new Map(),    // name -> the bytes of a file added to the page (or last downloaded)
  };
  const hidden = (name) => name.startsWith(".");
  const below = (path) => path.startsWith(GAME + "/") ? path.slice(GAME.length + 1) : null;
  const safeName = (name) => name !== "" && name !== "." && name !== ".." &&
    !name.includes("/") && !name.includes("\0");
  // The paths of a folder's ordinary files but the editor's hidden ones.
  const playerFiles = (dir) => FS.readdir(dir)
    .filter((name) => !hidden(name) && name !== "." && name !== "..")
    .map((name) => dir + "/" + name)
    .filter((path) => FS.isFile(FS.stat(path).mode));
  const reason = (error) => (error && error.message) || String(error);

  async function loadFolder(dir, path) {
    for await (const [name, handle] of dir.entries()) {
      if (!safeName(name)) continue;
      const full = path + "/" + name;
      if (handle.kind === "directory") {
        if (!FS.analyzePath(full).exists) FS.mkdir(full);
        files.handles.set(below(full), handle);
        await loadFolder(handle, full);
      } else {
        const bytes = new Uint8Array(await (await handle.getFile()).arrayBuffer());
        FS.writeFile(full, bytes);
        files.synced.set(below(full), bytes);
      }
    }
  }

  async function useFolder(handle) {
    // The files of a folder opened before leave the page with it.
    for (const rel of files.synced.keys()) {
      try { FS.unlink(GAME + "/" + rel); } catch (error) { /* gone already */ }
    }
    files.folder = handle;
    files.handles = new Map([["", handle]]);
    files.synced = new Map();
    await loadFolder(handle, GAME);
    status("Game folder: " + handle.name);
    countChanged();
    rememberFolder(handle);
  }

  // Writes a file of the game folder to the player's folder: the browser writes a whole file at
  // once and puts it in place when complete, so the player's file is old or new, never torn.
  // A file the folder holds already as it is (a save rolled back, say) is not written again.
  async function writeThrough(path) {
    const rel = below(path);
    // A file added to the page stays in the page, folder or not.
    if (files.added.has(rel) && !files.synced.has(rel)) return "";
    const bytes = FS.readFile(path);
    if (sameBytes(bytes, files.synced.get(rel))) return "";
    const name = rel.split("/").pop();
    const dirRel = rel.includes("/") ? rel.slice(0, rel.lastIndexOf("/")) : "";
    const dir = files.handles.get(dirRel);
    if (!dir) return "";  // a folder the player's folder does not have
    const file = await dir.getFileHandle(name, { create: true });
    const writable = await file.createWritable({ keepExistingData: false });
    try {
      await writable.write(bytes);
      await writable.close();
    } catch (error) {
      await writable.abort().catch(() => {});
      throw error;
    }
    files.synced.set(rel, bytes);
    return "";
  }

  // The editor synced a file or a folder (fsync): what changed goes to the player's folder.
  // The editor's own hidden files (its rollback journal, a copy in the making) stay here.
  async function flush(path) {
    recount = true;
    // The game folder itself is synced too, as when a Save As renames a finished copy there.
    if (!files.folder || (path !== GAME && below(path) === null)) return "";
    try {
      const info = FS.analyzePath(path);
      if (!info.exists) return "";
      if (FS.isDir(info.object.mode)) {
        for (const file of playerFiles(path)) await writeThrough(file);
        return "";
      }
      if (hidden(path.split("/").pop())) return "";
      return await writeThrough(path);
    } catch (error) {
      console.warn("writing " + path + " to the game folder:", error);
      if (error && (error.name === "NotAllowedError" || error.name === "SecurityError"))
        return "EACCES";
      if (error && error.name === "QuotaExceededError") return "ENOSPC";
      return "EIO";
    }
  }

  // The folder is kept for the next visit in IndexedDB; it is used again only where the browser
  // still grants the permission without asking.
  function database() {
    return new Promise((resolve, reject) => {
      const open = indexedDB.open("varkel-editor", 1);
      open.onupgradeneeded = () => open.result.createObjectStore("folders");
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(open.error);
    });
  }
  // A flag beside it spares a visit that never kept a folder the opening of the database.
  const KEPT = "varkel-editor.folder-kept";
  async function rememberFolder(handle) {
    try {
      const db = await database();
      db.transaction("folders", "readwrite").objectStore("folders").put(handle, "game");
      localStorage.setItem(KEPT, "1");
    } catch (error) { /* nothing kept: the folder is asked for next time */ }
  }
  async function rememberedFolder() {
    try {
      if (localStorage.getItem(KEPT) !== "1") return null;
      const db = await database();
      const handle = await new Promise((resolve) => {
        const get = db.transaction("folders").objectStore("folders").get("game");
        get.onsuccess = () => resolve(get.result || null);
        get.onerror = () => resolve(null);
      });
      if (handle && await handle.queryPermission({ mode: "readwrite" }) === "granted")
        return handle;
    } catch (error) { /* no database here */ }
    return null;
  }

  async function openFolder() {
    let handle;
    try {
      handle = await window.showDirectoryPicker({ id: "varkel-game", mode: "readwrite" });
    } catch (error) {
      if (error && error.name === "AbortError") return;
      tell("The game folder could not be opened: " + reason(error));
      return;
    }
    try {
      await useFolder(handle);
    } catch (error) {
      tell("The game folder could not be read: " + reason(error));
    }
    term.focus();
  }

  // Whether the page's copy of a file differs from what the player holds of it.
  function changedHere(name) {
    return changedFiles().some(([changed]) => changed === name);
  }

  async function addFiles(list) {
    const names = [], kept = [];
    for (const file of list) {
      if (!safeName(file.name)) continue;
      if (changedHere(file.name) &&
          !window.confirm(file.name + " has changes here that you have not downloaded. " +
                          "Replace them with the file added?")) {
        kept.push(file.name);
        continue;
      }
      const bytes = new Uint8Array(await file.arrayBuffer());
      FS.writeFile(GAME + "/" + file.name, bytes);
      files.added.set(file.name, bytes);
      names.push(file.name);
    }
    status([names.length ? "Added " + names.join(", ") : "",
            kept.length ? "Kept the changed " + kept.join(", ") : ""].filter(Boolean).join("; "));
    countChanged();
    term.focus();
  }

  function sameBytes(a, b) {
    if (!a || !b || a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }
  function changedFiles() {
    const changed = [];
    for (const path of playerFiles(GAME)) {
      const name = below(path);
      const bytes = FS.readFile(path);
      // What the player has: the file added (or last downloaded), else the game folder's copy.
      const held = files.added.has(name) ? files.added.get(name) : files.synced.get(name);
      if (!sameBytes(bytes, held)) changed.push([name, bytes]);
    }
    return changed;
  }
  // The Download button counts what the player has not got yet; recounted after the frame
  // that follows a write (a save ends with an fsync, and then paints).
  let recount = false;
  function countChanged() {
    recount = false;
    const n = changedFiles().length;
    $("download").textContent = "Download changed files" + (n ? " (" + n + ")" : "");
  }

  // Leaving the page asks while the editor holds unsaved edits or a changed file has not
  // reached the player (not downloaded, or not written to the game folder).
  let unsavedWork = false;
  window.addEventListener("beforeunload", (event) => {
    let pending = unsavedWork;
    try { pending = pending || changedFiles().length > 0; } catch (error) { /* no editor yet */ }
    if (!pending) return;
    event.preventDefault();
    event.returnValue = "";
  });

  function downloadChanged() {
    const changed = changedFiles();
    for (const [name, bytes] of changed) {
      const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
      const link = document.createElement("a");
      link.href = url;
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(url), 10000);
      files.added.set(name, bytes);
    }
    status(changed.length ? "Downloaded " + changed.map(([n]) => n).join(", ")
                          : "No file has changed");
    countChanged();
    term.focus();
  }

  // Looked up while the editor loads.
  const rememberedAtStart = "showDirectoryPicker" in window ? rememberedFolder() : null;

  // ---- what the editor calls
  let frames = 0;
  let firstFrame;
  const ready = new Promise((resolve) => { firstFrame = resolve; });
  const host = {
    write(bytes) {
      if (recount) countChanged();
      term.write(bytes, () => {
        if (++frames === 1) {
          performance.mark("varkel-first-frame");
          firstFrame();
        }
      });
    },
    read(capacity, waitMs) {
      if (input.chunks.length) return Promise.resolve(take(capacity));
      return new Promise((resolve) => {
        input.waiter = () => resolve(take(capacity));
        if (waitMs >= 0) {
          input.timer = setTimeout(() => {
            input.waiter = null;
            resolve(null);
          }, waitMs);
        }
      });
    },
    showPicture(pixels, width, height) {
      canvas.width = width;
      canvas.height = height;
      const context = canvas.getContext("2d");
      const image = context.createImageData(width, height);
      for (let i = 0; i < pixels.length; ++i) {
        const [r, g, b] = VGA[pixels[i] & 15];
        image.data.set([r, g, b, 255], i * 4);
      }
      context.putImageData(image, 0, 0);
      placePicture();
      canvas.hidden = false;
      document.body.classList.add("picture-shown");
      term.focus();
    },
    hidePicture() {
      canvas.hidden = true;
      document.body.classList.remove("picture-shown");
      term.focus();
    },
    flush,
    unsavedWork(unsaved) { unsavedWork = unsaved; },
    takeNotice() { return notices.length ? notices.shift() : null; },
    ended(message) {
      status(message);
      term.blur();
    },
  };

  // The tests and the speed measurement read these; useFolder takes any directory handle (the
  // tests give it one of the origin's private file system, where no picker can be shown).
  window.varkel = { ready, term, files, changedFiles, useFolder, get frames() { return frames; } };

  window.Module = {
    varkelHost: host,
    preRun: [() => {
      FS.mkdir(GAME);
      FS.chdir(GAME);
    }],
    instantiateWasm(imports, receive) {
      compiled.then((module) => WebAssembly.instantiate(module, imports))
        .then((instance) => receive(instance))
        .catch((error) => status("The editor could not be loaded: " + error));
      return {};
    },
    onAbort: (what) =>
      host.ended("The editor stopped: " + what + ". Reload the page to start it again."),
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onRuntimeInitialized: async () => {
      const remembered = await rememberedAtStart;
      if (remembered) {
        try { await useFolder(remembered); } catch (error) {
          tell("The game folder could not be read: " + reason(error));
        }
      }
      Module.callMain([]);
    },
  };

  term.open($("terminal"));
  window.addEventListener("resize", () => {
    fit();
    if (!canvas.hidden) placePicture();
  });
  term.focus();

  // Until a file is added or a folder opened, the status says how to begin.
  status("showDirectoryPicker" in window ? "Open game folder, or Add files and then File > Open"
                                         : "Add files, and then File > Open");
  if ("showDirectoryPicker" in window) {
    $("open-folder").hidden = false;
    $("open-folder").addEventListener("click", openFolder);
  }
  $("add-files").addEventListener("change", (event) => {
    addFiles(Array.from(event.target.files));  // the list empties with the value below
    event.target.value = "";
  });
  $("download").addEventListener("click", downloadChanged);
  // In full screen Chromium lets a page keep even Ctrl+W, Ctrl+T and Esc (Keyboard Lock).
  if (document.documentElement.requestFullscreen) {
    $("full-screen").hidden = false;
    $("full-screen").addEventListener("click", async () => {
      try {
        await document.documentElement.requestFullscreen();
        if (navigator.keyboard && navigator.keyboard.lock) await navigator.keyboard.lock();
      } catch (error) { /* the browser said no: the page stays as it is */ }
      term.focus();
    });
  }
})();
