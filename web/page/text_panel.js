'use strict';
// The text panel: the message laid out by the text program's own library, in a module
// of its own (TextModules), which the panel starts on its first use, not at load, with
// the built-in fonts handed to it then. Every input redraws the LED preview; the
// downloads and the command line are those of img_zeltra_text.

// The sign's colours, by their code (red in bit 0, green in bit 1, blue in bit 2): the
// markup's names in the codes' order (the table's) and the page's labels of them.
const SIGN_COLOUR_LABELS = {
  black: '黒', red: '赤', green: '緑', yellow: '黄', blue: '青', magenta: 'マゼンタ', cyan: 'シアン', white: '白',
};
const SIGN_COLOURS = TEXT_PARAMETERS.colour.names.map((name) => [name, SIGN_COLOUR_LABELS[name] ?? name]);

// The code of a sign colour's name.
function signColourCode(name) {
  return TEXT_PARAMETERS.colour.names.indexOf(name);
}

// The font= word for the largest built-in size that fits: the program's default.
const AUTO_FONT = TEXT_PARAMETERS.font.default;

// The code of an outline= word (the module's), null for the table's word of none.
function outlineCode(word) {
  return word === TEXT_PARAMETERS.outline.none ? null : signColourCode(word);
}

// The module's slot of the user's font= file; fallback= files take the next ones.
const MAIN_FONT_SLOT = 0;

// The chain's fonts (TextPanel.fallback: { size } or { slot, name }) as the module takes them.
function moduleFallback(fonts) {
  return fonts.map((f) => (f.size ? { size: f.size } : { file: f.slot }));
}

function signColourCss(code) {
  return `rgb(${code & 1 ? 255 : 0}, ${code & 2 ? 255 : 0}, ${code & 4 ? 255 : 0})`;
}

// The layout's codes (text::TTextAlign, TTextVerticalAlign) are the places of the
// program's words here; TextPanel checks them against the table and the module.
const LAYOUT_CODES = { align: ['left', 'centre', 'right'], valign: ['top', 'middle', 'bottom'] };

// A message the page's thread lays out and draws itself, in the keystroke's own task:
// the worker's answer would come a few milliseconds later, and often after the browser
// has begun its next frame, which the answer then waits for. Only short messages in the
// built-in fonts, whose layout takes about a millisecond here; a user's font, whose
// reading may take long, stays in the worker. Its preview at most the sign at the
// largest scale (more takes the worker).
const QUICK_MESSAGE_LENGTH = 512;

window.zeltraTextTimings = [];

class TextPanel {
  constructor({ limits, scale }) {
    this.limits = limits.text;
    this.scale = scale;
    // The colours the program draws with when given none.
    this.defaults = {
      colour: signColourCode(TEXT_PARAMETERS.colour.default),
      background: signColourCode(TEXT_PARAMETERS.background.default),
    };
    this.quickPixels = SIGN.columns * SIGN.rows * limits.maxScale * limits.maxScale;
    this.modules = new TextModules(() => this.warmUpSettings(), scale);
    this.fontsReady = false;
    // The user's font ({ name }), the colour for colour=, the last layout (and the host
    // that holds it, for the downloads).
    this.userFont = null;
    // fallback=: the further fonts, in order, and the slot the next file takes.
    this.fallback = [];
    this.nextSlot = MAIN_FONT_SLOT + 1;
    // The names the message's pictures are kept by ({img=NAME}).
    this.pictureNames = new Set();
    this.colour = this.defaults.colour;
    this.result = null;
    this.preview = new LedPreview('text-preview', 'text-preview-note', limits.rowsPerGroup);
    // Each input asks for a redraw; the worker lays out one message at a time, inputs that
    // come meanwhile make one layout of the box as it is then, and an answer that an
    // input has overtaken is not drawn.
    this.runs = new Latest((covered, stale) => this.run(covered, stale));
    // When the inputs not yet drawn came, for the timings.
    this.inputTimes = [];
    this.checkModuleCodes();
    this.offerChoices();
    this.listen();
    $('text-bmp-name').textContent = TEXT_FILES.bmp;
    $('text-csv-name').textContent = TEXT_FILES.csv;
    $('text-message').disabled = false;
    $('text-controls').disabled = false;
  }

