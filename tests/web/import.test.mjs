// File > Import Ship Data between two files added to the page: the destination comes back by
// "Download changed files" as the generator writes the expected import; the source is left
// alone, and a declined import writes nothing.
import { test } from "node:test";
import assert from "node:assert/strict";
import { webSession, shipFixture, firstDifference } from "./lib.mjs";

const web = webSession();

async function startImport(editor, source, destination) {
  await editor.keys("Alt+f");
  await editor.waitFor("Import Ship Data...");
  await editor.keys("i");
  await editor.waitFor("Source File:");
  // The source name box has the focus; four Tabs reach the destination's.
  await editor.type(source);
  await editor.keys("Tab", "Tab", "Tab", "Tab");
  await editor.type(destination);
  await editor.keys("Enter");
  await editor.waitFor("Are you sure you want to proceed?");
}

test("an import writes the source's ships into the destination, all but the engineless one", async () => {
  const editor = await web.open();
  // Source: ship 3 has no engine, so the destination keeps its own ship 3.
  const source = shipFixture("1.1", 1, "--zero-engine", "3");
  const destination = shipFixture("1.1", 2);
  const expected = shipFixture("1.1", 2, "--ships", "1", "--ship", "3", "2");
  assert.ok(!destination.bytes.equals(expected.bytes), "the fixture files do not differ");
  await editor.addFiles({ "SRC.OVL": source.bytes, "DEST.OVL": destination.bytes });

  await startImport(editor, "src.ovl", "dest.ovl");
  await editor.keys("y");
  await editor.waitFor("to DEST.OVL complete");
  await editor.keys("Enter");
  await editor.waitGone("complete");

  const { status, files } = await editor.downloadChanged();
  assert.equal(status, "Downloaded DEST.OVL");
  assert.ok(expected.bytes.equals(files["DEST.OVL"]),
            "first difference: " + firstDifference(files["DEST.OVL"], expected.bytes));

  // Declined: nothing is written.
  await startImport(editor, "SRC.OVL", "DEST.OVL");
  await editor.keys("n");
  await editor.waitGone("Source File:");
  assert.equal((await editor.downloadChanged()).status, "No file has changed");
  assert.deepEqual(editor.errors, []);
  await editor.close();
});
