// The page around the game (the game lays its canvas out itself): the
// address's ?seed=N handed on as --seed N and ?replay=URL as a recording to
// replay, "click to start" for the sound (browsers start audio only after a
// gesture; the game runs behind it), and what the tests read: the time to
// the first frame, the game's summary and a replay's end.
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const start = document.getElementById('start');
  const params = new URLSearchParams(location.search);
  const args = [];
  if (/^\d+$/.test(params.get('seed') || '')) args.push('--seed', params.get('seed'));
  const replay = params.get('replay');
  const preRun = [];
  if (replay) {
    // The recording goes into the game's file system before it starts.
    args.push('--replay', '/replay.txt');
    preRun.push(() => {
      addRunDependency('replay');
      fetch(replay)
        .then((response) => (response.ok ? response.text() : Promise.reject(new Error(response.statusText))))
        .then((text) => FS.writeFile('/replay.txt', text))
        .catch((e) => console.error(`the recording ${replay} did not load: ${e.message}`))
        .finally(() => removeRunDependency('replay'));
    });
  }

  // The game's own audio context resumes at the first key or button press;
  // the notice goes with the first click.
  function begin() {
    start.classList.add('gone');
    canvas.focus();
  }
  start.addEventListener('mousedown', begin);
  canvas.addEventListener('mousedown', begin);

  window.orrery = {
    firstFrameMs: null,  // from the start of loading to the first frame drawn
    runtimeReadyMs: null,  // ... to the code compiled and the data loaded, before the game starts
    replay: null,  // when a replay has ended: its summary, the recording's, and any problem
    running: false,  // the game's code is ready for the page's calls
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
    firstFrame() { window.orrery.firstFrameMs = performance.now(); },
    replayEnded(summary, expected, problem) { window.orrery.replay = { summary, expected, problem }; },
    print(text) { console.log(text); },
    printErr(text) {
      // The kit's notices are not errors.
      if (text.startsWith('[notice]')) console.log(text);
      else console.error(text);
    },
  };
})();
