// End to end in a phone's browser: serves the browser build, opens it in Debian's chromium as a phone
// with a touch screen, plays level 1 and level 2 by touch with their solutions, sees each won through
// the game's own state dump, reloads, and finds the progress kept in local storage.
//
//   node play.test.js [build folder]   (default: ../../build-web; NUMPATHS_SCREENSHOT=FILE.png keeps
//                                       a picture of level 1)
//
// A solution is an input script (assets/solutions/levelN.json): events by frame, at 60 frames a second,
// whose positions are board points ("world": [x, z]) or screen pixels. Here every pointer event becomes
// a touch of a finger, sent through the browser's own touch input.
'use strict';

const { chromium } = require('playwright-core');
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const assert = require('assert');

const root = path.resolve(__dirname, '../..');
const build = path.resolve(process.argv[2] || process.env.NUMPATHS_WEB_BUILD || path.join(root, 'build-web'));
const solutions = process.env.NUMPATHS_WEB_SOLUTIONS || path.join(root, 'assets/solutions');
const WAIT = 60000; // the longest any awaited state may take to appear
const FRAME = 1000 / 60;

function log(text) {
  console.log('web test: ' + text);
}

async function serve() {
  const port = 20000 + Math.floor(Math.random() * 20000);
  const server = spawn(path.join(root, 'scripts/serve-web'), [String(port)], {
    env: { ...process.env, NUMPATHS_WEB_BUILD: build },
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  await new Promise((resolve, reject) => {
    server.once('exit', (code) => reject(new Error('the server stopped (' + code + ')')));
    server.stdout.once('data', resolve);
  });
  const url = 'http://127.0.0.1:' + port + '/';
  for (let tries = 0; tries < 100; ++tries) {
    try {
      if ((await fetch(url)).ok) return { server, url };
    } catch (e) {
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  throw new Error('the server did not answer on ' + url);
}

async function state(page) {
  return page.evaluate(() => window.numpathsState && window.numpathsState());
}

// Waits for the state dump to satisfy `test`; fails naming `what` with the last state's scene and log.
async function waitFor(page, what, test) {
  const until = Date.now() + WAIT;
  let last = null;
  while (Date.now() < until) {
    last = await state(page);
    if (last && test(last)) return last;
    await page.waitForTimeout(100);
  }
  const scene = last ? JSON.stringify(last.scene) : 'no state';
  const tail = last ? last.log.slice(-5).map((e) => e.level + ': ' + e.text).join('\n  ') : '';
  throw new Error('timed out waiting for ' + what + ' (scene ' + scene + ')\n  ' + tail);
}

function components(s, type) {
  return s.objects.filter((o) => o.active && o.components[type]).map((o) => o.components[type]);
}
function completions(s) {
  return s.analytics.filter((e) => e.status === 'Complete').length;
}
function won(s, before) {
  return components(s, 'GameManager').some((g) => g.isGameCompleted) || completions(s) > before;
}

// A script position in page coordinates: board points through the main camera of this moment.
async function toPage(page, script, event) {
  const p = event.touch || event;
  if (p.world) {
    const at = await page.evaluate((w) => window.numpathsWorldToPage([w[0], 0.1, w[1]]), p.world);
    assert(at, 'no main camera to project ' + JSON.stringify(p.world));
    return at;
  }
  const [w, h] = script.screen || [540, 960];
  return page.evaluate(
    ([x, y, w, h]) => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { x: r.left + (x / w) * r.width, y: r.top + (1 - y / h) * r.height };
    },
    [p.x, p.y, w, h]
  );
}

// Plays an input script by touch: the pointer is finger 0, scripted touches keep their ids.
async function play(page, cdp, script) {
  const down = new Map(); // finger id -> page point
  const send = (type) =>
    cdp.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: [...down].map(([id, p]) => ({ id, x: p.x, y: p.y })),
    });
  const start = Date.now();
  for (const event of script.events) {
    const due = start + (event.frame - 1) * FRAME;
    if (due > Date.now()) await page.waitForTimeout(due - Date.now());
    if (event.key) continue; // a phone has no keys
    const id = event.touch ? event.touch.id : 0;
    const kind = event.touch ? event.touch.phase : { down: 'began', move: 'moved', up: 'ended' }[event.pointer];
    const at = await toPage(page, script, event);
    if (kind === 'began') {
      down.set(id, at);
      await send('touchStart');
    } else if (kind === 'moved' || kind === 'stationary') {
      if (!down.has(id)) continue;
      down.set(id, at);
      await send('touchMove');
    } else {
      if (!down.has(id)) continue;
      down.set(id, at);
      await send('touchMove');
      down.delete(id);
      await send(kind === 'cancelled' ? 'touchCancel' : 'touchEnd');
    }
  }
}

async function playLevel(page, cdp, level, screenshot) {
  const file = path.join(solutions, 'level' + level + '.json');
  const script = JSON.parse(fs.readFileSync(file, 'utf8'));
  const ready = await waitFor(page, 'level ' + level, (s) => s.scene.buildIndex === level);
  log('level ' + level + ' is on screen: ' + ready.scene.name);
  const inputs = ready.objects.filter((o) => o.components.InputSystem);
  assert(
    inputs.length > 0 && inputs.every((o) => o.components.InputSystem.touchControls === true),
    'a phone is a touch platform from its first scene on'
  );
  await page.waitForTimeout(500); // the level's opening tweens, as a player would see them
  if (screenshot) {
    await page.screenshot({ path: screenshot });
    log('screenshot of level ' + level + ': ' + screenshot);
  }
  const before = completions(await state(page));
  await play(page, cdp, script);
  const end = await waitFor(page, 'level ' + level + ' to be won', (s) => won(s, before));
  log('level ' + level + ' won; preferences: ' + JSON.stringify(end.prefs));
  return end;
}

async function main() {
  for (const f of ['index.html', 'numpaths.js', 'numpaths.wasm']) {
    assert(fs.existsSync(path.join(build, f)), 'no ' + f + ' in ' + build + ': run scripts/build-web');
  }
  const { server, url } = await serve();
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--disable-gpu', '--disable-background-networking', '--disable-dev-shm-usage'],
  });
  try {
    const context = await browser.newContext({
      viewport: { width: 390, height: 844 },
      deviceScaleFactor: 3,
      isMobile: true,
      hasTouch: true,
    });
    const page = await context.newPage();
    const errors = [];
    const consoleLines = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('console', (m) => {
      if (m.type() === 'error') errors.push(m.text());
      consoleLines.push(m.text());
    });
    const cdp = await context.newCDPSession(page);
    await page.goto(url);
    const first = await waitFor(page, 'the game to run', (s) => s.frame > 0);
    assert.strictEqual(
      await page.evaluate(() => window.numpathsState() && true),
      true,
      'the page exposes the state dump'
    );
    log('running, ' + first.objects.length + ' objects, scene ' + JSON.stringify(first.scene));
    await waitFor(page, 'level 1', (s) => s.scene.buildIndex === 1);
    const keyWarnings = consoleLines.filter((text) => text.includes('NUMPATHS_AD_KEY'));
    assert.strictEqual(keyWarnings.length, 1, 'one start, one word on the missing ad key: ' + keyWarnings);

    await playLevel(page, cdp, 1, process.env.NUMPATHS_SCREENSHOT);
    await page.reload();
    const end = await playLevel(page, cdp, 2);
    const kept = await page.evaluate(() => Object.keys(window.localStorage).filter((k) => k.startsWith('numpaths:')));

    await page.reload();
    const after = await waitFor(page, 'the game after the reload', (s) => s.scene.buildIndex > 0);
    assert.notStrictEqual(after.scene.buildIndex, 2, 'level 2, once won, is not offered again');
    assert(kept.length > 0, 'the progress is in local storage');
    assert.deepStrictEqual(
      Object.keys(after.prefs).sort(),
      kept.map((k) => k.substring('numpaths:'.length)).sort(),
      'the store read back what local storage holds'
    );
    assert.deepStrictEqual(after.prefs, end.prefs, 'the progress after level 2 is what a reload finds');
    log('after the reload: scene ' + JSON.stringify(after.scene) + ', preferences ' + JSON.stringify(after.prefs));
    assert.deepStrictEqual(errors, [], 'the page logged errors');
    log('passed');
  } finally {
    await browser.close();
    server.kill();
  }
}

main().catch((e) => {
  console.error('web test: FAILED: ' + (e && e.stack ? e.stack : e));
  process.exit(1);
});
