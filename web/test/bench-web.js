// The browser build on a slow phone: Debian's chromium as a phone with its CPU slowed fourfold (the
// DevTools protocol's throttling). Prints the time from the navigation to the game's first drawn frame
// (a first visit, and a launch from the offline copy, each the median of five), then the frame times
// while the solution of the busiest puzzle level plays by touch: the time each frame's step and
// drawing took, and the time between frames the page showed, as median and 95th percentile.
//
//   node bench-web.js [build folder] [--level N]   (scripts/bench-web runs it; N: that level, not the
//                                                   busiest; NUMPATHS_BENCH_SLOWDOWN=1: full speed)
'use strict';

const fs = require('fs');
const path = require('path');
const h = require('./harness');

const log = h.logger('bench-web');
const SLOWDOWN = Number(process.env.NUMPATHS_BENCH_SLOWDOWN || 4);
const FIRST_FRAME_AIM = 1500; // ms
const FRAME_AIM = 16.7; // ms, the 95th percentile
const LAUNCHES = 5;

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  if (!sorted.length) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

// Opens the game at a level: the progress record in local storage says the level before it was won.
async function openAt(page, url, level) {
  await page.evaluate((level) => {
    localStorage.clear();
    localStorage.setItem('numpaths:FirstLaunch', 'i:1');
    localStorage.setItem('numpaths:GameData (GameData)',
                         's:' + JSON.stringify({ fakeLevelIndex: level - 1, realLevelIndex: level - 1 }));
  }, level);
  await page.goto(url);
  return h.waitFor(page, 'level ' + level, (s) => s.scene.buildIndex === level);
}

function drawn(s) {
  const kinds = ['SpriteView', 'PolylineView', 'TextView', 'BoxView', 'ParticleBurst'];
  return s.objects.filter((o) => o.active && kinds.some((k) => o.components[k])).length;
}

async function firstFrame(page) {
  return page.evaluate(async () => {
    for (;;) {
      const mark = performance.getEntriesByName('numpaths-first-frame')[0];
      if (mark) return mark.startTime;
      await new Promise((r) => setTimeout(r, 20));
    }
  });
}

async function main() {
  const args = process.argv.slice(2);
  const at = args.indexOf('--level');
  const chosen = at >= 0 ? Number(args[at + 1]) : null;
  const build = path.resolve(args.find((a, i) => !a.startsWith('--') && i !== at + 1) || h.defaultBuild);
  h.checkBuild(build);
  const solved = fs.readdirSync(path.join(h.root, 'assets/solutions'))
    .map((f) => /^level(\d+)\.json$/.exec(f)).filter(Boolean).map((m) => Number(m[1])).sort((a, b) => a - b);
  const server = await h.serve(build);
  const browser = await h.launch();
  try {
    // The busiest level: the most things drawn at its start.
    let level = chosen;
    const context = await browser.newContext(h.PHONE);
    const page = await h.phonePage(context);
    await page.goto(server.url);
    await h.waitFor(page, 'the game', (s) => s.frame > 0);
    if (!level) {
      let most = -1;
      for (const n of solved) {
        const count = drawn(await openAt(page, server.url, n));
        if (count > most) [most, level] = [count, n];
      }
      log('the busiest puzzle level is level ' + level + ' (' + most + ' things drawn)');
    }
    await context.close();

    // One launch varies by a few hundred milliseconds with what else the machine does: the median of a
    // few is the figure.
    const rows = [];
    for (const visit of ['a first visit', 'a launch from the offline copy']) {
      const times = [];
      for (let i = 0; i < LAUNCHES; ++i) {
        const c = await browser.newContext(h.PHONE);
        const p = await h.phonePage(c);
        if (visit !== 'a first visit') {
          await p.goto(server.url);
          await p.evaluate(async () => (await navigator.serviceWorker.ready).active.state);
        }
        await p.cdp.send('Emulation.setCPUThrottlingRate', { rate: SLOWDOWN });
        await p.goto(server.url);
        times.push(await firstFrame(p));
        await c.close();
      }
      log(visit + ': ' + times.map((t) => t.toFixed(0)).join(', ') + ' ms');
      rows.push(['first drawn frame, ' + visit + ', median of ' + LAUNCHES, percentile(times, 50), FIRST_FRAME_AIM]);
    }

    const c = await browser.newContext(h.PHONE);
    const p = await h.phonePage(c);
    await p.goto(server.url);
    await h.waitFor(p, 'the game', (s) => s.frame > 0);
    await openAt(p, server.url, level);
    await p.cdp.send('Emulation.setCPUThrottlingRate', { rate: SLOWDOWN });
    await p.waitForTimeout(500);
    const before = (await h.state(p)).frame;
    await p.evaluate(() => {
      window.benchIntervals = [];
      let last = 0;
      const tick = (t) => {
        if (last) window.benchIntervals.push(t - last);
        last = t;
        if (!window.benchStop) requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    await h.playLevel(p, level);
    const after = (await h.state(p)).frame;
    const intervals = await p.evaluate(() => ((window.benchStop = true), window.benchIntervals));
    const work = (await p.evaluate(() => window.numpathsFrameTimes())).slice(-(after - before));
    await c.close();
    rows.push(['frame step and drawing, median', percentile(work, 50), null]);
    rows.push(['frame step and drawing, 95th percentile', percentile(work, 95), FRAME_AIM]);
    rows.push(['time between shown frames, median', percentile(intervals, 50), null]);
    rows.push(['time between shown frames, 95th percentile', percentile(intervals, 95), FRAME_AIM]);

    console.log('bench-web: chromium with the CPU slowed ' + SLOWDOWN + 'x; level ' + level + ' played by touch, ' +
                work.length + ' frames');
    for (const [what, ms, aim] of rows) {
      const verdict = aim === null ? '' : ms <= aim ? '  holds (aim ' + aim + ' ms)' : '  MISSES (aim ' + aim + ' ms)';
      console.log('  ' + what.padEnd(56) + ms.toFixed(1).padStart(8) + ' ms' + verdict);
    }
  } finally {
    await browser.close();
    await server.stop();
  }
}

h.run('bench-web', main);
