// The page on a phone as the keyboard opens and closes, upright and on its
// side, and the failures a newcomer meets first: the page opened from a
// file, a program that does not load, the server's port taken.
//
//   node --test tests/browser/           (QB_WEB_DIR)
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { cpSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { describe, it } from 'node:test';

import {
  expectedScreens, press, rowText, screenOf, serve, settle, sharedBrowser, textOf, type, typeCodes,
  webDir,
} from './page_driver.mjs';

const shared = sharedBrowser();
const { onPage } = shared;
const repository = resolve(new URL('../..', import.meta.url).pathname);

const UPRIGHT = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const SIDE = { ...UPRIGHT, width: 844, height: 390, isLandscape: true };

// The phone's keyboard open: the screen stays, the viewport is `height`
// high. The session stays open, as its override ends with it.
const sessions = new WeakMap();
async function keyboardLeaves(page, phone, height) {
  if (!sessions.has(page)) sessions.set(page, await page.createCDPSession());
  await sessions.get(page).send('Emulation.setDeviceMetricsOverride', {
    width: phone.width, height, deviceScaleFactor: phone.deviceScaleFactor, mobile: true,
    screenWidth: phone.width, screenHeight: phone.height,
    screenOrientation: phone.isLandscape ? { type: 'landscapePrimary', angle: 90 }
      : { type: 'portraitPrimary', angle: 0 },
  });
  await page.waitForFunction((h) => Math.abs(window.innerHeight - h) < 1, {}, height);
  // A resize is fitted within a frame or two.
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

// What the visitor sees, in CSS pixels of the visual viewport.
function figures(page) {
  return page.evaluate(() => {
    const rect = (e) => e.getBoundingClientRect();
    const view = window.visualViewport;
    const inView = (r) => r.left >= -0.5 && r.top >= -0.5 && r.right <= view.width + 0.5 &&
      r.bottom <= view.height + 0.5;
    const canvas = rect(document.getElementById('screen'));
    const box = rect(document.getElementById('screen-box'));
    const cellWidth = canvas.width / 82;
    const cellHeight = canvas.height / 26;
    const { cursor } = window.qbPage.screen();
    const cursorLeft = canvas.left + cellWidth * cursor[0];
    const keys = [...document.querySelectorAll('#touch-keys button')];
    return {
      letters: parseFloat(getComputedStyle(document.getElementById('screen-text')).fontSize),
      cellHeight,
      keysOut: keys.filter((k) => !inView(rect(k))).map((k) => k.textContent),
      keys: keys.length,
      titleInView: inView(rect(document.querySelector('h1'))),
      cursorInView: cursorLeft >= box.left - 0.5 && cursorLeft + cellWidth <= box.right + 0.5,
      // The cells seen after the cursor's, where a field goes on.
      roomAfter: Math.floor((box.right + 0.5 - cursorLeft) / cellWidth) - 1,
      // Rows 23 and 24, the message and prompt lines, and their text.
      lastRowsInView: canvas.top + cellHeight * 24.5 <= Math.min(box.bottom, view.height) + 0.5,
      messagesInView: [23, 24].every((row) => {
        const text = window.qbPage.screen().cells.filter((_, i) => i % 2 === 0)
          .slice((row - 1) * 80, row * 80).map((code) => (code === 0 || code === 255 ? 32 : code));
        const first = text.findIndex((code) => code !== 32);
        if (first < 0) return true;
        const last = text.length - 1 - [...text].reverse().findIndex((code) => code !== 32);
        return canvas.left + cellWidth * (first + 1) >= box.left - 0.5 &&
          canvas.left + cellWidth * (last + 2) <= box.right + 0.5;
      }),
      // The screen as large as its place allows: a device pixel more a
      // cell would not fit, across or down.
      largest: (() => {
        const unit = document.getElementById('screen').width / 82;
        const more = (unit + 1) / unit;
        return canvas.width * more > box.width + 0.5 || canvas.height * more > box.height + 0.5;
      })(),
    };
  });
}

describe('a phone as its keyboard opens', () => {
  // Each height the viewport shrinks to, upright and on its side, and the
  // least letter height at it (11 CSS pixels with the keyboard closed).
  const HEIGHTS = [
    [UPRIGHT, 844, 11], [UPRIGHT, 700, 11], [UPRIGHT, 600, 11], [UPRIGHT, 500, 0],
    [UPRIGHT, 450, 0], [UPRIGHT, 400, 0], [UPRIGHT, 350, 0], [UPRIGHT, 300, 0],
    [SIDE, 390, 11], [SIDE, 300, 0], [SIDE, 250, 0], [SIDE, 200, 0], [SIDE, 150, 0],
  ];
  for (const phone of [UPRIGHT, SIDE]) {
    const name = phone === UPRIGHT ? 'upright' : 'on its side';
    it(`${name}: every key, the title, the field and rows 23-24 stay in view at every height`, async () => {
      await onPage(async ({ page }) => {
        await press(page, 'Space');
        await type(page, '2\r');
        assert.match(rowText(await screenOf(page), 1), /SCREEN 1 -- STRINGS/);
        const table = [];
        for (const [size, height, least] of HEIGHTS.filter(([p]) => p === phone)) {
          await keyboardLeaves(page, size, height);
          const seen = await figures(page);
          table.push(`${size.width}x${height}: letters ${seen.letters.toFixed(1)} px, ` +
            `cells ${(seen.cellHeight / 2).toFixed(2)}x${seen.cellHeight.toFixed(2)}`);
          const at = `${size.width}x${height} ${JSON.stringify(seen)}`;
          assert.equal(seen.keys, 24, 'the key row, Space with it');
          assert.deepEqual(seen.keysOut, [], at);
          assert.ok(seen.titleInView, `the title, ${at}`);
          assert.ok(seen.cursorInView && seen.roomAfter >= 8, `the field, ${at}`);
          assert.ok(seen.messagesInView, `the text of rows 23-24, ${at}`);
          assert.ok(seen.lastRowsInView, `rows 23-24, ${at}`);
          assert.ok(seen.largest, `the screen as large as its place, ${at}`);
          assert.ok(seen.letters >= least, `letters of ${least} px at least, ${at}`);
        }
        console.log(`${name}:\n  ${table.join('\n  ')}`);
      }, { viewport: phone });
    });
  }

  it('upright, the window follows the cursor, and Whole screen shows all 80 columns', async () => {
    await onPage(async ({ page }) => {
      await press(page, 'Space');
      await type(page, '2\r');
      const scrolled = () => page.$eval('#screen-box', (b) => b.scrollLeft);
      assert.equal(await scrolled(), 0, 'the field near the row start shows with the start');
      // The cursor far along its row: the window goes with it, and keeps
      // the whole prompt of row 24 in view with it.
      // The keys to the integers screen, after the three already typed.
      await typeCodes(page, expectedScreens().find((e) => e.name === 'integers').keys.slice(3));
      await settle(page);
      assert.match(rowText(await screenOf(page), 24), /PRESS SPACE BAR TO CONTINUE OR UP-ARROW/);
      const far = await figures(page);
      assert.ok(far.cursorInView && far.messagesInView && far.letters >= 11, JSON.stringify(far));
      assert.ok(await scrolled() > 0);
      const whole = await page.$('#whole-screen');
      await whole.tap();
      const all = await page.evaluate(() => ({
        canvas: document.getElementById('screen').getBoundingClientRect().width,
        pressed: document.getElementById('whole-screen').getAttribute('aria-pressed'),
      }));
      assert.ok(all.canvas <= UPRIGHT.width, `the whole screen is ${all.canvas} px wide`);
      assert.equal(all.pressed, 'true');
      await whole.tap();
      assert.ok((await figures(page)).letters >= 11, 'legible again');
    }, { viewport: UPRIGHT });
  });

  it('the key row has Space, which starts the program from its first screen', async () => {
    await onPage(async ({ page }) => {
      assert.match(textOf(await screenOf(page)), /PRESS SPACE BAR/);
      const space = await page.$('#touch-keys [data-key=" "]');
      await space.tap();
      await settle(page);
      assert.deepEqual((await page.evaluate(() => window.qbPage.typed())).slice(-1), [32]);
    }, { viewport: UPRIGHT });
  });

  it('a desktop window keeps its page: the title and summary over the screen, no phone controls', async () => {
    await onPage(async ({ page }) => {
      const seen = await page.evaluate(() => ({
        whole: document.getElementById('whole-screen').offsetHeight,
        keys: document.getElementById('touch-keys').hidden,
        summary: document.querySelector('header p').getBoundingClientRect().width,
        scroll: document.getElementById('screen-box').scrollWidth <=
          document.getElementById('screen-box').clientWidth,
      }));
      assert.deepEqual(seen, { whole: 0, keys: true, summary: seen.summary, scroll: true });
      assert.ok(seen.summary > 300, `the summary is ${seen.summary} px wide`);
    });
  });
});

describe('failures that explain themselves', () => {
  const statusOf = (page) => page.$eval('#status', (e) => ({
    shown: !e.hidden && e.offsetHeight > 0, text: e.textContent,
  }));

  it('opened from a file, the page says that it must be served and how', async () => {
    const context = await shared.chromium.browser.createBrowserContext();
    try {
      const page = await context.newPage();
      await page.goto(pathToFileURL(join(webDir, 'index.html')).href);
      const status = await statusOf(page);
      assert.ok(status.shown, JSON.stringify(status));
      assert.match(status.text, /must be served/);
      assert.match(status.text, /python3 -m http\.server/);
      assert.match(status.text, /scripts\/setup\.sh web/);
    } finally {
      await context.close();
    }
  });

  it('a program whose WebAssembly is missing says on the page that it could not start', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'qb-web-'));
    cpSync(webDir, dir, { recursive: true, filter: (path) => !path.endsWith('.wasm') });
    const server = await serve(dir);
    try {
      const context = await shared.chromium.browser.createBrowserContext();
      try {
        const page = await context.newPage();
        await page.goto(server.url);
        await page.waitForFunction(() => !document.getElementById('status').hidden, { timeout: 10000 });
        assert.match((await statusOf(page)).text, /could not start/);
      } finally {
        await context.close();
      }
    } finally {
      server.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });
});

