// Lighthouse on the page, as the web measures it: the page served from this
// machine (gzip-compressed, as scripts/web.sh serves it), Lighthouse's
// mobile profile (a mid-range phone on a slow 4G network, its processor
// four times slower, simulated), in Debian's Chromium with the tests'
// software WebGL. Prints the performance, accessibility and best-practices
// scores of each run with the metrics behind the performance score, then
// the lowest and the median of each score.
//
// With --cores LIST, Lighthouse and its Chromium run on those processor
// cores alone (taskset's list, 0,1 for a two-core machine's figures on a
// larger one), and the server that stands for the network on the others.
//
// node bench/web/lighthouse.mjs [--runs N] [--cores LIST] [page folder]
// (after scripts/web.sh --build-only, npm ci in tests/web and in bench/web)
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { serve } from '../../tests/web/harness.mjs';
import { commandLine } from './command_line.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const { option, rest: args } = commandLine();
const runs = Number(option('--runs', 5));
const cores = option('--cores', null);
const webDir = args[0] || path.join(root, 'build-web/bin');
const lighthouse = path.join(here, 'node_modules/.bin/lighthouse');
if (!fs.existsSync(lighthouse)) {
  console.error('no Lighthouse: run npm ci in bench/web first');
  process.exit(2);
}

const flags = [
  '--headless=new',
  '--use-gl=angle',
  '--use-angle=swiftshader',
  '--enable-unsafe-swiftshader',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-quic',
];
// Chromium will not start as root without it; nobody else needs it.
if (process.getuid?.() === 0) flags.push('--no-sandbox');
const kinds = ['performance', 'accessibility', 'best-practices'];
const metrics = [
  ['FCP', 'first-contentful-paint'],
  ['LCP', 'largest-contentful-paint'],
  ['TBT', 'total-blocking-time'],
  ['SI', 'speed-index'],
  ['CLS', 'cumulative-layout-shift'],
];

const server = await serve(webDir);
const out = fs.mkdtempSync(path.join(os.tmpdir(), 'orrery-lighthouse-'));
const scores = Object.fromEntries(kinds.map((k) => [k, []]));
try {
  for (let run = 1; run <= runs; run += 1) {
    const report = path.join(out, `run-${run}.json`);
    const command = [
      lighthouse,
      `${server.url}/`,
      '--quiet',
      `--only-categories=${kinds.join(',')}`,
      '--output=json',
      `--output-path=${report}`,
      `--chrome-flags=${flags.join(' ')}`,
    ];
    if (cores) command.unshift('taskset', '-c', cores);
    // Not a synchronous call: this process serves the page meanwhile.
    await promisify(execFile)(command[0], command.slice(1), {
      env: { ...process.env, CHROME_PATH: process.env.CHROMIUM || '/usr/bin/chromium' },
    });
    const result = JSON.parse(fs.readFileSync(report, 'utf8'));
    const line = kinds.map((k) => {
      const score = Math.round(result.categories[k].score * 100);
      scores[k].push(score);
      return `${k} ${score}`;
    });
    const shown = metrics.map(([name, id]) => `${name} ${result.audits[id].displayValue}`);
    console.log(`run ${run}: ${line.join(', ')}; ${shown.join(', ')}`);
  }
} finally {
  await server.close();
  fs.rmSync(out, { recursive: true, force: true });
}
const median = (list) => [...list].sort((a, b) => a - b)[list.length >> 1];
console.log(kinds.map((k) => `${k}: lowest ${Math.min(...scores[k])}, median ${median(scores[k])}`).join('; '));
