// The page as a web app and its errors: when WebAssembly is missing, lacks
// SIMD, fails to start or faults in a frame, the error box says so in words
// and nothing is left uncaught; served over http the page installs (Chromium's
// own installability check), works offline after the first visit, keeps
// exactly its own files, tells of a new version, and the server compresses
// it; Lighthouse's mobile audit scores it. Registered by browser_test.js.
'use strict';
const assert = require('node:assert');
const { execFileSync, spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { test } = require('node:test');
const { serve } = require('../harness/serve');
const { openPage, canvasPicture } = require('../harness/browser');
const { audit } = require('../harness/lighthouse');

const sleep = ms => new Promise(r => setTimeout(r, ms));

module.exports = env => {
  const quiet = page => assert.deepStrictEqual(page.logs, [], 'the page logged: ' + page.logs.join(' | '));
  const shot = (page, name) => env.shots && page.screenshot({ path: path.join(env.shots, name + '.png') });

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

  env.chromiumTest('served over http the page is an installable app that works offline after the first visit', async () => {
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

  // A copy of the page's files in a folder of the test's own, to change them.
  function pageCopy() {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'undarel-page-'));
    for (const f of fs.readdirSync(env.pageDir)) if (fs.statSync(path.join(env.pageDir, f)).isFile())
      fs.copyFileSync(path.join(env.pageDir, f), path.join(dir, f));
    return dir;
  }
  // Each change a minute later than the last: Last-Modified counts whole
  // seconds, so two changes within one second would look like none to a
  // revalidation (a 304), which is the server's limit, not the page's.
  let changes = 0;
  const retitle = (dir, title) => {
    const file = path.join(dir, 'index.html');
    fs.writeFileSync(file, fs.readFileSync(file, 'utf8').replace(/<title>[^<]*<\/title>/, `<title>${title}</title>`));
    const when = Date.now() / 1000 - 10 * 86400 + 60 * ++changes;
    fs.utimesSync(file, when, when);
  };
  const controlled = page => page.waitForFunction(() => !!navigator.serviceWorker.controller, { timeout: 5000 });
  const noticeShown = page => page.waitForFunction(() => !document.getElementById('update').hidden, { timeout: 5000 });

  // Python's static server sends Last-Modified and no Cache-Control: for a
  // file 10 days old the browser's HTTP cache would answer for a day by
  // itself. A change on the server reaches the next visit, and a page open
  // meanwhile says so in one line whose button loads the new page; an app
  // left open (no other visit) finds it when it is shown again.
  env.chromiumTest('a new page on an ordinary static server reaches the next visit, and a page open says so', async () => {
    const dir = pageCopy();
    execFileSync('touch', ['-d', '10 days ago', ...fs.readdirSync(dir).map(f => path.join(dir, f))]);
    const python = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', dir],
                         { stdio: ['ignore', 'pipe', 'ignore'] });
    try {
      const port = await new Promise((resolve, reject) => {
        python.stdout.on('data', d => { const m = /port (\d+)/.exec(String(d)); if (m) resolve(m[1]); });
        python.on('exit', () => reject(new Error('python3 -m http.server ended')));
      });
      const url = `http://127.0.0.1:${port}/index.html`;
      const open = await openPage(env.browser, url, { width: 390, height: 844, touch: true, window: true });
      await controlled(open);
      await open.reload({ waitUntil: 'load' });
      assert.strictEqual(await open.$eval('#update', u => u.hidden), true, 'a notice with nothing new');
      retitle(dir, 'Undarel 2');
      const visit = await openPage(env.browser, url + '?auto&seed=3', { width: 390, height: 844, touch: true, window: true });
      assert.strictEqual(await visit.title(), 'Undarel 2', 'the next visit showed the old page');
      assert.strictEqual(await visit.$eval('#update', u => u.hidden), true, 'the new page calls itself old');
      await noticeShown(open);
      const notice = await open.$eval('#update', u => ({ lines: u.querySelector('span').getClientRects().length,
                                                          box: u.getBoundingClientRect().toJSON(), text: u.innerText }));
      assert.strictEqual(notice.lines, 1, 'the notice takes more than one line');
      assert.ok(notice.box.left >= 0 && notice.box.right <= 390 && notice.box.bottom <= 844, JSON.stringify(notice.box));
      assert.match(notice.text, /new version/);
      await shot(open, 'update-notice');
      await Promise.all([open.waitForNavigation(), (await open.$('#update-reload')).tap()]);
      assert.strictEqual(await open.title(), 'Undarel 2');
      // Shown again after a while, with no visit between.
      retitle(dir, 'Undarel 3');
      await open.evaluate(() => {
        Object.defineProperty(document, 'hidden', { value: false, configurable: true });
        document.dispatchEvent(new Event('visibilitychange'));
      });
      await noticeShown(open);
      await Promise.all([open.waitForNavigation(), open.click('#update-reload')]);
      assert.strictEqual(await open.title(), 'Undarel 3');
      quiet(open);
      quiet(visit);
      await open.close();
      await visit.close();
    } finally {
      python.kill();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  // The cache holds the page under one key and each app file under its own:
  // a file opened by itself, or with a query, never stands in for the page,
  // online or offline, and no request adds a key. A new version's worker
  // drops the old cache and the page open says a new version is here.
  env.chromiumTest('the service worker keeps exactly the page and its files, and drops the old cache for a new one', async () => {
    const dir = pageCopy();
    // Chromium asks for /favicon.ico by itself, sooner or later, for the image
    // and the manifest opened as documents below (the page names its icons):
    // the host has one, as hosts do.
    fs.copyFileSync(path.join(dir, 'icon-32.png'), path.join(dir, 'favicon.ico'));
    const server = await serve(dir);
    try {
      const page = await openPage(env.browser, server.url + 'index.html', { width: 640, height: 480 });
      await controlled(page);
      await page.goto(server.url + 'icon-192.png');
      await page.goto(server.url + 'manifest.webmanifest?x=1');
      for (const q of ['?auto', '', 'index.html?seed=2']) {
        const r = await page.goto(server.url + q, { waitUntil: 'load' });
        assert.match(r.headers()['content-type'], /^text\/html/, `/${q} came as ${r.headers()['content-type']}`);
        assert.ok(await page.$('#undarel'), `/${q} has no canvas`);
      }
      const kept = () => page.evaluate(async () => {
        const names = await caches.keys(), out = {};
        for (const n of names) out[n] = (await (await caches.open(n)).keys()).map(r => new URL(r.url).pathname + new URL(r.url).search).sort();
        return out;
      });
      const files = ['/', '/icon-192.png', '/icon-32.png', '/icon-512.png', '/icon-maskable-512.png', '/manifest.webmanifest'];
      const before = await kept();
      assert.deepStrictEqual(Object.values(before), [files]);
      await page.evaluate(async () => {
        for (let i = 0; i < 200; i++) {
          const url = ['icon-192.png?n=', 'manifest.webmanifest?n=', 'index.html?n=', 'sw.js?n='][i % 4] + i;
          await fetch(url).then(r => r.arrayBuffer(), () => null);
        }
      });
      assert.deepStrictEqual(await kept(), before, 'the cache after 200 requests');
      // A new version on the server: its worker takes over, the old cache goes.
      const sw = path.join(dir, 'sw.js'), name = Object.keys(before)[0];
      fs.writeFileSync(sw, fs.readFileSync(sw, 'utf8').replace(name, name + '-next'));
      await page.evaluate(() => navigator.serviceWorker.getRegistration().then(r => r.update()));
      await noticeShown(page);
      await page.waitForFunction(async n => (await caches.keys()).join() === n, { timeout: 5000 }, name + '-next');
      assert.deepStrictEqual(Object.values(await kept()), [files]);
      // Offline: the page under any query, from the copy.
      await server.close();
      for (const q of ['?auto&seed=4', 'index.html']) {
        await page.goto(server.url + q, { waitUntil: 'load' });
        await sleep(1800);
        const p = await canvasPicture(page);
        assert.deepStrictEqual([p.width, ...p.rgb.subarray((10 * 640 + 639) * 3, (10 * 640 + 640) * 3)], [640, 0, 155, 255], `offline /${q}`);
      }
      quiet(page);
      await page.close();
    } finally {
      await server.close();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  env.chromiumTest('the server compresses the page (brotli, else gzip) and sends the rest as it is', async () => {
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
  env.chromiumTest('Lighthouse, mobile: accessibility, best practices and SEO 100, performance 95 or more', async () => {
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
