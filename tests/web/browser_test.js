// The page in Debian's chromium, headless, served from the loopback address:
// its canvas, read back, equals the Windows program's frames at the same size
// byte for byte (their checksums, tests/harness/windows_frames.json); the
// keys, the mouse, a finger and the buttons act as they should; an input storm
// leaves nothing on the console; a soak keeps the memory and the rate. The
// phone's controls, hint and help sheet (touch_cases.js), the page as a web app
// and its errors (app_cases.js) are registered here too. With --browser
// firefox the pixel, key and error tests run in Firefox ESR instead (the
// rest needs Chromium's touch emulation, DevTools or Lighthouse).
//
//   node browser_test.js <page dir> <Windows frames' checksums> [--soak FRAMES] [--shots DIR] [--browser firefox]
'use strict';
const assert = require('node:assert');
const path = require('path');
const { test } = require('node:test');
const { servedPage, openPage, canvasPicture, checksum, differences, waitForPicture, redRise } = require('../harness/browser');
const { writePng } = require('../harness/png');
const { windowsFrames } = require('../harness/reference');

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const pageDir = args[0], frames = windowsFrames(args[1]);
const soakFrames = Number(option('--soak', 450));
const shots = option('--shots', null);
const engine = option('--browser', 'chromium');

const env = servedPage(pageDir, shots, { engine });  // what the tests of the other files share too
env.frames = frames;
// Tests of both engines, and those of Chromium alone.
env.test = test;
env.chromiumTest = engine === 'chromium' ? test : () => {};
const chromiumTest = env.chromiumTest;
const reference = frames.frame;
const sleep = ms => new Promise(r => setTimeout(r, ms));
const save = (picture, name) => { if (shots) writePng(path.join(shots, name + '.png'), picture); };
const [TOP_AZURE, TOP_ORANGE, TOP_LIME] = [[0, 155, 255], [255, 155, 0], [180, 200, 0]];  // the schemes' top bands


function assertQuiet(page) {
  assert.deepStrictEqual(page.logs, [], 'the page logged: ' + page.logs.join(' | '));
}

// The Windows frames in the order taken, each after the release of its key.
const XDOTOOL_KEYS = { Return: 'Enter', space: ' ', apostrophe: "'", F1: 'F1' };

// The page's help panel names what Esc does in the page (it ends no page):
// its picture is the Windows program's but for that one line, the 16th of the
// 20 lines (10 rows apart, 7 high) centred on the panel: its rows begin 51
// below the middle. Those rows, a little wider, are blanked on both sides (in
// the flat field they hold the same band colours on both).
function withoutEscLine(p) {
  const rgb = Buffer.from(p.rgb), top = (p.height >> 1) + 48;
  rgb.fill(0, top * p.width * 3, (top + 12) * p.width * 3);
  return { width: p.width, height: p.height, rgb };
}

async function replay(size, press) {
  const [width, height] = size.split('x').map(Number);
  const page = await openPage(env.browser, env.url, { width, height });
  for (const { key, frame } of frames.sequence(size)) {
    if (key) await press(page, XDOTOOL_KEYS[key]);
    // The intro shows for a second only: read it at once.
    const timeout = frame.endsWith('intro') ? 2500 : 5000, want = reference(size, frame);
    let got;
    try {
      if (!frame.includes('help')) {
        got = await waitForPicture(page, want, `${size} ${frame}`, timeout);
      } else {
        for (const end = Date.now() + timeout; ; await sleep(40)) {
          got = await canvasPicture(page);
          if (got.width === want.width && got.height === want.height &&
              checksum(withoutEscLine(got)) === want.besideEscLine) break;
          if (Date.now() > end) throw Object.assign(new Error(`${size} ${frame} beside the Esc line: not the Windows program's`),
                                                    { picture: got });
        }
        assert.notStrictEqual(checksum(got), want.sha256, `${size} ${frame}: the page's help says "Esc - Exit"`);
      }
    } catch (e) {
      if (e.picture) save(e.picture, `${size}-${frame}-wrong`);
      throw e;
    }
    save(got, `${size}-${frame}`);
  }
  assertQuiet(page);
  await page.close();
}

test('1024 x 768: the intro, the flat field in every scheme with dots on and off, the help panel', () =>
  replay('1024x768', (page, key) => page.keyboard.press(key)));

