'use strict';
// The page started: its worker (started by web/start/start.js, before the panels were
// read) taken over, the panels set up with what each needs, then usable.

// A file dropped beside a drop zone must not replace the page.
window.addEventListener('dragover', (event) => event.preventDefault());
window.addEventListener('drop', (event) => event.preventDefault());

async function startPage() {
  let started;
  try {
    started = await pageStart.started;
  } catch (failure) {
    $('startup').textContent = `このブラウザでは動きません / This browser cannot run the page: ${failure.message}`;
    return;
  }
  // What the module says of itself at start-up (pageLimits): the scales, the rows to a
  // group, the panels' limits. The page repeats none of these numbers.
  const limits = started.limits;
  const engine = pageStart.engine;
  const initialized = performance.now();
  // The worker warms up before it answers anything else; the page is usable meanwhile.
  engine.call('warmUp').then((ms) => { window.zeltraStartup.warmUpInWorkerMs = ms; });
  // Which module runs, as it says itself: for the tests, and for anyone who asks.
  document.documentElement.dataset.module = limits.simd;
  $('module-kind').textContent = `(WebAssembly: ${limits.simd})`;

  let panels = null;
  // At a new scale: each preview drawn again, one after another.
  const rescale = async (scale) => {
    if (!panels) return;
    panels.convert.magnify();
    panels.fit.magnify();
    panels.text.rescale();
    await panels.fit.rescale(scale);
    await panels.convert.rescale(scale);
    await panels.check.rescale(scale);
  };
  const scale = new ScaleChoice($('scale'), limits, $('text'), rescale);
  const pictures = new BrowserPictures();
  const fit = new FitPanel({ engine, limits, scale, pictures });
  panels = {
    text: new TextPanel({ limits, scale }),
    fit,
    convert: new ConvertPanel({ engine, limits, scale, pictures, toFit: async (file) => {
      $('fit').scrollIntoView();
      $('fit-file').focus();
      await fit.files.load(file);
    } }),
    check: new CheckPanel({ engine, limits, scale }),
  };
  // The tests and the benchmark look into the page by these names: its engine, the fit
  // panel's picture.
  Object.defineProperty(window, 'engine', { get: () => engine });
  Object.defineProperty(window, 'fitState', { get: () => fit.state });
  // For the benchmark, as zeltraTimings: the page waits for no warm-up.
  window.zeltraStartup = { initialized, warmUpMs: performance.now() - initialized };

  // Resolves once nothing the page asked for is still under way: for the tests, which
  // change a control and then look at what it drew.
  window.zeltraSettled = async () => {
    for (;;) {
      await new Promise((resolve) => setTimeout(resolve, 1));
      const busy = [engine, panels.text.modules, pictures].some((e) => e.pending > 0) || panels.fit.busy ||
        panels.text.busy;
      if (!busy) return;
    }
  };
  $('startup').textContent = '';
  document.documentElement.dataset.ready = 'true';
  // The text module compiles while the page waits for its user (its fonts wait for
  // the panel's first use).
  nextIdle().then(() => panels.text.modules.start());
}

startPage();
