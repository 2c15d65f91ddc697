// The hint in a phone's browser: on a level of three routes, the first touch starts the level and shows
// the hint button; a tap on it draws the first route's path as a ghost line, free; the next tap, with no
// coins stored, says what a hint costs and takes nothing; the level is then won by its solution.
//
//   node hint.test.js [build folder]   (NUMPATHS_SCREENSHOT=FILE.png keeps a picture of the ghost line)
'use strict';

const assert = require('assert');
const h = require('./harness');

const log = h.logger('hint test');
const LEVEL = 82;

h.run('hint test', async () => {
  h.checkBuild(h.defaultBuild);
  const server = await h.serve(h.defaultBuild);
  const browser = await h.launch();
  try {
    const context = await browser.newContext(h.PHONE);
    const page = await h.phonePage(context);
    await page.goto(server.url);
    // The progress record says the levels before this one were won.
    await page.evaluate((level) => {
      localStorage.clear();
      localStorage.setItem('numpaths:FirstLaunch', 'i:1');
      localStorage.setItem('numpaths:GameData (GameData)',
                           's:' + JSON.stringify({ fakeLevelIndex: level - 1, realLevelIndex: level - 1 }));
    }, LEVEL);
    await page.goto(server.url);
    await h.waitFor(page, 'level ' + LEVEL, (s) => s.scene.buildIndex === LEVEL);
    await page.waitForTimeout(500);
    const hintsOf = (s) => h.components(s, 'HintButton')[0];
    assert(!h.object(await h.state(page), 'Panels/Game panel/Hint button').active, 'no hint before the start');

    // The first touch, on the board away from every pad, starts the level.
    const hand = h.fingers(page);
    await hand.begin(0, { x: 195, y: 420 });
    await page.waitForTimeout(2 * h.FRAME);
    await hand.end(0, { x: 195, y: 420 });
    await h.waitFor(page, 'the hint button', (s) => h.object(s, 'Panels/Game panel/Hint button').active);

    await h.tap(page, 'Hint button');
    const shown = await h.waitFor(page, 'the ghost line', (s) => {
      const line = s.objects.find((o) => o.path === 'Hint line');
      return hintsOf(s).hintsShown === 1 && line && line.active;
    });
    log('the first hint is free and took ' + hintsOf(shown).solveMilliseconds.toFixed(1) + ' ms to work out');
    assert.strictEqual(shown.prefs.COIN_COUNT || 0, 0, 'nothing paid');
    await page.waitForTimeout(400);
    if (process.env.NUMPATHS_SCREENSHOT) await page.screenshot({ path: process.env.NUMPATHS_SCREENSHOT });

    await h.tap(page, 'Hint button');
    const told = await h.waitFor(page, 'the price said', (s) => h.object(s, 'Panels/Game panel/Hint message').active);
    assert.strictEqual(hintsOf(told).hintsShown, 1, 'no second hint without the coins');
    log('the second, without coins: "' + h.object(told, 'Panels/Game panel/Hint message/Text').components.TextLabel.text + '"');

    await h.playLevel(page, LEVEL, { log });
    assert.deepStrictEqual(page.errors, [], 'the page logged errors');
    log('passed');
  } finally {
    await browser.close();
    await server.stop();
  }
});
