'use strict';
// The display data panel: the checker's verdict and the preview.
class CheckPanel {
  constructor({ engine, limits, scale }) {
    this.engine = engine;
    this.scale = scale;
    // The name of the file shown.
    this.name = null;
    this.preview = new LedPreview('csv-preview', 'csv-preview-note', limits.rowsPerGroup);
    this.files = new FilePanel('csv', {
      onFile: (file) => this.load(file),
      doneText: (name, ms) => `${name} は正しい表示データです (${Math.round(ms)} ms) / ${name} holds valid display data`,
    });
  }

  async load(file) {
    this.name = null;
    const result = await this.engine.call('loadDisplayData', [file]);
    if (!result.ok) {
      showReport($('csv-error'), result);
      return false;
    }
    this.name = file.name;
    $('csv-name').textContent = file.name;
    $('csv-lines').textContent = String(result.lines);
    $('csv-values').textContent = String(result.valuesPerLine);
    $('csv-size').textContent = `${result.lines} x ${result.height}`;
    $('csv-result').hidden = false;
    await this.preview.draw(this.engine, 'displayData', this.scale.value, file.name);
    return true;
  }

  async rescale(scale) {
    if (this.name) await this.preview.draw(this.engine, 'displayData', scale, this.name);
  }
}
