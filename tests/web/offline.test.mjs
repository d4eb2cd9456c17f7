// The browser build as an installed app: Chromium finds nothing that keeps
// it from installing the page, and after one visit the page reloads and
// plays with the network off, from the service worker's cache of this build,
// with every text size it kept in the background, at any window size.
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

let server;
let browser;

before(async () => {
  assert.ok(fs.existsSync(path.join(webDir, 'sw.js')), `no page built in ${webDir}`);
  server = await serve(webDir);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// Every error and warning the page writes, its other lines, and every text
// size it asks for with how it came (or did not).
function watch(page) {
  const seen = { problems: [], notices: [], atlases: [] };
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warn') seen.problems.push(`console ${m.type()}: ${m.text()}`);
    else seen.notices.push(m.text());
  });
  page.on('pageerror', (e) => seen.problems.push(`page error: ${e.message}`));
  const isAtlas = (request) => new URL(request.url()).pathname.startsWith('/atlases/');
  page.on('requestfinished', (request) => {
    if (!isAtlas(request)) return;
    const response = request.response();
    const from = response.fromServiceWorker() ? 'worker' : 'network';
    seen.atlases.push(`${new URL(request.url()).pathname} ${response.status()} ${from}`);
  });
  page.on('requestfailed', (request) => {
    if (isAtlas(request)) seen.atlases.push(`${new URL(request.url()).pathname} failed`);
  });
  return seen;
}

const started = (page) =>
  page.waitForFunction(() => window.orrery && window.orrery.firstFrameMs !== null, { timeout: 60000 });

test('installs with no error, and after one visit plays with the network off, its text sharp at any size', async () => {
  const page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 768 });
  const seen = watch(page);
  await page.goto(`${server.url}/?seed=7`);
  await started(page);
  // The worker has kept the build and took the page over.
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 60000 });

  const client = await page.createCDPSession();
  const { installabilityErrors } = await client.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  const manifest = await client.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, []);

  // One cache, named for the hash of what this build keeps; once the game
  // has drawn, every text size goes into it too.
  const worker = fs.readFileSync(path.join(webDir, 'sw.js'), 'utf8');
  const cacheName = worker.match(/'(orrery-drift-[0-9a-f]{16})'/)[1];
  const kept = worker.match(/const kKept = \[(.*)\];/)[1].split(',').length;
  const atlases = fs.readdirSync(path.join(webDir, 'atlases')).filter((name) => name.endsWith('.atlas')).length;
  assert.ok(atlases > 100, `${atlases} text sizes`);
  await page.waitForFunction(() => window.orrery.atlasesKept !== null, { timeout: 60000 });
  assert.deepEqual(await page.evaluate(() => window.orrery.atlasesKept), { kept: atlases, of: atlases });
  assert.deepEqual(await page.evaluate(() => caches.keys()), [cacheName]);
  const entries = await page.evaluate((name) => caches.open(name).then((c) => c.keys()).then((k) => k.length), cacheName);
  assert.equal(entries, kept + atlases);
  // A page of the usual size needed none of them itself.
  assert.deepEqual(seen.atlases, []);

  const online = await page.evaluate(() => window.orrery.summary());
  // No network for the page, nor for its worker (the browser's offline mode
  // holds for the page alone).
  await page.setOfflineMode(true);
  await server.close();
  // Shorter and twice as dense as the visit online: the text sizes are others.
  await page.setViewport({ width: 1024, height: 600, deviceScaleFactor: 2 });
  await page.reload();
  await started(page);
  const start = await page.evaluate(() => window.orrery.summary().frame);
  await page.waitForFunction((f) => window.orrery.summary().frame > f + 30, { timeout: 30000 }, start);
  // The address's parameters still count: the same galaxy as online.
  assert.equal(await page.evaluate(() => window.orrery.summary().galaxySeed), online.galaxySeed);
  assert.ok(seen.atlases.length >= 2, seen.atlases.join('\n'));
  assert.deepEqual(
    seen.atlases.filter((line) => !/ 200 worker$/.test(line)),
    [],
    'every size the page drew came from the worker',
  );
  assert.deepEqual(seen.problems, []);
  // The network is off indeed: what the worker does not keep does not load.
  const fetched = await page.evaluate(() =>
    fetch(`spartan-LICENSE.txt?${Date.now()}`).then(
      () => 'loaded',
      () => 'failed',
    ),
  );
  assert.equal(fetched, 'failed');
  seen.problems.length = 0;

  // A size the worker lost draws a smaller one in its place, quietly.
  const wanted = seen.atlases.map((line) => line.split(' ')[0]);
  await page.evaluate((name, lost) => caches.open(name).then((c) => c.delete(lost)), cacheName, wanted[0]);
  seen.atlases.length = 0;
  seen.notices.length = 0;
  await page.reload();
  await started(page);
  const again = await page.evaluate(() => window.orrery.summary().frame);
  await page.waitForFunction((f) => window.orrery.summary().frame > f + 30, { timeout: 30000 }, again);
  assert.ok(seen.atlases.includes(`${wanted[0]} 204 worker`), seen.atlases.join('\n'));
  const standIn = `couldn't fetch "${wanted[0].replace('/atlases/', '/data/')}"; a smaller size stands in`;
  assert.equal(seen.notices.filter((text) => text.includes(standIn)).length, 1, seen.notices.join('\n'));
  assert.deepEqual(seen.problems, []);
  await page.close();
});

