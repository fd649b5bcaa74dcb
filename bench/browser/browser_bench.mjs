// The browser edition's figures, measured in headless Chromium for the page
// (its own canvas) and, on the same program and the same steps, for the
// other design of its screen (xterm.js, bench/browser/xterm_page/): page
// load to the title drawn, a typed key to the next frame painted over a
// scripted session, the memory in use after 10,000 keys, and the files'
// weight, and the browser's own time from each key to the frame presented
// (its event timing). Prints them; it checks nothing. With a folder given, it also
// draws each design's main menu there, for comparing their looks.
//
//   node bench/browser/browser_bench.mjs [PICTURES_DIR]   (QB_WEB_DIR: build-wasm/web)
import { mkdirSync, mkdtempSync, rmSync, statSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import {
  PICTURE_VIEWPORT, launch, serve, settle, typeText, webDir, withPage,
} from '../../tests/browser/page_driver.mjs';

const LOADS = 20;
const MANY_KEYS = 10000;
const repository = resolve(new URL('../..', import.meta.url).pathname);
const picturesDir = process.argv[2] ? resolve(process.argv[2]) : null;

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}
const ms = (value) => `${value.toFixed(1)} ms`;
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

// The designs: the page's folder, and the files each sends to a visitor.
const xtermModule = join(repository, 'node_modules/@xterm/xterm');
const xtermDir = mkdtempSync(join(tmpdir(), 'qb-xterm-page-'));
for (const [name, from] of [
  ['index.html', join(repository, 'bench/browser/xterm_page/index.html')],
  ['xterm_page.js', join(repository, 'bench/browser/xterm_page/xterm_page.js')],
  ['xterm.js', join(xtermModule, 'lib/xterm.js')],
  ['xterm.css', join(xtermModule, 'css/xterm.css')],
  ['uidemo.js', join(webDir, 'uidemo.js')],
  ['uidemo.wasm', join(webDir, 'uidemo.wasm')],
]) {
  symlinkSync(from, join(xtermDir, name));
}
const DESIGNS = [
  { name: 'canvas', dir: webDir, files: ['uidemo.wasm', 'uidemo.js', 'index.html', 'page.css',
    'screen_text.js', 'touch_keys.js', 'console_page.js'] },
  { name: 'xterm.js', dir: xtermDir, files: ['uidemo.wasm', 'uidemo.js', 'index.html', 'xterm.css',
    'xterm.js', 'xterm_page.js'] },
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

if (picturesDir) mkdirSync(picturesDir, { recursive: true });
const chromium = await launch();
try {
  console.log(`browser bench: ${(await chromium.browser.version())}, ${LOADS} loads, ` +
    `one session, ${MANY_KEYS} keys`);
  for (const design of DESIGNS) {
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
    const keyDowns = frames.length;
    const slow = latencies.slowKeys;
    console.log(`  browser's event timing, key to the frame presented: ${slow.length} of about ` +
      `${keyDowns} keys at 16 ms or more` + (slow.length > 0
      ? `, median of those ${ms(percentile(slow, 50))}, slowest ${ms(Math.max(...slow))}` : ''));
    console.log(`  after ${MANY_KEYS} keys: JavaScript heap ${kib(memory.jsHeap)}, ` +
      `${memory.nodes} DOM nodes, WebAssembly ${kib(memory.wasm)}`);
  }
} finally {
  await chromium.close();
  rmSync(xtermDir, { recursive: true, force: true });
}