  get busy() {
    return this.runs.busy;
  }

  // The module's codes against the table: the layout's words and the colours' defaults.
  checkModuleCodes() {
    const t = this.limits;
    for (const [name, code] of [['align', t.defaultAlign], ['valign', t.defaultValign]]) {
      const words = LAYOUT_CODES[name];
      const table = TEXT_PARAMETERS[name];
      if (words.length !== table.words.length || !table.words.every((w) => words.includes(w)) ||
          words[code] !== table.default) {
        console.warn(`the page's ${name} words differ from img_zeltra_text's`);
      }
    }
    for (const [name, code] of [['colour', t.defaultColour], ['background', t.defaultBackground]]) {
      if (code !== this.defaults[name]) {
        console.warn(`the module's default ${name} differs from img_zeltra_text's`);
      }
    }
  }

  warmUpSettings() {
    const t = this.limits;
    return {
      font: AUTO_FONT, colour: this.defaults.colour, background: this.defaults.background, align: t.defaultAlign,
      valign: t.defaultValign, spacing: TEXT_PARAMETERS.spacing.default, leading: TEXT_PARAMETERS.leading.default,
      wrap: false, missingBox: false, width: t.defaultWidth, height: t.defaultHeight,
      face: TEXT_PARAMETERS.face.default, dots: TEXT_PARAMETERS.dots.default, fallback: [],
      scale: TEXT_PARAMETERS.scale.default, outline: outlineCode(TEXT_PARAMETERS.outline.default),
    };
  }

  // The panel's result, still hidden, made ready for its first showing while the fonts
  // unpack: its canvas sized for the sign at the scale chosen and given its pixels once
  // (a canvas's first drawing sets up its memory), and its words laid out once, out of
  // sight and put back in the same task (the browser finds their fonts then). Both would
  // otherwise fall on the first keystrokes. The first preview of that size covers every
  // pixel; nothing of this is ever painted.
  warmResult() {
    const parts = [$('text-result'), $('text-files')];
    // Only a canvas never drawn (no context yet).
    if (!parts[0].hidden || this.preview.canvas.dataset.context !== undefined) return;
    const t = this.limits;
    const scale = this.scale.value;
    const canvas = this.preview.canvasFor('2d');
    canvas.width = t.defaultWidth * scale;
    canvas.height = t.defaultHeight * scale;
    canvas.getContext('2d', { alpha: false }).putImageData(new ImageData(1, 1), 0, 0);
    const words = [$('text-picture-size'), $('text-font-used')];
    const command = $('text-command');
    const kept = { words: words.map((e) => e.textContent), command: command.value };
    const settings = this.warmUpSettings();
    words[0].textContent = `${t.defaultWidth} x ${t.defaultHeight}`;
    words[1].textContent = this.fontName({ fontSize: t.defaultHeight }, settings);
    command.value = this.command(WARM_UP_MESSAGES.join('\n'), settings);
    for (const part of parts) {
      const style = part.getAttribute('style');
      part.style.visibility = 'hidden';
      part.style.position = 'absolute';
      part.hidden = false;
      void part.offsetHeight;
      part.hidden = true;
      if (style === null) part.removeAttribute('style');
      else part.setAttribute('style', style);
    }
    words.forEach((e, k) => { e.textContent = kept.words[k]; });
    command.value = kept.command;
  }

  // The panel's first use: the module and the fonts come in, then the message is drawn.
  async start() {
    if (this.modules.fonts || document.documentElement.dataset.ready !== 'true') return;
    $('text-status').textContent = 'フォントを準備中… / Unpacking the fonts…';
    const fonts = this.fonts();
    this.warmResult();
    await fonts;
    $('text-status').textContent = '';
    this.redraw();
  }

