#!/usr/bin/env node
// The page's speed beside xterm.js alone (bench/web/xterm-only.html, the editor's terminal with
// nothing behind it), in Debian's headless chromium:
//   (a) navigation to the first full frame: the editor's "varkel-first-frame" mark beside the
//       reference writing the editor's own first-frame bytes ("xterm-first-frame"), a fresh
//       browser context per load, the two loads taking turns;
//   (b) the bytes a static server sends: each file of the page compressed with gzip -9;
//   (c) a key to its frame: from the keydown's dispatch to the write callback of the frame it
//       caused (Down and Up in the ship list, ship 0 and 1 in turn), beside the reference
//       answering the same keys with the same frame bytes the editor wrote for them.
// Every ratio is taken load by load (key by key) and given as its median with the quartiles.
//
//   node bench/web_speed.mjs [--rounds 15] [--keys 200]
// Serves build-web/ (VARKEL_WEB_SITE names another) on a free port; the ship data file comes
// from build/tests/make_ship_fixture. The goals: (a) at most 1.5, (b) under 1 MB, (c) at most 2.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { parseArgs } from "node:util";
import { gzipSync } from "node:zlib";
import { launchChromium, repo, serveFolder, shipFixture, site } from "../tests/web/lib.mjs";

const { values: options } = parseArgs({ options: {
  rounds: { type: "string", default: "15" },
  keys: { type: "string", default: "200" },
} });
const rounds = Number(options.rounds), keyCount = Number(options.keys);

// Cross-origin isolation gives both pages the finer clock (5 us rather than 100 us).
const server = await serveFolder(site, {
  mounts: { "/bench/": join(repo, "bench", "web") },
  headers: { "Cross-Origin-Opener-Policy": "same-origin", "Cross-Origin-Embedder-Policy": "require-corp" },
});
const browser = await launchChromium();

// In both pages: every write to the terminal is kept (its bytes, when asked; the first one
// always) and its callback timed; a keydown's dispatch is timed in the capture phase, before
// xterm.js sees it. The hook is xterm.js's own Terminal.prototype.write, put in place as the
// library defines Terminal, before any page script can write.
function instrument() {
  window.bench = { writes: [], first: null, keepBytes: false, keyAt: 0, settle: null };
  document.addEventListener("keydown", () => { window.bench.keyAt = performance.now(); }, true);
  let terminalClass;
  Object.defineProperty(window, "Terminal", {
    configurable: true, enumerable: true,
    get: () => terminalClass,
    set: (value) => {
      terminalClass = value;
      const write = value.prototype.write;
      value.prototype.write = function (data, callback) {
        window.bench.first ??= Array.from(data);
        return write.call(this, data, () => {
          const at = performance.now();
          if (window.bench.keepBytes) window.bench.writes.push(Array.from(data));
          if (window.bench.settle) {
            window.bench.settle(at - window.bench.keyAt);
            window.bench.settle = null;
          }
          if (callback) callback();
        });
      };
    },
  });
}

async function openPage(url) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  await page.addInitScript(instrument);
  await page.goto(url);
  await page.evaluate(() => window.varkel.ready);
  return page;
}
const firstFrameAt = (page, mark) => page.evaluate((name) => performance.getEntriesByName(name)[0].startTime, mark);

// A key's time to its frame, in ms; a key that brings no frame within 5 s is an error.
async function timeKey(page, key) {
  await page.evaluate(() => { window.bench.next = new Promise((settle) => { window.bench.settle = settle; }); });
  await page.keyboard.press(key);
  const ms = await page.evaluate(() => Promise.race([window.bench.next,
    new Promise((settle) => setTimeout(() => settle(null), 5000))]));
  if (ms === null) throw new Error(`${key} brought no frame`);
  return ms;
}

function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => {
    const i = (sorted.length - 1) * q, lo = Math.floor(i), hi = Math.ceil(i);
    return sorted[lo] + (sorted[hi] - sorted[lo]) * (i - lo);
  };
  return { median: at(0.5), q1: at(0.25), q3: at(0.75) };
}
const ratios = (a, b) => a.map((value, i) => value / b[i]);

// ---- the editor's first frame, its bytes for the reference
const probe = await openPage(server.url);
const frameBytes = Buffer.from(await probe.evaluate(() => window.bench.first));
await probe.context().close();
if (!frameBytes.includes("Varkel Ship Editor")) {
  console.error("the editor's first write is not its first frame: " + JSON.stringify(frameBytes.toString().slice(0, 60)));
  process.exit(1);
}
const referenceUrl = `${server.url}bench/xterm-only.html#${frameBytes.toString("base64")}`;

// ---- (a) navigation to the first full frame
const editorStarts = [], referenceStarts = [];
for (let round = 0; round < rounds; ++round) {
  const editor = await openPage(server.url);
  editorStarts.push(await firstFrameAt(editor, "varkel-first-frame"));
  await editor.context().close();
  const reference = await openPage(referenceUrl);
  referenceStarts.push(await firstFrameAt(reference, "xterm-first-frame"));
  await reference.context().close();
}

