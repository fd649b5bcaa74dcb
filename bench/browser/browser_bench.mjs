// The browser edition's figures, measured in headless Chromium for the page
// (its own canvas) and, on the same program and the same steps, for the
// other design of its screen (xterm.js, bench/browser/xterm_page/): page
// load to the title drawn, a typed key to the next frame painted over a
// scripted session, the memory in use after 10,000 keys, and the files'
// weight, and the browser's own time from each key to the frame presented
// (its event timing). Prints them; it checks nothing. With a folder given, it also
// draws each design's main menu there, for comparing their looks.
//
// With --floor, only the part beside a bare page.
//
//   node bench/browser/browser_bench.mjs [--floor] [PICTURES_DIR]   (QB_WEB_DIR: build-wasm/web)
import { mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import {
  PICTURE_VIEWPORT, launch, serve, settle, typeText, webDir, withPage,
} from '../../tests/browser/page_driver.mjs';

const LOADS = 20;
const MANY_KEYS = 10000;
const repository = resolve(new URL('../..', import.meta.url).pathname);
const floorOnly = process.argv.includes('--floor');
const picturesArgument = process.argv.slice(2).find((argument) => argument !== '--floor');
const picturesDir = picturesArgument ? resolve(picturesArgument) : null;

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}
const ms = (value) => `${value.toFixed(1)} ms`;
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

// The xterm.js page's folder, put together from its files and the program's.
function xtermFolder() {
  const xtermModule = join(repository, 'node_modules/@xterm/xterm');
  const dir = mkdtempSync(join(tmpdir(), 'qb-xterm-page-'));
  for (const [name, from] of [
    ['index.html', join(repository, 'bench/browser/xterm_page/index.html')],
    ['xterm_page.js', join(repository, 'bench/browser/xterm_page/xterm_page.js')],
    ['record_storage.js', join(webDir, 'record_storage.js')],
    ['xterm.js', join(xtermModule, 'lib/xterm.js')],
    ['xterm.css', join(xtermModule, 'css/xterm.css')],
    ['uidemo.js', join(webDir, 'uidemo.js')],
    ['uidemo.wasm', join(webDir, 'uidemo.wasm')],
  ]) {
    symlinkSync(from, join(dir, name));
  }
  return dir;
}
// The files a page in `dir` sends to a visitor: the page and those it names
// (the WebAssembly it preloads, its stylesheets, its scripts).
function filesOfPage(dir) {
  const page = readFileSync(join(dir, 'index.html'), 'utf8');
  const named = /<(?:link rel="(?:preload|stylesheet)"[^>]*? href|script src)="([^"]+)"/g;
  return ['index.html', ...Array.from(page.matchAll(named), (match) => match[1])];
}
// The designs: the page's folder, and the files each sends to a visitor.
const designs = (xtermDir) => [
  { name: 'canvas', dir: webDir, files: filesOfPage(webDir) },
  { name: 'xterm.js', dir: xtermDir, files: filesOfPage(xtermDir) },
];

// A person's key comes at any moment of a frame: each key waits a random
// part of a frame's 16.7 ms first, so that no design's way of settling
// (polled, or at a frame) sets the keys in step with its frames.
const anyMomentOfAFrame = () => new Promise((done) => setTimeout(done, Math.random() * 16.7));

async function keys(page, text) {
  for (const ch of text) {
    await anyMomentOfAFrame();
    await typeText(page, ch);
    await settle(page);
  }
}
async function press(page, key) {
  await anyMomentOfAFrame();
  await page.keyboard.press(key);
  await settle(page);
}
async function ctrl(page, key) {
  await page.keyboard.down('Control');
  await press(page, key);
  await page.keyboard.up('Control');
}

// The session: every demonstration, a key at a time as a person types, with
// no key refused (a refused key's click holds the program for 100 ms).
async function session(page) {
  await keys(page, ' 1');
  await press(page, 'Enter');
  await keys(page, ' 2');
  await press(page, 'Enter');
  for (const field of ['Grace', 'Hopper', '1 Navy Yard', 'Suite 100', 'Arlington', 'VA', '22202']) {
    await keys(page, field);
    await press(page, 'Enter');
  }
  for (const field of ['125', '-40', '1000']) {
    await keys(page, field);
    await press(page, 'Enter');
  }
  await keys(page, ' ');
  for (const field of ['3.14', '-2.5', '1000.125']) {
    await keys(page, field);
    await press(page, 'Enter');
  }
  await keys(page, ' yny');
  await press(page, 'PageUp');
  await press(page, 'PageDown');
  await press(page, 'Escape');
  await keys(page, 'n3');
  await press(page, 'Enter');
  await keys(page, '12251990');
  await press(page, 'Enter');
  await keys(page, '12251989');
  await press(page, 'Enter');
  await press(page, 'Escape');
  await keys(page, '4');
  await press(page, 'Enter');
  await keys(page, '1');
  await press(page, 'Enter');
  await ctrl(page, 'KeyY');
  await keys(page, '14');
  await press(page, 'Enter');
  await keys(page, 'n');
}

