// A form: fills the page (the main form) or floats as a window; a modal
// window greys everything behind it. Only floating windows are dialogs to
// a screen reader; a form hosted in a tab is a named region of the page.
// Smaller than its design size (a small window, a zoomed page), the form
// keeps its design height and scrolls down; its controls wrap to its width.
import { el, setText } from '../dom.js';
import { Base } from './base.js';
import { layoutChildren } from '../layout.js';

export class FormRenderer extends Base {
  build() {
    const e = el('div', 'tv-form');
    this.caption = el('div', 'tv-window-caption', e);
    this.title = el('span', 'tv-window-title', this.caption);
    this.closeBtn = el('button', 'tv-window-close', this.caption);
    this.closeBtn.type = 'button';
    this.closeBtn.setAttribute('aria-label', 'Fechar');
    setText(this.closeBtn, '×');
    // A way out like "Cancelar": the box it was pressed from is not judged.
    this.closeBtn.toggleAttribute('data-abandons', true);
    this.closeBtn.addEventListener('click', () => { this.rt.abandon(); this.post('close', {}, { keeps: this.el }); });
    this.content = el('div', 'tv-form-body', e);
    this.dragging(this.caption, e);
    return e;
  }

  set(name, value) {
    switch (name) {
      case 'Caption': setText(this.title, value); this.setRole(); break;
      case 'Page': this.el.classList.toggle('tv-page', !!value); this.setRole(); break;
      case 'CloseButton': this.closeBtn.hidden = value === false; break;
      case 'BorderStyle': this.el.dataset.border = value; break;
      case 'Visible':
        // Shown and hidden by commands; a form in a tab is shown by this.
        if (this.parent && value !== false && this.created) this.rt.planForm(this);
        break;
      default: super.set(name, value);
    }
  }

  setRole() {
    const caption = this.props.Caption || '';
    const role = this.props.Page ? null : this.parent ? (caption ? 'region' : null) : 'dialog';
    if (role) this.el.setAttribute('role', role); else this.el.removeAttribute('role');
    if (role && caption) this.el.setAttribute('aria-label', caption); else this.el.removeAttribute('aria-label');
  }

  // Caption and border of a floating window; a form hosted in a tab has none.
  frame() { return this.parent ? { w: 0, h: 0 } : { w: 2, h: 30 }; }

  // The height its controls were designed for, below which the body scrolls
  // down (narrower than its design, its controls wrap): Height less the frame, or all of them for a form sized by its
  // client area (ClientSized), whose window grows by the frame instead.
  // A page form fills whatever the browser gives (the forms it hosts scroll).
  minContentSize() {
    if (this.props.Page) return { w: 0, h: 0 };
    const f = this.props.ClientSized ? { w: 0, h: 0 } : this.frame();
    return { w: 0, h: Math.max(0, (this.props.Height || 0) - f.h) };
  }

  show(desktop, modal) {
    this.modal = !!modal;
    this.setRole();
    if (this.parent) { this.el.hidden = false; return; }
    if (modal) {
      if (!this.overlay) this.overlay = el('div', 'tv-modal-overlay');
      desktop.appendChild(this.overlay);
    }
    desktop.appendChild(this.el);
    this.el.hidden = false;
    this.el.classList.toggle('tv-window', !this.props.Page);
    if (!this.props.Page) {
      const f = this.props.ClientSized ? this.frame() : { w: 0, h: 0 };
      const w = (this.props.Width || 400) + f.w, h = (this.props.Height || 300) + f.h;
      const s = this.el.style;
      s.width = w + 'px'; s.height = h + 'px';
      s.left = Math.max(0, (window.innerWidth - Math.min(w, window.innerWidth)) / 2) + 'px';
      s.top = Math.max(0, (window.innerHeight - Math.min(h, window.innerHeight)) / 3) + 'px';
      this.el.setAttribute('aria-modal', modal ? 'true' : 'false');
    }
  }

  // A window stays inside the browser's window when that changes size (a
  // zoom, say): one left below or beside it could not be scrolled to.
  layoutChildren() {
    const view = `${window.innerWidth}x${window.innerHeight}`;
    if (this.el.classList.contains('tv-window') && this.viewSize && this.viewSize !== view) {
      const s = this.el.style;
      s.left = Math.max(0, Math.min(this.el.offsetLeft, window.innerWidth - this.el.offsetWidth)) + 'px';
      s.top = Math.max(0, Math.min(this.el.offsetTop, window.innerHeight - this.el.offsetHeight)) + 'px';
    }
    this.viewSize = view;
    layoutChildren(this);
  }

  focus() {
    if (!this.el.contains(document.activeElement)) this.rt.focusForm(this);
  }

  hide() {
    if (this.parent) { this.el.hidden = true; return; }
    this.el.remove();
    if (this.overlay) this.overlay.remove();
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
