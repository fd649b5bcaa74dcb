// The browser edition in headless Chromium: every screen of the terminal
// build's pictures, typed as real key presses, must show the same cells,
// and the page's pictures must be what it draws; then the walkthroughs,
// the sounds, the stored colours and the ways the program ends.
//
//   node --test tests/browser/           (QB_WEB_DIR, QB_EXPECTED_SCREENS)
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { describe, it } from 'node:test';

import {
  PICTURE_VIEWPORT, colorsAt, differences, expectedScreens, pictureOf, pixelsDifferingFrom, press,
  rowText, screenOf, settle, sharedBrowser, textOf, type, typeCodes,
} from './page_driver.mjs';

const picturesDir = resolve(new URL('../../docs/browser', import.meta.url).pathname);

const { onPage } = sharedBrowser();

async function withCtrl(page, key) {
  await page.keyboard.down('Control');
  await page.keyboard.press(key);
  await page.keyboard.up('Control');
  await settle(page);
}
const trimmed = (text) => text.replace(/ +$/, '');

async function toMenu(page) {
  await press(page, 'Space');
  assert.match(rowText(await screenOf(page), 4), /MAIN MENU/);
}

describe('the screens of the terminal build', () => {
  for (const expected of expectedScreens()) {
    it(`${expected.name}: the same cells, and the committed picture`, async () => {
      await onPage(async ({ page, problems }) => {
        await typeCodes(page, expected.keys);
        await settle(page);
        const screen = await screenOf(page);
        assert.deepEqual(differences(screen, expected), []);
        const file = join(picturesDir, `${expected.name}.png`);
        assert.ok(existsSync(file), `${file} is missing: node tests/browser/draw_pictures.mjs draws it`);
        const committed = 'data:image/png;base64,' + readFileSync(file).toString('base64');
        await pictureOf(page);
        assert.equal(await pixelsDifferingFrom(page, committed), 0,
          `${file} differs from what the page draws: node tests/browser/draw_pictures.mjs draws it again`);
        assert.deepEqual(problems, []);
      }, { viewport: PICTURE_VIEWPORT });
    });
  }
});