// 10,000 keys into First name, none refused: ten letters, then Ctrl+Y
// clears the field. Then the memory in use, after a garbage collection.
async function manyKeys({ page }) {
  await keys(page, ' 2');
  await press(page, 'Enter');
  for (let done = 0; done < MANY_KEYS; done += 11) {
    await page.keyboard.type('abcdefghij');
    await ctrl(page, 'KeyY');
  }
  const cdp = await page.createCDPSession();
  await cdp.send('HeapProfiler.collectGarbage');
  await cdp.detach();
  const metrics = await page.metrics();
  return {
    jsHeap: metrics.JSHeapUsedSize,
    nodes: metrics.Nodes,
    wasm: await page.evaluate(() => Module.HEAPU8.buffer.byteLength),
  };
}

async function measure(chromium, design) {
  const server = await serve(design.dir);
  try {
    const loads = [];
    for (let i = 0; i < LOADS; ++i) {
      loads.push(await withPage(chromium.browser, server.url,
        ({ page }) => page.waitForFunction(() => window.qbPage.stats().titleDrawnAt, { polling: 5 })
          .then((handle) => handle.jsonValue()),
        { date: null }));
    }
    const latencies = await withPage(chromium.browser, server.url, async ({ page }) => {
      // The browser reports the keys whose frame came 16 ms or more after
      // them, in steps of 8 ms.
      await page.evaluate(() => {
        window.benchKeyTimes = [];
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) {
            if (entry.name === 'keydown') window.benchKeyTimes.push(entry.duration);
          }
        }).observe({ type: 'event', durationThreshold: 16 });
      });
      await session(page);
      await new Promise((done) => setTimeout(done, 200));
      return { ...(await page.evaluate(() => window.qbPage.stats())),
        slowKeys: await page.evaluate(() => window.benchKeyTimes) };
    }, { date: null });
    const memory = await withPage(chromium.browser, server.url, manyKeys, { date: null });
    if (picturesDir) {
      await withPage(chromium.browser, server.url, async ({ page }) => {
        await press(page, 'Space');
        await page.evaluate(() => window.qbPage.holdBlink());
        await new Promise((done) => setTimeout(done, 300));
        await page.screenshot({ path: join(picturesDir, `menu_${design.name.replace('.', '')}.png`) });
      }, { viewport: PICTURE_VIEWPORT });
    }
    const weight = design.files.reduce((sum, name) => sum + statSync(join(design.dir, name)).size, 0);
    return { loads, latencies, memory, weight };
  } finally {
    server.close();
  }
}

// The CPU time per second of a page left alone, over IDLE_MS: its main
// thread's (TaskDuration), the browser's whole (every process,
// SystemInfo.getProcessInfo; one page is open at a time), and the whole
// split by the kind of process. A process is matched by its id: one that
// ends while measuring (a closed page's) takes nothing off the sum.
const IDLE_MS = 5000;
const FLOOR_KEYS = 100;   // typed into each page beside the bare one
const FLOOR_LOADS = 5;    // loads of each, in turn, for the first screen
const CURSOR_REST_MS = 5000;   // the page's cursor rests this long after a key or touch
const PROCESS_KINDS = ['renderer', 'GPU', 'browser'];   // the rest: services
// With `touched`, a touch on the page each second keeps the cursor blinking,
// as it does while a visitor is at work.
async function idleCpu(page, { touched = false } = {}) {
  const browserSession = await page.browser().target().createCDPSession();
  const processes = async () => new Map((await browserSession.send('SystemInfo.getProcessInfo'))
    .processInfo.map((process) => [process.id, process]));
  const touch = () => page.evaluate(() => document.body.dispatchEvent(
    new PointerEvent('pointerdown', { bubbles: true }))).catch(() => {});
  if (touched) await touch();
  const before = await page.metrics();
  const processesBefore = await processes();
  const touching = touched ? setInterval(touch, 1000) : null;
  await new Promise((done) => setTimeout(done, IDLE_MS));
  clearInterval(touching);
  const after = await page.metrics();
  const processesAfter = await processes();
  await browserSession.detach();
  const perSecond = (seconds) => seconds * 1000 / (IDLE_MS / 1000);
  const kinds = Object.fromEntries([...PROCESS_KINDS, 'services'].map((kind) => [kind, 0]));
  for (const [id, process] of processesAfter) {
    const kind = PROCESS_KINDS.includes(process.type) ? process.type : 'services';
    kinds[kind] += perSecond(process.cpuTime - (processesBefore.get(id)?.cpuTime ?? 0));
  }
  return { mainThread: perSecond(after.TaskDuration - before.TaskDuration),
    browser: Object.values(kinds).reduce((sum, time) => sum + time, 0), kinds };
}

