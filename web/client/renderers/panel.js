// Panels and group boxes: containers with an optional caption.
import { el, setText } from '../dom.js';
import { Base } from './base.js';

export class PanelRenderer extends Base {
  build() {
    const e = el('div', 'tv-panel');
    this.head = el('div', 'tv-panel-caption', e);
    this.head.hidden = true;
    this.content = el('div', 'tv-panel-body', e);
    e.addEventListener('click', (ev) => { if (this.listens('click') && ev.target === this.content) this.post('click'); });
    return e;
  }
  set(name, value) {
    if (name === 'Caption') { setText(this.head, value); this.head.hidden = !value; this.el.classList.toggle('tv-has-caption', !!value); return; }
    if (name === 'Border') { this.el.classList.toggle('tv-border', !!value); return; }
    super.set(name, value);
  }
}

export class GroupBoxRenderer extends Base {
  build() {
    const e = el('fieldset', 'tv-groupbox');
    this.legend = el('legend', null, e);
    this.content = el('div', 'tv-groupbox-body', e);
    return e;
  }
  // Children at Left/Top are placed from the box's top edge; aligned ones
  // fill what the caption and the border leave.
  alignInset() { return { l: 2, t: 17, r: 2, b: 2 }; }
  set(name, value) {
    if (name === 'Caption') { setText(this.legend, value); return; }
    super.set(name, value);
  }
}
