// The pilot editor on pilot files added to the page: a loaded file changed and written by OK
// comes back by "Download changed files" with only bytes 1-9 changed; a file too short is
// refused and nothing is written.
import { test } from "node:test";
import assert from "node:assert/strict";
import { webSession, pilotFile, firstDifference } from "./lib.mjs";

const web = webSession();

async function openPilotEditor(editor) {
  await editor.keys("Alt+f");
  await editor.waitFor("Open...");
  await editor.keys("p");
  await editor.waitFor("Enter loads, OK writes");
}

test("a pilot loaded, changed and written: the download has the new bytes 1-9 and the rest", async () => {
  const editor = await web.open();
  const ace = pilotFile({ rank: 2, score: 1000, rating: 20000, seed: 5 });
  const bob = pilotFile({ rank: 4, score: 7, rating: 65535, seed: 6 });
  await editor.addFiles({ "ACE.PLT": ace, "BOB.PLT": bob });
  await openPilotEditor(editor);

  // The roster has the focus: Down selects ACE.PLT, Enter loads it.
  await editor.keys("ArrowDown", "Enter");
  await editor.waitFor("│  1000 ");
  await editor.waitFor("│ Lieutenant");
  await editor.waitFor("│ Officer");
  // Score 54321; rank one down the list (Flight Officer); rating one up (Veteran); killed Yes.
  await editor.keys("Tab");
  await editor.type("54321");
  await editor.keys("Tab", "ArrowDown", "Tab", "ArrowUp", "Tab", "Space");
  await editor.waitFor("│ Flight Officer");
  await editor.waitFor("│ Veteran");
  await editor.waitFor("(•) Yes");
  await editor.keys("Enter");
  await editor.waitGone("Edit Pilot Data");

  const { status, files } = await editor.downloadChanged();
  assert.equal(status, "Downloaded ACE.PLT");
  // Byte 1 killed, 2 captured, 3 rank code (Flight Officer 1), 4-7 the score 54321 (0xD431),
  // 8-9 Veteran's stored value 33535 (0x82FF); bytes 0 and 10 on as they were.
  const want = Buffer.from(ace);
  want.set([1, 0, 1, 0x31, 0xd4, 0x00, 0x00, 0xff, 0x82], 1);
  assert.ok(want.equals(files["ACE.PLT"]), "first difference: " + firstDifference(files["ACE.PLT"], want));
  assert.deepEqual(editor.errors, []);
  await editor.close();
});

test("a pilot file of 9 bytes is refused with the reason, and nothing is written", async () => {
  const editor = await web.open();
  await editor.addFiles({ "SHORT.PLT": pilotFile().subarray(0, 9) });
  await openPilotEditor(editor);
  await editor.keys("ArrowDown", "Enter");
  await editor.waitFor("SHORT.PLT: ");
  await editor.keys("Enter");
  await editor.waitGone("SHORT.PLT: ");
  await editor.keys("Escape");
  await editor.waitGone("Enter loads, OK writes");
  assert.equal((await editor.downloadChanged()).status, "No file has changed");
  await editor.close();
});
