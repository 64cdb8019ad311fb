'use strict';
// The worker: the page's requests (web/start/engine.js), one at a time, in the order
// they came; a step that waits (a start, a decode) holds the next. The page's thread
// only sends bytes and draws what comes back, so that no conversion, however large the
// picture, keeps it from answering its user. (The page runs this script too, for
// moduleHost: there this part does nothing.)

// The buffers and pictures of an answer, handed over rather than copied.
function transfers(value) {
  const list = [];
  const visit = (v) => {
    if (v instanceof ArrayBuffer || v instanceof ImageBitmap) list.push(v);
    else if (ArrayBuffer.isView(v)) list.push(v.buffer);
    else if (Array.isArray(v)) v.forEach(visit);
    else if (v && typeof v === 'object') Object.values(v).forEach(visit);
  };
  visit(value);
  return [...new Set(list)];
}

if (typeof WorkerGlobalScope !== 'undefined') {
  const { handlers, keepSpares } = moduleHost();
  let queue = Promise.resolve();
  // The page waits for this word before it shows itself (web/start/start.js).
  self.postMessage({ running: true });
  self.onmessage = (event) => {
    if (event.data.spares) {
      keepSpares(event.data.spares);
      return;
    }
    const { id, name, args } = event.data;
    queue = queue.then(async () => {
      try {
        const value = await handlers[name](...args);
        self.postMessage({ id, value }, transfers(value));
      } catch (failure) {
        self.postMessage({ id, failure: String(failure?.stack ?? failure) });
      }
    });
  };
}
