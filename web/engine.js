'use strict';
// The page's one way to its modules: each runs in a worker of its own (web/worker.js),
// and engine.call('loadBitmap', [bytes, name]) sends the request and resolves to the
// answer. Answers come in the order of the requests. Large buffers travel without a
// copy: the ArrayBuffers of the arguments are handed over (the page no longer holds
// them), and those of the answer (and its pictures, ImageBitmaps) come back the same way.
// The text panel asks one more module the same way, on the page's own thread (PageHost).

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

// A module hosted on the page's own thread (moduleHost, web/worker.js), asked as an
// Engine is: for work short enough to do at once, whose answer then comes in the same
// task as its request, before the browser draws its next frame. A request that comes
// while an earlier one still waits (a start) is answered after it.
class PageHost {
  constructor() {
    const { handlers, keepSpares } = moduleHost();
    this.handlers = handlers;
    this.keepSpares = keepSpares;
    this.last = null;
  }

  call(name, args = []) {
    const run = () => this.handlers[name](...args);
    const answer = this.last ? this.last.then(run, run) : new Promise((resolve) => resolve(run()));
    const settled = answer.then(() => {}, () => {});
    this.last = settled;
    settled.then(() => {
      if (this.last === settled) this.last = null;
    });
    return answer;
  }

  giveBack(buffers) {
    this.keepSpares(buffers);
  }
}

// A worker of web/worker.js; its module, if any, is its first call ('start').
function makeEngine() {
  workerSource ??= document.getElementById('worker-script').textContent;
  return new Engine(workerSource);
}

// Runs `work` for the latest of the calls made to `request`: calls that come while a
// run is under way fold into one more run after it. `work(covered, stale)` is told how
// many calls it answers and given a function that tells whether another call has come
// since it began; an answer already out of date it leaves undrawn by returning
// Latest.STALE, and its calls are answered by the next run. Each request resolves once
// a run has answered it.
class Latest {
  static STALE = Symbol('stale');

  constructor(work) {
    this.work = work;
    this.running = null;
    this.calls = 0;
    this.waiters = [];
  }

  request() {
    ++this.calls;
    const done = new Promise((resolve, reject) => this.waiters.push({ resolve, reject }));
    this.running ??= this.run();
    return done;
  }

  get busy() {
    return this.running !== null;
  }

  async run() {
    let carried = [];
    while (this.calls > 0) {
      const waiters = carried.concat(this.waiters);
      this.waiters = [];
      this.calls = 0;
      carried = [];
      try {
        const value = await this.work(waiters.length, () => this.calls > 0);
        if (value === Latest.STALE && this.calls > 0) {
          carried = waiters;
          continue;
        }
        for (const w of waiters) w.resolve(value);
      } catch (failure) {
        for (const w of waiters) w.reject(failure);
      }
    }
    this.running = null;
  }
}
