// The browser build as a phone app, in Debian's chromium as a phone with a touch screen:
//
//   installable   the manifest and its icons load, the service worker runs the page, chromium finds
//                 nothing missing to install it
//   offline       a first visit downloads at most 400 KB, a repeat visit nothing but a 304; with the
//                 server stopped a reload still plays level 1 to a win
//   update        a new build served is fetched in the background, the page running the old one goes
//                 on undisturbed, and the next launch runs the new build
//   interruptions hiding the page pauses the level with its pause panel and the store is written by
//                 then; back pauses too; one tap on Resume plays on, a second finger on the board
//                 does not disturb the drawing one
//   touch         a double tap and a pinch do not zoom, a drag does not scroll
//   safe area     with insets injected, upright and turned, every button and label lies inside them
//                 while the canvas fills the screen
//
//   node phone.test.js [build folder]   (default: ../../build-web)
'use strict';

const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const h = require('./harness');

const log = h.logger('phone test');
const FIRST_VISIT_LIMIT = 400 * 1024;

async function workerReady(page) {
  return page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    return registration.active.scriptURL;
  });
}

async function installable(browser, server) {
  const context = await browser.newContext(h.PHONE);
  const page = await h.phonePage(context);
  await page.goto(server.url);
  await h.waitFor(page, 'the game to run', (s) => s.frame > 0);
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel=manifest]');
    const response = await fetch(link.href);
    return { url: response.url, type: response.headers.get('content-type'), body: await response.json() };
  });
  assert.match(manifest.type, /^application\/manifest\+json/, 'the manifest is served as one');
  const m = manifest.body;
  for (const key of ['name', 'short_name', 'start_url', 'display', 'orientation', 'theme_color', 'background_color'])
    assert(m[key], 'the manifest names its ' + key);
  assert.strictEqual(m.display, 'fullscreen');
  assert.strictEqual(m.orientation, 'portrait');
  for (const size of [192, 512]) {
    const icon = m.icons.find((i) => i.sizes === size + 'x' + size && i.purpose === 'any');
    assert(icon, 'an icon of ' + size + ' px');
    const drawn = await page.evaluate(async (src) => {
      const response = await fetch(src);
      const bitmap = await createImageBitmap(await response.blob());
      return { status: response.status, type: response.headers.get('content-type'), w: bitmap.width, h: bitmap.height };
    }, new URL(icon.src, manifest.url).href);
    assert.deepStrictEqual(drawn, { status: 200, type: 'image/png', w: size, h: size }, icon.src);
  }
  assert(m.icons.some((i) => i.purpose === 'maskable'), 'a maskable icon for the launchers that cut one');
  const worker = await workerReady(page);
  assert.strictEqual(worker, server.url + 'sw.js');
  await page.reload();
  await h.waitFor(page, 'the game after the reload', (s) => s.frame > 0);
  assert(await page.evaluate(() => navigator.serviceWorker.controller !== null), 'the worker runs the page');
  // A test's browser context is a private one, where nothing installs: that alone may be said.
  const { installabilityErrors } = await page.cdp.send('Page.getInstallabilityErrors');
  assert.deepStrictEqual(installabilityErrors.filter((e) => e.errorId !== 'in-incognito'), [],
                         'chromium finds the page installable');
  assert.deepStrictEqual(page.errors, [], 'the page logged errors');
  await context.close();
  log('installable: manifest, icons of 192 and 512 px, a service worker running the page');
}