  async fonts() {
    const result = await this.modules.builtinFonts();
    this.fontsReady = result.ok;
    if (!result.ok) showReport($('text-error'), result);
    return result;
  }

  number(id, min, max) {
    const input = $(id);
    const value = Number(input.value);
    const ok = input.value.trim() !== '' && Number.isInteger(value) && value >= min && value <= max;
    setInvalid(input, !ok);
    return ok ? value : null;
  }

  // face= and dots= (an empty box: no dots=), or null (marked wrong) where not the program's.
  fontChoice() {
    const { face: f, dots: d } = TEXT_PARAMETERS;
    const face = this.number('text-face', f.min, f.max);
    const noDots = $('text-dots').value.trim() === '';
    const dots = noDots ? d.default : this.number('text-dots', d.min, d.max);
    if (noDots) setInvalid($('text-dots'), false);
    const ok = face !== null && (noDots || dots !== null);
    $('text-font-rule').classList.toggle('wrong', !ok);
    return ok ? { face, dots } : null;
  }

  // The settings as the module takes them (with the words of align and valign too), or
  // null (and the reason shown) when a number is not one the program takes.
  settings() {
    const t = this.limits;
    const sizeKind = $('text-size').value;
    const width = sizeKind === 'text' ? 0 : this.number('text-width', 1, 1 << 30);
    const heightValue = this.number('text-height', t.heightStep, 1 << 30);
    const height = heightValue !== null && heightValue % t.heightStep === 0 ? heightValue : null;
    setInvalid($('text-height'), height === null);
    const spacing = this.number('text-spacing', TEXT_PARAMETERS.spacing.min, TEXT_PARAMETERS.spacing.max);
    const leading = this.number('text-leading', TEXT_PARAMETERS.leading.min, TEXT_PARAMETERS.leading.max);
    const sizeOk = width !== null && height !== null;
    $('text-size-rule').classList.toggle('wrong', !sizeOk);
    const choice = this.fontChoice();
    this.rule = $(choice ? 'text-size-rule' : 'text-font-rule').textContent;
    if (!sizeOk || spacing === null || leading === null || !choice) return null;
    const font = $('text-font').value;
    const alignWord = $('text-align').value;
    const valignWord = $('text-valign').value;
    return {
      font: font === AUTO_FONT || font === 'file' ? font : Number(font),
      colour: this.colour,
      background: Number($('text-background').value),
      align: LAYOUT_CODES.align.indexOf(alignWord),
      valign: LAYOUT_CODES.valign.indexOf(valignWord),
      alignWord,
      valignWord,
      spacing,
      leading,
      wrap: $('text-wrap').checked,
      missingBox: $('text-missing-box').checked,
      width,
      height,
      ...choice,
      fallback: moduleFallback(this.fallback),
      scale: Number($('text-scale').value),
      outline: outlineCode($('text-outline').value),
    };
  }

  // The program's command line for `settings` (the module's, as the warm-up's too).
  command(message, settings) {
    const words = { alignWord: LAYOUT_CODES.align[settings.align], valignWord: LAYOUT_CODES.valign[settings.valign] };
    const fallback = this.fallback.map((f) => f.size ?? f.name);
    return textCommand(message, { ...settings, ...words, fallbackWords: fallback }, this.userFont?.name);
  }

  // The characters the font lacks: listed as the program lists them, and marked in the
  // box on a layer behind it that holds the same text.
  showMissing(message, result) {
    const missing = new Set(result.missingChars ? [...result.missingChars] : []);
    setHidden($('text-missing'), missing.size === 0);
    setText($('text-missing-list'), result.missingText ?? '');
    const marks = $('text-marks');
    if (missing.size === 0) {
      if (marks.firstChild) marks.replaceChildren();
      return;
    }
    marks.replaceChildren();
    let run = '';
    for (const ch of message) {
      if (missing.has(ch)) {
        if (run) marks.append(run);
        run = '';
        const mark = document.createElement('mark');
        mark.textContent = ch;
        marks.append(mark);
      } else {
        run += ch;
      }
    }
    // A last line break takes a line of its own in the box: so on the layer too.
    marks.append(`${run}\u200b`);
    marks.scrollTop = $('text-message').scrollTop;
  }

