// The page's side of the game: what the module needs before it starts, the offline copy, the back
// button, links to shared levels, the field a name is typed into, and functions for whoever drives the page (a test, a benchmark, a curious player in the
// console):
//
//   numpathsState()          the game's state as the headless runner dumps it (null until it runs)
//   numpathsWorldToPage(p)   a board point [x, y, z] as page coordinates {x, y} through the main camera
//   numpathsUI()             the screen's safe area and every shown button and label, in page
//                            coordinates: { safeArea: {left, top, right, bottom}, elements: [{path,
//                            left, top, right, bottom}] }
//   numpathsFrameTimes()     the last frames' durations in milliseconds, oldest first
//   numpathsLoop()           { frames: frames run so far, still: the last frame changed nothing on the
//                            screen, and the loop waits on a timer instead of the display's refresh }
//   numpathsAudio()          the sound's state: { state: "none" until the first touch or click, then the
//                            audio context's ("running", "suspended"...), sampleRate, blocks: how many
//                            blocks of the mix it has pulled }
'use strict';

var Module = {
  canvas: document.getElementById('canvas'),
  print: function (text) { console.log(text); },
  printErr: function (text) { console.warn(text); },
  onGameReady: function () {
    gameReady = true;
    document.getElementById('status').remove();
  },
  // One tab at a time plays: every tab of the page shares one local storage, and a second game would
  // write its stale copy of the progress over the first one's wins. The game starts once this page
  // holds the browser's lock "numpaths-store", which it keeps until it is closed; a second tab says
  // so and waits, and starts by itself when the first is closed.
  preRun: [function () {
    if (!navigator.locks) {
      console.warn('numpaths: this browser cannot tell one tab from another; play in one tab only');
      return;
    }
    Module.addRunDependency('numpaths-store');
    const hold = function () {
      document.getElementById('status').textContent = 'Loading…';
      Module.removeRunDependency('numpaths-store');
      return new Promise(function () {}); // never settles: held for the page's life
    };
    navigator.locks.request('numpaths-store', { ifAvailable: true }, function (lock) {
      if (lock) return hold();
      document.getElementById('status').textContent =
        'numpaths is open in another tab. Close it there, and the game goes on here.';
      return navigator.locks.request('numpaths-store', hold);
    });
  }],
};
// The module names its exports before the wasm has arrived; they may be called only once it runs.
var gameReady = false;

window.numpathsState = function () {
  if (!gameReady) return null;
  return JSON.parse(Module.UTF8ToString(Module._numpaths_state()));
};

// The game's screen is the canvas's device pixels with y up; the page's is CSS pixels with y down.
function toPage(x, y) {
  const canvas = document.getElementById('canvas');
  const rect = canvas.getBoundingClientRect();
  return {
    x: rect.left + (x * rect.width) / canvas.width,
    y: rect.top + ((canvas.height - y) * rect.height) / canvas.height,
  };
}

window.numpathsWorldToPage = function (point) {
  if (!gameReady) return null;
  const out = Module._malloc(8);
  try {
    if (!Module._numpaths_world_to_screen(point[0], point[1], point[2], out)) return null;
    return toPage(Module.HEAPF32[out >> 2], Module.HEAPF32[(out >> 2) + 1]);
  } finally {
    Module._free(out);
  }
};

window.numpathsAudio = function () {
  const ctx = Module.npAudioContext;
  if (!ctx) return { state: 'none', sampleRate: 0, blocks: 0 };
  return { state: ctx.state, sampleRate: ctx.sampleRate, blocks: Module.npAudioBlocks || 0 };
};

window.numpathsUI = function () {
  if (!gameReady) return null;
  const ui = JSON.parse(Module.UTF8ToString(Module._numpaths_ui()));
  const box = (r) => {
    const a = toPage(r[0], r[1] + r[3]), b = toPage(r[0] + r[2], r[1]);
    return { left: a.x, top: a.y, right: b.x, bottom: b.y };
  };
  return {
    safeArea: box(ui.safeArea),
    elements: ui.elements.map((e) => Object.assign({ path: e.path }, box(e.rect))),
  };
};

window.numpathsFrameTimes = function () {
  if (!gameReady) return [];
  const max = 1024;
  const out = Module._malloc(4 * max);
  try {
    const n = Module._numpaths_frame_times(out, max);
    return Array.from(Module.HEAPF32.subarray(out >> 2, (out >> 2) + n));
  } finally {
    Module._free(out);
  }
};

