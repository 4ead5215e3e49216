// Client behaviours of the health-inspection module's forms. Like every
// behaviour, they get data from the server and never script.
import { el } from './dom.js';

export const moduleBehaviours = {
  // Prints the PDF of a preview frame without showing the preview: once the
  // document is in, the browser's print dialog opens, and `delay` ms after it
  // returns the frame reports "AfterPrint" so the server closes the page. A
  // document that never loads reports after a longer wait, so a hidden
  // preview never stays open for good.
  imprimeRelatorio(rt, r, args) {
    if (!r || !r.frame) return;
    const delay = Number(args && args.delay) || 6000;
    const form = r.el.closest('.tv-form');
    if (form) {
      form.style.visibility = 'hidden';
      const prev = form.previousElementSibling;
      if (prev && prev.classList.contains('tv-modal-overlay')) prev.style.visibility = 'hidden';
    }
    let reported = false;
    const report = () => { if (!reported) { reported = true; r.post('AfterPrint'); } };
    const fallback = setTimeout(report, 60000);
    r.frame.addEventListener('load', () => {
      clearTimeout(fallback);
      const w = r.frame.contentWindow;
      if (!w) return;
      try { w.focus(); w.print(); } catch (e) { console.warn(e); }
      setTimeout(report, delay);
    }, { once: true });
  },
  // Selects the whole text of a field (a refused number gets the focus back
  // ready to be typed over).
  selecionaTexto(rt, r) {
    if (r && r.input) rt.focusLater(r, { select: true });
  },
  // Outlines a field in red with an error icon whose tooltip holds the
  // message (as text); an empty message takes the marker away.
  markFieldError(rt, r, args) {
    if (!r) return;
    const field = r.input || r.el;
    const message = (args && args.message) || '';
    if (!message.trim()) {
      field.classList.remove('tooltip-red');
      field.removeAttribute('aria-invalid');
      if (r.errorIcon) r.errorIcon.style.visibility = 'hidden';
      return;
    }
    field.classList.add('tooltip-red');
    field.setAttribute('aria-invalid', 'true');
    if (!r.errorIcon) {
      r.errorIcon = el('span', 'tooltip-msg tooltip-error', r.el.parentNode);
      r.errorIcon.setAttribute('role', 'img');
    }
    const icon = r.errorIcon;
    icon.className = 'tooltip-msg tooltip-error ' + ((args && args.icon) || 'tooltip-icon');
    icon.title = message;
    icon.setAttribute('aria-label', message);
    icon.style.visibility = 'visible';
    requestAnimationFrame(() => {
      icon.style.left = (r.el.offsetLeft + r.el.offsetWidth + 2) + 'px';
      icon.style.top = (r.el.offsetTop + Math.max(0, (r.el.offsetHeight - 16) / 2)) + 'px';
    });
  },
};
