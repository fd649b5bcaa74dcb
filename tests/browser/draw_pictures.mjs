// Draws docs/browser/<name>.png again: the page's canvas at the end of each
// run of the terminal build's pictures, in a 1000x700 window at one device
// pixel per CSS pixel, with the cursor and blinking held steady. The letters
// are in the system's monospace font (DejaVu Sans Mono on Debian), so a
// machine with another font draws other pictures.
//
//   node tests/browser/draw_pictures.mjs [DIR]
import { mkdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';

import { expectedScreens, launch, pictureOf, serve, settle, typeCodes, withPage } from './page_driver.mjs';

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
    });
    writeFileSync(join(dir, `${expected.name}.png`), Buffer.from(url.split(',')[1], 'base64'));
  }
  console.log(`${expectedScreens().length} pictures drawn in ${dir}`);
} finally {
  await chromium.close();
  server.close();
}
