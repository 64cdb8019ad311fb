'use strict';
// The page's side: files in, results out, joined in order by web/make_page.cmake after
// the panels are read. The conversion, the checker and the LED drawing are the tools' own
// C++ code, run in workers (web/worker/, reached through engine.call in
// web/start/engine.js); nothing here interprets a file, and nothing here takes long: the
// workers' pictures come as ImageBitmaps, which the canvases show as they are. Each
// panel is set up with what it needs and keeps its own state.

// What every panel uses of the page: its elements, its frames, its words.
const $ = (id) => document.getElementById(id);

function nextFrame() {
  return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
}

// Resolves when the page's thread is idle, or after a second at most.
function nextIdle() {
  return new Promise((resolve) => {
    if (window.requestIdleCallback) requestIdleCallback(() => resolve(), { timeout: 1000 });
    else setTimeout(resolve, 50);
  });
}

// Words and marks written only when they change: at every keystroke the browser would
// otherwise lay out and paint again what stayed the same, in the frame that the
// keystroke's answer then waits for.
function setText(element, text) {
  if (element.textContent !== text) element.textContent = text;
}

function setHidden(element, hidden) {
  if (element.hidden !== hidden) element.hidden = hidden;
}

function setInvalid(input, invalid) {
  const value = String(invalid);
  if (input.getAttribute('aria-invalid') !== value) input.setAttribute('aria-invalid', value);
}

function showReport(box, result) {
  box.querySelector('.error-class').textContent = result.errorClass;
  box.querySelector('.error-message').textContent = result.errorMessage;
  box.hidden = false;
}

function partShownText(across, down) {
  return `大きいため、左上の ${across} x ${down} 画素だけを表示しています。 ` +
    `/ The picture is large: only its top-left ${across} x ${down} pixels are shown.`;
}

function downloadBytes(bytes, name, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  // The download has taken its copy by the time the link is gone for long.
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// Options of a <select>: [value, text] pairs, `chosen` selected.
function fillSelect(select, entries, chosen) {
  for (const [value, text] of entries) {
    const option = document.createElement('option');
    option.value = String(value);
    option.textContent = text;
    option.selected = String(value) === String(chosen);
    select.appendChild(option);
  }
}
