'use strict';
// The browser's own drawings of the pictures given (browserPicture, web/worker/pictures.js),
// made in a worker of their own beside the modules' work, started on first use.

// A picture the worker made (an ImageBitmap), shown by the canvas as it is: however
// large, the main thread neither copies nor draws its pixels.
function showPicture(canvas, picture, width, height) {
  canvas.width = width;
  canvas.height = height;
  canvas.getContext('bitmaprenderer').transferFromImageBitmap(picture);
  return canvas;
}

class BrowserPictures {
  // A browser's picture is shown at most this large: the browser copies a canvas's whole
  // picture whenever it shows it anew (about 10 ms a megapixel here), and no task of the
  // page's thread may take long. The side is the widest canvas Chromium and Firefox take.
  static PIXELS = 1 << 20;
  static SIDE = 32767;

  constructor() {
    this.engine = null;
  }

  // The top-left part of a width x height picture that the BMP panel shows, pixel for pixel.
  static shownPart(width, height) {
    const across = Math.min(width, BrowserPictures.SIDE);
    return { width: across, height: Math.min(height, Math.max(1, Math.floor(BrowserPictures.PIXELS / across))) };
  }

  get pending() {
    return this.engine ? this.engine.pending : 0;
  }

  // The drawing of `file` (`crop`: its top-left part, else the whole, scaled down when
  // large) into `canvas`. Resolves to the worker's answer, or to null when the browser
  // cannot open the file (`cannot` says so) or the panel has had another file since
  // (`current` says no more).
  async show(canvas, cannot, file, crop, current) {
    canvas.width = 0;
    cannot.hidden = true;
    this.engine ??= makeEngine();
    const answer = await this.engine.call('browserPicture',
      [file, { crop, maxPixels: BrowserPictures.PIXELS, maxSide: BrowserPictures.SIDE }]);
    if (!current()) {
      answer?.picture.close();
      return null;
    }
    if (!answer) {
      cannot.hidden = false;
      return null;
    }
    showPicture(canvas, answer.picture, answer.shownWidth, answer.shownHeight);
    return answer;
  }
}
