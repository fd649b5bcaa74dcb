// What the program gets of the page's typing where the page has to choose:
// a phone's compositions over characters a field takes and refuses, checked
// case by case and against a plain model of the field with random typing,
// and keys and pastes that come before the program has started.
//
//   node --test tests/browser/           (QB_WEB_DIR)
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { paste, press, rowText, screenOf, settle, sharedBrowser, type } from './page_driver.mjs';

const shared = sharedBrowser();
const { onPage } = shared;

const typedCodes = (page) => page.evaluate(() => window.qbPage.typed());

// The phone's keyboard: the text input has the focus, and what it types
// arrives as input events there.
async function focusKeyInput(page) {
  await page.focus('#key-input');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'key-input');
}
async function compose(cdp, text) {
  await cdp.send('Input.imeSetComposition',
    { text, selectionStart: [...text].length, selectionEnd: [...text].length });
}
async function commit(cdp, text) {
  await cdp.send('Input.insertText', { text });
}
async function backspace(page) {
  await page.$eval('#key-input', (e) => e.dispatchEvent(
    new InputEvent('beforeinput', { inputType: 'deleteContentBackward', cancelable: true, bubbles: true })));
}

// The first data entry screen, its cursor in First name (15 cells on row 8
// from column 21, which take the characters 32 to 126).
const FIRST_NAME = { row: 8, column: 21, width: 15 };
// The integers screen, its cursor in the first value (4 cells on row 8 from
// column 14, which take digits).
const FIRST_VALUE = { row: 8, column: 14, width: 4 };
async function toFirstName(page) {
  await press(page, 'Space');
  await type(page, '2\r');
  assert.match(rowText(await screenOf(page), 1), /SCREEN 1 -- STRINGS/);
}
async function toFirstValue(page) {
  await toFirstName(page);
  await press(page, 'PageDown');
  assert.match(rowText(await screenOf(page), 1), /SCREEN 2 -- INTEGERS/);
}
async function fieldText(page, field) {
  return rowText(await screenOf(page), field.row).substr(field.column - 1, field.width).replace(/_+$/, '');
}