// The bare page in a browsing context of its own, in the page's viewport.
async function withBarePage(browser, url, steps) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ width: 1000, height: 700, deviceScaleFactor: 1 });
    await page.goto(url);
    return await steps(page);
  } finally {
    await context.close();
  }
}

// The canvas page at its menu beside a bare page in the same run: idle CPU,
// and a key to the next frame for the same count of keys typed the same way.
async function againstTheFloor(chromium) {
  const server = await serve(webDir);
  const bareServer = await serve(join(repository, 'bench/browser/bare_page'));
  try {
    const page = await withPage(chromium.browser, server.url, async ({ page }) => {
      await press(page, 'Space');
      await new Promise((done) => setTimeout(done, 3000));   // the sound asleep again
      const blinkingIdle = await idleCpu(page, { touched: true });
      await new Promise((done) => setTimeout(done, CURSOR_REST_MS + 500));
      const idle = await idleCpu(page);
      await keys(page, '2');
      await press(page, 'Enter');
      const start = (await page.evaluate(() => window.qbPage.stats())).keyToFrameMs.length;
      for (let i = 0; i < FLOOR_KEYS; ++i) {
        if (i % 11 === 10) await ctrl(page, 'KeyY'); else await keys(page, 'a');   // none refused
      }
      await new Promise((done) => setTimeout(done, 100));
      const frames = (await page.evaluate(() => window.qbPage.stats())).keyToFrameMs.slice(start);
      return { idle, blinkingIdle, frames };
    }, { date: null });
    const bare = await withBarePage(chromium.browser, bareServer.url, async (page) => {
      await new Promise((done) => setTimeout(done, 3000));   // settled, as the page is
      const idle = await idleCpu(page);
      for (let i = 0; i < FLOOR_KEYS; ++i) {
        await anyMomentOfAFrame();
        await page.keyboard.press(i % 2 === 0 ? 'a' : 'b');
        await new Promise((done) => setTimeout(done, 20));
      }
      await new Promise((done) => setTimeout(done, 100));
      return { idle, frames: await page.evaluate(() => window.bare.keyToFrameMs) };
    });
    const blinking = await withBarePage(chromium.browser, `${bareServer.url}?blink`,
      async (page) => {
        await new Promise((done) => setTimeout(done, 500));
        return { idle: await idleCpu(page) };
      });
    // Load to the first screen, the two pages loaded in turn.
    const firstScreens = { page: [], bare: [] };
    for (let i = 0; i < FLOOR_LOADS; ++i) {
      firstScreens.page.push(await withPage(chromium.browser, server.url,
        ({ page: loaded }) => loaded.waitForFunction(() => window.qbPage.stats().titleDrawnAt,
          { polling: 5 }).then((handle) => handle.jsonValue()), { date: null }));
      firstScreens.bare.push(await withBarePage(chromium.browser, bareServer.url,
        (loaded) => loaded.evaluate(() => window.bare.drawnAt)));
    }
    return { page, bare, blinking,
      firstScreen: { page: percentile(firstScreens.page, 50),
        bare: percentile(firstScreens.bare, 50) } };
  } finally {
    server.close();
    bareServer.close();
  }
}

