// The page's reading of the engine's info lines: the fields it shows, and
// a failed score marked as a bound so that the page does not show it as
// the line's worth. Run with node: exits 1 on the first wrong field.
import assert from 'node:assert/strict';
import { parseInfo } from '../../web/src/engine.js';

const cases = [
  ['info depth 9 seldepth 14 multipv 2 score cp -31 time 812 nodes 923411 nps 1137205 hashfull 41 pv e2e4 e7e5',
   { depth: 9, multipv: 2, score: { kind: 'cp', value: -31 }, time: 812, nodes: 923411, pv: ['e2e4', 'e7e5'] }],
  ['info depth 12 seldepth 20 score mate 3 time 40 nodes 5000 pv d1h5 g7g6 h5f7',
   { depth: 12, multipv: 1, score: { kind: 'mate', value: 3 }, pv: ['d1h5', 'g7g6', 'h5f7'] }],
  ['info depth 11 seldepth 19 score cp 57 lowerbound time 1500 nodes 1 pv g1f3', { bound: 'lower', pv: ['g1f3'] }],
  ['info depth 11 seldepth 19 score cp -80 upperbound time 1500 nodes 1 pv g1f3', { bound: 'upper' }],
  ['info depth 11 currmove g1f3 currmovenumber 4', { depth: 11, bound: undefined, score: undefined, pv: undefined }],
];
for (const [line, expected] of cases) {
  const info = parseInfo(line);
  for (const [field, value] of Object.entries(expected))
    assert.deepEqual(info[field], value, `${field} of: ${line}`);
}
console.log(`${cases.length} info lines read as expected`);
