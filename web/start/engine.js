'use strict';
// The page's one way to its modules: each runs in a worker of its own (web/worker/),
// and engine.call('loadBitmap', [bytes, name]) sends the request and resolves to the
// answer. Answers come in the order of the requests. Large buffers travel without a
// copy: the ArrayBuffers of the arguments are handed over (the page no longer holds
// them), and those of the answer (and its pictures, ImageBitmaps) come back the same way.
// The text panel asks one more module the same way, on the page's own thread
// (PageHost, web/page/page_host.js).

// The worker's script, which the page holds (and runs: #worker-script).
let workerSource = null;

class Engine {
  // `source`: the worker's script.
  constructor(source) {
    const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
    this.worker = new Worker(url);
    // The worker has read its script by the time it answers: the address can go then.
    this.url = url;
    this.next = 0;
    this.waiting = new Map();
    // Resolves once the worker runs its script (its first word, before any answer).
    this.running = new Promise((resolve) => { this.ran = resolve; });
    this.worker.onmessage = (event) => {
      if (event.data.running) this.ran();
      else this.answer(event.data);
    };
    this.worker.onerror = (event) => {
      event.preventDefault();
      this.failAll(new Error(event.message || 'the worker failed'));
    };
  }

  // Resolves to the handler's value; `transfer` names the buffers to hand over.
  call(name, args = [], transfer = []) {
    const id = this.next++;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject });
      this.worker.postMessage({ id, name, args }, transfer);
    });
  }

  // Buffers of an answer that the page is done with, back for the worker to fill again.
  giveBack(buffers) {
    this.worker.postMessage({ spares: buffers }, buffers);
  }

  get pending() {
    return this.waiting.size;
  }

  answer({ id, value, failure }) {
    if (this.url) {
      URL.revokeObjectURL(this.url);
      this.url = null;
    }
    const waiter = this.waiting.get(id);
    this.waiting.delete(id);
    if (failure !== undefined) waiter.reject(new Error(failure));
    else waiter.resolve(value);
  }

  failAll(error) {
    for (const waiter of this.waiting.values()) waiter.reject(error);
    this.waiting.clear();
  }
}

// A worker of web/worker/; its module, if any, is its first call ('start').
function makeEngine() {
  workerSource ??= document.getElementById('worker-script').textContent;
  return new Engine(workerSource);
}
