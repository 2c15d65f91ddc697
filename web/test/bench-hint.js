// The hint in the browser build: for each level asked for (by default the eight that cost the solver
// most), the game is opened at the level in Debian's chromium as a phone, the level started and the
// hint pressed; the time the game took to work the level's answer out (the hint's solve, on the page's
// one thread) is read from the game's state. Prints one row per level and the slowest against 200 ms,
// at full speed and with the CPU slowed fourfold as on a slow phone.
//
//   node bench-hint.js [build folder] [--levels 39,51,...]   (scripts/bench-web runs it)
'use strict';

const h = require('./harness');

const log = h.logger('bench-hint');
const AIM = 200; // ms
const HARDEST = [39, 51, 50, 27, 83, 92, 100, 91]; // by the solver's nodes (scripts/level-report)

async function hintAt(page, url, level) {
  await page.evaluate((level) => {
    localStorage.clear();
    localStorage.setItem('numpaths:FirstLaunch', 'i:1');
    localStorage.setItem('numpaths:GameData (GameData)',
                         's:' + JSON.stringify({ fakeLevelIndex: level - 1, realLevelIndex: level - 1 }));
  }, level);
  await page.goto(url);
  await h.waitFor(page, 'level ' + level, (s) => s.scene.buildIndex === level);
  await page.waitForTimeout(300);
  const hand = h.fingers(page);
  await hand.begin(0, { x: 195, y: 420 });
  await page.waitForTimeout(2 * h.FRAME);
  await hand.end(0, { x: 195, y: 420 });
  await h.waitFor(page, 'the hint button', (s) => h.object(s, 'Panels/Game panel/Hint button').active);
  await h.tap(page, 'Hint button');
  const shown = await h.waitFor(page, 'the hint', (s) => h.components(s, 'HintButton')[0].hintsShown === 1);
  return h.components(shown, 'HintButton')[0].solveMilliseconds;
}

h.run('bench-hint', async () => {
  const args = process.argv.slice(2);
  const at = args.indexOf('--levels');
  const levels = at >= 0 ? args[at + 1].split(',').map(Number) : HARDEST;
  const build = args.find((a, i) => !a.startsWith('--') && i !== at + 1) || h.defaultBuild;
  h.checkBuild(build);
  const server = await h.serve(build);
  const browser = await h.launch();
  try {
    for (const slowdown of [1, 4]) {
      const context = await browser.newContext(h.PHONE);
      const page = await h.phonePage(context);
      await page.goto(server.url);
      await page.cdp.send('Emulation.setCPUThrottlingRate', { rate: slowdown });
      let slowest = 0;
      for (const level of levels) {
        const ms = await hintAt(page, server.url, level);
        slowest = Math.max(slowest, ms);
        log('level ' + level + ', CPU slowed ' + slowdown + 'x: the hint took ' + ms.toFixed(1) + ' ms');
      }
      log('slowest hint, CPU slowed ' + slowdown + 'x: ' + slowest.toFixed(1) + ' ms (aim ' + AIM + ' ms' +
          (slowdown === 1 ? ', ' + (slowest <= AIM ? 'holds' : 'DOES NOT HOLD') : ', for comparison') + ')');
      await context.close();
    }
  } finally {
    await browser.close();
    await server.stop();
  }
});
