// The browser tests' surroundings: the built page served on a port of its
// own on 127.0.0.1, and Debian's Chromium, headless, with SwiftShader's
// WebGL and audio that may start without a gesture.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

import zlib from 'node:zlib';

import puppeteer from 'puppeteer-core';

const kTypes = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.txt': 'text/plain',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};

// Serves the folder's files (nothing above it) on a free port, those of
// other folders under the given prefixes ('/recordings/' -> a folder), and
// answers of its own under others ('/never/' -> (request, response) => ...).
// Files go gzip-compressed to a browser that takes it, as scripts/web.sh
// serves them, pictures as they are. Every path asked for is kept in `asked`.
export async function serve(folder, more = {}, handlers = {}) {
  const asked = [];
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    asked.push(name);
    for (const [prefix, handle] of Object.entries(handlers)) {
      if (name.startsWith(prefix)) return handle(request, response);
    }
    let base = folder;
    let rest = name === '/' ? 'index.html' : name;
    for (const [prefix, other] of Object.entries(more)) {
      if (name.startsWith(prefix)) [base, rest] = [other, name.slice(prefix.length)];
    }
    const file = path.join(base, rest);
    if (!file.startsWith(base + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    const type = kTypes[path.extname(file)] || 'application/octet-stream';
    if (/\bgzip\b/.test(request.headers['accept-encoding'] || '') && !type.startsWith('image/png')) {
      response.writeHead(200, { 'Content-Type': type, 'Content-Encoding': 'gzip', Vary: 'Accept-Encoding' });
      fs.createReadStream(file).pipe(zlib.createGzip()).pipe(response);
      return;
    }
    response.writeHead(200, { 'Content-Type': type });
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    asked,
    close: () => {
      server.closeAllConnections();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}

// A fresh profile each run; the flags keep Chromium off the network, which
// this machine closes, and give it software WebGL.
export async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'orrery-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: [
      '--headless=new',
      '--no-sandbox',
      '--use-gl=angle',
      '--use-angle=swiftshader',
      '--enable-unsafe-swiftshader',
      '--autoplay-policy=no-user-gesture-required',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
      '--disable-quic',
      '--window-size=1024,768',
    ],
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// The loudest sample the page's audio tap (window.orreryAudio.orreryTap, an
// analyser before the speakers) holds, over this many readings a tenth of a
// second apart.
export async function loudestSample(page, readings) {
  let loudest = 0;
  for (let i = 0; i < readings; i += 1) {
    const now = await page.evaluate(() => {
      const samples = new Float32Array(window.orreryAudio.orreryTap.fftSize);
      window.orreryAudio.orreryTap.getFloatTimeDomainData(samples);
      return Math.max(...samples.map(Math.abs));
    });
    loudest = Math.max(loudest, now);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return loudest;
}

// From the game's start its clock moves on by exactly 1000 / 60 ms with each
// frame, whatever the browser's clock does, and the page's frames hold after
// the first: from there a run follows from its seed, its input and its
// frames alone. For a page not yet opened.
export function pinClockAndHoldFirstFrame(page) {
  return page.evaluateOnNewDocument(() => {
    // The page's script has made Module by now, and the game's code comes
    // only after the page has shown itself.
    addEventListener('DOMContentLoaded', () => {
      const started = Module.onRuntimeInitialized;
      Module.onRuntimeInitialized = () => {
        Module._orrery_pin_clock();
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

// Keeps what the page asks its sound worker for in window.soundLog: [page
// time, name] for each sound asked for, [page time, null] for each answer.
// The names in unmade are answered at once as sounds that could not be
// made. For a page not yet opened.
export function watchSoundWorker(page, unmade = []) {
  return page.evaluateOnNewDocument((unmade) => {
    window.soundLog = [];
    const PageWorker = Worker;
    window.Worker = class extends PageWorker {
      constructor(url, options) {
        super(url, options);
        if (!String(url).includes('sound-worker')) return;
        const post = this.postMessage.bind(this);
        this.postMessage = (message, transfer) => {
          if (!message || !message.name) return post(message, transfer);
          window.soundLog.push([performance.now(), message.name]);
          if (!unmade.includes(message.name)) return post(message, transfer);
          const data = { id: message.id, name: message.name, samples: new Float32Array(0), rate: 44100 };
          setTimeout(() => this.dispatchEvent(new MessageEvent('message', { data })), 0);
        };
        this.addEventListener('message', () => window.soundLog.push([performance.now(), null]));
      }
    };
  }, unmade);
}
