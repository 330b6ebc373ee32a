// Keys the browser would keep for itself reach the editor through xterm.js: Alt+letter and
// F10 open the menus, F1 the key summary, Tab and Shift+Tab move the focus in a dialog and
// never out of the terminal, which Ctrl+F6 leaves; a paste event on xterm.js's textarea reaches
// a text box as one bracketed paste (its line break a blank, its text code page 437 on disk),
// and Ctrl+V and Ctrl+Shift+V paste the clipboard.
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

const focusedElement = (editor) => editor.page.evaluate(() =>
  document.activeElement.id || document.activeElement.className);
const TERMINAL = "xterm-helper-textarea";
const cursorCell = (editor) => editor.page.evaluate(() =>
  [window.varkel.term.buffer.active.cursorY, window.varkel.term.buffer.active.cursorX]);

test("Tab and Shift+Tab move the editor's focus and leave the page's alone; Ctrl+F6 leaves the terminal", async () => {
  const editor = await web.open();
  await editor.addFiles({ "SHIP.OVL": shipFixture("1.0", 3).bytes });
  await editor.openDialog("SHIP.OVL");
  // The dialog opens with the caret in its Filename box (row 8, from column 14).
  assert.deepEqual(await cursorCell(editor), [8, 14]);

  // Shift+Tab: back to the Cancel button (row 10, from column 59), the keyboard still in the
  // terminal; Tab: into the Filename box again.
  await editor.keys("Shift+Tab");
  await editor.page.waitForFunction(() => window.varkel.term.buffer.active.cursorY === 10);
  const [, col] = await cursorCell(editor);
  assert.ok(col >= 59 && col <= 66, `the caret at column ${col}, not in the Cancel button`);
  assert.equal(await focusedElement(editor), TERMINAL);
  await editor.keys("Tab");
  await editor.page.waitForFunction(() => window.varkel.term.buffer.active.cursorY === 8);
  assert.equal(await focusedElement(editor), TERMINAL);
  await editor.type("ship");
  await editor.waitFor("│ship  ");

  // Shift+Tab then Space presses Cancel: the dialog closes.
  await editor.keys("Shift+Tab", "Space");
  await editor.waitGone("Open File...");
  assert.equal(await focusedElement(editor), TERMINAL);

  // Ctrl+F6 takes the keyboard to the page's first button and sends the editor nothing: the
  // File menu, opened before, stays open.
  await editor.keys("Alt+f");
  await editor.waitFor("Edit Pilot File...");
  await editor.keys("Control+F6");
  assert.equal(await focusedElement(editor), "open-folder");
  assert.ok((await editor.screen()).includes("Edit Pilot File..."));
  assert.match(await editor.page.textContent("#hint"), /Ctrl\+F6 leaves the terminal/);
  assert.deepEqual(editor.errors, []);
  await editor.close();
});

// The browser's paste keys, each with the text it pastes.
const pasteKeys = [
  { key: "Control+V", text: "ship.ovl" },
  { key: "Control+Shift+V", text: "other.ovl" },
];

for (const { key, text } of pasteKeys) {
  test(`${key} pastes the clipboard into a text box`, async () => {
    const editor = await web.open();
    await editor.page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
    await editor.addFiles({ "SHIP.OVL": shipFixture("1.0", 5).bytes });
    await editor.openDialog("SHIP.OVL");
    await editor.page.evaluate((pasted) => navigator.clipboard.writeText(pasted), text);
    await editor.keys(key);
    await editor.waitFor("│" + text + " ".repeat(18 - text.length) + "│");
    assert.equal(await focusedElement(editor), TERMINAL);
    assert.deepEqual(editor.errors, []);
    await editor.close();
  });
}
