'use strict';
// The world map picture, 1 pixel per map unit, picture y down: a sea shaded by the distance to
// the coast and a textured land (generated pictures), clipped by the land polygons, with country
// borders and coastlines drawn over them as SVG and rasterised with rsvg-convert.

const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const geo = require('./geo');

const topojson = require('topojson-client');
const png = require('./png');
const countriesTopo = require('world-atlas/countries-50m.json');

const { W, H } = geo;
const COLORS = {
  sea: '#4f8fc4', coast: '#6b5a3a', border: '#9c8862', channel: '#8cc7dd',
  route: '#c8452f', port: ['#ffffff', '#71ff3e', '#50adff', '#ff8a00', '#ff606c'],
};
// Sea colour by distance to the nearest land in map units: the shore's surf, the shelf, open
// water and the deep ocean.
const SEA_STOPS = [[0, [172, 216, 226]], [2, [130, 192, 217]], [9, [98, 158, 203]], [40, [70, 127, 186]], [125, [42, 92, 152]]];
// Land colour by latitude: tropics a little greener, the subtropical belts sandier, the polar
// lands pale.
const LAND_STOPS = [[0, [214, 222, 168]], [18, [222, 222, 170]], [28, [236, 222, 178]], [40, [226, 226, 186]], [58, [228, 228, 206]], [72, [242, 242, 236]], [90, [248, 248, 246]]];

const f1 = (v) => (Math.round(v * 100) / 100).toString();
const px = (lon) => geo.lonToX(lon);
const py = (lat) => H - geo.latToY(lat);

function ramp(stops, v) {
  if (v <= stops[0][0]) return stops[0][1];
  for (let k = 1; k < stops.length; k++) {
    if (v <= stops[k][0]) {
      const [a, ca] = stops[k - 1], [b, cb] = stops[k];
      const t = (v - a) / (b - a), s = t * t * (3 - 2 * t);
      return [0, 1, 2].map((i) => ca[i] + (cb[i] - ca[i]) * s);
    }
  }
  return stops[stops.length - 1][1];
}

// Smooth value noise, the same on every run: octaves of bilinear lattice noise, -1..1.
function hash(ix, iy, seed) {
  let h = (ix * 374761393 + iy * 668265263 + seed * 2147483647) | 0;
  h = Math.imul(h ^ (h >>> 13), 1274126177);
  return ((h ^ (h >>> 16)) >>> 0) / 4294967296;
}
function lattice(x, y, cell, seed, wrap) {
  const gx = x / cell, gy = y / cell;
  const x0 = Math.floor(gx), y0 = Math.floor(gy);
  const fx = gx - x0, fy = gy - y0;
  const sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const n = wrap / cell;  // lattice columns round the globe, so the map's seam does not show
  const c0 = ((x0 % n) + n) % n, c1 = (c0 + 1) % n;
  const a = hash(c0, y0, seed), b = hash(c1, y0, seed), c = hash(c0, y0 + 1, seed), d = hash(c1, y0 + 1, seed);
  return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}
function noise(x, y, seed) {
  return (lattice(x, y, 146, seed, W) * 0.5 + lattice(x, y, 73, seed + 1, W) * 0.3 + lattice(x, y, 13, seed + 2, W) * 0.2) * 2 - 1;
}

// One-dimensional squared distance transform (lower envelope of parabolas) of f into d.
function edt1d(f, n, d, v, z) {
  let k = 0;
  v[0] = 0; z[0] = -Infinity; z[1] = Infinity;
  for (let q = 1; q < n; q++) {
    let sq;
    for (;;) {
      const r = v[k];
      sq = ((f[q] + q * q) - (f[r] + r * r)) / (2 * q - 2 * r);
      if (sq > z[k]) break;
      k--;
    }
    k++;
    v[k] = q; z[k] = sq; z[k + 1] = Infinity;
  }
  k = 0;
  for (let q = 0; q < n; q++) {
    while (z[k + 1] < q) k++;
    const r = v[k];
    d[q] = (q - r) * (q - r) + f[r];
  }
}

// Euclidean distance in map units from every cell to the nearest land, wrapping east-west.
function distanceToLand(land) {
  const BIG = 1e12;
  const col = new Float64Array(W * H);
  const n = Math.max(H, 3 * W);
  const f = new Float64Array(n), d = new Float64Array(n), z = new Float64Array(n + 1);
  const v = new Int32Array(n);
  for (let x = 0; x < W; x++) {
    for (let y = 0; y < H; y++) f[y] = land[y * W + x] ? 0 : BIG;
    edt1d(f, H, d, v, z);
    for (let y = 0; y < H; y++) col[y * W + x] = d[y];
  }
  const dist = new Float32Array(W * H);
  for (let y = 0; y < H; y++) {
    for (let x = 0; x < 3 * W; x++) f[x] = col[y * W + (x % W)];
    edt1d(f, 3 * W, d, v, z);
    for (let x = 0; x < W; x++) dist[y * W + x] = Math.sqrt(d[W + x]);
  }
  return dist;
}

