'use strict';
// Start ports per start region, the first one is where a new game begins. A new company
// owns every start port of its region, so they are joined to each other directly.

const START = [
  ['n america', ['USNYC', 'USORF', 'USSAV']],
  ['s america', ['BRSSZ', 'BRRIO', 'BRPNG']],
  ['eu', ['NLRTM', 'BEANR', 'DEHAM']],
  ['m asia', ['AEJEA', 'AEKHL', 'SADMM']],
  ['w\u00a0africa', ['NGAPP', 'TGLFW', 'GHTEM']],
  ['e aisa', ['KRPUS', 'KRKAN', 'KRUSN']],
  ['asia', ['SGSIN', 'MYTPP', 'MYPKG']],
  ['s asia', ['INNSA', 'INMUN', 'PKKHI']],
  ['Australia', ['AUSYD', 'AUMEL', 'AUBNE']],
];

module.exports = { START };