// The screen's width is no multiple of 8 here, so the toy's window is wider
// than the page and centred on it; F1 comes from the help button.
test('1003 x 701: the window centred as on the screen; the help button toggles the panel', () =>
  replay('1003x701', (page, key) => key === 'F1' ? page.click('#help') : page.keyboard.press(key)));

// One file with everything inlined: it needs no server.
test('the page opened straight from disk shows the same frames', async () => {
  const page = await openPage(env.browser, 'file://' + path.resolve(pageDir, 'index.html'), { width: 1024, height: 768 });
  await waitForPicture(page, reference('1024x768', '00-intro'), 'intro from disk', 2500);
  await waitForPicture(page, reference('1024x768', '01-flat-0-dots'), 'flat field from disk');
  assertQuiet(page);
  await page.close();
});

// By default one canvas pixel is a CSS pixel (the browser enlarges the
// picture); ?pixels=device draws at the display's resolution. (The intro of
// a page smaller than its picture is drawn larger: the sizes hold in play.)
for (const [query, want] of [['', [400, 300]], ['?pixels=device', [800, 600]]]) {
  test(`at device pixel ratio 2 the canvas is ${want.join(' x ')} pixels for a 400 x 300 page${query ? ' with ' + query : ''}`, async () => {
    const page = await openPage(env.browser, env.url + query, { width: 400, height: 300, ratio: 2 });
    await sleep(1800);
    const r = await page.evaluate(() => {
      const c = document.getElementById('undarel'), box = c.getBoundingClientRect();
      return [c.width, c.height, box.width, box.height];
    });
    assert.deepStrictEqual(r, [...want, 400, 300]);
    // And the toy draws at that size: its top band reaches the right edge.
    const p = await canvasPicture(page);
    assert.deepStrictEqual([...p.rgb.subarray((10 * want[0] + want[0] - 1) * 3, (10 * want[0] + want[0]) * 3)], [0, 155, 255]);
    assertQuiet(page);
    await page.close();
  });
}

// A hidden page draws nothing; shown again, it goes on. (The autopilot keeps
// the field moving: a field at rest is not presented again.)
chromiumTest('the page is idle while hidden', async () => {
  const page = await openPage(env.browser, env.url + '?auto&seed=3', { width: 640, height: 480 });
  await sleep(1500);
  const setHidden = hidden => page.evaluate(h => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  await sleep(100);
  const hiddenAt = await page.frames();
  await sleep(1000);
  assert.strictEqual(await page.frames(), hiddenAt, 'frames drawn while hidden');
  await setHidden(false);
  await sleep(1000);
  const shown = await page.frames() - hiddenAt;
  assert.ok(shown >= 25 && shown <= 32, `${shown} frames in the second after showing again`);
  assertQuiet(page);
  await page.close();
});

// A page larger than any back buffer the page may hold (here 12000 x 12000
// device pixels): the run-time error box with what to do, nothing on the
// console, no exception; made smaller, the page starts again by itself.
test('a page too large for a back buffer shows the run-time error, and recovers when made smaller', async () => {
  const page = await openPage(env.browser, env.url + '?pixels=device', { width: 6000, height: 6000, ratio: 2 });
  await sleep(500);
  const box = await page.evaluate(() => {
    const e = document.getElementById('error');
    return [getComputedStyle(e).display, e.children[0].textContent, e.children[1].textContent,
            e.children[2].textContent, !document.getElementById('reload').hidden];
  });
  assert.deepStrictEqual(box.slice(0, 3), ['block', 'Process Runtime Error', 'Out of memory']);
  assert.match(box[3], /Make the window smaller/);
  assert.ok(box[4], 'no reload button');
  await page.setViewport({ width: 640, height: 480, deviceScaleFactor: 1 });
  await page.waitForNavigation({ timeout: 5000 });
  await sleep(1800);
  const p = await canvasPicture(page);
  assert.deepStrictEqual([p.width, p.height, ...p.rgb.subarray((10 * 640 + 639) * 3, (10 * 640 + 640) * 3)], [640, 480, 0, 155, 255]);
  assertQuiet(page);
  await page.close();
});

// Tapping fast is how the toy is played: ten quick taps on the strings (real
// touch events) leave full screen as it was, off and on; only the button
// and Esc change it.
chromiumTest('ten quick taps on the strings leave full screen as it was; the button and Esc change it', async () => {
  const page = await openPage(env.browser, env.url, { width: 640, height: 480, touch: true });
  await sleep(1500);
  const full = () => page.evaluate(() => !!document.fullscreenElement);
  const cdp = await page.createCDPSession();
  const taps = async () => {
    for (let i = 0; i < 10; i++) {
      const x = 300 + 3 * (i % 3), y = 200 + 2 * (i % 2);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
      await sleep(30);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await sleep(120);
    }
    await sleep(500);
  };
  await taps();
  assert.strictEqual(await full(), false, 'the taps turned full screen on');
  await page.click('#full');
  await page.waitForFunction(() => !!document.fullscreenElement, { timeout: 2000 });
  await taps();
  assert.strictEqual(await full(), true, 'the taps left full screen');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.fullscreenElement, { timeout: 2000 });
  await page.click('#full');
  await page.waitForFunction(() => !!document.fullscreenElement, { timeout: 2000 });
  await page.click('#full');
  await page.waitForFunction(() => !document.fullscreenElement, { timeout: 2000 });
  // The canvas asks the browser for none of its own gestures.
  assert.strictEqual(await page.$eval('#undarel', c => getComputedStyle(c).touchAction), 'none');
  assertQuiet(page);
  await page.close();
});

