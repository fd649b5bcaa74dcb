// Drives the browser edition in headless Chromium: serves the folder of the
// page on 127.0.0.1, starts the browser with a profile of its own, types key
// codes as real key presses, and reads the screen back from the page.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';
import { after, before } from 'node:test';
import puppeteer from 'puppeteer-core';

export const COLUMNS = 80;
export const ROWS = 25;

const repository = resolve(new URL('../..', import.meta.url).pathname);
export const webDir = resolve(process.env.QB_WEB_DIR || join(repository, 'build-wasm/web'));
export const expectedScreensFile = resolve(process.env.QB_EXPECTED_SCREENS ||
  join(repository, 'build/expected_screens.json'));

const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png',
};

// A static file server for the page's folder, as any would be.
export async function serve(dir = webDir) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(dir, path === '/' ? 'index.html' : path);
    try {
      if (!file.startsWith(dir) || !statSync(file).isFile()) throw new Error('not a file');
      response.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream' });
      response.end(readFileSync(file));
    } catch (error) {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'])
    .toString().trim();
}

// The only fonts the browser sees: DejaVu (fonts-dejavu-core), which the page
// names first, drawn as Debian's defaults draw it. Another default monospace
// font, a font of the user's own or the user's fontconfig settings would
// change the pixels of the pictures.
const DEJAVU_DIR = '/usr/share/fonts/truetype/dejavu';
function fontconfigFor(cacheDir) {
  const alias = (generic, family) =>
    `  <alias binding="same"><family>${generic}</family><prefer><family>${family}</family></prefer></alias>`;
  return `<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>${DEJAVU_DIR}</dir>
  <cachedir>${cacheDir}</cachedir>
${alias('monospace', 'DejaVu Sans Mono')}
${alias('sans-serif', 'DejaVu Sans')}
${alias('system-ui', 'DejaVu Sans')}
${alias('serif', 'DejaVu Serif')}
  <match target="font">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="hinting" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintslight</const></edit>
    <edit name="autohint" mode="assign"><bool>false</bool></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
    <edit name="lcdfilter" mode="assign"><const>lcddefault</const></edit>
  </match>
</fontconfig>
`;
}

