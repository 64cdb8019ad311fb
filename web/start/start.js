'use strict';
// The page's worker, started as soon as its scripts are read, before the panels: the
// module compiles in it while the browser reads and lays out the rest of the page.
// The page (web/page/main.js) takes it from `pageStart` (engine, and the answer of its start).

// The module for this browser: the one with WebAssembly SIMD where the browser
// validates a function of simd128 instructions, else the portable one. The address may
// ask for one (img_zeltra.html?module=plain), as the page tests do.
// The modules' scripts lie in the page packed (#module-simd128, #module-plain), for the
// worker: the main thread never runs them.
const MODULE_FACTORIES = { simd128: 'ZeltraSimd128', plain: 'ZeltraPlain' };
const moduleScript = (kind) => document.getElementById(`module-${kind}`);
// () -> v128: i32.const 0, i8x16.splat, i8x16.popcnt (one of the last opcodes settled).
const SIMD_PROBE = new Uint8Array([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,  // magic, version 1
  0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b,  // types: one, () -> v128
  0x03, 0x02, 0x01, 0x00,  // functions: one, of type 0
  0x0a, 0x0a, 0x01, 0x08, 0x00, 0x41, 0x00, 0xfd, 0x0f, 0xfd, 0x62, 0x0b,  // its code
]);

function chooseModule() {
  const asked = new URLSearchParams(location.search).get('module');
  if (asked && MODULE_FACTORIES[asked] && moduleScript(asked)) return asked;
  const simd = typeof WebAssembly === 'object' && WebAssembly.validate(SIMD_PROBE);
  return simd && moduleScript('simd128') ? 'simd128' : 'plain';
}

// The page is shown once its worker runs (or after SHOW_AT_THE_LATEST_MS): the browser's
// first layout of the panels would otherwise come first, and the worker's start, which
// needs this thread too, would wait for it (some 100 ms here), and the module with it.
const SHOW_AT_THE_LATEST_MS = 500;
document.documentElement.dataset.starting = '';
const showPage = () => delete document.documentElement.dataset.starting;
setTimeout(showPage, SHOW_AT_THE_LATEST_MS);

const pageStart = { kind: chooseModule(), engine: null };
pageStart.started = (async () => {
  pageStart.engine = makeEngine();
  pageStart.engine.running.then(showPage);
  return pageStart.engine.call('start', [moduleScript(pageStart.kind).textContent.trim(), MODULE_FACTORIES[pageStart.kind]]);
})();
// The page waits for it and says why when it fails (so it is not "unhandled" meanwhile).
pageStart.started.catch(showPage);
