// A ship data file added to the page, opened (by keys, by the mouse), edited, saved or saved
// under another name, and taken back by "Download changed files": the downloaded bytes are the
// generated file with exactly the edited fields changed.
import { test } from "node:test";
import assert from "node:assert/strict";
import { webSession, shipFixture, pilotFile, patched, le16, firstDifference } from "./lib.mjs";

const web = webSession();

// The format, typed here: ship 0's entry starts the table; hull at entry offset 46 and speed
// at 50 (16 bits, little-endian); V1.0's "Unlimited lasers" site is 5 bytes
// at 75334, all NOP (0x90) when on.
const HULL = 46, SPEED = 50;
const V10_UNLIMITED_LASERS = 75334;

// The main window's cells: the Hull and Speed boxes' last text cells; the file dialog's Files
// list's first row.
const HULL_BOX = [15, 51], SPEED_BOX = [19, 42];
const FILES_ROW = 12, FILES_COL = 14;

// Replaces a numeric box's text: a click at its end, the old digits erased, the new typed.
async function setBox(editor, [row, col], value) {
  await editor.click(row, col);
  await editor.keys(...Array(7).fill("Backspace"));
  await editor.type(String(value));
}

async function save(editor) {
  await editor.saveByKeys();
  await editor.waitGone("Are you sure?");
}

test("opened by keys, a hull and a setting changed, saved: the download is the file so patched", async () => {
  const editor = await web.open();
  const ship = shipFixture("1.0", 7, "--save-stable");
  await editor.addFiles({ "SHIP.OVL": ship.bytes, "ACE.PLT": pilotFile() });

  await editor.openByKeys("SHIP.OVL");
  await editor.waitFor("V1.0 (Original)");

  // Ship 0's hull 4321 = 0x10E1.
  await setBox(editor, HULL_BOX, 4321);
  await editor.waitFor("││4321   ││");

  // Options > Unlimited Laser Power > On.
  await editor.keys("Alt+o");
  await editor.waitFor("Unlimited Laser Power");
  await editor.keys("l", "n");
  await editor.waitFor("Lasers: ON");

  await save(editor);
  await editor.waitFor("Saved SHIP.OVL");

  const { status, files } = await editor.downloadChanged();
  assert.equal(status, "Downloaded SHIP.OVL");
  const want = patched(ship.bytes, [[ship.table + HULL, [0xe1, 0x10]],
                                    [V10_UNLIMITED_LASERS, [0x90, 0x90, 0x90, 0x90, 0x90]]]);
  assert.ok(want.equals(files["SHIP.OVL"]), "first difference: " + firstDifference(files["SHIP.OVL"], want));

  // What was downloaded counts as the player's now.
  assert.equal((await editor.downloadChanged()).status, "No file has changed");
  assert.deepEqual(editor.errors, []);
  await editor.close();
});

test("opened by a double click, saved as another name: the copy has the edit, the original not", async () => {
  const editor = await web.open();
  const ship = shipFixture("1.2", 11, "--save-stable");
  await editor.addFiles({ "GAME.OVL": ship.bytes });

  await editor.openDialog("GAME.OVL");
  await editor.click(FILES_ROW, FILES_COL, { clickCount: 2 });
  await editor.waitFor("Open File: GAME.OVL");
  await editor.waitFor("V1.2 (B-Wing)");

  // Ship 0's speed -1234 (ship 0 is the generator's save-stable one: nothing else changes).
  await setBox(editor, SPEED_BOX, -1234);
  await editor.waitFor("│-1234  │");

  await editor.saveAsByKeys("COPY.OVL");

  const { status, files } = await editor.downloadChanged();
  assert.equal(status, "Downloaded COPY.OVL");
  const want = patched(ship.bytes, [[ship.table + SPEED, le16(-1234)]]);
  assert.ok(want.equals(files["COPY.OVL"]), "first difference: " + firstDifference(files["COPY.OVL"], want));
  assert.deepEqual(editor.errors, []);
  await editor.close();
});
