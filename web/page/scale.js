'use strict';
// The LED previews' scale, one choice for every panel (#scale): by default the largest
// at which the sign's columns fit a panel's width, followed as the window changes until
// the user chooses one. The larger ones stay offered; their previews scroll inside
// themselves (LedPreview).
class ScaleChoice {
  // `limits`: the module's (minScale, maxScale); `panel`: an element as wide as a panel;
  // `onChange(scale)`: each previews drawn again.
  constructor(select, limits, panel, onChange) {
    this.select = select;
    this.limits = limits;
    this.panel = panel;
    this.onChange = onChange;
    this.chosen = false;
    for (let s = limits.minScale; s <= limits.maxScale; ++s) {
      const option = document.createElement('option');
      option.value = String(s);
      select.appendChild(option);
    }
    this.follow();
    select.disabled = false;
    select.addEventListener('change', () => {
      this.chosen = true;
      onChange(this.value);
    });
    // The page is laid out (and shown) after its start, and a window may change its width.
    new ResizeObserver(() => {
      const was = this.value;
      this.follow();
      if (this.value !== was) onChange(this.value);
    }).observe(panel);
  }

  get value() {
    return Number(this.select.value);
  }

  // The largest scale whose sign fits the panel's width, at least the smallest.
  fitting() {
    const panel = getComputedStyle(this.panel);
    const board = getComputedStyle(document.querySelector('.board'));
    const room = this.panel.clientWidth - parseFloat(panel.paddingLeft) - parseFloat(panel.paddingRight) -
      parseFloat(board.paddingLeft) - parseFloat(board.paddingRight);
    return Math.max(this.limits.minScale, Math.min(this.limits.maxScale, Math.floor(room / SIGN.columns)));
  }

  // The options' words, the fitting one said; the choice moved to it unless the user chose.
  follow() {
    const fitting = this.fitting();
    for (const option of this.select.options) {
      const s = Number(option.value);
      setText(option, s === fitting ? `${s} x ${s} (幅に合う / fits the width)` : `${s} x ${s}`);
    }
    if (!this.chosen) this.select.value = String(fitting);
  }
}
