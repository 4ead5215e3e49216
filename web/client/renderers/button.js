// A push button; with a screen mask it greys its form while the click runs.
import { el, setText } from '../dom.js';
import { Base } from './base.js';

// Names of the stock pictures, for a button that shows only one of them and
// has no hint.
const ICON_NAMES = { search: 'Pesquisar', first: 'Primeiro', prior: 'Anterior', next: 'Próximo', last: 'Último' };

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
  // Without a caption the button is named by its hint, else by its picture,
  // and gives its picture the room (a caption never sent is an empty one).
  name() {
    const bare = !(this.props.Caption || '').trim();
    this.el.classList.toggle('tv-icon-only', bare);
    const label = bare ? this.props.Hint || ICON_NAMES[this.props.Icon] || '' : '';
    if (label) this.el.setAttribute('aria-label', label); else this.el.removeAttribute('aria-label');
  }
  click() {
    if (!this.usable()) return;
    if (this.props.Abandons) this.rt.abandon();
    const mask = this.props.ScreenMask;
    this.post('click', {}, mask ? { mask, maskForm: this.form() } : {});
  }
  set(name, value) {
    switch (name) {
      case 'Caption': setText(this.text, value); this.name(); break;
      case 'Icon': this.icon.className = 'tv-ico' + (value ? ' tv-ico-' + value : ''); this.icon.hidden = !value; this.name(); break;
      case 'Hint': super.set(name, value); this.name(); break;
      case 'Default': this.el.classList.toggle('tv-default', !!value); break;
      case 'Abandons': this.el.toggleAttribute('data-abandons', !!value); break;
      default: super.set(name, value);
    }
  }
}
