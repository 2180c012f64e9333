'use strict';
// Waterways that the land polygons close at this resolution (canals, and straits narrower
// than a map cell). Each is carved into the mask as sea and drawn on the picture as water.
// Points are [east longitude, north latitude], from open water to open water.

const CHANNELS = [
  { name: 'Suez Canal', pts: [[32.31, 31.40], [32.32, 31.20], [32.32, 30.95], [32.30, 30.60], [32.35, 30.38], [32.45, 30.25], [32.55, 30.00], [32.56, 29.80]] },
  { name: 'Panama Canal', pts: [[-79.93, 9.45], [-79.92, 9.27], [-79.78, 9.17], [-79.70, 9.12], [-79.64, 9.05], [-79.60, 8.99], [-79.55, 8.88], [-79.52, 8.75]] },
  { name: 'Bosporus', pts: [[29.15, 41.32], [29.10, 41.22], [29.06, 41.12], [29.01, 41.03], [28.98, 40.93]] },
  { name: 'Dardanelles', pts: [[26.80, 40.48], [26.68, 40.38], [26.45, 40.22], [26.38, 40.12], [26.25, 40.02], [26.05, 40.00]] },
  { name: 'Strait of Gibraltar', pts: [[-6.30, 35.93], [-5.90, 35.95], [-5.60, 35.97], [-5.35, 36.05], [-4.90, 36.12]] },
  { name: 'Oresund', pts: [[12.40, 56.30], [12.62, 56.05], [12.72, 55.85], [12.78, 55.62], [12.82, 55.40], [12.95, 55.20]] },
];

// Open-water probe points: each pair must be joined by the sea network, and each water body
// in `lakes` must stay apart from it.
const MUST_JOIN = [
  { name: 'Gibraltar', a: [-30, 30], b: [5, 38] },
  { name: 'Oresund', a: [4, 56], b: [18, 56] },
  { name: 'Bosporus and Dardanelles', a: [25, 38], b: [34, 43] },
  { name: 'Suez', a: [30, 33], b: [38, 20] },
  { name: 'Bab-el-Mandeb', a: [38, 20], b: [60, 15] },
  { name: 'Hormuz', a: [51, 27], b: [60, 15] },
  { name: 'Malacca', a: [96, 8], b: [110, 10] },
  { name: 'Singapore Strait', a: [101, 2.5], b: [105, 2] },
  { name: 'Panama', a: [-78, 14], b: [-85, 5] },
  { name: 'Drake Passage', a: [-60, -45], b: [-90, -50] },
  { name: 'Tasman', a: [160, -40], b: [120, -40] },
];
const LAKES = [
  { name: 'Caspian Sea', p: [50, 42] },
];

module.exports = { CHANNELS, MUST_JOIN, LAKES };
