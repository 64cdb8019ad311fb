'use strict';
// What a panel of files has: a file input, a drop zone, its status, its report and its
// result. `onFile(file)` deals with a file and resolves to whether it went well;
// `doneText(name, ms)` says so; `steps()`, if given, where the time went.

// Timings of the last loads, for the benchmark: milliseconds from the file handed to the
// worker (which reads it) to the preview drawn.
window.zeltraTimings = [];

class FilePanel {
  constructor(prefix, { onFile, doneText, steps = () => undefined }) {
    this.section = $(prefix);
    this.input = $(`${prefix}-file`);
    this.drop = $(`${prefix}-drop`);
    this.status = $(`${prefix}-status`);
    this.error = $(`${prefix}-error`);
    this.result = $(`${prefix}-result`);
    this.onFile = onFile;
    this.doneText = doneText;
    this.steps = steps;
    this.input.addEventListener('change', () => {
      const file = this.input.files[0];
      // Emptied, so that choosing the same file again (edited since) reads it again;
      // the panel shows the name.
      this.input.value = '';
      if (file) this.load(file);
    });
    this.drop.addEventListener('dragover', (event) => {
      event.preventDefault();
      event.dataTransfer.dropEffect = 'copy';
      this.drop.classList.add('over');
    });
    this.drop.addEventListener('dragleave', () => this.drop.classList.remove('over'));
    this.drop.addEventListener('drop', (event) => {
      event.preventDefault();
      this.drop.classList.remove('over');
      const files = event.dataTransfer.files;
      if (files.length > 0) this.load(files[0]);
    });
    this.input.disabled = false;
  }

  async load(file) {
    this.section.dataset.state = 'busy';
    this.status.textContent = `${file.name} を読み込み中… / Reading ${file.name}…`;
    this.error.hidden = true;
    this.result.hidden = true;
    try {
      // The worker reads the file: the main thread never holds its bytes.
      const size = file.size;
      const start = performance.now();
      const ok = await this.onFile(file);
      const elapsed = performance.now() - start;
      window.zeltraTimings.push({ panel: this.section.id, name: file.name, size, ms: elapsed, steps: this.steps() });
      this.section.dataset.state = ok ? 'done' : 'error';
      this.status.textContent = ok ? this.doneText(file.name, elapsed) : file.name;
    } catch (failure) {
      // Only a fault of the page itself lands here; the tools' errors come back as results.
      this.section.dataset.state = 'error';
      this.status.textContent = `${file.name}: ${failure}`;
    }
    this.section.dataset.loads = String(Number(this.section.dataset.loads) + 1);
  }
}
