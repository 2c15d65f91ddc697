// A level standing still in a phone's browser costs the browser no frames. While the idle pulse and the
// tutorial hand move, every frame runs at the display's refresh; once a tap on the start pad ends the
// pulse and nothing on the screen changes, the page asks for no refresh at all while the game goes on
// stepping on its timer, and the screen stays as it was; a turned phone is still fitted, and a finger
// drawing a path brings the refresh back with the line on the screen.
//
//   node still.test.js [build folder]
'use strict';

const assert = require('assert');
const h = require('./harness');

const log = h.logger('still test');
const FRAMES = 60; // frames watched in each state

async function loop(page) {
  return page.evaluate(() => ({ ...window.numpathsLoop(), refreshes: window.npRefreshes }));
}

// Waits until the game has run `count` more frames than `from` shows, and answers the loop then.
async function framesLater(page, from, count) {
  let now = from;
  const until = Date.now() + 60000;
  while ((now = await loop(page)).frames < from.frames + count) {
    assert(Date.now() < until, 'the game stopped stepping at frame ' + now.frames);
    await page.waitForTimeout(50);
  }
  return now;
}

async function waitLoop(page, what, test) {
  const until = Date.now() + 60000;
  for (let now; ; await page.waitForTimeout(50)) {
    now = await loop(page);
    if (test(now)) return now;
    assert(Date.now() < until, 'timed out waiting for ' + what + ': ' + JSON.stringify(now));
  }
}

// Waits until the canvas's backing store has the size [width, height].
async function canvasSized(page, size) {
  await page.waitForFunction(([w, h]) => {
    const c = document.getElementById('canvas');
    return c.width === w && c.height === h;
  }, size, { timeout: 60000 });
}

h.run('still test', async () => {
  h.checkBuild(h.defaultBuild);
  const server = await h.serve(h.defaultBuild);
  const browser = await h.launch();
  try {
    const context = await browser.newContext(h.PHONE);
    // Every display refresh the page asks for is counted.
    await context.addInitScript(() => {
      window.npRefreshes = 0;
      const ask = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (callback) => {
        window.npRefreshes++;
        return ask(callback);
      };
    });
    const page = await h.phonePage(context);
    await page.goto(server.url);
    await h.waitFor(page, 'level 1', (s) => s.scene.buildIndex === 1);
    await page.waitForTimeout(1500); // past the opening fades, the pulse under way

    const moving = await loop(page);
    const moved = await framesLater(page, moving, FRAMES);
    const asked = moved.refreshes - moving.refreshes, ran = moved.frames - moving.frames;
    log('while the pulse moves: ' + asked + ' refreshes asked in ' + ran + ' frames');
    assert(asked >= 0.9 * ran, 'a moving screen is drawn at the display\'s refresh: ' + asked + ' of ' + ran);

    // A tap on the start pad ends the pulse and the hand.
    const script = h.solution(1);
    const pad = await h.toPage(page, script, script.events[0]);
    const hand = h.fingers(page);
    await hand.begin(0, pad);
    await page.waitForTimeout(2 * h.FRAME);
    await hand.end(0, pad);
    // The mover shrinks back to its size first: a frame of that may happen to change nothing.
    await framesLater(page, await loop(page), 30);
    const still = await waitLoop(page, 'the screen to stand still', (l) => l.still);
    const before = await page.screenshot();
    await page.evaluate(() => {
      window.npCanvasPixels = () => {
        const c = document.getElementById('canvas');
        return c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      };
      window.npStill = window.npCanvasPixels();
    });
    const stood = await framesLater(page, still, FRAMES);
    log('standing still: ' + (stood.refreshes - still.refreshes) + ' refreshes asked in ' +
        (stood.frames - still.frames) + ' frames');
    assert.strictEqual(stood.refreshes, still.refreshes, 'a still screen asks for no refresh');
    assert(stood.still, 'the loop is still on its timer');
    assert(before.equals(await page.screenshot()), 'the still screen shows what it showed');

    // Turned while still: the canvas takes the new shape at the next frame and draws it whole.
    await page.setViewportSize({ width: 844, height: 390 });
    await canvasSized(page, [1688, 780]); // two device pixels a point at most
    await page.waitForFunction(() => {
      const ui = window.numpathsUI();
      return ui && ui.safeArea.right > ui.safeArea.bottom; // the game lays out a wide screen
    }, null, { timeout: 60000 });
    await page.setViewportSize(h.PHONE.viewport);
    await canvasSized(page, [780, 1688]);
    await waitLoop(page, 'the screen to stand still again', (l) => l.still);
    const changed = await page.evaluate(() => {
      const now = window.npCanvasPixels();
      let count = 0;
      for (let i = 0; i < now.length; ++i) if (Math.abs(now[i] - window.npStill[i]) > 32) ++count;
      return count;
    });
    // A redraw of the whole may shade an antialiased edge a few levels off the areas drawn before.
    assert.strictEqual(changed, 0, 'turned and back, the canvas shows what it showed (channels off: ' + changed + ')');

    // A finger drawing from the pad changes the screen: the refresh comes back and the line shows.
    const drawn = await loop(page);
    await hand.begin(0, pad);
    for (const event of script.events.slice(1, 12)) {
      await hand.move(0, await h.toPage(page, script, event));
      await page.waitForTimeout(h.FRAME);
    }
    const drawing = await waitLoop(page, 'the refresh to come back', (l) => l.refreshes > drawn.refreshes);
    log('drawing: ' + (drawing.refreshes - drawn.refreshes) + ' refreshes asked');
    assert(!(await page.screenshot()).equals(before), 'the line drawn shows on the screen');
    await hand.end(0, await h.toPage(page, script, script.events[11]));

    assert.deepStrictEqual(page.errors, [], 'the page logged errors');
    log('passed');
  } finally {
    await browser.close();
    await server.stop();
  }
});
