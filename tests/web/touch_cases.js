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

module.exports = env => {
  const quiet = page => assert.deepStrictEqual(page.logs, [], 'the page logged: ' + page.logs.join(' | '));
  const shot = (page, name) => env.shots && page.screenshot({ path: path.join(env.shots, name + '.png') });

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
    // The canvas is the page's CSS size: one canvas pixel per CSS pixel.
    assert.deepStrictEqual(await tapped.$eval('#undarel', c => [c.width, c.height]), [390, 844]);
    await sleep(1400);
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
};
