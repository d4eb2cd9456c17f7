// The page's frames around Area entries: flies the craft into ten Areas in
// headless Chromium (a star, then one of its suns back to the galaxy, and so
// on) and prints the longest frame interval within a second of each entry,
// the sounds the page made then, and the median frame. Entering an Area
// loads and starts its sounds, the moment the page once stalled for.
//
// Steering a flight means reading every Body from the game's summary, which
// holds the page's thread for ten milliseconds or more: frames a player never
// has. So the flight is planned first, in a page of its own whose clock is
// pinned to its frames (the game then goes by its frames and input alone,
// however long the planning takes), and flown again in a fresh browser with
// the same pinned clock and the planned aims handed to the game between the
// same frames: the same flight, frame for frame, which the benchmark checks.
// Only that second flight is measured, and it reads nothing heavier than
// the short summary after each frame (under a millisecond).
//
// It gives the same measure at moments of the flight between Areas too, so
// an entry's own hitch can be told from the long frames the machine makes
// anyway (software WebGL on a few cores drops a frame now and then), from
// the flight's start on.
//
// With --trace FILE it also writes a Chromium performance trace of the
// measured flight (the page's, the GPU process's and the workers' threads),
// each Area entry marked "area-entry", for Chrome's or Perfetto's viewer.
//
// node bench/web/area_entries.mjs [--trace FILE] [page folder] [entries]
// (after scripts/web.sh --build-only and npm ci in tests/web)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchBrowser, pinClockAndHoldFirstFrame, serve, watchSoundWorker } from '../../tests/web/harness.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const args = process.argv.slice(2);
const traceAt = args.indexOf('--trace');
const traceFile = traceAt >= 0 ? args.splice(traceAt, 2)[1] : null;
const webDir = args[0] || path.join(root, 'build-web/bin');
const wanted = Number(args[1] || 10);
const kAfterLastEntry = 90;  // frames flown on after the last entry
const kFrameLimit = 1100 + wanted * 3000;
// While the intro sounds the game starts no Area's music, and so makes none:
// the flight begins once it is over, after 18 s (its length and a little
// more) at 60 frames a second, or longer where the page's frames are slower.
const kIntroFrames = 1100;

const server = await serve(webDir);

// A page of the galaxy of seed 7 whose clock is pinned from the game's start
// and whose frames hold after the first, with the page's audio started by a
// click, as a player's would be.
// The page also logs the sounds it asks its worker for, and their answers.
async function openPinned(browser) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 768 });
  await watchSoundWorker(page);
  await pinClockAndHoldFirstFrame(page);
  await page.goto(`${server.url}/?seed=7`);
  await page.waitForFunction(() => window.orrery && window.orrery.firstFrameMs !== null, { timeout: 60000 });
  // At the window's centre, where the craft is: it stays still until the
  // flight begins.
  await page.mouse.click(512, 384);
  return page;
}

// Flies the page's game after each of its frames: with a plan, hands the
// game each planned aim after the frame it was planned after; without one,
// plans, aiming every ninth frame (150 ms) from the Bodies for the nearest
// unexplored star in the galaxy and the nearest sun in a system. Ends
// kAfterLastEntry frames after the wanted entry, or at kFrameLimit.
async function fly(page, plan) {
  await page.evaluate(
    (plan, wanted, intro, after, limit) =>
      new Promise((resolve) => {
        const log = [];  // per game frame: [page time, frame, Area]
        const aims = [];  // [frame, across, down]
        const entries = [];  // the frames that showed a new Area
        const planned = plan ? new Map(plan.map(([frame, across, down]) => [frame, [across, down]])) : null;
        const aimFrom = (frame) => {
          const s = window.orrery.summary(true);
          const craft = s.bodies[0].pos;
          const targets = s.inGalaxy
            ? s.bodies.filter((b) => b.team === -2 && b.name.trim() !== '' && !b.gate && !s.exploredStars.includes(b.index))
            : s.bodies.filter((b) => b.sunMark);
          if (targets.length === 0) return null;
          const distance = (b) => Math.hypot(b.pos[0] - craft[0], b.pos[1] - craft[1]);
          const nearest = targets.reduce((a, b) => (distance(a) < distance(b) ? a : b));
          const d = Math.max(1, distance(nearest));
          const aim = [(512 + ((nearest.pos[0] - craft[0]) / d) * 200) / 1024, (384 + ((nearest.pos[1] - craft[1]) / d) * 200) / 768];
          aims.push([frame, ...aim]);
          return aim;
        };
        let area = null;
        let last = 0;
        Module.postMainLoop = () => {
          // The time of the browser's frame, as its animation frames have it.
          const now = document.timeline.currentTime;
          const s = window.orrery.summary();
          if (s.frame === last) return;  // the browser's frame came too early for the game's
          last = s.frame;
          const here = `${s.inGalaxy} ${s.area.seed}`;
          if (area !== null && here !== area) {
            entries.push(s.frame);
            performance.mark('area-entry');
          }
          area = here;
          log.push([now, s.frame, here]);
          const ended = entries.length >= wanted && s.frame >= entries[wanted - 1] + after;
          if (ended || s.frame >= limit) {
            Module.postMainLoop = null;
            Module.pauseMainLoop();
            window.flown = { log, aims, entries, end: { frame: s.frame, bodiesHash: s.bodiesHash } };
            resolve();
            return;
          }
          if (s.frame < intro) return;
          const aim = planned ? planned.get(s.frame) : s.frame % 9 === 0 ? aimFrom(s.frame) : null;
          if (aim) Module._orrery_touch(aim[0], aim[1]);
        };
        Module.resumeMainLoop();
      }),
    plan,
    wanted,
    kIntroFrames,
    kAfterLastEntry,
    kFrameLimit,
  );
  return page.evaluate(() => ({ ...window.flown, sounds: window.soundLog }));
}

