// A phone's first visit over a slow link: the page in headless Chromium
// emulating a phone (390 x 844 at 3 device pixels each, touch), from a fresh
// profile each run (nothing cached, no service worker yet), served through a
// link every request shares, as a phone's network is shared by everything
// the page and its service worker fetch: each request waits a round trip,
// then its gzipped body goes out in 8 KB slices at the link's rate, slices
// of requests under way taking turns. Prints the time from the start of
// loading to the game's first frame, and the bytes the link carried by then.
//
// node bench/web/first_visit.mjs [--runs N] [--rate KBPS] [--rtt MS] [page folder]
// (after scripts/web.sh --build-only and npm ci in tests/web); by default 3
// runs at 200 KB/s and 150 ms, near Lighthouse's slow 4G.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

import { launchBrowser } from '../../tests/web/harness.mjs';
import { commandLine } from './command_line.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const { option, rest: args } = commandLine();
const runs = Number(option('--runs', 3));
const bytesPerMs = Number(option('--rate', 200));  // KB/s is bytes per ms
const rttMs = Number(option('--rtt', 150));
const webDir = path.resolve(args[0] || path.join(root, 'build-web/bin'));
const kSlice = 8192;
const kTypes = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The page's folder behind the link; sent counts the bytes it has carried.
function slowServer() {
  let linkFreeAt = 0;
  const link = { sent: 0 };
  const server = http.createServer(async (request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(webDir, name === '/' ? 'index.html' : name);
    await sleep(rttMs);
    if (!file.startsWith(webDir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    // As a static host answers: a file not changed since the asker's copy
    // is not sent again.
    const modified = new Date(Math.floor(fs.statSync(file).mtimeMs / 1000) * 1000);
    const since = Date.parse(request.headers['if-modified-since'] || '');
    if (!Number.isNaN(since) && modified.getTime() <= since) {
      response.writeHead(304).end();
      return;
    }
    const type = kTypes[path.extname(file)] || 'application/octet-stream';
    const packed = type !== 'image/png';
    const body = packed ? zlib.gzipSync(fs.readFileSync(file)) : fs.readFileSync(file);
    response.writeHead(200, {
      'Content-Type': type,
      'Content-Length': body.length,
      'Last-Modified': modified.toUTCString(),
      ...(packed ? { 'Content-Encoding': 'gzip' } : {}),
    });
    for (let at = 0; at < body.length && !response.destroyed; at += kSlice) {
      const slice = body.subarray(at, at + kSlice);
      const now = Date.now();
      linkFreeAt = Math.max(linkFreeAt, now) + slice.length / bytesPerMs;
      await sleep(linkFreeAt - now);
      response.write(slice);
      link.sent += slice.length;
    }
    response.end();
  });
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () =>
      resolve({
        url: `http://127.0.0.1:${server.address().port}`,
        link,
        close: () => {
          server.closeAllConnections();
          server.close();
        },
      }),
    ),
  );
}

const firstFrames = [];
for (let run = 1; run <= runs; run += 1) {
  const server = await slowServer();
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    await page.goto(`${server.url}/?seed=7`);
    await page.waitForFunction(() => window.orrery && window.orrery.firstFrameMs !== null, { timeout: 300000 });
    const firstFrameMs = await page.evaluate(() => window.orrery.firstFrameMs);
    const sentKb = server.link.sent / 1024;
    firstFrames.push(firstFrameMs);
    // Then the service worker installs, keeping the page's files.
    await page.evaluate(() => navigator.serviceWorker.ready);
    const installedKb = server.link.sent / 1024;
    console.log(
      `run ${run}: first frame ${firstFrameMs.toFixed(0)} ms; ${sentKb.toFixed(0)} KB over the link by then, ` +
        `${installedKb.toFixed(0)} KB once the service worker is installed`,
    );
  } finally {
    await browser.close();
    server.close();
  }
}
firstFrames.sort((a, b) => a - b);
console.log(`first frame: median ${firstFrames[Math.floor(runs / 2)].toFixed(0)} ms, best ${firstFrames[0].toFixed(0)} ms`);
