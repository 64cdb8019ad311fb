'use strict';
// The page's scripts for its workers (each a worker of its own: the page's module, the
// text panel's, the browser's pictures), joined in order by web/make_page.cmake. The
// page's thread runs them too, for the text module it hosts itself (PageHost).

// A packed part of the page as web/pack_text.mjs writes it: "LENGTH:" and base 85, five
// digits for four bytes, the digits the printable ASCII characters but " & ' < > \ `.
function base85Bytes(text) {
  const values = new Uint8Array(128);
  for (let c = 0x21, digit = 0; c < 0x7f && digit < 85; ++c) {
    if (!`"&'<>\\\``.includes(String.fromCharCode(c))) values[c] = digit++;
  }
  const colon = text.indexOf(':');
  const length = Number(text.slice(0, colon));
  const bytes = new Uint8Array(Math.ceil(length / 4) * 4);
  const view = new DataView(bytes.buffer);
  for (let i = colon + 1, o = 0; o < bytes.length; i += 5, o += 4) {
    let value = 0;
    for (let k = 0; k < 5; ++k) value = value * 85 + values[text.charCodeAt(i + k)];
    view.setUint32(o, value);
  }
  return bytes.subarray(0, length);
}

async function gunzip(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// A module from its script as the page holds it, packed: run as a <script> of the page
// would run it (it defines the factory named), and the module made.
async function unpackModule(packedModule, factory, options) {
  const source = await gunzip(base85Bytes(packedModule));
  (0, eval)(new TextDecoder().decode(source));
  return self[factory](options);
}
