// The browser edition as its visitors meet it: the page's own words, big
// pastes, a broken stored record, a phone with a touch screen, a screen
// reader (Chromium's own accessibility tree) and text selected and copied
// with the mouse.
//
//   node --test tests/browser/           (QB_WEB_DIR)
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import {
  COLUMNS, colorsAt, paste, press, rowText, screenOf, settle, sharedBrowser, textOf, type,
} from './page_driver.mjs';

const shared = sharedBrowser();
const { onPage } = shared;

const tones = (page) => page.evaluate(() => window.qbPage.sounds().filter((s) => s.kind === 'tone'));
const typedCodes = (page) => page.evaluate(() => window.qbPage.typed());

// The main menu's first data entry screen, its cursor in First name.
async function toStrings(page) {
  await press(page, 'Space');
  await type(page, '2\r');
  assert.match(rowText(await screenOf(page), 1), /SCREEN 1 -- STRINGS/);
}

// The page's accessibility tree as Chromium gives it to assistive technology.
async function accessibleNodes(page) {
  const cdp = await page.createCDPSession();
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  await cdp.detach();
  return nodes.filter((n) => !n.ignored).map((n) => ({
    role: n.role?.value, name: n.name?.value ?? '', description: n.description?.value ?? '',
    live: n.properties?.find((p) => p.name === 'live')?.value.value,
  }));
}

describe('the page explains itself', () => {
  const boxes = (page) => page.evaluate(() => Object.fromEntries(['#screen', 'h1', 'footer'].map((selector) => {
    const r = document.querySelector(selector).getBoundingClientRect();
    return [selector, { top: r.top, bottom: r.bottom, left: r.left, right: r.right }];
  })));
  const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

  it('a title and the help around the screen, all in view on a desktop, never over the screen', async () => {
    await onPage(async ({ page }) => {
      const box = await boxes(page);
      assert.equal(await page.$eval('h1', (e) => e.textContent), 'Quarnelbrook User Interface');
      const help = await page.$eval('footer', (e) => e.textContent.replace(/\s+/g, ' '));
      for (const told of [/every key goes to the program/i, /touch the screen for the keyboard/i,
        /browser keeps Ctrl\+W/, /Ctrl\+V pastes/, /Ctrl\+C/]) {
        assert.match(help, told);
      }
      for (const part of ['h1', 'footer']) {
        assert.ok(!overlap(box[part], box['#screen']), `${part} over the screen: ${JSON.stringify(box)}`);
        assert.ok(box[part].top >= 0 && box[part].bottom <= 800, `${part} out of view: ${JSON.stringify(box)}`);
      }
    }, { viewport: { width: 1280, height: 800, deviceScaleFactor: 1 } });
  });

  it('in a small window a title line comes first, then the screen, and the help waits below it', async () => {
    await onPage(async ({ page }) => {
      const box = await boxes(page);
      const screen = box['#screen'];
      assert.ok(screen.top >= 0 && screen.bottom <= 360 && screen.bottom - screen.top >= 0.85 * 360,
        JSON.stringify(box));
      assert.ok(box.h1.top >= 0 && box.h1.bottom <= screen.top && box.footer.top >= screen.bottom,
        JSON.stringify(box));
    }, { viewport: { width: 640, height: 360, deviceScaleFactor: 1 } });
  });
});

describe('pastes', () => {
  it('a paste of 250,000 characters into a short field is worked through with one click, and Esc after it is read', async () => {
    await onPage(async ({ page, problems }) => {
      await toStrings(page);
      await paste(page, 'Ada' + 'x'.repeat(250000));
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => window.qbPage.waitingForKey(), { timeout: 60000, polling: 50 });
      assert.deepEqual(problems, []);
      assert.match(textOf(await screenOf(page)), /Do it again\?/);
      assert.deepEqual((await tones(page)).map((t) => t.hz), [50], 'one click for the whole paste');
    });
  });

  it('each paste clicks once, and each refused key typed by hand clicks', async () => {
    await onPage(async ({ page }) => {
      await toStrings(page);
      await type(page, 'x'.repeat(30));   // fills the field: the keys past it click
      const typedClicks = (await tones(page)).length;
      assert.ok(typedClicks >= 5, `${typedClicks} clicks for 30 keys in the field`);
      await paste(page, 'yyyyyyyyyy');
      await settle(page);
      await paste(page, 'zzzzzzzzzz');
      await settle(page);
      await type(page, 'q');
      assert.equal((await tones(page)).length, typedClicks + 3);
    });
  });

  it('a pasted line break is Enter, whatever the system ends its lines with', async () => {
    for (const lineBreak of ['\n', '\r\n', '\r']) {
      await onPage(async ({ page }) => {
        await toStrings(page);
        await paste(page, `Ada${lineBreak}Lovell${lineBreak}`);
        await settle(page);
        assert.deepEqual((await typedCodes(page)).slice(-11),
          [65, 100, 97, 13, 76, 111, 118, 101, 108, 108, 13], JSON.stringify(lineBreak));
        const screen = await screenOf(page);
        assert.match(rowText(screen, 8), /Ada/);
        assert.match(rowText(screen, 9), /Lovell/);
      });
    }
  });
});

