'use strict';
// SVG to PNG through rsvg-convert; a few conversions at a time keep the machine responsive.
const { spawn, execFileSync } = require('child_process');
const os = require('os');

const LIMIT = Math.max(1, Math.min(4, os.cpus().length));
let running = 0;
const waiting = [];

function rsvgVersion() {
  try {
    return execFileSync('rsvg-convert', ['--version']).toString().trim();
  } catch (e) {
    throw new Error('rsvg-convert not found: install librsvg2-bin (scripts/deps.sh --tools)');
  }
}

function runOne(svg, width, height) {
  return new Promise((resolve, reject) => {
    const args = ['-f', 'png'];
    if (width) args.push('-w', String(width));
    if (height) args.push('-h', String(height));
    const p = spawn('rsvg-convert', args, { stdio: ['pipe', 'pipe', 'pipe'] });
    const out = [];
    const err = [];
    p.stdout.on('data', (d) => out.push(d));
    p.stderr.on('data', (d) => err.push(d));
    p.on('error', reject);
    p.on('close', (code) => {
      if (code !== 0) reject(new Error('rsvg-convert failed: ' + Buffer.concat(err).toString()));
      else resolve(Buffer.concat(out));
    });
    p.stdin.end(svg);
  });
}

function render(svg, width, height) {
  return new Promise((resolve, reject) => {
    const start = () => {
      running++;
      runOne(svg, width, height).then(resolve, reject).finally(() => {
        running--;
        if (waiting.length) waiting.shift()();
      });
    };
    if (running < LIMIT) start();
    else waiting.push(start);
  });
}

module.exports = { render, rsvgVersion };