describe('walkthroughs', () => {
  it('data entry pages forth and back, with pasted text typed', async () => {
    await onPage(async ({ page }) => {
      await toMenu(page);
      await type(page, '2\r');
      assert.match(rowText(await screenOf(page), 1), /SCREEN 1 -- STRINGS/);
      await page.evaluate(() => {
        const data = new DataTransfer();
        data.setData('text/plain', 'Ada\r\nLovell\n');
        document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data }));
      });
      await settle(page);
      let screen = await screenOf(page);
      assert.equal(rowText(screen, 9).substr(20, 6), 'Lovell');
      await press(page, 'PageDown');
      assert.match(rowText(await screenOf(page), 1), /SCREEN 2 -- INTEGERS/);
      await type(page, '9999\r-999\r12\r');
      screen = await screenOf(page);
      assert.equal(rowText(screen, 12).substr(6, 11), 'TOTAL  9012');
      await press(page, 'Space');
      await type(page, '1.5\r2.25\r3\r');
      screen = await screenOf(page);
      assert.match(rowText(screen, 1), /SCREEN 3 -- REALS/);
      assert.equal(rowText(screen, 12).substr(6, 18), 'TOTAL        6.750');
      await press(page, 'PageUp');
      screen = await screenOf(page);
      assert.match(rowText(screen, 1), /SCREEN 2 -- INTEGERS/);
      assert.equal(rowText(screen, 9).substr(13, 4), '-999');
      await press(page, 'PageUp');
      screen = await screenOf(page);
      assert.match(rowText(screen, 1), /SCREEN 1 -- STRINGS/);
      assert.equal(rowText(screen, 9).substr(20, 6), 'Lovell');
      await press(page, 'Escape');
      assert.match(textOf(await screenOf(page)), /Do it again\?/);
      await type(page, 'n');
      assert.match(rowText(await screenOf(page), 4), /MAIN MENU/);
    });
  });

  it('dates: a year too early is shown with the bell and cleared, then two dates compared', async () => {
    await onPage(async ({ page }) => {
      await toMenu(page);
      await type(page, '3\r01011500\r');
      let screen = await screenOf(page);
      assert.match(rowText(screen, 23), /CAN'T HANDLE YEAR LESS THAN 1563/);
      const sounds = await page.evaluate(() => window.qbPage.sounds());
      assert.ok(sounds.some((s) => s.kind === 'bell'), JSON.stringify(sounds));
      await press(page, 'Space');
      screen = await screenOf(page);
      assert.equal(trimmed(rowText(screen, 23)), '');
      await withCtrl(page, 'KeyY');
      await type(page, '12251990\r12251989\r');
      screen = await screenOf(page);
      assert.equal(trimmed(rowText(screen, 20)), '               12/25/1990 is later than 12/25/1989');
      assert.equal(trimmed(rowText(screen, 21)),
        '               There are 365 days (about 12 months) between the two dates.');
      await press(page, 'Escape');
      assert.match(rowText(await screenOf(page), 4), /MAIN MENU/);
    });
  });

  it('a refused key clicks: 50 Hz for 100 ms; the page had no sound before it', async () => {
    await onPage(async ({ page }) => {
      await toMenu(page);
      await type(page, 'x');
      const sounds = await page.evaluate(() => window.qbPage.sounds());
      const click = sounds[sounds.length - 1];
      assert.equal(click.kind, 'tone');
      assert.equal(click.hz, 50);
      assert.ok(click.ms >= 95 && click.ms < 300, `the click lasted ${click.ms} ms`);
    });
  });

  it('confirmed colours are saved as the 128-byte record and used after a reload', async () => {
    await onPage(async ({ page }) => {
      await toMenu(page);
      await type(page, '4\r1\r');
      await withCtrl(page, 'KeyY');
      await type(page, '14\r');
      let screen = await screenOf(page);
      assert.match(textOf(screen), /Is this OK\? \(Y\/N\)/);
      await type(page, 'y');
      screen = await screenOf(page);
      assert.match(rowText(screen, 4), /MAIN MENU/);
      assert.deepEqual(colorsAt(screen, 36, 4), { text: 14, background: 1, blink: false });
      const stored = await page.evaluate(() => localStorage.getItem('quarnelbrook/IO23.CFG'));
      assert.equal(stored, '01000e00' + '00'.repeat(124));

      await page.reload();
      await settle(page);
      screen = await screenOf(page);
      assert.match(rowText(screen, 24), /PRESS SPACE BAR TO CONTINUE/);
      assert.deepEqual(colorsAt(screen, 31, 6), { text: 14, background: 1, blink: false });
      assert.equal(screen.border, 1);
    });
  });

  it('Esc asks to quit; the farewell stays on the page, which offers a start again', async () => {
    await onPage(async ({ page }) => {
      await toMenu(page);
      await press(page, 'Escape');
      assert.match(rowText(await screenOf(page), 21), /QUIT NOW\? \(Y\/N\)/);
      await type(page, 'n');
      assert.equal(trimmed(rowText(await screenOf(page), 21)), '');
      await press(page, 'Escape');
      await type(page, 'y');
      const farewell = await screenOf(page);
      assert.match(textOf(farewell), /The Brimcott Software team/);
      assert.deepEqual(await page.evaluate(() => window.qbPage.ended()), { code: 0, report: '' });
      const status = await page.$eval('#status', (e) => !e.hidden && e.textContent);
      assert.match(status, /The program has ended\.\s*Start again/);
      await press(page, 'x');
      assert.deepEqual((await screenOf(page)).cells, farewell.cells);
      await Promise.all([page.waitForNavigation(), page.click('#again')]);
      await settle(page);
      assert.match(rowText(await screenOf(page), 24), /PRESS SPACE BAR TO CONTINUE/);
    });
  });

  it('Esc on the title ends the program at once', async () => {
    await onPage(async ({ page }) => {
      await press(page, 'Escape');
      assert.deepEqual(await page.evaluate(() => window.qbPage.ended()), { code: 0, report: '' });
      const screen = await screenOf(page);
      assert.match(rowText(screen, 10), /Quarnelbrook/);
      assert.deepEqual(screen.cursor, [1, 23]);
    });
  });
});