  fontName(result, settings) {
    if (settings.font === 'file') return this.userFont ? this.userFont.name : '';
    const auto = settings.font === AUTO_FONT;
    const size = auto ? result.fontSize : settings.font;
    return auto ? `自動: ${size} ドット / ${AUTO_FONT}: ${size} dots` : `${size} ドット / ${size} dots`;
  }

  quickHost(message, settings) {
    const quick = this.modules.quick;
    // The pictures put into messages are kept by the worker's module alone.
    if (!quick || settings.font === 'file' || settings.fallback.some((f) => 'file' in f) ||
        message.length > QUICK_MESSAGE_LENGTH || this.pictureNames.size > 0) return null;
    return quick;
  }

  // Lays the message out and draws it: at every input of the panel. Each call counts in
  // the panel's data-draws once its message is drawn, and data-state says how it ended:
  // done, error, or nothing to draw (an empty box, which the program refuses too, or a
  // setting not yet right).
  redraw() {
    if (!this.fontsReady) return Promise.resolve(false);
    this.inputTimes.push(performance.now());
    return this.runs.request();
  }

  showResult(hidden) {
    setHidden($('text-result'), hidden);
    setHidden($('text-files'), hidden);
  }

  async run(covered, stale) {
    const section = $('text');
    // From the earliest input this run answers.
    const start = this.inputTimes[0] ?? performance.now();
    this.inputTimes.length = 0;
    const counted = () => {
      section.dataset.draws = String(Number(section.dataset.draws) + covered);
    };
    const settings = this.settings();
    const message = $('text-message').value;
    let waiting = '';
    if (!settings) {
      waiting = this.rule;
    } else if (settings.font === 'file' && !this.userFont) {
      waiting = 'フォントファイルを選んでください。 / Choose a font file.';
    } else if (message === '') {
      waiting = 'メッセージを入力してください。 / Type a message.';
    }
    if (waiting) {
      setText($('text-status'), waiting);
      this.showResult(true);
      setHidden($('text-error'), true);
      this.result = null;
      this.showMissing(message, {});
      section.dataset.state = 'waiting';
      counted();
      return false;
    }
    const scale = this.scale.value;
    const asked = performance.now();
    let from = this.quickHost(message, settings);
    let answer = null;
    if (from) {
      try {
        answer = await from.call('drawText', [message, settings, scale, this.quickPixels]);
      } catch (failure) {
        this.modules.dropQuick(failure);
      }
    }
    if (!answer || answer.tooLarge) {
      from = this.modules.engine;
      answer = await from.call('drawText', [message, settings, scale]);
    }
    const { result, preview } = answer;
    const laidOut = performance.now();
    if (stale()) return Latest.STALE;
    this.result = result.ok ? { settings, message, from } : null;
    this.showMissing(message, result);
    setText($('text-status'), '');
    if (!result.ok) {
      showReport($('text-error'), result);
      this.showResult(true);
      section.dataset.state = 'error';
      counted();
      return false;
    }
    setHidden($('text-error'), true);
    setText($('text-picture-size'), `${result.width} x ${result.height}`);
    setText($('text-font-used'), this.fontName(result, settings));
    const command = this.command(message, settings);
    if ($('text-command').value !== command) $('text-command').value = command;
    this.showResult(false);
    this.preview.supersede();
    this.preview.show(preview, scale, TEXT_FILES.bmp, from);
    const drawn = performance.now();
    window.zeltraTextTimings.push({ layoutMs: laidOut - asked, previewMs: drawn - laidOut, ms: drawn - start,
      worker: result.steps, quick: from === this.modules.quick });
    section.dataset.state = 'done';
    counted();
    return true;
  }