describe('a stored record that cannot be read', () => {
  const BROKEN = [['odd length', '01000e0'], ['a bad hex digit', '01000e0g' + '00'.repeat(124)],
    ['not hex at all', 'not a record'], ['empty', ''], ['too short', '0100']];
  for (const [name, value] of BROKEN) {
    it(`${name}: the failure is shown, and the ended page offers a start without the stored colours`, async () => {
      await onPage(async ({ page }) => {
        await page.evaluate((v) => localStorage.setItem('quarnelbrook/IO23.CFG', v), value);
        await page.reload();
        await settle(page);
        assert.deepEqual(await page.evaluate(() => window.qbPage.ended()),
          { code: 100, report: 'Runtime error 100 at LoadSettings.' });
        const again = (await accessibleNodes(page)).find((n) => n.role === 'button' && n.name === 'Start again');
        assert.match(again?.description ?? '', /Runtime error 100 at LoadSettings\. The program has ended\./);
        // Start again keeps the record, and fails again.
        await Promise.all([page.waitForNavigation(), page.click('#again')]);
        await settle(page);
        assert.equal((await page.evaluate(() => window.qbPage.ended()))?.code, 100);
        assert.ok(await page.$eval('#forget', (e) => !e.hidden && e.offsetHeight > 0));
        await Promise.all([page.waitForNavigation(), page.click('#forget')]);
        await settle(page);
        assert.equal(await page.evaluate(() => window.qbPage.ended()), null);
        const screen = await screenOf(page);
        assert.match(rowText(screen, 24), /PRESS SPACE BAR TO CONTINUE/);
        assert.deepEqual(colorsAt(screen, 31, 6), { text: 7, background: 0, blink: false });
        assert.equal(await page.evaluate(() => localStorage.getItem('quarnelbrook/IO23.CFG')), null);
      });
    });
  }

  it('a program that ended well offers no such thing', async () => {
    await onPage(async ({ page }) => {
      await page.evaluate(() => localStorage.setItem('quarnelbrook/IO23.CFG', '01000e00' + '00'.repeat(124)));
      await page.reload();
      await settle(page);
      await press(page, 'Escape');
      assert.deepEqual(await page.evaluate(() => window.qbPage.ended()), { code: 0, report: '' });
      assert.ok(await page.$eval('#forget', (e) => e.hidden));
    });
  });
});

