// The browser cases, one function each, run by harness.mjs in a fresh
// chromium: what a person sees on the page and what the keys, the pointer and
// touch do to the game there.
import fs from 'node:fs';
import path from 'node:path';

import { DELIVERY_CASES } from './delivery_cases.mjs';
import { HEIGHT, WHITE, WIDTH, YELLOW, expect } from './harness.mjs';

const GROUND = 469;
const RETRY_TEXT = 'press [ SPACE ] key to retry';
const QUIT_TEXT = '[ Esc ] key to quit';
// The burst of a crash near the start may cover the middle of the line.
const STATUS_LINE = /^SCORE: +\d+ .*STAGE: +1$/;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function title(s) {
  await s.waitForText(28, 38, 'UPSWING');
}

// The title drawn to its last line, still from then on.
async function wholeTitle(s) {
  await title(s);
  await s.page.waitForFunction(() => upswingTest.textAt(50, 1, 80).includes('press [ SPACE ] to start'),
                               null, { timeout: 10000, polling: 10 });
}

// From the title into stage 1, with Space held and released as a person would.
async function startGame(s) {
  await title(s);
  await s.page.keyboard.down('Space');
  await sleep(60);
  await s.page.keyboard.up('Space');
  await s.waitForPlayfield();
}

async function rowText(s, row) {
  return s.textAt(row, 1, 80);
}

// A stage-1 playfield as the stage rules allow it: white borders on rows 0
// and 470, five pillars 4 px wide with left edges 145..607 and 78..138 apart,
// each white from row 0 to the ground but for one black gap of 189 rows whose
// centre lies in 100..360, and black everywhere else above the status line
// but for the trail on the ground.
function checkStageOne(picture) {
  const at = (x, y) => picture[y * WIDTH + x];
  for (let x = 0; x < WIDTH; x++) {
    expect(at(x, 0) === WHITE && at(x, 470) === WHITE, `border broken at x = ${x}`);
  }
  const edges = [];
  for (let x = 0; x < WIDTH; x++) {
    if (at(x, GROUND) === WHITE && (x === 0 || at(x - 1, GROUND) !== WHITE)) edges.push(x);
  }
  expect(edges.length === 5, `five pillars stand on the ground, not ${edges.length}: ${edges}`);
  expect(edges[0] >= 145 && edges[4] <= 607, `pillar edges out of range: ${edges}`);
  for (let i = 1; i < edges.length; i++) {
    const apart = edges[i] - edges[i - 1];
    expect(apart >= 78 && apart <= 138, `pillars ${apart} px apart: ${edges}`);
  }
  const pillar = new Set();
  for (const left of edges) {
    for (let x = left; x < left + 4; x++) pillar.add(x);
    expect(at(left + 4, GROUND) !== WHITE, `pillar at ${left} is wider than 4 px`);
    const column = [];
    for (let y = 1; y <= GROUND; y++) column.push(at(left, y));
    const top = column.indexOf(0) + 1;
    const bottom = column.lastIndexOf(0) + 1;
    expect(top > 0 && bottom - top + 1 === 189, `gap of pillar ${left}: rows ${top}..${bottom}`);
    const centre = (top + bottom) / 2;
    expect(centre >= 100 && centre <= 360, `gap centre ${centre} of pillar ${left}`);
    for (let x = left; x < left + 4; x++) {
      for (let y = 1; y <= GROUND; y++) {
        const want = y >= top && y <= bottom ? 0 : WHITE;
        expect(at(x, y) === want, `pillar ${left} at (${x}, ${y}) is ${at(x, y)}`);
      }
    }
  }
  for (let y = 1; y <= GROUND; y++) {
    for (let x = 0; x < WIDTH; x++) {
      if (pillar.has(x)) continue;
      const trail = y === GROUND && at(x, y) === YELLOW;
      expect(at(x, y) === 0 || trail, `stray colour ${at(x, y)} at (${x}, ${y})`);
    }
  }
}

// docs/title.png is the headless backend's own page at the title (the
// screenshot tool writes it, and a packaging test keeps it current).
async function headlessTitle(s, docs) {
  const png = fs.readFileSync(path.join(docs, 'title.png')).toString('base64');
  const packed = await s.page.evaluate(async (data) => {
    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    const image = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const rgba = context.getImageData(0, 0, image.width, image.height).data;
    return [image.width, image.height, Array.from(upswingTest.indexesOf(rgba)).join(',')];
  }, png);
  expect(packed[0] === WIDTH && packed[1] === HEIGHT, `title.png is ${packed[0]} x ${packed[1]}`);
  return Int8Array.from(packed[2].split(',').map(Number));
}

