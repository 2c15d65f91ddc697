// How much of a core the browser build costs while a level stands still: serves the build, opens it
// in Debian's chromium as a phone (390 x 844 at 3 device pixels per point), lets the level settle, and
// measures the CPU time of every chromium process (browser, renderer, GPU and helpers) over some
// seconds of play. Prints one line: "<level> <CPU seconds per second of play>", and on stderr the
// same measure by kind of process.
//
//   node idle.bench.js [build folder] [level] [seconds] [tap]   (defaults: ../../build-web, 3, 10)
//
// The level is reached with its progress put in local storage before the page loads, as a player who
// has won the levels before it would have it. With "tap", a tap on the level's first start pad (where
// its solution begins) ends the idle pulse before the measure: the level then stands quite still, and
// the sound runs, as it does after a player's first touch. The level "floor" measures no game at all
// but Chromium's own cost of a page that changes one small element at every display refresh: what no
// page that animates anything can go below.
'use strict';

const { chromium } = require('playwright-core');
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');

const root = path.resolve(__dirname, '../..');
const build = path.resolve(process.argv[2] || path.join(root, 'build-web'));
const floor = process.argv[3] === 'floor';
const level = floor ? 0 : Number(process.argv[3] || 3);
const seconds = Number(process.argv[4] || 10);
const tap = process.argv[5] === 'tap';
const FLOOR_PAGE =
  '<!doctype html><body style="margin:0;background:#f4f1ea"><div id="d" style="position:fixed;left:8px;' +
  'top:8px;width:8px;height:8px"></div><script>let n = 0; const d = document.getElementById("d");' +
  'function f() { d.style.background = ++n % 2 ? "#333846" : "#9b5de5"; requestAnimationFrame(f); }' +
  'requestAnimationFrame(f);</script></body>';
const TICKS = 100; // clock ticks a second in /proc/<pid>/stat (the kernel's USER_HZ)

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
  return { server, url: 'http://127.0.0.1:' + port + '/' };
}

// CPU ticks (user and system) of the chromium that this process started, all its processes counted,
// by the kind of process: "browser", or the --type its command line names (renderer, gpu-process,
// utility, zygote).
function chromiumTicks() {
  const procs = new Map(); // pid -> { parent, name, ticks }
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync('/proc/' + entry + '/stat', 'utf8');
      const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      procs.set(Number(entry), { parent: Number(fields[1]), name, ticks: Number(fields[11]) + Number(fields[12]) });
    } catch (e) {
      // gone meanwhile
    }
  }
  const kind = (pid) => {
    try {
      // Chromium rewrites its processes' titles: the arguments may be one string, spaces between.
      const type = /--type=([^\s\0]+)/.exec(fs.readFileSync('/proc/' + pid + '/cmdline', 'utf8'));
      return type ? type[1] : 'browser';
    } catch (e) {
      return 'gone';
    }
  };
  const isBrowser = (pid) => procs.get(pid).parent === process.pid && /chrom/.test(procs.get(pid).name);
  const ticks = { total: 0 };
  for (const [pid, p] of procs) {
    for (let q = pid; procs.has(q); q = procs.get(q).parent) {
      if (isBrowser(q)) {
        const k = kind(pid);
        ticks[k] = (ticks[k] || 0) + p.ticks;
        ticks.total += p.ticks;
        break;
      }
    }
  }
  return ticks;
}

// Opens the game on `level` and waits until it is on the screen.
async function reach(page, url) {
  await page.goto(url);
  const until = Date.now() + 60000;
  for (;;) {
    const s = await page.evaluate(() => window.numpathsState && window.numpathsState());
    if (s && s.scene.buildIndex === level) return;
    if (Date.now() > until) throw new Error('level ' + level + ' never came: ' + JSON.stringify(s && s.scene));
    await page.waitForTimeout(100);
  }
}

async function main() {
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
    // The levels before this one played: the level counter the game keeps, and the first launch done.
    // (The store keeps each value with its kind in front: "i:" for an int, "s:" for a string.)
    const { type, ...data } = JSON.parse(fs.readFileSync(path.join(root, 'assets/data/GameData.json'), 'utf8'));
    await context.addInitScript(
      ([record]) => {
        if (localStorage.getItem('numpaths:FirstLaunch')) return;
        localStorage.setItem('numpaths:FirstLaunch', 'i:1');
        localStorage.setItem('numpaths:GameData (GameData)', 's:' + record);
      },
      [JSON.stringify({ ...data, fakeLevelIndex: level - 1, realLevelIndex: level - 1 })]
    );
    const page = await context.newPage();
    if (floor) await page.setContent(FLOOR_PAGE);
    else await reach(page, url);
    await page.waitForTimeout(3000); // past the opening fades
    if (tap) {
      const first = JSON.parse(fs.readFileSync(path.join(root, 'assets/solutions/level' + level + '.json'), 'utf8'))
        .events.find((e) => e.pointer === 'down' && e.world);
      if (!first) throw new Error('level ' + level + "'s solution starts at no board point");
      const at = await page.evaluate((w) => window.numpathsWorldToPage([w[0], 0.1, w[1]]), first.world);
      await page.touchscreen.tap(at.x, at.y);
      await page.waitForTimeout(2000); // the mover back to its size
    }
    const t0 = Date.now();
    const c0 = chromiumTicks();
    await page.waitForTimeout(seconds * 1000);
    const c1 = chromiumTicks();
    const wall = (Date.now() - t0) / 1000;
    // Where the time goes, for whoever reads the bench by hand; the last line stays the measure.
    const rate = (k) => ((c1[k] || 0) - (c0[k] || 0)) / TICKS / wall;
    const kinds = Object.keys(c1).filter((k) => k !== 'total').sort();
    console.error(kinds.map((k) => k + ' ' + rate(k).toFixed(4)).join(', '));
    console.log((floor ? 'floor' : level) + ' ' + rate('total').toFixed(4));
  } finally {
    await browser.close();
    server.kill();
  }
}

main().catch((e) => {
  console.error('idle bench: FAILED: ' + (e && e.stack ? e.stack : e));
  process.exit(1);
});
