'use strict';
// A module hosted on the page's own thread (moduleHost, web/worker/module_host.js),
// asked as an Engine is: for work short enough to do at once, whose answer then comes in the same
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
