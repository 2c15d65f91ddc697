// End to end in a phone's browser: serves the browser build, opens it in Debian's chromium as a phone
// with a touch screen, plays level 1 and level 2 by touch with their solutions, sees each won through
// the game's own state dump, reloads, and finds the progress kept in local storage.
//
//   node play.test.js [build folder]   (default: ../../build-web; NUMPATHS_SCREENSHOT=FILE.png keeps
//                                       a picture of level 1)
'use strict';

const assert = require('assert');
const h = require('./harness');

const log = h.logger('web test');

function touchFromTheFirstScene(s) {
  const inputs = s.objects.filter((o) => o.components.InputSystem);
  assert(
    inputs.length > 0 && inputs.every((o) => o.components.InputSystem.touchControls === true),
    'a phone is a touch platform from its first scene on'
  );
}

h.run('web test', async () => {
  h.checkBuild(h.defaultBuild);
  const server = await h.serve(h.defaultBuild);
  const browser = await h.launch();
  try {
    const context = await browser.newContext(h.PHONE);
    const page = await h.phonePage(context);
    await page.goto(server.url);
    const first = await h.waitFor(page, 'the game to run', (s) => s.frame > 0);
    log('running, ' + first.objects.length + ' objects, scene ' + JSON.stringify(first.scene));
    await h.waitFor(page, 'level 1', (s) => s.scene.buildIndex === 1);
    const keyWarnings = page.lines.filter((text) => text.includes('NUMPATHS_AD_KEY'));
    assert.strictEqual(keyWarnings.length, 1, 'one start, one word on the missing ad key: ' + keyWarnings);

    await h.playLevel(page, 1, { screenshot: process.env.NUMPATHS_SCREENSHOT, log, ready: touchFromTheFirstScene });
    await page.reload();
    const end = await h.playLevel(page, 2, { log, ready: touchFromTheFirstScene });
    const kept = await page.evaluate(() => Object.keys(window.localStorage).filter((k) => k.startsWith('numpaths:')));

    await page.reload();
    const after = await h.waitFor(page, 'the game after the reload', (s) => s.scene.buildIndex > 0);
    assert.notStrictEqual(after.scene.buildIndex, 2, 'level 2, once won, is not offered again');
    assert(kept.length > 0, 'the progress is in local storage');
    assert.deepStrictEqual(
      Object.keys(after.prefs).sort(),
      kept.map((k) => k.substring('numpaths:'.length)).sort(),
      'the store read back what local storage holds'
    );
    assert.deepStrictEqual(after.prefs, end.prefs, 'the progress after level 2 is what a reload finds');
    log('after the reload: scene ' + JSON.stringify(after.scene) + ', preferences ' + JSON.stringify(after.prefs));
    assert.deepStrictEqual(page.errors, [], 'the page logged errors');

    // A second tab waits while the first plays, saying so, and goes on where the first left off.
    const second = await h.phonePage(context);
    await second.goto(server.url);
    await second.waitForFunction(() => /open in another tab/.test(document.getElementById('status').textContent));
    await second.waitForTimeout(500);
    assert.strictEqual(await h.state(second), null, 'the second tab does not start while the first plays');
    await page.close();
    const taken = await h.waitFor(second, 'the second tab once the first is closed', (s) => s.scene.buildIndex > 0);
    assert.deepStrictEqual(taken.prefs, after.prefs, 'the second tab has the first one\'s progress');
    log('a second tab waited for the first and goes on with its progress');

    // What another page left in local storage: a NUL inside a value, an item that is not ours, and a
    // batch of writes it did not finish applying. A NUL is a character like any other (it shifted
    // every key read after it, and the game then wiped its own items and one that was not its own).
    await second.evaluate(() => {
      window.localStorage.setItem('numpaths:note', 's:a\u0000b');
      window.localStorage.setItem('another-app:item', 'kept');
      window.localStorage.setItem('numpaths-batch', JSON.stringify([['set', 'numpaths:COIN_COUNT', 'i:99']]));
    });
    await second.reload();
    const read = await h.waitFor(second, 'the game after the foreign items', (s) => s.scene.buildIndex > 0);
    assert.strictEqual(read.prefs.note, 'a\u0000b', 'a NUL inside a value reads back');
    assert.strictEqual(read.prefs.COIN_COUNT, 99, 'an unfinished batch is finished at the start');
    assert.deepStrictEqual(
      Object.keys(read.prefs).sort(),
      Object.keys(after.prefs).concat(['note', 'COIN_COUNT']).filter((k, i, a) => a.indexOf(k) === i).sort(),
      'every key is read back under its own name'
    );
    const items = await second.evaluate(() => ({
      other: window.localStorage.getItem('another-app:item'),
      batch: window.localStorage.getItem('numpaths-batch'),
    }));
    assert.deepStrictEqual(items, { other: 'kept', batch: null }, 'another page\'s item is left alone');
    log('a NUL, another page\'s item and an unfinished batch read as they should');
    assert.deepStrictEqual(second.errors, [], 'the second page logged errors');

    // A record nested 100,000 deep (it kept the game on the start-up scene at every load): the text is
    // kept aside as it was, and the progress is the last record saved whole.
    const deep = '{"fakeLevelIndex":' + '['.repeat(100000) + ']'.repeat(100000) + '}';
    await second.evaluate((text) => window.localStorage.setItem('numpaths:GameData (GameData)', 's:' + text), deep);
    await second.reload();
    const fell = await h.waitFor(second, 'the game after a record nested deep', (s) => s.scene.buildIndex > 0);
    assert.deepStrictEqual(fell.scene, after.scene, 'the game goes on where the last whole record left it');
    assert.deepStrictEqual(JSON.parse(fell.prefs['GameData (GameData)']), JSON.parse(after.prefs['GameData (GameData)']));
    const aside = await second.evaluate(() => window.localStorage.getItem('numpaths-kept:unreadable GameData (GameData)'));
    assert.strictEqual(aside, deep, 'the deep text is kept aside as it was');
    assert(fell.log.some((e) => e.level === 'error' && /Stored record "GameData \(GameData\)" cannot be read whole/.test(e.text)),
      'the damaged record is reported');
    assert.deepStrictEqual(second.errors, [], 'the page logged errors');
    log('a record nested 100,000 deep is kept aside and the last whole one is read');
    log('passed');
  } finally {
    await browser.close();
    await server.stop();
  }
});
