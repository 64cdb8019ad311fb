// Packs the fonts' bundle for the page: gzip (which the browser's DecompressionStream
// unpacks) and base64, to lie in the page as text.
//   node pack_fonts.mjs BUNDLE OUTPUT
import fs from 'node:fs';
import zlib from 'node:zlib';

const [input, output] = process.argv.slice(2);
if (!input || !output) {
  console.error('usage: node pack_fonts.mjs BUNDLE OUTPUT');
  process.exit(2);
}
const packed = zlib.gzipSync(fs.readFileSync(input), { level: 9, memLevel: 9 });
fs.writeFileSync(output, packed.toString('base64'));
