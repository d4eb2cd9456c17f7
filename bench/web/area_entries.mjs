// The page's frames around Area entries: flies the craft into ten Areas in
// headless Chromium (a star, then one of its suns back to the galaxy, and so
// on) and prints the longest frame interval within a second of each entry,
// and the median frame. Entering an Area loads and starts its sounds, the
// moment the page once stalled for.
//
// It gives the same measure at moments of the flight between Areas too, so
// an entry's own hitch can be told from the long frames the machine makes
// anyway (software WebGL on a few cores drops a frame now and then).
//
// The benchmark steers by reading every Body from the game's summary, which
// takes the page's thread tens of milliseconds, more than a frame: the
// frames it holds up are the benchmark's own, not a player's, and the
// longest frames are given both without them and with them.
//
// With --trace FILE it also writes a Chromium performance trace of the flight
// (the page's, the GPU process's and the workers' threads), each Area entry
// marked "area-entry", for Chrome's or Perfetto's trace viewer.
//
// node bench/web/area_entries.mjs [--trace FILE] [page folder] [entries]
// (after scripts/web.sh --build-only and npm ci in tests/web)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchBrowser, serve } from '../../tests/web/harness.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const args = process.argv.slice(2);
const traceAt = args.indexOf('--trace');
const traceFile = traceAt >= 0 ? args.splice(traceAt, 2)[1] : null;
const webDir = args[0] || path.join(root, 'build-web/bin');
const wanted = Number(args[1] || 10);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const server = await serve(webDir);
const browser = await launchBrowser();
const page = await browser.newPage();
await page.setViewport({ width: 1024, height: 768 });
// Every animation frame's time, and the Area the game was in.
await page.evaluateOnNewDocument(() => {
  window.frameLog = [];
  const tick = (t) => {
    if (window.orrery && window.orrery.firstFrameMs !== null) {
      const s = window.orrery.summary();
      const area = `${s.inGalaxy} ${s.area.seed}`;
      const last = window.frameLog[window.frameLog.length - 1];
      if (last && last[1] !== area) performance.mark('area-entry');
      window.frameLog.push([t, area]);
    }
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
});
await page.goto(`${server.url}/?seed=7`);
await page.waitForFunction(() => window.orrery && window.orrery.firstFrameMs !== null, { timeout: 60000 });
await page.mouse.click(512, 650);
if (traceFile) {
  await page.tracing.start({
    categories: ['toplevel', 'devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8', 'blink',
      'blink.user_timing', 'gpu', 'cc', 'viz', 'webaudio', 'disabled-by-default-v8.gc'],
  });
}

const queries = [];  // when the benchmark read the summary, in the page's time
let entries = 0;
let area = null;
const limit = Date.now() + wanted * 40000;
while (entries < wanted && Date.now() < limit) {
  const [from, to, s] = await page.evaluate(() => {
    const start = performance.now();
    const summary = window.orrery.summary(true);
    return [start, performance.now(), summary];
  });
  queries.push([from, to]);
  const now = `${s.inGalaxy} ${s.area.seed}`;
  if (area !== null && now !== area) entries += 1;
  area = now;
  const craft = s.bodies[0].pos;
  const targets = s.inGalaxy
    ? s.bodies.filter((b) => b.team === -2 && b.name.trim() !== '' && !b.gate && !s.exploredStars.includes(b.index))
    : s.bodies.filter((b) => b.sunMark);
  if (targets.length === 0) break;
  const distance = (b) => Math.hypot(b.pos[0] - craft[0], b.pos[1] - craft[1]);
  const nearest = targets.reduce((a, b) => (distance(a) < distance(b) ? a : b));
  const d = Math.max(1, distance(nearest));
  await page.mouse.move(512 + ((nearest.pos[0] - craft[0]) / d) * 200, 384 + ((nearest.pos[1] - craft[1]) / d) * 200);
  await sleep(150);
}
await sleep(1000);
const log = await page.evaluate(() => window.frameLog);
if (traceFile) fs.writeFileSync(traceFile, Buffer.from(await page.tracing.stop()));
// [length, end, whether the Area changed, whether the benchmark's query ran in it]
const intervals = log.slice(1).map((f, i) => [
  f[0] - log[i][0],
  f[0],
  f[1] !== log[i][1],
  queries.some(([from, to]) => from < f[0] && to > log[i][0]),
]);
// The longest frame within a second of a moment, leaving out or counting the
// frames a query of the benchmark's held up.
const longestNear = (t, counted) =>
  Math.max(0, ...intervals.filter((f) => Math.abs(f[1] - t) <= 1000 && counted(f)).map((f) => f[0]));
const entryTimes = intervals.filter((f) => f[2]).map((f) => f[1]);
// The same measure in the flight between Areas, at moments two seconds apart
// and two seconds or more from any entry: what the machine's frames do
// anyway, to tell an entry's own hitch from them.
const calm = [];
for (let t = intervals[0][1] + 1000; t < intervals[intervals.length - 1][1] - 1000; t += 2000) {
  if (entryTimes.every((e) => Math.abs(e - t) >= 2000)) calm.push(t);
}
const sorted = intervals.map((f) => f[0]).sort((a, b) => a - b);
const show = (list) => list.map((m) => m.toFixed(0)).join(' ');
const player = entryTimes.map((t) => longestNear(t, (f) => !f[3]));
console.log(`${player.length} Area entries; the longest frame within a second of each (ms):`);
console.log(`${show(player)} (worst ${Math.max(...player).toFixed(0)})`);
console.log(
  `counting the frames the benchmark's own summary queries held up: ${show(entryTimes.map((t) => longestNear(t, () => true)))}`,
);
const between = calm.map((t) => longestNear(t, (f) => !f[3])).sort((a, b) => a - b);
if (between.length > 0) {
  console.log(
    `between Areas, the same at ${between.length} moments: median ${between[between.length >> 1].toFixed(0)}, ` +
      `worst ${between[between.length - 1].toFixed(0)}; ${show(between)}`,
  );
}
console.log(
  `median frame ${sorted[sorted.length >> 1].toFixed(1)} ms over ${sorted.length} frames, ` +
    `${intervals.filter((f) => f[3]).length} of them with a query`,
);
await browser.close();
await server.close();
