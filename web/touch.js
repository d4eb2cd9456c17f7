// Play by touch: a finger on the game is the pointer (the first finger down
// steers; lifting it leaves the pointer where it was; other fingers do
// nothing), and nothing the browser does with touches (scrolling, zooming,
// selecting, swiping back) happens while playing. A tap starts the sound as
// a click does. In a corner, a quiet control for the keys a touch screen has
// none of: new game, pause, mute, full screen, and k and l.
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const start = document.getElementById('start');
  const game = () => (window.orrery && window.orrery.running ? window.Module : null);

  // ---- a finger steers ----
  let steering = null;  // the identifier of the finger that steers
  function steer(touch) {
    const rect = canvas.getBoundingClientRect();
    if (game() && rect.width > 0 && rect.height > 0) {
      const across = Math.min(Math.max((touch.clientX - rect.left) / rect.width, 0), 1);
      const down = Math.min(Math.max((touch.clientY - rect.top) / rect.height, 0), 1);
      game()._orrery_touch(across, down);
    }
  }
  function onTouch(event) {
    // The corner control takes its own taps.
    if (event.target instanceof Element && event.target.closest('#corner')) return;
    // No scrolling, zooming or navigating, no mouse events made up from the
    // touch, and none of it for the game's own mouse listeners.
    event.preventDefault();
    event.stopPropagation();
    for (const touch of event.changedTouches) {
      if (event.type === 'touchstart' && steering === null) steering = touch.identifier;
      if (touch.identifier !== steering) continue;
      if (event.type === 'touchend' || event.type === 'touchcancel') steering = null;
      else steer(touch);
    }
    if (event.type === 'touchend') tapped();
  }
  for (const type of ['touchstart', 'touchmove', 'touchend', 'touchcancel'])
    addEventListener(type, onTouch, { capture: true, passive: false });

  function tapped() {
    start.classList.add('gone');
    if (!game()) return;
    game()._orrery_go_on();
    game()._orrery_tapped();
  }

  // ---- the corner control ----
  const style = document.createElement('style');
  style.textContent = `
    #corner { position: fixed; top: max(8px, env(safe-area-inset-top)); right: max(8px, env(safe-area-inset-right));
      z-index: 2; font: 15px/1.2 sans-serif; color: #fff; text-align: right; }
    #corner button { font: inherit; color: inherit; cursor: pointer; border: 0; border-radius: 22px;
      background: rgba(0, 0, 0, 0.28); min-width: 44px; min-height: 44px; padding: 0 14px; }
    #corner > button { background: rgba(0, 0, 0, 0.6); opacity: 0.9; font-size: 20px; padding: 0; }
    #corner > button[aria-expanded="true"], #corner > button:hover { opacity: 0.9; }
    #corner ul { list-style: none; margin: 6px 0 0; padding: 0; display: flex; flex-direction: column;
      align-items: flex-end; gap: 6px; }
    #corner ul[hidden] { display: none; }
    #corner ul button { background: rgba(0, 0, 0, 0.7); }
    #corner ul button:disabled { opacity: 0.45; cursor: default; }
  `;
  document.head.appendChild(style);

  const corner = document.createElement('nav');
  corner.id = 'corner';
  corner.setAttribute('aria-label', 'Game controls');
  corner.innerHTML = `
    <button type="button" aria-expanded="false" aria-controls="corner-menu" aria-label="Controls">&#8942;</button>
    <ul id="corner-menu" hidden>
      <li><button type="button" data-key=" " data-action="new">New game</button></li>
      <li><button type="button" data-key="p" data-action="pause">Pause (p)</button></li>
      <li><button type="button" data-key="m" data-action="mute">Mute (m)</button></li>
      <li><button type="button" data-action="fullscreen">Full screen</button></li>
      <li><button type="button" data-key="k">Line up creatures (k)</button></li>
      <li><button type="button" data-key="l">Silence later music (l)</button></li>
    </ul>`;
  document.body.appendChild(corner);
  const toggle = corner.querySelector('button');
  const menu = corner.querySelector('ul');
  const newGame = corner.querySelector('[data-action="new"]');
  const fullscreen = corner.querySelector('[data-action="fullscreen"]');
  const pause = corner.querySelector('[data-action="pause"]');
  const mute = corner.querySelector('[data-action="mute"]');
  // A browser that cannot show the page full screen (an iPhone's) is offered
  // no button that does nothing.
  fullscreen.parentElement.hidden =
    typeof document.documentElement.requestFullscreen !== 'function' || document.fullscreenEnabled === false;

  // A new game is for a destroyed craft only, as the space bar is.
  function refresh() {
    const comforts = game() ? game()._orrery_comforts() : 0;
    newGame.disabled = (comforts & 4) === 0;
    pause.textContent = comforts & 1 ? 'Go on (p)' : 'Pause (p)';
    mute.textContent = comforts & 2 ? 'Sound on (m)' : 'Mute (m)';
    fullscreen.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
  }
  let refreshing = null;
  function open(on) {
    menu.hidden = !on;
    toggle.setAttribute('aria-expanded', String(on));
    clearInterval(refreshing);
    refreshing = null;
    if (on) {
      refresh();
      refreshing = setInterval(refresh, 500);
    }
  }
  toggle.addEventListener('click', () => open(menu.hidden));
  menu.addEventListener('click', (event) => {
    const button = event.target instanceof Element ? event.target.closest('button') : null;
    if (!button || button.disabled || !game()) return;
    start.classList.add('gone');
    game()._orrery_tapped();
    // Full screen is the game's own f and g.
    const key = button === fullscreen ? (document.fullscreenElement ? 'g' : 'f') : button.dataset.key;
    game()._orrery_key(key.charCodeAt(0));
    open(false);
    // Keys go to the game again, not to a focused button.
    button.blur();
    canvas.focus();
  });
  document.addEventListener('fullscreenchange', refresh);
})();
