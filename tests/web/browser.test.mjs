// The browser build in headless Chromium (SwiftShader's WebGL, Web Audio):
// the page loads cleanly and shows the galaxy, the mouse steers, the keys
// act, the sound plays, the seed gives the desktop's galaxy, and a minute of
// play stays clean and flat in memory. Prints the page's weight, the time to
// its first frame and the frame rate.
//
// Needs the page built (scripts/web.sh --build-only), the desktop build
// (build/bin: the game, whose recordings the page replays, and the headless
// runner) and an X display for the desktop game; ORRERY_WEB_DIR and
// ORRERY_BIN_DIR point elsewhere.
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

import { launchBrowser, loudestSample, pinClockAndHoldFirstFrame, serve, watchSoundWorker } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const webDir = process.env.ORRERY_WEB_DIR || path.join(root, 'build-web/bin');
const binDir = process.env.ORRERY_BIN_DIR || path.join(root, 'build/bin');
const simPath = path.join(binDir, 'sim');

// A galaxy whose first stars lie clear of the craft's path to the right.
const kSeed = 7;
const kCraftColor = [242, 233, 123];
const kStarNameInk = [25, 25, 25];
// The galaxy's sky (208, 231, 250) under the gradient's black corners at opacity 80.
const kSkyAtCorner = [143, 159, 172];

const near = (c, want, tolerance) => c.every((v, i) => Math.abs(v - want[i]) <= tolerance);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The desktop game's recordings of the golden runs.
const testData = path.join(root, 'tests/data');

// The recordings the desktop game makes, served beside the page.
const recordings = fs.mkdtempSync(path.join(os.tmpdir(), 'orrery-recordings-'));

let server;
let browser;

// A server on another port, standing for any other site: the page must
// never ask it for anything.
let elsewhere;

before(async () => {
  assert.ok(fs.existsSync(path.join(webDir, 'orrery-drift.wasm')), `no page built in ${webDir}`);
  server = await serve(
    webDir,
    { '/recordings/': recordings, '/testdata/': testData },
    {
      // Never answers.
      '/never/': () => {},
      // Says it holds more than any recording may.
      '/huge/': (request, response) => {
        response.writeHead(200, { 'Content-Length': String(300 * 2 ** 20) });
        response.write(Buffer.alloc(1024, 48));
      },
      // Sends more than any recording may, without saying so first.
      '/endless/': (request, response) => {
        response.writeHead(200, { 'Content-Type': 'text/plain' });
        const chunk = Buffer.alloc(1 << 20, 48);
        const more = () => {
          while (response.write(chunk)) {}
          response.once('drain', more);
        };
        response.on('close', () => response.removeAllListeners('drain'));
        more();
      },
      '/moved/': (request, response) => {
        response.writeHead(302, { Location: `${elsewhere.url}/recordings/seed7.rec` }).end();
      },
    },
  );
  elsewhere = await serve(recordings);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.close();
  await elsewhere?.close();
  fs.rmSync(recordings, { recursive: true, force: true });
});

