// The browser build on a screen of two device pixels per CSS pixel: the
// star names are drawn at the screen's own density, their edges as sharp in
// device pixels as on a screen of one pixel per CSS pixel, not a one-pixel
// picture magnified (which the test also draws, to show the measure tells
// the two apart).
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

const kSeed = 7;
// The star names' fixed-width font, and its size on a screen of twice the pixels.
const kDenseAtlas = '/atlases/DejaVuSansMono.ttf.26.atlas';

let server;
let browser;

before(async () => {
  assert.ok(fs.existsSync(path.join(webDir, 'orrery-drift.wasm')), `no page built in ${webDir}`);
  server = await serve(webDir);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// The page at 1024 x 768 CSS pixels and this many device pixels each,
// paused once the star names are drawn at their density (a still picture);
// with magnified, the page is told the screen has one pixel per CSS pixel,
// so the browser magnifies the game's picture to the screen.
async function stillGalaxy(scale, magnified = false) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 768, deviceScaleFactor: scale });
  if (magnified) {
    await page.evaluateOnNewDocument(() => Object.defineProperty(window, 'devicePixelRatio', { get: () => 1 }));
  }
  // The controls card's panel would count as names: a returning player's page.
  await page.evaluateOnNewDocument(() => localStorage.setItem('orrery-drift-settings', 'controls-card-shown = yes\n'));
  await page.goto(`${server.url}/?seed=${kSeed}`);
  await page.waitForFunction(() => window.orrery && window.orrery.firstFrameMs !== null, { timeout: 60000 });
  if (scale > 1 && !magnified) {
    await waitFor(() => server.asked.includes(kDenseAtlas), 'the dense atlas was fetched');
  }
  // Frames after it arrived, then a still picture: the notice gone, the game paused.
  const frame = await page.evaluate(() => window.orrery.summary().frame);
  await page.waitForFunction((f) => window.orrery.summary().frame > f + 10, { timeout: 60000 }, frame);
  await page.evaluate(() => document.getElementById('start').classList.add('gone'));
  return page;
}

async function waitFor(check, what) {
  const limit = Date.now() + 30000;
  while (!check()) {
    assert.ok(Date.now() < limit, `waited in vain: ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// How sharp the star names' edges are in the page's screenshot, in device
// pixels: the mean brightness step from a pixel of ink to its right-hand
// neighbour where that neighbour is no ink, over the whole picture but the
// middle (the craft) and the top (the paused note).
async function edgeContrast(page) {
  const png = await page.screenshot({ type: 'png', encoding: 'base64' });
  return page.evaluate(async (b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const g = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
    g.drawImage(bitmap, 0, 0);
    const { width, height, data } = g.getImageData(0, 0, bitmap.width, bitmap.height);
    const luma = (i) => 0.299 * data[i] + 0.587 * data[i + 1] + 0.114 * data[i + 2];
    const scale = width / 1024;
    let steps = 0;
    let edges = 0;
    for (let y = Math.round(120 * scale); y < height; y += 1) {
      for (let x = 0; x + 1 < width; x += 1) {
        if (Math.abs(x - width / 2) < 100 * scale && Math.abs(y - height / 2) < 100 * scale) continue;
        const i = (y * width + x) * 4;
        // Ink: the names' near-black; the sky behind them is far brighter.
        if (luma(i) > 60 || luma(i + 4) <= 60) continue;
        steps += luma(i + 4) - luma(i);
        edges += 1;
      }
    }
    return { edges, contrast: edges > 0 ? steps / edges : 0, width };
  }, png);
}

test('star names at two device pixels per CSS pixel are as sharp as at one', async () => {
  const results = {};
  for (const [name, scale, magnified] of [
    ['one', 1, false],
    ['two', 2, false],
    ['magnified', 2, true],
  ]) {
    const page = await stillGalaxy(scale, magnified);
    results[name] = await edgeContrast(page);
    await page.close();
  }
  const { one, two, magnified } = results;
  console.log(
    `# star names' edge contrast: ${one.contrast.toFixed(1)} at scale 1 (${one.edges} edges), ` +
      `${two.contrast.toFixed(1)} at scale 2 (${two.edges}), ${magnified.contrast.toFixed(1)} magnified (${magnified.edges})`,
  );
  assert.equal(one.width, 1024);
  assert.equal(two.width, 2048);
  // Names there are, on both screens: twice the edges in twice the rows.
  assert.ok(one.edges >= 40, `${one.edges} edges at scale 1`);
  assert.ok(two.edges > one.edges * 1.5, `${two.edges} edges at scale 2, ${one.edges} at 1`);
  // As sharp in device pixels as the one-pixel screen, and clearly sharper
  // than the same picture magnified.
  assert.ok(two.contrast >= one.contrast * 0.9, `contrast ${two.contrast} at scale 2, ${one.contrast} at 1`);
  assert.ok(magnified.contrast < two.contrast * 0.8, `magnified ${magnified.contrast}, drawn dense ${two.contrast}`);
});
