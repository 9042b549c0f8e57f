// A whole frame of the toy at 1920 x 1080 in the browser (the WebAssembly
// page in Debian's chromium, headless), beside the native build's frame in
// the same run: the scene of bench_frame.cpp, its pointer circling with the
// button held, after the same warm-up.
//
//   node bench/bench_web.js <web build dir> <native build dir> [frames]
'use strict';
const { execFileSync } = require('child_process');
const path = require('path');
const { serve } = require('../tests/harness/serve');
const { launch, openPage } = require('../tests/harness/browser');

const [webBuild, nativeBuild, framesArg] = process.argv.slice(2);
const frames = Number(framesArg || 300);

(async () => {
  const server = await serve(path.join(webBuild, 'bench'));
  const browser = await launch();
  try {
    const page = await openPage(browser, server.url + 'index.html', { width: 1920, height: 1080 });
    await new Promise(r => setTimeout(r, 1500));  // past the intro
    const runs = [];
    for (let i = 0; i < 3; i++) {
      runs.push(await page.evaluate(n => [Module._WebBenchmark(n, 0), Module._WebBenchmark(n, 1)], frames));
    }
    const size = await page.evaluate(() => [document.getElementById('undarel').width, document.getElementById('undarel').height]);
    for (const [alone, withPresent] of runs)
      console.log(`browser ${size.join('x')}: frame ${alone.toFixed(2)} ms, with the presentation ${withPresent.toFixed(2)} ms`);
    if (page.logs.length) console.log('page logged: ' + page.logs.join(' | '));
  } finally {
    await browser.close();
    await server.close();
  }
  const native = execFileSync(path.join(nativeBuild, 'bench', 'bench_frame'),
    ['--benchmark_filter=BM_ToyFrame/1920/1080/1/', '--benchmark_repetitions=3', '--benchmark_report_aggregates_only=false'],
    { encoding: 'utf8' });
  for (const line of native.split('\n')) if (/^BM_ToyFrame/.test(line)) console.log('native ' + line);
})().catch(e => { console.error(e); process.exit(1); });