// Opens the page; collects what it says on the console and what it fails to
// load; waits for its first frame. Puppeteer's own calls into the page count
// as the player's gesture; untouched, the wait is made without one, and
// quietly(expression) reads the page so too. prepare(page) runs first.
async function openGame(query = `?seed=${kSeed}`, { untouched = false, prepare = null } = {}) {
  const page = await browser.newPage();
  if (prepare) await prepare(page);
  await page.setViewport({ width: 1024, height: 768 });
  const problems = [];
  const notices = [];
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warn') problems.push(`console ${m.type()}: ${m.text()}`);
    if (m.text().startsWith('[notice] ')) notices.push(m.text().slice('[notice] '.length));
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()}`));
  page.on('response', (r) => {
    if (r.status() >= 400) problems.push(`HTTP ${r.status()}: ${r.url()}`);
  });
  // Taps the page's audio on its way out, for the sound test.
  await page.evaluateOnNewDocument(() => {
    const connect = AudioNode.prototype.connect;
    AudioNode.prototype.connect = function (target, ...rest) {
      if (target instanceof AudioDestinationNode) {
        const ctx = target.context;
        // The context's own gain, last before the speakers: the master level.
        if (this instanceof GainNode) ctx.orreryMaster = this;
        if (!ctx.orreryTap) {
          ctx.orreryTap = ctx.createAnalyser();
          ctx.orreryTap.fftSize = 2048;
          window.orreryAudio = ctx;
        }
        connect.call(this, ctx.orreryTap);
      }
      return connect.call(this, target, ...rest);
    };
  });
  await page.goto(`${server.url}/${query}`);
  if (untouched) {
    const client = await page.createCDPSession();
    const quietly = async (expression) =>
      (await client.send('Runtime.evaluate', { expression, returnByValue: true, userGesture: false })).result.value;
    const limit = Date.now() + 60000;
    while (!(await quietly('!!(window.orrery && window.orrery.firstFrameMs !== null)'))) {
      assert.ok(Date.now() < limit, 'no first frame in a minute');
      await sleep(100);
    }
    return { page, problems, notices, quietly };
  }
  await page.waitForFunction(() => window.orrery && window.orrery.firstFrameMs !== null, { timeout: 60000 });
  return { page, problems, notices };
}

// The page as shown, as RGB pixels.
async function pixels(page) {
  const png = await page.screenshot({ type: 'png', encoding: 'base64' });
  const { width, height, data } = await page.evaluate(async (b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const c = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = c.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    const d = g.getImageData(0, 0, bitmap.width, bitmap.height);
    return { width: d.width, height: d.height, data: Array.from(d.data) };
  }, png);
  return { width, height, at: (x, y) => data.slice((y * width + x) * 4, (y * width + x) * 4 + 3) };
}

const summary = (page, bodies = false) => page.evaluate((b) => window.orrery.summary(b), bodies);

// Waits until the game has run this many more frames.
async function frames(page, count) {
  const start = (await summary(page)).frame;
  await page.waitForFunction((target) => window.orrery.summary().frame >= target, { timeout: 60000 }, start + count);
}

async function clickToStart(page) {
  await page.mouse.click(512, 650);
  await page.waitForFunction(() => document.getElementById('start').classList.contains('gone'));
}

// Opens the page with a replay that cannot be played and returns the line it
// shows instead of the game.
async function refusedReplay(replay, timeout = 30000) {
  const page = await browser.newPage();
  const started = Date.now();
  await page.goto(`${server.url}/?replay=${encodeURIComponent(replay)}`);
  await page.waitForFunction(() => !document.getElementById('problem').hidden, { timeout });
  const line = await page.evaluate(() => document.getElementById('problem').textContent);
  const shownAfterMs = Date.now() - started;
  const startHidden = await page.evaluate(() => document.getElementById('start').classList.contains('gone'));
  await page.close();
  return { line, shownAfterMs, startHidden };
}

describe('the page\'s replays', () => {
  test('come only from the page\'s own server', async () => {
    const before = elsewhere.asked.length;
    for (const replay of [
      `${elsewhere.url}/recordings/seed7.rec`,
      `//127.0.0.1:${new URL(elsewhere.url).port}/recordings/seed7.rec`,
      '/\\example.com/x.rec',
      'data:text/plain,orrery-drift recording 1',
      'javascript:alert(1)',
      'https://example.com/x.rec',
    ]) {
      const { line, startHidden } = await refusedReplay(replay);
      assert.match(line, /^The recording ".*" cannot be replayed: only a recording on this site can\.$/, replay);
      assert.ok(startHidden, replay);
    }
    // A path of this server that sends the page elsewhere is not followed.
    const { line } = await refusedReplay('moved/x.rec');
    assert.match(line, /^The recording "moved\/x.rec" cannot be replayed: /);
    assert.equal(elsewhere.asked.length, before, `asked elsewhere: ${elsewhere.asked.slice(before)}`);
  });

  test('that fail, or never come within 15 seconds, show one readable line in the page', async () => {
    // The wait for an answer that never comes runs beside the other cases.
    const never = refusedReplay('never/x.rec', 60000);
    never.catch(() => {});
    fs.writeFileSync(
      path.join(recordings, 'tall.rec'),
      'orrery-drift recording 1\nseed 4\nwindow 1024 100000 windowed\n0 p0\n',
    );
    fs.writeFileSync(path.join(recordings, 'noise.rec'), '\x1b[2J\x07 not a recording\n');
    const cases = [
      ['recordings/none.rec', 'The recording "recordings/none.rec" cannot be replayed: not found.'],
      [
        'recordings/tall.rec',
        'The recording "recordings/tall.rec" cannot be replayed: line 3: the window "window 1024 100000 windowed" ' +
          'is not 1 to 16384 pixels each way',
      ],
      [
        'recordings/noise.rec',
        'The recording "recordings/noise.rec" cannot be replayed: line 1: not a recording of this game: ' +
          '"\\x1b[2J\\x07 not a recording"',
      ],
      ['huge/x.rec', 'The recording "huge/x.rec" cannot be replayed: too big.'],
      ['endless/x.rec', 'The recording "endless/x.rec" cannot be replayed: too big.'],
    ];
    for (const [replay, want] of cases) {
      const { line } = await refusedReplay(replay);
      assert.equal(line, want);
    }
    const { line, shownAfterMs } = await never;
    assert.equal(line, 'The recording "never/x.rec" cannot be replayed: no answer in 15 s.');
    console.log(`# a replay that never came was given up after ${shownAfterMs} ms`);
    assert.ok(shownAfterMs >= 15000, `${shownAfterMs} ms`);
  });
});

