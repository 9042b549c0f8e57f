// The page as a web app and its errors: when WebAssembly is missing, lacks
// SIMD, fails to start or faults in a frame, the error box says so in words
// and nothing is left uncaught; served over http the page installs (Chromium's
// own installability check), works offline after the first visit, and the
// server compresses it; Lighthouse's mobile audit scores it. Registered by
// browser_test.js.
'use strict';
const assert = require('node:assert');
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const { test } = require('node:test');
const { serve } = require('../harness/serve');
const { openPage, canvasPicture } = require('../harness/browser');
const { audit } = require('../harness/lighthouse');

const sleep = ms => new Promise(r => setTimeout(r, ms));

module.exports = env => {
  const quiet = page => assert.deepStrictEqual(page.logs, [], 'the page logged: ' + page.logs.join(' | '));

  // Each case breaks the browser before the page's script runs (or, for the
  // fault, once the toy runs) and names the sentence the box must show, and
  // whether a reload may help (a Reload button).
  const BROKEN = [
    ['WebAssembly missing', () => { delete window.WebAssembly; }, null,
     'Undarel cannot start', /cannot run WebAssembly.*Open the page in a current/, false],
    ['no SIMD', () => { WebAssembly.validate = () => false; }, null,
     'Undarel cannot start', /not its SIMD instructions.*Update the browser/, false],
    ['instantiation refused', () => {
      WebAssembly.instantiate = () => Promise.reject(new WebAssembly.CompileError('refused by the test'));
    }, null, 'Undarel cannot start', /refused to start.*\(refused by the test\).*Reload the page/, true],
    ['a fault in a frame', null, () => {
      CanvasRenderingContext2D.prototype.putImageData = () => { throw new Error('fault made by the test'); };
    }, 'Undarel stopped', /internal error \(fault made by the test\)/, true],
  ];
  for (const [what, early, late, title, sentence, reload] of BROKEN) {
    test(`${what}: the error box says what happened and what to do, nothing uncaught`, async () => {
      const page = await env.browser.newPage();
      page.logs = [];
      page.on('console', m => page.logs.push('console.' + m.type() + ': ' + m.text()));
      page.on('pageerror', e => page.logs.push('uncaught: ' + e.message));
      await page.setViewport({ width: 640, height: 480 });
      if (early) await page.evaluateOnNewDocument(early);
      // The autopilot keeps the field moving, so that frames are presented.
      await page.goto(env.url + '?auto&seed=1', { waitUntil: 'load' });
      await sleep(1800);
      if (late) await page.evaluate(late);
      await page.waitForFunction(() => getComputedStyle(document.getElementById('error')).display === 'block', { timeout: 3000 });
      const box = await page.$eval('#error', e => [e.children[0].textContent, e.children[1].textContent + ' ' + e.children[2].textContent,
                                                   !document.getElementById('reload').hidden]);
      assert.strictEqual(box[0], title);
      assert.match(box[1], sentence);
      assert.strictEqual(box[2], reload, 'the Reload button');
      await sleep(500);
      quiet(page);
      await page.close();
    });
  }

  test('served over http the page is an installable app that works offline after the first visit', async () => {
    const server = await serve(env.pageDir);
    const page = await openPage(env.browser, server.url + 'index.html', { width: 412, height: 823, ratio: 2, touch: true });
    const manifest = await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      const link = document.querySelector('link[rel=manifest]');
      return (await fetch(link.href)).json();
    });
    assert.strictEqual(manifest.name, 'Undarel');
    assert.ok(['fullscreen', 'standalone'].includes(manifest.display));
    assert.strictEqual(manifest.orientation, 'any');
    const sizes = manifest.icons.map(i => i.sizes + ' ' + i.purpose).sort();
    assert.deepStrictEqual(sizes, ['192x192 any', '512x512 any', '512x512 maskable']);
    for (const icon of manifest.icons) {
      const png = fs.readFileSync(path.join(env.pageDir, icon.src));
      assert.strictEqual(png.readUInt32BE(16) + 'x' + png.readUInt32BE(20), icon.sizes, icon.src);
    }
    const cdp = await page.createCDPSession();
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepStrictEqual(installabilityErrors, []);
    // The server gone, the page comes from the service worker and runs.
    await sleep(500);
    await server.close();
    await page.reload({ waitUntil: 'load' });
    await sleep(1800);
    const p = await canvasPicture(page);
    assert.deepStrictEqual([p.width, p.height, ...p.rgb.subarray((10 * 412 + 411) * 3, (10 * 412 + 412) * 3)], [412, 823, 0, 155, 255]);
    const title = await page.title();
    assert.strictEqual(title, 'Undarel');
    quiet(page);
    await page.close();
  });

  test('the server compresses the page (brotli, else gzip) and sends the rest as it is', async () => {
    const server = await serve(env.pageDir);
    const get = (file, encoding) => new Promise((resolve, reject) => {
      http.get(server.url + file, { headers: encoding ? { 'Accept-Encoding': encoding } : {} }, res => {
        const parts = [];
        res.on('data', d => parts.push(d));
        res.on('end', () => resolve({ encoding: res.headers['content-encoding'], vary: res.headers.vary, body: Buffer.concat(parts) }));
      }).on('error', reject);
    });
    const page = fs.readFileSync(path.join(env.pageDir, 'index.html'));
    for (const [accept, want, decode] of [['gzip, deflate, br', 'br', zlib.brotliDecompressSync],
                                          ['gzip', 'gzip', zlib.gunzipSync], ['', undefined, b => b]]) {
      const r = await get('index.html', accept);
      assert.strictEqual(r.encoding, want, `Accept-Encoding: ${accept}`);
      assert.ok(decode(r.body).equals(page), `the page as sent for "${accept}"`);
      if (want) assert.ok(r.body.length < page.length * 0.6, `${r.body.length} of ${page.length} bytes`);
    }
    const png = await get('icon-512.png', 'gzip, br');
    assert.strictEqual(png.encoding, undefined, 'a PNG compressed again');
    await server.close();
  });

  // Accessibility, best practices and SEO are rules the page meets or not;
  // the performance score depends on the machine's load, so a score under its
  // floor is measured once more.
  test('Lighthouse, mobile: accessibility, best practices and SEO 100, performance 95 or more', async () => {
    const server = await serve(env.pageDir);
    const port = Number(new URL(env.browser.wsEndpoint()).port);
    try {
      let r = await audit(server.url + 'index.html', port);
      if (r.low.length === 1 && r.low[0].startsWith('performance')) {
        console.log(`# lighthouse: ${r.text}; once more`);
        r = await audit(server.url + 'index.html', port);
      }
      console.log(`# lighthouse: ${r.text}`);
      assert.deepStrictEqual(r.low, []);
    } finally {
      await server.close();
    }
  });
};
