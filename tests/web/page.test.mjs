// The page's own duties in headless Chromium: real art and sound files by name from the folder
// beside the page (placeholders and captions for the rest, each missing file told once), sound
// after the first touch with the sound switch obeyed, the banner scale by URL parameter (and its
// session replayed by the desktop player), the host's notices, the mouse as one finger, and a
// flush that survives the tab closed at once.
//
// Environment: as session.test.mjs.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

import { openPage, startServer } from "./page_support.mjs";

const webDir = process.env.VELLUMIRE_WEB_DIR;
const player = process.env.VELLUMIRE_PLAYER;
const work = process.env.VELLUMIRE_WORK;
const phone = { width: 360, height: 740, deviceScaleFactor: 3 };

// A PNG of one colour.
function png(width, height, [r, g, b]) {
  const chunk = (type, data) => {
    const len = Buffer.alloc(4);
    len.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(zlib.crc32(body));
    return Buffer.concat([len, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;  // bit depth
  header[9] = 2;  // RGB
  const row = Buffer.concat([Buffer.from([0]), Buffer.from(Array(width).fill([r, g, b]).flat())]);
  const pixels = zlib.deflateSync(Buffer.concat(Array(height).fill(row)));
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", header),
    chunk("IDAT", pixels), chunk("IEND", Buffer.alloc(0))]);
}

// Half a second of a quiet tone as a WAV file (browsers decode it whatever its name says).
function wav() {
  const rate = 8000, n = rate / 2;
  const data = Buffer.alloc(n * 2);
  for (let i = 0; i < n; ++i) data.writeInt16LE(Math.round(Math.sin(i / 10) * 2000), i * 2);
  const h = Buffer.alloc(44);
  h.write("RIFF", 0); h.writeUInt32LE(36 + data.length, 4); h.write("WAVE", 8);
  h.write("fmt ", 12); h.writeUInt32LE(16, 16); h.writeUInt16LE(1, 20); h.writeUInt16LE(1, 22);
  h.writeUInt32LE(rate, 24); h.writeUInt32LE(rate * 2, 28); h.writeUInt16LE(2, 32); h.writeUInt16LE(16, 34);
  h.write("data", 36); h.writeUInt32LE(data.length, 40);
  return Buffer.concat([h, data]);
}

// The built page with an assets/ folder of its own beside it.
function siteWithAssets(files) {
  const site = path.join(work, "site");
  fs.mkdirSync(path.join(site, "assets"), { recursive: true });
  for (const f of ["index.html", "game.js", "vellumire-core.js", "vellumire-core.wasm"]) {
    fs.copyFileSync(path.join(webDir, f), path.join(site, f));
  }
  for (const [name, data] of Object.entries(files)) fs.writeFileSync(path.join(site, "assets", name), data);
  return site;
}

test("the page's own duties", async (t) => {
  assert.ok(webDir && fs.existsSync(path.join(webDir, "index.html")), `no page at ${webDir}`);
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  const site = siteWithAssets({ "Tittle.png": png(60, 18, [10, 20, 250]), "SeaSide (1).mp3": wav() });
  const server = await startServer(site);
  t.after(() => server.close());
  let profile = 0;
  const open = (query, viewport = phone) =>
    openPage(server.url(`index.html?fullscreen=0&${query}`), path.join(work, `profile-${++profile}`), viewport);

  await t.test("real art by name where its file is, placeholders elsewhere, a missing file told once", async () => {
    const g = await open("goto=HelloWorld");
    try {
      await g.ready();
      await g.frames(120);
      const [title] = await g.page.evaluate(() => window.vellumire.where("Tittle.png"));
      const [princess] = await g.page.evaluate(() => window.vellumire.where("Character-1.png"));
      const pixel = async ([x, y]) => g.page.evaluate(([px, py]) => {
        const v = window.vellumire.design();
        const c = document.getElementById("game");
        return [...c.getContext("2d").getImageData(Math.round(px * v.scale + v.ox), Math.round(py * v.scale + v.oy), 1, 1).data];
      }, [x, y]);
      const [r, gr, b] = await pixel(title);
      assert.ok(b > 200 && r < 60 && gr < 60, `the title is the real picture (${r}, ${gr}, ${b})`);
      const p = await pixel([princess[0] - 100, princess[1] - 150]);
      assert.deepEqual(p.slice(0, 3), [0xff, 0xcc, 0xbc], "the princess is her placeholder's colour");
      const told = g.consoleLines().filter((l) => l.startsWith("vellumire-web: no art file Character-1.png"));
      assert.equal(told.length, 1, "the missing picture is told once, however often it is drawn");
    } finally {
      await g.close();
    }
  });

  await t.test("sound after the first touch: files that exist play, the others are captioned, the switch holds", async () => {
    const g = await open("goto=HelloWorld");
    try {
      await g.ready();
      await g.frames(30);
      let s = await g.page.evaluate(() => window.vellumire.sound());
      assert.equal(s.audio, "locked", "no sound before the first touch");
      assert.ok(s.captions.includes("music SeaSide (1).mp3"), `the music is captioned meanwhile (${s.captions})`);
      await g.tapEngine(384, 900);  // nothing there
      await g.waitFor(() => window.vellumire.sound().music === "SeaSide (1).mp3", 30);
      s = await g.page.evaluate(() => window.vellumire.sound());
      assert.equal(s.audio, "running");
      assert.ok(!s.captions.includes("music SeaSide (1).mp3"), "a playing file is not captioned");
      // The settings column, then its sound switch: both volumes go to 0, captions too.
      await g.frames(150);
      await g.tapEngine(700, 200);
      const before = (await g.page.evaluate(() => window.vellumire.sound())).captions;
      assert.ok(before.some((c) => c.startsWith("sound ")), `an effect without a file is captioned (${before})`);
      await g.frames(90);
      await g.tapImage("Sound-On.png");
      await g.frames(2);
      s = await g.page.evaluate(() => window.vellumire.sound());
      assert.deepEqual(s.volumes, { music: 0, effects: 0 });
      assert.deepEqual(s.captions, [], "nothing is captioned with the sound off");
    } finally {
      await g.close();
    }
  });

  await t.test("the banner scale comes from the URL, and its session replays on the desktop", async () => {
    const g = await open("goto=HelloWorld&banner=0.9&record=1&art=0");
    try {
      await g.ready();
      await g.frames(200);
      assert.ok(g.consoleLines().includes("vellumire: Get Scale Height 0.900000"));
      const banner = await g.page.evaluate(() => {
        const v = window.vellumire.design();
        const c = document.getElementById("game");
        const y = Math.round(v.oy + 1024 * v.scale * 0.95);
        return [...c.getContext("2d").getImageData(Math.round(v.ox + 5), y, 1, 1).data];
      });
      assert.deepEqual(banner.slice(0, 3), [140, 140, 140], "the banner strip is drawn at the bottom");
      await g.tapEngine(384, 200);
      await g.waitScene("level_screen", 30);
      await g.frames(30);
      const webTrace = await g.end();
      fs.writeFileSync(path.join(work, "banner.txt"), await g.script());
      assert.match(await g.script(), /^host getScaleLevel \(\)F answer 0\.9$/m);
      const out = path.join(work, "banner-replay");
      execFileSync(player, ["run", path.join(work, "banner.txt"), "--out", out], { stdio: "pipe" });
      assert.equal(webTrace, fs.readFileSync(path.join(out, "trace.jsonl"), "utf8"));
    } finally {
      await g.close();
    }
  });

  await t.test("the host's notices; the mouse is one finger", async () => {
    const g = await open("goto=HelloWorld&art=0", { width: 1280, height: 800, deviceScaleFactor: 1, isMobile: false, hasTouch: false });
    try {
      await g.ready();
      await g.waitFor(() => window.vellumire.notices().includes("More games"), 30);
      await g.frames(150);
      await g.key("Escape");
      await g.waitFor(() => window.vellumire.notices().includes("Exit the game?"), 30);
      const [x, y] = await g.css([384, 200]);
      await g.page.mouse.click(x, y);
      await g.waitScene("level_screen", 30);
    } finally {
      await g.close();
    }
  });

  await t.test("a flush is kept when the tab is closed right after it", async () => {
    const dir = path.join(work, "profile-flush");
    let g = await openPage(server.url("index.html?fullscreen=0&art=0&goto=level_screen"), dir, phone);
    await g.ready();
    await g.frames(150);
    await g.tapEngine(374.24, 348.269);
    await g.frames(30);
    await g.touch("touchStart", [{ id: 0, at: [293.144, 391.198] }]);
    await g.frames(1);
    await g.touch("touchEnd", []);
    await g.close();
    g = await openPage(server.url("index.html?fullscreen=0&art=0"), dir, phone);
    try {
      await g.ready();
      assert.equal(await g.stored("chack_lock_level"), "2");
    } finally {
      await g.close();
    }
  });
});
