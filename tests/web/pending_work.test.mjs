// What the page does so that no work is lost unnoticed: leaving it asks while an edit is
// unsaved or a changed file has not reached the player, the Download button counts the files
// to download, adding a file again over a changed copy asks first, and a first visit says how
// to begin.
import { test } from "node:test";
import assert from "node:assert/strict";
import { webSession, shipFixture, patched, firstDifference, useFolder } from "./lib.mjs";

const web = webSession();

// Ship 0's hull at entry offset 46 (16 bits, little-endian); its entry starts the table. The
// main window's Hull box ends at this cell.
const HULL = 46;
const HULL_BOX = [15, 51];

async function setHull(editor, value) {
  await editor.click(...HULL_BOX);
  await editor.keys(...Array(7).fill("Backspace"));
  await editor.type(String(value));
  await editor.waitFor(`││${value}`);
}

const downloadLabel = (editor) => editor.page.textContent("#download");

test("added files: leaving asks after an edit, still after the save, and no more after the download", async () => {
  const editor = await web.open();
  const ship = shipFixture("1.2", 3, "--save-stable");
  await editor.addFiles({ "V1.2.OVL": ship.bytes });
  assert.equal(await downloadLabel(editor), "Download changed files");
  await editor.openByKeys("V1.2.OVL");

  // Hull 1000 (0x03E8), not saved: the help line says so, and leaving asks.
  await setHull(editor, 1000);
  await editor.waitFor("V1.2.OVL Modified");
  assert.equal(await editor.leave(), "asked");

  // Saved into the page only: leaving still asks, and the button counts the file.
  await editor.saveByKeys();
  await editor.waitFor("Saved V1.2.OVL");
  await editor.page.waitForFunction(
    () => document.getElementById("download").textContent === "Download changed files (1)");
  assert.equal(await editor.leave(), "asked");

  const { status, files } = await editor.downloadChanged();
  assert.equal(status, "Downloaded V1.2.OVL");
  const want = patched(ship.bytes, [[ship.table + HULL, [0xe8, 0x03]]]);
  assert.ok(want.equals(files["V1.2.OVL"]), "first difference: " + firstDifference(files["V1.2.OVL"], want));
  assert.equal(await downloadLabel(editor), "Download changed files");
  assert.deepEqual(editor.errors, []);
  assert.equal(await editor.leave(), "closed");
});

test("game folder: leaving asks after an edit, and not after the save", async () => {
  const editor = await web.open();
  const ship = shipFixture("1.0", 6, "--save-stable");
  await useFolder(editor, { "SHIP.OVL": ship.bytes });
  await editor.page.waitForFunction(() => document.getElementById("file-status").textContent === "Game folder: game");
  await editor.openByKeys("SHIP.OVL");

  await setHull(editor, 2500);
  await editor.waitFor("SHIP.OVL Modified");
  assert.equal(await editor.leave(), "asked");

  // The save is in the player's folder: nothing is pending.
  await editor.saveByKeys();
  await editor.waitFor("Saved SHIP.OVL");
  await editor.waitGone("SHIP.OVL Modified");
  assert.equal(await downloadLabel(editor), "Download changed files");
  assert.deepEqual(editor.errors, []);
  assert.equal(await editor.leave(), "closed");
});

// The page's question when a file is added again: the answer, what the status then says and
// what Download then gives.
const addingAgain = [
  { answer: "No", status: "Kept the changed V1.2.OVL", downloads: "edited" },
  { answer: "Yes", status: "Added V1.2.OVL", downloads: "nothing" },
];

for (const { answer, status, downloads } of addingAgain) {
  test(`a changed file added again asks first; ${answer} ${answer === "No" ? "keeps the changed copy" : "replaces it"}`, async () => {
    const editor = await web.open();
    const ship = shipFixture("1.2", 9, "--save-stable");
    const questions = [];
    editor.page.on("dialog", (dialog) => {
      questions.push(dialog.message());
      if (answer === "Yes") dialog.accept(); else dialog.dismiss();
    });
    await editor.addFiles({ "V1.2.OVL": ship.bytes });
    // Unchanged, it is simply added again.
    await editor.addFiles({ "V1.2.OVL": ship.bytes });
    assert.deepEqual(questions, []);

    await editor.openByKeys("V1.2.OVL");
    await setHull(editor, 1234);
    await editor.saveByKeys();
    await editor.waitFor("Saved V1.2.OVL");

    await editor.page.evaluate(() => { document.getElementById("file-status").textContent = ""; });
    await editor.page.setInputFiles("#add-files", [
      { name: "V1.2.OVL", mimeType: "application/octet-stream", buffer: Buffer.from(ship.bytes) }]);
    await editor.page.waitForFunction((want) =>
      document.getElementById("file-status").textContent === want, status);
    assert.equal(questions.length, 1);
    assert.match(questions[0], /^V1\.2\.OVL has changes here that you have not downloaded/);

    const got = await editor.downloadChanged();
    if (downloads === "edited") {
      assert.equal(got.status, "Downloaded V1.2.OVL");
      const want = patched(ship.bytes, [[ship.table + HULL, [0xd2, 0x04]]]);  // 1234 = 0x04D2
      assert.ok(want.equals(got.files["V1.2.OVL"]), "first difference: " + firstDifference(got.files["V1.2.OVL"], want));
    } else {
      assert.equal(got.status, "No file has changed");
    }
    assert.deepEqual(editor.errors, []);
    await editor.close();
  });
}

// What a first visit says, with the folder picker and without it (a browser that has none).
const firstVisits = [
  { browser: "with the folder picker", init: null,
    says: "Open game folder, or Add files and then File > Open", folderButton: true },
  { browser: "without the folder picker", init: () => { delete window.showDirectoryPicker; },
    says: "Add files, and then File > Open", folderButton: false },
];

for (const { browser, init, says, folderButton } of firstVisits) {
  test(`a first visit ${browser} says how to begin, until a file is added`, async () => {
    const editor = await web.open({ init });
    assert.equal(await editor.page.textContent("#file-status"), says);
    assert.equal(await editor.page.isVisible("#open-folder"), folderButton);
    await editor.addFiles({ "SHIP.OVL": shipFixture("1.0", 2).bytes });
    assert.equal(await editor.page.textContent("#file-status"), "Added SHIP.OVL");
    assert.deepEqual(editor.errors, []);
    await editor.close();
  });
}
