'use strict';
// The text panel's two hosts of the text module: the worker's (`engine`) and the page
// thread's own (`quick`, once it has the fonts, for short messages), both started from
// the module's packed script in the page (#text-module), and the built-in fonts
// (#builtin-fonts) handed to them once.

// Messages of one line and of three, for the warm-ups: kana, kanji, Latin letters,
// digits and the markup, as messages have them.
const WARM_UP_MESSAGES = ['営業中 OPEN 11:00〜21:00',
  '本日は晴天なり、ZELTRA の表示板\n営業中 OPEN 11:00 お待ちしております\n{red}赤{/} {green}緑{/} 123 abc'];
const WARM_UP_ROUNDS = 5;

class TextModules {
  // `settings()`: the warm-ups' settings; `scale`: the ScaleChoice.
  constructor(settings, scale) {
    this.warmUpSettings = settings;
    this.scale = scale;
    this.fonts = null;
    this.started = null;
    this.engine = null;
    this.quickStarted = null;
    this.quick = null;
  }

  get pending() {
    return this.engine ? this.engine.pending : 0;
  }

  // The worker and its module: resolves to the worker's engine once the module has
  // started. Started once, when the page is idle after its start or at the panel's first
  // use, whichever comes first; the page thread's own module then starts too, after it.
  start() {
    this.started ??= (async () => {
      const text = makeEngine();
      const script = $('text-module').textContent.trim();
      await text.call('start', [script, 'ZeltraText']);
      this.engine = text;
      this.quickStarted = (async () => {
        const quick = new PageHost();
        await quick.call('start', [script, 'ZeltraText']);
        return quick;
      })();
      // Its failure is told when the fonts come (readyQuick).
      this.quickStarted.catch(() => {});
      return text;
    })();
    return this.started;
  }

  // The built-in fonts, handed to the worker once as they lie in the page, packed, and
  // unpacked there; resolves to the module's result. The timing goes to
  // window.zeltraFontTimings.
  builtinFonts() {
    this.fonts ??= (async () => {
      const start = performance.now();
      const fonts = $('builtin-fonts').textContent.trim();
      const [moduleMs, { result, times, fonts: unpacked }] = await Promise.all([
        this.start().then(() => performance.now() - start),
        this.start().then((text) => text.call('registerFonts', [fonts]))]);
      if (result.ok) {
        const quickStart = performance.now();
        [times.warmUpMs] = await Promise.all([this.warmUp(this.engine),
          this.readyQuick(unpacked).then(() => { times.quickMs = performance.now() - quickStart; })]);
      }
      window.zeltraFontTimings = { ...times, moduleMs, totalMs: performance.now() - start };
      return result;
    })();
    return this.fonts;
  }

  // A host's layouts and previews, a few rounds once the fonts are there (warmUpText in
  // web/worker/text_handlers.js); its milliseconds. A failure only leaves it cold.
  async warmUp(host, rounds = WARM_UP_ROUNDS) {
    try {
      return await host.call('warmUpText', [WARM_UP_MESSAGES, this.warmUpSettings(), this.scale.value, rounds]);
    } catch (failure) {
      console.warn(`text warm-up: ${failure.message}`);
      return 0;
    }
  }

  // The page thread's own module, given the fonts the worker unpacked, beside the
  // worker's warm-up, and warmed up a round at a time, each in a task of its own. Without
  // it (it failed), the worker draws every message.
  async readyQuick(fonts) {
    try {
      const quick = await this.quickStarted;
      const { result } = await quick.call('registerFonts', [fonts]);
      if (!result.ok) throw new Error(`${result.errorClass}: ${result.errorMessage}`);
      for (let round = 0; round < WARM_UP_ROUNDS; ++round) {
        await new Promise((resolve) => setTimeout(resolve, 0));
        await this.warmUp(quick, 1);
      }
      this.quick = quick;
    } catch (failure) {
      console.warn(`the page's own text module: ${failure.message}`);
    }
  }

  // A module that failed is not asked again; the worker answers from now on.
  dropQuick(failure) {
    console.warn(`the page's own text module: ${failure.message}`);
    this.quick = null;
  }
}
