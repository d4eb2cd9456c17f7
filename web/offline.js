// Registers the page's service worker, which keeps the game for play with no
// network and lets the browser install it to a home screen.
'use strict';

if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  addEventListener('load', () => {
    // Without it the page plays on as before, online.
    navigator.serviceWorker.register('sw.js').catch(() => {});
  });
}
