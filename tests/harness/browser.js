// Debian's chromium (or Debian's Firefox ESR, over WebDriver BiDi), headless,
// driven through puppeteer-core; the page served from the loopback address,
// under a strict Content-Security-Policy when asked; the canvas read back as RGB.
'use strict';
const { execFileSync } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const { before, after } = require('node:test');
const puppeteer = require('puppeteer-core');
const { serve } = require('./serve');

const CHROMIUM = '/usr/bin/chromium';
const FIREFOX = '/usr/bin/firefox-esr';

// engine: 'chromium' or 'firefox'; the browser returned says which (browser.engine).
// Neither gets a session bus to reach or start (as for every program of the suite).
async function launch({ engine = 'chromium' } = {}) {
  const env = { ...process.env, DBUS_SESSION_BUS_ADDRESS: 'disabled:' };
  let browser;
  if (engine === 'firefox') {
    browser = await puppeteer.launch({ browser: 'firefox', executablePath: FIREFOX, headless: true, defaultViewport: null,
                                       env });
  } else {
    const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
                  '--no-first-run', '--disable-quic', '--mute-audio'];
    if (process.geteuid && process.geteuid() === 0) args.push('--no-sandbox');
    browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args, defaultViewport: null, env });
  }
  browser.engine = engine;
  return browser;
}

// The strict policy for the built page, as web/csp.py prints it for a server.
function strictPolicy(pageDir) {
  return execFileSync('python3', [path.join(__dirname, '../../web/csp.py'), path.join(pageDir, 'index.html')],
                      { encoding: 'utf8' }).trim();
}

// A page at a fixed size and device pixel ratio, with everything it logs kept:
// page.logs lists console messages, uncaught exceptions and failed requests.
// Each presented frame is counted (page.frames() reads the count); a frame
// that leaves the picture as it was is not presented, so the count stands still
// while the field is at rest. touch: a phone (touch screen, mobile viewport);
// window: a window of its own, for pages that run side by side (of the tabs
// of one window only the front one draws).
async function openPage(browser, url, { width = 1024, height = 768, ratio = 1, touch = false, window = false } = {}) {
  const page = await browser.newPage(window ? { type: 'window' } : undefined);
  page.logs = [];
  page.on('console', m => page.logs.push('console.' + m.type() + ': ' + m.text()));
  page.on('pageerror', e => page.logs.push('uncaught: ' + e.message));
  page.on('requestfailed', r => page.logs.push('request failed: ' + r.url()));
  page.on('response', r => { if (r.status() >= 400) page.logs.push('HTTP ' + r.status() + ': ' + r.url()); });
  // Firefox takes no touch screen emulation; its tests use none.
  await page.setViewport(browser.engine === 'firefox' ? { width, height, deviceScaleFactor: ratio }
                                                      : { width, height, deviceScaleFactor: ratio, isMobile: touch, hasTouch: touch });
  await page.evaluateOnNewDocument(() => {
    const put = CanvasRenderingContext2D.prototype.putImageData;
    window.presentedFrames = 0;
    CanvasRenderingContext2D.prototype.putImageData = function () {
      window.presentedFrames++;
      return put.apply(this, arguments);
    };
  });
  page.frames = () => page.evaluate(() => window.presentedFrames);
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

// The canvas's pixels as the page shows them: { width, height, rgb }. They are
// read through a copy on a canvas of the test's own (same size, opaque, so the
// copy is exact), which also keeps the browser's advice on frequent reads of
// the page's canvas off the page's console.
async function canvasPicture(page) {
  const r = await page.evaluate(() => {
    const c = document.getElementById('undarel');
    const copy = new OffscreenCanvas(c.width, c.height).getContext('2d', { willReadFrequently: true });
    copy.drawImage(c, 0, 0);
    const d = copy.getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
    return { width: c.width, height: c.height, rgb: btoa(s) };
  });
  return { width: r.width, height: r.height, rgb: Buffer.from(r.rgb, 'base64') };
}

// Pixels that differ, first few listed.
function differences(got, want, limit = 5) {
  if (got.width !== want.width || got.height !== want.height)
    return { count: -1, first: [`size ${got.width}x${got.height}, want ${want.width}x${want.height}`] };
  let count = 0;
  const first = [];
  for (let i = 0; i < want.rgb.length; i += 3) {
    if (got.rgb[i] !== want.rgb[i] || got.rgb[i + 1] !== want.rgb[i + 1] || got.rgb[i + 2] !== want.rgb[i + 2]) {
      if (count++ < limit) {
        const p = i / 3;
        first.push(`(${p % want.width},${Math.floor(p / want.width)}) ${[...got.rgb.subarray(i, i + 3)]} want ${[...want.rgb.subarray(i, i + 3)]}`);
      }
    }
  }
  return { count, first };
}

// The checksum of a picture's RGB bytes, as harness/reference.py takes it.
function checksum(picture) {
  return crypto.createHash('sha256').update(picture.rgb).digest('hex');
}

// Reads the canvas until it equals the picture (or, for { width, height,
// sha256 }, a kept checksum); returns it; throws with the last difference,
// the last reading in error.picture.
async function waitForPicture(page, want, what, timeoutMs = 5000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const got = await canvasPicture(page);
    let wrong;
    if (want.sha256) {
      const sum = got.width === want.width && got.height === want.height ? checksum(got) : null;
      if (sum === want.sha256) return got;
      wrong = sum ? `checksum ${sum.slice(0, 16)}, the Windows program's ${want.sha256.slice(0, 16)}`
                  : `size ${got.width}x${got.height}, want ${want.width}x${want.height}`;
    } else {
      const d = differences(got, want);
      if (d.count === 0) return got;
      wrong = `${d.count} pixels differ, first ${d.first.join('; ')}`;
    }
    if (Date.now() > deadline) throw Object.assign(new Error(`${what}: ${wrong}`), { picture: got });
    await new Promise(r => setTimeout(r, 40));
  }
}

// How much redder the pixels of box [x0, y0, x1, y1] (every third one each
// way) are than in the flat field: strings pushed up show redder bands, as the
// gradient runs from azure at the top to orange at the bottom.
function redRise(picture, flat, box) {
  let sum = 0, n = 0;
  for (let y = box[1]; y <= box[3]; y += 3)
    for (let x = box[0]; x <= box[2]; x += 3) {
      const i = (y * picture.width + x) * 3;
      sum += picture.rgb[i] - flat.rgb[i];
      n++;
    }
  return sum / n;
}

// A test file's page and browser: the page served and the browser started
// before its tests, both ended after them. The record returned gets the
// browser and the page's url once they are up; env.strictUrl is the page from
// a second server that sends it under the strict policy.
function servedPage(pageDir, shots, { engine = 'chromium' } = {}) {
  const env = { pageDir, shots, engine, server: null, strictServer: null, browser: null, url: null, strictUrl: null };
  before(async () => {
    if (shots) fs.mkdirSync(shots, { recursive: true });
    env.server = await serve(pageDir);
    env.url = env.server.url + 'index.html';
    env.policy = strictPolicy(pageDir);
    env.strictServer = await serve(pageDir, 0, { 'Content-Security-Policy': env.policy });
    env.strictUrl = env.strictServer.url + 'index.html';
    env.browser = await launch({ engine });
  });
  after(async () => {
    if (env.browser) await env.browser.close();
    if (env.server) await env.server.close();
    if (env.strictServer) await env.strictServer.close();
  });
  return env;
}

module.exports = { launch, strictPolicy, openPage, canvasPicture, checksum, differences, waitForPicture, redRise,
                   servedPage };
