// The game folder path: a folder of the origin's private file system handed to the page's
// useFolder (the handle API the folder picker gives), a save and a Save As in the editor, and
// the folder read back: exactly the edited bytes reach it, and no journal or temporary file;
// a write the browser refuses fails the save, which says why and leaves the file as it was; the
// folder comes back at the next visit, and one the browser refuses is said in a message box.
import { test } from "node:test";
import assert from "node:assert/strict";
import { webSession, shipFixture, pilotFile, patched, firstDifference, useFolder } from "./lib.mjs";

const web = webSession();

// Ship 0's hull at entry offset 46 (16 bits, little-endian); its entry starts the table.
const HULL = 46;
const HULL_BOX = [15, 51];

// The folder's files as it holds them now: { name: Buffer }.
async function folderFiles(editor) {
  const encoded = await editor.page.evaluate(async () => {
    const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("game");
    const out = {};
    for await (const [name, handle] of folder.entries()) {
      if (handle.kind !== "file") { out[name + "/"] = ""; continue; }
      const bytes = new Uint8Array(await (await handle.getFile()).arrayBuffer());
      let text = "";
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      out[name] = btoa(text);
    }
    return out;
  });
  return Object.fromEntries(Object.entries(encoded).map(([n, b]) => [n, Buffer.from(b, "base64")]));
}

test("a save, a Save As and a pilot edit in the game folder write exactly the edits there, and nothing else", async () => {
  const editor = await web.open();
  const ship = shipFixture("1.1a", 3, "--save-stable");
  const pilot = pilotFile({ seed: 9 });
  await useFolder(editor, { "SHIP.OVL": ship.bytes, "ACE.PLT": pilot });
  await editor.page.waitForFunction(() => document.getElementById("file-status").textContent === "Game folder: game");

  await editor.openByKeys("SHIP.OVL");

  // Hull 2048 (0x0800), saved.
  await editor.click(...HULL_BOX);
  await editor.keys(...Array(7).fill("Backspace"));
  await editor.type("2048");
  await editor.saveByKeys();
  await editor.waitFor("Saved SHIP.OVL");

  const saved = patched(ship.bytes, [[ship.table + HULL, [0x00, 0x08]]]);
  let files = await folderFiles(editor);
  assert.deepEqual(Object.keys(files).sort(), ["ACE.PLT", "SHIP.OVL"]);
  assert.ok(saved.equals(files["SHIP.OVL"]), "first difference: " + firstDifference(files["SHIP.OVL"], saved));
  assert.ok(pilot.equals(files["ACE.PLT"]), "the pilot file changed");

  // Save As: the copy appears beside it, whole; the original stays as saved.
  await editor.saveAsByKeys("COPY.OVL");
  files = await folderFiles(editor);
  assert.deepEqual(Object.keys(files).sort(), ["ACE.PLT", "COPY.OVL", "SHIP.OVL"]);
  assert.ok(saved.equals(files["COPY.OVL"]), "first difference: " + firstDifference(files["COPY.OVL"], saved));
  assert.ok(saved.equals(files["SHIP.OVL"]), "the original changed");

  // A pilot edit: score 777 (0x0309) written by OK, bytes 4-7 of ACE.PLT.
  await editor.keys("Alt+f");
  await editor.waitFor("Open...");
  await editor.keys("p", "p", "Enter");  // P is Print's too (a file is open): the second P
  await editor.waitFor("Enter loads, OK writes");
  await editor.keys("ArrowDown", "Enter");
  await editor.waitFor("┌Tour of Duty Score");
  await editor.keys("Tab");
  await editor.type("777");
  await editor.keys("Enter");
  await editor.waitGone("Enter loads, OK writes");
  files = await folderFiles(editor);
  assert.deepEqual(Object.keys(files).sort(), ["ACE.PLT", "COPY.OVL", "SHIP.OVL"]);
  const pilotWritten = Buffer.from(pilot);
  pilotWritten.set([0x09, 0x03, 0x00, 0x00], 4);
  assert.ok(pilotWritten.equals(files["ACE.PLT"]), "first difference: " + firstDifference(files["ACE.PLT"], pilotWritten));

  // The folder holds every change already: nothing to download.
  assert.equal((await editor.downloadChanged()).status, "No file has changed");
  assert.deepEqual(editor.errors, []);
  await editor.close();
});

test("a write the folder refuses fails the save with the reason, and the folder keeps its file", async () => {
  const editor = await web.open();
  const ship = shipFixture("1.0", 8, "--save-stable");
  await useFolder(editor, { "SHIP.OVL": ship.bytes });
  // The same folder, but every write into it refused as a browser refuses one whose permission
  // was taken back.
  await editor.page.evaluate(async () => {
    const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("game");
    const refusing = {
      kind: "directory", name: folder.name,
      entries: () => folder.entries(),
      async getFileHandle(name, options) {
        const file = await folder.getFileHandle(name, options);
        return { kind: "file", name: file.name, getFile: () => file.getFile(),
                 createWritable: async () => { throw new DOMException("refused", "NotAllowedError"); } };
      },
    };
    await window.varkel.useFolder(refusing);
  });

  await editor.openByKeys("SHIP.OVL");
  await editor.click(...HULL_BOX);
  await editor.keys(...Array(7).fill("Backspace"));
  await editor.type("2048");
  await editor.saveByKeys();
  await editor.waitFor("Save Error");
  await editor.waitFor("│  Permission denied");
  await editor.keys("Enter");
  await editor.waitGone("Save Error");

  const files = await folderFiles(editor);
  assert.deepEqual(Object.keys(files), ["SHIP.OVL"]);
  assert.ok(ship.bytes.equals(files["SHIP.OVL"]), "the folder's file changed");
  // The save rolled back in the page too: its copy is the folder's again, and still unsaved.
  assert.equal((await editor.downloadChanged()).status, "No file has changed");
  await editor.waitFor("SHIP.OVL Modified");
  assert.deepEqual(editor.errors, []);
  await editor.close();
});

test("the game folder is opened again at the next visit while the browser still grants it", async () => {
  const editor = await web.open();
  const ship = shipFixture("1.0", 5, "--save-stable");
  await useFolder(editor, { "SHIP.OVL": ship.bytes });
  await editor.page.waitForFunction(() => document.getElementById("file-status").textContent === "Game folder: game");

  // The next visit: the same browser profile, a new start of the page.
  await editor.page.reload();
  await editor.page.evaluate(() => window.varkel.ready);
  await editor.focus();
  await editor.page.waitForFunction(() => document.getElementById("file-status").textContent === "Game folder: game");
  await editor.openByKeys("SHIP.OVL");
  assert.deepEqual(editor.errors, []);
  await editor.close();
});

test("a folder the browser refuses is said in the editor's message box, and the editor goes on", async () => {
  const editor = await web.open();
  // The picker as a browser answers when the player's folder is off limits to pages.
  await editor.page.evaluate(() => {
    window.showDirectoryPicker = async () => { throw new DOMException("not allowed here", "SecurityError"); };
  });
  await editor.page.click("#open-folder");
  await editor.waitFor("could not be opened");
  await editor.waitFor("not allowed here");
  await editor.focus();
  await editor.keys("Enter");
  await editor.waitGone("could not be opened");
  await editor.keys("Alt+f");
  await editor.waitFor("Open...");
  assert.deepEqual(editor.errors, []);
  await editor.close();
});
