// The rack editor's Display button in the browser: the canvas holds the 640 x 480 picture the
// canvas drawing makes natively (xterm_shots draws it from the same generated racks), pixel
// for pixel, at the largest whole multiple of its size, centred; a key or a click on it brings
// the text back.
import { test } from "node:test";
import assert from "node:assert/strict";
import { webSession, shipFixture, expectedRackPicture } from "./lib.mjs";

const web = webSession();

const DISPLAY_BUTTON = [21, 30];

async function showPicture(editor) {
  await editor.click(...DISPLAY_BUTTON);
  await editor.page.waitForSelector("#picture:not([hidden])");
}
const pictureHidden = (editor) => editor.page.waitForSelector("#picture", { state: "hidden" });

test("Display shows ship 0's racks on the canvas pixel for pixel; a key and a click end it", async () => {
  // In a 1400 x 1000 window the largest whole multiple of 640 x 480 that fits is 2.
  const editor = await web.open({ viewport: { width: 1400, height: 1000 } });
  await editor.addFiles({ "GAME.OVL": shipFixture("1.2", 7, "--save-stable").bytes });
  await editor.openByKeys("GAME.OVL");
  await editor.keys("Alt+w");
  await editor.waitFor("Configure Weapon Racks...");
  await editor.keys("r");
  const before = await editor.waitFor("Display");
  // The window's caption, the racks and the legend: what the picture must leave as it was.
  const windowRows = (rows) => rows.slice(2, 20).join("\n");

  await showPicture(editor);
  const shown = await editor.page.evaluate(() => {
    const canvas = document.getElementById("picture");
    const image = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
    const box = canvas.getBoundingClientRect();
    return { width: canvas.width, height: canvas.height, cssWidth: box.width, cssHeight: box.height,
             left: box.left, top: box.top,
             rendering: getComputedStyle(canvas).imageRendering, rgba: Array.from(image.data) };
  });
  const want = expectedRackPicture("1.2", 7);
  assert.equal(shown.width, 640);
  assert.equal(shown.height, 480);
  let differing = 0, first = -1;
  for (let i = 0; i < 640 * 480; ++i) {
    const same = shown.rgba[4 * i] === want.rgb[3 * i] && shown.rgba[4 * i + 1] === want.rgb[3 * i + 1] &&
                 shown.rgba[4 * i + 2] === want.rgb[3 * i + 2] && shown.rgba[4 * i + 3] === 255;
    if (!same && differing++ === 0) first = i;
  }
  assert.equal(differing, 0, `${differing} pixels differ, the first at ${first % 640},${Math.floor(first / 640)}`);
  assert.ok(want.rgb.some((v) => v !== 0), "the expected picture is black");
  // Twice its size, centred in the window, its pixels kept square.
  assert.deepEqual([shown.left, shown.top, shown.cssWidth, shown.cssHeight], [60, 20, 1280, 960]);
  assert.equal(shown.rendering, "pixelated");

  // A key ends it and the rack editor is back as it was (but for the focus, now on Display).
  await editor.keys("q");
  await pictureHidden(editor);
  await editor.waitFor((rows) => windowRows(rows) === windowRows(before), { what: "the rack editor as before" });

  // So does a click on the picture.
  await showPicture(editor);
  await editor.page.click("#picture");
  await pictureHidden(editor);
  await editor.waitFor("Display");
  assert.deepEqual(editor.errors, []);
  await editor.close();
});
