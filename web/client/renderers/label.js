// A label: text only; line breaks show as line breaks.
import { el, setText } from '../dom.js';
import { Base } from './base.js';

export class LabelRenderer extends Base {
  build() {
    const e = el('div', 'tv-label');
    e.addEventListener('click', () => { if (this.listens('click') && this.usable()) this.post('click'); });
    return e;
  }
  set(name, value) {
    switch (name) {
      case 'Caption': setText(this.el, value); break;
      case 'Alignment': this.el.style.textAlign = value; break;
      case 'WordWrap': this.el.classList.toggle('tv-wrap', !!value); break;
      case 'Bold': this.el.style.fontWeight = value ? 'bold' : ''; break;
      default: super.set(name, value);
    }
  }
}
