// Screenshots in the browser: releasing F12 or Print downloads the frame on
// screen as orrery-drift-YYYYMMDD-HHMMSS.png, a PNG of the canvas's own
// pixels holding what the page shows, and the game plays on.
//
// Needs the page built (scripts/web.sh --build-only); ORRERY_WEB_DIR points
// elsewhere.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchBrowser, serve } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const webDir = process.env.ORRERY_WEB_DIR || path.join(root, 'build-web/bin');

const kSeed = 7;
const kStarNameInk = [25, 25, 25];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let server;
let browser;
const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'orrery-downloads-'));

before(async () => {
  assert.ok(fs.existsSync(path.join(webDir, 'orrery-drift.wasm')), `no page built in ${webDir}`);
  server = await serve(webDir);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.close();
  fs.rmSync(downloads, { recursive: true, force: true });
});

const summary = (page) => page.evaluate(() => window.orrery.summary());

async function frames(page, count) {
  const start = (await summary(page)).frame;
  await page.waitForFunction((target) => window.orrery.summary().frame >= target, { timeout: 60000 }, start + count);
}

// Decodes two PNG files in the page and compares them where the second
// shows star names: their sizes, how many such pixels it has and how many
// of them the first one shows alike.
const compareInk = (page, picture, shown) =>
  page.evaluate(
    async (a, b, ink, tolerance) => {
      const decode = async (b64) => {
        const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
        const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
        const g = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
        g.drawImage(bitmap, 0, 0);
        return g.getImageData(0, 0, bitmap.width, bitmap.height);
      };
      const [p, s] = [await decode(a), await decode(b)];
      const isInk = (d, i) => [0, 1, 2].every((c) => Math.abs(d.data[i + c] - ink[c]) <= tolerance);
      let inked = 0;
      let alike = 0;
      for (let y = 0; y < Math.min(p.height, s.height); y += 1)
        for (let x = 0; x < Math.min(p.width, s.width); x += 1) {
          // The craft at the centre moves its wings from frame to frame.
          if (Math.abs(x - s.width / 2) < 80 && Math.abs(y - s.height / 2) < 80) continue;
          if (!isInk(s, (y * s.width + x) * 4)) continue;
          inked += 1;
          if (isInk(p, (y * p.width + x) * 4)) alike += 1;
        }
      return { size: [p.width, p.height], inked, alike };
    },
    Buffer.from(picture).toString('base64'),
    Buffer.from(shown).toString('base64'),
    kStarNameInk,
    50,
  );

// Waits for one whole file in the folder; returns its name.
async function downloaded(folder) {
  const end = Date.now() + 20000;
  while (Date.now() < end) {
    const done = fs.readdirSync(folder).filter((f) => !f.endsWith('.crdownload'));
    if (done.length > 0) return done;
    await sleep(50);
  }
  return [];
}

describe('screenshots in the browser', () => {
  test('releasing F12 or Print downloads the frame on screen as a PNG of the canvas size', async () => {
    const page = await browser.newPage();
    await page.setViewport({ width: 1024, height: 768 });
    const problems = [];
    page.on('console', (m) => {
      if (m.type() === 'error' || m.type() === 'warn') problems.push(`console ${m.type()}: ${m.text()}`);
    });
    page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
    await page.goto(`${server.url}/?seed=${kSeed}`);
    await page.waitForFunction(() => window.orrery && window.orrery.firstFrameMs !== null, { timeout: 60000 });
    // The pointer on the craft: it stays where it is, and so does the galaxy.
    await page.mouse.move(512, 384);
    await frames(page, 30);
    // The start note's dark panel is the page's, not the canvas's.
    await page.evaluate(() => document.getElementById('start').classList.add('gone'));
    const client = await page.createCDPSession();

    for (const key of ['F12', 'PrintScreen']) {
      const folder = fs.mkdtempSync(path.join(downloads, `${key}-`));
      await client.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
      const before = await summary(page);
      await page.keyboard.press(key);
      const files = await downloaded(folder);
      assert.equal(files.length, 1, `${key}: one download, not ${files.join(', ')}`);
      assert.match(files[0], /^orrery-drift-\d{8}-\d{6}\.png$/, key);
      const png = fs.readFileSync(path.join(folder, files[0]));
      assert.deepEqual([...png.subarray(0, 8)], [137, 80, 78, 71, 13, 10, 26, 10], `${key}: a PNG file`);

      // The canvas's own size, and what the page shows on it: the star
      // names where the page's own screenshot has them, the right way up.
      const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
      const { size, inked, alike } = await compareInk(page, png, await page.screenshot({ type: 'png' }));
      assert.deepEqual(size, canvas, key);
      assert.ok(inked >= 20, `${key}: ${inked} pixels of star names on the page`);
      assert.ok(alike >= 0.8 * inked, `${key}: ${alike} of ${inked} pixels of star names in the picture`);

      // The game plays on; the key is one the game does not use.
      await frames(page, 10);
      const after = await summary(page);
      assert.deepEqual(after.messages, before.messages, key);
    }
    assert.deepEqual(problems, []);
    await page.close();
  });
});