// Under the policy web/csp.py prints (the hashes of the inline script and
// style, nothing else inline, WebAssembly from bytes) the page runs and no
// violation is reported; the same policy without the hashes is reported, so
// a page that outgrew its policy cannot pass unseen.
test('under the strict Content-Security-Policy the page runs with no violation reported', async () => {
  assert.match(env.policy, /^default-src 'self'; script-src 'self' 'wasm-unsafe-eval'( 'sha256-[A-Za-z0-9+/=]+')+; style-src 'self' 'sha256-[A-Za-z0-9+/=]+'$/);
  const watched = async url => {
    const page = await env.browser.newPage();
    page.logs = [];
    page.on('console', m => page.logs.push('console.' + m.type() + ': ' + m.text()));
    page.on('pageerror', e => page.logs.push('uncaught: ' + e.message));
    await page.setViewport({ width: 640, height: 480 });
    await page.evaluateOnNewDocument(() => {
      window.violations = [];
      document.addEventListener('securitypolicyviolation', e => window.violations.push(e.violatedDirective + ' ' + e.blockedURI));
    });
    await page.goto(url, { waitUntil: 'load' });
    await sleep(2000);
    return page;
  };
  const page = await watched(env.strictUrl + '?auto&seed=2');
  const p = await canvasPicture(page);
  assert.deepStrictEqual([...p.rgb.subarray((10 * 640 + 639) * 3, (10 * 640 + 640) * 3)], TOP_AZURE, 'the waves are not up');
  assert.deepStrictEqual(await page.evaluate(() => window.violations), []);
  assertQuiet(page);
  await page.close();
  const { serve } = require('../harness/serve');
  const loose = await serve(pageDir, 0, { 'Content-Security-Policy': env.policy.replace(/ 'sha256-[^']+'/g, '') });
  const blocked = await watched(loose.url + 'index.html');
  const seen = await blocked.evaluate(() => window.violations);
  assert.ok(seen.some(v => v.startsWith('script-src')) && seen.some(v => v.startsWith('style-src')),
            `without the hashes: ${JSON.stringify(seen)}`);
  await blocked.close();
  await loose.close();
});

// Untouched, the field stays still; with ?auto the autopilot brush moves it.
chromiumTest('?auto turns the autopilot brush on; it is off by default', async () => {
  for (const [query, moving] of [['', false], ['?auto&seed=7', true]]) {
    const page = await openPage(env.browser, env.url + query, { width: 640, height: 480 });
    await sleep(2500);
    const a = await canvasPicture(page);
    await sleep(300);
    const b = await canvasPicture(page);
    assert.strictEqual(differences(a, b).count > 0, moving, `${query || 'no query'}: the field ${moving ? 'stood still' : 'moved'}`);
    assertQuiet(page);
    await page.close();
  }
});

// As the Linux program's --fps: near-white text on a black box in the lower
// left corner, the waves moving around it; without ?fps the corner is the
// toy's (the replays above hold the pictures to the Windows frames).
test('?fps shows the frame rate in the lower left corner', async () => {
  const corner = p => {
    let black = 0, bright = 0;
    for (let y = p.height - 44; y < p.height - 4; y++) {
      for (let x = 4; x < 104; x++) {
        const i = (y * p.width + x) * 3, [r, g, b] = [p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]];
        black += r === 0 && g === 0 && b === 0;
        bright += Math.min(r, g, b) >= 160;
      }
    }
    return { black, bright };
  };
  for (const [query, shown] of [['?auto&seed=3&fps', true], ['?auto&seed=3', false]]) {
    const page = await openPage(env.browser, env.url + query, { width: 640, height: 480 });
    await sleep(3000);
    const first = await canvasPicture(page), c = corner(first);
    save(first, shown ? 'fps' : 'no-fps');
    if (shown) assert.ok(c.black > 400 && c.bright > 30, `no frame rate in the corner: ${JSON.stringify(c)}`);
    else assert.ok(c.black === 0, `a black box in the corner without ?fps: ${JSON.stringify(c)}`);
    await sleep(500);
    assert.notDeepStrictEqual((await canvasPicture(page)).rgb.subarray(0, 640 * 200 * 3), first.rgb.subarray(0, 640 * 200 * 3),
      'nothing moves');
    assertQuiet(page);
    await page.close();
  }
});

// As the Linux program's --seed: 0 to 4294967295, nothing wraps.
test('?seed= past 32 bits is refused on the console, not wrapped', async () => {
  for (const [seed, refused] of [['4294967295', false], ['4294967296', true], ['18446744073709551616', true], ['-1', true]]) {
    const page = await openPage(env.browser, env.url + '?auto&seed=' + seed, { width: 320, height: 240 });
    await sleep(1500);
    if (refused) assert.deepStrictEqual(page.logs, [`console.warn: Undarel: ?seed= wants a number from 0 to 4294967295, not "${seed}"; a new path instead`]);
    else assertQuiet(page);
    await page.close();
  }
});

test('keys act on release', async () => {
  const page = await openPage(env.browser, env.url);
  const flat = await waitForPicture(page, reference('1024x768', '01-flat-0-dots'), 'flat field');
  await page.keyboard.down('Enter');
  await sleep(400);
  assert.strictEqual(differences(await canvasPicture(page), flat).count, 0, 'Enter acted while down');
  await page.keyboard.up('Enter');
  await waitForPicture(page, reference('1024x768', '02-flat-1-dots'), 'Enter released');
  assertQuiet(page);
  await page.close();
});

for (const kind of engine === 'firefox' ? ['mouse'] : ['mouse', 'touch']) {
  test(`a ${kind} drag pushes the strings near the pointer`, async () => {
    const page = await openPage(env.browser, env.url, { width: 1024, height: 768 });
    const flat = await waitForPicture(page, reference('1024x768', '01-flat-0-dots'), 'flat field');
    const path = [[470, 400], [490, 402], [512, 404], [534, 402], [554, 400]];
    if (kind === 'mouse') {
      await page.mouse.move(...path[0]);
      await page.mouse.down();
      for (const [x, y] of path) { await page.mouse.move(x, y); await sleep(60); }
    } else {
      const cdp = await page.createCDPSession();
      const at = ([x, y]) => [{ x, y, radiusX: 4, radiusY: 4, force: 1, id: 1 }];
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(path[0]) });
      for (const p of path) { await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(p) }); await sleep(60); }
      page.endTouch = () => cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    }
    await sleep(700);
    const pushed = await canvasPicture(page);
    save(pushed, kind + '-drag');
    if (kind === 'mouse') await page.mouse.up(); else await page.endTouch();
    const near = redRise(pushed, flat, [432, 330, 592, 470]), far = redRise(pushed, flat, [32, 330, 192, 470]);
    assert.ok(near > 6 && near > 3 * Math.abs(far), `red near the pointer up by ${near.toFixed(1)}, far from it by ${far.toFixed(1)}`);
    assertQuiet(page);
    await page.close();
  });
}