// The browser runs in an environment of its own, nothing taken from the
// machine's or the user's: those fonts, English, UTC, and a home and caches
// inside its profile. The sandbox needs user namespaces, which a container
// or a hardened kernel may refuse to an ordinary user; the browser only
// ever loads the page served here.
export async function launch() {
  if (!statSync(DEJAVU_DIR, { throwIfNoEntry: false })?.isDirectory()) {
    throw new Error(`${DEJAVU_DIR} is missing: the page is drawn in DejaVu (fonts-dejavu-core)`);
  }
  const profile = mkdtempSync(join(tmpdir(), 'qb-chromium-'));
  for (const dir of ['home', 'cache', 'config', 'fontconfig']) mkdirSync(join(profile, dir));
  const fontconfig = join(profile, 'fonts.conf');
  writeFileSync(fontconfig, fontconfigFor(join(profile, 'fontconfig')));
  const env = {
    PATH: process.env.PATH || '/usr/bin:/bin', HOME: join(profile, 'home'),
    XDG_CACHE_HOME: join(profile, 'cache'), XDG_CONFIG_HOME: join(profile, 'config'),
    FONTCONFIG_FILE: fontconfig, LANG: 'C.UTF-8', LC_ALL: 'C.UTF-8', LANGUAGE: 'en', TZ: 'UTC',
  };
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-sandbox', '--lang=en-US', `--user-data-dir=${profile}`];
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(), headless: true, args, pipe: true, env,
  });
  return {
    browser,
    async close() {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A page in a browsing context of its own (empty storage), on a fixed date,
// with the program started and waiting for its first key.
export async function openPage(browser, url, { date = [1991, 6, 14], viewport } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.setViewport(viewport || { width: 1000, height: 700, deviceScaleFactor: 1 });
  if (date) {
    await page.evaluateOnNewDocument(([year, month, day]) => {
      const RealDate = Date;
      const fixed = new RealDate(year, month - 1, day, 12, 0, 0).getTime();
      globalThis.Date = class extends RealDate {
        constructor(...args) {
          if (args.length === 0) super(fixed); else super(...args);
        }
        static now() { return fixed; }
      };
    }, date);
  }
  await page.goto(url);
  await settle(page);
  return { page, context, problems };
}

// Runs `steps` on a page opened as openPage opens it and closes its browsing
// context however they end; gives back what they return.
export async function withPage(browser, url, steps, options) {
  const opened = await openPage(browser, url, options);
  try {
    return await steps(opened);
  } finally {
    await opened.context.close();
  }
}

// For a test file: one server and one browser for all its tests, started
// before the first and ended after the last; `onPage` gives each test a
// page of its own.
export function sharedBrowser() {
  const shared = {};
  before(async () => {
    shared.server = await serve();
    shared.chromium = await launch();
  });
  after(async () => {
    await shared.chromium?.close();
    shared.server?.close();
  });
  shared.onPage = (steps, options) =>
    withPage(shared.chromium.browser, shared.server.url, steps, options);
  return shared;
}

// Waits until the program waits for a key with nothing left to show, or has
// ended.
export async function settle(page) {
  await page.waitForFunction(
    () => window.qbPage && (window.qbPage.waitingForKey() || window.qbPage.ended()),
    { timeout: 10000, polling: 10 });
}

// The keys behind PC key codes: the scan codes of the extended keys the
// scripts use, and the control codes typed with Ctrl.
const EXTENDED = {
  59: 'F1', 60: 'F2', 61: 'F3', 62: 'F4', 63: 'F5', 64: 'F6', 65: 'F7', 66: 'F8',
  67: 'F9', 68: 'F10', 71: 'Home', 72: 'ArrowUp', 73: 'PageUp', 75: 'ArrowLeft',
  77: 'ArrowRight', 79: 'End', 80: 'ArrowDown', 81: 'PageDown', 82: 'Insert', 83: 'Delete',
};
const NAMED = { 8: 'Backspace', 9: 'Tab', 13: 'Enter', 27: 'Escape', 32: 'Space' };

// Presses the keys that give `codes`, one after the other, without waiting
// for the program between them.
export async function typeCodes(page, codes) {
  for (let i = 0; i < codes.length; ++i) {
    const code = codes[i];
    if (code === 0) {
      await page.keyboard.press(EXTENDED[codes[++i]]);
    } else if (NAMED[code]) {
      await page.keyboard.press(NAMED[code]);
    } else if (code < 32) {
      await page.keyboard.down('Control');
      await page.keyboard.press('Key' + String.fromCharCode(64 + code));
      await page.keyboard.up('Control');
    } else {
      await page.keyboard.press(String.fromCharCode(code));
    }
  }
}

export async function typeText(page, text) {
  await typeCodes(page, [...text].map((ch) => ch.charCodeAt(0)));
}

// Presses the keys, then waits for the program.
export async function press(page, ...keys) {
  for (const key of keys) await page.keyboard.press(key);
  await settle(page);
}

// Types the text, then waits for the program.
export async function type(page, text) {
  await typeText(page, text);
  await settle(page);
}

// Pastes the text as the browser's own paste does, into the page.
export async function paste(page, text) {
  await page.evaluate((t) => {
    const data = new DataTransfer();
    data.setData('text/plain', t);
    document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data }));
  }, text);
}

export async function screenOf(page) {
  return page.evaluate(() => window.qbPage.screen());
}

