// The level editor in a phone's browser, by touch: from level 1's start panel into the editor, a small
// level built with the palette and a drag on the board, checked by the solver and shared; the link
// opened in a fresh page (a browser of its own, nothing stored) plays the level at once, and a finger
// wins it there. On the first page a new fragment opens its level too, and a damaged one says why.
//
//   node editor.test.js [build folder]   (NUMPATHS_SCREENSHOTS=DIR keeps pictures of the editor)
'use strict';

const assert = require('assert');
const path = require('path');
const h = require('./harness');

const log = h.logger('editor web test');
const shots = process.env.NUMPATHS_SCREENSHOTS;
const FRAME = h.FRAME;

async function boardPoint(page, x, z) {
  const at = await page.evaluate((w) => window.numpathsWorldToPage([w[0], 0.1, w[1]]), [x, z]);
  assert(at, 'no main camera to place a board point');
  return at;
}

// A tap on a UI element by the end of its path, then a few frames for the game to hear it.
async function tap(page, name) {
  await h.tap(page, name);
  await page.waitForTimeout(6 * FRAME);
}

// A finger drawn through board points, a third of a unit a frame.
async function stroke(page, points) {
  const hand = h.fingers(page);
  await hand.begin(0, await boardPoint(page, points[0][0], points[0][1]));
  let last = points[0];
  for (const p of points.slice(1)) {
    const n = Math.max(1, Math.ceil(Math.hypot(p[0] - last[0], p[1] - last[1]) / 0.33));
    for (let k = 1; k <= n; ++k) {
      const x = last[0] + ((p[0] - last[0]) * k) / n, z = last[1] + ((p[1] - last[1]) * k) / n;
      await page.waitForTimeout(FRAME);
      await hand.move(0, await boardPoint(page, x, z));
    }
    last = p;
  }
  await page.waitForTimeout(FRAME);
  await hand.end(0, await boardPoint(page, last[0], last[1]));
}

function active(s, objectPath) {
  const o = h.object(s, objectPath);
  return !!(o && o.active);
}

function text(s, objectPath) {
  const o = s.objects.find((x) => x.active && x.path === objectPath);
  return o && o.components.TextLabel ? o.components.TextLabel.text : null;
}

const STATUS = 'Editor UI/Bottom bar/Status';

async function shoot(page, name) {
  if (!shots) return;
  await page.screenshot({ path: path.join(shots, name + '.png') });
  log('screenshot ' + name);
}

h.run('editor web test', async () => {
  h.checkBuild(h.defaultBuild);
  const server = await h.serve(h.defaultBuild);
  const url = server.url;
  const browser = await h.launch();
  try {
    // ---- Build, check and share ------------------------------------------------------------------
    const page = await h.phonePage(await browser.newContext(h.PHONE));
    await page.goto(url);
    await h.waitFor(page, 'level 1', (s) => s.scene.buildIndex === 1);
    await page.waitForTimeout(300);
    await tap(page, 'Start panel/Editor button');
    await h.waitFor(page, 'the editor', (s) => s.scene.name === 'Editor');
    log('the editor is open');

    await tap(page, 'Editor UI/Bottom bar/Palette/Add route button');
    await h.waitFor(page, 'the new route selected', (s) => active(s, 'Editor UI/Bottom bar/Route bar'));
    await tap(page, 'Editor UI/Bottom bar/Route bar/Route done button');
    await tap(page, 'Editor UI/Bottom bar/Palette/Add gate button');
    await h.waitFor(page, 'the new gate selected', (s) => active(s, 'Editor UI/Bottom bar/Gate bar'));
    await tap(page, 'Editor UI/Bottom bar/Gate bar/Gate done button');
    // The new route runs from (0, -6) to (0, 6) and the +1 gate sits between; drag the end pad a
    // unit to the right. The route's numbers are 1 and 2: the gate makes the one into the other.
    const hand = h.fingers(page);
    await hand.begin(0, await boardPoint(page, 0, 6));
    for (let k = 1; k <= 10; ++k) {
      await page.waitForTimeout(FRAME);
      await hand.move(0, await boardPoint(page, k / 10, 6));
    }
    await page.waitForTimeout(2 * FRAME);
    await hand.end(0, await boardPoint(page, 1, 6));
    await h.waitFor(page, 'the end pad selected', (s) => active(s, 'Editor UI/Bottom bar/Route bar'));
    await shoot(page, 'editor-390x844');

    await tap(page, 'Editor UI/Top bar/Check button');
    const checked = await h.waitFor(page, 'the solver\'s answer', (s) => (text(s, STATUS) || '').startsWith('Solvable'));
    log('checked: ' + text(checked, STATUS));
    await shoot(page, 'editor-checked-390x844');

    await tap(page, 'Editor UI/Top bar/Share button');
    const shared = await h.waitFor(page, 'a link', (s) => h.components(s, 'SharePanel').some((p) => p.link));
    const link = h.components(shared, 'SharePanel')[0].link;
    assert(link.startsWith(url + '#'), 'the link leads to this page, the level after #: ' + link);
    log('shared: ' + link);
    await shoot(page, 'editor-share-390x844');

    // ---- The link in a fresh browser ------------------------------------------------------------
    const player = await h.phonePage(await browser.newContext(h.PHONE));
    const requests = [];
    player.on('request', (r) => requests.push(r.url()));
    await player.goto(link);
    await h.waitFor(player, 'the shared level', (s) => s.scene.name === 'Played level');
    assert(requests.every((r) => !r.includes(link.split('#')[1])), 'the code never went to the server');
    await player.waitForTimeout(500);
    await stroke(player, [[0, -6], [1, 6]]);
    await h.waitFor(player, 'the shared level won', (s) => active(s, 'Panels/Win panel'));
    log('the shared level was won in a fresh page');

    // ---- A new fragment on the same page, and a damaged one --------------------------------------
    await page.evaluate((l) => { location.hash = l.split('#')[1]; }, link);
    await h.waitFor(page, 'the level from the new fragment', (s) => s.scene.name === 'Played level');
    await page.evaluate(() => { location.hash = 'AQRTZWVkAQAKBAocAggBChAAB'; });
    const refused = await h.waitFor(page, 'the damaged link refused', (s) =>
      s.scene.name === 'Editor' && (text(s, STATUS) || '').includes('cannot be opened'));
    log('a damaged link: ' + text(refused, STATUS));

    assert.deepStrictEqual(page.errors, [], 'the first page logged errors');
    assert.deepStrictEqual(player.errors, [], 'the second page logged errors');
    log('passed');
  } finally {
    await browser.close();
    await server.stop();
  }
});