describe('the page server', () => {
  const SERVER = join(repository, 'scripts/serve_web.py');
  function run(args) {
    const child = spawn('python3', [SERVER, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
    const out = { stdout: '', stderr: '' };
    child.stdout.on('data', (d) => { out.stdout += d; });
    child.stderr.on('data', (d) => { out.stderr += d; });
    out.done = new Promise((done) => child.on('exit', (code) => done(code)));
    out.child = child;
    return out;
  }
  async function takenPort() {
    const holder = createServer();
    await new Promise((done) => holder.listen(0, '127.0.0.1', done));
    return holder;
  }

  it('a port already taken is said plainly, with the variable that picks another', async () => {
    const holder = await takenPort();
    const port = String(holder.address().port);
    try {
      for (const args of [['--check', port], [port, webDir]]) {
        const served = run(args);
        assert.equal(await served.done, 2, args.join(' '));
        assert.match(served.stderr, new RegExp(`port ${port} .* taken`));
        assert.match(served.stderr, /QB_WEB_PORT=/);
        assert.doesNotMatch(served.stderr + served.stdout, /Traceback|the browser edition:/);
      }
    } finally {
      holder.close();
    }
  });

  it('serves the page once the port is its own, and stops quietly on Ctrl+C', async () => {
    const holder = await takenPort();
    const port = holder.address().port;
    await new Promise((done) => holder.close(done));
    assert.equal(await run(['--check', String(port)]).done, 0, 'a free port');
    const served = run([String(port), webDir]);
    try {
      await new Promise((done) => served.child.stdout.once('data', done));
      assert.match(served.stdout, new RegExp(`http://127\\.0\\.0\\.1:${port}/`));
      const page = await fetch(`http://127.0.0.1:${port}/`);
      assert.equal(page.status, 200);
      assert.match(await page.text(), /<canvas id="screen"/);
    } finally {
      served.child.kill('SIGINT');
    }
    // Quiet whether the interrupt came while serving (0) or just before (130).
    assert.ok([0, 130].includes(await served.done));
    assert.doesNotMatch(served.stderr, /Traceback|KeyboardInterrupt/);
  });
});
