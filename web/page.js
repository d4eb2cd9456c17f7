// The page around the game (the game lays its canvas out itself): the
// address's ?seed=N handed on as --seed N and ?replay=PATH as a recording to
// replay (from this page's own server only, within a time and size limit),
// "click to start" for the sound (browsers start audio only after a gesture;
// the game runs behind it), a pause when the page is hidden or loses the
// focus, one line in the page when the game cannot start, and what the tests
// read: the time to the first frame, the game's summary and a replay's end.
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const start = document.getElementById('start');
  const problem = document.getElementById('problem');
  const params = new URLSearchParams(location.search);
  const args = [];
  // The game reads it as it reads --seed: what that refuses, the page shows in one line.
  if (params.has('seed')) args.push('--seed', params.get('seed'));
  const replay = params.get('replay');
  const preRun = [];

  // The same bound the game puts on a recording file.
  const kMaxRecordingBytes = 256 * 2 ** 20;
  const kReplayTimeLimitMs = 15000;
  const kReplayFile = '/replay.txt';

  // One line in the page, as text, instead of the game.
  function showProblem(text) {
    start.classList.add('gone');
    problem.textContent = text;
    problem.hidden = false;
  }
  const shown = (text) => JSON.stringify(text.length > 80 ? `${text.slice(0, 80)}...` : text);

  // A path on this page's own server, or null: a link must not make the page
  // fetch from anywhere else on the player's behalf.
  function ownPath(text) {
    if (/^[a-z][a-z0-9+.-]*:/i.test(text) || /^[\\/][\\/]/.test(text) || /[\\\0-\x1f]/.test(text)) return null;
    try {
      const url = new URL(text, location.href);
      return url.origin === location.origin ? url : null;
    } catch {
      return null;
    }
  }

  // The body, refusing more than the bound before and while it comes.
  async function boundedText(response) {
    if (Number(response.headers.get('Content-Length') || 0) > kMaxRecordingBytes) throw new Error('too big');
    const reader = response.body.getReader();
    const parts = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > kMaxRecordingBytes) {
        reader.cancel();
        throw new Error('too big');
      }
      parts.push(value);
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return bytes;
  }

  async function loadReplay(url) {
    const limit = new AbortController();
    const timer = setTimeout(() => limit.abort(), kReplayTimeLimitMs);
    try {
      const response = await fetch(url, { signal: limit.signal, redirect: 'error', credentials: 'same-origin' });
      if (!response.ok) throw new Error(response.status === 404 ? 'not found' : `HTTP ${response.status}`);
      return await boundedText(response);
    } catch (e) {
      if (limit.signal.aborted) throw new Error(`no answer in ${kReplayTimeLimitMs / 1000} s`);
      throw e;
    } finally {
      clearTimeout(timer);
    }
  }

  if (replay !== null) {
    const url = ownPath(replay);
    if (url === null) {
      showProblem(`The recording ${shown(replay)} cannot be replayed: only a recording on this site can.`);
      // The game does not start.
      preRun.push(() => addRunDependency('replay'));
    } else {
      // The recording goes into the game's file system before it starts.
      args.push('--replay', kReplayFile);
      preRun.push(() => {
        addRunDependency('replay');
        loadReplay(url)
          .then((bytes) => {
            FS.writeFile(kReplayFile, bytes);
            removeRunDependency('replay');
          })
          .catch((e) => {
            console.error(`the recording ${shown(replay)} did not load: ${e.message}`);
            showProblem(`The recording ${shown(replay)} cannot be replayed: ${e.message}.`);
          });
      });
    }
  }

  // The game's own audio context resumes at the first key or button press;
  // the notice goes with the first click.
  function begin() {
    start.classList.add('gone');
    canvas.focus();
  }
  const ready = () => window.Module && Module.calledRun;
  // The click that starts the page also goes on from a pause that came
  // before it (a page hidden while it loaded).
  // Where the mouse is, wherever on the page: over the notice the canvas
  // hears nothing, and the game is to head where the player points once it
  // starts.
  function pointerSeen(event) {
    if (!ready() || event.pointerType === 'touch') return;
    const rect = canvas.getBoundingClientRect();
    if (rect.width <= 0 || rect.height <= 0) return;
    const across = (event.clientX - rect.left) / rect.width;
    const down = (event.clientY - rect.top) / rect.height;
    if (across >= 0 && across <= 1 && down >= 0 && down <= 1)
      Module.ccall('orrery_pointer_seen', null, ['number', 'number'], [across, down]);
  }
  addEventListener('pointermove', pointerSeen, { capture: true, passive: true });
  addEventListener('pointerdown', pointerSeen, { capture: true, passive: true });
  start.addEventListener('mousedown', () => {
    begin();
    if (ready()) Module.ccall('orrery_go_on', null, [], []);
  });
  // A hidden page pauses the game, as a minimised window does, and so does
  // one that lost the focus, unless the settings say otherwise; it goes on
  // with p, a click or a tap, never by itself.
  function left(hidden) {
    if (ready()) Module.ccall('orrery_page_left', null, ['number'], [hidden ? 1 : 0]);
  }
  document.addEventListener('visibilitychange', () => { if (document.hidden) left(true); });
  addEventListener('blur', () => left(false));
  canvas.addEventListener('mousedown', begin);

  window.orrery = {
    firstFrameMs: null,  // from the start of loading to the first frame drawn
    runtimeReadyMs: null,  // ... to the code compiled and the data loaded, before the game starts
    warmUpEndedMs: null,  // ... to the GPU warm-up's end (its answer or the time limit), if there was one
    replay: null,  // when a replay has ended: its summary, the recording's, and any problem
    running: false,  // the game's code is ready for the page's calls
    playing: false,  // the game's frames run: it has started, and is neither paused nor ended
    atlasesKept: null,  // once the service worker has kept the text sizes: { kept, of }
    // The game's summary as the headless runner writes it; with bodies,
    // every Body field by field.
    summary(bodies = false) {
      return JSON.parse(Module.ccall('orrery_summary', 'string', ['number'], [bodies ? 1 : 0]));
    },
  };

  window.Module = {
    canvas,
    arguments: args,
    preRun,
    onRuntimeInitialized() {
      window.orrery.runtimeReadyMs = performance.now();
      window.orrery.running = true;
    },
    firstFrame() {
      window.orrery.firstFrameMs = performance.now();
      dispatchEvent(new Event('orrery-first-frame'));
    },
    playing(on) {
      window.orrery.playing = on;
      dispatchEvent(new Event('orrery-playing'));
    },
    replayEnded(summary, expected, problem) { window.orrery.replay = { summary, expected, problem }; },
    // The game could not start: its one line, without the file's inner name.
    problem(text) {
      const line = text.replace(`recording "${kReplayFile}" `, '');
      showProblem(replay !== null ? `The recording ${shown(replay)} cannot be replayed: ${line}` : line);
    },
    print(text) { console.log(text); },
    printErr(text) {
      // The kit's notices are not errors.
      if (text.startsWith('[notice]')) console.log(text);
      else console.error(text);
    },
  };

  // The GPU warms up in a worker (gpu-warmup.js) while the game's code
  // comes, and the game starts once it has, or has had long enough: the
  // browser readies its side of WebGL once for the page, and the game's own
  // context then holds the page's thread for a few milliseconds instead of
  // a good part of a second. The worker stays, idle, with its context lost:
  // ending it would hold the page's thread while the browser takes its GPU
  // side down.
  const kWarmUpLimitMs = 3000;
  let warmUpWorker = null;
  function warmUpGpu() {
    if (typeof OffscreenCanvas === 'undefined' || typeof Worker === 'undefined') return;
    const warm = new Promise((resolve) => {
      warmUpWorker = new Worker('gpu-warmup.js');
      warmUpWorker.onmessage = resolve;
      warmUpWorker.onerror = resolve;
      setTimeout(resolve, kWarmUpLimitMs);
    }).then(() => {
      window.orrery.warmUpEndedMs = performance.now();
    });
    preRun.push(() => {
      addRunDependency('gpu-warm-up');
      warm.then(() => removeRunDependency('gpu-warm-up'));
    });
  }

  // The game's code and data load once the page has shown its notice, so
  // that a slow phone shows something at once: once the browser says the
  // notice is on the screen, where it tells first paints (a frame can reach
  // the screen well after it was drawn, and megabytes asked for before then
  // would compete with it), else after the frame after the first. A page
  // that paints nothing (a tab opened behind the others) loads them all the
  // same.
  let loading = false;
  function loadGame() {
    if (loading) return;
    loading = true;
    warmUpGpu();
    const script = document.createElement('script');
    script.src = 'orrery-drift.js';
    document.body.appendChild(script);
  }
  if (typeof PerformanceObserver !== 'undefined' && (PerformanceObserver.supportedEntryTypes || []).includes('paint')) {
    new PerformanceObserver((list, observer) => {
      if (!list.getEntries().some((entry) => entry.name === 'first-contentful-paint')) return;
      observer.disconnect();
      setTimeout(loadGame, 0);
    }).observe({ type: 'paint', buffered: true });
  } else {
    requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(loadGame, 0)));
  }
  setTimeout(loadGame, 1000);
})();