chromiumTest('an input storm leaves nothing on the console and the toy running', async () => {
  const page = await openPage(env.browser, env.url, { width: 640, height: 480 });
  await sleep(1300);
  const cdp = await page.createCDPSession();
  let seed = 12345;
  const random = n => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed % n; };
  const keys = ['Enter', ' ', "'", '1', '2', '3', '4', '7', '8', '9', '0', 'F1', 'Escape', 'a', 'Shift', 'Control',
                'Alt', 'F10', 'ArrowLeft', 'Tab', 'Backspace', 'Pause'];
  const end = Date.now() + 8000;
  let touching = false, pressed = null;
  while (Date.now() < end) {
    const x = random(700) - 30, y = random(540) - 30;
    switch (random(9)) {
      case 0: await page.keyboard.press(keys[random(keys.length)]); break;
      case 1: await page.keyboard.down(keys[random(keys.length)]); break;
      case 2: await page.mouse.move(x, y); break;
      case 3: if (!pressed) { pressed = ['left', 'right', 'middle'][random(3)]; await page.mouse.down({ button: pressed }); } break;
      case 4: if (pressed) { await page.mouse.up({ button: pressed }); pressed = null; } break;
      case 5: await cdp.send('Input.dispatchTouchEvent', { type: touching ? 'touchMove' : 'touchStart',
                touchPoints: [{ x, y, id: 1 }].concat(random(3) ? [] : [{ x: y, y: x, id: 2 }]) }); touching = true; break;
      case 6: if (touching) { await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }); touching = false; } break;
      case 7: if (!pressed) await page.click('#help'); break;
      case 8: if (!random(8)) await page.setViewport({ width: 300 + random(500), height: 200 + random(400), deviceScaleFactor: 1 + random(2) }); break;
    }
  }
  if (touching) await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  if (pressed) await page.mouse.up({ button: pressed });
  for (const k of keys) await page.keyboard.up(k);
  // Still running: the brush moves the field, and each frame is presented.
  // The storm's resizes may have kept the intro up (a resize while it shows
  // shows it again, at the new size, for its whole second), and a press that
  // comes before the play is no brush: the drag waits for the play at the
  // page's own scale (the intro at 640 x 480 is drawn at 672 x 504).
  assert.strictEqual(await page.evaluate(() => visualViewport.scale), 1, 'the storm zoomed the page');
  await page.setViewport({ width: 640, height: 480, deviceScaleFactor: 1 });
  await page.waitForFunction(() => { const c = document.getElementById('undarel'); return c.width === 640 && c.height === 480; },
                             { timeout: 5000 }).catch(() => assert.fail('no play at 640 x 480 within 5 s of the last resize'));
  await page.mouse.move(320, 240);
  await page.mouse.down();
  const before = await page.frames();
  for (let i = 0; i < 20; i++) { await page.mouse.move(320 + 5 * i, 240); await sleep(100); }
  await page.mouse.up();
  assert.ok(await page.frames() > before + 20, 'the toy stopped');
  assertQuiet(page);
  await page.close();
});