describe('a phone', () => {
  const PORTRAIT = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
  const LANDSCAPE = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
  const box = (page, selector) => page.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  const focused = (page) => page.evaluate(() => document.activeElement?.id);
  async function tapKey(page, name) {
    const key = await box(page, `#touch-keys [data-key="${name}"]`);
    await page.touchscreen.tap(key.left + key.width / 2, key.top + key.height / 2);
    await settle(page);
  }

  it('upright, the screen\'s place fills the width; on its side, the screen the height; the keys stand clear of it', async () => {
    for (const [viewport, fills] of [[PORTRAIT, 'width'], [LANDSCAPE, 'height']]) {
      await onPage(async ({ page }) => {
        // Upright the place shows a legible window of a wider screen.
        const screen = await box(page, viewport === PORTRAIT ? '#screen-box' : '#screen');
        const keys = await box(page, '#touch-keys');
        assert.ok(screen[fills] >= 0.88 * viewport[fills], `${fills} ${screen[fills]} of ${viewport[fills]}`);
        assert.ok(screen.left >= 0 && screen.top >= 0 && screen.left + screen.width <= viewport.width &&
          screen.top + screen.height <= viewport.height, JSON.stringify(screen));
        const apart = keys.top >= screen.top + screen.height || keys.left >= screen.left + screen.width;
        assert.ok(apart, `keys ${JSON.stringify(keys)} over the screen ${JSON.stringify(screen)}`);
        const hint = await page.$eval('#turn-hint', (e) => e.offsetHeight > 0);
        assert.equal(hint, viewport === PORTRAIT, 'the hint to turn the phone, upright only');
      }, { viewport });
    }
  });

  it('a touch on the screen brings the keyboard; typed, composed and page keys reach the program', async () => {
    await onPage(async ({ page }) => {
      const screen = await box(page, '#screen');
      await page.touchscreen.tap(screen.left + screen.width / 2, screen.top + screen.height / 2);
      assert.equal(await focused(page), 'key-input');
      const viewport = await page.evaluate(() => document.querySelector('meta[name=viewport]').content);
      assert.doesNotMatch(viewport, /user-scalable=no|maximum-scale=1(\D|$)/, 'the visitor may zoom');

      // What the system keyboard types arrives as input into the text input.
      await page.keyboard.sendCharacter(' ');
      await settle(page);
      await page.keyboard.sendCharacter('2');
      await tapKey(page, 'Enter');
      assert.match(rowText(await screenOf(page), 1), /SCREEN 1 -- STRINGS/);
      assert.equal(await focused(page), 'key-input', 'the page keys keep the keyboard up');
      // A phone keyboard composes a word as it is typed: it shows letter by
      // letter, and the word committed adds nothing.
      const cdp = await page.createCDPSession();
      for (const word of ['Z', 'Zo', 'Zoe']) {
        await cdp.send('Input.imeSetComposition', { text: word, selectionStart: word.length, selectionEnd: word.length });
        await settle(page);
        assert.equal(rowText(await screenOf(page), 8).substr(20, 3), word.padEnd(3, '_'));
      }
      await cdp.send('Input.insertText', { text: 'Zoe' });
      await settle(page);
      // An input method turns a letter into another: the first is taken back.
      for (const text of ['e', '\u00e9']) {
        await cdp.send('Input.imeSetComposition', { text, selectionStart: 1, selectionEnd: 1 });
      }
      await cdp.send('Input.insertText', { text: '\u00e9' });
      await settle(page);
      assert.equal(rowText(await screenOf(page), 8).substr(20, 4), 'Zoe_');
      assert.deepEqual((await typedCodes(page)).slice(-6), [0x5A, 0x6F, 0x65, 0x65, 8, 0x82],
        'the composed character, in the PC set');
      // A phone keyboard's backspace is an input that deletes.
      await page.$eval('#key-input', (e) => e.dispatchEvent(
        new InputEvent('beforeinput', { inputType: 'deleteContentBackward', cancelable: true, bubbles: true })));
      await settle(page);
      assert.equal(rowText(await screenOf(page), 8).substr(20, 4), 'Zo__');
      // Ctrl on the page holds for the next key: Ctrl+Y clears the field.
      await tapKey(page, 'Control');
      await page.keyboard.sendCharacter('y');
      await settle(page);
      await tapKey(page, 'ArrowDown');
      await tapKey(page, 'F1');
      const typed = await typedCodes(page);
      assert.deepEqual(typed.slice(-7), [0x82, 8, 25, 0, 80, 0, 59]);
      assert.equal(await focused(page), 'key-input');
      // Panning the zoomed page with a finger keeps the keyboard.
      const touch = await page.touchscreen.touchStart(screen.left + 100, screen.top + 50);
      await touch.move(screen.left + 40, screen.top + 20);
      await touch.end();
      assert.equal(await focused(page), 'key-input');
    }, { viewport: PORTRAIT });
  });

  it('zoomed in with two fingers, the screen gets the pixels to stay sharp, and the keyboard stays', async () => {
    await onPage(async ({ page }) => {
      const screen = await box(page, '#screen');
      await page.touchscreen.tap(screen.left + screen.width / 2, screen.top + screen.height / 2);
      const pixels = () => page.$eval('#screen', (e) => ({ width: e.width, css: e.getBoundingClientRect().width }));
      const before = await pixels();
      const cdp = await page.createCDPSession();
      await cdp.send('Emulation.setPageScaleFactor', { pageScaleFactor: 3 });
      await page.waitForFunction((w) => document.getElementById('screen').width !== w, {}, before.width);
      const zoomed = await pixels();
      assert.ok(zoomed.width > 2 * before.width, `${before.width} then ${zoomed.width} pixels`);
      assert.ok(Math.abs(zoomed.css - before.css) < 0.1 * before.css, `${before.css} then ${zoomed.css} CSS pixels`);
      assert.equal(await focused(page), 'key-input');
    }, { viewport: PORTRAIT });
  });
});

