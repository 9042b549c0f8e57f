// Every finger on the canvas is a brush of its own, and every press counts:
// real touch events (CDP's Input.dispatchTouchEvent) and mouse clicks, the
// pushed strings read back as the red the bands gain.
//
//   node finger_test.js <page dir> <Windows frames dir> [--shots DIR]
'use strict';
const assert = require('node:assert');
const path = require('path');
const { test } = require('node:test');
const { servedPage, openPage, canvasPicture, differences, redRise } = require('../harness/browser');
const { writePng } = require('../harness/png');

const args = process.argv.slice(2);
const shotsAt = args.indexOf('--shots');
const shots = shotsAt >= 0 ? args[shotsAt + 1] : null;
const env = servedPage(args[0], shots);
const sleep = ms => new Promise(r => setTimeout(r, ms));
const save = (picture, name) => { if (shots) writePng(path.join(shots, name + '.png'), picture); };

function assertQuiet(page) {
  assert.deepStrictEqual(page.logs, [], 'the page logged: ' + page.logs.join(' | '));
}

// Until the picture stops changing (the intro over, the field at rest).
async function settled(page) {
  let last = await canvasPicture(page);
  for (let i = 0; i < 80; i++) {
    await sleep(150);
    const now = await canvasPicture(page);
    if (differences(now, last).count === 0) return now;
    last = now;
  }
  throw new Error('the picture never settled');
}

// A box of the strings around (x, y), as wide as the largest brush's reach.
const around = (x, y) => [x - 70, y - 60, x + 70, y + 60];

test('two fingers 300 px apart each push the strings under them; the second goes on after the first lifts', async () => {
  const page = await openPage(env.browser, env.url, { width: 1024, height: 768 });
  await sleep(1300);
  const flat = await settled(page);
  const cdp = await page.createCDPSession();
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(([x, y, id]) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 })) });
  const A = [362, 400], B = [662, 400], far = [150, 400];
  await touch('touchStart', [[...A, 1]]);
  await touch('touchStart', [[...A, 1], [...B, 2]]);
  for (let i = 0; i < 10; i++) {
    await touch('touchMove', [[A[0] + (i % 2), A[1], 1], [B[0] - (i % 2), B[1], 2]]);
    await sleep(60);
  }
  const both = await canvasPicture(page);
  save(both, 'two-fingers');
  const nearA = redRise(both, flat, around(...A)), nearB = redRise(both, flat, around(...B));
  assert.ok(nearA > 6 && nearB > 6, `red under the first finger up by ${nearA.toFixed(1)}, under the second by ${nearB.toFixed(1)}`);
  // The first lifts; the second, held on, goes on pushing while the strings
  // under the first fall back.
  await touch('touchEnd', [[...A, 1]]);  // the points that end
  for (let i = 0; i < 30; i++) {
    await touch('touchMove', [[B[0] + (i % 2), B[1], 2]]);
    await sleep(60);
  }
  const second = await canvasPicture(page);
  save(second, 'second-finger');
  await touch('touchEnd', [[...B, 2]]);
  const stillB = redRise(second, flat, around(...B)), leftA = redRise(second, flat, around(...A));
  const farRise = redRise(second, flat, around(...far));
  assert.ok(stillB > 6 && stillB > 2 * Math.abs(leftA) && stillB > 3 * Math.abs(farRise),
            `after the first lifted: red under the second finger up by ${stillB.toFixed(1)}, ` +
            `under the first by ${leftA.toFixed(1)}, far from both by ${farRise.toFixed(1)}`);
  assertQuiet(page);
  await page.close();
});

// A press and release that both fall between two frames: checked by the
// frames presented (none while the field is at rest, and a frame that brushed
// would be one), tried again on a new page in the rare case a frame came
// between them.
for (const kind of ['touch', 'mouse']) {
  test(`a ${kind} press and release within one frame brushes`, async () => {
    const [x, y] = [320, 240];
    for (let attempt = 0; ; attempt++) {
      const page = await openPage(env.browser, env.url, { width: 640, height: 480 });
      await sleep(1300);
      const flat = await settled(page);
      const cdp = await page.createCDPSession();
      await page.mouse.move(x, y);
      const before = await page.frames();
      // Sent together: the second is on its way before the first is answered.
      if (kind === 'touch')
        await Promise.all([cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] }),
                           cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [{ x, y, id: 1 }] })]);
      else
        await Promise.all([page.mouse.down(), page.mouse.up()]);
      const within = await page.frames() === before;
      if (within) {
        await sleep(300);
        const tapped = await canvasPicture(page);
        save(tapped, `short-${kind}-press`);
        const near = redRise(tapped, flat, around(x, y));
        console.log(`# ${kind}: pressed and released within one frame at attempt ${attempt + 1}; red up by ${near.toFixed(2)}`);
        assert.ok(differences(tapped, flat).count > 0 && near > 0.5, `red near the press up by ${near.toFixed(2)}`);
        assertQuiet(page);
      }
      await page.close();
      if (within) break;
      assert.ok(attempt < 4, 'no press and release fell between two frames');
    }
  });
}
