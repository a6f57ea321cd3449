// The game page in headless Chromium, played with real touch events over the DevTools protocol:
// launch, the main menu, the spa by drags (two fingers too), a makeup item, a dress-up page and
// a reward unlock through the video overlay, background and foreground by the page's
// visibility; then the session's trace against the desktop player replaying the same touches,
// and a reload that keeps the unlock (also when the saved file has been damaged).
//
// Environment: VELLUMIRE_WEB_DIR (the built page), VELLUMIRE_PLAYER (the desktop player),
// VELLUMIRE_BROWSER (default /usr/bin/chromium), VELLUMIRE_WORK (a scratch folder).
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

import { openPage, startServer } from "./page_support.mjs";

const webDir = process.env.VELLUMIRE_WEB_DIR;
const player = process.env.VELLUMIRE_PLAYER;
const work = process.env.VELLUMIRE_WORK;

test("a whole session in the browser page, and its desktop replay", async (t) => {
  assert.ok(webDir && fs.existsSync(path.join(webDir, "index.html")), `no page at ${webDir}`);
  assert.ok(player && fs.existsSync(player), `no player at ${player}`);
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  const server = await startServer(webDir);
  const g = await openPage(server.url("index.html?record=1&art=0&reward=1&fullscreen=0"),
    path.join(work, "profile"), { width: 360, height: 740, deviceScaleFactor: 3 });
  t.after(async () => {
    await g.close();
    await server.close();
  });

  await t.test("launches to the loading screen and reaches the main menu", async () => {
    await g.ready();
    assert.equal(await g.scene(), "Loading_Screen");
    assert.ok(g.consoleLines().includes("main: native_app_init"),
      "the platform log reaches the console line by line");
    await g.waitScene("HelloWorld", 90);
  });

  await t.test("the play button leads to the activity selection", async () => {
    await g.frames(150);
    await g.tapEngine(384, 200);
    await g.waitScene("level_screen", 30);
  });

  await t.test("the spa: the soap stage by a drag, two fingers on the shower", async () => {
    await g.frames(150);
    await g.tapEngine(186.719, 770.562);
    await g.waitScene("spa_screen_playarea", 30);
    await g.frames(90);
    await g.tapImage("Soap-button-1.png");
    await g.frames(66);
    const count = (text) => g.consoleLines().filter((l) => l === `vellumire: ${text}`).length;
    const steps = count("intersects....");
    await g.drag([580, 512], [380, 580], 160);
    assert.ok(count("intersects....") - steps > 50, "the soap's moves over the face raise the foam");
    assert.equal(count("opacity increase...."), 1, "the soap stage ends once");
    await g.frames(66);
    // Two fingers: the second one's moves drive the held shower too; lifting it releases it.
    await g.tapImage("Shower-Button.png");
    await g.frames(66);
    const washed = count("intersects....");
    await g.touch("touchStart", [{ id: 0, at: [630, 458] }]);
    await g.frames(1);
    await g.touch("touchStart", [{ id: 0, at: [630, 458] }, { id: 1, at: [420, 600] }]);
    await g.frames(1);
    for (let i = 1; i <= 60; ++i) {
      await g.touch("touchMove", [{ id: 0, at: [630, 458] }, { id: 1, at: [420 - i, 600] }]);
      await g.frames(1);
    }
    await g.touch("touchEnd", [{ id: 0, at: [630, 458] }]);
    await g.frames(1);
    await g.touch("touchEnd", []);
    await g.frames(1);
    const trace = await g.trace();
    const fingers = new Set(trace.filter((e) => e.type === "touch").map((e) => e.id));
    assert.deepEqual([...fingers].sort(), [0, 1], "both fingers reach the game with their ids");
    assert.ok(count("intersects....") - washed > 10, "the second finger's moves wash the face");
  });

  await t.test("background and foreground follow the page's visibility", async () => {
    await g.hide();
    const frame = await g.frame();
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(await g.frame(), frame, "no frame runs while the page is hidden");
    await g.show();
    await g.frames(2);
    const states = (await g.trace()).filter((e) => e.type === "lifecycle").map((e) => e.state);
    assert.deepEqual(states, ["background", "foreground"]);
  });

  await t.test("the back key leaves the spa; a makeup item goes on", async () => {
    await g.key("Escape");
    await g.waitScene("level_screen", 30);
    await g.frames(60);
    await g.tapEngine(586.667, 770);
    await g.waitScene("Makeup_screen_playarea", 30);
    await g.frames(90);
    await g.tapImage("Lence-Tool.png");
    await g.frames(60);
    const before = (await g.trace()).length;
    await g.tapImage("Lence 3_Penal.png");
    await g.frames(60);
    const sounds = (await g.trace()).slice(before).filter((e) => e.type === "effect");
    assert.ok(sounds.length > 0, "the item goes on with its sound");
  });

  await t.test("the browser's back button is the back key; the dress-up opens through the rate gate", async () => {
    await g.historyBack();
    await g.waitScene("level_screen", 30);
    await g.frames(60);
    await g.tapEngine(374.24, 348.269);
    await g.frames(30);
    await g.tapEngine(293.144, 391.198);
    await g.frames(30);
    assert.equal(await g.stored("chack_lock_level"), "2");
    await g.frames(30);
    await g.tapEngine(374.24, 348.269);
    await g.waitScene("Dressup_playarea", 30);
  });

  await t.test("a dress-up page, and a locked dress unlocked by the rewarded video", async () => {
    await g.frames(60);
    await g.tapImage("Top Button.png");
    await g.frames(84);
    await g.tapImage("Next_Arrow.png");
    await g.frames(66);
    await g.tapImage("Top 6_Penal.png");
    await g.waitFor(() => document.getElementById("overlay").classList.contains("shown"), 30);
    assert.notEqual(await g.stored("dress"), "true");
    await g.waitFor(() => !document.getElementById("overlay").classList.contains("shown"), 30);
    await g.frames(6);
    assert.equal(await g.stored("dress"), "true", "the reward unlocks the dress");
    assert.equal(await g.storedFile("settings.txt") !== null, true, "the unlock is in the page's storage");
  });

  await t.test("the desktop player replaying the same touches writes the same trace", async () => {
    const webTrace = await g.end();
    const script = await g.script();
    fs.writeFileSync(path.join(work, "session.txt"), script);
    fs.writeFileSync(path.join(work, "web-trace.jsonl"), webTrace);
    const out = path.join(work, "replay");
    execFileSync(player, ["run", path.join(work, "session.txt"), "--out", out], { stdio: "pipe" });
    const desktop = fs.readFileSync(path.join(out, "trace.jsonl"), "utf8");
    const a = webTrace.split("\n");
    const b = desktop.split("\n");
    const first = a.findIndex((line, i) => line !== b[i]);
    assert.ok(a.length > 1000, `a long session (${a.length} lines)`);
    assert.equal(first === -1 && a.length === b.length, true,
      first === -1 ? `lengths ${a.length} and ${b.length}`
        : `line ${first + 1} differs:\n  web:     ${a[first]}\n  desktop: ${b[first]}`);
  });

  await t.test("a reload keeps the unlock, and a damaged saved file loads the last good copy", async () => {
    await g.reload();
    await g.ready();
    assert.equal(await g.stored("dress"), "true");
    assert.equal(await g.stored("chack_lock_level"), "2");
    await g.damageStoredFile("settings.txt");
    await g.reload();
    await g.ready();
    assert.equal(await g.stored("chack_lock_level"), "2", "the last good copy loads");
    const kept = await g.storedNames();
    assert.ok(kept.some((n) => n.startsWith("settings.txt.damaged")),
      `the damaged file is kept aside (${kept.join(", ")})`);
  });
});
