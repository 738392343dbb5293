// Takes the README's pictures of the web page in headless chromium: the page
// at a desktop size on the title, and at a phone's size (landscape, three
// device pixels per CSS pixel, taken in device pixels) during the first stage.
//   node web_pages.mjs SITE_DIR FONT_DUMP.js OUTPUT_DIR
//   (writes web-desktop.png and web-phone.png)
import path from 'node:path';

import { Session } from '../../tests/web/harness.mjs';

const [site, font, out] = process.argv.slice(2);
if (!out) {
  console.error('usage: node web_pages.mjs SITE_DIR FONT_DUMP.js OUTPUT_DIR');
  process.exit(2);
}

const desktop = new Session({ site, font });
await desktop.open({ viewport: { width: 1280, height: 800 } });
await desktop.waitForText(28, 38, 'UPSWING');
await desktop.page.screenshot({ path: path.join(out, 'web-desktop.png') });
await desktop.close();

const phone = new Session({ site, font });
await phone.open({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true });
await phone.waitForText(28, 38, 'UPSWING');
// A finger held for a moment: a tap quicker than the game's polls is missed.
const cdp = await phone.cdp();
await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: 422, y: 195 }] });
await new Promise((resolve) => setTimeout(resolve, 80));
await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
await phone.waitForPlayfield();
await new Promise((resolve) => setTimeout(resolve, 600));
await phone.page.screenshot({ path: path.join(out, 'web-phone.png'), scale: 'device' });
await phone.close();