  // A picture file for the message: kept by the worker's module under its name (a `}`
  // would end the markup, so it becomes `_`), and `{img=NAME}` put in at the cursor, as
  // one edit the browser can undo.
  async insertPicture(file) {
    const name = file.name.replaceAll('}', '_');
    const box = $('text-message');
    const { selectionStart: from, selectionEnd: to } = box;
    await this.fonts();
    await this.modules.engine.call('keepPictureFile', [file, name]);
    this.pictureNames.add(name);
    setText($('text-picture-names'), [...this.pictureNames].join(', '));
    const markup = `{img=${name}}`;
    box.focus();
    box.setSelectionRange(from, to);
    if (!document.execCommand('insertText', false, markup)) box.setRangeText(markup, from, to, 'end');
    this.redraw();
  }

  // `{name}` before the selection and `{/}` after it, as one edit the browser can undo.
  colourSelection(code) {
    const box = $('text-message');
    const { selectionStart: from, selectionEnd: to } = box;
    if (from === to) return;
    const open = `{${SIGN_COLOURS[code][0]}}`;
    const close = '{/}';
    box.focus();
    box.setSelectionRange(from, to);
    const inner = box.value.slice(from, to);
    if (!document.execCommand('insertText', false, `${open}${inner}${close}`)) {
      box.setRangeText(`${open}${inner}${close}`, from, to, 'end');
    }
    box.setSelectionRange(from + open.length, to + open.length);
    this.redraw();
  }

  setColour(code) {
    this.colour = code;
    for (const swatch of $('text-colour').children) {
      swatch.setAttribute('aria-checked', String(Number(swatch.dataset.colour) === code));
    }
    this.redraw();
  }

  // A font file's refusal (reading it, not drawing): the program's report, no picture.
  refuseFont(result) {
    showReport($('text-error'), result);
    this.showResult(true);
    $('text').dataset.state = 'error';
    $('text').dataset.draws = String(Number($('text').dataset.draws) + 1);
  }

  // A user's font file handed to the module's `slot`: a .pcf.gz (or any gzip file)
  // unpacked by the browser first (in the worker), then read for the panel's settings
  // as they would be with it (`withFile`). The module keeps a font file that it could
  // not read so (result.kept): another face or size may read it.
  async keepFontFile(slot, file, withFile) {
    await this.fonts();
    const settings = this.settings();
    return this.modules.engine.call('keepFontFile', [slot, file, file.name, settings && withFile(settings)]);
  }

  // The font= file.
  async loadFontFile(file) {
    this.userFont = null;
    $('text-font-name').textContent = file.name;
    const result = await this.keepFontFile(MAIN_FONT_SLOT, file, (settings) => ({ ...settings, font: 'file' }));
    $('text-font').value = 'file';
    if (result.kept) this.userFont = { name: file.name };
    else $('text-font-name').textContent = '';
    if (!result.ok) {
      this.refuseFont(result);
      return;
    }
    this.redraw();
  }

  // A fallback= file, after the chain's fonts.
  async addFallbackFile(file) {
    const entry = { slot: this.nextSlot++, name: file.name };
    const chain = [...this.fallback, entry];
    const result = await this.keepFontFile(entry.slot, file,
      (settings) => ({ ...settings, fallback: moduleFallback(chain) }));
    if (result.kept) this.setFallback(chain);
    if (!result.ok) {
      this.refuseFont(result);
      return;
    }
    this.redraw();
  }

  // The chain's list shown, each font with its button that takes it out.
  setFallback(fonts) {
    this.fallback = fonts;
    const list = $('text-fallback-list');
    list.replaceChildren(...fonts.map((font, k) => {
      const item = document.createElement('li');
      const name = font.size ? `${font.size} ドット / ${font.size} dots` : font.name;
      const remove = document.createElement('button');
      remove.type = 'button';
      remove.textContent = '×';
      remove.setAttribute('aria-label', `${name} を外す / Remove ${name}`);
      remove.addEventListener('click', () => this.removeFallback(font));
      item.append(`${k + 1}. ${name}`, remove);
      return item;
    }));
  }

