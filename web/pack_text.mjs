// Packs a file for the page (the fonts' bundle, the text module's script): gzip (which
// the browser's DecompressionStream unpacks), then as text in base 85 (a quarter more bytes, where base64 takes a third):
// "LENGTH:" and five digits for every four bytes (big endian, the last ones padded with
// zeros). The digits are the printable ASCII characters but " & ' < > \ and `, which
// nothing in the page's HTML or script can take for its own; the worker (web/worker/packing.js) reads them back.
//   node pack_text.mjs INPUT OUTPUT
import fs from 'node:fs';
import zlib from 'node:zlib';

const [input, output] = process.argv.slice(2);
if (!input || !output) {
  console.error('usage: node pack_text.mjs INPUT OUTPUT');
  process.exit(2);
}
const packed = zlib.gzipSync(fs.readFileSync(input), { level: 9, memLevel: 9 });
let digits = '';
for (let c = 0x21; c < 0x7f && digits.length < 85; ++c) {
  if (!`"&'<>\\\``.includes(String.fromCharCode(c))) digits += String.fromCharCode(c);
}
const padded = Buffer.alloc(Math.ceil(packed.length / 4) * 4);
packed.copy(padded);
const out = [];
for (let i = 0; i < padded.length; i += 4) {
  let value = padded.readUInt32BE(i);
  const group = new Array(5);
  for (let k = 4; k >= 0; --k) {
    group[k] = digits[value % 85];
    value = Math.floor(value / 85);
  }
  out.push(group.join(''));
}
fs.writeFileSync(output, `${packed.length}:${out.join('')}`);
