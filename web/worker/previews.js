'use strict';
// The LED previews a host renders: a slot's preview whole into a picture of its own (an
// ImageBitmap, which goes to the page without a copy and which the page's canvas shows
// as it is), or the text panel's as RGBA strips into buffers that come back to be
// filled again.
class PreviewRenderer {
  // Rows of a preview rendered at a time: a few megabytes, so that the module's memory
  // stays small however large the canvas.
  static STRIP_BYTES = 4 << 20;
  // A text preview of more pixels than this comes as a picture too: the page's thread would
  // take longer to put in its strips (some 7 ms a megapixel here) than the worker to draw it.
  static TEXT_STRIP_PIXELS = 1 << 21;
  // A new picture for every keystroke costs more than its pixels (the system hands out
  // fresh memory page by page): the strips' buffers kept to be filled again, this many bytes.
  static SPARE_BYTES = 4 * PreviewRenderer.STRIP_BYTES;

  constructor(link) {
    this.link = link;
    this.spares = [];
  }

  // The preview of a slot at a scale: its description and the picture, or the strips.
  render(slot, scale) {
    const module = this.link.module;
    const info = module.startPreview(module.Slot[slot], scale);
    if (!info.ok || info.width === 0 || info.height === 0) {
      return slot === 'text' ? { info, strips: null } : { info, picture: null };
    }
    if (slot === 'text' && info.width * info.height <= PreviewRenderer.TEXT_STRIP_PIXELS) return this.strips(info);
    const canvas = new OffscreenCanvas(info.width, info.height);
    const context = canvas.getContext('2d', { alpha: false });
    this.renderRows(info, (y, view, rows) => {
      const pixels = new Uint8ClampedArray(view.buffer, view.byteOffset, view.length);
      context.putImageData(new ImageData(pixels, info.width, rows), 0, y);
    });
    return { info, picture: canvas.transferToImageBitmap() };
  }

  // A started preview's rows, rendered a strip at a time and each handed to
  // `put(y, view, rows)`: `view` lies in the module's memory, good until the next strip.
  // The preview is ended, and its time told in info.steps.
  renderRows(info, put) {
    const module = this.link.module;
    const start = performance.now();
    const rowBytes = info.width * 4;
    const stripRows = Math.max(1, Math.floor(PreviewRenderer.STRIP_BYTES / rowBytes));
    try {
      for (let y = 0; y < info.height; y += stripRows) {
        const view = module.previewRows(y, stripRows);
        put(y, view, view.length / rowBytes);
      }
    } finally {
      module.endPreview();
    }
    info.steps = { render: performance.now() - start };
  }

  // Buffers to fill again, the newest first, as many as SPARE_BYTES hold.
  keepSpares(buffers) {
    let kept = 0;
    this.spares = buffers.concat(this.spares).filter((buffer) => (kept += buffer.byteLength) <= PreviewRenderer.SPARE_BYTES);
  }

  spareBuffer(bytes) {
    const k = this.spares.findIndex((buffer) => buffer.byteLength >= bytes && buffer.byteLength <= 2 * bytes);
    return k < 0 ? new ArrayBuffer(bytes) : this.spares.splice(k, 1)[0];
  }

  strips(info) {
    const strips = [];
    this.renderRows(info, (y, view, rows) => {
      const pixels = this.spareBuffer(view.length);
      new Uint8Array(pixels, 0, view.length).set(view);
      strips.push({ y, rows, pixels });
    });
    return { info, strips };
  }
}