describe('the browser build', () => {
  test('replays a recording of the desktop game to the same summary, byte for byte', async () => {
    const name = await recordDesktopRun(kSeed, 20);
    const recorded = fs.readFileSync(path.join(recordings, name), 'utf8');
    const expected = recorded.match(/^summary (.*)$/m)[1];
    const { page, problems } = await openGame(`?replay=recordings/${name}`);
    await page.waitForFunction(() => window.orrery.replay !== null, { timeout: 120000 });
    const replay = await page.evaluate(() => window.orrery.replay);
    assert.equal(replay.problem, '');
    assert.equal(replay.expected, expected);
    assert.equal(replay.summary, expected);
    console.log(`# replayed ${JSON.parse(expected).frame} desktop frames to the same summary`);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('replays the golden runs\' recordings of the desktop game to their summaries, byte for byte', async () => {
    const names = fs.readdirSync(testData).filter((name) => name.endsWith('.rec'));
    assert.ok(names.length >= 3, `recordings in ${testData}: ${names}`);
    for (const name of names) {
      const expected = fs.readFileSync(path.join(testData, name), 'utf8').match(/^summary (.*)$/m)[1];
      const { page, problems, notices } = await openGame(`?replay=testdata/${name}`);
      await page.waitForFunction(() => window.orrery.replay !== null, { timeout: 180000 });
      const replay = await page.evaluate(() => window.orrery.replay);
      assert.equal(replay.problem, '', name);
      assert.equal(replay.summary, expected, name);
      // The Area's level goes to the log with six significant digits, by the
      // browser's C library here and by the desktop's there: both round the
      // float's exact value, as JavaScript's toPrecision does.
      const level = JSON.parse(expected).area.level;
      assert.equal(notices.at(-1), String(Number(Math.fround(level).toPrecision(6))), name);
      console.log(`# ${name}: ${JSON.parse(expected).frame} frames replayed to the same summary`);
      assert.deepEqual(problems, [], name);
      await page.close();
    }
  });

  test('loads without a console error and shows the galaxy with the craft and the star names', async () => {
    const { page, problems } = await openGame();
    await frames(page, 10);
    const shot = await pixels(page);
    assert.equal(shot.width, 1024);
    const corners = [
      [4, 4],
      [1019, 4],
      [4, 763],
      [1019, 763],
    ].filter(([x, y]) => near(shot.at(x, y), kSkyAtCorner, 4));
    assert.ok(corners.length >= 3, `sky in ${corners.length} corners`);
    assert.ok(near(shot.at(512, 384), kCraftColor, 6), `centre is ${shot.at(512, 384)}`);
    let ink = 0;
    for (let y = 0; y < 768; y += 1)
      for (let x = 0; x < 1024; x += 1) {
        if (Math.abs(x - 512) < 80 && Math.abs(y - 384) < 80) continue;
        if (near(shot.at(x, y), kStarNameInk, 50)) ink += 1;
      }
    assert.ok(ink >= 20, `${ink} pixels of star names`);
    assert.deepEqual(problems, []);

    const { firstFrameMs, runtimeReadyMs } = await page.evaluate(() => window.orrery);
    const weight = pageWeight();
    console.log(
      `# first frame ${Math.round(firstFrameMs)} ms after the page began to load ` +
        `(code and data ready at ${Math.round(runtimeReadyMs)} ms)`,
    );
    console.log(`# page weight ${(weight.raw / 1e6).toFixed(2)} MB, gzipped ${(weight.gzipped / 1e6).toFixed(2)} MB`);
    await page.close();
  });

  test('a WebGL context that cannot build the game\'s shaders says so, once its first frames are out, and stops', async () => {
    // The shaders' statuses are asked for only once the first frames are
    // on their way; here the context says they did not link.
    const prepare = (page) =>
      page.evaluateOnNewDocument(() => {
        for (const Context of [WebGLRenderingContext, WebGL2RenderingContext]) {
          const ask = Context.prototype.getProgramParameter;
          Context.prototype.getProgramParameter = function (program, name) {
            return name === this.LINK_STATUS ? false : ask.call(this, program, name);
          };
        }
      });
    const { page, problems } = await openGame(`?seed=${kSeed}`, { prepare });
    await page.waitForFunction(() => window.orrery.summary().frame >= 59, { timeout: 60000 });
    await sleep(1000);
    const stopped = (await summary(page)).frame;
    await sleep(500);
    assert.equal((await summary(page)).frame, stopped, 'the game stopped');
    assert.ok(stopped < 70, `stopped at frame ${stopped}`);
    const said = problems.filter((p) => p.includes('shader'));
    assert.equal(said.length, 3, said.join('\n'));  // each program's line, then the game's
    assert.match(said[2], /the WebGL context cannot run the game's shaders/);
    await page.close();
  });

  test('loads only the text sizes it draws: the usual ones with the page, others when first drawn', async () => {
    assert.ok(fs.statSync(path.join(webDir, 'orrery-drift.data')).size < 512 * 1024, 'the page\'s data is small');
    // 768 pixels high: the message feed's, the notes', the quotes' and the
    // star names' sizes all come with the page's data. 600 high: the quotes'
    // size (4 % of the height) is asked for, and nothing fails while it
    // comes. What the page asks for counts, wherever it comes from (the
    // service worker keeps every size once a page has drawn).
    for (const [height, asked] of [
      [768, []],
      [600, ['/atlases/spartan.ttf.24.atlas']],
    ]) {
      const page = await browser.newPage();
      await page.setViewport({ width: 1024, height });
      const problems = [];
      const atlases = [];
      page.on('console', (m) => {
        if (m.type() === 'error' || m.type() === 'warn') problems.push(`console ${m.type()}: ${m.text()}`);
      });
      page.on('request', (r) => {
        const name = new URL(r.url()).pathname;
        if (name.startsWith('/atlases/')) atlases.push(name);
      });
      await page.goto(`${server.url}/?seed=${kSeed}`);
      await page.waitForFunction(() => window.orrery && window.orrery.firstFrameMs !== null, { timeout: 60000 });
      await frames(page, 10);
      assert.deepEqual(atlases, asked, `${height} pixels high`);
      assert.deepEqual(problems, [], `${height} pixels high`);
      await page.close();
    }
  });

  test('starts with the desktop game\'s galaxy for the same seed', async () => {
    const { page } = await openGame();
    const web = await summary(page, true);
    const desktop = JSON.parse(execFileSync(simPath, ['--seed', String(kSeed), '--frames', '1', '--bodies']));
    assert.equal(web.galaxySeed, desktop.galaxySeed);
    const stars = (s) =>
      s.bodies.filter((b) => b.name.trim() !== '').map((b) => `${b.name} ${b.color} ${b.size} ${b.gate}`).sort();
    assert.ok(stars(desktop).length > 10);
    assert.deepEqual(stars(web), stars(desktop));
    await page.close();
  });

  // One rule for a seed: the page's ?seed= is --seed, value for value.
  test('takes a seed exactly as --seed does, and shows one line for one it refuses', async () => {
    for (const seed of ['20', '-5', '+7', '4294967295', '-2147483648', '4294967296', 'abc', '1e3', ' 5', '']) {
      const desktop = spawnSync(simPath, ['--seed', seed, '--frames', '1'], { encoding: 'utf8' });
      const page = await browser.newPage();
      await page.goto(`${server.url}/?seed=${encodeURIComponent(seed)}`);
      if (desktop.status === 0) {
        await page.waitForFunction(
          () => {
            try {
              return window.orrery.summary().frame >= 1;
            } catch {
              return false;
            }
          },
          { timeout: 60000 },
        );
        const web = await summary(page);
        assert.equal(web.galaxySeed, JSON.parse(desktop.stdout).galaxySeed, `?seed=${seed}`);
      } else {
        await page.waitForFunction(() => !document.getElementById('problem').hidden, { timeout: 30000 });
        const line = await page.evaluate(() => document.getElementById('problem').textContent);
        const said = desktop.stderr.match(/option --seed: .*/)[0].replace(/ \(try --help\)$/, '');
        assert.ok(line.includes(said), `?seed=${JSON.stringify(seed)} showed ${line}, --seed said ${said}`);
        assert.ok(!line.includes('\n'), line);
      }
      await page.close();
    }
  });

  test('a pointer right of the craft scrolls the world left', async () => {
    const { page } = await openGame();
    await clickToStart(page);
    await page.mouse.move(900, 384);
    await frames(page, 30);
    const starsX = async () => {
      const s = await summary(page, true);
      assert.ok(s.inGalaxy, 'still in the galaxy');
      return s.bodies.filter((b) => b.team === -2).map((b) => b.pos[0]);
    };
    const before = await starsX();
    await frames(page, 60);
    const later = await starsX();
    // Stars that pass the world's edge come back on the other side.
    const moved = later.map((x, i) => x - before[i]).sort((a, b) => a - b);
    const median = moved[Math.floor(moved.length / 2)];
    assert.ok(median < -20, `the stars moved by ${median} in the median`);
    await page.close();
  });

  test('f fills the screen and g brings the window back; k lines the creatures up; l silences later Areas', async () => {
    const { page, problems } = await openGame();
    await clickToStart(page);
    await page.keyboard.press('f');
    await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 30000 });
    await frames(page, 3);
    // The whole page is in full screen (the screen, in a browser with one),
    // and the game fills it.
    assert.equal(await page.evaluate(() => document.fullscreenElement === document.documentElement), true);
    assert.deepEqual(
      await page.evaluate(() => [Module.canvas.width, Module.canvas.height]),
      await page.evaluate(() => [innerWidth, innerHeight]),
      'the game draws at the page\'s size',
    );
    await page.keyboard.press('g');
    await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 30000 });
    await frames(page, 3);
    assert.deepEqual(await page.evaluate(() => [Module.canvas.width, Module.canvas.height]), [1024, 768]);

    await flyIntoAStar(page);
    const creatures = (s) => s.bodies.filter((b) => b.team > 0);
    assert.ok(creatures(await summary(page, true)).some((b) => b.canBirth));
    await page.keyboard.press('k');
    await frames(page, 2);
    const lined = creatures(await summary(page, true));
    assert.ok(lined.length > 0 && lined.every((b) => !b.canBirth), 'no creature gives birth');

    assert.equal((await summary(page)).volumes.main, 1);
    await page.keyboard.press('l');
    await frames(page, 2);
    assert.deepEqual((await summary(page)).volumes, { main: 0, drum: 0 });
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('the sound starts with the click and is heard', async () => {
    const { page, problems, quietly } = await openGame(`?seed=${kSeed}`, { untouched: true });
    // Before the player's first click no sound is made and the page's audio
    // is not even opened (this browser would play it without a click): the
    // intro waits.
    const start = await quietly('window.orrery.summary().frame');
    while ((await quietly('window.orrery.summary().frame')) < start + 30) await sleep(100);
    assert.equal(await quietly('navigator.userActivation.hasBeenActive'), false);
    assert.equal(await quietly('window.orreryAudio === undefined'), true, 'the page\'s audio opened before the click');
    assert.ok((await quietly('Module.soundsHeld.length')) > 0, 'no sound waits for the click');
    // Nor is the sound worker started, its code fetched and compiled.
    const workerLoaded = `performance.getEntriesByType('resource').some((e) => e.name.endsWith('/sound-worker.js'))`;
    assert.equal(await quietly(workerLoaded), false, 'the sound worker started before the click');
    await clickToStart(page);
    await page.waitForFunction(() => window.orreryAudio && window.orreryAudio.state === 'running', {
      timeout: 30000,
    });
    assert.equal(await quietly(workerLoaded), true, 'the sound worker\'s script is not in the page\'s resources');
    // The intro plays from the start: its loudest moment in two seconds.
    const loudest = await loudestSample(page, 20);
    assert.ok(loudest > 0.01, `loudest sample ${loudest}`);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('a star\'s music is made while the craft flies there, and a sound played again is the one the page kept, made once', async () => {
    const { page, problems } = await openGame(`?seed=${kSeed}`, {
      // The intro is answered at once as a sound that could not be made, so
      // that it counts as over and every Area starts its music.
      prepare: async (p) => {
        await watchSoundWorker(p, ['introVORNAL.wav']);
        await pinClockAndHoldFirstFrame(p);
      },
    });
    await clickToStart(page);
    // Into the nearest star, then out by its nearest sun, aiming after each
    // of the game's frames; the frames hold once the galaxy is back.
    await page.evaluate(() => {
      window.asked = () => window.soundLog.filter(([, name]) => name !== null).map(([, name]) => name);
      let areas = 0;
      let area = null;
      let last = 0;
      let askedBefore = [];
      Module.postMainLoop = () => {
        const s = window.orrery.summary(true);
        if (s.frame === last) return;
        last = s.frame;
        const here = `${s.inGalaxy} ${s.area.seed}`;
        if (area !== null && here !== area) {
          areas += 1;
          // What had been asked for by the frame before the star's.
          if (areas === 1) window.starAt = { frame: s.frame, askedBefore };
        }
        area = here;
        askedBefore = asked();
        if (areas === 2) {
          Module.postMainLoop = null;
          Module.pauseMainLoop();
          window.backAt = { frame: s.frame, asked: asked() };
          return;
        }
        const craft = s.bodies[0].pos;
        const targets = s.inGalaxy
          ? s.bodies.filter((b) => b.team === -2 && b.name.trim() !== '' && !b.gate)
          : s.bodies.filter((b) => b.sunMark);
        const distance = (b) => Math.hypot(b.pos[0] - craft[0], b.pos[1] - craft[1]);
        const nearest = targets.reduce((a, b) => (distance(a) < distance(b) ? a : b));
        const d = Math.max(1, distance(nearest));
        Module._orrery_touch((512 + ((nearest.pos[0] - craft[0]) / d) * 200) / 1024,
          (384 + ((nearest.pos[1] - craft[1]) / d) * 200) / 768);
      };
      Module.resumeMainLoop();
    });
    // Bounded by the game's frames; the clock only bounds a hang.
    const hang = Date.now() + 300000;
    let back;
    while (!(back = await page.evaluate(() => window.backAt))) {
      assert.ok((await summary(page)).frame < 3000, 'not back in the galaxy by frame 3000');
      assert.ok(Date.now() < hang, 'not back in the galaxy in five minutes');
      await sleep(200);
    }
    const beats = (names) => names.filter((name) => name.startsWith('beat140'));
    assert.ok(back.asked.includes('leaving1.wav') && beats(back.asked).length === 2,
      `the galaxy's music and the star's beat asked for: ${back.asked.join(' ')}`);
    // The star's beat and lead were made ahead, while the craft flew there.
    const star = await page.evaluate(() => window.starAt);
    const before = star.askedBefore;
    assert.ok(beats(before).length === 2 && before.some((name) => name.startsWith('synthLead')),
      `asked for by the frame before the star's (${star.frame}): ${before.join(' ')}`);
    // The galaxy's beat and lead come back without the worker: what is
    // heard once the star's music has faded is the page's kept sounds.
    await sleep(500);
    const loudest = await loudestSample(page, 10);
    const asked = await page.evaluate(() => window.asked());
    assert.deepEqual(asked, back.asked, `asked for again: ${asked.slice(back.asked.length).join(' ')}`);
    assert.equal(new Set(asked).size, asked.length, `a sound made twice: ${asked.join(' ')}`);
    assert.ok(loudest > 0.01, `loudest sample back in the galaxy ${loudest}`);
    console.log(`# back in the galaxy at frame ${back.frame}; the worker made ${asked.join(' ')}`);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('a minute of wandering play leaves no error and no growing memory', async () => {
    const { page, problems } = await openGame();
    await clickToStart(page);
    const client = await page.createCDPSession();
    const memory = async () => {
      await client.send('HeapProfiler.collectGarbage');
      const js = (await client.send('Runtime.getHeapUsage')).usedSize;
      const wasm = await page.evaluate(() => Module.HEAP8.length);
      return { js, wasm };
    };
    // The pointer circles the craft, a turn every eight seconds.
    const wander = async (seconds) => {
      const end = Date.now() + seconds * 1000;
      while (Date.now() < end) {
        const angle = (Date.now() / 8000) * 2 * Math.PI;
        await page.mouse.move(512 + 300 * Math.cos(angle), 384 + 250 * Math.sin(angle));
        await sleep(100);
      }
    };
    await wander(15);
    const early = await memory();
    const framesEarly = (await summary(page)).frame;
    const startMs = Date.now();
    await wander(45);
    const late = await memory();
    const fps = (((await summary(page)).frame - framesEarly) * 1000) / (Date.now() - startMs);
    console.log(`# ${fps.toFixed(1)} frames a second in headless Chromium`);
    console.log(`# memory after 15 s: JS ${early.js} B, wasm ${early.wasm} B; after 60 s: JS ${late.js} B, wasm ${late.wasm} B`);
    assert.ok(late.js < early.js * 1.25 + 2e6, `JS heap from ${early.js} to ${late.js}`);
    assert.ok(late.wasm <= early.wasm + 16 * 2 ** 20, `wasm memory from ${early.wasm} to ${late.wasm}`);
    assert.deepEqual(problems, []);
    await page.close();
  });
});

// ---- the player's comforts: pause, the master level, settings that stay ----

const kSettingsKey = 'orrery-drift-settings';
const comforts = async (page) => {
  const bits = await page.evaluate(() => Module._orrery_comforts());
  return { paused: (bits & 1) !== 0, muted: (bits & 2) !== 0 };
};
// Every lock on the screen the page asks for, as the browser gives it.
const watchScreenLock = (page) =>
  page.evaluateOnNewDocument(() => {
    window.screenLocks = [];
    const request = WakeLock.prototype.request;
    WakeLock.prototype.request = async function (...args) {
      const lock = await request.apply(this, args);
      window.screenLocks.push(lock);
      return lock;
    };
  });
const screenLocksHeld = (page) => page.evaluate(() => window.screenLocks.filter((lock) => !lock.released).length);
async function screenKept(page, on) {
  await page.waitForFunction((want) => window.screenLocks.some((lock) => !lock.released) === want, { timeout: 30000 }, on);
  assert.equal(await screenLocksHeld(page), on ? 1 : 0);
}
const masterGain = (page) => page.evaluate(() => window.orreryAudio?.orreryMaster?.gain.value ?? null);
const stored = (page) => page.evaluate((key) => localStorage.getItem(key), kSettingsKey);
// The loudest sample heard over about half a second.
const loudness = (page) => loudestSample(page, 6);
// A started game with its sound running and the first start's card of the
// controls gone (a pointer move fades it within a second).
async function startedGame() {
  const game = await openGame();
  await clickToStart(game.page);
  await game.page.waitForFunction(() => window.orreryAudio?.state === 'running' && window.orreryAudio.orreryMaster, {
    timeout: 30000,
  });
  await game.page.mouse.move(600, 380);
  await sleep(1500);
  return game;
}
// A key as the player presses it: down, then up, where the key acts.
async function release(page, key) {
  await page.keyboard.press(key);
}
// The mean brightness of the picture.
async function brightness(page) {
  const p = await pixels(page);
  let sum = 0;
  let count = 0;
  for (let y = 10; y < p.height; y += 37) {
    for (let x = 10; x < p.width; x += 37) {
      sum += p.at(x, y).reduce((a, b) => a + b, 0);
      count += 1;
    }
  }
  return sum / count / 3;
}

describe('the browser build, paused and at a level of the player\'s', () => {
  after(async () => {
    // The later tests start as a returning player would.
    const page = await browser.newPage();
    await page.goto(`${server.url}/spartan-LICENSE.txt`);
    await page.evaluate((key) => localStorage.setItem(key, 'controls-card-shown = yes\n'), kSettingsKey);
    await page.close();
  });

  test('p holds the picture, the clock and the sound where they stood, and p again goes on from there', async () => {
    const { page, problems } = await startedGame();
    await frames(page, 10);
    const before = await brightness(page);
    assert.ok((await loudness(page)) > 0.01, 'the intro is heard before the pause');
    await release(page, 'p');
    await page.waitForFunction(() => (Module._orrery_comforts() & 1) !== 0, { timeout: 30000 });
    const pausedSeen = Date.now();
    await sleep(300);
    const held = await summary(page, true);
    const client = await page.createCDPSession();
    await client.send('Performance.enable');
    const busy = async () =>
      (await client.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
    const busyBefore = await busy();
    await sleep(2000);
    const busyPaused = (await busy()) - busyBefore;
    const first = await page.screenshot({ encoding: 'base64' });
    await sleep(2000);
    const second = await page.screenshot({ encoding: 'base64' });
    assert.ok(first === second, 'the paused picture changed in two seconds');
    assert.deepEqual(await summary(page, true), held, 'the game moved while paused');
    // A suspended context plays nothing (its analyser keeps its last samples).
    const context = await page.evaluate(() => window.orreryAudio.state);
    assert.ok(context === 'suspended' || (await loudness(page)) < 1e-4, 'sound is heard while paused');
    // Dimmed under the word of how to go on.
    const dimmed = await brightness(page);
    assert.ok(dimmed < before * 0.75, `brightness ${before} before the pause, ${dimmed} during it`);
    // A resized page clears the canvas: the paused frame comes back at the new size.
    await page.setViewport({ width: 900, height: 700 });
    let resized = 0;
    const resizedBy = Date.now() + 30000;
    while (Math.abs((resized = await brightness(page)) - dimmed) >= dimmed * 0.25) {
      assert.ok(Date.now() < resizedBy, `brightness ${dimmed} paused, ${resized} resized`);
      await sleep(100);
    }
    await page.setViewport({ width: 1024, height: 768 });
    await sleep(300);

    // The clock goes on from where it stood: it runs on with the time since
    // p (and what was left of the frame p came in), not with the time paused,
    // over four seconds of screenshots and waits.
    const goingOn = Date.now();
    await release(page, 'p');
    const busyGoingOn = await busy();
    await page.waitForFunction((from) => window.orrery.summary().timeMs >= from + 2000, { timeout: 60000 }, held.timeMs);
    const after = await summary(page);
    const sinceGoingOn = Date.now() - goingOn;
    // Measures only, for the log: timing is no test's business.
    console.log(
      `# the page's main thread busy ${(busyPaused * 1000).toFixed(0)} ms in 2 s paused, ` +
        `${((await busy()) - busyGoingOn) * 1000 | 0} ms in 2 s playing`,
    );
    assert.equal((await comforts(page)).paused, false);
    const pausedFor = goingOn - pausedSeen;
    assert.ok(
      after.timeMs - held.timeMs < sinceGoingOn + pausedFor / 2,
      `the clock went from ${held.timeMs} to ${after.timeMs} ms, ${sinceGoingOn} ms since p, ${pausedFor} ms paused`,
    );
    assert.ok((await loudness(page)) > 0.01, 'the sound goes on after the pause');
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('a hidden page or one that lost the focus pauses, and only p, a click or a tap goes on', async () => {
    const { page, problems } = await startedGame();
    const stands = async () => {
      const at = await summary(page);
      await sleep(500);
      assert.deepEqual(await summary(page), at, 'the game ran on');
    };
    // Hidden: as the browser says when the tab is switched or the window minimised.
    await page.evaluate(() => {
      Object.defineProperty(document, 'hidden', { value: true, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    assert.equal((await comforts(page)).paused, true);
    await page.evaluate(() => {
      delete document.hidden;
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await stands();
    await page.mouse.click(300, 300);
    await frames(page, 5);
    assert.equal((await comforts(page)).paused, false, 'a click goes on');

    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    assert.equal((await comforts(page)).paused, true);
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await stands();
    await release(page, 'p');
    await frames(page, 5);

    // A tap on a touch screen goes on too.
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    assert.equal((await comforts(page)).paused, true);
    await page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      const touch = new Touch({ identifier: 1, target: canvas, clientX: 400, clientY: 300 });
      for (const type of ['touchstart', 'touchend'])
        canvas.dispatchEvent(new TouchEvent(type, { bubbles: true, cancelable: true, touches: [], changedTouches: [touch] }));
    });
    await frames(page, 5);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('the screen stays on while the game plays, from the first click, and may sleep while it is paused or hidden', async () => {
    const { page, problems } = await openGame(`?seed=${kSeed}`, { prepare: watchScreenLock });
    await frames(page, 30);
    assert.equal(await screenLocksHeld(page), 0, 'the screen kept on before the player did anything');
    await clickToStart(page);
    await screenKept(page, true);
    await release(page, 'p');
    await screenKept(page, false);
    await release(page, 'p');
    await screenKept(page, true);
    // Hidden, the game pauses; shown again, it stays paused, and so the
    // screen may sleep until a click goes on. A hidden page has no animation
    // frames, and is told it is shown again before its next one.
    const setHidden = (hidden) =>
      page.evaluate((on) => {
        if (on) Module.pauseMainLoop();
        for (const [name, value] of [['hidden', on], ['visibilityState', on ? 'hidden' : 'visible']])
          Object.defineProperty(document, name, { value, configurable: true });
        document.dispatchEvent(new Event('visibilitychange'));
        if (!on) Module.resumeMainLoop();
      }, hidden);
    await setHidden(true);
    await screenKept(page, false);
    await setHidden(false);
    await sleep(500);
    assert.equal(await screenLocksHeld(page), 0, 'the screen kept on for a paused game');
    await page.mouse.click(300, 300);
    await screenKept(page, true);
    // One lock at a time, asked for once each time play went on.
    assert.equal(await page.evaluate(() => window.screenLocks.length), 3);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('m and - = + set the master gain; the settings stay across a reload, and damaged ones give the defaults', async () => {
    const { page, problems } = await startedGame();
    assert.equal(await masterGain(page), 1);
    const volumes = (await summary(page)).volumes;
    // 100 % less three steps, one up with =, one with +, two down on the keypad.
    for (const key of ['-', 'Minus', '-', '=']) await release(page, key);
    await page.keyboard.down('Shift');
    await release(page, 'Equal');
    await page.keyboard.up('Shift');
    for (const key of ['NumpadSubtract', 'NumpadSubtract']) await release(page, key);
    await frames(page, 2);
    assert.ok(Math.abs((await masterGain(page)) - 0.7) < 1e-6, `gain ${await masterGain(page)}`);
    await release(page, 'm');
    await frames(page, 2);
    assert.equal(await masterGain(page), 0);
    assert.equal((await comforts(page)).muted, true);
    assert.match(await stored(page), /^volume = 70$/m);
    assert.match(await stored(page), /^mute = yes$/m);
    // The game's own volumes are the game's: unchanged by the level.
    assert.deepEqual((await summary(page)).volumes, volumes);

    await page.reload();
    await page.waitForFunction(() => window.orrery && window.orrery.firstFrameMs !== null, { timeout: 60000 });
    await clickToStart(page);
    await page.waitForFunction(() => window.orreryAudio?.orreryMaster, { timeout: 30000 });
    assert.equal(await masterGain(page), 0, 'muted after the reload');
    await release(page, 'm');
    await frames(page, 2);
    assert.ok(Math.abs((await masterGain(page)) - 0.7) < 1e-6, `gain ${await masterGain(page)}`);
    for (let i = 0; i < 5; i += 1) await release(page, 'Equal');
    await frames(page, 2);
    assert.equal(await masterGain(page), 1, 'the level stops at 100 %');

    // Out of range and unreadable: the defaults, and the game plays.
    await page.evaluate((key) => localStorage.setItem(key, 'volume = 7000\nmute = perhaps\n\u0000\u00ff'), kSettingsKey);
    await page.reload();
    await page.waitForFunction(() => window.orrery && window.orrery.firstFrameMs !== null, { timeout: 60000 });
    await clickToStart(page);
    await page.waitForFunction(() => window.orreryAudio?.orreryMaster, { timeout: 30000 });
    assert.equal(await masterGain(page), 1);
    assert.equal((await comforts(page)).muted, false);
    await frames(page, 10);
    // The damaged lines are said in the log, and nothing else goes wrong.
    assert.ok(problems.every((p) => /settings|storage|line/.test(p)), problems.join('\n'));
    await page.close();
  });

  test('a replay neither reads nor writes the settings, shows the recorded pause, plays at the recorded level and reaches its summary', async () => {
    const page = await browser.newPage();
    await page.goto(`${server.url}/spartan-LICENSE.txt`);
    const kept = 'volume = 30\nmute = yes\ncontrols-card-shown = yes\n';
    await page.evaluate((key, text) => localStorage.setItem(key, text), kSettingsKey, kept);
    await page.close();
    // Played in a window: a pause of 2.3 s with - pressed within it, then
    // m, m and =; it ends at 60 %.
    const name = 'pause-and-level.rec';
    const expected = fs.readFileSync(path.join(testData, name), 'utf8').match(/^summary (.*)$/m)[1];
    const game = await openGame(`?replay=testdata/${name}`, { prepare: watchScreenLock });
    // A replay is there to be watched: the screen stays on from its start,
    // but not through its pause nor after its end.
    await screenKept(game.page, true);
    await game.page.waitForFunction(() => (Module._orrery_comforts() & 1) !== 0, { timeout: 60000 });
    assert.equal(await game.page.evaluate(() => window.orrery.replay), null, 'paused before the end');
    await screenKept(game.page, false);
    await game.page.waitForFunction(() => window.orrery.replay !== null, { timeout: 120000 });
    await screenKept(game.page, false);
    const replay = await game.page.evaluate(() => window.orrery.replay);
    assert.equal(replay.problem, '');
    assert.equal(replay.summary, expected);
    assert.equal((await comforts(game.page)).muted, false);
    assert.ok(Math.abs((await masterGain(game.page)) - 0.6) < 1e-6, `gain ${await masterGain(game.page)}`);
    assert.equal(await stored(game.page), kept);
    assert.deepEqual(game.problems, []);
    await game.page.close();
  });
});

// Plays the desktop game for a while with the pointer on a fixed round,
// recording the run, and returns the recording's file name.
async function recordDesktopRun(seed, seconds) {
  assert.ok(process.env.DISPLAY, 'the desktop game needs an X display');
  const file = path.join(recordings, `seed${seed}.rec`);
  const game = spawn(path.join(binDir, 'orrery-drift'), ['--seed', String(seed), '--record', file], {
    env: { ...process.env, LIBGL_ALWAYS_SOFTWARE: '1', ALSOFT_DRIVERS: 'null' },
    stdio: 'ignore',
  });
  const exited = new Promise((resolve) => game.on('exit', resolve));
  const xdotool = (...args) => execFileSync('xdotool', args, { encoding: 'utf8' }).trim();
  const window = xdotool('search', '--sync', '--name', '^Orrery Drift$').split('\n')[0];
  const end = Date.now() + seconds * 1000;
  for (let i = 0; Date.now() < end; i += 1) {
    const angle = (i / 12) * 2 * Math.PI;
    const x = Math.round(512 + 260 * Math.cos(angle));
    const y = Math.round(384 + 200 * Math.sin(angle));
    xdotool('mousemove', '--window', window, String(x), String(y));
    if (i === 20) xdotool('key', '--window', window, 'k');
    await sleep(250);
  }
  xdotool('key', '--window', window, 'Escape');
  assert.equal(await exited, 0, 'the desktop game ended cleanly');
  return path.basename(file);
}

// Steers into the nearest star until a star system is entered. The craft
// flies by the frame, however slowly the page draws them: the bound is in
// frames, with one on the clock only against a hang.
async function flyIntoAStar(page) {
  const start = (await summary(page)).frame;
  const limit = Date.now() + 300000;
  for (;;) {
    const s = await summary(page, true);
    if (!s.inGalaxy) {
      console.log(`# a star reached in ${s.frame - start} frames`);
      return;
    }
    assert.ok(s.frame - start < 3600, 'no star reached in a minute of frames');
    assert.ok(Date.now() < limit, 'no star reached in five minutes');
    const craft = s.bodies[0].pos;
    const stars = s.bodies.filter((b) => b.team === -2 && b.name.trim() !== '' && !b.gate);
    const nearest = stars.reduce((a, b) =>
      Math.hypot(a.pos[0] - craft[0], a.pos[1] - craft[1]) < Math.hypot(b.pos[0] - craft[0], b.pos[1] - craft[1])
        ? a
        : b,
    );
    const dx = nearest.pos[0] - craft[0];
    const dy = nearest.pos[1] - craft[1];
    const d = Math.max(1, Math.hypot(dx, dy));
    await page.mouse.move(512 + (dx / d) * 200, 384 + (dy / d) * 200);
    await sleep(200);
  }
}

// What the page transfers, as served and gzipped.
function pageWeight() {
  let raw = 0;
  let gzipped = 0;
  for (const name of ['index.html', 'page.js', 'orrery-drift.js', 'orrery-drift.wasm', 'orrery-drift.data']) {
    const bytes = fs.readFileSync(path.join(webDir, name));
    raw += bytes.length;
    gzipped += zlib.gzipSync(bytes, { level: 9 }).length;
  }
  return { raw, gzipped };
}