// The two base pictures, W x H, picture rows from the north: the shaded sea (under the land
// too, so the coast's anti-aliased edge blends into water) and the textured land.
function basePictures(land) {
  const dist = distanceToLand(land);
  const sea = new Uint8Array(W * H * 3), ground = new Uint8Array(W * H * 3);
  for (let row = 0; row < H; row++) {
    const cy = H - 1 - row;
    const lat = Math.abs(geo.yToLat(cy + 0.5));
    const landColour = ramp(LAND_STOPS, lat);
    for (let cx = 0; cx < W; cx++) {
      const i = cy * W + cx, o = (row * W + cx) * 3;
      const sc = ramp(SEA_STOPS, dist[i] === 0 ? 0.5 : dist[i]);
      const ns = 1 + 0.035 * noise(cx, row, 11);
      const nl = 1 + 0.06 * noise(cx, row, 29);
      for (let k = 0; k < 3; k++) {
        sea[o + k] = Math.max(0, Math.min(255, Math.round(sc[k] * ns)));
        ground[o + k] = Math.max(0, Math.min(255, Math.round(landColour[k] * nl)));
      }
    }
  }
  return { sea: png.encodeRgb(W, H, sea), ground: png.encodeRgb(W, H, ground) };
}

// Borders between countries (Natural Earth 1:50m), as picture-space polylines broken where a
// line crosses the antimeridian.
function borderPaths() {
  const mesh = topojson.mesh(countriesTopo, countriesTopo.objects.countries, (a, b) => a !== b);
  const out = [];
  for (const line of mesh.coordinates) {
    let cur = [];
    for (let k = 0; k < line.length; k++) {
      if (k > 0 && Math.abs(line[k][0] - line[k - 1][0]) > 180) {
        if (cur.length > 1) out.push(cur);
        cur = [];
      }
      cur.push(line[k]);
    }
    if (cur.length > 1) out.push(cur);
  }
  return out.map((l) => 'M' + l.map((p) => `${f1(px(p[0]))},${f1(py(p[1]))}`).join('L'));
}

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
    `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="${width}" height="${height}" viewBox="${viewBox.join(' ')}">\n` +
    layers.join('\n') + '\n</svg>\n';
}

// Layers of the map picture. The base pictures are files beside the drawing (rsvg reads
// pictures next to the document only).
function baseLayers(shapes, channels) {
  const { fills, coasts } = landPaths(shapes);
  return [
    `<image x="0" y="0" width="${W}" height="${H}" xlink:href="sea.png" preserveAspectRatio="none"/>`,
    '<clipPath id="land">' + fills.map((d) => `<path d="${d}" clip-rule="evenodd"/>`).join('') + '</clipPath>',
    `<image x="0" y="0" width="${W}" height="${H}" xlink:href="ground.png" preserveAspectRatio="none" clip-path="url(#land)"/>`,
    `<g fill="none" stroke="${COLORS.border}" stroke-width="0.7" stroke-opacity="0.85" stroke-dasharray="2.4 1.6" stroke-linejoin="round">` +
      borderPaths().map((d) => `<path d="${d}"/>`).join('') + '</g>',
    `<g fill="none" stroke="${COLORS.coast}" stroke-width="0.8" stroke-opacity="0.85" stroke-linejoin="round">` + coasts.map((d) => `<path d="${d}"/>`).join('') + '</g>',
    `<g fill="none" stroke="${COLORS.channel}" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round">` +
      channelPaths(channels).map((d) => `<path d="${d}"/>`).join('') + '</g>',
  ];
}

function rasterise(svg, outPng, width, height, pictures) {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'worldgen-'));
  const svgPath = path.join(tmp, 'map.svg');
  fs.writeFileSync(svgPath, svg);
  fs.writeFileSync(path.join(tmp, 'sea.png'), pictures.sea);
  fs.writeFileSync(path.join(tmp, 'ground.png'), pictures.ground);
  execFileSync('rsvg-convert', ['-w', String(width), '-h', String(height), '-o', outPng, svgPath]);
  fs.rmSync(tmp, { recursive: true, force: true });
}

// Tiles of the whole map, `cols` x `rows`, row 0 at the top (north).
function renderTiles(mask, channels, dir, cols, rows, name) {
  const base = baseLayers(mask.shapes, channels);
  const pictures = basePictures(mask.land);
  const tw = W / cols, th = H / rows;
  const files = [];
  for (let r = 0; r < rows; r++) {
    for (let c = 0; c < cols; c++) {
      const svg = svgDocument({ width: tw, height: th, viewBox: [c * tw, r * th, tw, th], layers: base });
      const file = path.join(dir, name(r, c));
      rasterise(svg, file, tw, th, pictures);
      files.push(file);
    }
  }
  return files;
}

// The overview: whole map with every route and port.
function renderOverview(mask, channels, ports, routes, outPng, scale) {
  const layers = baseLayers(mask.shapes, channels);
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
  rasterise(svgDocument({ width, height, viewBox: [0, 0, W, H], layers }), outPng, width, height, basePictures(mask.land));
}

module.exports = { renderTiles, renderOverview, routePieces, baseLayers, svgDocument, COLORS };
