'use strict';
// A panel's LED preview: its canvas (and its scroller's window, for a preview wider than
// the sign), its note, and the sign that there is more of it than its board shows.

// A board wider or taller than its panel scrolls inside itself; its edges then say so:
// a shade at each edge with more beyond it, and a hint above it.
class BoardEdges {
  constructor(board) {
    this.board = board;
    this.frame = document.createElement('div');
    this.frame.className = 'board-frame';
    board.before(this.frame);
    this.frame.append(board);
    this.hint = document.createElement('p');
    this.hint.className = 'more-hint';
    this.hint.hidden = true;
    this.frame.before(this.hint);
    board.addEventListener('scroll', () => this.update(), { passive: true });
    new ResizeObserver(() => this.update()).observe(board);
    this.size = null;
  }

  // After a preview is drawn: its edges looked at again before the next frame when its size
  // changed (a keystroke's preview of the same size leaves them; reading the layout in
  // its own task would cost it a layout of its own).
  resized(size) {
    if (size === this.size) return;
    this.size = size;
    requestAnimationFrame(() => this.update());
  }

  update() {
    const b = this.board;
    const right = b.scrollLeft + b.clientWidth < b.scrollWidth - 1;
    const left = b.scrollLeft > 0;
    const down = b.scrollTop + b.clientHeight < b.scrollHeight - 1;
    const more = [right && 'right', left && 'left', down && 'down'].filter(Boolean).join(' ');
    if (this.frame.dataset.more !== more) this.frame.dataset.more = more;
    const hint = right ? '続きは右へ (スクロール) / More to the right: scroll →'
      : down ? '続きは下へ (スクロール) / More below: scroll ↓' : '';
    setText(this.hint, hint);
    setHidden(this.hint, hint === '');
  }
}

class LedPreview {
  // `label`: what the canvas's description calls the picture; `rowsPerGroup`: the
  // module's, for the note of a picture with too few rows.
  constructor(canvasId, noteId, rowsPerGroup) {
    this.canvas = $(canvasId);
    this.note = $(noteId);
    this.rowsPerGroup = rowsPerGroup;
    this.scroller = null;
    this.edges = new BoardEdges(this.canvas.closest('.board'));
    // A later preview of the canvas supersedes one still being made.
    this.runs = 0;
  }

  // The preview of a slot drawn by `host`; resolves to its description, or the error it
  // raised.
  async draw(host, slot, scale, label) {
    const run = ++this.runs;
    const answer = await host.call('preview', [slot, scale]);
    if (this.runs !== run) {
      answer.picture?.close();
      return answer.info;
    }
    return this.show(answer, scale, label, host);
  }

  // A preview rendered meanwhile by the panel itself: any still being drawn is too late.
  supersede() {
    ++this.runs;
  }

  // A canvas takes one kind of context for good ('2d' or 'bitmaprenderer'): the text
  // panel's preview, which comes as strips when small and as a picture when large, gets a
  // fresh canvas in its place (and in its scroller's) when the kind changes. Returns the
  // canvas to draw on.
  canvasFor(kind) {
    const canvas = this.canvas;
    const had = canvas.dataset.context;
    if (had === undefined || had === kind) {
      canvas.dataset.context = kind;
      return canvas;
    }
    const fresh = canvas.cloneNode(false);
    fresh.dataset.context = kind;
    canvas.replaceWith(fresh);
    this.canvas = fresh;
    if (this.scroller) this.scroller.full = fresh;
    return fresh;
  }

  // The text panel's preview, as RGBA strips: put into its canvas, the buffers given back.
  // The size is set only when it changes: setting it, even to the same, throws the canvas's
  // memory away, and the strips cover every pixel anyway.
  putStrips(strips, width, height, from) {
    const canvas = this.canvasFor('2d');
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    if (!strips) return;
    const context = canvas.getContext('2d', { alpha: false });
    for (const strip of strips) {
      const pixels = new Uint8ClampedArray(strip.pixels, 0, strip.rows * width * 4);
      context.putImageData(new ImageData(pixels, width, strip.rows), 0, strip.y);
    }
    from.giveBack(strips.map((strip) => strip.pixels));
  }

  // A preview rendered by `from`, into the canvas: a picture, or strips.
  show({ info, picture, strips }, scale, label, from) {
    const shown = (width, height) => {
      if (picture !== undefined) showPicture(this.canvasFor('bitmaprenderer'), picture, width, height);
      else this.putStrips(strips, width, height, from);
      this.scroller ??= new Scroller(this.canvas);
      this.scroller.show(info, scale);
      this.edges.resized(`${this.canvas.width}x${this.canvas.height}/${this.scroller.view.width}`);
      return info;
    };
    const note = this.note;
    if (!info.ok) {
      note.textContent = `${info.errorClass}: ${info.errorMessage}`;
      note.hidden = false;
      return shown(0, 0);
    }
    this.canvas.setAttribute('aria-label',
      `${label} の LED プレビュー、${info.pictureWidth} x ${info.pictureHeight} 画素、拡大率 ${scale} / ` +
      `LED preview of ${label}, ${info.pictureWidth} x ${info.pictureHeight} pixels, scale ${scale}`);
    if (info.width === 0 || info.height === 0) {
      const rows = this.rowsPerGroup;
      note.textContent = `表示する行がありません (${rows} 行未満)。 / Nothing to show: fewer than ${rows} rows.`;
      note.hidden = false;
      return shown(0, 0);
    }
    if (info.cropped) {
      note.textContent = partShownText(info.cellsAcross, info.cellsDown);
      note.hidden = false;
    } else {
      note.hidden = true;
    }
    return shown(info.width, info.height);
  }
}