window.numpathsLoop = function () {
  if (!gameReady) return null;
  const out = Module._malloc(16);
  try {
    if (!Module._numpaths_loop(out)) return null;
    return { frames: Module.HEAPF64[out >> 3], still: Module.HEAPF64[(out >> 3) + 1] === 1 };
  } finally {
    Module._free(out);
  }
};

// ---- touch hygiene ----------------------------------------------------------------------------------
// The style sheet already takes panning, pinching and callouts away from the browser; these cover the
// browsers that still zoom on a double tap or a gesture, or select and offer a menu on a long press.
for (const type of ['touchmove', 'gesturestart', 'gesturechange', 'dblclick', 'contextmenu', 'selectstart']) {
  document.addEventListener(type, function (e) { e.preventDefault(); }, { passive: false });
}
// More than one finger on the page is never a zoom.
document.addEventListener('touchstart', function (e) {
  if (e.touches.length > 1) e.preventDefault();
}, { passive: false });

// ---- the back button ----------------------------------------------------------------------------------
// A phone's back button (or gesture) pauses a level in play instead of leaving the game: one history
// entry of our own stands in front of the page, and comes back each time back pauses. While the game
// is paused already, or outside a level, back leaves as it always does.
if (!(history.state && history.state.numpaths)) history.pushState({ numpaths: true }, ''); // once, not per reload
let shownHash = location.hash;
window.addEventListener('popstate', function () {
  // A new fragment (a link to a shared level) is an entry of its own, not the back button: hashchange
  // opens its level.
  if (location.hash !== shownHash) {
    shownHash = location.hash;
    return;
  }
  if (gameReady && Module._numpaths_interrupt()) history.pushState({ numpaths: true }, '');
  else history.back();
});

// ---- the offline copy ------------------------------------------------------------------------------
// The service worker keeps the whole build for play without a connection. A new build is fetched in
// the background and starts at the next launch, never in the middle of a level.
// The browser looks for one on its own only now and then: the game asks at each launch and each time
// the player comes back to it.
if ('serviceWorker' in navigator && window.isSecureContext) {
  window.addEventListener('load', function () {
    navigator.serviceWorker.register('sw.js').then(function (registration) {
      const check = function () {
        registration.update().catch(function () {}); // offline: the copy at hand plays on
      };
      if (registration.active) check();
      document.addEventListener('visibilitychange', function () {
        if (document.visibilityState === 'visible') check();
      });
    }).catch(function (e) {
      console.warn('numpaths: no offline copy: ' + e);
    });
  });
}

// A link to a shared level carries it after '#', which the browser keeps to itself. The game reads it
// when it starts; a new fragment on the same page opens that level too.
window.addEventListener('hashchange', function () {
  if (gameReady && location.hash.length > 1)
    Module.ccall('numpaths_open_link', null, ['string'], [location.hash.substring(1)]);
});

// While the game asks for a name, a field of the page's own takes the typing, so that a phone shows its
// keyboard; the game draws the text itself, so the field stays out of sight.
Module.npTextEntry = function (open, text, maxBytes) {
  let field = document.getElementById('text-entry');
  if (!field) {
    field = document.createElement('input');
    field.id = 'text-entry';
    field.type = 'text';
    field.autocomplete = 'off';
    field.setAttribute('aria-label', 'Name');
    field.style.cssText = 'position:fixed;left:10%;top:22%;width:80%;height:48px;font-size:16px;' +
      'opacity:0;border:0;z-index:2';
    const send = function (done) {
      Module.ccall('numpaths_text_entry', null, ['string', 'number'], [field.value, done]);
    };
    field.addEventListener('input', function () { send(0); });
    field.addEventListener('keydown', function (e) {
      if (e.key === 'Enter') { e.preventDefault(); send(1); }
      if (e.key === 'Escape') { e.preventDefault(); send(2); }
    });
    document.body.appendChild(field);
  }
  if (open) {
    field.maxLength = maxBytes;
    field.value = text;
    field.style.display = 'block';
    field.focus();
    field.setSelectionRange(text.length, text.length);
  } else {
    field.blur();
    field.style.display = 'none';
  }
};

// Pinch and double-tap zoom where the canvas is not (the margins of a long phone).
document.addEventListener('touchmove', function (e) { e.preventDefault(); }, { passive: false });
document.addEventListener('gesturestart', function (e) { e.preventDefault(); });