async function offline(browser, server, build) {
  const context = await browser.newContext(h.PHONE);
  const page = await h.phonePage(context);
  const from = server.lines.length;
  await page.goto(server.url);
  await h.waitFor(page, 'the game to run', (s) => s.frame > 0);
  await workerReady(page);
  const first = h.sent(server.lines, from);
  log('first visit: ' + first.body + ' bytes of bodies and ' + first.headers + ' of headers in ' +
      first.answers.length + ' answers');
  assert(first.body + first.headers <= FIRST_VISIT_LIMIT, 'a first visit downloads at most 400 KB:\n  ' +
         first.answers.join('\n  '));
  const files = JSON.parse(fs.readFileSync(path.join(build, 'site.json'), 'utf8')).files;
  const largest = Object.keys(files).reduce((a, b) => (files[a].size > files[b].size ? a : b));
  assert(first.answers.filter((l) => l.includes('/' + largest + ' 200')).length === 1,
         'the largest file is downloaded once, by the page; the worker revalidates it:\n  ' + first.answers.join('\n  '));

  const again = server.lines.length;
  await page.reload();
  await h.waitFor(page, 'the game on the repeat visit', (s) => s.frame > 0);
  await page.waitForTimeout(1000); // the worker's check for a new build
  const repeat = h.sent(server.lines, again);
  log('repeat visit: ' + repeat.body + ' bytes of bodies, ' + repeat.headers + ' of headers (' +
      repeat.answers.map((l) => l.split(' ').slice(0, 3).join(' ')).join(', ') + ')');
  assert.strictEqual(repeat.body, 0, 'a repeat visit downloads nothing:\n  ' + repeat.answers.join('\n  '));

  await server.stop();
  await page.reload();
  await h.playLevel(page, 1, { log });
  assert.deepStrictEqual(page.errors, [], 'the page logged errors');
  await context.close();
  log('offline: level 1 played to a win with the server stopped');
}

// A copy of the build with one change in its page, made ready to serve as a new build.
function newBuild(build) {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'numpaths-new-build-'));
  for (const name of Object.keys(JSON.parse(fs.readFileSync(path.join(build, 'site.json'), 'utf8')).files))
    fs.copyFileSync(path.join(build, name), path.join(copy, name));
  const index = path.join(copy, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<title>', '<meta name="numpaths-test" content="new build">\n<title>'));
  execFileSync('python3', [path.join(h.root, 'web/release.py'), copy], { stdio: 'inherit' });
  return copy;
}

async function buildOf(page) {
  return page.evaluate(() => {
    const m = document.querySelector('meta[name=numpaths-test]');
    return m ? m.content : 'first build';
  });
}

async function update(browser, build) {
  const first = await h.serve(build);
  const context = await browser.newContext(h.PHONE);
  let page = await h.phonePage(context);
  await page.goto(first.url);
  await workerReady(page);
  await page.close();
  await first.stop();

  const copy = newBuild(build);
  const second = await h.serve(copy, first.port); // the same origin: the same offline copy
  try {
    page = await h.phonePage(context);
    await page.goto(second.url);
    await h.waitFor(page, 'the game', (s) => s.frame > 0);
    assert.strictEqual(await buildOf(page), 'first build', 'the launch after a new build still runs the old one');
    await page.evaluate(() => (window.undisturbed = true));
    // The page asks for a new build at each launch; chromium answers the first such request of a
    // page in its own time (10 to 60 seconds here), so the wait is long.
    const asked = Date.now();
    const waiting = await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      const until = Date.now() + 180000;
      while (Date.now() < until && !registration.waiting) await new Promise((r) => setTimeout(r, 100));
      return registration.waiting ? registration.waiting.state : 'nothing waiting';
    });
    log('update: the new build was installed beside the old one ' + ((Date.now() - asked) / 1000).toFixed(1) + ' s after the launch');
    assert.strictEqual(waiting, 'installed', 'the new build is fetched in the background and waits:\n  ' +
                       second.lines.join('\n  '));
    const before = (await h.state(page)).frame;
    await page.waitForTimeout(500);
    assert.strictEqual(await page.evaluate(() => window.undisturbed), true, 'the running page was not reloaded');
    assert((await h.state(page)).frame > before, 'the running game goes on');
    assert.strictEqual(await buildOf(page), 'first build');
    await page.close();

    page = await h.phonePage(context);
    await page.goto(second.url);
    await h.waitFor(page, 'the game of the new build', (s) => s.frame > 0);
    assert.strictEqual(await buildOf(page), 'new build', 'the next launch runs the new build');
    const version = JSON.parse(fs.readFileSync(path.join(copy, 'site.json'), 'utf8')).version;
    assert.deepStrictEqual(await page.evaluate(() => caches.keys()), ['numpaths-' + version],
                           'the old build\'s cache is gone');
    assert.deepStrictEqual(page.errors, [], 'the page logged errors');
    await context.close();
    log('update: the new build waits while the old one plays, and runs at the next launch');
  } finally {
    await second.stop();
    fs.rmSync(copy, { recursive: true, force: true });
  }
}

