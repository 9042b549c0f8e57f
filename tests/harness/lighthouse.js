// Lighthouse (npm lighthouse 12, offline) against Debian's chromium, mobile,
// the page served by serve.js from the loopback address. app_cases.js runs it
// once as a test; run directly, it prints the four category scores of each
// run and fails when one is under its floor.
//
//   node lighthouse.js <page dir> [RUNS] [--report FILE.html]
'use strict';
const fs = require('fs');

const FLOORS = { performance: 95, accessibility: 100, 'best-practices': 100, seo: 100 };
const METRICS = ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time', 'cumulative-layout-shift',
                 'speed-index'];

// One run in the browser listening on port: { scores, low, text, report }.
// low lists the categories under their floors with the audits they miss.
async function audit(url, port) {
  const { default: lighthouse } = await import('lighthouse');
  const result = await lighthouse(url, { port, output: 'html', logLevel: 'error', onlyCategories: Object.keys(FLOORS) });
  const { categories, audits } = result.lhr;
  const scores = Object.fromEntries(Object.entries(categories).map(([k, c]) => [k, Math.round(c.score * 100)]));
  const low = Object.keys(FLOORS).filter(k => !(scores[k] >= FLOORS[k])).map(k => `${k} ${scores[k]} (missed: ` +
    categories[k].auditRefs.filter(r => r.weight > 0 && audits[r.id].score !== null && audits[r.id].score < 1)
      .map(r => r.id).join(', ') + ')');
  const text = Object.entries(scores).map(([k, s]) => k + ' ' + s).join(', ') + '; ' +
    METRICS.map(id => `${id} ${audits[id].displayValue}`).join(', ');
  return { scores, low, text, report: result.report };
}

module.exports = { audit, FLOORS };

if (require.main === module) {
  (async () => {
    const { serve } = require('./serve');
    const { launch } = require('./browser');
    const args = process.argv.slice(2);
    const reportAt = args.indexOf('--report');
    const report = reportAt >= 0 ? args.splice(reportAt, 2)[1] : null;
    const [pageDir, runs = '3'] = args;
    const server = await serve(pageDir);
    const browser = await launch();
    let failed = false;
    try {
      for (let run = 1; run <= Number(runs); run++) {
        const r = await audit(server.url + 'index.html', Number(new URL(browser.wsEndpoint()).port));
        console.log(`run ${run}: ${r.text}`);
        for (const l of r.low) console.log('  under the floor: ' + l);
        failed = failed || r.low.length > 0;
        if (report && run === 1) fs.writeFileSync(report, r.report);
      }
    } finally {
      await browser.close();
      await server.close();
    }
    process.exit(failed ? 1 : 0);
  })().catch(e => {
    console.error(e);
    process.exit(2);
  });
}
