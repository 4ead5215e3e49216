// A form: fills the page (the main form) or floats as a window; a modal
// window greys everything behind it.
import { el, setText } from '../dom.js';
import { Base } from './base.js';

export class FormRenderer extends Base {
  build() {
    const e = el('div', 'tv-form');
    e.setAttribute('role', 'dialog');
    this.caption = el('div', 'tv-window-caption', e);
    this.title = el('span', 'tv-window-title', this.caption);
    this.closeBtn = el('button', 'tv-window-close', this.caption);
    this.closeBtn.type = 'button';
    this.closeBtn.setAttribute('aria-label', 'Fechar');
    setText(this.closeBtn, '×');
    this.closeBtn.addEventListener('click', () => this.post('close'));
    this.content = el('div', 'tv-form-body', e);
    this.dragging(this.caption, e);
    return e;
  }

  set(name, value) {
    switch (name) {
      case 'Caption': setText(this.title, value); this.el.setAttribute('aria-label', value || ''); break;
      case 'Page': this.el.classList.toggle('tv-page', !!value); break;
      case 'CloseButton': this.closeBtn.hidden = value === false; break;
      case 'BorderStyle': this.el.dataset.border = value; break;
      case 'Visible': break;  // shown and hidden by commands
      default: super.set(name, value);
    }
  }

  show(desktop, modal) {
    if (this.parent) { this.el.hidden = false; return; }
    if (modal) {
      if (!this.overlay) this.overlay = el('div', 'tv-modal-overlay');
      desktop.appendChild(this.overlay);
    }
    desktop.appendChild(this.el);
    this.el.hidden = false;
    this.el.classList.toggle('tv-window', !this.props.Page);
    if (!this.props.Page) {
      const w = this.props.Width || 400, h = this.props.Height || 300;
      const s = this.el.style;
      s.width = w + 'px'; s.height = h + 'px';
      s.left = Math.max(0, (window.innerWidth - w) / 2) + 'px';
      s.top = Math.max(0, (window.innerHeight - h) / 3) + 'px';
      this.el.setAttribute('aria-modal', modal ? 'true' : 'false');
    }
  }

  hide() {
    if (this.parent) { this.el.hidden = true; return; }
    this.el.remove();
    if (this.overlay) this.overlay.remove();
  }

  focusFirst() {
    setTimeout(() => {
      const f = this.content.querySelector('input:not([disabled]):not([readonly]), textarea:not([disabled]), select:not([disabled])');
      if (f && !this.props.Page) f.focus();
    }, 0);
  }

  dragging(handle, win) {
    handle.addEventListener('mousedown', (e) => {
      if (this.props.Page || e.target !== handle && e.target !== this.title) return;
      const sx = e.clientX - win.offsetLeft, sy = e.clientY - win.offsetTop;
      const move = (m) => { win.style.left = (m.clientX - sx) + 'px'; win.style.top = Math.max(0, m.clientY - sy) + 'px'; };
      const up = () => { document.removeEventListener('mousemove', move); document.removeEventListener('mouseup', up); };
      document.addEventListener('mousemove', move);
      document.addEventListener('mouseup', up);
    });
  }
}
