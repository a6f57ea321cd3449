// Serving the built page and driving it in headless Chromium: real touch events through the
// DevTools protocol, at engine points of the game's design space (origin bottom left, y up).
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

import puppeteer from "puppeteer-core";

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
  ".png": "image/png", ".mp3": "audio/mpeg", ".ogg": "audio/ogg", ".json": "application/json",
};

// A static server on 127.0.0.1 for the folder `root`, on a free port.
export async function startServer(folder) {
  const root = path.resolve(folder);
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = path.join(root, path.normalize(name).replace(/^([/\\])+/, ""));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { "content-type": TYPES[path.extname(file)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return {
    url: (rel) => `http://127.0.0.1:${port}/${rel}`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

export function browserArgs() {
  const args = ["--no-first-run", "--disable-background-networking", "--disable-component-update",
    "--disable-sync", "--autoplay-policy=no-user-gesture-required"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return args;
}

// Opens `url` in a fresh profile at the given viewport, with touch.
export async function openPage(url, profile, viewport) {
  const browser = await puppeteer.launch({
    executablePath: process.env.VELLUMIRE_BROWSER || "/usr/bin/chromium",
    headless: true,
    userDataDir: profile,
    args: browserArgs(),
  });
  const page = await browser.newPage();
  await page.setViewport({ hasTouch: true, isMobile: true, ...viewport });
  const cdp = await page.createCDPSession();
  const lines = [];
  page.on("console", (m) => lines.push(m.text()));
  page.on("pageerror", (e) => lines.push(`pageerror: ${e.message}`));
  await page.goto(url);
  let other = null;

  const evaluate = (fn, ...args) => page.evaluate(fn, ...args);
  const g = {
    page,
    consoleLines: () => lines,
    async ready() {
      await page.waitForFunction(() => document.body.dataset.firstFrame === "1", { timeout: 60000 });
    },
    scene: () => evaluate(() => window.vellumire.scene()),
    frame: () => evaluate(() => window.vellumire.frame()),
    stored: (key) => evaluate((k) => window.vellumire.stored(k), key),
    trace: async () => (await evaluate(() => window.vellumire.trace())).split("\n").filter((l) => l)
      .map((l) => JSON.parse(l)),
    end: () => evaluate(() => window.vellumire.end()),
    script: () => evaluate(() => window.vellumire.script()),
    storedFile: (name) => evaluate((n) => localStorage.getItem(`vellumire:${n}`), name),
    storedNames: () => evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith("vellumire:"))
      .map((k) => k.slice("vellumire:".length))),
    damageStoredFile: (name) => evaluate((n) => {
      const key = `vellumire:${n}`;
      const text = localStorage.getItem(key);
      localStorage.setItem(key, text.slice(0, text.length - 3) + "zzz");
    }, name),
    // Until at least `n` more frames of the game have run.
    async frames(n) {
      const target = (await g.frame()) + n;
      await page.waitForFunction((f) => window.vellumire.frame() >= f, { timeout: 30000, polling: "raf" }, target);
    },
    async waitFor(fn, seconds) {
      await page.waitForFunction(fn, { timeout: seconds * 1000, polling: "raf" });
    },
    async waitScene(name, seconds) {
      await page.waitForFunction((s) => window.vellumire.scene() === s, { timeout: seconds * 1000, polling: "raf" }, name);
    },
    // CSS pixels of an engine point.
    async css([x, y]) {
      const v = await evaluate(() => window.vellumire.design());
      return [(x * v.scale + v.ox) / v.dpr, ((1024 - y) * v.scale + v.oy) / v.dpr];
    },
    async touch(type, points) {
      const touchPoints = [];
      for (const p of points) {
        const [x, y] = await g.css(p.at);
        touchPoints.push({ x, y, id: p.id, radiusX: 1, radiusY: 1, force: 1 });
      }
      await cdp.send("Input.dispatchTouchEvent", { type, touchPoints });
    },
    async tapEngine(x, y) {
      await g.touch("touchStart", [{ id: 0, at: [x, y] }]);
      await g.frames(1);
      await g.touch("touchEnd", []);
      await g.frames(1);
    },
    async tapImage(name) {
      const at = await evaluate((n) => window.vellumire.where(n), name);
      if (at.length === 0) throw new Error(`no image ${name} drawn`);
      const v = await evaluate(() => window.vellumire.design());
      const [x, y] = at[0];
      await g.tapEngine(x, 1024 - y);
      return v;
    },
    async drag(from, to, steps) {
      await g.touch("touchStart", [{ id: 0, at: from }]);
      for (let i = 1; i <= steps; ++i) {
        const f = i / steps;
        await g.touch("touchMove", [{ id: 0, at: [from[0] + (to[0] - from[0]) * f, from[1] + (to[1] - from[1]) * f] }]);
        await g.frames(1);
      }
      await g.touch("touchEnd", []);
      await g.frames(1);
    },
    async key(key) {
      await page.keyboard.press(key);
    },
    async historyBack() {
      await evaluate(() => history.back());
    },
    // Another tab in front hides this page; bringing it back shows it.
    async hide() {
      other = await browser.newPage();
      await other.bringToFront();
      await page.waitForFunction(() => document.hidden, { timeout: 5000 });
    },
    async show() {
      await page.bringToFront();
      await page.waitForFunction(() => !document.hidden, { timeout: 5000 });
      if (other) await other.close();
      other = null;
    },
    async reload() {
      await page.reload();
    },
    close: () => browser.close(),
  };
  return g;
}
