// Keys the browser would keep for itself reach the editor through xterm.js: Alt+letter and
// F10 open the menus, F1 the key summary; and a paste event on xterm.js's textarea reaches a
// text box as one bracketed paste (its line break a blank, its text code page 437 on disk).
import { test } from "node:test";
import assert from "node:assert/strict";
import { webSession, shipFixture, patched, firstDifference } from "./lib.mjs";

const web = webSession();

const MENU_HINT = "Left/Right menus  Up/Down items  Enter chooses  Esc closes";

test("Alt+letter and F10 open the menus, Esc closes them, F1 shows the keys", async () => {
  const editor = await web.open();
  // Alt+F: the File menu; Esc closes it.
  await editor.keys("Alt+f");
  await editor.waitFor("Edit Pilot File...");
  await editor.keys("Escape");
  await editor.waitGone("Edit Pilot File...");
  // Alt+A: About has no items, so its letter chooses it.
  await editor.keys("Alt+a");
  await editor.waitFor("Free Memory");
  await editor.keys("Enter");
  await editor.waitGone("Free Memory");
  // F10: the menu bar (its hint line), File highlighted; Down opens it.
  await editor.keys("F10");
  await editor.waitFor(MENU_HINT);
  await editor.keys("ArrowDown");
  await editor.waitFor("Edit Pilot File...");
  await editor.keys("Escape", "Escape");
  await editor.waitGone(MENU_HINT);
  // F1: the key summary; any key returns.
  await editor.keys("F1");
  await editor.waitFor("Alt+F File, Alt+W Weapons");
  await editor.keys("x");
  await editor.waitGone("Alt+F File, Alt+W Weapons");
  assert.deepEqual(editor.errors, []);
  await editor.close();
});

test("a paste into the long name box is one bracketed paste, saved in code page 437", async () => {
  const editor = await web.open();
  const ship = shipFixture("1.0", 4, "--save-stable");
  await editor.addFiles({ "SHIP.OVL": ship.bytes });
  await editor.openDialog("SHIP.OVL");
  await editor.paste("ship.ovl");
  await editor.waitFor("│ship.ovl");
  await editor.keys("Enter");
  await editor.waitFor("Open File: SHIP.OVL");

  // Ship 0's long name "Varkel Mk II" and its NUL fill (24 characters): a click at the box's
  // end, all erased, the paste.
  await editor.click(6, 69);
  await editor.keys(...Array(24).fill("Backspace"));
  await editor.waitFor("││                          │");
  // xterm.js sends a pasted line break as CR; inside the paste's brackets it is a blank, where
  // a typed CR would be Enter.
  await editor.paste("Über\nJäger");
  await editor.waitFor("││Über Jäger                │");

  await editor.saveByKeys();
  await editor.waitFor("Saved SHIP.OVL");

  // The long name at entry offset 10, 24 bytes: code page 437 (Ü 0x9A, ä 0x84), NUL-filled.
  const longName = Buffer.alloc(24);
  longName.set([0x9a, 0x62, 0x65, 0x72, 0x20, 0x4a, 0x84, 0x67, 0x65, 0x72]);
  const want = patched(ship.bytes, [[ship.table + 10, longName]]);
  const { files } = await editor.downloadChanged();
  assert.ok(want.equals(files["SHIP.OVL"]), "first difference: " + firstDifference(files["SHIP.OVL"], want));
  assert.deepEqual(editor.errors, []);
  await editor.close();
});
