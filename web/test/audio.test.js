// The game's sound and vibration in a phone's browser: before any touch there is no audio context (a
// browser lets one start only inside a user gesture); the first touch of level 1's solution makes it
// and it runs, pulling the mix; the cues of the solution come out in the state dump as on the desktop;
// and the win vibrates through navigator.vibrate (recorded here: a desktop chromium has no motor).
//
//   node audio.test.js [build folder]   (default: ../../build-web; NUMPATHS_SCREENSHOT=FILE.png keeps
//                                        a picture of the win's confetti)
'use strict';

const assert = require('assert');
const h = require('./harness');

const log = h.logger('web audio test');

// A run of draw ticks reads as one "draw", as in the desktop's test of the same solution.
function collapsed(cues) {
  const out = [];
  for (const c of cues) if (!(c === 'draw' && out[out.length - 1] === 'draw')) out.push(c);
  return out;
}

h.run('web audio test', async () => {
  h.checkBuild(h.defaultBuild);
  const server = await h.serve(h.defaultBuild);
  const browser = await h.launch();
  try {
    const context = await browser.newContext(h.PHONE);
    // The page's calls to navigator.vibrate, kept where the test can read them.
    await context.addInitScript(() => {
      window.npVibrations = [];
      navigator.vibrate = (pattern) => {
        window.npVibrations.push(Array.isArray(pattern) ? pattern : [pattern]);
        return true;
      };
    });
    const page = await h.phonePage(context);
    await page.goto(server.url);
    await h.waitFor(page, 'level 1', (s) => s.scene.buildIndex === 1);
    await page.waitForTimeout(500); // the level's opening tweens, as a player would see them
    assert.strictEqual((await page.evaluate(() => window.numpathsAudio())).state, 'none',
      'no audio context before the first touch');

    const before = h.completions(await h.state(page));
    await h.play(page, h.solution(1));
    const end = await h.waitFor(page, 'level 1 to be won', (s) => h.won(s, before) && s.audio.some((a) => a.cue === 'win'));
    if (process.env.NUMPATHS_SCREENSHOT) {
      await page.waitForTimeout(1200); // the win panel's delay, and the burst under way
      await page.screenshot({ path: process.env.NUMPATHS_SCREENSHOT });
      log('screenshot of the win: ' + process.env.NUMPATHS_SCREENSHOT);
    }
    const audio = await page.evaluate(() => window.numpathsAudio());
    log('after the first touch: ' + JSON.stringify(audio));
    assert.strictEqual(audio.state, 'running', 'the first touch starts the audio context');
    assert(audio.blocks > 0, 'the context pulls the mix');

    const cues = end.audio.map((a) => a.cue);
    log('cues: ' + cues.join(' '));
    assert.deepStrictEqual(collapsed(cues), ['draw', 'coin', 'gate_add', 'coin', 'success', 'win'],
      'the solution sounds as on the desktop');
    const vibrations = await page.evaluate(() => window.npVibrations);
    log('vibrations: ' + JSON.stringify(vibrations));
    assert.deepStrictEqual(vibrations, [[30, 70, 30, 70, 80]], 'the win vibrates, and nothing else did');
    assert.deepStrictEqual(page.errors, [], 'the page logged errors');
    log('passed');
  } finally {
    await browser.close();
    await server.stop();
  }
});