export const CASES = {
  // The title, pixel for pixel the headless backend's; the page's name, icon
  // and manifest; the canvas at one device pixel per pixel here.
  async title(s, options) {
    await s.open();
    await title(s);
    const shown = await s.picture();
    const expected = await headlessTitle(s, options.docs);
    let differ = 0;
    let first = -1;
    for (let i = 0; i < shown.length; i++) {
      if (shown[i] !== expected[i]) {
        differ++;
        if (first < 0) first = i;
      }
    }
    expect(differ === 0, `${differ} pixels differ from the headless title, the first at ` +
                         `(${first % WIDTH}, ${Math.floor(first / WIDTH)})`);
    const page = await s.page.evaluate(async () => {
      const manifest = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
      const icon = await fetch(document.querySelector('link[rel=icon]').href);
      const canvas = document.getElementById('screen');
      return {
        title: document.title,
        manifest,
        icon: icon.ok && icon.headers.get('content-type'),
        width: canvas.getBoundingClientRect().width,
        height: canvas.getBoundingClientRect().height,
        rendering: getComputedStyle(canvas).imageRendering,
      };
    });
    expect(page.title === 'UPSWING', `the page is called "${page.title}"`);
    expect(page.manifest.name === 'UPSWING' && page.manifest.icons.length >= 2, 'manifest without name or icons');
    expect(page.icon === 'image/png', `icon: ${page.icon}`);
    expect(page.width === WIDTH && page.height === HEIGHT, `canvas shown ${page.width} x ${page.height}`);
    expect(page.rendering === 'pixelated', `image-rendering: ${page.rendering}`);
  },

  // The picture's size in device pixels at every kind of screen: whole
  // device pixels per game pixel where that fills 80 % of the limiting side
  // or the ratio is under 2, else that side filled by nearest neighbour; the
  // browser's smoothing with less than a device pixel per game pixel. A
  // change of the ratio alone (another monitor, zoom) fits it afresh.
  async scaling(s) {
    const sizes = [
      [844, 390, 3, 1280, 960], [1920, 1080, 1, 1280, 960], [1300, 1000, 1, 1280, 960],
      [1279, 959, 1, 640, 480], [800, 600, 2, 1280, 960], [390, 844, 3, 1170, 877],
      [1024, 768, 2, 1920, 1440], [1536, 864, 1.25, 1280, 960], [500, 400, 1, 0, 0],
    ];
    const shown = () => s.page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const box = canvas.getBoundingClientRect();
      return { width: box.width * devicePixelRatio, height: box.height * devicePixelRatio,
               smooth: getComputedStyle(canvas).imageRendering !== 'pixelated' };
    });
    const check = (got, [width, height, ratio, wantWidth, wantHeight]) => {
      const at = `${width} x ${height} at ${ratio}`;
      if (wantWidth === 0) {
        expect(got.width < WIDTH && got.smooth, `${at}: ${got.width} px, smooth ${got.smooth}`);
        return;
      }
      // Layout keeps sizes in 1/64 CSS px, so a third of a pixel comes out a hair short.
      expect(Math.abs(got.width - wantWidth) < 0.1 && Math.abs(got.height - wantHeight) < 0.1,
             `${at}: ${got.width} x ${got.height} device pixels, not ${wantWidth} x ${wantHeight}`);
      expect(!got.smooth, `${at} is not pixelated`);
    };
    await s.open();
    for (const size of sizes) {
      await s.visit({ viewport: { width: size[0], height: size[1] }, deviceScaleFactor: size[2] });
      await title(s);
      check(await shown(), size);
    }
    // 1024 x 768 at 2 shows 3 device pixels per game pixel; at 1.5, 2.
    // Chromium's emulated ratio changes what media queries match but sends
    // their lists no change event, so the page's lists are kept and told as
    // the browser tells them when a window moves to another monitor.
    await s.visit({ viewport: { width: 1024, height: 768 }, deviceScaleFactor: 2 });
    await s.page.addInitScript(() => {
      const lists = [];
      const matchMedia = window.matchMedia.bind(window);
      window.matchMedia = (query) => {
        const list = matchMedia(query);
        lists.push(list);
        return list;
      };
      window.ratioChanged = () => lists.forEach((list) => list.dispatchEvent(new Event('change')));
    });
    await s.page.reload();
    await title(s);
    check(await shown(), [1024, 768, 2, 1920, 1440]);
    const cdp = await s.cdp();
    await cdp.send('Emulation.setDeviceMetricsOverride', { width: 1024, height: 768, deviceScaleFactor: 1.5, mobile: false });
    await s.page.evaluate(() => window.ratioChanged());
    check(await shown(), [1024, 768, 1.5, 1280, 960]);
  },

  // What reaches the screen at the viewports of a desktop, a tablet and
  // phones: the screenshot shows the whole picture, every game pixel, so no
  // control stands over it; the controls stand on the screen; a touch screen
  // says that a touch is Space, and in portrait that the phone can turn.
  async screens(s) {
    const screens = [
      [1280, 1024, 1, false], [1024, 768, 2, false], [390, 844, 3, true], [844, 390, 3, false],
      [320, 568, 2, false], [1536, 864, 1.25, false],
    ];
    await s.open();
    for (const [width, height, ratio, touch] of screens) {
      const at = `${width} x ${height} at ${ratio}${touch ? ' (touch)' : ''}`;
      await s.visit({ viewport: { width, height }, deviceScaleFactor: ratio, hasTouch: touch });
      await wholeTitle(s);
      const seen = await s.screen();
      expect(seen.compared.width === Math.round(width * ratio), `${at}: a screenshot ${seen.compared.width} px wide`);
      expect(seen.compared.mismatches === 0, `${at}: ${seen.compared.mismatches} device pixels of the picture ` +
             `(box ${JSON.stringify(seen.box)}) do not show it; the first: ${JSON.stringify(seen.compared.first)}`);
      for (const c of seen.controls) {
        const p = seen.picture;
        const apart = c.right <= p.left || c.left >= p.right || c.bottom <= p.top || c.top >= p.bottom;
        expect(apart, `${at}: #${c.id} (${c.left}, ${c.top})-(${c.right}, ${c.bottom}) covers the picture`);
        expect(c.left >= 0 && c.top >= 0 && c.right <= width && c.bottom <= height, `${at}: #${c.id} is off the screen`);
      }
      const ids = seen.controls.map((c) => c.id);
      expect(ids.includes('touch-hint') === touch, `${at}: the touch hint shown: ${ids.includes('touch-hint')}`);
      expect(ids.includes('turn-hint') === (touch && height > width), `${at}: the turn hint shown: ${ids.includes('turn-hint')}`);
    }
  },

  // A phone with a notch and rounded corners, held sideways: the picture,
  // the button and the hints stay inside the safe area.
  async safe(s) {
    await s.open({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true });
    const insets = { top: 0, left: 47, right: 47, bottom: 21 };
    const cdp = await s.cdp();
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
    await s.page.reload();
    await wholeTitle(s);
    // Where everything stands; the picture's pixels are the screens case's.
    const seen = await s.screen();
    for (const c of [{ id: 'screen', ...seen.picture }, ...seen.controls]) {
      expect(c.left >= insets.left && c.right <= 844 - insets.right && c.bottom <= 390 - insets.bottom,
             `#${c.id} (${c.left}, ${c.top})-(${c.right}, ${c.bottom}) leaves the safe area`);
    }
    const ids = seen.controls.map((c) => c.id);
    expect(ids.includes('full-screen') && ids.includes('touch-hint'), `controls shown: ${ids}`);
  },

  // Space held at the title waits; released, stage 1 is drawn, and it is a
  // legal one.
  async start(s) {
    await s.open();
    await title(s);
    await s.page.keyboard.down('Space');
    await sleep(300);
    expect((await s.textAt(28, 38, 7)) === 'UPSWING', 'the stage began while Space was still held');
    await s.page.keyboard.up('Space');
    await s.waitForPlayfield();
    checkStageOne(await s.picture());
  },

  // Two loads of the page a second apart are two runs of the program started
  // a second apart: the random source is seeded from the clock's whole
  // seconds, so their stages must differ.
  async layouts(s) {
    await s.open();
    const layouts = [];
    let loadedAt = Date.now();
    for (let load = 0; load < 2; load++) {
      if (load > 0) {
        await sleep(loadedAt + 1100 - Date.now());
        loadedAt = Date.now();
        await s.page.goto(s.url);
      }
      await startGame(s);
      const picture = await s.picture();
      layouts.push(Array.from(picture.slice(WIDTH, GROUND * WIDTH)).join(','));
    }
    expect(layouts[0] !== layouts[1], 'two loads a second apart laid stage 1 out alike');
  },

  // The ball rolls into the first pillar: the retry prompt and the status line.
  async crash(s) {
    await s.open();
    await startGame(s);
    await s.page.waitForFunction((t) => upswingTest.textAt(28, 1, 80).includes(t), RETRY_TEXT,
                                 { timeout: 15000, polling: 10 });
    expect((await rowText(s, 33)).includes(QUIT_TEXT), 'no quit line under the retry prompt');
    const status = await s.textAt(60, 2, 44);
    expect(STATUS_LINE.test(status), `status line: "${status}"`);
  },

  // Esc held during play ends the game: the ended panel and status 0.
  async esc(s) {
    await s.open();
    await startGame(s);
    await s.page.keyboard.down('Escape');
    await s.waitForState('ended');
    await s.page.keyboard.up('Escape');
    const shown = await s.page.evaluate(() => ({
      status: document.body.dataset.exitStatus,
      panel: !document.getElementById('ended').hidden,
    }));
    expect(shown.status === '0' && shown.panel, `ended with ${JSON.stringify(shown)}`);
  },

  // After the end a key plays again, without a reload: a fresh title that a
  // fresh Space starts, and the old game's listeners gone; a tap plays again,
  // but not one on the panel's full-screen button.
  async again(s) {
    await s.open();
    await title(s);
    await s.page.keyboard.press('Escape');  // typed on the title: quits
    await s.waitForState('ended');
    await s.page.evaluate(() => { window.notReloaded = true; });
    await s.page.keyboard.press('KeyA');
    await s.waitForState('playing');
    await title(s);
    expect(await s.page.evaluate(() => window.notReloaded === true), 'the page was reloaded');
    expect(await s.page.evaluate(() => document.body.dataset.exitStatus === undefined), 'old exit status left');
    await startGame(s);
    await s.page.keyboard.down('Escape');
    await s.waitForState('ended');
    await s.page.keyboard.up('Escape');
    // A press on the panel's full-screen button switches full screen and
    // leaves the game ended.
    const button = await s.page.locator('#ended-full-screen').boundingBox();
    await s.page.mouse.click(button.x + button.width / 2, button.y + button.height / 2);
    await s.page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 5000 });
    expect(await s.page.evaluate(() => document.body.dataset.state === 'ended'), 'a press on the full-screen icon played again');
    // A tap plays again too.
    await s.page.mouse.click(100, 100);
    await s.waitForState('playing');
    await title(s);
  },

  // One finger: a quick tap starts the game (the browser must not hold the
  // game's polls back while it waits to see a gesture), on the black margin
  // as well as on the picture; a touch held charges a jump taken on release.
  async touch(s) {
    await s.open({ hasTouch: true });
    await title(s);
    const cdp = await s.cdp();
    const touch = async (type, x = 400, y = 300) => cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }],
    });
    await touch('touchStart', 30, 30);  // beside the 640 x 480 picture
    await sleep(30);
    await touch('touchEnd');
    await s.waitForPlayfield();
    await touch('touchStart');
    await sleep(200);  // ten charge passes
    await touch('touchEnd');
    await s.page.waitForFunction(() => {
      const p = upswingTest.indexes();
      for (let y = 300; y < 469; y++) for (let x = 0; x < 200; x++) if (p[y * 640 + x] === 14) return true;
      return false;
    }, null, { timeout: 5000, polling: 5 });
  },

  // Only the left mouse button is the one button, whatever another button
  // does: let go with the right one still down it releases Space, and
  // pressed while the right one is down it presses Space.
  async chord(s) {
    await s.open();
    const chords = [['left', 'right'], ['right', 'left']];
    for (const [load, [first, second]] of chords.entries()) {
      if (load > 0) await s.page.goto(s.url);
      await title(s);
      await s.page.mouse.move(400, 300);
      await s.page.mouse.down({ button: first });
      await s.page.mouse.down({ button: second });
      await sleep(100);
      await s.page.mouse.up({ button: 'left' });
      let started = true;
      await s.waitForPlayfield(1500).catch(() => { started = false; });
      await s.page.mouse.up({ button: 'right' });
      expect(started, `${first} then ${second} down, left let go: no stage began`);
    }
  },

  // A file dragged from a file manager and dropped on the page: a browser
  // opens a drop nobody takes in the page's place, so the page must take it
  // (cancel dragover and the drop); the game goes on and Space starts it.
  async drop(s, options) {
    await s.open();
    await title(s);
    await s.page.evaluate(() => {
      window.drops = [];
      for (const type of ['dragover', 'drop']) {
        window.addEventListener(type, (event) => window.drops.push(`${type} ${event.defaultPrevented}`));
      }
    });
    const file = path.join(options.out, 'dropped.txt');
    fs.writeFileSync(file, 'not a game\n');
    const data = { items: [], files: [file], dragOperationsMask: 1 };
    const cdp = await s.cdp();
    for (const type of ['dragEnter', 'dragOver', 'drop']) {
      await cdp.send('Input.dispatchDragEvent', { type, x: 320, y: 240, data });
    }
    const drops = await s.page.evaluate(() => window.drops);
    expect(drops.length > 0 && drops.every((d) => d.endsWith(' true')) && drops.includes('drop true'),
           `the page did not take the drop: ${drops}`);
    expect(s.page.url() === s.url, `the page went to ${s.page.url()}`);
    await title(s);
    await startGame(s);
  },

  // 3 000 keys typed at once on the title: the queue keeps its 15, the game
  // goes on and Space still starts it.
  async burst(s) {
    await s.open();
    await title(s);
    const cdp = await s.cdp();
    const sent = [];
    for (let i = 0; i < 3000; i++) {
      const key = { key: 'a', code: 'KeyA', text: 'a', windowsVirtualKeyCode: 65 };
      sent.push(cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', ...key }));
      sent.push(cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key }));
    }
    await Promise.all(sent);
    await sleep(100);
    expect(await s.page.evaluate(() => document.body.dataset.state === 'playing'), 'the game did not survive');
    await startGame(s);
  },

  // Space held at the title keeps the game waiting for its release; the page
  // losing the focus releases it, and stage 1 begins.
  async focus(s) {
    await s.open();
    await title(s);
    await s.page.keyboard.down('Space');
    await sleep(200);
    expect((await s.textAt(28, 38, 7)) === 'UPSWING', 'the stage began while Space was held');
    // Headless chromium tells every page it has the focus unless told not
    // to; then another page brought to the front takes it.
    const cdp = await s.cdp();
    await s.page.evaluate(() => {
      window.blurred = false;
      window.addEventListener('blur', () => { window.blurred = true; });
    });
    await cdp.send('Emulation.setFocusEmulationEnabled', { enabled: false });
    const other = await s.context.newPage();
    await other.bringToFront();
    await s.page.waitForFunction(() => window.blurred, null, { timeout: 5000 });
    await s.waitForPlayfield();
  },

  // A whole game cleared through the page by the game tests' own scripted
  // player (tools/player, built for the page): it looks at the canvas after
  // every sleep and sends its keys as keyboard events to the page. Layouts
  // are random here; after a crash it retries, so it must reach the ending.
  async whole(s, options) {
    await s.open({ hooks: { script: () => {
      window.upswingHooks = { onSlept: (ms) => { if (window.pagePlayer) window.pagePlayer.look(ms); } };
    } } });
    await s.context.route('**/test-player/*', (route) => route.fulfill({
      path: path.join(options.player, path.basename(new URL(route.request().url()).pathname)),
      contentType: route.request().url().endsWith('.wasm') ? 'application/wasm' : 'text/javascript',
    }));
    await title(s);
    await s.page.addScriptTag({ url: '/test-player/web_player.js' });
    await s.page.evaluate(async () => {
      const player = await createPlayer({ locateFile: (file) => '/test-player/' + file });
      const keys = { 1: ['Escape', 'Escape'], 57: ['Space', ' '] };
      let picture = null;
      player.pixel = (x, y) => (x < 0 || y < 0 || x >= 640 || y >= 480 ? -1 : upswingTest.indexAt(picture, x, y));
      player.key = (scan, down) => {
        const [code, key] = keys[scan];
        window.dispatchEvent(new KeyboardEvent(down ? 'keydown' : 'keyup', { code, key }));
      };
      player.type = (key) => {
        for (const type of ['keydown', 'keyup']) window.dispatchEvent(new KeyboardEvent(type, { code: 'KeyX', key }));
      };
      player._player_start();
      window.pagePlayer = {
        look(ms) {
          picture = upswingTest.rgba();
          player._player_look(ms);
        },
        record: () => ({ games: player._player_record(0), stages: player._player_record(1),
                         crashes: player._player_record(2), ending: player._player_record(3) === 1 }),
      };
    });
    await s.waitForState('ended', 280000);
    const seen = await s.page.evaluate(() => window.pagePlayer.record());
    const status = await s.page.evaluate(() => document.body.dataset.exitStatus);
    console.log(`the player saw ${JSON.stringify(seen)}`);
    expect(seen.ending && status === '0', `ended with status ${status}, ${JSON.stringify(seen)}`);
    expect(seen.stages >= 10 && seen.games === seen.crashes + 1, `an odd record: ${JSON.stringify(seen)}`);
  },

  // The ended panel on a small phone, for the keyboard and a screen reader:
  // each line of it on one line; announced (a dialog, a live title, the focus
  // on Play again); Tab and Shift+Tab move between its buttons and leave the
  // game ended, Enter on the full-screen button is that button's alone, and
  // Play again answers a bare click() as assistive technology presses it.
  async panel(s) {
    await s.open({ viewport: { width: 320, height: 568 }, deviceScaleFactor: 2 });
    await title(s);
    await s.page.keyboard.press('Escape');
    await s.waitForState('ended');
    const shown = await s.page.evaluate(() => {
      const panel = document.getElementById('ended');
      const lines = (element) => {
        const range = document.createRange();
        range.selectNodeContents(element);
        return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
      };
      const box = panel.getBoundingClientRect();
      return {
        role: panel.getAttribute('role'),
        live: document.getElementById(panel.getAttribute('aria-labelledby')).getAttribute('aria-live'),
        focus: document.activeElement.id,
        lines: [...panel.querySelectorAll('p, button')].map((e) => [e.id, lines(e)]),
        left: box.left,
        right: box.right,
      };
    });
    expect(shown.role === 'alertdialog' && ['assertive', 'polite'].includes(shown.live),
           `the panel is role ${shown.role}, its title live ${shown.live}`);
    expect(shown.focus === 'again', `the focus is on #${shown.focus}`);
    expect(shown.left >= 0 && shown.right <= 320, `the panel spans ${shown.left}..${shown.right}`);
    const wrapped = shown.lines.filter(([, n]) => n !== 1);
    expect(wrapped.length === 0, `wrapped: ${JSON.stringify(wrapped)}`);
    const focused = () => s.page.evaluate(() => document.activeElement.id);
    const order = [];
    await s.page.keyboard.press('Tab');
    order.push(await focused());
    await s.page.keyboard.press('Shift+Tab');
    order.push(await focused());
    expect(order.join() === 'ended-full-screen,again', `Tab, Shift+Tab went to ${order}`);
    await s.page.keyboard.press('Tab');
    await s.page.keyboard.press('Enter');
    await s.page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 5000 });
    expect(await s.page.evaluate(() => document.body.dataset.state === 'ended'), 'Tab or Enter played again');
    await s.page.evaluate(() => document.exitFullscreen());
    await s.page.evaluate(() => document.getElementById('again').click());
    await s.waitForState('playing');
    await title(s);
  },

  // A host that serves the module as application/octet-stream, not
  // application/wasm: the page compiles it all the same.
  async octet(s) {
    await s.open({ types: { '.wasm': 'application/octet-stream' } });
    await title(s);
  },

  // After one visit the site plays with no network: a reload offline shows
  // the title from the service worker's cache, named after the build.
  async offline(s) {
    await s.open();
    await title(s);
    await s.page.evaluate(() => navigator.serviceWorker.ready);
    // The worker is asked for after the title; one that has not taken this
    // page over yet controls the next load of it.
    if (!(await s.page.evaluate(() => navigator.serviceWorker.controller !== null))) {
      await s.page.reload();
      await title(s);
    }
    expect(await s.page.evaluate(() => navigator.serviceWorker.controller !== null), 'no worker controls the page');
    const caches = await s.page.evaluate(() => caches.keys());
    expect(caches.length === 1 && /^upswing-[0-9a-f]{16}$/.test(caches[0]), `caches: ${caches}`);
    await s.context.setOffline(true);
    s.expectedConsole.push(/ERR_INTERNET_DISCONNECTED/);
    await s.page.reload();
    await title(s);
    await startGame(s);
  },

  // The screen is kept awake while a game runs on a visible page: asked for
  // at the start, let go on the ended panel, asked for again by the next
  // game and when the page comes back after the browser let it go.
  async wake(s) {
    await s.open({ hooks: { script: () => {
      window.wakeCalls = [];
      const lock = () => {
        const listeners = [];
        const sentinel = {
          released: false,
          addEventListener: (type, f) => { if (type === 'release') listeners.push(f); },
          release: async () => {
            if (!sentinel.released) window.wakeCalls.push('release');
            sentinel.released = true;
            listeners.forEach((f) => f());
          },
          lose: () => { sentinel.released = true; listeners.forEach((f) => f()); },
        };
        return sentinel;
      };
      Object.defineProperty(navigator, 'wakeLock', { value: {
        request: async (type) => {
          window.wakeCalls.push(`request ${type}`);
          window.wakeLockHeld = lock();
          return window.wakeLockHeld;
        },
      } });
    } } });
    const calls = () => s.page.evaluate(() => window.wakeCalls.join());
    await title(s);
    await s.page.waitForFunction(() => window.wakeCalls.length > 0);
    expect(await calls() === 'request screen', `at the title: ${await calls()}`);
    // Hidden, the browser lets the lock go; shown again, the page asks anew.
    await s.page.evaluate(() => {
      window.wakeLockHeld.lose();
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await s.page.waitForFunction(() => window.wakeCalls.length > 1);
    expect(await calls() === 'request screen,request screen', `after coming back: ${await calls()}`);
    await s.page.keyboard.press('Escape');
    await s.waitForState('ended');
    await s.page.waitForFunction(() => window.wakeCalls.length > 2);
    expect(await calls() === 'request screen,request screen,release', `ended: ${await calls()}`);
    await s.page.keyboard.press('KeyA');
    await title(s);
    await s.page.waitForFunction(() => window.wakeCalls.length > 3);
    expect((await calls()).endsWith('release,request screen'), `played again: ${await calls()}`);
  },

  // Full screen on a touch screen asks the browser to hold it sideways,
  // once and only once the page is full screen (a phone's browser grants it
  // only then); a desktop without touch is not asked. A refusal, as a
  // desktop browser on a touch laptop gives, shows nothing and the game goes
  // on. The lock is a stub that records its calls; the browser lets a lock
  // go by itself when full screen ends, so nothing more is asked of it.
  async orientation(s) {
    const screens = [
      // viewport, ratio, touch, a phone's browser, how full screen is asked, the lock granted
      [390, 844, 3, true, true, 'button', true],
      [1366, 768, 1, true, false, 'Alt+Enter', false],
      [1920, 1080, 1, false, false, 'button', false],
    ];
    await s.open({ hooks: { script: () => {
      window.orientationCalls = [];
      const answer = () => (window.lockRefused
        ? Promise.reject(new DOMException('screen.orientation.lock() is not available on this device.',
                                          'NotSupportedError'))
        : Promise.resolve());
      Object.defineProperty(screen.orientation, 'lock', { value: (orientation) => {
        window.orientationCalls.push(`lock ${orientation}${document.fullscreenElement ? '' : ' (not full screen)'}`);
        return answer();
      } });
      Object.defineProperty(screen.orientation, 'unlock', { value: () => {
        window.orientationCalls.push('unlock');
      } });
    } } });
    for (const [width, height, ratio, touch, phone, way, granted] of screens) {
      const at = `${width} x ${height} at ${ratio}${touch ? ' (touch)' : ''}, full screen by ${way}`;
      await s.visit({ viewport: { width, height }, deviceScaleFactor: ratio, hasTouch: touch, isMobile: phone });
      await title(s);
      await s.page.evaluate((refused) => { window.lockRefused = refused; }, !granted);
      if (way === 'button') {
        const button = s.page.locator('#full-screen');
        await (touch ? button.tap() : button.click());
      } else {
        await s.page.keyboard.press('Alt+Enter');
      }
      await s.page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 5000 });
      // The first call waited for (a missing one is told below), and a
      // second would come on the lock's own answer, well within 100 ms.
      if (touch) {
        await s.page.waitForFunction(() => window.orientationCalls.length > 0, null, { timeout: 5000 })
          .catch(() => {});
      }
      await sleep(100);
      const locks = await s.page.evaluate(() => window.orientationCalls.filter((c) => c.startsWith('lock')));
      const want = touch ? ['lock landscape'] : [];
      expect(locks.join() === want.join(), `${at}: asked for ${JSON.stringify(locks)}, not ${JSON.stringify(want)}`);
      const shown = await s.page.evaluate(() => ({
        report: !document.getElementById('report').hidden,
        state: document.body.dataset.state,
      }));
      expect(!shown.report && shown.state === 'playing', `${at}: ${JSON.stringify(shown)} after the lock`);
      await startGame(s);
    }
  },

  // The game in a game portal's cross-origin frame, allowed full screen and
  // nothing else: a click in the frame starts the run and gives the frame
  // the focus, so the keys the game uses reach it and none of them scrolls
  // the portal's page; the page does not ask for the wake lock the frame is
  // not allowed (asking logs a policy violation, which fails the case).
  async portal(s) {
    await s.open({ portal: 'fullscreen' });
    await title(s);
    const frame = await s.page.locator('#game').boundingBox();
    await s.page.mouse.move(frame.x + 400, frame.y + 300);
    await s.page.mouse.down();
    await sleep(60);
    await s.page.mouse.up();
    await s.waitForPlayfield();
    for (const key of ['Space', 'ArrowDown', 'PageDown', 'ArrowRight', 'End']) await s.page.keyboard.press(key);
    const shown = {
      focus: await s.game.evaluate(() => document.hasFocus()),
      scrolled: await s.page.evaluate(() => [scrollX, scrollY]),
    };
    expect(shown.focus && shown.scrolled.join() === '0,0', `after a click and the keys: ${JSON.stringify(shown)}`);
    // The keys are the game's: Esc held ends it.
    await s.page.keyboard.down('Escape');
    await s.waitForState('ended');
    await s.page.keyboard.up('Escape');
  },

  // A page hidden mid-stage (another tab in front) and shown again: while
  // hidden the game waits, its picture as it was when the page was hidden,
  // and shown again the run goes on from there to its crash. The page's
  // visibility is the test's (headless chromium keeps every page visible):
  // document.hidden as the test sets it, and the event a browser sends.
  async hidden(s) {
    await s.open({ hooks: { script: () => {
      let hidden = false;
      Object.defineProperty(document, 'hidden', { get: () => hidden });
      Object.defineProperty(document, 'visibilityState', { get: () => (hidden ? 'hidden' : 'visible') });
      // Hides or shows the page and says how many pixels differ from the
      // picture at the last hiding, and what the status line says.
      let before = null;
      window.setHidden = (wanted) => {
        hidden = wanted;
        document.dispatchEvent(new Event('visibilitychange'));
        return window.compareWithHidden(wanted);
      };
      window.compareWithHidden = (hiding = false) => {
        const now = upswingTest.indexes();
        if (hiding) before = now;
        let differ = 0;
        for (let i = 0; i < now.length; i++) if (now[i] !== before[i]) differ++;
        return { differ, status: upswingTest.textAt(60, 2, 44, now) };
      };
    } } });
    await startGame(s);
    await sleep(300);
    const hidden = await s.page.evaluate(() => window.setHidden(true));
    expect(STATUS_LINE.test(hidden.status), `the status line when hidden: "${hidden.status}"`);
    await sleep(1500);  // the ball would have crashed by now
    const meanwhile = await s.page.evaluate(() => window.compareWithHidden());
    expect(meanwhile.differ === 0, `the picture changed by ${meanwhile.differ} pixels while the page was hidden, ` +
                                   `status "${meanwhile.status}"`);
    const shown = await s.page.evaluate(() => window.setHidden(false));
    expect(shown.differ === 0, `shown again, ${shown.differ} pixels differ`);
    await s.page.waitForFunction(() => window.compareWithHidden().differ > 0, null, { timeout: 2000, polling: 10 });
    await s.game.waitForFunction((t) => upswingTest.textAt(28, 1, 80).includes(t), RETRY_TEXT,
                                 { timeout: 15000, polling: 10 });
  },

  // Game controllers through a stub of navigator.getGamepads() with the
  // standard mapping, plugged in during the game: A is Space, held while
  // down (the title waits for its release, a charge holds the picture still)
  // and held by two pads until both let go; a pad pulled out while its A is
  // down lets go of it (the jump is taken); the page losing the focus lets
  // go of a held A, and one still down when the focus is back holds Space
  // again; Back is Esc, typed on its press, so it quits on the title.
  async gamepad(s) {
    await s.open({ hooks: { script: () => {
      const pads = [null, null, null, null];
      Object.defineProperty(navigator, 'getGamepads', { value: () => pads.slice() });
      const tell = (type, gamepad) => {
        const event = new Event(type);
        Object.defineProperty(event, 'gamepad', { value: gamepad });
        window.dispatchEvent(event);
      };
      window.pads = {
        connect(index) {
          pads[index] = { index, id: `pad ${index}`, connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
                          buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
          tell('gamepadconnected', pads[index]);
        },
        // Button 0 is A / Cross, 8 is Back / Select.
        set(index, button, down) {
          pads[index].buttons[button] = { pressed: down, value: down ? 1 : 0 };
        },
        disconnect(index) {
          const pad = pads[index];
          pad.connected = false;
          pads[index] = null;
          tell('gamepaddisconnected', pad);
        },
      };
    } } });
    const pad = (what, ...args) => s.page.evaluate(([w, a]) => window.pads[w](...a), [what, args]);
    // The picture stays still for 200 ms (a charge), or the ball flies
    // above the ground within 2 s (a jump's trail).
    const still = async (what) => {
      const first = (await s.picture()).join();
      await sleep(200);
      expect((await s.picture()).join() === first, `${what}: the picture moved`);
    };
    const jumped = (what) => s.game.waitForFunction(() => {
      const p = upswingTest.indexes();
      for (let y = 300; y < 469; y++) for (let x = 0; x < 640; x++) if (p[y * 640 + x] === 14) return true;
      return false;
    }, null, { timeout: 2000, polling: 5 }).catch(() => expect(false, `${what}: no jump`));
    await title(s);
    await pad('connect', 0);
    await pad('set', 0, 0, true);
    await sleep(300);
    expect((await s.textAt(28, 38, 7)) === 'UPSWING', 'the stage began while A was still down');
    await pad('set', 0, 0, false);
    await s.waitForPlayfield();
    await pad('connect', 1);
    await pad('set', 0, 0, true);
    await sleep(50);
    await pad('set', 1, 0, true);
    await sleep(50);
    await pad('set', 0, 0, false);
    await still('pad 1 holding A after pad 0 let go');
    await pad('disconnect', 1);
    await jumped('pad 1 pulled out with A down');
    // A at the retry prompt starts a new game.
    await s.page.waitForFunction((t) => upswingTest.textAt(28, 1, 80).includes(t), RETRY_TEXT,
                                 { timeout: 15000, polling: 10 });
    await pad('set', 0, 0, true);
    await sleep(100);
    await pad('set', 0, 0, false);
    await s.waitForPlayfield();
    // A held, the focus lost: Space is released and the jump taken.
    await pad('set', 0, 0, true);
    await sleep(100);
    const cdp = await s.cdp();
    await cdp.send('Emulation.setFocusEmulationEnabled', { enabled: false });
    const other = await s.context.newPage();
    await other.bringToFront();
    await s.page.waitForFunction(() => !document.hasFocus(), null, { timeout: 5000 });
    await jumped('A down as the focus went');
    // The focus back with A still down: Space held again, the next charge
    // holds the picture still.
    await s.page.bringToFront();
    await s.page.waitForFunction(() => document.hasFocus(), null, { timeout: 5000 });
    await sleep(900);  // the jump lands, and the charge begins
    await still('A still down as the focus came back');
    await pad('set', 0, 0, false);
    // Back held in play quits. Still down as the next game's title comes,
    // it types nothing there; pressed afresh, it types Esc, which quits.
    await pad('set', 0, 8, true);
    await s.waitForState('ended');
    expect(await s.page.evaluate(() => document.body.dataset.exitStatus) === '0', 'Back did not end the game');
    await s.page.keyboard.press('KeyA');
    await wholeTitle(s);
    await sleep(200);
    expect(await s.page.evaluate(() => document.body.dataset.state) === 'playing', 'Back held from the last game quit the title');
    await pad('set', 0, 8, false);
    await sleep(50);
    await pad('set', 0, 8, true);
    await s.waitForState('ended');
  },

  // What a screen reader is given, read from the accessibility tree through
  // the DevTools protocol: the screen's words, each text with the live
  // setting of its region. The title's three lines are announced (a live
  // region), a stage's start is announced once, the status line is there
  // but never live (it changes every frame), and the retry prompt's lines
  // are announced as they appear. The words are out of sight, not gone
  // (display: none would take them from the tree too).
  async words(s) {
    await s.open();
    const cdp = await s.cdp();
    await cdp.send('Accessibility.enable');
    const texts = async () => {
      const { nodes } = await cdp.send('Accessibility.getFullAXTree');
      const byId = new Map(nodes.map((n) => [n.nodeId, n]));
      const live = (n) => {
        for (let at = n; at; at = byId.get(at.parentId)) {
          const p = (at.properties || []).find((q) => q.name === 'live');
          if (p) return p.value.value;
        }
        return 'off';
      };
      return nodes.filter((n) => !n.ignored && n.role && n.role.value === 'StaticText')
        .map((n) => ({ text: n.name.value, live: live(n) }));
    };
    const said = async (what, wanted) => {
      let seen = [];
      for (let tries = 0; tries < 50; tries++) {
        seen = await texts();
        if (wanted.every(([text, live]) => seen.some((t) => (typeof text === 'string' ? t.text === text : text.test(t.text)) &&
                                                          (live === 'off' ? t.live === 'off' : t.live !== 'off')))) return seen;
        await sleep(100);
      }
      expect(false, `${what}: wanted ${wanted.map(([t, l]) => `${t} (${l})`).join(', ')}; the tree has ${JSON.stringify(seen)}`);
      return seen;
    };
    await wholeTitle(s);
    await said('the title', [['UPSWING', 'live'], ['press & hold [ SPACE ] key to charge JUMP power', 'live'],
                             ['press [ SPACE ] to start', 'live']]);
    const box = await s.page.evaluate(() => {
      const words = document.getElementById('words');
      const r = words.getBoundingClientRect();
      return { width: r.width, height: r.height, display: getComputedStyle(words).display };
    });
    expect(box.width <= 1 && box.height <= 1 && box.display !== 'none', `the words are shown as ${JSON.stringify(box)}`);
    await startGame(s);
    const playing = await said('stage 1', [['STAGE 1', 'live'], [/^SCORE: \d+ HI-SCORE: 100 STAGE: 1$/, 'off']]);
    expect(!playing.some((t) => t.text === 'UPSWING'), 'the title\'s words stayed after the stage was drawn');
    await said('the retry prompt', [['press [ SPACE ] key to retry', 'live'], ['[ Esc ] key to quit', 'live'],
                                    // the burst may have covered part of it: those cells say nothing
                                    [/^SCORE: \d+ .*STAGE: 1$/, 'off']]);
  },

  // A page whose screen cannot open: the runtime error report on the page
  // (an alert, within a small phone's width) and in the console, status 1.
  async report(s) {
    s.expectedConsole.push(/^Aborting due to runtime error 1 \(illegal function call\)/);
    await s.open({ viewport: { width: 320, height: 568 }, deviceScaleFactor: 2,
                   hooks: { script: () => { window.upswingHooks = { canvas: null }; } } });
    await s.waitForState('ended');
    const shown = await s.page.evaluate(() => {
      const box = document.getElementById('report').getBoundingClientRect();
      return {
        status: document.body.dataset.exitStatus,
        report: document.getElementById('report').textContent,
        hidden: document.getElementById('report').hidden,
        role: document.getElementById('report').getAttribute('role'),
        left: box.left,
        right: box.right,
      };
    });
    expect(shown.status === '1', `exit status ${shown.status}`);
    expect(shown.role === 'alert' && shown.left >= 0 && shown.right <= 320,
           `the report is role ${shown.role}, spans ${shown.left}..${shown.right} of 320 px`);
    expect(!shown.hidden && /^Aborting due to runtime error 1 \(illegal function call\) at line \d+ of game_flow::\(\)$/.test(shown.report),
           `report: "${shown.report}"`);
  },
  ...DELIVERY_CASES,
};