test('the worker is registered once the first frame is drawn, and a while after loading by a page that draws none', async () => {
  // An origin of its own, with no worker yet.
  const other = await serve(webDir);
  const page = await browser.newPage();
  try {
    await page.evaluateOnNewDocument(() => {
      const register = ServiceWorkerContainer.prototype.register;
      ServiceWorkerContainer.prototype.register = function (...args) {
        window.registeredMs = performance.now();
        return register.apply(this, args);
      };
    });
    const registered = () =>
      page.waitForFunction(() => window.registeredMs !== undefined, { timeout: 30000 }).then(() =>
        page.evaluate(() => window.registeredMs),
      );
    // Installing downloads the page's files again, which the game's start
    // must not wait behind.
    await page.goto(`${other.url}/?seed=7`);
    await started(page);
    const firstFrameMs = await page.evaluate(() => window.orrery.firstFrameMs);
    const registeredMs = await registered();
    assert.ok(registeredMs >= firstFrameMs, `registered at ${registeredMs} ms, first frame at ${firstFrameMs} ms`);

    // A recording from elsewhere is refused: the game never starts.
    await page.goto(`${other.url}/?replay=${encodeURIComponent('//elsewhere.example/run.rec')}`);
    await page.waitForFunction(() => !document.getElementById('problem').hidden, { timeout: 30000 });
    const late = await registered();
    assert.equal(await page.evaluate(() => window.orrery.firstFrameMs), null);
    assert.ok(late >= 10000, `registered at ${late} ms`);
  } finally {
    await page.close();
    await other.close();
  }
});

test('the worker keeps the game\'s code the page has just loaded without downloading it again', async () => {
  // Served as a static host serves it: with the time it last changed, and
  // not sent again to an asker whose copy is as recent.
  const file = path.join(webDir, 'orrery-drift.wasm');
  const code = fs.readFileSync(file);
  const modified = new Date(Math.floor(fs.statSync(file).mtimeMs / 1000) * 1000).toUTCString();
  const answers = [];
  const other = await serve(
    webDir,
    {},
    {
      '/orrery-drift.wasm': (request, response) => {
        if (request.headers['if-modified-since'] === modified) {
          answers.push(304);
          response.writeHead(304).end();
          return;
        }
        answers.push(200);
        response.writeHead(200, { 'Content-Type': 'application/wasm', 'Last-Modified': modified }).end(code);
      },
    },
  );
  const page = await browser.newPage();
  try {
    await page.goto(`${other.url}/?seed=7`);
    await started(page);
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    const kept = await page.evaluate(async () => {
      const [name] = await caches.keys();
      const response = await (await caches.open(name)).match('orrery-drift.wasm');
      return response ? (await response.arrayBuffer()).byteLength : 0;
    });
    assert.equal(kept, code.length);
    assert.deepEqual(answers, [200, 304], 'sent in full once, then only asked whether it changed');
  } finally {
    await page.close();
    await other.close();
  }
});
