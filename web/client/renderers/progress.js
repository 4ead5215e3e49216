// A progress bar. Its theme is a class of the module's style sheet, one
// colour or a gradient; colours the browser does not take are left out.
import { el } from '../dom.js';
import { Base } from './base.js';

const THEME_CLASSES = ['background-theme', 'gradient-theme', 'gradient-theme-silver'];
// The older prefixed gradients name the side they start from; the standard
// one names the side it goes to, and turns its angles the other way.
const SIDES = { top: 'to bottom', bottom: 'to top', left: 'to right', right: 'to left' };

function direction(d) {
  if (SIDES[d]) return SIDES[d];
  const m = /^(-?\d+(?:\.\d+)?)deg$/i.exec(d || '');
  return m ? `${90 - Number(m[1])}deg` : 'to bottom';
}

export class ProgressRenderer extends Base {
  build() {
    const e = el('div', 'tv-progress');
    e.setAttribute('role', 'progressbar');
    e.setAttribute('aria-valuemin', '0');
    this.bar = el('div', 'tv-progress-bar', e);
    return e;
  }
  set(name, value) {
    switch (name) {
      case 'Position': case 'Max': this.fill(); break;
      case 'Theme': this.paint(value || {}); break;
      default: super.set(name, value);
    }
  }
  fill() {
    const max = Math.max(1, Number(this.props.Max) || 100);
    const pos = Math.min(max, Math.max(0, Number(this.props.Position) || 0));
    this.bar.style.width = `${(100 * pos) / max}%`;
    this.el.setAttribute('aria-valuemax', String(max));
    this.el.setAttribute('aria-valuenow', String(pos));
  }
  paint(t) {
    this.bar.classList.remove(...THEME_CLASSES);
    this.bar.style.background = '';
    if (t.css_class && THEME_CLASSES.includes(t.css_class)) this.bar.classList.add(t.css_class);
    else if (t.color && CSS.supports('color', t.color)) this.bar.style.background = t.color;
    else if (t.colors) {
      const colors = t.colors.split(',').map((c) => c.trim()).filter((c) => CSS.supports('color', c));
      if (colors.length === 1) this.bar.style.background = colors[0];
      else if (colors.length > 1) this.bar.style.background = `linear-gradient(${direction(t.direction)}, ${colors.join(', ')})`;
    }
  }
}