describe('stored settings', () => {
  // The steps on a page started again with `value` as the stored record.
  function onStoredPage(value, steps) {
    return onPage(async (opened) => {
      await opened.page.evaluate((v) => localStorage.setItem('quarnelbrook/IO23.CFG', v), value);
      await opened.page.reload();
      await settle(opened.page);
      return steps(opened);
    });
  }

  it('a short record ends the start as a short file does, with the failure line shown', async () => {
    await onStoredPage('0100', async ({ page }) => {
      const end = await page.evaluate(() => window.qbPage.ended());
      assert.deepEqual(end, { code: 100, report: 'Runtime error 100 at LoadSettings.' });
      assert.match(await page.$eval('#status-text', (e) => e.textContent),
        /Runtime error 100 at LoadSettings\./);
    });
  });

  it('a record that does not read as bytes is a broken file too', async () => {
    await onStoredPage('not a record', async ({ page }) => {
      assert.equal((await page.evaluate(() => window.qbPage.ended())).code, 100);
    });
  });

  it('a full record with colours out of range is taken as it stands, as from a file', async () => {
    await onStoredPage('02000400' + '00'.repeat(124), async ({ page }) => {
      const screen = await screenOf(page);
      assert.deepEqual(colorsAt(screen, 31, 6), { text: 4, background: 2, blink: false });
    });
  });

  // Colours chosen from the menu on the colour screen and confirmed; the tab
  // in front, as a visitor's would be.
  async function saveColors(page, background, foreground) {
    await page.bringToFront();
    await type(page, '4\r');
    await withCtrl(page, 'KeyY');
    await type(page, `${background}\r`);
    await withCtrl(page, 'KeyY');
    await type(page, `${foreground}\ry`);
    assert.match(rowText(await screenOf(page), 4), /MAIN MENU/);
  }
  const recordOf = (background, foreground) =>
    [background, 0, foreground, 0].map((b) => b.toString(16).padStart(2, '0')).join('') +
    '00'.repeat(124);
  const stored = (page) => page.evaluate(() => localStorage.getItem('quarnelbrook/IO23.CFG'));
  // What another tab stored reaches this tab's storage a moment later: up to
  // 2 s for the record, then whatever is there.
  const storedByOther = async (page, record) => {
    await page.waitForFunction((want) => localStorage.getItem('quarnelbrook/IO23.CFG') === want,
      { timeout: 2000, polling: 10 }, record).catch(() => {});
    return stored(page);
  };

  it('every confirmed save is stored, whatever another tab stored meanwhile', async () => {
    await onPage(async ({ page, context }) => {
      const other = await context.newPage();
      await other.goto(page.url());
      await settle(other);
      await toMenu(other);
      await page.bringToFront();
      await toMenu(page);
      await saveColors(page, 1, 14);
      assert.equal(await stored(page), recordOf(1, 14));
      await saveColors(other, 3, 12);
      assert.equal(await storedByOther(page, recordOf(3, 12)), recordOf(3, 12));
      // Tab A saves 1/14 again, the record it stored last, through the
      // storage call the backend makes: it must reach the storage all the same.
      const written = await page.evaluate((record) => Module.qbRecordFiles.storeFile('IO23.CFG',
        Uint8Array.from(record.match(/../g), (hex) => parseInt(hex, 16))), recordOf(1, 14));
      assert.equal(written, true);
      assert.equal(await storedByOther(other, recordOf(1, 14)), recordOf(1, 14));

      const fresh = await context.newPage();
      await fresh.goto(page.url());
      await settle(fresh);
      assert.deepEqual(colorsAt(await screenOf(fresh), 31, 6),
        { text: 14, background: 1, blink: false });
    });
  });

  it('a save the storage refuses ends the program with the failure line', async () => {
    await onPage(async ({ page }) => {
      await page.evaluate(() => {
        Storage.prototype.setItem = () => { throw new DOMException('full', 'QuotaExceededError'); };
      });
      await toMenu(page);
      await type(page, '4\r1\r');
      await withCtrl(page, 'KeyY');
      await type(page, '14\ry');
      assert.deepEqual(await page.evaluate(() => window.qbPage.ended()),
        { code: 101, report: 'Runtime error 101 at SaveSettings.' });
      assert.match(await page.$eval('#status-text', (e) => e.textContent),
        /Runtime error 101 at SaveSettings\./);
    });
  });
});