  removeFallback(font) {
    this.setFallback(this.fallback.filter((f) => f !== font));
    // The worker answers in order: the file is gone before the next layout.
    if (font.slot) this.modules.engine.call('forgetFontFile', [font.slot]);
    this.redraw();
  }

  onFallbackAdd() {
    const chosen = $('text-fallback-add').value;
    $('text-fallback-add').value = '';
    if (chosen === 'file') {
      $('text-fallback-file').click();
    } else if (chosen !== '') {
      this.setFallback([...this.fallback, { size: Number(chosen) }]);
      this.redraw();
    }
  }

  onSize() {
    const t = this.limits;
    const kind = $('text-size').value;
    if (kind === 'preset') {
      $('text-width').value = String(t.defaultWidth);
      $('text-height').value = String(t.defaultHeight);
    } else if (kind === 'text') {
      $('text-width').value = '0';
    } else if ($('text-width').value === '0') {
      $('text-width').value = String(t.defaultWidth);
    }
    $('text-width').disabled = kind === 'text';
    this.redraw();
  }

  onSide() {
    const t = this.limits;
    if ($('text-size').value === 'preset' &&
        (Number($('text-width').value) !== t.defaultWidth || Number($('text-height').value) !== t.defaultHeight)) {
      $('text-size').value = 'custom';
    }
    this.redraw();
  }

  offerChoices() {
    const t = this.limits;
    const labelled = (name) => LAYOUT_CODES[name].map((word) => [word, TEXT_PARAMETERS[name].labels[word] ?? word]);
    fillSelect($('text-font'), [
      [AUTO_FONT, `自動 (入る最大の大きさ) / ${AUTO_FONT}, the largest that fits`],
      ...t.fontSizes.map((size) => [size, `${size} ドット / ${size} dots`]),
      ['file', 'フォントファイル / a font file'],
    ], AUTO_FONT);
    fillSelect($('text-background'), SIGN_COLOURS.map(([name, label], code) => [code, `${label} / ${name}`]),
      this.defaults.background);
    fillSelect($('text-fallback-add'), [
      ['', '追加… / Add…'],
      ...t.fontSizes.map((size) => [size, `${size} ドット / ${size} dots`]),
      ['file', 'フォントファイル… / a font file…'],
    ], '');
    const { scale, outline, face, dots } = TEXT_PARAMETERS;
    const scales = Array.from({ length: scale.max - scale.min + 1 }, (_, k) => scale.min + k);
    fillSelect($('text-scale'), scales.map((n) => [n, n === 1 ? `${n} 倍 (そのまま) / x${n}` : `${n} 倍 / x${n}`]),
      scale.default);
    fillSelect($('text-outline'), [[outline.none, `なし / ${outline.none}`], ...SIGN_COLOURS.map(([name, label]) =>
      [name, `${label} / ${name}`])], outline.default);
    Object.assign($('text-face'), { min: String(face.min), max: String(face.max), step: '1', value: String(face.default) });
    Object.assign($('text-dots'), { min: String(dots.min), max: String(dots.max), step: '1', value: '',
      placeholder: 'なし' });
    $('text-font-rule').textContent = `大きさ ${dots.min}〜${dots.max} (空: 指定なし)、フェイス ${face.min}〜${face.max} / ` +
      `dots ${dots.min} to ${dots.max} (empty: none), face ${face.min} to ${face.max}`;
    fillSelect($('text-align'), labelled('align'), TEXT_PARAMETERS.align.default);
    fillSelect($('text-valign'), labelled('valign'), TEXT_PARAMETERS.valign.default);
    fillSelect($('text-size'), [
      ['preset', `${t.defaultWidth} x ${t.defaultHeight}`],
      ['custom', '幅 x 高さ / W x H'],
      ['text', '文字に合わせた幅 (幅 0) / as wide as the text (width 0)'],
    ], 'preset');
    Object.assign($('text-width'), { min: '1', step: '1', value: String(t.defaultWidth) });
    Object.assign($('text-height'), { min: String(t.heightStep), step: String(t.heightStep), value: String(t.defaultHeight) });
    for (const [id, name] of [['text-spacing', 'spacing'], ['text-leading', 'leading']]) {
      const p = TEXT_PARAMETERS[name];
      Object.assign($(id), { min: String(p.min), max: String(p.max), step: '1', value: String(p.default) });
    }
    $('text-size-rule').textContent =
      `高さは ${t.heightStep} の倍数 / the height a multiple of ${t.heightStep}`;
    for (const [holder, role] of [['text-colour', 'radio'], ['text-mark', null]]) {
      SIGN_COLOURS.forEach(([name, label], code) => {
        const swatch = document.createElement('button');
        swatch.type = 'button';
        swatch.className = 'swatch';
        swatch.dataset.colour = String(code);
        swatch.style.setProperty('--swatch', signColourCss(code));
        swatch.title = `${label} / ${name}`;
        swatch.setAttribute('aria-label', role ? `${label} / ${name}` : `選んだ部分を${label}に / Colour the selection ${name}`);
        if (role) {
          swatch.setAttribute('role', 'radio');
          swatch.setAttribute('aria-checked', String(code === this.defaults.colour));
          swatch.addEventListener('click', () => this.setColour(code));
        } else {
          // The selection stays in the box while the button is pressed.
          swatch.addEventListener('mousedown', (event) => event.preventDefault());
          swatch.addEventListener('click', () => this.colourSelection(code));
        }
        $(holder).appendChild(swatch);
      });
    }
  }

