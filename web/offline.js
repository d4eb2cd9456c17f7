// Registers the page's service worker, which keeps the game for play with no
// network and lets the browser install it to a home screen. Once the game's
// first frames are drawn it asks the worker to keep every text size in the
// background, so that a later visit with no network is sharp at any window
// size; asked later than that, the first paint and the page's load are not
// slowed by it.
'use strict';

if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  addEventListener('load', () => {
    // Without it the page plays on as before, online.
    navigator.serviceWorker.register('sw.js').catch(() => {});
  });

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
