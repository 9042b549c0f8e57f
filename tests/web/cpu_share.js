// The page's CPU share under the autopilot (?auto, the field always moving):
// chromium's renderer and GPU processes, utime + stime from /proc over a
// stretch of seconds, with the frames presented a second, at the page's
// default pixel scale (CSS pixels) and at device pixels (?pixels=device, the
// page before the scale), in turns, for each target below.
//
//   node cpu_share.js <page dir> [SECONDS] [ROUNDS]
'use strict';
const fs = require('fs');
const { serve } = require('../harness/serve');
const { launch, openPage } = require('../harness/browser');

const TARGETS = [
  ['phone 390 x 844 at 3x', { width: 390, height: 844, ratio: 3, touch: true }],
  ['laptop 1440 x 900 at 2x', { width: 1440, height: 900, ratio: 2 }],
  ['page 3840 x 2160 at 1x', { width: 3840, height: 2160, ratio: 1 }],
];
const TICKS = 100;  // clock ticks a second (getconf CLK_TCK)

// Every process under pid, by kind: renderer, gpu, other; CPU ticks of each kind.
function ticksByKind(root) {
  const children = new Map(), ticks = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const ppid = Number(f[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(name));
      const cmd = fs.readFileSync(`/proc/${name}/cmdline`, 'utf8');
      const kind = cmd.includes('--type=renderer') ? 'renderer' : cmd.includes('--type=gpu-process') ? 'gpu' : 'other';
      ticks.set(Number(name), [kind, Number(f[11]) + Number(f[12])]);
    } catch (e) { /* gone meanwhile */ }
  }
  const sum = { renderer: 0, gpu: 0, other: 0 };
  const walk = pid => {
    if (ticks.has(pid)) sum[ticks.get(pid)[0]] += ticks.get(pid)[1];
    for (const c of children.get(pid) || []) walk(c);
  };
  walk(root);
  return sum;
}

async function measure(browser, url, target, seconds) {
  const page = await openPage(browser, url, target);
  await new Promise(r => setTimeout(r, 2500));  // past the intro
  const root = browser.process().pid;
  const t0 = ticksByKind(root), f0 = await page.frames(), s0 = Date.now();
  await new Promise(r => setTimeout(r, seconds * 1000));
  const t1 = ticksByKind(root), f1 = await page.frames(), elapsed = (Date.now() - s0) / 1000;
  const size = await page.$eval('#undarel', c => c.width + ' x ' + c.height);
  await page.close();
  const share = k => (100 * (t1[k] - t0[k]) / TICKS / elapsed).toFixed(1);
  return { size, renderer: share('renderer'), gpu: share('gpu'), fps: ((f1 - f0) / elapsed).toFixed(1) };
}

(async () => {
  const [pageDir, seconds = '10', rounds = '1'] = process.argv.slice(2);
  const server = await serve(pageDir);
  const browser = await launch();
  try {
    for (let round = 1; round <= Number(rounds); round++)
      for (const [name, target] of TARGETS)
        for (const [mode, query] of [['CSS pixels', '?auto&seed=11'], ['device pixels', '?auto&seed=11&pixels=device']]) {
          const r = await measure(browser, server.url + 'index.html' + query, target, Number(seconds));
          console.log(`${name}, ${mode} (canvas ${r.size}): renderer ${r.renderer} %, GPU process ${r.gpu} % of a core, ${r.fps} frames a second`);
        }
  } finally {
    await browser.close();
    await server.close();
  }
})().catch(e => {
  console.error(e);
  process.exit(1);
});
