// The browser page's figures, run by hand (not a test): download size, load to first frame,
// time per frame in the spa and the dress-up over a minute of play, wasm memory after ten
// minutes of game time against one, and the page's shots at phone and desktop size.
//
//   node tests/web/figures.mjs PAGE_DIR SHOTS_DIR [--quick]
//
// PAGE_DIR is the built page (build/wasm32/web); the shots go to SHOTS_DIR/web-phone.png and
// SHOTS_DIR/web-desktop.png. --quick plays 10 s instead of a minute and skips the ten minutes.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";

import { openPage, startServer } from "./page_support.mjs";

const [pageDir, shotsDir] = process.argv.slice(2);
const quick = process.argv.includes("--quick");
if (!pageDir || !shotsDir) {
  console.error("usage: node tests/web/figures.mjs PAGE_DIR SHOTS_DIR [--quick]");
  process.exit(2);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), "vellumire-figures-"));
const server = await startServer(pageDir);
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length === 0 ? NaN : s[Math.floor(s.length / 2)];
};
const kb = (n) => `${(n / 1024).toFixed(1)} KiB`;
const rows = [];

// Download size: what the page loads.
{
  let raw = 0, gz = 0;
  for (const f of ["vellumire-core.wasm", "vellumire-core.js", "game.js", "index.html"]) {
    const data = fs.readFileSync(path.join(pageDir, f));
    const z = zlib.gzipSync(data, { level: 9 }).length;
    raw += data.length;
    gz += z;
    rows.push([`size of ${f}`, `${kb(data.length)} (gzip ${kb(z)})`]);
  }
  rows.push(["download, all four files", `${kb(raw)} (gzip ${kb(gz)})`]);
}

// Load to first frame, from the start of the navigation, each in a fresh profile.
{
  const times = [];
  for (let i = 0; i < 5; ++i) {
    const g = await openPage(server.url("index.html?art=0"), path.join(work, `load-${i}`),
      { width: 360, height: 740, deviceScaleFactor: 3 });
    await g.ready();
    times.push(await g.page.evaluate(() => window.vellumire.stats.firstFrameMs));
    await g.close();
  }
  rows.push(["load to first frame (median of 5)", `${median(times).toFixed(1)} ms (all: ${times.map((t) => t.toFixed(0)).join(", ")})`]);
}

// Time per frame (the game's step and the painting of the frame) over a minute of play.
async function frameTimes(screen, play) {
  const g = await openPage(server.url(`index.html?art=0&goto=${screen}`), path.join(work, screen),
    { width: 360, height: 740, deviceScaleFactor: 3 });
  await g.ready();
  await g.frames(60);
  await g.page.evaluate(() => { window.vellumire.stats.stepMs.length = 0; });
  const until = Date.now() + (quick ? 10 : 60) * 1000;
  while (Date.now() < until) await play(g);
  const ms = await g.page.evaluate(() => window.vellumire.stats.stepMs);
  await g.close();
  return ms;
}
const spaPlay = async (g) => {
  await g.tapImage("Soap-button-1.png").catch(() => {});
  await g.frames(30);
  await g.drag([580, 512], [380, 580], 60);
  await g.drag([630, 458], [300, 600], 60);
};
let dressupTap = 0;
const dressupPlay = async (g) => {
  const names = ["Top Button.png", "Top 3_Penal.png", "Next_Arrow.png", "Hair Button.png",
    "DressupHair 2_Penal.png", "Prew_Arrow.png"];
  await g.tapImage(names[dressupTap++ % names.length]).catch(() => {});
  await g.frames(40);
};
for (const [name, screen, play] of [["spa", "spa_screen_playarea", spaPlay],
  ["dress-up", "Dressup_playarea", dressupPlay]]) {
  const ms = await frameTimes(screen, play);
  rows.push([`time per frame, ${name} (${ms.length} frames)`,
    `median ${median(ms).toFixed(3)} ms, worst ${Math.max(...ms).toFixed(2)} ms`]);
}

// Wasm memory after one and ten minutes of game time in the dress-up, frames stepped and
// painted as fast as they go: once with the bubbles alone, once with an item or a page every five
// seconds (each with its celebration's burst). The scene's node count is given beside the bytes,
// so that a scene keeping what it adds shows apart from the page's own memory.
if (!quick) {
  for (const [label, play] of [["bubbles alone", async () => {}], ["an item every 5 s", dressupPlay]]) {
    const g = await openPage(server.url("index.html?art=0&goto=Dressup_playarea"),
      path.join(work, `memory-${label}`), { width: 360, height: 740, deviceScaleFactor: 3 });
    await g.ready();
    const memoryAt = async (minutes) => {
      let frame = await g.frame();
      while (frame < minutes * 3600) {
        await play(g);
        frame = await g.page.evaluate((n) => window.vellumire.advance(n), 300);
      }
      return g.page.evaluate(() => window.vellumire.memory());
    };
    const text = (m) => `${kb(m.size)}, allocated ${kb(m.used)}, ${m.nodes} nodes`;
    const one = await memoryAt(1);
    const ten = await memoryAt(10);
    rows.push([`wasm memory after 1 / 10 min of game time, ${label}`, `${text(one)} / ${text(ten)}`]);
    await g.close();
  }
}

// Shots: the main menu at phone size, the dress-up with a banner strip at desktop size.
fs.mkdirSync(shotsDir, { recursive: true });
for (const [file, query, viewport] of [
  ["web-phone.png", "goto=HelloWorld", { width: 360, height: 740, deviceScaleFactor: 3 }],
  ["web-desktop.png", "goto=Dressup_playarea&banner=0.9", { width: 1280, height: 800, deviceScaleFactor: 1, isMobile: false }],
]) {
  const g = await openPage(server.url(`index.html?art=0&${query}`), path.join(work, file), viewport);
  await g.ready();
  await g.frames(180);
  await g.page.screenshot({ path: path.join(shotsDir, file) });
  await g.close();
}

await server.close();
fs.rmSync(work, { recursive: true, force: true });
console.log("| figure | value |\n| --- | --- |");
for (const [k, v] of rows) console.log(`| ${k} | ${v} |`);