describe('compositions', () => {
  // Each composition's texts go out one after the other, without waiting
  // for the program between them, then the last is committed.
  const CASES = [
    { what: 'a full field refuses the composition; the change takes nothing back',
      to: toFirstName, field: FIRST_NAME, before: 'a'.repeat(15), texts: ['b', 'bc', 'x'], after: 'a'.repeat(15) },
    { what: 'room for one: the one taken goes back, the refused one costs nothing',
      to: toFirstName, field: FIRST_NAME, before: 'a'.repeat(14), texts: ['b', 'bc', 'x'], after: 'a'.repeat(14) + 'x' },
    { what: 'room for all: the changed letters go back and come again',
      to: toFirstName, field: FIRST_NAME, before: 'ab', texts: ['c', 'cd', 'x'], after: 'abx' },
    { what: 'a character the field refuses, replaced by one it takes',
      to: toFirstName, field: FIRST_NAME, before: 'ab', texts: ['\u00e9', 'e'], after: 'abe' },
    { what: 'a character the field takes, replaced by one it refuses',
      to: toFirstName, field: FIRST_NAME, before: 'ab', texts: ['e', '\u00e9'], after: 'ab' },
    { what: 'a digit field refuses letters; the change takes no digit back',
      to: toFirstValue, field: FIRST_VALUE, before: '42', texts: ['x', 'y'], after: '42' },
    { what: 'a digit taken, then replaced by a letter refused',
      to: toFirstValue, field: FIRST_VALUE, before: '4', texts: ['5', 'x'], after: '4' },
  ];
  for (const c of CASES) {
    it(c.what, async () => {
      await onPage(async ({ page, problems }) => {
        await c.to(page);
        await focusKeyInput(page);
        await page.keyboard.sendCharacter(c.before);
        await settle(page);
        assert.equal(await fieldText(page, c.field), c.before);
        const cdp = await page.createCDPSession();
        for (const text of c.texts) await compose(cdp, text);
        await commit(cdp, c.texts[c.texts.length - 1]);
        await settle(page);
        assert.equal(await fieldText(page, c.field), c.after);
        await cdp.detach();
        assert.deepEqual(problems, []);
      });
    });
  }

  // Random typing into First name: typed characters, Backspace, pastes and
  // compositions, each composition's texts sent without waiting between
  // them. The field a person would expect: each character the field takes
  // is added while there is room, Backspace removes the last one, and a
  // composition shows as if its latest text had been typed after what the
  // field held as it began.
  it('random typing leaves the field a plain model of it gives', async () => {
    const ALPHABET = ['a', 'b', 'c', '\u00e9', '\u20ac'];   // taken, refused, not in the PC set
    const takes = (ch) => ch >= ' ' && ch <= '~';
    let seed = 20270105;
    const random = (n) => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return Math.floor((seed / 2147483648) * n);
    };
    const word = (most) => Array.from({ length: 1 + random(most) }, () => ALPHABET[random(ALPHABET.length)]).join('');
    const typeInto = (field, text) => {
      for (const ch of text) if (takes(ch) && field.length < FIRST_NAME.width) field += ch;
      return field;
    };
    // A composition's next text: a letter more, the last one changed or
    // gone, or another word.
    const edit = (text) => {
      const chars = [...text];
      switch (random(4)) {
        case 0: return text + ALPHABET[random(ALPHABET.length)];
        case 1: return chars.length > 1 ? chars.slice(0, -1).join('') + ALPHABET[random(ALPHABET.length)] : word(3);
        case 2: return chars.length > 1 ? chars.slice(0, -1).join('') : text + 'a';
        default: return word(4);
      }
    };
    for (let round = 0; round < 3; ++round) {
      await onPage(async ({ page, problems }) => {
        await toFirstName(page);
        await focusKeyInput(page);
        const cdp = await page.createCDPSession();
        let field = '';
        const steps = [];
        for (let step = 0; step < 25; ++step) {
          const kind = random(5);
          if (kind === 0) {
            const text = word(4);
            steps.push(`typed ${JSON.stringify(text)}`);
            await page.keyboard.sendCharacter(text);
            field = typeInto(field, text);
          } else if (kind === 1) {
            steps.push('Backspace');
            await backspace(page);
            field = field.slice(0, -1);
          } else if (kind === 2) {
            const text = word(6);
            steps.push(`pasted ${JSON.stringify(text)}`);
            await paste(page, text);
            field = typeInto(field, text);
          } else {
            let text = word(3);
            const texts = [text];
            for (let more = random(4); more > 0; --more) texts.push(text = edit(text));
            steps.push(`composed ${JSON.stringify(texts)}`);
            for (const t of texts) await compose(cdp, t);
            await commit(cdp, text);
            field = typeInto(field, text);
          }
          await settle(page);
          assert.equal(await fieldText(page, FIRST_NAME), field, steps.join(', '));
        }
        await cdp.detach();
        assert.deepEqual(problems, []);
      });
    }
  });
});

describe('before the program has started', () => {
  it('keys and pastes of any character, typed while the page loads, reach the program in order', async () => {
    const context = await shared.chromium.browser.createBrowserContext();
    try {
      const page = await context.newPage();
      const problems = [];
      page.on('pageerror', (error) => problems.push(error.message));
      // The program's code is held back until the keys are in.
      let release;
      const held = new Promise((resolve) => { release = resolve; });
      await page.setRequestInterception(true);
      page.on('request', async (request) => {
        if (request.url().endsWith('.wasm')) await held;
        await request.continue();
      });
      await page.goto(shared.server.url, { waitUntil: 'domcontentloaded' });
      const nothingShown = () => page.evaluate(() => window.qbPage.screen().cells.every((c) => c === 0));
      assert.ok(await nothingShown(), 'the program started before the keys');
      await page.keyboard.press('Space');
      await page.keyboard.press('2');
      await page.keyboard.press('Enter');
      await page.keyboard.press('a');
      // A key of a layout that types a character outside ASCII.
      await page.evaluate(() => document.dispatchEvent(new KeyboardEvent('keydown',
        { key: '\u00e9', code: 'Digit2', bubbles: true, cancelable: true })));
      await paste(page, 'b\u00f1c\u20acd');
      await page.keyboard.press('e');
      assert.ok(await nothingShown(), 'the program started before the keys were in');
      release();
      await settle(page);
      assert.match(rowText(await screenOf(page), 1), /SCREEN 1 -- STRINGS/);
      assert.equal(await fieldText(page, FIRST_NAME), 'abcde');
      // The PC's codes: é 130, ñ 164; the euro sign has none.
      assert.deepEqual(await typedCodes(page), [32, 50, 13, 97, 130, 98, 164, 99, 100, 101]);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
});
