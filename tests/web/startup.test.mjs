// The browser build's start: the page warms the GPU up in a worker while the
// game's code comes, and the game starts once that is done, however late;
// a warm-up that never answers holds the start back for three seconds at
// most, and a browser without OffscreenCanvas starts the game without one.
//
// Needs the page built (scripts/web.sh --build-only); ORRERY_WEB_DIR points
// elsewhere.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchBrowser, serve } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const webDir = process.env.ORRERY_WEB_DIR || path.join(root, 'build-web/bin');

// The page's bound on the wait for the warm-up.
const kWarmUpLimitMs = 3000;
const kLateMs = 1500;

let server;
let browser;
// How the server answers for the warm-up's script: 'late' or 'never'.
let warmUpAnswer = 'late';

before(async () => {
  assert.ok(fs.existsSync(path.join(webDir, 'gpu-warmup.js')), `no page built in ${webDir}`);
  const script = fs.readFileSync(path.join(webDir, 'gpu-warmup.js'));
  server = await serve(
    webDir,
    {},
    {
      '/gpu-warmup.js': (request, response) => {
        if (warmUpAnswer === 'never') return;
        setTimeout(() => response.writeHead(200, { 'Content-Type': 'text/javascript' }).end(script), kLateMs);
      },
    },
  );
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// Opens the page until its first frame, in a browser context of its own (no
// service worker of an earlier visit answers for the server); what it says
// on the console, its timings, and whether it asked for the warm-up.
async function start({ withoutOffscreenCanvas = false } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 800, height: 600 });
  const problems = [];
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warn') problems.push(`console ${m.type()}: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  if (withoutOffscreenCanvas) await page.evaluateOnNewDocument(() => delete window.OffscreenCanvas);
  let warmedUp = false;
  page.on('request', (r) => {
    if (new URL(r.url()).pathname === '/gpu-warmup.js') warmedUp = true;
  });
  await page.goto(`${server.url}/?seed=7`);
  await page.waitForFunction(() => window.orrery && window.orrery.firstFrameMs !== null, { timeout: 60000 });
  const times = await page.evaluate(() => ({
    runtimeReady: window.orrery.runtimeReadyMs,
    warmUpEnded: window.orrery.warmUpEndedMs,
    frame: window.orrery.summary().frame,
  }));
  await context.close();
  return { problems, times, warmedUp };
}

test('the game starts once the GPU has warmed up in a worker, however late that is', async () => {
  warmUpAnswer = 'late';
  const { problems, times, warmedUp } = await start();
  assert.ok(warmedUp);
  assert.notEqual(times.warmUpEnded, null);
  assert.ok(times.runtimeReady >= times.warmUpEnded, JSON.stringify(times));
  assert.ok(times.warmUpEnded >= kLateMs, JSON.stringify(times));
  assert.ok(times.frame >= 1);
  assert.deepEqual(problems, []);
});

test('a warm-up that never answers holds the start back for three seconds at most', async () => {
  warmUpAnswer = 'never';
  const { problems, times, warmedUp } = await start();
  assert.ok(warmedUp);
  assert.ok(times.warmUpEnded >= kWarmUpLimitMs, JSON.stringify(times));
  assert.ok(times.runtimeReady >= times.warmUpEnded, JSON.stringify(times));
  assert.deepEqual(problems, []);
});

test('without OffscreenCanvas the game starts without a warm-up', async () => {
  warmUpAnswer = 'never';
  const { problems, times, warmedUp } = await start({ withoutOffscreenCanvas: true });
  assert.equal(warmedUp, false);
  assert.equal(times.warmUpEnded, null);
  assert.ok(times.frame >= 1);
  assert.deepEqual(problems, []);
});
