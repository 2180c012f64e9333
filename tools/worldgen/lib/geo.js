'use strict';
// Map geometry and the land mask.
//
// The map is plain equirectangular over the whole globe: 3796 units for 360 degrees of
// longitude (x = 0 at 180 W, growing east) and 2500 units for 180 degrees of latitude
// (y = 0 at 90 S, growing north). This is exactly what the port table's longitude/latitude
// conversion gives, so a port placed from its table degrees lands where the picture shows it.

const W = 3796;
const H = 2500;

function lonToX(lon) { return (lon + 180) / 360 * W; }
function latToY(lat) { return (lat + 90) / 180 * H; }
function xToLon(x) { return x / W * 360 - 180; }
function yToLat(y) { return y / H * 180 - 90; }

function ringArea(ring) {
  let a = 0;
  for (let k = 0; k + 1 < ring.length; k++) a += ring[k][0] * ring[k + 1][1] - ring[k + 1][0] * ring[k][1];
  return a / 2;
}

// Natural Earth rings jump from +180 to -180 where they cross the antimeridian. Unroll them
// into continuous longitudes, close a ring that winds round a pole through the pole itself,
// and put the ring's bulk inside [-180, 180]. Each piece also gets copies shifted by a full
// turn so the parts beyond the map edge come back in on the other side.
function prepareShapes(multiPolygon) {
  const shapes = []; // {rings: [[lon,lat],...][], closing: Set of edge keys that are not coast}
  for (const polygon of multiPolygon) {
    const rings = [];
    for (const ring of polygon) {
      if (ring.length < 4 || Math.abs(ringArea(ring)) < 1e-6) continue;
      const out = [];
      let shift = 0;
      for (let k = 0; k < ring.length; k++) {
        let lon = ring[k][0];
        if (k > 0) {
          const prev = ring[k - 1][0];
          if (lon - prev > 180) shift -= 360;
          else if (lon - prev < -180) shift += 360;
        }
        out.push([lon + shift, ring[k][1]]);
      }
      const wind = out[out.length - 1][0] - out[0][0];
      let artificial = 0; // number of trailing points that close through the pole
      if (Math.abs(wind) > 180) {
        let meanLat = 0;
        for (const p of out) meanLat += p[1];
        const pole = meanLat / out.length < 0 ? -90 : 90;
        out.push([out[out.length - 1][0], pole]);
        out.push([out[0][0], pole]);
        out.push([out[0][0], out[0][1]]);
        artificial = 3;
      }
      let meanLon = 0;
      for (const p of out) meanLon += p[0];
      meanLon /= out.length;
      const turn = -360 * Math.round(meanLon / 360);
      if (turn !== 0) for (const p of out) p[0] += turn;
      rings.push({ pts: out, artificial });
    }
    if (rings.length === 0) continue;
    let minLon = Infinity, maxLon = -Infinity;
    for (const r of rings) for (const p of r.pts) { minLon = Math.min(minLon, p[0]); maxLon = Math.max(maxLon, p[0]); }
    for (const off of [-360, 0, 360]) {
      if (maxLon + off < -180 || minLon + off > 180) continue;
      shapes.push({ off, rings });
    }
  }
  return shapes;
}

// Land cells: a cell is land when its centre lies inside a land polygon (even-odd within
// each polygon, union over polygons). Cell (cx, cy) covers x in [cx, cx+1), y in [cy, cy+1).
// Returned array is indexed cy * W + cx (y up).
function rasteriseLand(shapes) {
  const land = new Uint8Array(W * H);
  const rows = Array.from({ length: H }, () => []);
  shapes.forEach((shape, sid) => {
    for (const ring of shape.rings) {
      const pts = ring.pts;
      for (let k = 0; k + 1 < pts.length; k++) {
        const x1 = lonToX(pts[k][0] + shape.off), y1 = latToY(pts[k][1]);
        const x2 = lonToX(pts[k + 1][0] + shape.off), y2 = latToY(pts[k + 1][1]);
        if (y1 === y2) continue;
        const lo = Math.min(y1, y2), hi = Math.max(y1, y2);
        // rows whose centre line yc = cy + 0.5 satisfies lo <= yc < hi
        let c0 = Math.ceil(lo - 0.5), c1 = Math.ceil(hi - 0.5) - 1;
        c0 = Math.max(c0, 0); c1 = Math.min(c1, H - 1);
        for (let cy = c0; cy <= c1; cy++) {
          const yc = cy + 0.5;
          const x = x1 + (yc - y1) * (x2 - x1) / (y2 - y1);
          rows[cy].push(sid, x);
        }
      }
    }
  });
  for (let cy = 0; cy < H; cy++) {
    const r = rows[cy];
    const n = r.length / 2;
    const idx = Array.from({ length: n }, (_, i) => i);
    idx.sort((a, b) => (r[2 * a] - r[2 * b]) || (r[2 * a + 1] - r[2 * b + 1]));
    for (let i = 0; i + 1 < n; i += 2) {
      const a = idx[i], b = idx[i + 1];
      if (r[2 * a] !== r[2 * b]) { i -= 1; continue; } // odd count inside a shape: skip one
      const xa = r[2 * a + 1], xb = r[2 * b + 1];
      let cx0 = Math.ceil(xa - 0.5), cx1 = Math.ceil(xb - 0.5) - 1;
      cx0 = Math.max(cx0, 0); cx1 = Math.min(cx1, W - 1);
      for (let cx = cx0; cx <= cx1; cx++) land[cy * W + cx] = 1;
    }
  }
  return land;
}

// Mark every cell that a polyline (lon/lat points) passes through, thickened to `half`
// units either side, with the given value.
function stampPolyline(grid, pointsLonLat, half, value) {
  for (let k = 0; k + 1 < pointsLonLat.length; k++) {
    const ax = lonToX(pointsLonLat[k][0]), ay = latToY(pointsLonLat[k][1]);
    const bx = lonToX(pointsLonLat[k + 1][0]), by = latToY(pointsLonLat[k + 1][1]);
    const len = Math.hypot(bx - ax, by - ay);
    const steps = Math.max(1, Math.ceil(len * 8));
    for (let s = 0; s <= steps; s++) {
      const x = ax + (bx - ax) * s / steps, y = ay + (by - ay) * s / steps;
      for (let cy = Math.floor(y - half); cy <= Math.floor(y + half); cy++) {
        for (let cx = Math.floor(x - half); cx <= Math.floor(x + half); cx++) {
          if (cy < 0 || cy >= H) continue;
          grid[cy * W + ((cx % W) + W) % W] = value;
        }
      }
    }
  }
}

// Great-circle distance in nautical miles.
function greatCircleNm(lon1, lat1, lon2, lat2) {
  const r = Math.PI / 180;
  const a = Math.sin((lat2 - lat1) * r / 2) ** 2 +
    Math.cos(lat1 * r) * Math.cos(lat2 * r) * Math.sin((lon2 - lon1) * r / 2) ** 2;
  return 2 * Math.asin(Math.min(1, Math.sqrt(a))) * 180 / Math.PI * 60;
}

module.exports = { W, H, lonToX, latToY, xToLon, yToLat, prepareShapes, rasteriseLand, stampPolyline, greatCircleNm };
