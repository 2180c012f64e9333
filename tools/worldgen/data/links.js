'use strict';
// Ocean crossings joined directly, beyond the links each port gets to its sea neighbours.

const LONG_HAUL = [
  // Pacific, most of them over the map's seam at 180 degrees
  ['CNSHA', 'USLAX'], ['KRPUS', 'CAVAN'], ['JPTYO', 'USSFO'], ['JPYOK', 'USHNL'],
  ['USHNL', 'USLAX'], ['USHNL', 'NZAKL'], ['USHNL', 'FJSUV'], ['USHNL', 'GUAPR'],
  ['USHNL', 'PFPPT'], ['PFPPT', 'NZAKL'], ['PFPPT', 'PABLB'], ['AUSYD', 'USLAX'],
  ['USANC', 'JPTYO'], ['CNSHA', 'SGSIN'], ['PECLL', 'PABLB'], ['NZAKL', 'CLVAP'],
  // Atlantic
  ['NLRTM', 'USNYC'], ['DEBRV', 'CAHAL'], ['ESALG', 'USNYC'], ['ESALG', 'USHOU'],
  ['ESALG', 'BRSSZ'], ['ZACPT', 'BRRIO'], ['UYMVD', 'ZACPT'], ['GBSOU', 'USMIA'],
  ['NLRTM', 'PAONX'], ['SNDKR', 'BRSUA'],
  // Indian Ocean and Suez
  ['ZACPT', 'AUFRE'], ['ZADUR', 'SGSIN'], ['KEMBA', 'INNSA'], ['OMSLL', 'LKCMB'],
  ['LKCMB', 'SGSIN'], ['DJJIB', 'INNSA'], ['AUFRE', 'SGSIN'], ['MUPLU', 'LKCMB'],
  ['ZADUR', 'MUPLU'], ['SGSIN', 'AEJEA'], ['SGSIN', 'SAJED'], ['ESALG', 'EGPSD'],
  ['EGPSD', 'DJJIB'],
];

module.exports = { LONG_HAUL };
