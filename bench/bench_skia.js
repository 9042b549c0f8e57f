// The anchors' scene of bench_frame (a still sine field, every band to its
// full depth, the dots, with and without the multiply pass) drawn by Skia's
// CPU rasterizer (npm @napi-rs/canvas: even-odd anti-aliased fills, the
// multiply composite, arcs), beside the same scene by Undarel's primitives and
// by cairo from bench_frame, in the same run. Skia draws only when pixels are
// read, so every timed frame ends by reading one pixel.
//
//   (cd bench && npm ci)      # once: @napi-rs/canvas, pinned in bench/package.json
//   node bench/bench_skia.js <native build dir> [frames]
'use strict';
const { execFileSync } = require('child_process');
const path = require('path');
const { createCanvas } = require('@napi-rs/canvas');

const [nativeBuild, framesArg] = process.argv.slice(2);
if (!nativeBuild) {
  console.error('usage: node bench/bench_skia.js <native build dir> [frames]');
  process.exit(2);
}
const frames = Number(framesArg || 30);
const SIZES = [[1920, 1080], [3840, 2160]];

const rgb = c => `rgb(${(c >>> 16) & 255},${(c >>> 8) & 255},${c & 255})`;

// One frame as bench_frame's CairoStillScene draws it: pixel centres lie at
// half-integers here too, so every shape is offset by 0.5.
function drawScene(ctx, scene, multiply) {
  if (multiply) {
    ctx.globalCompositeOperation = 'multiply';
    ctx.fillStyle = rgb(scene.grey);
    ctx.fillRect(0, 0, scene.width, scene.height);
  }
  ctx.globalCompositeOperation = 'copy';
  ctx.fillStyle = rgb(scene.top.colour);
  ctx.fillRect(0, 0, scene.width, scene.top.bottom + 1);
  ctx.globalCompositeOperation = 'source-over';
  for (const band of scene.bands) {
    const p = band.points;
    ctx.beginPath();
    ctx.moveTo(p[0] + 0.5, p[1] + 0.5);
    for (let i = 2; i < p.length; i += 2) ctx.lineTo(p[i] + 0.5, p[i + 1] + 0.5);
    ctx.closePath();
    ctx.fillStyle = rgb(band.colour);
    ctx.fill('evenodd');
    ctx.fillStyle = '#ffffff';
    ctx.beginPath();
    const d = band.dots;
    for (let i = 0; i < d.length; i += 3) {
      ctx.moveTo(d[i] + 0.5 + d[i + 2], d[i + 1] + 0.5);
      ctx.arc(d[i] + 0.5, d[i + 1] + 0.5, d[i + 2], 0, 2 * Math.PI);
    }
    ctx.fill();
  }
}

function timeSkia(width, height, multiply) {
  const scene = JSON.parse(execFileSync(path.join(nativeBuild, 'bench', 'still_scene'), [String(width), String(height)],
    { encoding: 'utf8', maxBuffer: 64 << 20 }));
  const canvas = createCanvas(width, height);
  const ctx = canvas.getContext('2d');
  let sum = 0;
  for (let i = 0; i < 5; i++) {  // warm-up
    drawScene(ctx, scene, multiply);
    sum += ctx.getImageData(width >> 1, height >> 1, 1, 1).data[0];
  }
  const best = [];
  for (let run = 0; run < 3; run++) {
    const start = process.hrtime.bigint();
    for (let i = 0; i < frames; i++) {
      drawScene(ctx, scene, multiply);
      sum += ctx.getImageData(width >> 1, height >> 1, 1, 1).data[0];
    }
    best.push(Number(process.hrtime.bigint() - start) / 1e6 / frames);
  }
  if (sum < 0) console.log(sum);
  if (process.env.SKIA_PNG) require('fs').writeFileSync(`${process.env.SKIA_PNG}-${width}-${multiply}.png`, canvas.encodeSync('png'));
  return Math.min(...best);
}

// bench_frame's still scene by Undarel and cairo, in ms per frame, keyed by
// the benchmark's name.
function nativeStillScene() {
  const out = execFileSync(path.join(nativeBuild, 'bench', 'bench_frame'),
    ['--benchmark_filter=BM_StillScene', '--benchmark_repetitions=3', '--benchmark_format=csv'],
    { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  const ms = {};
  for (const line of out.split('\n')) {
    const m = /^"(BM_StillScene\w+\/\d+\/\d+\/\d)",\d+,([\d.e+]+),[\d.e+]+,(\w+)/.exec(line);
    if (!m) continue;
    const t = Number(m[2]) * (m[3] === 'ms' ? 1 : m[3] === 'us' ? 1e-3 : 1e-6);
    ms[m[1]] = Math.min(ms[m[1]] ?? Infinity, t);
  }
  return ms;
}

const native = nativeStillScene();
for (const [width, height] of SIZES) {
  for (const multiply of [1, 0]) {
    const skia = timeSkia(width, height, multiply);
    const key = `${width}/${height}/${multiply}`;
    const undarel = native['BM_StillSceneUndarel/' + key], cairo = native['BM_StillSceneCairo/' + key];
    console.log(`${width} x ${height}, ${multiply ? 'with' : 'without'} multiply: Undarel ${undarel.toFixed(2)} ms, ` +
      `Skia ${skia.toFixed(2)} ms (${(skia / undarel).toFixed(2)} x), cairo ${cairo.toFixed(2)} ms ` +
      `(${(cairo / undarel).toFixed(2)} x)`);
  }
}