// The screen's rows as text, for messages.
export function rowsOf(cells) {
  const rows = [];
  for (let row = 0; row < ROWS; ++row) {
    let text = '';
    for (let column = 0; column < COLUMNS; ++column) {
      const code = cells[2 * (row * COLUMNS + column)];
      text += code >= 32 && code < 127 ? String.fromCharCode(code) : '.';
    }
    rows.push(text);
  }
  return rows;
}

export function rowText(screen, row) {
  return rowsOf(screen.cells)[row - 1];
}

// The whole screen as text, a line a row, for matching.
export function textOf(screen) {
  return rowsOf(screen.cells).join('\n');
}

// Text colour and background of the cell at column, row (1-based).
export function colorsAt(screen, column, row) {
  const attribute = screen.cells[2 * ((row - 1) * COLUMNS + column - 1) + 1];
  return { text: attribute & 15, background: (attribute >> 4) & 7, blink: attribute >= 128 };
}

export function bytesOfHex(hex) {
  const bytes = [];
  for (let i = 0; i < hex.length; i += 2) bytes.push(parseInt(hex.substr(i, 2), 16));
  return bytes;
}

// The runs of the terminal build's pictures, each with the screen it ends on.
export function expectedScreens() {
  return JSON.parse(readFileSync(expectedScreensFile, 'utf8'));
}

// Where the page's screen differs from an expected one; empty when equal.
export function differences(screen, expected) {
  const want = bytesOfHex(expected.cells);
  const problems = [];
  const gotRows = rowsOf(screen.cells);
  const wantRows = rowsOf(want);
  for (let i = 0; i < want.length; i += 2) {
    if (screen.cells[i] !== want[i] || screen.cells[i + 1] !== want[i + 1]) {
      const row = Math.floor(i / 2 / COLUMNS) + 1;
      const column = (i / 2) % COLUMNS + 1;
      problems.push(`cell ${column},${row}: character ${screen.cells[i]} attribute ` +
        `${screen.cells[i + 1]}, expected ${want[i]} and ${want[i + 1]}\n` +
        `  page:     ${gotRows[row - 1]}\n  expected: ${wantRows[row - 1]}`);
      if (problems.length >= 3) break;
    }
  }
  if (screen.cursor[0] !== expected.cursor[0] || screen.cursor[1] !== expected.cursor[1]) {
    problems.push(`cursor at ${screen.cursor}, expected ${expected.cursor}`);
  }
  if (screen.border !== expected.border) {
    problems.push(`border ${screen.border}, expected ${expected.border}`);
  }
  return problems;
}

// The window the pictures are drawn in: a desktop's, one device pixel per CSS
// pixel.
export const PICTURE_VIEWPORT = { width: 1280, height: 800, deviceScaleFactor: 1 };

// The canvas as a PNG data URL, the cursor and blinking held steady.
export async function pictureOf(page) {
  await page.evaluate(() => window.qbPage.holdBlink());
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done())));
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done())));
  return page.evaluate(() => document.getElementById('screen').toDataURL('image/png'));
}

// How many pixels of the canvas differ from the PNG at `dataUrl`, decoded by
// the browser itself; -1 when the sizes differ.
export async function pixelsDifferingFrom(page, dataUrl) {
  return page.evaluate(async (url) => {
    const canvas = document.getElementById('screen');
    const image = new Image();
    image.src = url;
    await image.decode();
    if (image.width !== canvas.width || image.height !== canvas.height) return -1;
    const scratch = document.createElement('canvas');
    scratch.width = image.width;
    scratch.height = image.height;
    const context = scratch.getContext('2d');
    context.drawImage(image, 0, 0);
    const want = context.getImageData(0, 0, image.width, image.height).data;
    const got = canvas.getContext('2d').getImageData(0, 0, image.width, image.height).data;
    let differing = 0;
    for (let i = 0; i < want.length; i += 4) {
      if (want[i] !== got[i] || want[i + 1] !== got[i + 1] || want[i + 2] !== got[i + 2]) ++differing;
    }
    return differing;
  }, dataUrl);
}
