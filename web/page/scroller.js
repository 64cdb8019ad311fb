'use strict';
// A preview wider than the sign plays as the sign would scroll it: the picture passes
// right to left through a window of the sign's columns, with a pause at each end.
// A frame copies the window's part of the preview already drawn (the hidden full
// canvas) onto the visible one; nothing is drawn again.
// For the tests and the benchmark: frames drawn, and those that came late (more than
// one and a half display frames after the one before), by canvas id.
window.zeltraScrollStats = {};

class Scroller {
  constructor(canvas) {
    this.full = canvas;
    this.view = document.createElement('canvas');
    this.view.id = `${canvas.id}-window`;
    this.view.setAttribute('role', 'img');
    this.view.hidden = true;
    canvas.after(this.view);
    this.controls = document.createElement('p');
    this.controls.className = 'scroll-controls';
    // (<\/ keeps the page's script whole: it lies inside a <script> element.)
    this.controls.hidden = true;
    const speedId = `${canvas.id}-speed`;
    const pauseId = `${canvas.id}-pause`;
    this.controls.innerHTML =
      `<button type="button" class="scroll-play" id="${canvas.id}-play" aria-pressed="true">一時停止 <span class="en">/ Pause<\/span></button>
      <label for="${speedId}">速さ (列/秒) <span class="en">/ Speed (columns a second)<\/span></label>
      <input type="number" id="${speedId}" min="1" max="2000" step="1" value="64">
      <label for="${pauseId}">端で止まる秒数 <span class="en">/ Pause at each end (s)<\/span></label>
      <input type="number" id="${pauseId}" min="0" max="60" step="0.5" value="1">`;
    canvas.closest('.board').after(this.controls);
    this.button = this.controls.querySelector('button');
    this.speedInput = this.controls.querySelector(`#${speedId}`);
    this.pauseInput = this.controls.querySelector(`#${pauseId}`);
    this.button.addEventListener('click', () => this.setPlaying(!this.playing));
    // A new speed or pause goes on from the column shown.
    const keepPlace = () => this.restartAt(this.column);
    this.speedInput.addEventListener('input', keepPlace);
    this.pauseInput.addEventListener('input', keepPlace);
    this.playing = true;
    this.columns = 0;
    this.column = 0;
    this.frame = null;
    this.stats = { frames: 0, late: 0, last: 0 };
    window.zeltraScrollStats[canvas.id] = this.stats;
  }

  speed() {
    const value = Number(this.speedInput.value);
    return Number.isFinite(value) && value >= 1 ? value : 1;
  }

  pauseMs() {
    const value = Number(this.pauseInput.value);
    return Number.isFinite(value) && value >= 0 ? value * 1000 : 0;
  }

  // After a preview is drawn: plays it when it is wider than the sign, else shows it whole.
  show(info, scale) {
    this.stop();
    const columns = info.ok && info.width > 0 ? info.cellsAcross : 0;
    if (columns <= SIGN.columns) {
      this.columns = 0;
      this.full.classList.remove('scrolled');
      this.view.hidden = true;
      this.controls.hidden = true;
      this.view.width = 0;
      return;
    }
    this.columns = columns;
    this.cell = info.width / columns;
    this.view.width = SIGN.columns * this.cell;
    this.view.height = info.height;
    this.view.setAttribute('aria-label',
      `${this.full.getAttribute('aria-label')}、${SIGN.columns} 列ずつ流れる / scrolling through ${SIGN.columns} columns`);
    this.context = this.view.getContext('2d', { alpha: false });
    this.full.classList.add('scrolled');
    this.view.hidden = false;
    this.controls.hidden = false;
    this.restartAt(0);
  }

  // The column at the window's left edge `elapsed` ms into a round: a pause, the
  // journey to the last window, a pause, and again from the start.
  columnAt(elapsed) {
    const travel = this.columns - SIGN.columns;
    const pause = this.pauseMs();
    const travelMs = (travel / this.speed()) * 1000;
    const t = elapsed % (2 * pause + travelMs);
    if (t < pause) return 0;
    if (t < pause + travelMs) return Math.min(travel, Math.floor(((t - pause) / 1000) * this.speed()));
    return travel;
  }

  // Plays on (or stays, when paused) from `column`.
  restartAt(column) {
    if (this.columns === 0) return;
    const travel = this.columns - SIGN.columns;
    const at = Math.min(column, travel);
    this.started = performance.now() - (at === 0 ? 0 : this.pauseMs() + (at / this.speed()) * 1000);
    this.draw(at);
    if (this.playing && this.frame === null) this.frame = requestAnimationFrame((now) => this.tick(now));
  }

  draw(column) {
    this.column = column;
    this.view.dataset.column = String(column);
    const width = SIGN.columns * this.cell;
    this.context.drawImage(this.full, column * this.cell, 0, width, this.view.height, 0, 0, width, this.view.height);
  }

  tick(now) {
    this.frame = null;
    if (!this.playing || this.columns === 0) return;
    this.draw(this.columnAt(Math.max(0, now - this.started)));
    const stats = this.stats;
    if (stats.last > 0 && now - stats.last > 25) ++stats.late;
    stats.last = now;
    ++stats.frames;
    this.frame = requestAnimationFrame((next) => this.tick(next));
  }

  stop() {
    if (this.frame !== null) cancelAnimationFrame(this.frame);
    this.frame = null;
    this.stats.last = 0;
  }

  setPlaying(playing) {
    this.playing = playing;
    this.button.setAttribute('aria-pressed', String(playing));
    this.button.innerHTML = playing ? '一時停止 <span class="en">/ Pause<\/span>' : '再生 <span class="en">/ Play<\/span>';
    if (playing) {
      this.restartAt(this.column);
    } else {
      this.stop();
    }
  }
}
