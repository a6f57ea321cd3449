// The browser page as the game's host activity: it loads the game core (vellumire-core.js and
// its .wasm), steps it on requestAnimationFrame in fixed frames of 1/60 s, hands it touches,
// the back key and the page's visibility, answers the host's methods (banner scale, rewarded
// video, ads, share, rate, more games, exit) and paints the scene into the canvas each frame.
//
// URL parameters: banner=F (what getScaleLevel answers, 0 < F <= 1; default 1), seed=N (the
// random source; default 1), record=1 (keep the session's trace and its input as a player
// script, for the tests), goto=CLASS (start on that screen, as the player's goto), art=0 (no
// real art: placeholders only), reward=SECONDS (the rewarded video's length; default 3),
// fullscreen=0 (a phone's first touch does not ask for the full screen).
"use strict";

(() => {
  const DESIGN_W = 768;
  const DESIGN_H = 1024;
  const FRAME = 1 / 60;
  const MAX_FRAMES_PER_PAINT = 4;
  const STORE_DIR = "/save";
  const STORE_FILE = STORE_DIR + "/settings.txt";
  const STORE_PREFIX = "vellumire:";
  const ASSETS = "assets/";
  const TAG = "vellumire-web";

  const params = new URLSearchParams(location.search);
  const numberParam = (name, fallback, ok) => {
    if (!params.has(name)) return fallback;
    const v = Number(params.get(name));
    if (ok(v)) return v;
    console.warn(`${TAG}: ignoring ${name}=${params.get(name)}`);
    return fallback;
  };
  const bannerAnswer = numberParam("banner", 1, (v) => v > 0 && v <= 1);
  const seed = numberParam("seed", 1, (v) => Number.isInteger(v) && v >= 0 && v < 2 ** 32);
  const rewardSeconds = numberParam("reward", 3, (v) => v >= 0 && v <= 60);
  const recording = params.get("record") === "1";
  const realArt = params.get("art") !== "0";

  const canvas = document.getElementById("game");
  const ctx = canvas.getContext("2d");
  const statusBox = document.getElementById("status");
  const noticeBox = document.getElementById("notices");
  const captionBox = document.getElementById("captions");
  const overlay = document.getElementById("overlay");
  const countdown = document.getElementById("countdown");

  let core = null;  // the wasm module
  let running = false;  // the frame loop runs (page shown, game started)
  let storeDirty = false;  // a flush happened since the store was copied out
  const stats = { frames: 0, paints: 0, stepMs: [], firstFrameMs: -1 };

  // ---- saved keys: the settings folder mirrored into localStorage -----------------------------
  // The game's store writes its file, the previous good copy and any damaged file kept aside in
  // STORE_DIR; each file there is one localStorage value, copied out after every flush, so the
  // store's own rules (a damaged file kept aside, the last good copy loaded) hold across reloads.
  const bytesToText = (bytes) => {
    let s = "";
    for (let i = 0; i < bytes.length; i += 8192) {
      s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    }
    return s;
  };
  const textToBytes = (text) => {
    const out = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) out[i] = text.charCodeAt(i) & 0xff;
    return out;
  };
  const storedCopies = new Map();

  function loadStore(FS) {
    FS.mkdir(STORE_DIR);
    for (let i = 0; i < localStorage.length; ++i) {
      const key = localStorage.key(i);
      if (!key.startsWith(STORE_PREFIX)) continue;
      const name = key.slice(STORE_PREFIX.length);
      if (name.includes("/") || name === "" || name === "." || name === "..") continue;
      const text = localStorage.getItem(key);
      FS.writeFile(`${STORE_DIR}/${name}`, textToBytes(text));
      storedCopies.set(name, text);
    }
  }

  function saveStore() {
    const FS = core.FS;
    const names = FS.readdir(STORE_DIR).filter((n) => n !== "." && n !== "..");
    const present = new Set();
    for (const name of names) {
      const path = `${STORE_DIR}/${name}`;
      if (!FS.isFile(FS.stat(path).mode)) continue;
      present.add(name);
      const text = bytesToText(FS.readFile(path));
      if (storedCopies.get(name) === text) continue;
      try {
        localStorage.setItem(STORE_PREFIX + name, text);
        storedCopies.set(name, text);
      } catch (e) {
        console.error(`${TAG}: cannot keep ${name} in the browser's storage: ${e.message}`);
      }
    }
    for (const name of [...storedCopies.keys()]) {
      if (!present.has(name)) {
        localStorage.removeItem(STORE_PREFIX + name);
        storedCopies.delete(name);
      }
    }
    storeDirty = false;
  }

  // Every call into the game ends here: what it flushed is in localStorage before the page goes on.
  function afterCall() {
    if (storeDirty) saveStore();
  }

  // ---- notices, captions, the rewarded video ---------------------------------------------------
  function notice(text, seconds = 2.5) {
    const div = document.createElement("div");
    div.className = "notice";
    div.textContent = text;
    div.dataset.notice = text;
    noticeBox.appendChild(div);
    while (noticeBox.children.length > 4) noticeBox.firstChild.remove();
    setTimeout(() => div.remove(), seconds * 1000);
  }

  let videoTimer = null;
  function showRewardedVideo() {
    if (videoTimer !== null) return;  // one video at a time
    let left = Math.ceil(rewardSeconds);
    overlay.classList.add("shown");
    countdown.textContent = String(left);
    const tick = () => {
      if (left <= 0) {
        overlay.classList.remove("shown");
        videoTimer = null;
        console.log(`${TAG}: rewarded video watched`);
        core._vm_reward();
        afterCall();
        return;
      }
      countdown.textContent = String(left);
      left -= 1;
      videoTimer = setTimeout(tick, Math.min(1, rewardSeconds) * 1000);
    };
    if (rewardSeconds === 0) {
      videoTimer = setTimeout(tick, 0);
      left = 0;
    } else {
      tick();
    }
  }

  // The host activity's static methods: every one is there, as in the real activity.
  const hostNotices = {
    showFullAd: "Full-screen ad", AppLovin_FullAd: "Full-screen ad",
    showChartboost_FULLAD: "Full-screen ad", Prealod_fullad: null,
    shareApp: "Share", shareFb: "Share", shareTwitter: "Share",
    rateUs: "Rate this game", moreGames: "More games", showChartboost_MOREAPP: "More games",
    extiDialog: "Exit the game?", game_desc: "Game description",
    viewBoard: "Leaderboard", showLeaderBoard: "Leaderboard", showLeaderboard: "Leaderboard",
    showAchievements: "Achievements", playphone_showLederBoard: "Leaderboard",
  };
  const rewardedVideos = new Set(["displayVideoAds", "callRewardedVideo", "showChartboost_VIDEOADD",
    "Adcolony_V4V_Video", "APPNEXT_VIDEO_AD"]);
  let bannerShown = true;

  const page = {
    hostCall(method) {
      if (rewardedVideos.has(method)) {
        showRewardedVideo();
      } else if (method === "showAd" || method === "hideAd") {
        bannerShown = method === "showAd";
      } else if (hostNotices[method]) {
        notice(hostNotices[method]);
      }
      return 1;
    },
    hostFloat(method) {
      return method === "getScaleLevel" ? bannerAnswer : 1;
    },
    hostLong(method, sig, arg) {
      if (method === "Submit_Score") notice(`Score ${arg}`);
      return 1;
    },
    event(line) {
      const e = JSON.parse(line);
      switch (e.type) {
        case "log":
          console.log(`${e.tag}: ${e.text}`);
          break;
        case "store":
          storeDirty = true;
          break;
        case "effect": sound.effect(e.file, e.loop); break;
        case "effects_stop": sound.stopEffects(); break;
        case "music": sound.music(e.file, e.loop); break;
        case "music_pause": sound.pauseMusic(); break;
        case "music_resume": sound.resumeMusic(); break;
        case "volume": sound.volume(e.channel, e.value); break;
        case "scene": document.body.dataset.scene = e.name; break;
        default: break;
      }
    },
  };

  // ---- sound: WebAudio for the files that exist, captions for the rest ------------------------
  const sound = (() => {
    let ac = null;
    let musicGain = null;
    let effectsGain = null;
    const volumes = { music: 1, effects: 1 };
    const buffers = new Map();  // file -> Promise<AudioBuffer|null>
    const missingLogged = new Set();
    let musicNode = null;
    let musicFile = null;
    let musicLoop = false;
    let musicPaused = false;
    const effectNodes = new Set();
    const captions = [];  // {text, until (performance.now ms, Infinity while looping), kind}

    function unlock() {
      if (ac === null) {
        const AC = window.AudioContext || window.webkitAudioContext;
        if (!AC) return;
        ac = new AC();
        musicGain = ac.createGain();
        effectsGain = ac.createGain();
        musicGain.connect(ac.destination);
        effectsGain.connect(ac.destination);
        musicGain.gain.value = volumes.music;
        effectsGain.gain.value = volumes.effects;
        if (musicFile !== null && !musicPaused) startMusic();
      }
      if (ac.state === "suspended" && !document.hidden) ac.resume();
    }

    function buffer(file) {
      if (!buffers.has(file)) {
        buffers.set(file, fetch(ASSETS + encodeURIComponent(file))
          .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(`HTTP ${r.status}`))))
          .then((data) => ac.decodeAudioData(data))
          .catch((err) => {
            if (!missingLogged.has(file)) {
              missingLogged.add(file);
              console.log(`${TAG}: no sound file ${file} (${err.message}): captions instead`);
            }
            return null;
          }));
      }
      return buffers.get(file);
    }

    function caption(text, until, kind) {
      captions.push({ text, until, kind });
      while (captions.length > 4) captions.shift();
      drawCaptions();
    }

    function drawCaptions() {
      const now = performance.now();
      for (let i = captions.length - 1; i >= 0; --i) {
        if (captions[i].until <= now) captions.splice(i, 1);
      }
      const shown = captions.filter((c) => !(c.kind === "music" && musicPaused));
      const texts = shown.map((c) => c.text).join("\n");
      if (captionBox.dataset.texts === texts) return;
      captionBox.dataset.texts = texts;
      captionBox.replaceChildren(...shown.map((c) => {
        const div = document.createElement("div");
        div.className = "caption";
        div.textContent = c.text;
        return div;
      }));
    }

    function startMusic() {
      const file = musicFile;
      if (ac === null) return;
      buffer(file).then((buf) => {
        if (file !== musicFile || musicNode !== null) return;
        if (buf === null) return;
        musicNode = ac.createBufferSource();
        musicNode.buffer = buf;
        musicNode.loop = musicLoop;
        musicNode.connect(musicGain);
        musicNode.start();
        removeCaption("music");
      });
    }

    function removeCaption(kind, text) {
      for (let i = captions.length - 1; i >= 0; --i) {
        if (captions[i].kind === kind && (text === undefined || captions[i].text === text)) {
          captions.splice(i, 1);
        }
      }
      drawCaptions();
    }

    return {
      unlock,
      tick: drawCaptions,
      effect(file, loop) {
        if (volumes.effects <= 0) return;  // the sound switch is off
        const text = `sound ${file}`;
        // The file may turn out missing after the switch went off meanwhile.
        const fallback = () => {
          if (volumes.effects > 0) caption(text, loop ? Infinity : performance.now() + 1500, "effect");
        };
        if (ac === null || ac.state !== "running") { fallback(); return; }
        buffer(file).then((buf) => {
          if (buf === null) { fallback(); return; }
          const node = ac.createBufferSource();
          node.buffer = buf;
          node.loop = loop;
          node.connect(effectsGain);
          node.onended = () => effectNodes.delete(node);
          effectNodes.add(node);
          node.start();
        });
      },
      stopEffects() {
        for (const node of effectNodes) node.stop();
        effectNodes.clear();
        removeCaption("effect");
      },
      music(file, loop) {
        if (musicNode !== null) { musicNode.stop(); musicNode = null; }
        removeCaption("music");
        musicFile = file;
        musicLoop = loop;
        musicPaused = false;
        if (volumes.music > 0) caption(`music ${file}`, Infinity, "music");
        startMusic();
      },
      pauseMusic() {
        musicPaused = true;
        if (musicNode !== null) { musicNode.stop(); musicNode = null; }
        drawCaptions();
      },
      resumeMusic() {
        musicPaused = false;
        if (musicFile !== null) startMusic();
        drawCaptions();
      },
      volume(channel, value) {
        if (!(channel in volumes)) return;
        volumes[channel] = value;
        const gain = channel === "music" ? musicGain : effectsGain;
        if (gain !== null) gain.gain.value = value;
        if (value <= 0) removeCaption(channel === "music" ? "music" : "effect");
        else if (channel === "music" && musicFile !== null &&
                 !captions.some((c) => c.kind === "music") && musicNode === null) {
          caption(`music ${musicFile}`, Infinity, "music");
        }
      },
      // What plays and what is captioned now (the tests look at it).
      state() {
        return {
          audio: ac === null ? "locked" : ac.state,
          volumes: { ...volumes },
          music: musicNode !== null ? musicFile : null,
          effects: effectNodes.size,
          captions: captions.filter((c) => !(c.kind === "music" && musicPaused)).map((c) => c.text),
        };
      },
      suspend() { if (ac !== null) ac.suspend(); },
      resume() { if (ac !== null && ac.state === "suspended") ac.resume(); },
    };
  })();

  // ---- real art by name, placeholders otherwise -------------------------------------------------
  const art = new Map();  // image name -> HTMLImageElement once loaded, null when missing
  function realImage(name) {
    if (!realArt) return null;
    const known = art.get(name);
    if (known !== undefined) return known && known.complete && known.naturalWidth > 0 ? known : null;
    const img = new Image();
    art.set(name, img);
    img.onerror = () => {
      art.set(name, null);
      console.log(`${TAG}: no art file ${name}: its placeholder is drawn`);
    };
    img.src = ASSETS + encodeURIComponent(name);
    return null;
  }

  // ---- drawing ----------------------------------------------------------------------------------
  let view = { scale: 1, ox: 0, oy: 0, dpr: 1 };
  function layout() {
    const dpr = window.devicePixelRatio || 1;
    const cssW = window.innerWidth;
    const cssH = window.innerHeight;
    canvas.width = Math.max(1, Math.round(cssW * dpr));
    canvas.height = Math.max(1, Math.round(cssH * dpr));
    const scale = Math.min(canvas.width / DESIGN_W, canvas.height / DESIGN_H);
    view = {
      scale, dpr,
      ox: Math.round((canvas.width - DESIGN_W * scale) / 2),
      oy: Math.round((canvas.height - DESIGN_H * scale) / 2),
    };
  }

  const strings = [];
  let stringGeneration = 0;
  function str(id) {
    if (id < 0) return "";
    let s = strings[id];
    if (s === undefined) {
      s = core.UTF8ToString(core._vm_string(id));
      strings[id] = s;
    }
    return s;
  }

  const rgba = (r, g, b, a) => `rgba(${r | 0},${g | 0},${b | 0},${a})`;
  const FONT = '"DejaVu Sans", Verdana, sans-serif';

  // Lines of `text` centred in the box (0, 0, w, h) at the current font, as the desktop writes them.
  function showCentred(text, size, w, h) {
    const rows = text.split("\n");
    if (rows.length > 0 && rows[rows.length - 1] === "") rows.pop();
    const lineH = size * 1.164;
    const ascent = size * 0.928;
    const descent = size * 0.236;
    const top = h / 2 - (lineH * rows.length) / 2;
    rows.forEach((row, i) => {
      const width = ctx.measureText(row).width;
      ctx.fillText(row, (w - width) / 2, top + lineH * i + (lineH + ascent - descent) / 2);
    });
  }

  function shapePath(shape, w, h) {
    ctx.beginPath();
    if (shape === 1) {
      const r = Math.min(w, h) * 0.2;
      ctx.moveTo(w - r, 0);
      ctx.arc(w - r, r, r, -Math.PI / 2, 0);
      ctx.arc(w - r, h - r, r, 0, Math.PI / 2);
      ctx.arc(r, h - r, r, Math.PI / 2, Math.PI);
      ctx.arc(r, r, r, Math.PI, 1.5 * Math.PI);
      ctx.closePath();
    } else if (shape === 2) {
      ctx.ellipse(w / 2, h / 2, w / 2, h / 2, 0, 0, 2 * Math.PI);
    } else {
      ctx.rect(0, 0, w, h);
    }
  }

  function placeholder(d, o, w, h, alpha, pixels) {
    const [r, g, b, a] = [d[o + 12], d[o + 13], d[o + 14], d[o + 15]];
    shapePath(d[o + 11], w, h);
    ctx.fillStyle = rgba(r, g, b, (a / 255) * alpha);
    ctx.fill();
    ctx.save();
    // A one-pixel edge: the path is kept in the box's space, the line width undone by its scale.
    ctx.lineWidth = 1 / pixels;
    ctx.strokeStyle = rgba(r * 0.6, g * 0.6, b * 0.6, (a / 255) * alpha);
    ctx.stroke();
    ctx.restore();
    const labelId = d[o + 16];
    if (labelId < 0) return;
    const text = str(labelId);
    for (const size of [13, 9]) {
      if (size * pixels < 5) break;  // too small to read
      ctx.font = `bold ${size}px ${FONT}`;
      if (ctx.measureText(text).width <= w - 4 && size * 1.2 <= h) {
        const luma = 0.299 * r + 0.587 * g + 0.114 * b;
        const ink = luma > 140 ? 25 : 242;
        ctx.fillStyle = rgba(ink, ink, ink, (a / 255) * alpha);
        showCentred(text, size, w, h);
        return;
      }
    }
  }

  function paint() {
    const n = core._vm_draw();
    const generation = core._vm_string_generation();
    if (generation !== stringGeneration) {
      strings.length = 0;
      stringGeneration = generation;
    }
    const stride = core._vm_draw_stride();
    const d = new Float64Array(core.HEAPF64.buffer, core._vm_draw_data(), n * stride);
    const { scale, ox, oy } = view;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.fillStyle = "#000";
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    ctx.save();
    ctx.beginPath();
    ctx.rect(ox, oy, DESIGN_W * scale, DESIGN_H * scale);
    ctx.clip();
    for (let i = 0; i < n; ++i) {
      const o = i * stride;
      const kind = d[o];
      const a = d[o + 1] * scale, b = d[o + 2] * scale, c = d[o + 3] * scale, dd = d[o + 4] * scale;
      ctx.setTransform(a, b, c, dd, d[o + 5] * scale + ox, d[o + 6] * scale + oy);
      const w = d[o + 7], h = d[o + 8], alpha = d[o + 9];
      const pixels = Math.sqrt(Math.abs(a * dd - b * c));
      ctx.globalAlpha = 1;
      if (kind === 1) {
        const img = realImage(str(d[o + 10]));
        if (img !== null) {
          ctx.globalAlpha = alpha;
          ctx.drawImage(img, 0, 0, w, h);
        } else {
          placeholder(d, o, w, h, alpha, pixels);
        }
      } else if (kind === 2) {
        ctx.fillStyle = rgba(d[o + 12], d[o + 13], d[o + 14], (d[o + 15] / 255) * alpha);
        ctx.fillRect(0, 0, w, h);
      } else if (kind === 3) {
        const size = d[o + 17];
        ctx.font = `${size}px ${FONT}`;
        ctx.fillStyle = rgba(d[o + 12], d[o + 13], d[o + 14], alpha);
        showCentred(str(d[o + 10]), size, w, h);
      } else if (kind === 4) {
        // A particle dot: w, h are its offset in the node's space (y up).
        ctx.beginPath();
        ctx.arc(w, h, d[o + 11], 0, 2 * Math.PI);
        ctx.fillStyle = `rgba(${Math.round(d[o + 12] * 255)},${Math.round(d[o + 13] * 255)},` +
          `${Math.round(d[o + 14] * 255)},${d[o + 15] * alpha})`;
        ctx.fill();
      }
    }
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    const banner = core._vm_banner_scale();
    if (banner < 1 && bannerShown) {
      const strip = (1 - Math.max(0, banner)) * DESIGN_H * scale;
      const top = oy + DESIGN_H * scale - strip;
      ctx.fillStyle = "rgb(140,140,140)";
      ctx.fillRect(ox, top, DESIGN_W * scale, strip);
      const size = Math.min(strip * 0.6, 40 * scale);
      ctx.font = `bold ${size}px ${FONT}`;
      ctx.fillStyle = "rgb(51,51,51)";
      ctx.translate(ox, top);
      showCentred("banner", size, DESIGN_W * scale, strip);
      ctx.setTransform(1, 0, 0, 1, 0, 0);
    }
    ctx.restore();
    stats.paints += 1;
  }

  // ---- the frame loop ---------------------------------------------------------------------------
  let last = 0;
  let carry = 0;
  function loop(now) {
    if (!running) return;
    const dt = last === 0 ? FRAME : Math.min((now - last) / 1000, 0.25);
    last = now;
    carry += dt;
    let steps = Math.floor(carry / FRAME + 1e-6);
    carry -= steps * FRAME;
    if (steps > MAX_FRAMES_PER_PAINT) {
      steps = MAX_FRAMES_PER_PAINT;  // a slow machine plays slower rather than jumping ahead
      carry = 0;
    }
    const t0 = performance.now();
    if (steps > 0) {
      core._vm_frames(steps);
      stats.frames += steps;
      afterCall();
    }
    paint();
    const spent = performance.now() - t0;
    if (stats.stepMs.length < 100000) stats.stepMs.push(spent / Math.max(1, steps));
    if (stats.firstFrameMs < 0) {
      stats.firstFrameMs = performance.now();  // from the start of the navigation
      document.body.dataset.firstFrame = "1";
      console.log(`${TAG}: first frame after ${stats.firstFrameMs.toFixed(1)} ms`);
    }
    sound.tick();
    requestAnimationFrame(loop);
  }

  function startLoop() {
    if (running || core === null) return;
    running = true;
    last = 0;
    carry = 0;
    requestAnimationFrame(loop);
  }

  // ---- input ------------------------------------------------------------------------------------
  const toDesign = (clientX, clientY) => [
    (clientX * view.dpr - view.ox) / view.scale,
    (clientY * view.dpr - view.oy) / view.scale,
  ];

  // Browser touch identifiers become small ones, the lowest free first, as a phone numbers fingers.
  const fingers = new Map();  // browser identifier -> game id
  function fingerId(identifier) {
    if (fingers.has(identifier)) return fingers.get(identifier);
    const used = new Set(fingers.values());
    let id = 0;
    while (used.has(id)) id += 1;
    fingers.set(identifier, id);
    return id;
  }

  function touch(phase, id, clientX, clientY) {
    if (core === null || !running) return;
    const [x, y] = toDesign(clientX, clientY);
    core._vm_touch(phase, id, x, y);
    afterCall();
  }

  let fullscreenAsked = false;
  function firstGesture() {
    sound.unlock();
    const coarse = window.matchMedia && window.matchMedia("(pointer: coarse)").matches;
    if (coarse && !fullscreenAsked && params.get("fullscreen") !== "0" &&
        document.documentElement.requestFullscreen) {
      fullscreenAsked = true;
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }

  const touchOptions = { passive: false };
  canvas.addEventListener("touchstart", (e) => {
    e.preventDefault();
    firstGesture();
    for (const t of e.changedTouches) touch(0, fingerId(t.identifier), t.clientX, t.clientY);
  }, touchOptions);
  canvas.addEventListener("touchmove", (e) => {
    e.preventDefault();
    for (const t of e.changedTouches) {
      if (fingers.has(t.identifier)) touch(1, fingers.get(t.identifier), t.clientX, t.clientY);
    }
  }, touchOptions);
  const touchEnd = (e) => {
    e.preventDefault();
    for (const t of e.changedTouches) {
      if (!fingers.has(t.identifier)) continue;
      const id = fingers.get(t.identifier);
      fingers.delete(t.identifier);
      touch(2, id, t.clientX, t.clientY);
    }
  };
  canvas.addEventListener("touchend", touchEnd, touchOptions);
  canvas.addEventListener("touchcancel", touchEnd, touchOptions);

  // The mouse is one finger (game id 0), when no real finger is down.
  let mouseDown = false;
  canvas.addEventListener("mousedown", (e) => {
    if (e.button !== 0 || fingers.size > 0) return;
    firstGesture();
    mouseDown = true;
    touch(0, 0, e.clientX, e.clientY);
  });
  window.addEventListener("mousemove", (e) => {
    if (mouseDown) touch(1, 0, e.clientX, e.clientY);
  });
  window.addEventListener("mouseup", (e) => {
    if (!mouseDown) return;
    mouseDown = false;
    touch(2, 0, e.clientX, e.clientY);
  });
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  // No page zoom by pinch or double tap, no scroll over the game.
  document.addEventListener("gesturestart", (e) => e.preventDefault());
  document.addEventListener("wheel", (e) => { if (e.ctrlKey) e.preventDefault(); }, { passive: false });

  function backKey() {
    if (core === null || !running) return;
    core._vm_back();
    afterCall();
  }
  window.addEventListener("keydown", (e) => {
    if (e.key === "Escape" && !e.repeat) {
      e.preventDefault();
      backKey();
    }
  });
  // The browser's back button: one history entry of our own, taken back each time it is used.
  history.replaceState({ vellumire: "base" }, "");
  history.pushState({ vellumire: "game" }, "");
  window.addEventListener("popstate", () => {
    history.pushState({ vellumire: "game" }, "");
    backKey();
  });

  // The page's visibility is the app's lifecycle.
  document.addEventListener("visibilitychange", () => {
    if (core === null) return;
    if (document.hidden) {
      running = false;
      core._vm_background();
      afterCall();
      sound.suspend();
    } else {
      core._vm_foreground();
      afterCall();
      sound.resume();
      startLoop();
    }
  });
  window.addEventListener("resize", layout);

  // ---- start ------------------------------------------------------------------------------------
  // What the tests and a curious tester can ask of the page.
  window.vellumire = {
    stats,
    frame: () => (core ? core._vm_frame() : 0),
    scene: () => (core ? core.UTF8ToString(core._vm_scene()) : ""),
    stored: (key) => {
      if (!core) return "";
      const n = core.lengthBytesUTF8(key) + 1;
      const p = core._malloc(n);
      core.stringToUTF8(key, p, n);
      const v = core.UTF8ToString(core._vm_stored(p));
      core._free(p);
      return v;
    },
    sound: () => sound.state(),
    notices: () => [...noticeBox.children].map((n) => n.dataset.notice),
    memory: () => (core ? {
      size: core._vm_memory(), used: core._vm_heap_used(), nodes: core._vm_node_count(),
      strings: core._vm_string_count(),
    } : null),
    // Steps and paints `n` frames at once, as fast as they go (the figures' long runs).
    advance: (n) => {
      for (let i = 0; i < n; ++i) {
        core._vm_frames(1);
        paint();
      }
      afterCall();
      return core._vm_frame();
    },
    end: () => { core._vm_end(); return core.UTF8ToString(core._vm_trace()); },
    trace: () => core.UTF8ToString(core._vm_trace()),
    script: () => core.UTF8ToString(core._vm_script()),
    design: () => ({ ...view }),
    // Centres (design space, y down) of the images of that name drawn now, in draw order.
    where: (name) => {
      const n = core._vm_draw();
      const stride = core._vm_draw_stride();
      const d = new Float64Array(core.HEAPF64.buffer, core._vm_draw_data(), n * stride);
      const found = [];
      for (let o = 0; o < n * stride; o += stride) {
        if (d[o] !== 1 || str(d[o + 10]) !== name) continue;
        const w = d[o + 7] / 2, h = d[o + 8] / 2;
        found.push([d[o + 1] * w + d[o + 3] * h + d[o + 5], d[o + 2] * w + d[o + 4] * h + d[o + 6]]);
      }
      return found;
    },
  };

  layout();
  VellumireCore({
    page,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    locateFile: (path) => path,
  }).then((m) => {
    core = m;
    loadStore(m.FS);
    const n = m.lengthBytesUTF8(STORE_FILE) + 1;
    const p = m._malloc(n);
    m.stringToUTF8(STORE_FILE, p, n);
    const ok = m._vm_start(p, seed, recording ? 1 : 0, bannerAnswer);
    m._free(p);
    saveStore();
    if (!ok) {
      statusBox.textContent = "The game could not start (see the console).";
      return;
    }
    if (params.has("goto")) {
      const name = params.get("goto");
      const q = m._malloc(m.lengthBytesUTF8(name) + 1);
      m.stringToUTF8(name, q, m.lengthBytesUTF8(name) + 1);
      if (!m._vm_goto(q)) console.warn(`${TAG}: no screen class ${name}`);
      m._free(q);
      afterCall();
    }
    statusBox.remove();
    document.body.dataset.ready = "1";
    if (!document.hidden) startLoop();
    else core._vm_background();
  }).catch((err) => {
    statusBox.textContent = "The game could not be loaded.";
    console.error(`${TAG}: ${err}`);
  });
})();