// ---- (b) what a static server sends, compressed with gzip -9
const sizes = readdirSync(site).filter((name) => /\.(html|js|css|wasm)$/.test(name)).map((name) => {
  const bytes = readFileSync(join(site, name));
  return { name, raw: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length };
}).sort((a, b) => b.gzip - a.gzip);
const totalGzip = sizes.reduce((n, s) => n + s.gzip, 0);
const referenceGzip = ["xterm.js", "xterm.css"].map((name) => gzipSync(readFileSync(join(site, name)), { level: 9 }).length)
  .reduce((a, b) => a + b, gzipSync(readFileSync(join(repo, "bench", "web", "xterm-only.html")), { level: 9 }).length);

// ---- (c) a key to its frame: Down and Up in the ship list, with a file open
const editor = await openPage(server.url);
const ship = shipFixture("1.2", 7, "--save-stable");
await editor.setInputFiles("#add-files", [{ name: "GAME.OVL", mimeType: "application/octet-stream", buffer: ship.bytes }]);
await editor.waitForFunction(() => document.getElementById("file-status").textContent === "Added GAME.OVL");
await editor.focus(".xterm-helper-textarea");
const shows = (text) => editor.waitForFunction((want) => {
  const b = window.varkel.term.buffer.active;
  for (let row = 0; row < b.length; ++row) if (b.getLine(row).translateToString().includes(want)) return true;
  return false;
}, text);
await editor.keyboard.press("Alt+f");
await shows("Open...");
await editor.keyboard.press("o");
await shows("Filename:");
await editor.keyboard.type("game.ovl");
await editor.keyboard.press("Enter");
await shows("Open File: GAME.OVL");
// The list shows ship 0 with nothing selected: the first Down selects it. Then the frames of
// Down (ship 0 to 1) and Up (back), for the reference to answer with.
await timeKey(editor, "ArrowDown");
await editor.evaluate(() => { window.bench.writes = []; window.bench.keepBytes = true; });
await timeKey(editor, "ArrowDown");
await timeKey(editor, "ArrowUp");
const [downFrame, upFrame] = await editor.evaluate(() => window.bench.writes);
await editor.evaluate(() => { window.bench.keepBytes = false; });

const reference = await openPage(referenceUrl);
await reference.focus(".xterm-helper-textarea");
await reference.evaluate(([down, up]) => { window.answers = { "\x1b[B": down, "\x1b[A": up }; }, [downFrame, upFrame]);
await editor.focus(".xterm-helper-textarea");
const editorKeys = [], referenceKeys = [];
for (let i = 0; i < keyCount; ++i) {
  const key = i % 2 ? "ArrowUp" : "ArrowDown";
  editorKeys.push(await timeKey(editor, key));
  referenceKeys.push(await timeKey(reference, key));
}
await browser.close();
await server.close();

// ---- the table
const ms = (v) => `${v.toFixed(2)} ms`;
const spread = (s) => `${s.q1.toFixed(2)}-${s.q3.toFixed(2)}`;
const row = (cells) => `| ${cells[0].padEnd(38)} | ${cells[1].padStart(10)} | ${cells[2].padStart(14)} | ${cells[3].padStart(5)} | ${cells[4].padStart(9)} | ${cells[5].padEnd(6)} |`;
const startRatio = summary(ratios(editorStarts, referenceStarts));
const keyRatio = summary(ratios(editorKeys, referenceKeys));
const chromium = browser.version();
console.log(`chromium ${chromium}, ${rounds} loads, ${keyCount} keys; medians, ratios taken pair by pair with their quartiles`);
console.log(row(["", "editor", "xterm.js alone", "ratio", "quartiles", "goal"]));
console.log(row(["-".repeat(38), "-".repeat(10), "-".repeat(14), "-".repeat(5), "-".repeat(9), "-".repeat(6)]).replace(/ /g, "-"));
console.log(row(["navigation to the first full frame", ms(summary(editorStarts).median), ms(summary(referenceStarts).median),
                 startRatio.median.toFixed(2), spread(startRatio), "<= 1.5"]));
console.log(row(["key to frame, Down/Up in the ship list", ms(summary(editorKeys).median), ms(summary(referenceKeys).median),
                 keyRatio.median.toFixed(2), spread(keyRatio), "<= 2"]));
console.log(row(["sent by a static server (gzip -9)", `${(totalGzip / 1000).toFixed(0)} kB`, `${(referenceGzip / 1000).toFixed(0)} kB`,
                 (totalGzip / referenceGzip).toFixed(2), "", "< 1 MB"]));
console.log("");
console.log("| file | bytes | gzip -9 |");
console.log("|---|---:|---:|");
for (const s of sizes) console.log(`| ${s.name} | ${s.raw} | ${s.gzip} |`);
console.log(`| all | ${sizes.reduce((n, s) => n + s.raw, 0)} | ${totalGzip} |`);
const met = startRatio.median <= 1.5 && keyRatio.median <= 2 && totalGzip < 1e6;
console.log(met ? "every goal met" : "a goal is not met");
