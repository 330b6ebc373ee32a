// Shared steps of the browser tests: the static folder served on a free port, Debian's chromium
// driven headless by playwright-core, the editor's screen read from xterm.js's accessibility
// tree, keys, clicks on cells, the page's file buttons, and the generated files.
//
//   import { webSession, shipFixture } from "./lib.mjs";
//   const web = webSession();
//   const editor = await web.open();          // a fresh tab, the editor's first frame shown
//   await editor.addFiles({ "SHIP.OVL": shipFixture("1.0", 7).bytes });
//   await editor.keys("Alt+f", "o");
//   await editor.waitFor("Open File...");
//
// The folder served is build-web/ (VARKEL_WEB_SITE names another); the native test programs
// (make_ship_fixture, xterm_shots) come from build/tests (VARKEL_NATIVE_TESTS).
import { after } from "node:test";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

export const repo = fileURLToPath(new URL("../..", import.meta.url));
export const site = resolve(process.env.VARKEL_WEB_SITE || join(repo, "build-web"));
const nativeTests = resolve(process.env.VARKEL_NATIVE_TESTS || join(repo, "build", "tests"));
export const COLS = 80, ROWS = 25;

// ---- the static folder, as any static server sends it
const TYPES = { ".html": "text/html", ".js": "text/javascript", ".mjs": "text/javascript",
                ".css": "text/css", ".wasm": "application/wasm" };

