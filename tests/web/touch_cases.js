// The page on a phone (390 x 844 CSS pixels at device pixel ratio 3, a touch
// screen): every control, reached by a tap, does what its key does (the
// canvases of two pages compared, one tapped, one typed at); the controls are
// large enough for a finger and named; the hint comes after the intro and
// goes; the help sheet is readable. Registered by browser_test.js.
'use strict';
const assert = require('node:assert');
const path = require('path');
const { test } = require('node:test');
const { openPage, canvasPicture, differences, waitForPicture } = require('../harness/browser');

const PHONE = { width: 390, height: 844, ratio: 3, touch: true, window: true };
const sleep = ms => new Promise(r => setTimeout(r, ms));

// The box [left, top, right, bottom] of the pixels not black in rows top ..
// bottom, or null.
function litBox(p, top, bottom) {
  let box = null;
  for (let y = Math.max(0, Math.floor(top)); y < Math.min(p.height, Math.ceil(bottom)); y++)
    for (let x = 0; x < p.width; x++) {
      const i = (y * p.width + x) * 3;
      if (p.rgb[i] || p.rgb[i + 1] || p.rgb[i + 2])
        box = box ? [Math.min(box[0], x), Math.min(box[1], y), Math.max(box[2], x + 1), Math.max(box[3], y + 1)] : [x, y, x + 1, y + 1];
    }
  return box;
}

// The block at box a of picture p equals the block at box b of picture q.
function sameBlock(p, a, q, b) {
  for (let y = 0; y < a[3] - a[1]; y++) {
    const i = ((a[1] + y) * p.width + a[0]) * 3, j = ((b[1] + y) * q.width + b[0]) * 3, n = (a[2] - a[0]) * 3;
    if (!p.rgb.subarray(i, i + n).equals(q.rgb.subarray(j, j + n))) return false;
  }
  return true;
}

