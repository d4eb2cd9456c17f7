// Registers the page's service worker, which keeps the game for play with no
// network and lets the browser install it to a home screen. It is registered
// once the game's first frame is drawn: installing, the worker downloads the
// page's files once more, and on a first visit over a slow network that
// would double what the game's start waits for. A page that draws no frame
// (a tab opened behind the others, a game that cannot start) registers it a
// while after it has loaded. Once the game's first frames are drawn it asks
// the worker to keep every text size in the background, so that a later
// visit with no network is sharp at any window size; asked later than that,
// the first paint and the page's load are not slowed by it.
'use strict';

if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  const kWithoutFrameMs = 10000;
  let registered = false;
  function register() {
    if (registered) return;
    registered = true;
    // Without it the page plays on as before, online.
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }
  addEventListener('orrery-first-frame', register, { once: true });
  addEventListener('load', () => setTimeout(register, kWithoutFrameMs));

  const kAfterFirstFrameMs = 2000;
  addEventListener(
    'orrery-first-frame',
    () => {
      setTimeout(() => {
        navigator.serviceWorker.ready.then((registration) => registration.active?.postMessage('keep-atlases'));
      }, kAfterFirstFrameMs);
    },
    { once: true },
  );
  navigator.serviceWorker.addEventListener('message', (event) => {
    if (event.data && event.data.atlasesKept && window.orrery) window.orrery.atlasesKept = event.data.atlasesKept;
  });
}
