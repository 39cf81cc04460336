// Bundles the page into the folder given (scripts/web.sh build): the
// script with its board and rules, the board's styles and pieces, the page
// and the engine's worker. The engines are already there.
import { build } from 'esbuild';
import { copyFileSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const site = process.argv[2];
await build({
  entryPoints: ['src/main.js'],
  bundle: true,
  minify: true,
  format: 'esm',
  target: 'es2020',
  outfile: join(site, 'app.js'),
  legalComments: 'eof',
});
const assets = 'node_modules/chessground/assets/';
const styles = ['chessground.base.css', 'chessground.brown.css', 'chessground.cburnett.css']
  .map((name) => readFileSync(assets + name, 'utf8'));
writeFileSync(join(site, 'page.css'), [...styles, readFileSync('page.css', 'utf8')].join('\n'));
copyFileSync('index.html', join(site, 'index.html'));
copyFileSync('engine-worker.js', join(site, 'engine-worker.js'));
