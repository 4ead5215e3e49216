// Small DOM helpers. Texts are always set as text, never as markup.

// Keys whose key down goes to the server when a handler listens.
export const REPORTED_KEYS = new Set(['Enter', 'Escape', 'ArrowUp', 'ArrowDown', 'PageUp', 'PageDown', 'Insert', 'Delete',
  'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10', 'F11', 'F12']);

// A button that drops the edit ("Cancelar", a tab's or window's close)
// holds this element.
export const abandons = (e) => !!e?.closest?.('[data-abandons]');

export function el(tag, className, parent) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (parent) parent.appendChild(e);
  return e;
}

export function setText(element, text) {
  element.textContent = text == null ? '' : String(text);
}

export function colorCss(rgb) {
  if (rgb == null || rgb < 0) return '';
  return '#' + rgb.toString(16).padStart(6, '0');
}

// A Delphi-style mask ("!99/99/9999;1;_") reduced to the mask itself.
export function plainMask(mask) {
  if (!mask) return '';
  let m = mask.split(';')[0];
  return m.replace(/[!<>]/g, '');
}

// A paste into a masked box gives the mask library no more than the mask
// holds: it works through a pasted text one character at a time, and a long
// one (a whole document) overflows its stack.
function clipPaste(ev) {
  const input = ev.currentTarget;
  const room = input._maskLength || 0;
  const text = ev.clipboardData?.getData('text/plain') ?? '';
  if (ev.tvClipped || !room || text.length <= room) return;
  ev.preventDefault();
  ev.stopImmediatePropagation();
  const data = new DataTransfer();
  data.setData('text/plain', text.slice(0, room));
  const again = new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true });
  again.tvClipped = true;
  input.dispatchEvent(again);
}

// Masks separated by "|" are alternatives: the box starts with the first and
// takes the next one when the text needs it (a phone of 10 or 11 digits).
export function applyMask(input, mask) {
  const m = plainMask(mask);
  if (input._mask) { input._mask.remove?.(); input._mask = null; }
  input._maskLength = Math.max(0, ...m.split('|').map((a) => a.replace(/\\(.)/g, '$1').length));
  if (!input._clipsPaste) { input.addEventListener('paste', clipPaste, true); input._clipsPaste = true; }
  if (!m || !window.Inputmask) return;
  const alternativas = m.split('|');
  const forma = alternativas.length > 1 ? { mask: alternativas, keepStatic: true } : { mask: m };
  input._mask = new window.Inputmask({ ...forma, placeholder: '_', showMaskOnHover: false, clearIncomplete: false });
  input._mask.mask(input);
}