// Serves `root` on 127.0.0.1 at a free port, and other folders under the prefixes of `mounts`
// ({ "/bench/": folder }), each response with `headers` too; resolves to { url, close }.
export function serveFolder(root = site, { mounts = {}, headers = {} } = {}) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
    const mount = Object.keys(mounts).find((prefix) => path.startsWith(prefix));
    const base = mount ? resolve(mounts[mount]) : root;
    let file = normalize(join(base, mount ? path.slice(mount.length) : path));
    if (file !== base && !file.startsWith(base + sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      if (statSync(file).isDirectory()) file = join(file, "index.html");
      const body = readFileSync(file);
      response.writeHead(200, { "Content-Type": TYPES[extname(file)] || "application/octet-stream",
                                "Cache-Control": "no-store", ...headers });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((done, failed) => {
    server.once("error", failed);
    server.listen(0, "127.0.0.1", () => done({
      url: `http://127.0.0.1:${server.address().port}/`,
      close: () => new Promise((closed) => server.close(closed)),
    }));
  });
}

// ---- the browser: Debian's chromium, never a downloaded one
export function chromiumPath() {
  if (process.env.VARKEL_CHROMIUM) return process.env.VARKEL_CHROMIUM;
  try {
    return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  } catch {
    throw new Error("no chromium on PATH (apt-get install chromium, or set VARKEL_CHROMIUM)");
  }
}

export function launchChromium() {
  return chromium.launch({
    executablePath: chromiumPath(),
    args: ["--disable-gpu", "--disable-background-networking", "--disable-component-update",
           "--disable-sync", "--no-first-run"],
  });
}

// One server and one browser per test file, started on first use and closed after the file's
// tests; each open() is a tab of its own (a fresh context: no files, folders or storage
// shared). A test file calls this once, at its top level:  const web = webSession();
export function webSession() {
  let started = null;
  const start = () => (started ??= Promise.all([serveFolder(), launchChromium()]));
  after(async () => {
    if (!started) return;
    const [server, browser] = await started;
    await browser.close();
    await server.close();
  });
  return {
    // init: a function run in the tab before the page's own scripts (context.addInitScript).
    async open({ viewport = { width: 1280, height: 800 }, init = null } = {}) {
      const [server, browser] = await start();
      const context = await browser.newContext({ acceptDownloads: true, viewport });
      if (init) await context.addInitScript(init);
      const page = await context.newPage();
      const editor = new EditorPage(page);
      page.on("pageerror", (error) => editor.errors.push(String(error)));
      await page.goto(server.url);
      await page.evaluate(() => window.varkel.ready);
      await editor.focus();
      return editor;
    },
  };
}

// ---- one tab with the editor
export class EditorPage {
  constructor(page) {
    this.page = page;
    this.errors = [];  // uncaught errors of the page
  }

  async close() {
    await this.page.context().close();
  }

  // Closes the tab as a player does, the page's beforeunload run: "asked" when the page asked
  // first (the question is then declined, so the tab stays open), "closed" when it just closed.
  async leave() {
    const asked = this.page.waitForEvent("dialog").then(async (dialog) => {
      const type = dialog.type();
      await dialog.dismiss();
      return type === "beforeunload" ? "asked" : "a " + type + " dialog";
    }).catch(() => null);
    const closed = this.page.waitForEvent("close").then(() => "closed").catch(() => null);
    await this.page.close({ runBeforeUnload: true });
    return Promise.race([asked, closed]);
  }

  // The 25 rows as a screen reader has them: xterm.js's accessibility tree, one element per
  // row (no blanks at the end of a row; the tree follows the screen within about a second).
  rows() {
    return this.page.$$eval(".xterm-accessibility-tree > [role=listitem]",
                            (items) => items.map((item) => item.textContent.replace(/\u00a0/g, " ")));
  }
  async screen() {
    return (await this.rows()).join("\n");
  }

  // Until `want` (a text, a regular expression or a function of the rows) is on the screen.
  async waitFor(want, { timeout = 10000, what = String(want) } = {}) {
    const matches = typeof want === "function" ? want
      : want instanceof RegExp ? (rows) => want.test(rows.join("\n"))
      : (rows) => rows.some((row) => row.includes(want));
    const until = Date.now() + timeout;
    let rows;
    for (;;) {
      rows = await this.rows();
      if (matches(rows)) return rows;
      if (Date.now() > until) break;
      await this.page.waitForTimeout(50);
    }
    throw new Error(`the screen does not show ${what} after ${timeout} ms:\n${rows.join("\n")}`);
  }
  waitGone(text, options = {}) {
    return this.waitFor((rows) => !rows.some((row) => row.includes(text)),
                        { what: `no "${text}"`, ...options });
  }
  // The row that holds `text` (its index), or -1.
  async rowOf(text) {
    return (await this.rows()).findIndex((row) => row.includes(text));
  }

  // Keys go to xterm.js's textarea, as the player types them: "Alt+f", "F10", "Enter", "y".
  async focus() {
    await this.page.focus(".xterm-helper-textarea");
  }
  async keys(...keys) {
    for (const key of keys) await this.page.keyboard.press(key);
  }
  // File > Open by keys, up to the dialog's file list showing `name`.
  async openDialog(name) {
    await this.keys("Alt+f");
    await this.waitFor("Open...");
    await this.keys("o");
    await this.waitFor(name);
  }

  // File > Open by keys with the name typed in lower case, as a player types it, up to the
  // status line naming the file.
  async openByKeys(name) {
    await this.openDialog(name);
    await this.type(name.toLowerCase());
    await this.keys("Enter");
    await this.waitFor("Open File: " + name);
  }

  // File > Save by keys up to the question's Yes (S is Print Setup's too: the letter moves to
  // it, Enter chooses); what the save answers is for the caller to wait for.
  async saveByKeys() {
    await this.keys("Alt+f");
    await this.waitFor("Save As...");
    await this.keys("s", "Enter");
    await this.waitFor("Are you sure?");
    await this.keys("y");
  }

  // File > Save As by keys with the new name typed in lower case, up to the status line
  // naming it.
  async saveAsByKeys(name) {
    await this.keys("Alt+f");
    await this.waitFor("Save As...");
    await this.keys("a");
    await this.waitFor("Filename:");
    await this.type(name.toLowerCase());
    await this.keys("Enter");
    await this.waitFor("Open File: " + name);
  }

  async type(text) {
    await this.page.keyboard.type(text);
  }
  // A paste as the browser makes one: a paste event on the textarea carrying the text, which
  // xterm.js sends bracketed when the editor asked for that.
  async paste(text) {
    await this.page.evaluate((pasted) => {
      const data = new DataTransfer();
      data.setData("text/plain", pasted);
      document.querySelector(".xterm-helper-textarea").dispatchEvent(
        new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
    }, text);
  }

  // The pixel centre of a 0-based cell.
  async cellCentre(row, col) {
    const box = await this.page.locator(".xterm-screen").boundingBox();
    return { x: box.x + (col + 0.5) * box.width / COLS, y: box.y + (row + 0.5) * box.height / ROWS };
  }
  async click(row, col, { clickCount = 1 } = {}) {
    const { x, y } = await this.cellCentre(row, col);
    await this.page.mouse.click(x, y, { clickCount, delay: 20 });
  }

  // ---- the page's files
  // files: { name: bytes }; copied into the editor's folder by "Add files".
  async addFiles(files) {
    await this.page.setInputFiles("#add-files", Object.entries(files).map(([name, bytes]) => (
      { name, mimeType: "application/octet-stream", buffer: Buffer.from(bytes) })));
    await this.page.waitForFunction((names) => {
      const status = document.getElementById("file-status").textContent;
      return status.startsWith("Added ") && names.every((name) => status.slice(6).split(", ").includes(name));
    }, Object.keys(files));
  }
  // "Download changed files": { status, files: { name: Buffer } }, one download per file.
  async downloadChanged() {
    const downloads = [];
    const take = (download) => downloads.push(download);
    this.page.on("download", take);
    await this.page.evaluate(() => { document.getElementById("file-status").textContent = ""; });
    await this.page.click("#download");
    const status = await this.page.waitForFunction(
      () => document.getElementById("file-status").textContent).then((h) => h.jsonValue());
    const count = status.startsWith("Downloaded ") ? status.slice(11).split(", ").length : 0;
    const until = Date.now() + 10000;
    while (downloads.length < count && Date.now() < until) await this.page.waitForTimeout(50);
    this.page.off("download", take);
    const files = {};
    for (const download of downloads) {
      files[download.suggestedFilename()] = readFileSync(await download.path());
    }
    await this.focus();
    return { status, files };
  }
}

// ---- the game folder
// Puts files ({ name: bytes }) into a new folder of the origin private file system and opens
// it as the game folder.
export async function useFolder(editor, files) {
  const encoded = Object.fromEntries(Object.entries(files).map(([n, b]) => [n, Buffer.from(b).toString("base64")]));
  await editor.page.evaluate(async (contents) => {
    const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("game", { create: true });
    for (const [name, base64] of Object.entries(contents)) {
      const writable = await (await folder.getFileHandle(name, { create: true })).createWritable();
      await writable.write(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
      await writable.close();
    }
    await window.varkel.useFolder(folder);
  }, encoded);
}

// ---- the files the tests use, generated
const scratch = mkdtempSync(join(tmpdir(), "varkel-web-"));
process.on("exit", () => rmSync(scratch, { recursive: true, force: true }));
let made = 0;

function nativeTool(name) {
  const path = join(nativeTests, name);
  try {
    statSync(path);
  } catch {
    throw new Error(`${path} is not built (cmake --build build --target ${name})`);
  }
  return path;
}

// A ship data file from the native generator: make_ship_fixture RELEASE SEED PATH [options];
// its bytes and the offset of its ship table.
export function shipFixture(release, seed, ...options) {
  const path = join(scratch, `fixture-${++made}.ovl`);
  const out = execFileSync(nativeTool("make_ship_fixture"), [release, String(seed), path, ...options],
                           { encoding: "utf8" });
  return { bytes: readFileSync(path), table: Number(out.trim()) };
}

// Ship 0's rack picture of that fixture as the canvas drawing makes it: 640 x 480 RGB.
export function expectedRackPicture(release, seed) {
  const path = join(scratch, `rack-${++made}.ppm`);
  execFileSync(nativeTool("xterm_shots"), ["rack", release, String(seed), path]);
  return readPpm(readFileSync(path));
}

// A binary PPM (P6, maxval 255): { width, height, rgb }.
export function readPpm(data) {
  const header = data.subarray(0, 64).toString("latin1").match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  if (!header) throw new Error("not a binary PPM of maxval 255");
  const width = Number(header[1]), height = Number(header[2]);
  return { width, height, rgb: data.subarray(header[0].length, header[0].length + width * height * 3) };
}

// A pilot file as the game writes it: byte 0 and everything from byte 10 on are the game's
// (seeded bytes here), 1 killed, 2 captured, 3 rank, 4-7 the tour-of-duty score (little-endian,
// signed), 8-9 the rating value (little-endian).
export function pilotFile({ killed = 0, captured = 0, rank = 0, score = 0, rating = 0,
                            seed = 1 } = {}) {
  const bytes = seededBytes(64, seed);
  bytes[1] = killed;
  bytes[2] = captured;
  bytes[3] = rank;
  bytes.writeInt32LE(score, 4);
  bytes.writeUInt16LE(rating, 8);
  return bytes;
}

export function seededBytes(length, seed) {
  const bytes = Buffer.alloc(length);
  let x = seed >>> 0 || 1;
  for (let i = 0; i < length; ++i) {
    x ^= x << 13; x >>>= 0;
    x ^= x >>> 17;
    x ^= x << 5; x >>>= 0;
    bytes[i] = x & 0xff;
  }
  return bytes;
}

// A copy of `bytes` with `patch` (offset -> bytes) written over it.
export function patched(bytes, patch) {
  const out = Buffer.from(bytes);
  for (const [offset, value] of patch) Buffer.from(value).copy(out, offset);
  return out;
}
export const le16 = (value) => {
  const b = Buffer.alloc(2);
  b.writeInt16LE(value);
  return b;
};

// Where two files first differ, for a failure message.
export function firstDifference(got, want) {
  if (!got) return "no file";
  const n = Math.min(got.length, want.length);
  for (let i = 0; i < n; ++i) {
    if (got[i] !== want[i]) return `byte ${i}: ${got[i]} instead of ${want[i]}`;
  }
  return got.length === want.length ? "none" : `length ${got.length} instead of ${want.length}`;
}