// The plan, in a browser of its own: the measured flight starts as fresh.
let browser = await launchBrowser();
const planned = await fly(await openPinned(browser), null);
await browser.close();
if (planned.entries.length < wanted) {
  console.error(`the planned flight entered ${planned.entries.length} Areas of ${wanted} in ${kFrameLimit} frames`);
  process.exit(1);
}

browser = await launchBrowser();
const page = await openPinned(browser);
if (traceFile) {
  await page.tracing.start({
    categories: ['toplevel', 'devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8', 'blink',
      'blink.user_timing', 'gpu', 'cc', 'viz', 'webaudio', 'disabled-by-default-v8.gc'],
  });
}
const flown = await fly(page, planned.aims);
if (traceFile) fs.writeFileSync(traceFile, Buffer.from(await page.tracing.stop()));
await browser.close();
await server.close();
if (JSON.stringify([flown.entries, flown.end]) !== JSON.stringify([planned.entries, planned.end])) {
  console.error(`the measured flight went otherwise than the planned one: entries ${flown.entries} at the end ` +
    `${JSON.stringify(flown.end)}, planned ${planned.entries} and ${JSON.stringify(planned.end)}`);
  process.exit(1);
}

// [length, end] of each interval between two of the game's frames.
const { log } = flown;
const intervals = log.slice(1).map((f, i) => [f[0] - log[i][0], f[0]]);
const near = (list, t) => list.filter((x) => Math.abs(x[1] - t) <= 1000);
const longestNear = (t) => Math.max(0, ...near(intervals, t).map((f) => f[0]));
const entryTimes = flown.entries.map((frame) => log.find((f) => f[1] === frame)[0]);
// The sounds the worker was asked to make around each entry (the page hands
// over the ones it kept without asking).
const asked = flown.sounds.filter(([, name]) => name !== null).map(([t, name]) => [name, t]);
// The same measure in the flight between Areas, at moments two seconds apart
// and two seconds or more from any entry: what the machine's frames do
// anyway, to tell an entry's own hitch from them.
const calm = [];
const flightStart = log.find((f) => f[1] >= kIntroFrames)[0];
for (let t = flightStart + 1000; t < intervals[intervals.length - 1][1] - 1000; t += 2000) {
  if (entryTimes.every((e) => Math.abs(e - t) >= 2000)) calm.push(t);
}
const sorted = intervals.map((f) => f[0]).sort((a, b) => a - b);
const show = (list) => list.map((m) => m.toFixed(0)).join(' ');
const longest = entryTimes.map(longestNear);
console.log(`${longest.length} Area entries (frames ${flown.entries.join(' ')}); the longest frame within a second of each (ms):`);
console.log(`${show(longest)} (worst ${Math.max(...longest).toFixed(0)})`);
// Made before an entry is made ahead, while the craft flew there.
const madeWithin = (t, from, to) => asked.filter(([, at]) => at - t >= from && at - t < to).length;
console.log(
  `sounds the worker made for each, in the second after it: ${entryTimes.map((t) => madeWithin(t, 0, 1000)).join(' ')}; ` +
    `in the second before: ${entryTimes.map((t) => madeWithin(t, -1000, 0)).join(' ')}`,
);
const between = calm.map(longestNear).sort((a, b) => a - b);
if (between.length > 0) {
  console.log(
    `between Areas, the same at ${between.length} moments: median ${between[between.length >> 1].toFixed(0)}, ` +
      `worst ${between[between.length - 1].toFixed(0)}; ${show(between)}`,
  );
}
console.log(`median frame ${sorted[sorted.length >> 1].toFixed(1)} ms over ${sorted.length} frames`);