describe('a screen reader', () => {
  const texts = (nodes) => nodes.filter((n) => n.role === 'StaticText').map((n) => n.name);

  it('finds the screen as text, row by row, the cursor\'s place, and the news of each key', async () => {
    await onPage(async ({ page }) => {
      await press(page, 'Space');
      let nodes = await accessibleNodes(page);
      assert.ok(nodes.some((n) => n.role === 'region' && /screen, 80 columns by 25 rows/.test(n.name)));
      assert.ok(!nodes.some((n) => n.role === 'img' || n.role === 'canvas'), 'no picture to read');
      const screen = await screenOf(page);
      for (const row of [3, 4, 8, 10]) {
        const text = rowText(screen, row).trim();
        assert.ok(texts(nodes).some((t) => t.trim() === text), `row ${row} "${text}" is not read out`);
      }
      assert.ok(texts(nodes).includes(`Cursor at row ${screen.cursor[1]}, column ${screen.cursor[0]}.`));
      const news = nodes.find((n) => n.role === 'status');
      assert.equal(news?.live, 'polite');

      // A refused year: the message line is told, with the field the cursor is on.
      await type(page, '3\r01011500\r');
      nodes = await accessibleNodes(page);
      const told = await page.$eval('#screen-news', (e) => e.textContent);
      assert.match(told, /CAN'T HANDLE YEAR LESS THAN 1563/);
      assert.match(told, /Row \d+, column \d+\./);
      assert.ok(texts(nodes).includes(told));
      // A digit typed into the field: its line, with what it holds now.
      await press(page, 'Space');
      await type(page, '1');
      const typedOn = await screenOf(page);
      const line = rowText(typedOn, typedOn.cursor[1]).replace(/\s+/g, ' ').trim();
      assert.match(line, /==> 1_\/__\/____ ==>/);
      assert.equal(await page.$eval('#screen-news', (e) => e.textContent),
        `==> 1 ==>. Row ${typedOn.cursor[1]}, column ${typedOn.cursor[0]}.`);
    });
  });

  // What the live region tells after each step: a screen by its heading
  // (or first line), then the field or prompt with the cursor; a message
  // line with the heading; every line once; a field's placeholders as
  // "empty" or left out.
  it('tells each screen by its heading, then the field or prompt with the cursor, each line once', async () => {
    const steps = [
      ['the title', [], 'Demonstration. PRESS SPACE BAR TO CONTINUE. Row 24, column 53.'],
      ['the menu', ['Space'], 'USER INTERFACE DEMONSTRATION. ==> empty. Row 19, column 31.'],
      ['the quit prompt', ['Escape'], 'USER INTERFACE DEMONSTRATION. QUIT NOW? (Y/N). Row 21, column 42.'],
      ['back in the field', ['KeyN'], '==> empty. Row 19, column 31.'],
      ['a screen of fields', '2\r', 'SCREEN 1 -- STRINGS. First name: empty. Row 8, column 21.'],
      ['typed into a field', 'Ada', 'First name: Ada. Row 8, column 24.'],
      ['the next field', '\r', 'Last name: empty. Row 9, column 21.'],
      ['the next screen', ['PageDown'], 'SCREEN 2 -- INTEGERS. ==> empty. Row 8, column 14.'],
      ['a screen with its prompt', ['Escape'], 'End of demonstration. Do it again? Row 12, column 34.'],
      ['the menu again', ['KeyN'], 'USER INTERFACE DEMONSTRATION. ==> empty. Row 19, column 31.'],
      ['a screen without a heading line', '3\r', 'Enter two dates, press ESC to quit. ==> empty ==>. Row 6, column 30.'],
      ['the error line, the cursor on it', '01011500\r',
        "Enter two dates, press ESC to quit. CAN'T HANDLE YEAR LESS THAN 1563 PRESS SPACE BAR TO CONTINUE. " +
        'Row 24, column 53.'],
      ['the field again', ['Space'], '==> empty ==>. Row 6, column 30.'],
    ];
    await onPage(async ({ page }) => {
      for (const [what, keys, told] of steps) {
        if (typeof keys === 'string') await type(page, keys);
        else await press(page, ...keys);
        assert.equal(await page.$eval('#screen-news', (e) => e.textContent), told, what);
        assert.ok(texts(await accessibleNodes(page)).includes(told), `${what}: not in the accessibility tree`);
      }
    });
  });
});

describe('a keyboard without a mouse', () => {
  const focusedId = (page) => page.evaluate(() => document.activeElement?.id ?? '');

  it('F10 leaves the screen for the page, whose keys are then its own; Shift+Tab or a click comes back', async () => {
    await onPage(async ({ page }) => {
      await toStrings(page);
      const before = await typedCodes(page);
      await press(page, 'F10');
      assert.equal(await focusedId(page), 'keys-help');
      await press(page, 'KeyA');
      await paste(page, 'xyz');
      await press(page, 'Tab');
      assert.deepEqual(await typedCodes(page), before, 'no key or paste reached the program off the screen');
      assert.notEqual(await focusedId(page), 'keys-help', 'Tab went on through the page');

      await page.focus('#keys-help');
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
      assert.equal(await focusedId(page), 'key-input');
      await type(page, 'Ada');
      await press(page, 'F10');
      await page.click('#screen');
      await type(page, 'm');
      assert.match(rowText(await screenOf(page), 8), /Adam/);
    });
  });

  it('a ring on the screen shows while the screen has the keys, none while the page has them', async () => {
    await onPage(async ({ page }) => {
      const ring = () => page.$eval('#screen-frame', (e) => {
        const style = getComputedStyle(e);
        return style.outlineStyle === 'none' ? 'none' : `${style.outlineStyle} ${style.outlineWidth}`;
      });
      assert.equal(await ring(), 'solid 2px', 'after the page loads');
      await press(page, 'F10');
      assert.equal(await ring(), 'none', 'with the help focused');
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
      assert.equal(await focusedId(page), 'key-input');
      assert.equal(await ring(), 'solid 2px', 'back on the screen with Shift+Tab');
    });
  });
});

describe('selection and copy', () => {
  // A point in a cell on the page, in CSS pixels: `across` its width
  // from the left (0..1), half way down.
  async function cellPoint(page, column, row, across) {
    return page.$eval('#screen', (canvas, [c, r, a, columns]) => {
      const box = canvas.getBoundingClientRect();
      const unit = box.width / (columns + 2);   // the border's width, and a cell's
      return { x: box.left + unit * (c + a), y: box.top + unit * 2 * r };
    }, [column, row, across, COLUMNS]);
  }

  it('text dragged over with the mouse is copied by Ctrl+C; with nothing selected Ctrl+C goes to the program', async () => {
    await onPage(async ({ page, context }) => {
      await context.overridePermissions(shared.server.url, ['clipboard-read', 'clipboard-sanitized-write']);
      await press(page, 'Space');
      const from = await cellPoint(page, 26, 3, 0.2);   // "USER INTERFACE DEMONSTRATION"
      const to = await cellPoint(page, 44, 4, 0.8);     // down to the end of "MAIN MENU"
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      await page.mouse.move(to.x, to.y, { steps: 8 });
      await page.mouse.up();
      assert.equal(await page.evaluate(() => window.getSelection().toString().split('\n')[0].trim()),
        'USER INTERFACE DEMONSTRATION');
      const typedBefore = (await typedCodes(page)).length;
      await page.keyboard.down('Control');
      await page.keyboard.down('KeyC', { commands: ['Copy'] });
      await page.keyboard.up('KeyC');
      await page.keyboard.up('Control');
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()),
        `USER INTERFACE DEMONSTRATION\n${' '.repeat(35)}MAIN MENU`);
      assert.equal((await typedCodes(page)).length, typedBefore, 'the copy reached the program');

      // A click on the screen leaves nothing selected: Ctrl+C is the program's again.
      await page.mouse.click(from.x, from.y);
      await page.keyboard.down('Control');
      await page.keyboard.press('KeyC');
      await page.keyboard.up('Control');
      assert.deepEqual((await typedCodes(page)).slice(typedBefore), [3]);

      // Text of the help selected is the browser's to copy too.
      await page.$eval('footer p:last-child', (e) => window.getSelection().selectAllChildren(e));
      await page.keyboard.down('Control');
      await page.keyboard.down('KeyC', { commands: ['Copy'] });
      await page.keyboard.up('KeyC');
      await page.keyboard.up('Control');
      assert.match(await page.evaluate(() => navigator.clipboard.readText()), /^The browser keeps Ctrl\+W/);
      assert.deepEqual((await typedCodes(page)).slice(typedBefore), [3]);
    });
  });
});