async function setHidden(page, hidden) {
  await page.evaluate((hidden) => {
    // Headless chromium keeps every page visible; the game hears what a hidden tab would tell it.
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

function paused(s) {
  return s.objects.some((o) => o.path.endsWith('Pause panel') && o.active);
}

async function storedItems(page) {
  return page.evaluate(() => {
    const out = {};
    for (const k of Object.keys(localStorage)) if (k.startsWith('numpaths:')) out[k.substring(9)] = localStorage.getItem(k);
    return out;
  });
}

function asItems(prefs) {
  const out = {};
  for (const [k, v] of Object.entries(prefs))
    out[k] = (typeof v === 'string' ? 's:' : Number.isInteger(v) ? 'i:' : 'f:') + v;
  return out;
}

async function interruptions(browser, server) {
  const context = await browser.newContext(h.PHONE);
  const page = await h.phonePage(context);
  await page.goto(server.url);
  await h.playLevel(page, 1, { log });
  await page.waitForTimeout(1500); // the win panel fades in
  await h.tap(page, 'Next level button');
  await h.waitFor(page, 'level 2', (s) => s.scene.buildIndex === 2);
  await page.waitForTimeout(500);

  // Mid-drawing: a finger on the start pad and part of the way along, then the page hides.
  const script = h.solution(2);
  const hand = h.fingers(page);
  const start = await h.toPage(page, script, script.events[0]);
  await hand.begin(0, start);
  await hand.move(0, { x: start.x, y: start.y - 40 });
  await page.waitForTimeout(200);
  await setHidden(page, true);
  const hidden = await h.state(page);
  assert(paused(hidden), 'hiding the page shows the pause panel');
  assert.deepStrictEqual(await storedItems(page), asItems(hidden.prefs), 'the store is written by the time the page hides');
  await hand.end(0, start, true); // the browser cancels the touch of a hidden page
  await setHidden(page, false);
  await page.waitForTimeout(300);
  const back = await h.state(page);
  assert(paused(back), 'the player comes back to the pause panel');
  const frozen = h.components(back, 'Mover').map((m) => JSON.stringify(m));
  await page.waitForTimeout(300);
  assert.deepStrictEqual(h.components(await h.state(page), 'Mover').map((m) => JSON.stringify(m)), frozen,
                         'nothing moves while paused');
  await h.tap(page, 'Resume button');
  await h.waitFor(page, 'the level to resume', (s) => !paused(s));

  // Back pauses too, and is not lost: the page stays.
  await page.evaluate(() => history.back());
  await h.waitFor(page, 'back to pause the level', paused);
  assert.strictEqual(new URL(page.url()).pathname, '/', 'back paused instead of leaving');
  await h.tap(page, 'Resume button');
  await h.waitFor(page, 'the level to resume', (s) => !paused(s));

  // A second finger that touches the board and moves while the first draws changes nothing.
  const withSecond = JSON.parse(JSON.stringify(script));
  const drawing = withSecond.events.filter((e) => e.pointer);
  const from = drawing[1].frame, to = drawing[drawing.length - 2].frame;
  withSecond.events.push(
    { frame: from, touch: { id: 1, phase: 'began', world: [3, -2] } },
    { frame: from + 4, touch: { id: 1, phase: 'moved', world: [2, 2] } },
    { frame: Math.max(from + 5, to - 2), touch: { id: 1, phase: 'ended', world: [1, 4] } }
  );
  withSecond.events.sort((a, b) => a.frame - b.frame);
  await h.playLevel(page, 2, { script: withSecond, log });
  assert.deepStrictEqual(page.errors, [], 'the page logged errors');
  await context.close();
  log('interruptions: hidden and back pause with the store written; one tap resumes; a second finger is ignored');
}

async function touch(browser, server) {
  const context = await browser.newContext(h.PHONE);
  const page = await h.phonePage(context);
  await page.goto(server.url);
  await h.waitFor(page, 'level 1', (s) => s.scene.buildIndex === 1);
  const view = () => page.evaluate(() => ({ scale: visualViewport.scale, x: scrollX, y: scrollY,
                                            selected: String(getSelection()) }));
  const unmoved = { scale: 1, x: 0, y: 0, selected: '' };
  const hand = h.fingers(page);
  const at = { x: 195, y: 600 };
  for (let i = 0; i < 2; ++i) {
    await hand.begin(0, at);
    await hand.end(0, at);
    await page.waitForTimeout(60);
  }
  await page.waitForTimeout(500);
  assert.deepStrictEqual(await view(), unmoved, 'a double tap does not zoom');
  await page.cdp.send('Input.synthesizePinchGesture', { x: 195, y: 422, scaleFactor: 2.5, gestureSourceType: 'touch' });
  await page.waitForTimeout(300);
  assert.deepStrictEqual(await view(), unmoved, 'a pinch does not zoom');
  await page.cdp.send('Input.synthesizeScrollGesture', { x: 195, y: 700, yDistance: 400, gestureSourceType: 'touch' });
  await page.waitForTimeout(300);
  assert.deepStrictEqual(await view(), unmoved, 'a drag neither scrolls nor pulls to refresh');
  await hand.begin(0, at);
  await page.waitForTimeout(1200);
  await hand.end(0, at);
  assert.deepStrictEqual(await view(), unmoved, 'a long press selects nothing');
  assert.deepStrictEqual(page.errors, [], 'the page logged errors');
  await context.close();
  log('touch: no zoom on a double tap or a pinch, no scrolling, no selection');
}

async function safeArea(browser, server) {
  const shapes = [
    { name: 'upright', viewport: { width: 390, height: 844 }, insets: { top: 47, bottom: 34, left: 0, right: 0 } },
    { name: 'turned', viewport: { width: 844, height: 390 }, insets: { top: 0, bottom: 21, left: 47, right: 47 } },
  ];
  const context = await browser.newContext(h.PHONE);
  const page = await h.phonePage(context);
  await page.goto(server.url);
  await h.waitFor(page, 'level 1', (s) => s.scene.buildIndex === 1);
  for (const shape of shapes) {
    await page.setViewportSize(shape.viewport);
    await page.cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: shape.insets });
    await page.waitForTimeout(300);
    const canvas = await page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    });
    const { width, height } = shape.viewport;
    assert.deepStrictEqual(canvas, { left: 0, top: 0, right: width, bottom: height }, shape.name + ': the canvas fills the screen');
    const ui = await page.evaluate(() => window.numpathsUI());
    const near = (a, b) => Math.abs(a - b) < 0.5;
    const s = ui.safeArea, i = shape.insets;
    assert(near(s.left, i.left) && near(s.top, i.top) && near(s.right, width - i.right) && near(s.bottom, height - i.bottom),
           shape.name + ': the game sees the injected insets, ' + JSON.stringify(s));
    assert(ui.elements.length > 3, shape.name + ': buttons and labels are shown');
    for (const e of ui.elements)
      assert(e.left >= s.left - 0.5 && e.top >= s.top - 0.5 && e.right <= s.right + 0.5 && e.bottom <= s.bottom + 0.5,
             shape.name + ': ' + e.path + ' leaves the safe area: ' + JSON.stringify(e));
    if (process.env.NUMPATHS_SCREENSHOTS)
      await page.screenshot({ path: path.join(process.env.NUMPATHS_SCREENSHOTS, 'safe-area-' + shape.name + '.png') });
    log('safe area ' + shape.name + ': ' + ui.elements.length + ' buttons and labels inside ' + JSON.stringify(i));
  }
  assert.deepStrictEqual(page.errors, [], 'the page logged errors');
  await context.close();
}

h.run('phone test', async () => {
  const build = h.defaultBuild;
  h.checkBuild(build);
  const browser = await h.launch();
  let server = await h.serve(build);
  try {
    await installable(browser, server);
    await touch(browser, server);
    await safeArea(browser, server);
    await interruptions(browser, server);
    await update(browser, build);
    await offline(browser, server, build); // stops the server
    log('passed');
  } finally {
    await browser.close();
    await server.stop();
  }
});