  listen() {
    const section = $('text');
    const start = () => this.start();
    const redraw = () => this.redraw();
    section.addEventListener('focusin', start);
    section.addEventListener('pointerdown', start);
    const box = $('text-message');
    box.addEventListener('input', redraw);
    box.addEventListener('scroll', () => { $('text-marks').scrollTop = box.scrollTop; });
    for (const id of ['text-background', 'text-align', 'text-valign', 'text-wrap', 'text-missing-box', 'text-scale',
      'text-outline']) {
      $(id).addEventListener('change', redraw);
    }
    for (const id of ['text-spacing', 'text-leading', 'text-dots', 'text-face']) $(id).addEventListener('input', redraw);
    $('text-picture').addEventListener('click', () => $('text-picture-file').click());
    $('text-picture-file').addEventListener('change', () => {
      const file = $('text-picture-file').files[0];
      $('text-picture-file').value = '';
      if (file) this.insertPicture(file);
    });
    $('text-fallback-add').addEventListener('change', () => this.onFallbackAdd());
    $('text-fallback-file').addEventListener('change', () => {
      const file = $('text-fallback-file').files[0];
      $('text-fallback-file').value = '';
      if (file) this.addFallbackFile(file);
    });
    $('text-width').addEventListener('input', () => this.onSide());
    $('text-height').addEventListener('input', () => this.onSide());
    $('text-size').addEventListener('change', () => this.onSize());
    $('text-font').addEventListener('change', () => {
      if ($('text-font').value === 'file' && !this.userFont) $('text-font-file').click();
      this.redraw();
    });
    $('text-font-file').addEventListener('change', () => {
      const file = $('text-font-file').files[0];
      $('text-font-file').value = '';
      if (file) this.loadFontFile(file);
    });
    $('text-download-bmp').addEventListener('click', async () => {
      if (!this.result) return;
      const { result, bytes } = await this.result.from.call('textBmp');
      if (result.ok) downloadBytes(bytes, TEXT_FILES.bmp, 'image/bmp');
      else showReport($('text-error'), result);
    });
    $('text-download-csv').addEventListener('click', async () => {
      if (!this.result) return;
      const { result, text } = await this.result.from.call('textCsv');
      if (result.ok) downloadBytes(text, TEXT_FILES.csv, 'text/csv');
      else showReport($('text-error'), result);
    });
  }

  rescale() {
    if (this.result) this.redraw();
  }
}
