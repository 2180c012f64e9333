'use strict';
// The world map picture: land polygons drawn as SVG in map geometry (1 pixel per map unit,
// picture y down) and rasterised with rsvg-convert.

const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const geo = require('./geo');

const { W, H } = geo;
const COLORS = { sea: '#6fa8d6', land: '#efe6c8', coast: '#7d6c48', route: '#c8452f', port: ['#ffffff', '#71ff3e', '#50adff', '#ff8a00', '#ff606c'] };

const f1 = (v) => (Math.round(v * 100) / 100).toString();
const px = (lon) => geo.lonToX(lon);
const py = (lat) => H - geo.latToY(lat);

function landPaths(shapes) {
  const fills = [], coasts = [];
  for (const s of shapes) {
    let d = '';
    for (const ring of s.rings) {
      const pts = ring.pts;
      d += 'M' + pts.map((p) => `${f1(px(p[0] + s.off))},${f1(py(p[1]))}`).join('L') + 'Z';
      // the closing run through the pole is not a coast
      const real = pts.slice(0, pts.length - ring.artificial);
      coasts.push('M' + real.map((p) => `${f1(px(p[0] + s.off))},${f1(py(p[1]))}`).join('L'));
    }
    fills.push(d);
  }
  return { fills, coasts };
}

function channelPaths(channels) {
  return channels.map((c) => 'M' + c.pts.map((p) => `${f1(px(p[0]))},${f1(py(p[1]))}`).join('L'));
}

// Map points (x right, y up) of a path into polyline pieces, broken where a leg runs
// round the back of the map.
function routePieces(pts) {
  const pieces = [];
  let cur = [];
  for (let k = 0; k < pts.length; k++) {
    if (k > 0 && Math.hypot(pts[k][0] - pts[k - 1][0], pts[k][1] - pts[k - 1][1]) > 3000) {
      if (cur.length > 1) pieces.push(cur);
      cur = [];
    }
    cur.push(pts[k]);
  }
  if (cur.length > 1) pieces.push(cur);
  return pieces;
}

function svgDocument({ width, height, viewBox, layers }) {
  return `<?xml version="1.0" encoding="UTF-8"?>\n` +
    `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="${viewBox.join(' ')}">\n` +
    layers.join('\n') + '\n</svg>\n';
}

function baseLayers(shapes, channels) {
  const { fills, coasts } = landPaths(shapes);
  return [
    `<rect x="-10" y="-10" width="${W + 20}" height="${H + 20}" fill="${COLORS.sea}"/>`,
    `<g fill="${COLORS.land}" fill-rule="evenodd" stroke="none">` + fills.map((d) => `<path d="${d}"/>`).join('') + '</g>',
    `<g fill="none" stroke="${COLORS.coast}" stroke-width="0.9" stroke-linejoin="round">` + coasts.map((d) => `<path d="${d}"/>`).join('') + '</g>',
    `<g fill="none" stroke="${COLORS.sea}" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round">` +
      channelPaths(channels).map((d) => `<path d="${d}"/>`).join('') + '</g>',
  ];
}

function rasterise(svg, outPng, width, height) {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'worldgen-'));
  const svgPath = path.join(tmp, 'map.svg');
  fs.writeFileSync(svgPath, svg);
  execFileSync('rsvg-convert', ['-w', String(width), '-h', String(height), '-o', outPng, svgPath]);
  fs.rmSync(tmp, { recursive: true, force: true });
}

// Tiles of the whole map, `cols` x `rows`, row 0 at the top (north).
function renderTiles(shapes, channels, dir, cols, rows, name) {
  const base = baseLayers(shapes, channels);
  const tw = W / cols, th = H / rows;
  const files = [];
  for (let r = 0; r < rows; r++) {
    for (let c = 0; c < cols; c++) {
      const svg = svgDocument({ width: tw, height: th, viewBox: [c * tw, r * th, tw, th], layers: base });
      const file = path.join(dir, name(r, c));
      rasterise(svg, file, tw, th);
      files.push(file);
    }
  }
  return files;
}

// The overview: whole map with every route and port.
function renderOverview(shapes, channels, ports, routes, outPng, scale) {
  const layers = baseLayers(shapes, channels);
  const lines = [];
  for (const r of routes) {
    for (const piece of routePieces(r.pts)) {
      lines.push('M' + piece.map(([x, y]) => `${x},${H - y}`).join('L'));
    }
  }
  layers.push(`<g fill="none" stroke="${COLORS.route}" stroke-opacity="0.75" stroke-width="1.6" stroke-linejoin="round">` +
    lines.map((d) => `<path d="${d}"/>`).join('') + '</g>');
  layers.push('<g stroke="#202020" stroke-width="1.2">' + ports.map((p) =>
    `<circle cx="${p.x}" cy="${H - p.y}" r="${3 + p.size * 1.5}" fill="${COLORS.port[p.size]}"/>`).join('') + '</g>');
  const width = Math.round(W * scale), height = Math.round(H * scale);
  rasterise(svgDocument({ width, height, viewBox: [0, 0, W, H], layers }), outPng, width, height);
}

module.exports = { renderTiles, renderOverview, routePieces, baseLayers, svgDocument, COLORS };