if (picturesDir) mkdirSync(picturesDir, { recursive: true });
const chromium = await launch();
const xtermDir = floorOnly ? null : xtermFolder();   // only the designs' part needs it
try {
  console.log(`browser bench: ${(await chromium.browser.version())}, ${LOADS} loads, ` +
    `one session, ${MANY_KEYS} keys`);
  for (const design of floorOnly ? [] : designs(xtermDir)) {
    const { loads, latencies, memory, weight } = await measure(chromium, design);
    const drawn = latencies.keyToDrawnMs;
    const frames = latencies.keyToFrameMs;
    console.log(`${design.name}:`);
    console.log(`  files: ${design.files.join(' + ')} = ${kib(weight)}`);
    console.log(`  page load to title drawn: median ${ms(percentile(loads, 50))}, ` +
      `first (cold) ${ms(loads[0])}, slowest ${ms(Math.max(...loads))}`);
    console.log(`  key to screen drawn: ${drawn.length} keys, median ` +
      `${ms(percentile(drawn, 50))}, p99 ${ms(percentile(drawn, 99))}, slowest ${ms(Math.max(...drawn))}`);
    console.log(`  key to next frame: ${frames.length} keys, median ` +
      `${ms(percentile(frames, 50))}, p99 ${ms(percentile(frames, 99))}, ` +
      `slowest ${ms(Math.max(...frames))}`);
    const slow = latencies.slowKeys;
    console.log(`  browser's event timing, key to the frame presented: ${slow.length} of about ` +
      `${frames.length} keys at 16 ms or more` + (slow.length > 0
      ? `, median of those ${ms(percentile(slow, 50))}, slowest ${ms(Math.max(...slow))}` : ''));
    console.log(`  after ${MANY_KEYS} keys: JavaScript heap ${kib(memory.jsHeap)}, ` +
      `${memory.nodes} DOM nodes, WebAssembly ${kib(memory.wasm)}`);
  }
  const floor = [];
  for (let turn = 0; turn < 3; ++turn) floor.push(await againstTheFloor(chromium));
  const median = (values) => percentile(values, 50);
  const range = (values) => `${ms(median(values))} (${ms(Math.min(...values))} to ` +
    `${ms(Math.max(...values))})`;
  const idle = (which, part, of = 'idle') => floor.map((f) => f[which][of][part]);
  const ratio = (a, b) => (median(a) / median(b)).toFixed(2);
  const p99Page = floor.map((f) => percentile(f.page.frames, 99));
  const p99Bare = floor.map((f) => percentile(f.bare.frames, 99));
  console.log(`beside a bare page, ${floor.length} turns of each (median, min to max):`);
  for (const [part, name] of [['browser', 'the whole browser'], ['mainThread', 'its main thread']]) {
    console.log(`  idle CPU per second, ${name}, the cursor at rest: page ` +
      `${range(idle('page', part))}, bare ${range(idle('bare', part))}, ratio ` +
      `${ratio(idle('page', part), idle('bare', part))}`);
    const blinking = idle('page', part, 'blinkingIdle');
    console.log(`  idle CPU per second, ${name}, the cursor blinking (touched each second): ` +
      `page ${range(blinking)}; bare with one cell blinking ${range(idle('blinking', part))}, ` +
      `ratio ${ratio(blinking, idle('blinking', part))}`);
  }
  // The whole browser's median turn of each, by the kind of process.
  const medianTurn = (which, of = 'idle') => floor.map((f) => f[which][of])
    .sort((a, b) => a.browser - b.browser)[Math.floor(floor.length / 2)];
  const split = (which, of) => Object.entries(medianTurn(which, of).kinds)
    .map(([kind, time]) => `${kind} ${ms(time)}`).join(', ');
  console.log(`  the whole browser's median turn by process: page at rest ${split('page')}; ` +
    `page blinking ${split('page', 'blinkingIdle')}; bare ${split('bare')}; ` +
    `bare with one cell blinking ${split('blinking')}`);
  const firstScreen = (which) => floor.map((f) => f.firstScreen[which]);
  console.log(`  load to the first screen, median of ${FLOOR_LOADS} loads a turn: page ` +
    `${range(firstScreen('page'))}, bare ${range(firstScreen('bare'))}, ratio ` +
    `${ratio(firstScreen('page'), firstScreen('bare'))}`);
  console.log(`  key to next frame, p99 of ${FLOOR_KEYS} keys: page ${range(p99Page)}, ` +
    `bare ${range(p99Bare)}, difference ${ms(median(p99Page) - median(p99Bare))}`);
} finally {
  await chromium.close();
  if (xtermDir) rmSync(xtermDir, { recursive: true, force: true });
}