describe('keys and the window', () => {
  // Key presses and the codes the terminal build gives for the same keys.
  const KEYS = [
    [['F1'], [0, 59]], [['F8'], [0, 66]], [['F9'], [0, 67]], [['Shift', 'F1'], [0, 84]],
    [['ArrowUp'], [0, 72]], [['ArrowDown'], [0, 80]], [['ArrowLeft'], [0, 75]],
    [['ArrowRight'], [0, 77]], [['Control', 'ArrowLeft'], [0, 115]], [['Alt', 'ArrowDown'], [0, 160]],
    [['Home'], [0, 71]], [['End'], [0, 79]], [['PageUp'], [0, 73]], [['PageDown'], [0, 81]],
    [['Insert'], [0, 82]], [['Delete'], [0, 83]],
    [['Control', 'KeyC'], [3]], [['Control', 'KeyS'], [19]], [['Control', 'KeyD'], [4]],
    [['Control', 'KeyE'], [5]], [['Control', 'KeyX'], [24]], [['Control', 'KeyR'], [18]],
    [['Control', 'KeyY'], [25]], [['Control', 'KeyH'], [8]],
    [['Alt', 'KeyX'], [0, 45]], [['Alt', 'Digit1'], [0, 120]], [['Control', 'Alt', 'KeyA'], [27, 1]],
    [['Tab'], [9]], [['Shift', 'Tab'], [0, 15]], [['Backspace'], [8]], [['Enter'], [13]],
    [['KeyA'], [97]], [['Shift', 'KeyA'], [65]], [['Digit7'], [55]],
  ];

  it('each key gives the codes the terminal build gives, and the page keeps the browser off it', async () => {
    await onPage(async ({ page }) => {
      for (const [combination, codes] of KEYS) {
        const before = (await page.evaluate(() => window.qbPage.typed())).length;
        for (const key of combination) await page.keyboard.down(key);
        for (const key of [...combination].reverse()) await page.keyboard.up(key);
        const typed = await page.evaluate(() => window.qbPage.typed());
        assert.deepEqual(typed.slice(before), codes, combination.join('+'));
      }
      // Characters of the PC set beyond ASCII, and whether the browser's
      // own action is stopped.
      const results = await page.evaluate(() => {
        const send = (init) => {
          const event = new KeyboardEvent('keydown', { cancelable: true, ...init });
          document.dispatchEvent(event);
          return event.defaultPrevented;
        };
        const before = window.qbPage.typed().length;
        const prevented = {
          eAcute: send({ key: '\u00e9', code: 'Digit2' }),
          ctrlS: send({ key: 's', code: 'KeyS', ctrlKey: true }),
          f5: send({ key: 'F5', code: 'F5' }),
          ctrlV: send({ key: 'v', code: 'KeyV', ctrlKey: true }),
          euro: send({ key: '\u20ac', code: 'KeyE' }),
          cmdL: send({ key: 'l', code: 'KeyL', metaKey: true }),
          cmdV: send({ key: 'v', code: 'KeyV', metaKey: true }),
        };
        return { prevented, typed: window.qbPage.typed().slice(before) };
      });
      assert.deepEqual(results.typed, [0x82, 19, 0, 63]);
      assert.deepEqual(results.prevented,
        { eAcute: true, ctrlS: true, f5: true, ctrlV: false, euro: false, cmdL: false, cmdV: false });
    });
  });

  it('keys typed faster than the program reads them, during a click too, are all kept, in order', async () => {
    await onPage(async ({ page }) => {
      await toMenu(page);
      await page.evaluate(() => {
        // x is refused: the rest arrive while its click holds the program.
        const keys = [['x', 'KeyX'], ['2', 'Digit2'], ['Enter', 'Enter'], ...[...'Grace'].map((c) => [c, 'Key' + c.toUpperCase()]),
          ['Enter', 'Enter'], ...[...'Hopper'].map((c) => [c, 'Key' + c.toUpperCase()])];
        for (const [key, code] of keys) {
          document.dispatchEvent(new KeyboardEvent('keydown', { key, code, cancelable: true }));
        }
      });
      await settle(page);
      const screen = await screenOf(page);
      assert.match(rowText(screen, 8), /Grace/);
      assert.match(rowText(screen, 9), /Hopper/);
      assert.deepEqual((await page.evaluate(() => window.qbPage.sounds())).map((s) => s.hz), [50]);
    });
  });

  it('focus lost and regained keeps the screen and the program\'s place', async () => {
    await onPage(async ({ page, context }) => {
      await toMenu(page);
      await type(page, '3\r1225');
      const before = await screenOf(page);
      const other = await context.newPage();
      await other.bringToFront();
      await other.close();
      await page.bringToFront();
      assert.deepEqual(await screenOf(page), before);
      await type(page, '1990\r');
      assert.match(rowText(await screenOf(page), 8), /Tuesday, December 25, 1990/);
    });
  });

  // The page's drawing alone: a blinking white X on blue at 1,1 and the
  // cursor under a steady yellow one at 3,1, drawn as the program would send
  // them; then, every 25 ms, what the two cells show.
  const showBlinkingCells = (page) => page.evaluate(() => {
    const cells = new Uint8Array(4000);
    for (let i = 0; i < 2000; ++i) { cells[2 * i] = 32; cells[2 * i + 1] = 0x07; }
    cells[0] = 88; cells[1] = 0x9F;   // blinking, bright white on blue
    cells[4] = 88; cells[5] = 0x0E;   // yellow, steady
    Module.qbConsole.show(cells, 3, 1, 0);
  });
  const blinkSamples = (page, count) => page.evaluate(async (count) => {
    const canvas = document.getElementById('screen');
    const context = canvas.getContext('2d');
    const unit = canvas.width / 82;
    const pixels = (x, y, w, h, test) => {
      const data = context.getImageData(x, y, w, h).data;
      let n = 0;
      for (let i = 0; i < data.length; i += 4) if (test(data[i], data[i + 1], data[i + 2])) ++n;
      return n;
    };
    const samples = [];
    for (let i = 0; i < count; ++i) {
      await new Promise((done) => setTimeout(done, 25));
      samples.push({
        white: pixels(unit, unit, unit, 2 * unit, (r, g, b) => r > 200 && g > 200 && b > 200),
        blue: pixels(unit, unit, unit, 2 * unit, (r, g, b) => r === 0 && g === 0 && b === 0xaa),
        cursor: pixels(3 * unit, unit + Math.round(unit * 2 * 13 / 16), unit, 1,
          (r, g, b) => r === 0xff && g === 0xff && b === 0x55),
      });
    }
    return samples;
  }, count);
  const shownIn = (samples, key) => samples.filter((p) => p[key] > 0).length;
  const changesOf = (samples, key) =>
    samples.slice(1).filter((p, i) => (p[key] > 0) !== (samples[i][key] > 0)).length;
  const touchThePage = (page) => page.evaluate(() =>
    document.body.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true })));

  it('blinking text and the cursor blink at the PC\'s pace, text on its background', async () => {
    await onPage(async ({ page }) => {
      await touchThePage(page);
      await showBlinkingCells(page);
      const phases = await blinkSamples(page, 40);
      const textOn = shownIn(phases, 'white');
      const cursorOn = shownIn(phases, 'cursor');
      assert.ok(textOn > 5 && textOn < 35, `blinking text shown in ${textOn} of 40 samples`);
      assert.ok(phases.every((p) => p.blue > 0), 'the background stays while the text blinks');
      assert.ok(phases.filter((p) => p.white === 0).every((p) => p.blue === Math.max(...phases.map((q) => q.blue))),
        'in its off phase the cell is all background');
      assert.ok(cursorOn > 5 && cursorOn < 35, `cursor shown in ${cursorOn} of 40 samples`);
      // The cursor blinks twice as fast as the text: it changes more often.
      assert.ok(changesOf(phases, 'cursor') > changesOf(phases, 'white'),
        `cursor ${changesOf(phases, 'cursor')}, text ${changesOf(phases, 'white')} changes`);
    });
  });

  it('five seconds after the last key or touch the cursor rests, shown; the next key wakes it', async () => {
    await onPage(async ({ page }) => {
      await touchThePage(page);
      await showBlinkingCells(page);
      await new Promise((done) => setTimeout(done, 5300));
      const resting = await blinkSamples(page, 24);
      assert.equal(shownIn(resting, 'cursor'), 24, 'the resting cursor is shown all along');
      assert.ok(changesOf(resting, 'white') > 0, 'blinking text goes on blinking');
      // Ins is no field's key: the program's screen stays as the page drew it.
      await page.keyboard.press('Insert');
      const awake = await blinkSamples(page, 24);
      const cursorOn = shownIn(awake, 'cursor');
      assert.ok(cursorOn > 3 && cursorOn < 21, `cursor shown in ${cursorOn} of 24 samples after a key`);
    });
  });

  it('the grid scales to the window whole, in proportion, a device pixel per canvas pixel', async () => {
    const viewports = [
      { width: 320, height: 240, deviceScaleFactor: 1 },
      { width: 1600, height: 500, deviceScaleFactor: 1 },
      { width: 900, height: 600, deviceScaleFactor: 2 },
    ];
    for (const viewport of viewports) {
      await onPage(async ({ page }) => {
        const box = await page.$eval('#screen', (e) => {
          const r = e.getBoundingClientRect();
          return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, cssWidth: r.width,
            width: e.width, height: e.height };
        });
        assert.ok(box.left >= 0 && box.top >= 0, JSON.stringify(box));
        assert.ok(box.right <= viewport.width && box.bottom <= viewport.height, JSON.stringify(box));
        assert.equal(box.width * 52, box.height * 82, 'the cells keep their shape');
        assert.equal(box.width, box.cssWidth * viewport.deviceScaleFactor, 'crisp: no resampling');
      }, { viewport });
    }
  });
});