module.exports = env => {
  const quiet = page => assert.deepStrictEqual(page.logs, [], 'the page logged: ' + page.logs.join(' | '));
  const shot = (page, name) => env.shots && page.screenshot({ path: path.join(env.shots, name + '.png') });
  // The Windows program's intro as the page draws it at its size: the picture
  // read once its checksum is the Windows program's.
  async function windowsIntro() {
    const page = await openPage(env.browser, env.url, { width: 1024, height: 768 });
    const intro = await waitForPicture(page, env.frames.frame('1024x768', '00-intro'), 'the intro at 1024 x 768', 2500);
    await page.close();
    return intro;
  }

  // Taps a control of the panel, opening the panel first when it is closed.
  async function tapControl(page, selector) {
    if (await page.$eval('#panel', p => p.hidden)) await (await page.$('#menu')).tap();
    await (await page.$(selector)).tap();
  }

  // Until the picture stops changing (the intro over, the field at rest).
  async function settled(page) {
    let last = await canvasPicture(page);
    for (let i = 0; i < 60; i++) {
      await sleep(150);
      const now = await canvasPicture(page);
      if (differences(now, last).count === 0) return now;
      last = now;
    }
    throw new Error('the picture never settled');
  }

  test('phone: colours, dots and the help by a tap do what their keys do', async () => {
    const tapped = await openPage(env.browser, env.url, PHONE), typed = await openPage(env.browser, env.url, PHONE);
    await sleep(1400);
    // In play the canvas is the page's CSS size: one canvas pixel per CSS pixel.
    assert.deepStrictEqual(await tapped.$eval('#undarel', c => [c.width, c.height]), [390, 844]);
    let before = await settled(typed);
    await waitForPicture(tapped, before, 'the flat field');
    const cases = [['[data-key="13"]', 'Enter', 'next colours'], ['[data-key="13"]', 'Enter', 'next colours again'],
                   ['[data-key="32"]', ' ', 'dots off'], ['[data-key="222"]', "'", 'previous colours'],
                   ['[data-key="32"]', ' ', 'dots on']];
    for (const [selector, key, what] of cases) {
      await tapControl(tapped, selector);
      await typed.keyboard.press(key);
      const want = await settled(typed);
      assert.ok(differences(want, before).count > 0, `${what}: the key changed nothing`);
      await waitForPicture(tapped, want, `${what} by a tap`);
      before = want;
    }
    await shot(tapped, 'phone-controls');
    // On a touch screen the help button opens the sheet of touch controls, not the toy's panel.
    await (await tapped.$('#help')).tap();
    await tapped.waitForFunction(() => !document.getElementById('sheet').hidden, { timeout: 2000 });
    assert.strictEqual(differences(await canvasPicture(tapped), before).count, 0, 'the help sheet changed the canvas');
    quiet(tapped);
    quiet(typed);
    await tapped.close();
    await typed.close();
  });

  // The brush shows only in what it does: a drag held in the middle of the
  // field pushes up as many masses as its size takes, by its force. Measured
  // as the red the bands gain, it must be the same for a tap as for the key
  // (within the timing of two pages), and tell the smallest from the largest.
  test('phone: brush size and force by a tap do what their keys do', async () => {
    async function push(control, key) {
      const page = await openPage(env.browser, env.url, PHONE);
      await sleep(1400);
      const flat = await settled(page);
      if (control) await tapControl(page, control); else await page.keyboard.press(key);
      await sleep(200);
      const cdp = await page.createCDPSession();
      const at = x => [{ x, y: 560, radiusX: 4, radiusY: 4, force: 1, id: 1 }];
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(180) });
      for (let i = 0; i <= 6; i++) {
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(180 + 5 * i) });
        await sleep(60);
      }
      await sleep(300);
      const pushed = await canvasPicture(page);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      let red = 0;
      for (let i = 0; i < pushed.rgb.length; i += 3) red += Math.max(0, pushed.rgb[i] - flat.rgb[i]);
      quiet(page);
      await page.close();
      return red;
    }
    const results = {};
    for (const [name, control, key] of [['size 1', '[data-key="49"]', '1'], ['size 4', '[data-key="52"]', '4'],
                                        ['force 1', '[data-key="55"]', '7'], ['force 4', '[data-key="48"]', '0']]) {
      const [byTap, byKey] = await Promise.all([push(control, null), push(null, key)]);
      const ratio = byTap / byKey;
      assert.ok(byKey > 0 && ratio > 0.6 && ratio < 1.6, `${name}: ${byTap} by a tap, ${byKey} by the key`);
      results[name] = byKey;
    }
    console.log('# brush by the keys, red gained: ' + Object.entries(results).map(([k, v]) => `${k} ${v}`).join(', '));
    assert.ok(results['size 4'] > 2 * results['size 1'], `size 4 pushes ${results['size 4']}, size 1 ${results['size 1']}`);
    assert.ok(results['force 4'] > 2 * results['force 1'], `force 4 pushes ${results['force 4']}, force 1 ${results['force 1']}`);
  });

  test('phone: the controls are large enough for a finger, named, out of the way, and full screen by a tap', async () => {
    const page = await openPage(env.browser, env.url, PHONE);
    await sleep(300);
    await (await page.$('#menu')).tap();
    const buttons = await page.$$eval('#bar button, #panel button', bs => bs.map(b => {
      const r = b.getBoundingClientRect();
      return { name: b.getAttribute('aria-label') || b.textContent.trim(), width: r.width, height: r.height,
               left: r.left, right: r.right, top: r.top, bottom: r.bottom };
    }));
    assert.strictEqual(buttons.length, 14);
    for (const b of buttons) {
      assert.ok(b.width >= 44 && b.height >= 44, `${b.name}: ${b.width} x ${b.height} CSS pixels`);
      assert.ok(b.name.length > 1 || b.name === '?', `a button named "${b.name}"`);
      assert.ok(b.left >= 0 && b.right <= 390 && b.top >= 0 && b.bottom <= 844, `${b.name} off the screen`);
    }
    assert.strictEqual(new Set(buttons.map(b => b.name)).size, buttons.length, 'two buttons share a name');
    await shot(page, 'phone-panel');
    // A press on the field closes the panel; the bar keeps to the top edge.
    await page.touchscreen.tap(195, 600);
    assert.strictEqual(await page.$eval('#panel', p => p.hidden), true, 'the panel stayed open');
    assert.ok(await page.$eval('#bar', b => b.getBoundingClientRect().bottom) <= 60);
    await sleep(400);  // no double tap
    await (await page.$('#full')).tap();
    await page.waitForFunction(() => !!document.fullscreenElement, { timeout: 2000 });
    await (await page.$('#full')).tap();
    await page.waitForFunction(() => !document.fullscreenElement, { timeout: 2000 });
    quiet(page);
    await page.close();
  });

  const hintShown = page => page.$eval('#hint', h => getComputedStyle(h).opacity !== '0' && h.classList.contains('shown'));

  test('phone: the hint comes after the intro and goes at the first press, or by itself; never with ?auto', async () => {
    const pages = await Promise.all(['', '', '?auto&seed=5'].map(q => openPage(env.browser, env.url + q, PHONE)));
    const [pressed, waited, auto] = pages;
    assert.strictEqual(await hintShown(pressed), false, 'the hint over the intro');
    await pressed.waitForFunction(() => document.getElementById('hint').classList.contains('shown'), { timeout: 3000 });
    await waited.waitForFunction(() => document.getElementById('hint').classList.contains('shown'), { timeout: 3000 });
    const shownAt = Date.now();
    await sleep(500);
    assert.strictEqual(await hintShown(pressed), true);
    const font = await pressed.$eval('#hint', h => parseFloat(getComputedStyle(h).fontSize));
    assert.ok(font >= 12, `the hint at ${font} CSS pixels`);
    await shot(pressed, 'phone-hint');
    await pressed.touchscreen.tap(195, 600);
    await sleep(500);
    assert.strictEqual(await hintShown(pressed), false, 'the hint stayed after a press');
    assert.strictEqual(await hintShown(waited), true, 'the hint went too soon');
    await waited.waitForFunction(() => !document.getElementById('hint').classList.contains('shown'), { timeout: 8000 });
    const lasted = (Date.now() - shownAt) / 1000;
    assert.ok(lasted > 2 && lasted < 8, `the hint stayed ${lasted} s`);
    for (let i = 0; i < 10; i++) {
      assert.strictEqual(await hintShown(auto), false, 'a hint with ?auto');
      await sleep(300);
    }
    for (const page of pages) {
      quiet(page);
      await page.close();
    }
  });

  test('phone: the help sheet lists the touch controls, readable, and closes', async () => {
    const page = await openPage(env.browser, env.url, PHONE);
    await sleep(1500);
    await (await page.$('#help')).tap();
    await page.waitForFunction(() => !document.getElementById('sheet').hidden, { timeout: 2000 });
    const sheet = await page.$eval('#sheet', s => {
      const texts = [...s.querySelectorAll('*')].filter(e => [...e.childNodes].some(n => n.nodeType === 3 && n.textContent.trim()));
      return { text: s.innerText, smallest: Math.min(...texts.map(e => parseFloat(getComputedStyle(e).fontSize))),
               overflow: s.scrollWidth > s.clientWidth, focused: document.activeElement.id };
    });
    assert.ok(sheet.smallest >= 12, `text at ${sheet.smallest} CSS pixels`);
    assert.strictEqual(sheet.overflow, false, 'the sheet is wider than the phone');
    assert.strictEqual(sheet.focused, 'close');
    for (const words of ['Drag', 'previous or next colours', 'Dots', 'brush size', 'brush force', 'full screen'])
      assert.ok(sheet.text.includes(words), `the sheet says nothing of "${words}"`);
    assert.match(sheet.text, /Undarel \d+\.\d+\.\d+/, 'no version on the sheet');
    await shot(page, 'phone-help');
    await (await page.$('#close')).tap();
    assert.strictEqual(await page.$eval('#sheet', s => s.hidden), true);
    quiet(page);
    await page.close();
  });

  // On a phone narrower than the intro's picture the page shows the intro
  // the core draws on a larger screen of the phone's shape, scaled down: the
  // whole logo on the screen (the screenshots show it), its pixels those of
  // the Windows program's intro; play begins at one canvas pixel per CSS pixel.
  for (const [width, height, ratio] of [[360, 740, 3], [390, 844, 3], [412, 915, 2.625]]) {
    test(`phone ${width} x ${height}: the whole logo on the screen, then play at the page's own scale`, async () => {
      const page = await openPage(env.browser, env.url, { width, height, ratio, touch: true });
      // On a loaded machine the module may not have sized the canvas yet (a
      // canvas starts at 300 x 150): the intro is the first picture it draws.
      await page.waitForFunction(() => { const c = document.getElementById('undarel'); return c.width !== 300 || c.height !== 150; },
                                 { timeout: 10000 });
      const intro = await canvasPicture(page);
      await shot(page, `phone-intro-${width}x${height}`);
      const box = await page.$eval('#undarel', c => { const r = c.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; });
      assert.deepStrictEqual(box, [0, 0, width, height], 'the canvas is not the screen');
      const scale = intro.width / width;
      assert.ok(scale > 1 && Math.abs(intro.height / height - scale) < 0.01, `intro drawn at ${intro.width} x ${intro.height}`);
      // The logo: the non-black pixels of the middle band, all inside the picture with a margin.
      const logo = litBox(intro, intro.height / 2 - 107, intro.height / 2 + 107);
      assert.ok(logo && logo[0] >= 4 && logo[2] <= intro.width - 5, `the logo spans columns ${logo} of ${intro.width}`);
      const want = await windowsIntro(), wanted = litBox(want, 384 - 107, 384 + 107);
      assert.deepStrictEqual([logo[2] - logo[0], logo[3] - logo[1]], [wanted[2] - wanted[0], wanted[3] - wanted[1]]);
      assert.ok(sameBlock(intro, logo, want, wanted), 'the logo is not the one the core draws');
      await page.waitForFunction(w => document.getElementById('undarel').width === w, { timeout: 3000 }, width);
      await sleep(300);
      const play = await canvasPicture(page);
      assert.deepStrictEqual([play.width, play.height, ...play.rgb.subarray((10 * width + width - 1) * 3, (10 * width + width) * 3)],
                             [width, height, 0, 155, 255]);
      quiet(page);
      await page.close();
    });
  }

  // Down to 120 x 120 CSS pixels every control is on the screen, at least
  // 24 pixels square, and the one under its own middle (none covers another).
  for (const [width, height] of [[120, 120], [160, 560], [560, 160], [290, 338]]) {
    test(`${width} x ${height}: every control on the screen and reachable`, async () => {
      const page = await openPage(env.browser, env.url, { width, height, ratio: 2, touch: true });
      await sleep(1500);
      await (await page.$('#menu')).tap();
      const controls = () => page.$$eval('#bar button, #panel button, #sheet:not([hidden]) button', (bs, [w, h]) => bs.map(b => {
        const r = b.getBoundingClientRect(), at = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        return { name: b.getAttribute('aria-label'), inside: r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h,
                 size: Math.min(r.width, r.height), reached: !!at && b.contains(at) };
      }), [width, height]);
      const all = await controls();
      assert.strictEqual(all.length, 14);
      for (const c of all) assert.ok(c.inside && c.size >= 24 && c.reached, `${c.name}: ${JSON.stringify(c)}`);
      await shot(page, `controls-${width}x${height}`);
      await (await page.$('#help')).tap();
      const close = (await controls()).find(c => c.name === 'Close the help');
      assert.ok(close && close.inside && close.reached, `the sheet's close button: ${JSON.stringify(close)}`);
      quiet(page);
      await page.close();
    });
  }

  // A tap of any length, a finger's (real touch events) or the mouse's held
  // from 0 to 20 ms, acts once: the next colours, one scheme each.
  test('phone: a button tap of any length acts once', async () => {
    const page = await openPage(env.browser, env.url, PHONE);
    await sleep(1500);
    const cdp = await page.createCDPSession();
    await (await page.$('#menu')).tap();
    const [x, y] = await page.$eval('[data-key="13"]', b => { const r = b.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; });
    const TOPS = ['0,155,255', '255,155,0', '180,200,0'];  // the schemes' top bands, in order
    const scheme = async () => {
      await sleep(250);
      const p = await canvasPicture(page);
      return TOPS.indexOf([...p.rgb.subarray((10 * 390 + 10) * 3, (10 * 390 + 11) * 3)].join());
    };
    let was = await scheme();
    assert.strictEqual(was, 0);
    for (const [by, ms] of [['touch', 10], ['touch', 0], ['touch', 20], ['mouse', 0], ['mouse', 10], ['mouse', 20]]) {
      if (by === 'touch') {
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
        if (ms) await sleep(ms);
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      } else {
        await cdp.send('Input.dispatchMouseEvent', { type: 'mousePressed', x, y, button: 'left', clickCount: 1 });
        if (ms) await sleep(ms);
        await cdp.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x, y, button: 'left', clickCount: 1 });
      }
      const now = await scheme();
      assert.strictEqual(now, (was + 1) % 3, `a ${by} tap of ${ms} ms: scheme ${was} became ${now}`);
      was = now;
    }
    quiet(page);
    await page.close();
  });

  // A pinch zooms nothing, wherever its first finger lands (the panel's
  // labels, the sheet's text, the strings): a page zoomed in would leave only
  // the strings under the fingers, which take every touch, and no place to
  // pinch it back. The sheet still scrolls under a finger.
  test('phone: a pinch begun on the panel, the sheet or the strings leaves the page unzoomed; the sheet scrolls', async () => {
    const page = await openPage(env.browser, env.url, { ...PHONE, width: 360, height: 480 });
    await sleep(1500);
    const cdp = await page.createCDPSession();
    const centre = selector => page.$eval(selector, e => { const r = e.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; });
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map(([x, y], id) => ({ x, y, id })) });
    const pinch = async ([x, y]) => {
      await touch('touchStart', [[x, y], [x + 20, y + 10]]);
      for (let i = 1; i <= 12; i++) { await touch('touchMove', [[x - 4 * i, y - 2 * i], [x + 20 + 4 * i, y + 10 + 2 * i]]); await sleep(16); }
      await touch('touchEnd', []);
      await sleep(300);
      return page.evaluate(() => visualViewport.scale);
    };
    await (await page.$('#menu')).tap();
    assert.ok(await page.$eval('#panel .row span', e => e.getBoundingClientRect().width) > 0, 'no label on the panel');
    assert.strictEqual(await pinch(await centre('#panel .row span')), 1, 'a pinch on the panel zoomed the page');
    assert.strictEqual(await pinch([100, 200]), 1, 'a pinch on the strings zoomed the page');
    await (await page.$('#help')).tap();
    assert.strictEqual(await pinch(await centre('#sheet dl')), 1, 'a pinch on the sheet zoomed the page');
    const [x, y] = await centre('#sheet dl');
    await touch('touchStart', [[x, y]]);
    for (let i = 1; i <= 10; i++) { await touch('touchMove', [[x, y - 15 * i]]); await sleep(16); }
    await touch('touchEnd', []);
    await sleep(300);
    assert.ok(await page.$eval('#sheet', s => s.scrollTop) > 0, 'the sheet did not scroll');
    quiet(page);
    await page.close();
  });

  // A tablet with a keyboard: the sheet keeps Tab inside; Esc closes it and
  // the toy's keys act at once (Space switches the dots); Esc closes the
  // panel before it leaves full screen.
  test('phone with a keyboard: the sheet keeps the focus, Esc closes it or the panel first, the keys go back to the toy', async () => {
    const page = await openPage(env.browser, env.url, PHONE);
    await sleep(1400);
    const flat = await settled(page);
    await (await page.$('#help')).tap();
    await page.waitForFunction(() => !document.getElementById('sheet').hidden, { timeout: 2000 });
    const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.tagName);
    for (const key of ['Tab', 'Tab', 'Tab']) {
      await page.keyboard.press(key);
      assert.strictEqual(await focused(), 'close', `${key} left the sheet`);
    }
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    assert.strictEqual(await focused(), 'close', 'Shift+Tab left the sheet');
    await page.keyboard.press('Escape');
    assert.strictEqual(await page.$eval('#sheet', s => s.hidden), true, 'Esc left the sheet open');
    assert.strictEqual(await focused(), 'BODY');
    await page.keyboard.press(' ');
    const dots = await settled(page);
    assert.ok(differences(dots, flat).count > 0, 'Space after the sheet did not switch the dots');
    assert.strictEqual(await page.$eval('#sheet', s => s.hidden), true, 'Space opened the sheet again');
    // Full screen, the panel open: Esc closes the panel and keeps full screen; the next Esc leaves it.
    await (await page.$('#full')).tap();
    await page.waitForFunction(() => !!document.fullscreenElement, { timeout: 2000 });
    await (await page.$('#menu')).tap();
    await page.keyboard.press('Escape');
    assert.strictEqual(await page.$eval('#panel', p => p.hidden), true, 'Esc left the panel open');
    await sleep(300);
    assert.strictEqual(await page.evaluate(() => !!document.fullscreenElement), true, 'Esc left full screen with the panel open');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.fullscreenElement, { timeout: 2000 });
    quiet(page);
    await page.close();
  });

  // With reduced motion asked for, the hint appears without its fade, and the
  // strings stay still unless the autopilot is asked for.
  test('phone, reduced motion: the hint without its fade; nothing moves by itself but with ?auto', async () => {
    for (const [query, moving] of [['', false], ['?auto&seed=6', true]]) {
      const page = await env.browser.newPage();
      await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
      await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
      await page.goto(env.url + query, { waitUntil: 'load' });
      await sleep(2500);
      if (!moving) {
        const hint = await page.$eval('#hint', h => [h.classList.contains('shown'), getComputedStyle(h).transitionDuration, getComputedStyle(h).opacity]);
        assert.deepStrictEqual(hint, [true, '0s', '1']);
      }
      const a = await canvasPicture(page);
      await sleep(400);
      assert.strictEqual(differences(await canvasPicture(page), a).count > 0, moving, `${query || 'no query'}: moving`);
      await page.close();
    }
  });
};
