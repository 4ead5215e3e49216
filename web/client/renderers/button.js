// A push button; with a screen mask it greys its form while the click runs.
import { el, setText } from '../dom.js';
import { Base } from './base.js';

export class ButtonRenderer extends Base {
  build() {
    const e = el('button', 'tv-button');
    e.type = 'button';
    this.icon = el('span', 'tv-ico', e);
    this.icon.hidden = true;
    this.text = el('span', 'tv-button-text', e);
    this.input = e;
    e.addEventListener('click', () => this.click());
    return e;
  }
  click() {
    if (!this.usable()) return;
    const mask = this.props.ScreenMask;
    this.post('click', {}, mask ? { mask, maskForm: this.form() } : {});
  }
  set(name, value) {
    switch (name) {
      case 'Caption': setText(this.text, value); this.el.classList.toggle('tv-icon-only', !value); break;
      case 'Icon': this.icon.className = 'tv-ico' + (value ? ' tv-ico-' + value : ''); this.icon.hidden = !value; break;
      case 'Default': this.el.classList.toggle('tv-default', !!value); break;
      default: super.set(name, value);
    }
  }
}
