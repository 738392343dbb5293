// One case of cases.txt played on the page: the probe built for the web
// backend, served in the site's own page and driven in chromium through the
// web cases' harness. At each look the canvas, as a screenshot in device
// pixels, must show exactly the picture the rig (built for wasm, run under
// node) shows at that step, at a whole number of device pixels a pixel.
// A case with a step the page cannot take ends with status 77 (skipped).
//   node page.mjs --site PROBE_SITE --rig RIG.js --cases cases.txt --font FONT_DUMP.js
//                 --out DIR CASE
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { Failure, HEIGHT, Session, WIDTH, expect } from '../web/harness.mjs';

const SKIPPED = 77;
const DEADLINE = 10000;  // ms any single expected change may take
const GATE = 'Shift_R';  // held while the probe takes the queue (probe.h)

// Why the page skips a case: for a step of it, or the case itself.
const SKIPS = {
  minimise: 'a page is not minimised; a page hidden loses the focus, which the focus case covers',
  restore: 'a page is not minimised',
  close: 'a page has no close button of its own',
  caption: 'a page is named by its site, not by the program file',
  unfocused: 'a browser gives a page without the focus no key events at all, while the ' +
             "driver's keys reach the page whatever its focus",
};

// X keysym names, as the cases use them, to the browser's keys.
const KEYS = {
  Escape: 'Escape', Return: 'Enter', KP_Enter: 'NumpadEnter', BackSpace: 'Backspace', Tab: 'Tab',
  space: 'Space', Shift_L: 'ShiftLeft', Shift_R: 'ShiftRight', Control_L: 'ControlLeft',
  Control_R: 'ControlRight', Alt_L: 'AltLeft', Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft',
  Right: 'ArrowRight', Home: 'Home', End: 'End', Prior: 'PageUp', Next: 'PageDown',
  Insert: 'Insert', Delete: 'Delete', F1: 'F1', F4: 'F4', F10: 'F10', F11: 'F11', F12: 'F12',
  7: 'Digit7',
};
const key = (name) => KEYS[name] || (/^[a-z]$/.test(name) ? `Key${name.toUpperCase()}` : name);
const chord = (names) => names.split('+').map(key).join('+');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The case's steps as lists of words, each "take" as the four steps it
// stands for (the rig reads the file the same way, case_file.cpp).
function readCase(file, name) {
  const steps = [];
  let inside = false;
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (!line.trim() || line.startsWith('#')) continue;
    if (line.startsWith('case ')) {
      inside = line.slice(5).split(':')[0] === name;
      continue;
    }
    if (!inside) continue;
    const words = line.trim().split('"').flatMap((part, i) => (i % 2 ? [part] : part.split(/\s+/).filter(Boolean)));
    if (words.length === 1 && words[0] === 'take') {
      steps.push(['hold', GATE], ['look'], ['release', GATE], ['look']);
    } else {
      steps.push(words);
    }
  }
  expect(steps.length > 0, `a case called ${name} in ${file}`);
  return steps;
}

// The rig's pictures of the case, one a look, and its report if any.
function expected(options) {
  fs.mkdirSync(options.out, { recursive: true });
  // Without fetch, which the module would take the wasm file's name to.
  execFileSync(process.execPath, ['--no-experimental-fetch', options.rig, options.cases, options.case, '--out', options.out]);
  const pictures = [];
  for (let n = 1; fs.existsSync(path.join(options.out, `${options.case}-${n}.bin`)); n++) {
    pictures.push(fs.readFileSync(path.join(options.out, `${options.case}-${n}.bin`)));
  }
  const report = path.join(options.out, `${options.case}.report`);
  return { pictures, report: fs.existsSync(report) ? fs.readFileSync(report, 'latin1') : null };
}

// What the canvas shows on the screen: a screenshot of its box, read back in
// the page as colour indexes, one a pixel when every block of scale x scale
// device pixels is one colour (-2 where a block is not).
async function shown(s) {
  const box = await s.page.locator('#screen').boundingBox();
  const scale = box.width / WIDTH;
  expect(Number.isInteger(scale) && box.height === HEIGHT * scale, `the canvas is ${box.width} x ${box.height}`);
  const png = (await s.page.screenshot({ clip: box })).toString('base64');
  const packed = await s.page.evaluate(async ([data, k]) => {
    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    const image = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const copy = new OffscreenCanvas(image.width, image.height).getContext('2d');
    copy.drawImage(image, 0, 0);
    const all = upswingTest.indexesOf(copy.getImageData(0, 0, image.width, image.height).data);
    const out = new Int8Array(640 * 480);
    for (let y = 0; y < 480; y++) {
      for (let x = 0; x < 640; x++) {
        const first = all[y * k * image.width + x * k];
        let same = true;
        for (let dy = 0; dy < k && same; dy++) {
          for (let dx = 0; dx < k && same; dx++) same = all[(y * k + dy) * image.width + x * k + dx] === first;
        }
        out[y * 640 + x] = same ? first : -2;
      }
    }
    return Array.from(out).join(',');
  }, [png, scale]);
  return packed.split(',').map(Number);
}

