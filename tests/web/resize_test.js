// A resize of the page after the intro, in Debian's chromium: the toy starts
// again at the new size at once, without the logo, with the scheme, the dots,
// the help, the brush size and the brush force it had. The picture after it
// is the one a page opened at that size shows after the same keys, pixel for
// pixel (but for column 0, see below); a run of resizes (a window dragged) shows no logo either.
//
//   node resize_test.js <page dir> [--shots DIR]
'use strict';
const assert = require('node:assert');
const path = require('path');
const { test } = require('node:test');
const { servedPage, openPage, canvasPicture, differences, redRise } = require('../harness/browser');
const { writePng } = require('../harness/png');

const args = process.argv.slice(2);
const pageDir = args[0];
const shotsAt = args.indexOf('--shots');
const shots = shotsAt >= 0 ? args[shotsAt + 1] : null;

const sleep = ms => new Promise(r => setTimeout(r, ms));
const env = servedPage(pageDir, shots);
const save = (picture, name) => { if (shots) writePng(path.join(shots, name + '.png'), picture); };

const at = (p, x, y) => [...p.rgb.subarray((y * p.width + x) * 3, (y * p.width + x) * 3 + 3)];
// The intro: black where the waves' top band would be, the logo in the middle.
const looksLikeIntro = p => at(p, 5, 5).join() === '0,0,0' &&
  [-150, -100, -50, 0, 50, 100, 150].some(dx => at(p, (p.width >> 1) + dx, p.height >> 1).join() !== '0,0,0');
// Scheme 0's top band (azure) across the top: the waves are up.
const wavesUp = p => at(p, 5, 5).join() !== '0,0,0' && at(p, p.width - 5, 20).join() === at(p, 5, 5).join();

// The help panel darkens what lies under it far below any stripe.
const helpShown = p => at(p, (p.width >> 1) - 90, (p.height >> 1) - 110).reduce((a, b) => a + b) < 150;

// Reads the canvas until shown(picture) has held for 1.2 s (longer than the
// logo would stay up), failing at the first picture that shows the logo.
async function watchForNoLogo(page, shown, what, timeoutMs = 10000) {
  let since = null;
  for (const end = Date.now() + timeoutMs; Date.now() < end;) {
    const p = await canvasPicture(page);
    assert.ok(!looksLikeIntro(p), `${what}: the logo showed at ${p.width} x ${p.height}`);
    if (since === null && shown(p)) since = Date.now();
    if (since !== null && Date.now() - since > 1200) return p;
  }
  throw new Error(`${what}: no picture at the new size`);
}

// Two readings in a row alike: the flat field settled (see toy_states.py).
async function settled(page, predicate, what, timeoutMs = 6000) {
  let last = null;
  for (const end = Date.now() + timeoutMs; Date.now() < end; await sleep(40)) {
    const p = await canvasPicture(page);
    if (!predicate(p)) { last = null; continue; }
    if (last && last.rgb.equals(p.rgb)) return p;
    last = p;
  }
  throw new Error(`${what} did not settle`);
}

// Reads the canvas until it equals the picture but for column 0, which the
// flat field carries from frame to frame and which settles at one of several
// values depending on the picture before (the intro, or a cleared canvas
// after a restart; see toy_reference.py); every other pixel is set anew in
// every frame.
async function waitBesideColumn0(page, want, what, timeoutMs = 5000) {
  const mask = p => {
    const rgb = Buffer.from(p.rgb);
    for (let y = 0; y < p.height; y++) rgb.fill(0, y * p.width * 3, y * p.width * 3 + 3);
    return { width: p.width, height: p.height, rgb };
  };
  const wanted = mask(want);
  for (const end = Date.now() + timeoutMs; ; await sleep(40)) {
    const got = await canvasPicture(page), d = differences(mask(got), wanted);
    if (d.count === 0) return got;
    if (Date.now() > end) throw new Error(`${what}: ${d.count} pixels differ, first ${d.first.join('; ')}`);
  }
}

// Keys a frame apart (two releases in one frame count once).
async function press(page, keys) {
  for (const k of keys) { await page.keyboard.press(k); await sleep(150); }
}

const KEYS = ['Enter', 'Enter', ' ', 'F1'];  // scheme 2, dots off, help on

test('a resize keeps scheme, dots and help and shows no logo; so does a drag', async () => {
  // What a page opened at each final size shows after the same keys.
  const expected = {};
  for (const [w, h] of [[800, 600], [700, 420]]) {
    const fresh = await openPage(env.browser, env.url, { width: w, height: h });
    await settled(fresh, wavesUp, 'the waves');
    await press(fresh, KEYS);
    expected[w + 'x' + h] = await settled(fresh, p => wavesUp(p) && helpShown(p), 'the keys\' picture');
    await fresh.close();
  }
  const page = await openPage(env.browser, env.url, { width: 640, height: 480 });
  await settled(page, wavesUp, 'the waves');
  await press(page, KEYS);
  await sleep(300);
  for (const sizes of [[[800, 600]], [[760, 560], [720, 500], [680, 450], [700, 420]]]) {
    for (const [width, height] of sizes) {
      await page.setViewport({ width, height, deviceScaleFactor: 1 });
      await sleep(30);
    }
    const [w, h] = sizes[sizes.length - 1];
    // The page waits 200 ms for a size to settle; the logo would show for a second.
    await watchForNoLogo(page, p => p.width === w && p.height === h && wavesUp(p) && helpShown(p),
                         `after resizes to ${w} x ${h}`);
    const got = await waitBesideColumn0(page, expected[w + 'x' + h], `the picture at ${w} x ${h}`);
    save(got, `resized-${w}x${h}`);
  }
  assert.deepStrictEqual(page.logs, []);
  await page.close();
});

// Keys, a resize from 640 x 480 to 800 x 600, then the button held 0.4 s in
// the middle: the red rise near the pointer and in a ring 16 to 23 columns aside.
async function pushAfterResize(keys) {
  const page = await openPage(env.browser, env.url, { width: 640, height: 480 });
  await settled(page, wavesUp, 'the waves');
  await press(page, keys);
  await page.setViewport({ width: 800, height: 600, deviceScaleFactor: 1 });
  const flat = await settled(page, p => p.width === 800 && wavesUp(p), 'the flat field at 800 x 600');
  await page.mouse.move(400, 300);
  await page.mouse.down();
  await sleep(400);
  await page.mouse.up();
  const pushed = await canvasPicture(page);
  assert.deepStrictEqual(page.logs, []);
  await page.close();
  return [redRise(pushed, flat, [368, 260, 432, 340]), redRise(pushed, flat, [528, 260, 588, 340])];
}

test('a resize keeps the brush size and force', async () => {
  const near = {}, ring = {};
  for (const [name, keys] of [['defaults', []], ['radius 25', ['4']], ['force 0.25', ['7']]])
    [near[name], ring[name]] = await pushAfterResize(keys);
  console.log('# red rise near / in the ring: ' +
              Object.keys(near).map(k => `${k} ${near[k].toFixed(1)} / ${ring[k].toFixed(1)}`).join(', '));
  assert.ok(ring['radius 25'] > 2 * ring.defaults, `ring ${JSON.stringify(ring)}`);
  assert.ok(near['force 0.25'] < 0.7 * near.defaults, `near ${JSON.stringify(near)}`);
});
