// What a frame of the page costs the browser's processes: replays recordings
// in headless Chromium and prints the CPU time each process (all its
// threads) spent per frame the game drew, from its 30th frame to the end of
// the replay. A replay draws every recorded frame, however slowly, so the
// figures hold on a loaded machine better than frame intervals do.
//
// With software WebGL the GPU process is where a frame costs: SwiftShader's
// threads rasterise the game's drawing and the compositor's, and its main
// thread waits on them at every swap.
//
// node bench/web/gpu_cost.mjs [--runs N] [--inject FILE] [page folder] [recording ...]
// (after scripts/web.sh --build-only and npm ci in tests/web). --inject runs
// FILE's script in the page before its own, to try a change without a build.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchBrowser, serve } from '../../tests/web/harness.mjs';
import { commandLine } from './command_line.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const { option, rest: args } = commandLine();
const runs = Number(option('--runs', 3));
const inject = option('--inject', null);
const webDir = args[0] || path.join(root, 'build-web/bin');
const recordings = args.length > 1 ? args.slice(1) : ['star-system.rec', 'wander.rec'];
const kFirstFrame = 30;
const ticksPerSecond = 100;  // USER_HZ on Linux

// The process's CPU time so far, every thread counted (and those ended), in ms.
function cpuMs(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return ((Number(fields[11]) + Number(fields[12])) * 1000) / ticksPerSecond;
}

// The browser's processes by kind (gpu-process, renderer, utility, browser).
function processes(browserPid) {
  const all = fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name));
  const children = new Map();
  for (const pid of all) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const parent = stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1];
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(pid);
    } catch {
      // gone meanwhile
    }
  }
  const found = [];
  const visit = (pid) => {
    let kind = 'browser';
    try {
      const line = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const type = line.match(/--type=([a-z-]+)/);
      if (type) kind = type[1];
      if (/--utility-sub-type=([a-z.]+)/.test(line)) kind = line.match(/--utility-sub-type=([a-z]+)/)[1];
    } catch {
      return;
    }
    found.push({ pid, kind });
    for (const child of children.get(String(pid)) || []) visit(child);
  };
  visit(String(browserPid));
  return found;
}

function totals(list) {
  const byKind = {};
  for (const { pid, kind } of list) {
    try {
      byKind[kind] = (byKind[kind] || 0) + cpuMs(pid);
    } catch {
      // gone meanwhile
    }
  }
  return byKind;
}

const median = (list) => [...list].sort((a, b) => a - b)[list.length >> 1];
const server = await serve(webDir, { '/testdata/': path.join(root, 'tests/data') });
const results = {};
const load = () => fs.readFileSync('/proc/loadavg', 'utf8').split(' ')[0];
console.log(`load average ${load()} at the start`);
for (let run = 0; run < runs; run += 1) {
  for (const name of recordings) {
    const browser = await launchBrowser();
    const page = await browser.newPage();
    await page.setViewport({ width: 1024, height: 768 });
    if (inject) await page.evaluateOnNewDocument(fs.readFileSync(inject, 'utf8'));
    await page.goto(`${server.url}/?replay=testdata/${name}`);
    await page.waitForFunction(() => window.orrery && window.orrery.firstFrameMs !== null, { timeout: 120000 });
    // As a player sees it: the notice gone with the first click.
    await page.mouse.click(512, 650);
    await page.waitForFunction((n) => window.orrery.summary().frame >= n, { timeout: 120000, polling: 50 }, kFirstFrame);
    const list = processes(browser.process().pid);
    const frameAt = async () => page.evaluate(() => window.orrery.summary().frame);
    const before = totals(list);
    const firstFrame = await frameAt();
    const started = Date.now();
    await page.waitForFunction(() => window.orrery.replay !== null, { timeout: 300000, polling: 50 });
    const after = totals(list);
    const seconds = (Date.now() - started) / 1000;
    const lastFrame = JSON.parse((await page.evaluate(() => window.orrery.replay)).summary).frame;
    const frames = lastFrame - firstFrame;
    const perFrame = {};
    for (const kind of Object.keys(after)) perFrame[kind] = (after[kind] - (before[kind] || 0)) / frames;
    const shown = Object.entries(perFrame)
      .filter(([, ms]) => ms > 0)
      .map(([kind, ms]) => `${kind} ${ms.toFixed(2)}`)
      .join(', ');
    console.log(`${name}: ${frames} frames in ${seconds.toFixed(1)} s (load ${load()}); CPU ms per frame: ${shown}`);
    for (const [kind, ms] of Object.entries(perFrame)) {
      results[`${name} ${kind}`] = [...(results[`${name} ${kind}`] || []), ms];
    }
    await browser.close();
  }
}
console.log(`median of ${runs} runs, CPU ms per frame:`);
for (const name of recordings) {
  const kinds = ['gpu-process', 'renderer', 'browser'].filter((kind) => results[`${name} ${kind}`]);
  console.log(`${name}: ${kinds.map((kind) => `${kind} ${median(results[`${name} ${kind}`]).toFixed(2)}`).join(', ')}`);
}
await server.close();
