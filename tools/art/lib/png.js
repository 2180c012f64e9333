'use strict';
const { PNG } = require('pngjs');

function decode(buf) {
  return PNG.sync.read(buf);
}

// Fixed deflate settings: the same pixels always give the same file.
function encode(png) {
  return PNG.sync.write(png, { deflateLevel: 9, deflateStrategy: 3, filterType: -1 });
}

function create(w, h) {
  const png = new PNG({ width: w, height: h });
  png.data.fill(0);
  return png;
}

function blit(src, dst, dx, dy) {
  for (let y = 0; y < src.height; y++) {
    const s = y * src.width * 4;
    const d = ((dy + y) * dst.width + dx) * 4;
    src.data.copy(dst.data, d, s, s + src.width * 4);
  }
}

// Bounding box of the pixels that are not fully transparent.
function opaqueBounds(png) {
  let x0 = png.width, y0 = png.height, x1 = -1, y1 = -1;
  for (let y = 0; y < png.height; y++) {
    for (let x = 0; x < png.width; x++) {
      if (png.data[(y * png.width + x) * 4 + 3] !== 0) {
        if (x < x0) x0 = x;
        if (x > x1) x1 = x;
        if (y < y0) y0 = y;
        if (y > y1) y1 = y;
      }
    }
  }
  return x1 < 0 ? null : { x: x0, y: y0, w: x1 - x0 + 1, h: y1 - y0 + 1 };
}

module.exports = { decode, encode, create, blit, opaqueBounds, PNG };
