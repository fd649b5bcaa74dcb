// Draws docs/browser/<name>.png again: the page's canvas at the end of each
// run of the terminal build's pictures, in a 1280x800 window at one device
// pixel per CSS pixel, with the cursor and blinking held steady. The letters
// are in the system's monospace font (DejaVu Sans Mono on Debian), so a
// machine with another font draws other pictures. Then the whole page on the
// main menu as a visitor sees it, page_<view>.png, on a desktop and on a
// phone held upright and on its side.
//
//   node tests/browser/draw_pictures.mjs [DIR]
import { mkdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';

import {
  PICTURE_VIEWPORT, expectedScreens, launch, pictureOf, serve, settle, typeCodes, withPage,
} from './page_driver.mjs';

const dir = resolve(process.argv[2] || new URL('../../docs/browser', import.meta.url).pathname);
mkdirSync(dir, { recursive: true });
const server = await serve();
const chromium = await launch();
try {
  for (const expected of expectedScreens()) {
    const url = await withPage(chromium.browser, server.url, async ({ page }) => {
      await typeCodes(page, expected.keys);
      await settle(page);
      return pictureOf(page);
    }, { viewport: PICTURE_VIEWPORT });
    writeFileSync(join(dir, `${expected.name}.png`), Buffer.from(url.split(',')[1], 'base64'));
  }
  const views = {
    desktop: PICTURE_VIEWPORT,
    phone: { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
    phone_landscape: {
      width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true,
    },
  };
  for (const [view, viewport] of Object.entries(views)) {
    await withPage(chromium.browser, server.url, async ({ page }) => {
      await page.keyboard.press('Space');
      await settle(page);
      await pictureOf(page);
      await page.screenshot({ path: join(dir, `page_${view}.png`) });
    }, { viewport });
  }
  console.log(`${expectedScreens().length} pictures and ${Object.keys(views).length} views ` +
    `drawn in ${dir}`);
} finally {
  await chromium.close();
  server.close();
}
