// The browser build on touch screens, in headless Chromium emulating a phone
// (390 x 844 CSS pixels at 3 device pixels each) and a tablet (1180 x 820):
// the game fills the screen in either orientation at up to two pixels per
// CSS pixel, a finger steers and nothing else moves the page, a tap starts
// the sound, the corner control reaches the keys (a new game once the craft
// is destroyed), and a replay shows its recorded window whole and centred.
//
// Needs the page built (scripts/web.sh --build-only); ORRERY_WEB_DIR points
// elsewhere.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchBrowser, serve } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const webDir = process.env.ORRERY_WEB_DIR || path.join(root, 'build-web/bin');
const testData = path.join(root, 'tests/data');

const kSeed = 7;
const kPhone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const kTablet = { width: 1180, height: 820, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let server;
let browser;

before(async () => {
  assert.ok(fs.existsSync(path.join(webDir, 'orrery-drift.wasm')), `no page built in ${webDir}`);
  server = await serve(webDir, { '/testdata/': testData });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// Opens the page on the device; collects console errors and failed loads.
// With pinned, the game's clock moves on by 1000 / 60 ms a frame from its
// start, whatever the browser's clock does, and the page's frames stop after
// the first: from there a run follows from the seed, the input and the
// frames alone, on a quiet machine as on a loaded one.
async function openOn(device, query = `?seed=${kSeed}`, { pinned = false, prepare = null } = {}) {
  const page = await browser.newPage();
  if (prepare) await prepare(page);
  await page.setViewport(device);
  const problems = [];
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warn') problems.push(`console ${m.type()}: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()}`));
  page.on('response', (r) => {
    if (r.status() >= 400) problems.push(`HTTP ${r.status()}: ${r.url()}`);
  });
  // What moves on the page while it loads, as the browser measures it.
  await page.evaluateOnNewDocument(() => {
    window.layoutShifts = [];
    new PerformanceObserver((list) => {
      for (const shift of list.getEntries())
        window.layoutShifts.push(`${shift.value.toFixed(3)}: ${shift.sources.map((s) => s.node?.id).join(' ')}`);
    }).observe({ type: 'layout-shift', buffered: true });
  });
  if (pinned) {
    // The page's script has made Module by now, and the game's code comes
    // only after the page has shown itself.
    await page.evaluateOnNewDocument(() => {
      addEventListener('DOMContentLoaded', () => {
        const started = Module.onRuntimeInitialized;
        Module.onRuntimeInitialized = () => {
          Module._orrery_pin_clock();
          window.clockPinned = true;
          started();
        };
        Module.postMainLoop = () => {
          if (window.orrery.firstFrameMs === null) return;
          Module.postMainLoop = null;
          Module.pauseMainLoop();
        };
      });
    });
  }
  await page.goto(`${server.url}/${query}`);
  await page.waitForFunction(() => window.orrery && window.orrery.firstFrameMs !== null, { timeout: 60000 });
  if (pinned) {
    assert.equal(await page.evaluate(() => window.clockPinned), true, 'the clock pinned before the game started');
    assert.equal((await summary(page)).frame, 1, 'the page held after its first frame');
  }
  return { page, problems };
}

const summary = (page, bodies = false) => page.evaluate((b) => window.orrery.summary(b), bodies);

async function frames(page, count) {
  const start = (await summary(page)).frame;
  await page.waitForFunction((target) => window.orrery.summary().frame >= target, { timeout: 60000 }, start + count);
}

// The canvas on the page and its backing store.
const canvasLayout = (page) =>
  page.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    return {
      left: r.left,
      top: r.top,
      width: r.width,
      height: r.height,
      store: [Module.canvas.width, Module.canvas.height],
      view: [innerWidth, innerHeight],
    };
  });

// Where the page is: its address, history, scroll, zoom and selection.
const pagePlace = (page) =>
  page.evaluate(() => ({
    href: location.href,
    history: history.length,
    scroll: [scrollX, scrollY],
    zoom: visualViewport.scale,
    selected: String(getSelection()),
  }));

// The median horizontal move of the galaxy's stars over some frames.
async function starDrift(page, count) {
  const starsX = async () => (await summary(page, true)).bodies.filter((b) => b.team === -2).map((b) => b.pos[0]);
  const before = await starsX();
  await frames(page, count);
  const later = await starsX();
  const moved = later.map((x, i) => x - before[i]).sort((a, b) => a - b);
  return moved[Math.floor(moved.length / 2)];
}

// A finger drawn from one place to another in steps, left down or lifted.
async function swipe(page, from, to, lift = true) {
  await page.touchscreen.touchStart(from[0], from[1]);
  for (let i = 1; i <= 8; i += 1) {
    await page.touchscreen.touchMove(from[0] + ((to[0] - from[0]) * i) / 8, from[1] + ((to[1] - from[1]) * i) / 8);
  }
  if (lift) await page.touchscreen.touchEnd();
}

async function tapControl(page, label) {
  const [toggle] = await page.$$('#corner > button');
  await toggle.tap();
  const item = await page.waitForSelector(`#corner-menu button::-p-text(${label})`, { visible: true });
  await item.tap();
}

describe('the browser build on a touch screen', () => {
  test('phone: fills the screen sharply, a finger steers, swipes leave the page, a tap starts the sound', async () => {
    const { page, problems } = await openOn(kPhone);
    // The game's window is the viewport, drawn at two pixels per CSS pixel.
    const layout = await canvasLayout(page);
    assert.deepEqual([layout.left, layout.top, layout.width, layout.height], [0, 0, 390, 844]);
    assert.deepEqual(layout.store, [780, 1688]);
    await frames(page, 2);
    // Neither the game nor the notice moved as the page started.
    assert.deepEqual(await page.evaluate(() => window.layoutShifts), []);
    assert.deepEqual((await summary(page)).craft.pos, [195, 422, 0], 'the craft at the tall window\'s centre');

    const place = await pagePlace(page);
    // A drag to the right turns the craft right: the world scrolls left.
    await swipe(page, [195, 422], [370, 422], false);
    await frames(page, 20);
    assert.ok((await starDrift(page, 40)) < -20, 'the stars move left');
    // Lifting the finger keeps the heading.
    const pointer = (await summary(page)).pointer;
    await page.touchscreen.touchEnd();
    await frames(page, 10);
    assert.deepEqual((await summary(page)).pointer, pointer);
    assert.ok((await starDrift(page, 30)) < -20, 'the stars still move left');
    // A second finger does nothing.
    const client = await page.createCDPSession();
    const fingers = (points) => points.map(([x, y], id) => ({ x, y, id }));
    await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: fingers([[300, 422]]) });
    await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: fingers([[300, 422], [50, 100]]) });
    await client.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: fingers([[300, 422], [60, 700]]) });
    await frames(page, 3);
    assert.deepEqual((await summary(page)).pointer, [300, 422], 'only the first finger steers');
    await client.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });

    // Swipes in every direction, from the middle and from the edges, leave
    // the page where it is: no scroll, zoom, selection or navigation.
    for (const [from, to] of [
      [[195, 300], [195, 800]],
      [[195, 700], [195, 40]],
      [[5, 422], [385, 422]],
      [[385, 422], [5, 422]],
      [[195, 2], [195, 600]],
    ]) {
      await swipe(page, from, to);
    }
    // Nor does a pinch zoom it.
    await client.send('Input.synthesizePinchGesture', { x: 195, y: 422, scaleFactor: 2, gestureSourceType: 'touch' });
    await sleep(300);
    assert.deepEqual(await pagePlace(page), place);

    // A tap starts the sound, and the notice goes.
    await page.touchscreen.tap(195, 600);
    await page.waitForFunction(() => document.getElementById('start').classList.contains('gone'));
    await page.waitForFunction(
      () => typeof AL !== 'undefined' && Object.values(AL.contexts).some((c) => c.audioCtx.state === 'running'),
      { timeout: 10000 },
    );
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('tablet: both orientations fill the screen; the corner control reaches full screen, k and l', async () => {
    const { page, problems } = await openOn(kTablet);
    let layout = await canvasLayout(page);
    assert.deepEqual([layout.width, layout.height, ...layout.store], [1180, 820, 2360, 1640]);
    // Turned to portrait: a window resize, the craft at the new centre.
    await page.setViewport({ ...kTablet, width: 820, height: 1180 });
    await page.waitForFunction(() => Module.canvas.height === 2360);
    await frames(page, 3);
    layout = await canvasLayout(page);
    assert.deepEqual([layout.left, layout.top, layout.width, layout.height], [0, 0, 820, 1180]);
    assert.deepEqual((await summary(page)).craft.pos, [410, 590, 0]);

    // A new game waits for a destroyed craft, as the space bar does.
    const [toggle] = await page.$$('#corner > button');
    await toggle.tap();
    assert.equal(await page.$eval('#corner-menu button[data-action="new"]', (b) => b.disabled), true);
    await toggle.tap();

    await tapControl(page, 'Full screen');
    await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 30000 });
    await tapControl(page, 'Leave full screen');
    await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 30000 });

    assert.equal((await summary(page)).volumes.main, 1);
    await tapControl(page, 'Silence later music');
    await frames(page, 2);
    assert.deepEqual((await summary(page)).volumes, { main: 0, drum: 0 });

    // Into a star system by touch, where k lines the creatures up. The craft
    // flies by the frame, however slowly the page draws them: the bound is in
    // frames, with one on the clock only against a hang.
    await page.touchscreen.touchStart(410, 590);
    const start = (await summary(page)).frame;
    const limit = Date.now() + 300000;
    for (;;) {
      const s = await summary(page, true);
      if (!s.inGalaxy) {
        console.log(`# a star reached in ${s.frame - start} frames`);
        break;
      }
      assert.ok(s.frame - start < 3600, 'no star reached in a minute of frames');
      assert.ok(Date.now() < limit, 'no star reached in five minutes');
      const craft = s.bodies[0].pos;
      const stars = s.bodies.filter((b) => b.team === -2 && b.name.trim() !== '' && !b.gate);
      const distance = (b) => Math.hypot(b.pos[0] - craft[0], b.pos[1] - craft[1]);
      const nearest = stars.reduce((a, b) => (distance(a) < distance(b) ? a : b));
      const d = Math.max(1, distance(nearest));
      await page.touchscreen.touchMove(
        410 + ((nearest.pos[0] - craft[0]) / d) * 200,
        590 + ((nearest.pos[1] - craft[1]) / d) * 200,
      );
      await sleep(200);
    }
    await page.touchscreen.touchEnd();
    const creatures = (s) => s.bodies.filter((b) => b.team > 0);
    await tapControl(page, 'Line up creatures');
    await frames(page, 2);
    const lined = creatures(await summary(page, true));
    assert.ok(lined.length > 0 && lined.every((b) => !b.canBirth), 'no creature gives birth');
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('phone that cannot show a page full screen: the corner control offers none, and f leaves the game playing', async () => {
    // As an iPhone's browser: full screen for a video only.
    const { page, problems } = await openOn(kPhone, `?seed=${kSeed}`, {
      prepare: (p) =>
        p.evaluateOnNewDocument(() => {
          delete Element.prototype.requestFullscreen;
          Object.defineProperty(Document.prototype, 'fullscreenEnabled', { get: () => false, configurable: true });
        }),
    });
    const [toggle] = await page.$$('#corner > button');
    await toggle.tap();
    const offered = await page.$$eval('#corner-menu li:not([hidden]) button', (buttons) =>
      buttons.map((b) => b.textContent),
    );
    assert.deepEqual(offered, ['New game', 'Pause (p)', 'Mute (m)', 'Line up creatures (k)', 'Silence later music (l)']);
    await toggle.tap();
    await page.keyboard.press('f');
    await frames(page, 10);
    assert.equal(await page.evaluate(() => document.fullscreenElement ?? null), null);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('phone: after the craft is destroyed, the corner control starts a new game', async () => {
    const { page, problems } = await openOn(kPhone, `?seed=${kSeed}`, { pinned: true });
    // A finger into the nearest star system, then after the nearest creature
    // until their contacts wear the craft down (not after companions: each
    // one joining makes the craft larger). It aims after each of the page's
    // frames, from that frame, so the next frame always has the aim of the
    // one before; and the frames stop on the first that shows the craft
    // destroyed, so that the world waits while the control is tapped. The
    // world reads no sound's state, so when sounds arrive changes nothing.
    await page.evaluate(() => {
      const finger = (type, x, y) => {
        const touch = new Touch({ identifier: 1, target: Module.canvas, clientX: x, clientY: y });
        const touches = type === 'touchend' ? [] : [touch];
        const init = { bubbles: true, cancelable: true, touches, targetTouches: touches, changedTouches: [touch] };
        Module.canvas.dispatchEvent(new TouchEvent(type, init));
      };
      let aimedAt = 0;
      const chase = () => {
        const s = window.orrery.summary(true);
        // A frame too early for the game, or one already aimed from.
        if (s.frame === aimedAt) return;
        if (aimedAt === 0) finger('touchstart', 195, 422);
        aimedAt = s.frame;
        if (s.craft.size < 1) {
          Module.postMainLoop = null;
          Module.pauseMainLoop();
          window.destroyedAt = s;
          finger('touchend', 195, 422);
          return;
        }
        const craft = s.bodies[0].pos;
        const targets = s.inGalaxy
          ? s.bodies.filter((b) => b.team === -2 && b.name.trim() !== '' && !b.gate)
          : s.bodies.filter((b) => b.team > 0 && !b.companion);
        if (targets.length > 0) {
          const distance = (b) => Math.hypot(b.pos[0] - craft[0], b.pos[1] - craft[1]);
          const nearest = targets.reduce((a, b) => (distance(a) < distance(b) ? a : b));
          const d = Math.max(1, distance(nearest));
          const [dx, dy] = [(nearest.pos[0] - craft[0]) / d, (nearest.pos[1] - craft[1]) / d];
          finger('touchmove', 195 + dx * 150, 422 + dy * 150);
        }
      };
      chase();
      Module.postMainLoop = chase;
      Module.resumeMainLoop();
    });
    // Bounded by the game's frames; the clock only bounds a hang. (Short
    // looks: a loaded machine may take minutes over these frames.)
    const hang = Date.now() + 600000;
    let destroyed;
    for (;;) {
      destroyed = await page.evaluate(() => window.destroyedAt);
      if (destroyed) break;
      const now = await summary(page);
      assert.ok(now.frame < 3000, `the craft is still of size ${now.craft.size} at frame ${now.frame}`);
      assert.ok(Date.now() < hang, `the page ran only ${now.frame} frames in ten minutes`);
      await sleep(250);
    }
    console.log(`# the chase destroyed the craft at frame ${destroyed.frame} (bodies ${destroyed.bodiesHash})`);
    // The game's clock went by the frames alone, from the start.
    assert.equal(destroyed.timeMs, Math.floor((destroyed.frame * 1000) / 60), `game time at frame ${destroyed.frame}`);

    await tapControl(page, 'New game');
    assert.equal((await summary(page)).frame, destroyed.frame, 'no frame ran while the control was tapped');
    await page.evaluate(() => Module.resumeMainLoop());
    // A new galaxy, or as many frames as the game waits before it starts
    // one by itself (a loaded machine may take half a minute over those).
    await page.waitForFunction(
      (seed, last) => {
        const s = window.orrery.summary();
        return s.galaxySeed !== seed || s.frame > last;
      },
      { timeout: 150000 },
      destroyed.galaxySeed,
      destroyed.frame + 300,
    );
    const fresh = await summary(page);
    assert.notEqual(fresh.galaxySeed, destroyed.galaxySeed, `no new galaxy by frame ${fresh.frame}, destroyed at ${destroyed.frame}`);
    // Sooner than the game restarts by itself: 300 world ticks after the
    // craft fell below size 1, and a frame runs at most one.
    assert.ok(fresh.frame - destroyed.frame < 300, `new game at frame ${fresh.frame}, destroyed at ${destroyed.frame}`);
    assert.ok(fresh.craft.size >= 1, `a new craft of size ${fresh.craft.size}`);
    assert.equal(fresh.inGalaxy, true);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('a replay on a phone shows the recorded window whole and centred, to the same summary', async () => {
    const name = 'window-changes.rec';
    const expected = fs.readFileSync(path.join(testData, name), 'utf8').match(/^summary (.*)$/m)[1];
    const { page, problems } = await openOn(kPhone, `?replay=testdata/${name}`);
    const layouts = [];
    while ((await page.evaluate(() => window.orrery.replay)) === null) {
      layouts.push(await canvasLayout(page));
      await sleep(250);
    }
    const replay = await page.evaluate(() => window.orrery.replay);
    assert.equal(replay.problem, '');
    assert.equal(replay.summary, expected);
    // The window is shown at each size the recording went through (1024 x
    // 768, 1280 x 1024, 800 x 600), at its aspect, as wide as the phone and
    // centred.
    const recorded = fs.readFileSync(path.join(testData, name), 'utf8');
    const aspects = [...recorded.matchAll(/(?:^window |[sz])(\d+)[ ,](\d+)/gm)].map((m) => m[1] / m[2]);
    const shown = new Set();
    for (const l of layouts) {
      assert.ok(Math.abs(l.width - 390) < 0.5, `shown ${l.width} wide`);
      assert.ok(Math.abs(l.top - (844 - l.height) / 2) < 0.5, `top ${l.top} for ${l.height}`);
      const aspect = aspects.find((a) => Math.abs(l.width / l.height - a) < 0.01);
      assert.ok(aspect, `shown at ${l.width} x ${l.height}, not a recorded aspect`);
      shown.add(aspect);
    }
    assert.equal(shown.size, 2, 'both aspects of the recording shown');
    console.log(`# the replay's window shown at ${[...new Set(layouts.map((l) => `${l.store}`))].join('; ')} device pixels`);
    assert.deepEqual(problems, []);
    await page.close();
  });
});