class Player {
  constructor(s, pictures) {
    this.s = s;
    this.pictures = pictures;
    this.looks = 0;
  }

  async look() {
    const want = this.pictures[this.looks++];
    const end = Date.now() + DEADLINE;
    let differ = 0;
    let first = -1;
    do {
      const got = await shown(this.s);
      differ = 0;
      for (let i = 0; i < got.length; i++) {
        if (got[i] !== want[i]) {
          if (differ++ === 0) first = i;
        }
      }
      if (differ === 0) return;
      await sleep(50);
    } while (Date.now() < end);
    throw new Failure(`look ${this.looks}: ${differ} pixels differ, the first at (${first % WIDTH}, ${Math.floor(first / WIDTH)})`);
  }

  async step([verb, ...rest]) {
    const { page } = this.s;
    if (verb === 'look') {
      await this.look();
    } else if (verb === 'hold') {
      await page.keyboard.down(key(rest[0]));
    } else if (verb === 'release') {
      await page.keyboard.up(key(rest[0]));
    } else if (verb === 'type') {
      for (const name of rest) {
        await page.keyboard.press(chord(name), { delay: 20 });
        await sleep(20);
      }
    } else if (verb === 'focus' && rest[0] === 'away') {
      // Headless chromium tells every page it has the focus unless told not
      // to; then another page brought to the front takes it.
      const cdp = await this.s.cdp();
      await cdp.send('Emulation.setFocusEmulationEnabled', { enabled: false });
      this.other = this.other || await this.s.context.newPage();
      await this.other.bringToFront();
      await page.waitForFunction(() => !document.hasFocus(), null, { timeout: DEADLINE });
    } else if (verb === 'focus') {
      await page.bringToFront();
      await page.waitForFunction(() => document.hasFocus(), null, { timeout: DEADLINE });
    } else if (verb === 'full') {
      const on = rest[rest.length - 1] === 'on';
      await page.keyboard.press('Alt+Enter');
      await page.waitForFunction((want) => (document.fullscreenElement !== null) === want, on, { timeout: DEADLINE });
    } else if (verb === 'pointer') {
      const box = await page.locator('#screen').boundingBox();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      const cursor = await page.evaluate(() => {
        const under = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
        return getComputedStyle(under).cursor;
      });
      expect(cursor === 'none', `the pointer over the canvas is "${cursor}", not hidden`);
    }
    expect(await page.evaluate(() => document.body.dataset.state === 'playing'), `the probe ended at ${verb}`);
  }

  async quit() {
    const { page } = this.s;
    await page.keyboard.press('KeyQ');
    await page.keyboard.down(key(GATE));
    await this.s.waitForState('ended', DEADLINE);
    await page.keyboard.up(key(GATE));
    const status = await page.evaluate(() => document.body.dataset.exitStatus);
    expect(status === '0', `the probe ended with status ${status}`);
  }
}

// Where no screen opens: the report on the page, status 1.
async function noScreen(s, report) {
  s.expectedConsole.push(/^Aborting due to runtime error 1 \(illegal function call\)/);
  await s.open({ hooks: { script: () => { window.upswingHooks = { canvas: null }; } } });
  await s.waitForState('ended');
  const page = await s.page.evaluate(() => ({
    status: document.body.dataset.exitStatus,
    report: document.getElementById('report').textContent,
    hidden: document.getElementById('report').hidden,
  }));
  expect(page.status === '1', `exit status ${page.status}`);
  expect(!page.hidden && page.report === report.trim(), `the page's report "${page.report}", the rig's "${report.trim()}"`);
}

function parseArguments(argv) {
  const options = {};
  for (let i = 0; i < argv.length; i++) {
    if (argv[i].startsWith('--')) options[argv[i].slice(2)] = argv[++i];
    else options.case = argv[i];
  }
  return options;
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const steps = readCase(options.cases, options.case);
  const skip = SKIPS[options.case] || steps.map(([verb]) => SKIPS[verb]).find(Boolean);
  if (skip) {
    console.log(`skipped ${options.case}: ${skip}`);
    process.exit(SKIPPED);
  }
  const s = new Session(options);
  try {
    const { pictures, report } = expected(options);
    if (steps[0][0] === 'no') {
      await noScreen(s, report);
    } else {
      await s.open({ viewport: { width: 1280, height: 1024 } });
      // The site's full-screen button stands over the picture's corner: it
      // is the page's, not the backend's, and Alt+Enter does its work here.
      await s.page.addStyleTag({ content: '#full-screen { display: none !important; }' });
      await s.waitForState('playing');
      const player = new Player(s, pictures);
      for (const step of steps) if (step[0] !== 'see') await player.step(step);
      expect(player.looks === pictures.length, `${player.looks} looks for the rig's ${pictures.length} pictures`);
      await player.quit();
    }
    s.verify();
    console.log(`ok  ${options.case} on the page`);
  } catch (error) {
    console.error(`FAIL ${options.case}: ${error instanceof Failure ? error.message : error.stack}`);
    if (s.page) await s.page.screenshot({ path: path.join(options.out, `${options.case}-failed.png`) }).catch(() => {});
    process.exitCode = 1;
  } finally {
    await s.close();
  }
}

main();
