// Clicks and taps on the page's screen: each is read by the program as the
// keys that do the same there; a drag stays a selection of the text; on a
// phone a tap that answers leaves the keyboard down and a tap on a field
// brings it up.
//
//   node --test tests/browser/           (QB_WEB_DIR)
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { rowText, screenOf, settle, sharedBrowser, textOf } from './page_driver.mjs';

const { onPage } = sharedBrowser();

const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// The middle of a cell on the page: the canvas has a border half a row
// high (one cell wide) around the 80x25 cells.
async function cellPoint(page, column, row) {
  const box = await page.$eval('#screen', (e) => {
    const r = e.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  const width = box.width / 82;
  const height = box.height / 26;
  return { x: box.left + width * (column + 0.5), y: box.top + height * (row - 0.5) + height / 2 };
}

async function click(page, column, row) {
  const { x, y } = await cellPoint(page, column, row);
  await page.mouse.click(x, y);
  await settle(page);
}

async function tap(page, column, row) {
  const { x, y } = await cellPoint(page, column, row);
  await page.touchscreen.tap(x, y);
  await settle(page);
}

const focused = (page) => page.evaluate(() => document.activeElement?.id || '');
const typedCodes = (page) => page.evaluate(() => window.qbPage.typed());
const selected = (page) => page.evaluate(() => window.getSelection().toString());

describe('clicks with the mouse', () => {
  it('the pause, a menu line, the quit line and its Y each do what their keys do', async () => {
    await onPage(async ({ page, problems }) => {
      await click(page, 30, 24);   // PRESS SPACE BAR TO CONTINUE
      assert.match(textOf(await screenOf(page)), /MAIN MENU/);
      await click(page, 40, 13);   // 3    Data entry and display demo for Dates
      assert.match(rowText(await screenOf(page), 1), /Enter two dates/);
      await page.keyboard.press('Escape');
      await settle(page);
      assert.match(textOf(await screenOf(page)), /MAIN MENU/);
      await click(page, 5, 5);     // nothing there
      assert.match(textOf(await screenOf(page)), /MAIN MENU/);
      await click(page, 27, 17);   // ESC  Exit the program
      assert.match(rowText(await screenOf(page), 21), /QUIT NOW\? \(Y\/N\)/);
      await click(page, 37, 21);   // the Y of (Y/N)
      assert.ok(await page.evaluate(() => window.qbPage.ended()), 'the program ended');
      assert.deepEqual(problems, []);
    });
  });

  it('a click in a field moves its cursor there', async () => {
    await onPage(async ({ page }) => {
      await click(page, 30, 24);
      await click(page, 30, 10);   // 2    Data entry and display demo
      assert.match(rowText(await screenOf(page), 1), /SCREEN 1 -- STRINGS/);
      await page.keyboard.type('Ann');
      await settle(page);
      assert.equal(rowText(await screenOf(page), 8).substr(20, 4), 'Ann_');
      await click(page, 22, 8);
      assert.deepEqual((await screenOf(page)).cursor, [22, 8]);
      await page.keyboard.type('x');
      await settle(page);
      assert.equal(rowText(await screenOf(page), 8).substr(20, 5), 'Axnn_');
    });
  });

  it('a drag over the screen selects its text and types nothing', async () => {
    await onPage(async ({ page }) => {
      await click(page, 30, 24);
      const before = await screenOf(page);
      const typedBefore = (await typedCodes(page)).length;
      const from = await cellPoint(page, 31, 8);
      const to = await cellPoint(page, 50, 8);
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      await page.mouse.move(to.x, to.y, { steps: 5 });
      await page.mouse.up();
      await settle(page);
      assert.match(await selected(page), /Display instruction/);
      assert.deepEqual(await screenOf(page), before);
      assert.equal((await typedCodes(page)).length, typedBefore);
    });
  });
});

describe('taps on a phone', () => {
  it('a tap on a prompt or a menu line answers without the keyboard; one on a field brings it', async () => {
    await onPage(async ({ page }) => {
      await tap(page, 30, 24);
      assert.match(textOf(await screenOf(page)), /MAIN MENU/);
      assert.notEqual(await focused(page), 'key-input', 'the pause answered: no keyboard');
      await tap(page, 30, 10);
      assert.match(rowText(await screenOf(page), 1), /SCREEN 1 -- STRINGS/);
      assert.notEqual(await focused(page), 'key-input', 'the menu answered: no keyboard');
      await tap(page, 21, 8);
      assert.equal(await focused(page), 'key-input', 'a tap on a field brings the keyboard');
      await page.keyboard.sendCharacter('Z');
      await settle(page);
      assert.equal(rowText(await screenOf(page), 8).substr(20, 2), 'Z_');
    }, { viewport: PHONE });
  });
});
