// The page's side of the game: what the module needs before it starts, and two functions for whoever
// drives the page (a test, a curious player in the console):
//
//   numpathsState()          the game's state as the headless runner dumps it (null until it runs)
//   numpathsWorldToPage(p)   a board point [x, y, z] as page coordinates {x, y} through the main camera
'use strict';

var Module = {
  canvas: document.getElementById('canvas'),
  print: function (text) { console.log(text); },
  printErr: function (text) { console.warn(text); },
  onGameReady: function () {
    gameReady = true;
    document.getElementById('status').remove();
  },
};
// The module names its exports before the wasm has arrived; they may be called only once it runs.
var gameReady = false;

window.numpathsState = function () {
  if (!gameReady) return null;
  return JSON.parse(Module.UTF8ToString(Module._numpaths_state()));
};

window.numpathsWorldToPage = function (point) {
  if (!gameReady) return null;
  const out = Module._malloc(8);
  try {
    if (!Module._numpaths_world_to_screen(point[0], point[1], point[2], out)) return null;
    const sx = Module.HEAPF32[out >> 2], sy = Module.HEAPF32[(out >> 2) + 1];
    const canvas = document.getElementById('canvas');
    const rect = canvas.getBoundingClientRect();
    // The game's screen is the canvas's device pixels with y up.
    return {
      x: rect.left + (sx * rect.width) / canvas.width,
      y: rect.top + ((canvas.height - sy) * rect.height) / canvas.height,
    };
  } finally {
    Module._free(out);
  }
};

// Pinch and double-tap zoom where the canvas is not (the margins of a long phone).
document.addEventListener('touchmove', function (e) { e.preventDefault(); }, { passive: false });
document.addEventListener('gesturestart', function (e) { e.preventDefault(); });
