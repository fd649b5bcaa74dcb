// The browser edition's figures, measured in headless Chromium: page load to
// the title drawn, a typed key to the next frame painted over a scripted
// session, the sizes of the files and the memory in use. Prints them; it
// checks nothing.
//
//   node bench/browser/browser_bench.mjs        (QB_WEB_DIR: build-wasm/web)
import { statSync } from 'node:fs';
import { join } from 'node:path';

import {
  launch, serve, settle, typeText, webDir, withPage,
} from '../../tests/browser/page_driver.mjs';

const LOADS = 20;

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}
const ms = (value) => `${value.toFixed(1)} ms`;
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

// The session: every demonstration, a key at a time as a person types, with
// no key refused (a refused key's click holds the program for 100 ms).
async function session(page) {
  const keys = async (text) => {
    for (const ch of text) {
      await typeText(page, ch);
      await settle(page);
    }
  };
  const press = async (key) => {
    await page.keyboard.press(key);
    await settle(page);
  };
  await keys(' 1');
  await press('Enter');
  await keys(' 2');
  await press('Enter');
  for (const field of ['Grace', 'Hopper', '1 Navy Yard', 'Suite 100', 'Arlington', 'VA', '22202']) {
    await keys(field);
    await press('Enter');
  }
  for (const field of ['125', '-40', '1000']) {
    await keys(field);
    await press('Enter');
  }
  await keys(' ');
  for (const field of ['3.14', '-2.5', '1000.125']) {
    await keys(field);
    await press('Enter');
  }
  await keys(' yny');
  await press('PageUp');
  await press('PageDown');
  await press('Escape');
  await keys('n3');
  await press('Enter');
  await keys('12251990');
  await press('Enter');
  await keys('12251989');
  await press('Enter');
  await press('Escape');
  await keys('4');
  await press('Enter');
  await keys('1');
  await press('Enter');
  await page.keyboard.down('Control');
  await press('KeyY');
  await page.keyboard.up('Control');
  await keys('14');
  await press('Enter');
  await keys('n');
}

const server = await serve();
const chromium = await launch();
try {
  const loads = [];
  for (let i = 0; i < LOADS; ++i) {
    loads.push(await withPage(chromium.browser, server.url,
      ({ page }) => page.evaluate(() => window.qbPage.stats().titleDrawnAt), { date: null }));
  }

  const { drawn, latencies, clicks, memory, metrics } = await withPage(chromium.browser, server.url,
    async ({ page }) => {
      await session(page);
      const { keyToDrawnMs, keyToFrameMs } = await page.evaluate(() => window.qbPage.stats());
      return {
        drawn: keyToDrawnMs,
        latencies: keyToFrameMs,
        clicks: (await page.evaluate(() => window.qbPage.sounds())).length,
        memory: await page.evaluate(() => ({
          wasm: Module.HEAPU8.buffer.byteLength,
          jsHeap: performance.memory ? performance.memory.usedJSHeapSize : 0,
        })),
        metrics: await page.metrics(),
      };
    }, { date: null });

  const size = (name) => statSync(join(webDir, name)).size;
  const wasm = size('uidemo.wasm');
  const js = size('uidemo.js');
  const page_files = size('console_page.js') + size('index.html') + size('page.css');

  console.log(`browser bench: ${(await chromium.browser.version())}, ${LOADS} loads, one session`);
  console.log(`page load to title drawn: median ${ms(percentile(loads, 50))}, ` +
    `first (cold) ${ms(loads[0])}, slowest ${ms(Math.max(...loads))}`);
  console.log(`(${clicks} sounds in the session: a refused key waits out its click)`);
  console.log(`key to screen drawn on the canvas: ${drawn.length} keys, median ` +
    `${ms(percentile(drawn, 50))}, p99 ${ms(percentile(drawn, 99))}, slowest ${ms(Math.max(...drawn))}`);
  console.log(`key to next frame painted: ${latencies.length} keys, median ` +
    `${ms(percentile(latencies, 50))}, p99 ${ms(percentile(latencies, 99))}, ` +
    `slowest ${ms(Math.max(...latencies))}`);
  console.log(`files: uidemo.wasm ${kib(wasm)} + uidemo.js ${kib(js)} = ${kib(wasm + js)}; ` +
    `page (console_page.js, index.html, page.css) ${kib(page_files)}`);
  console.log(`memory after the session: WebAssembly ${kib(memory.wasm)}, ` +
    `JavaScript heap ${kib(metrics.JSHeapUsedSize)} used of ${kib(metrics.JSHeapTotalSize)}`);
} finally {
  await chromium.close();
  server.close();
}
