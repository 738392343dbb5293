// Takes the pictures of the web page in headless chromium, in device pixels:
// a desktop on the title; a phone held sideways (three device pixels per CSS
// pixel) during the first stage; the same phone upright on the title; a
// tablet (two device pixels per CSS pixel) on the title; and a small phone
// (320 x 568 CSS px) on the ended panel.
//   node web_pages.mjs SITE_DIR FONT_DUMP.js OUTPUT_DIR
//   (writes web-desktop.png, web-phone.png, web-phone-portrait.png,
//   web-tablet.png and web-ended-small.png)
import path from 'node:path';

import { Session } from '../../tests/web/harness.mjs';

const [site, font, out] = process.argv.slice(2);
if (!out) {
  console.error('usage: node web_pages.mjs SITE_DIR FONT_DUMP.js OUTPUT_DIR');
  process.exit(2);
}

// The page at one screen, brought to what `reach` waits for, taken whole.
async function take(name, view, reach = async () => {}) {
  const session = new Session({ site, font });
  await session.open(view);
  await session.waitForText(28, 38, 'UPSWING');
  await session.page.waitForFunction(() => upswingTest.textAt(50, 1, 80).includes('press [ SPACE ] to start'));
  await reach(session);
  await session.page.screenshot({ path: path.join(out, name), scale: 'device' });
  await session.close();
}

await take('web-desktop.png', { viewport: { width: 1280, height: 800 } });
await take('web-phone.png', { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true },
           async (phone) => {
  // A finger held for a moment: a tap quicker than the game's polls is missed.
  const cdp = await phone.cdp();
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: 422, y: 195 }] });
  await new Promise((resolve) => setTimeout(resolve, 80));
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await phone.waitForPlayfield();
  await new Promise((resolve) => setTimeout(resolve, 600));
});
await take('web-phone-portrait.png', { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true });
await take('web-tablet.png', { viewport: { width: 1024, height: 768 }, deviceScaleFactor: 2, hasTouch: true });
await take('web-ended-small.png', { viewport: { width: 320, height: 568 }, deviceScaleFactor: 2 }, async (small) => {
  await small.page.keyboard.press('Escape');
  await small.waitForState('ended');
});
