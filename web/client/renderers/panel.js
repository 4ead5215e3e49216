// Panels and group boxes: containers with an optional caption. A
// collapsible band (the side menu) folds to a strip with a button in its
// caption; it folds by itself on a narrow page (a small screen, or zoomed),
// where the forms beside it need the room, and opens again on a wide one.
import { el, setText } from '../dom.js';
import { Base } from './base.js';
import { layoutChildren } from '../layout.js';

const FOLD_BELOW = 1024;  // page width (CSS pixels) below which a band starts folded
const FOLDED_WIDTH = 28;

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
    if (name === 'Caption') { setText(this.title(), value); this.head.hidden = !value; this.el.classList.toggle('tv-has-caption', !!value); this.showFold(); return; }
    if (name === 'Border') { this.el.classList.toggle('tv-border', !!value); return; }
    if (name === 'Collapsible') { this.foldable(!!value); return; }
    if (name === 'Hint' && this.toggle) { this.showFold(); return; }
    super.set(name, value);
  }

  title() { return this.toggle ? this.headText : this.head; }

  foldable(on) {
    if (!on || this.toggle) return;
    const text = this.head.textContent;
    this.head.replaceChildren();
    this.headText = el('span', 'tv-panel-title', this.head);
    setText(this.headText, text);
    this.toggle = el('button', 'tv-fold-toggle', this.head);
    this.toggle.type = 'button';
    this.content.id ||= `tv-fold-${this.id}`;
    this.toggle.setAttribute('aria-controls', this.content.id);
    this.toggle.addEventListener('click', () => this.fold(!this.folded));
    this.el.removeAttribute('title');
    this.showFold();
  }

  fold(folded) {
    this.folded = folded;
    this.el.classList.toggle('tv-folded', folded);
    this.content.hidden = folded;
    this.showFold();
    this.rt.relayout();
  }

  showFold() {
    if (!this.toggle) return;
    const open = !this.folded;
    this.toggle.setAttribute('aria-expanded', String(open));
    this.toggle.setAttribute('aria-label', this.props.Caption || this.props.Hint || 'Menu');
    this.toggle.title = open ? (this.props.Hint || '') : (this.props.Caption || '');
    setText(this.toggle, open ? '«' : '»');
  }

  // The width the band takes beside the content: folded, a strip. Crossing
  // the narrow-page width folds or opens it; between, the user's choice holds.
  bandWidth() {
    if (!this.toggle) return null;
    const narrow = window.innerWidth < FOLD_BELOW;
    if (narrow !== this.narrow) {
      this.narrow = narrow;
      if (narrow !== !!this.folded) this.fold(narrow);
    }
    return this.folded ? FOLDED_WIDTH : null;
  }

  layoutChildren() { if (!this.folded) layoutChildren(this); }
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
