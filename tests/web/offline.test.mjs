// The browser build as an installed app: Chromium finds nothing that keeps
// it from installing the page, and after one visit the page reloads and
// plays with the network off, from the service worker's cache of this build.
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

test('installs with no error, and after one visit plays with the network off', async () => {
  const page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 768 });
  const problems = [];
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warn') problems.push(`console ${m.type()}: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  await page.goto(`${server.url}/?seed=7`);
  await page.waitForFunction(() => window.orrery && window.orrery.firstFrameMs !== null, { timeout: 60000 });
  // The worker has kept the build and took the page over.
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 60000 });

  const client = await page.createCDPSession();
  const { installabilityErrors } = await client.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  const manifest = await client.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, []);

  // One cache, named for the hash of what this build keeps.
  const worker = fs.readFileSync(path.join(webDir, 'sw.js'), 'utf8');
  const cacheName = worker.match(/'(orrery-drift-[0-9a-f]{16})'/)[1];
  assert.deepEqual(await page.evaluate(() => caches.keys()), [cacheName]);

  const online = await page.evaluate(() => window.orrery.summary());
  await page.setOfflineMode(true);
  await page.reload();
  await page.waitForFunction(() => window.orrery && window.orrery.firstFrameMs !== null, { timeout: 60000 });
  const start = await page.evaluate(() => window.orrery.summary().frame);
  await page.waitForFunction((f) => window.orrery.summary().frame > f + 30, { timeout: 30000 }, start);
  // The address's parameters still count: the same galaxy as online.
  assert.equal(await page.evaluate(() => window.orrery.summary().galaxySeed), online.galaxySeed);
  assert.deepEqual(problems, []);
  // The network is off indeed: what the worker does not keep does not load.
  const fetched = await page.evaluate(() =>
    fetch(`spartan-LICENSE.txt?${Date.now()}`).then(
      () => 'loaded',
      () => 'failed',
    ),
  );
  assert.equal(fetched, 'failed');
  await page.close();
});
