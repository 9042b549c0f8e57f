// The Windows program's frames as the tree keeps them (harness/reference.py
// writes windows_frames.json): their checksums, the sequences the browser
// tests replay, each frame after the release of its key.
'use strict';
const fs = require('fs');

function windowsFrames(file) {
  const record = JSON.parse(fs.readFileSync(file));
  const sequence = size => {
    const s = record.sequences[size];
    if (!s) throw new Error(`${file} holds no sequence at ${size} (take it: scripts/reference-frames.sh)`);
    return s;
  };
  // One frame of a sequence, as waitForPicture takes it: { width, height, sha256 }
  // (and a help frame's besideEscLine).
  const frame = (size, name) => {
    const f = sequence(size).find(e => e.frame === name);
    if (!f) throw new Error(`${file}: no frame ${name} at ${size}`);
    const [width, height] = size.split('x').map(Number);
    return { width, height, sha256: f.sha256, besideEscLine: f.besideEscLine };
  };
  return { sequence, frame };
}

module.exports = { windowsFrames };
