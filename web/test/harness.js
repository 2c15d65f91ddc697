// What the browser tests and the browser benchmark share: the build served by scripts/serve-web,
// Debian's chromium as a phone with a touch screen, the game's state read through the page, and input
// scripts (assets/solutions/levelN.json) played by touch.
//
// A solution is an input script: events by frame, at 60 frames a second, whose positions are board
// points ("world": [x, z]) or screen pixels. Here every pointer event becomes a touch of finger 0, sent
// through the browser's own touch input; scripted touches keep their ids.
'use strict';

const { chromium } = require('playwright-core');
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const assert = require('assert');

const root = path.resolve(__dirname, '../..');
const defaultBuild = path.resolve(process.argv[2] || process.env.NUMPATHS_WEB_BUILD || path.join(root, 'build-web'));
const solutions = process.env.NUMPATHS_WEB_SOLUTIONS || path.join(root, 'assets/solutions');
const WAIT = 60000; // the longest any awaited state may take to appear
const FRAME = 1000 / 60;
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

function logger(name) {
  return (text) => console.log(name + ': ' + text);
}

function checkBuild(build) {
  for (const f of ['index.html', 'numpaths.js', 'numpaths.wasm', 'site.json']) {
    assert(fs.existsSync(path.join(build, f)), 'no ' + f + ' in ' + build + ': run scripts/build-web');
  }
}

// Serves `build` with scripts/serve-web on `port` (a free one by default). `lines` collects what the
// server logs, one answer a line; `stop()` ends it.
async function serve(build, port) {
  for (let tries = 0; ; ++tries) {
    const at = port || 20000 + Math.floor(Math.random() * 20000);
    const server = spawn(path.join(root, 'scripts/serve-web'), [String(at)], {
      env: { ...process.env, NUMPATHS_WEB_BUILD: build },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    const lines = [];
    let errors = '';
    server.stderr.on('data', (d) => (errors += d));
    const started = await new Promise((resolve) => {
      let buffer = '';
      server.stdout.on('data', (d) => {
        buffer += d;
        const parts = buffer.split('\n');
        buffer = parts.pop();
        for (const line of parts) {
          if (line.startsWith('serve-web: http')) resolve(true);
          else lines.push(line);
        }
      });
      server.once('exit', () => resolve(false));
    });
    if (!started) {
      if (!port && tries < 5 && /in use/.test(errors)) continue;
      throw new Error('the server did not start: ' + errors.trim());
    }
    const url = 'http://127.0.0.1:' + at + '/';
    const stop = () =>
      new Promise((resolve) => {
        if (server.exitCode !== null) return resolve();
        server.once('exit', resolve);
        server.kill();
      });
    return { url, port: at, lines, stop };
  }
}

// Bytes the server sent for the answers logged since `from`: bodies and headers apart.
function sent(lines, from = 0) {
  let body = 0, headers = 0;
  for (const line of lines.slice(from)) {
    const b = /body=(\d+)/.exec(line), h = /headers=(\d+)/.exec(line);
    if (b) body += Number(b[1]);
    if (h) headers += Number(h[1]);
  }
  return { body, headers, answers: lines.slice(from) };
}

async function launch() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--disable-gpu', '--disable-background-networking', '--disable-dev-shm-usage'],
  });
}

// A page of a phone's browser that remembers what it logged (`lines`), errors apart (`errors`).
async function phonePage(context) {
  const page = await context.newPage();
  page.errors = [];
  page.lines = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  page.on('console', (m) => {
    if (m.type() === 'error') page.errors.push(m.text());
    page.lines.push(m.text());
  });
  page.cdp = await context.newCDPSession(page);
  return page;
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
function object(s, objectPath) {
  return s.objects.find((o) => o.path === objectPath);
}
function completions(s) {
  return s.analytics.filter((e) => e.status === 'Complete').length;
}
function won(s, before) {
  return components(s, 'GameManager').some((g) => g.isGameCompleted) || completions(s) > before;
}

function solution(level) {
  return JSON.parse(fs.readFileSync(path.join(solutions, 'level' + level + '.json'), 'utf8'));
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

// Touches sent through the DevTools protocol: the browser's own touch input, as a finger makes it.
function fingers(page) {
  const down = new Map(); // finger id -> page point
  const send = (type) =>
    page.cdp.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: [...down].map(([id, p]) => ({ id, x: p.x, y: p.y })),
    });
  return {
    async begin(id, at) {
      down.set(id, at);
      await send('touchStart');
    },
    async move(id, at) {
      if (!down.has(id)) return;
      down.set(id, at);
      await send('touchMove');
    },
    async end(id, at, cancelled) {
      if (!down.has(id)) return;
      await this.move(id, at);
      down.delete(id);
      await send(cancelled ? 'touchCancel' : 'touchEnd');
    },
  };
}

// Plays an input script by touch: the pointer is finger 0, scripted touches keep their ids.
async function play(page, script) {
  const hand = fingers(page);
  const start = Date.now();
  for (const event of script.events) {
    const due = start + (event.frame - 1) * FRAME;
    if (due > Date.now()) await page.waitForTimeout(due - Date.now());
    if (event.key) continue; // a phone has no keys
    const id = event.touch ? event.touch.id : 0;
    const kind = event.touch ? event.touch.phase : { down: 'began', move: 'moved', up: 'ended' }[event.pointer];
    const at = await toPage(page, script, event);
    if (kind === 'began') await hand.begin(id, at);
    else if (kind === 'moved' || kind === 'stationary') await hand.move(id, at);
    else await hand.end(id, at, kind === 'cancelled');
  }
}

// A tap on a UI element of the game, found by the end of its path ("Resume button").
async function tap(page, name) {
  const ui = await page.evaluate(() => window.numpathsUI());
  const e = ui && ui.elements.find((x) => x.path === name || x.path.endsWith('/' + name));
  assert(e, 'no shown element named ' + name);
  const at = { x: (e.left + e.right) / 2, y: (e.top + e.bottom) / 2 };
  const hand = fingers(page);
  await hand.begin(0, at);
  await page.waitForTimeout(2 * FRAME);
  await hand.end(0, at);
}

// Waits for the level, lets its opening tweens pass, plays `script` (its solution by default) and
// waits for the win. `ready` sees the level's state when it is first on screen.
async function playLevel(page, level, { script, screenshot, log, ready: onReady } = {}) {
  const ready = await waitFor(page, 'level ' + level, (s) => s.scene.buildIndex === level);
  if (log) log('level ' + level + ' is on screen: ' + ready.scene.name);
  if (onReady) onReady(ready);
  await page.waitForTimeout(500); // the level's opening tweens, as a player would see them
  if (screenshot) {
    await page.screenshot({ path: screenshot });
    if (log) log('screenshot of level ' + level + ': ' + screenshot);
  }
  const before = completions(await state(page));
  await play(page, script || solution(level));
  const end = await waitFor(page, 'level ' + level + ' to be won', (s) => won(s, before));
  if (log) log('level ' + level + ' won; preferences: ' + JSON.stringify(end.prefs));
  return end;
}

// Runs a test's main function, reporting a failure with its stack and exit status 1.
function run(name, main) {
  main().catch((e) => {
    console.error(name + ': FAILED: ' + (e && e.stack ? e.stack : e));
    process.exit(1);
  });
}

module.exports = {
  root, defaultBuild, FRAME, PHONE, logger, checkBuild, serve, sent, launch, phonePage, state, waitFor,
  components, object, completions, won, solution, toPage, fingers, play, tap, playLevel, run,
};