chromiumTest(`a soak of ${soakFrames} frames: the memory stays, the rate holds at 30`, async () => {
  const page = await openPage(env.browser, env.url, { width: 1024, height: 768 });
  await sleep(1300);
  await page.mouse.move(512, 384);
  await page.mouse.down();
  const memory = () => page.evaluate(() => HEAPU8.buffer.byteLength);
  await sleep(1000);
  const startMemory = await memory();
  const startFrames = await page.frames(), startTime = Date.now();
  let a = 0, max = startMemory;
  while (await page.frames() - startFrames < soakFrames) {
    a += 0.05;
    await page.mouse.move(512 + 300 * Math.cos(a), 384 + 250 * Math.sin(a));
    await sleep(100);
    max = Math.max(max, await memory());
  }
  const frames = await page.frames() - startFrames, seconds = (Date.now() - startTime) / 1000;
  await page.mouse.up();
  const rate = frames / seconds;
  console.log(`# soak: ${frames} frames in ${seconds.toFixed(1)} s, ${rate.toFixed(2)} a second; memory ${startMemory} then at most ${max} bytes`);
  assert.strictEqual(max, startMemory, 'the WebAssembly memory grew');
  assert.ok(rate > 28.5 && rate < 31, `${rate.toFixed(2)} frames a second`);
  assertQuiet(page);
  await page.close();
});

if (engine === 'chromium') require('./touch_cases')(env);
require('./app_cases')(env);
