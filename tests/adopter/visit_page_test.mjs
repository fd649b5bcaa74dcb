// The guide's first program as a web page, built by an adopter's
// CMakeLists.txt from the web package alone (the adopter_editions job):
// the page carries the program's own name and help, its first screen is
// the form, and a typed number reaches the guests' field.
//
//   QB_WEB_DIR=<the program's web/ folder> node --test tests/adopter/
import assert from 'node:assert/strict';
import { it } from 'node:test';

import { rowText, screenOf, sharedBrowser, type } from '../browser/page_driver.mjs';

const { onPage } = sharedBrowser();

it('shows the form with its own title, and takes the number of guests', () =>
  onPage(async ({ page, problems }) => {
    assert.equal(await page.title(), 'Visits');
    const header = await page.$eval('header', (element) => element.textContent);
    assert.match(header, /Books a visit: the number of guests and the date\./);
    const help = await page.$eval('#keys-help', (element) => element.textContent);
    assert.match(help, /as on a PC: type the number of guests, Enter/);

    let screen = await screenOf(page);
    assert.match(rowText(screen, 5), /^ {7}Guests \(1-20\) \.\.\.: {2}__ /);
    assert.match(rowText(screen, 7), /^ {7}Date of visit \.\.\.: {2}MM\/DD\/YYYY/);

    await type(page, '4\r');
    screen = await screenOf(page);
    assert.match(rowText(screen, 5), /: {3}4 /, 'the number in its field');
    assert.match(rowText(screen, 7), /: {2}__\/__\/____/, 'the date field waits for its digits');
    assert.deepEqual(problems, []);
  }));
