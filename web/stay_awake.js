// The screen stays on while the game plays. A finger that steers touches it
// all the time, but a player who watches a replay, or lets the craft drift
// through a moment, does not, and a phone would dim and lock in the middle
// of it. The screen's lock is held while the page is shown and the game
// plays, from the player's first tap, click or key (from the start, for a
// replay, which is there to be watched); a pause, a hidden page or the end
// of the run lets the screen sleep as it otherwise would. Where the browser
// has no such lock, or refuses it (a battery saver), nothing changes.
'use strict';

(function () {
  if (!('wakeLock' in navigator)) return;
  let started = new URLSearchParams(location.search).has('replay');
  let lock = null;  // the lock while held
  let asking = false;  // a request is on its way

  function wanted() {
    const game = window.orrery;
    if (!started || !game || !game.playing || document.visibilityState !== 'visible') return false;
    // A hidden page or a lost focus pauses the game at once; the game tells
    // of a pause only at its next frame.
    return (Module._orrery_comforts() & 1) === 0;
  }

  async function update() {
    if (asking) return;
    if (lock === null && wanted()) {
      asking = true;
      let held = null;
      try {
        held = await navigator.wakeLock.request('screen');
      } catch (e) {
        // Refused: asked again at the next change of play, not at once.
      }
      asking = false;
      if (held === null) return;
      lock = held;
      // The browser lets go by itself when the page is hidden.
      held.addEventListener('release', () => {
        if (lock === held) lock = null;
      });
      // Play may have paused while the lock was on its way.
      update();
    } else if (lock !== null && !wanted()) {
      const held = lock;
      lock = null;
      held.release().catch(() => {});
    }
  }

  function begin() {
    started = true;
    update();
  }
  addEventListener('pointerdown', begin, { capture: true, passive: true });
  addEventListener('keydown', begin, { capture: true, passive: true });
  addEventListener('orrery-playing', update);
  document.addEventListener('visibilitychange', update);
})();
