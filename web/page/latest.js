'use strict';
// The page's scheduler of redraws: the keystrokes and the fit panel's controls.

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
