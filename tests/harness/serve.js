// A static file server on the loopback address for one directory: what any
// static host does for the page, and nothing more. Text (the page, its
// manifest, its service worker) goes out compressed, brotli where the browser
// takes it, else gzip; each file is compressed once and kept while unchanged.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.png': 'image/png', '.webmanifest': 'application/manifest+json', '.json': 'application/json',
                '.txt': 'text/plain; charset=utf-8' };
const COMPRESSIBLE = new Set(['.html', '.js', '.wasm', '.webmanifest', '.json', '.txt']);

// headers: more to send with every file (a Content-Security-Policy).
function serve(root, port = 0, headers = {}) {
  root = path.resolve(root);
  const kept = new Map();  // file and encoding -> { mtime, body }

  function compressed(file, stat, data, encoding) {
    const k = file + ' ' + encoding, hit = kept.get(k);
    if (hit && hit.mtime === stat.mtimeMs) return hit.body;
    const body = encoding === 'br'
      ? zlib.brotliCompressSync(data, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } })
      : zlib.gzipSync(data, { level: 9 });
    kept.set(k, { mtime: stat.mtimeMs, body });
    return body;
  }

  const server = http.createServer((req, res) => {
    let file = path.join(root, decodeURIComponent(new URL(req.url, 'http://host').pathname));
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403);
      res.end();
      return;
    }
    if (file.endsWith(path.sep) || file === root) file = path.join(file, 'index.html');
    fs.stat(file, (err, stat) => {
      if (err || !stat.isFile()) {
        res.writeHead(404);
        res.end();
        return;
      }
      fs.readFile(file, (err, data) => {
        if (err) {
          res.writeHead(404);
          res.end();
          return;
        }
        const ext = path.extname(file);
        const sent = { 'Content-Type': TYPES[ext] || 'application/octet-stream', 'Cache-Control': 'no-cache', ...headers };
        if (COMPRESSIBLE.has(ext)) {
          sent.Vary = 'Accept-Encoding';
          const accepted = String(req.headers['accept-encoding'] || '');
          const encoding = /\bbr\b/.test(accepted) ? 'br' : /\bgzip\b/.test(accepted) ? 'gzip' : null;
          if (encoding) {
            data = compressed(file, stat, data, encoding);
            sent['Content-Encoding'] = encoding;
          }
        }
        sent['Content-Length'] = data.length;
        res.writeHead(200, sent);
        res.end(req.method === 'HEAD' ? undefined : data);
      });
    });
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(port, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${server.address().port}/`,
      close: () => new Promise(done => {
        server.close(done);
        server.closeAllConnections();
      }),
    }));
  });
}

module.exports = { serve };

// Run directly: node serve.js DIR [PORT] serves DIR until stopped.
if (require.main === module) {
  serve(process.argv[2] || '.', Number(process.argv[3] || 8000)).then(s => console.log('serving on ' + s.url));
}
