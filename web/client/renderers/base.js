// What every renderer shares: the common properties (same names as on the
// server), children, focus, and posting events.
import { el, colorCss } from '../dom.js';

const TEXT_BOX = 'input:not([type=checkbox]):not([type=radio]):not([type=button]):not([type=file])';

export class Base {
  constructor(rt, id, props) {
    this.rt = rt;
    this.id = id;
    this.props = {};
    this.children = [];
    this.parent = null;
    this.content = null;     // where children go; null for leaves
    this.el = this.build(props);
    this.el.classList.add('tv-c');
    this.el.dataset.id = String(id);
    for (const [k, v] of Object.entries(props)) this.setProp(k, v);
    this.afterCreate();
    this.created = true;     // later settings come from the program, not the first build
  }

  // Subclasses build their element here and return it.
  build() { return el('div'); }
  afterCreate() {}

  setProp(name, value) {
    if (this.held) delete this.held[name];
    this.props[name] = value;
    this.set(name, value);
  }

  set(name, value) {
    const s = this.el.style;
    switch (name) {
      case 'Name': if (value) this.el.dataset.name = value; else delete this.el.dataset.name; break;
      case 'Visible': this.el.hidden = value === false; this.rt.relayout(); break;
      case 'Enabled': this.setEnabled(value !== false); break;
      case 'ReadOnly': this.setReadOnly(!!value); break;
      case 'Color': s.backgroundColor = colorCss(value); break;
      case 'Left': case 'Top': case 'Width': case 'Height': case 'Align': case 'Anchors':
        this.rt.relayout(); break;
      case 'TabStop': this.showTabStop(); break;
      case 'CssClass': {
        for (const c of (this.extraClasses || [])) this.el.classList.remove(c);
        this.extraClasses = String(value || '').split(/\s+/).filter(Boolean);
        for (const c of this.extraClasses) this.el.classList.add(c);
        break;
      }
      case 'Hint':
        // A hint is a tooltip, and the name of a field nothing else names.
        for (const e of new Set([this.el, this.input].filter(Boolean))) {
          if (value) e.title = value; else e.removeAttribute('title');
        }
        break;
      default: break;
    }
  }

  setEnabled(enabled) {
    this.el.classList.toggle('tv-disabled', !enabled);
    this.el.setAttribute('aria-disabled', enabled ? 'false' : 'true');
    if (this.input) this.input.disabled = !enabled;
  }

  setReadOnly(ro) {
    if (this.input && 'readOnly' in this.input) this.input.readOnly = ro;
    this.el.classList.toggle('tv-readonly', ro);
    this.showTabStop();
  }

  // Tab and Enter stop where the user can type. A read-only text box is
  // passed (a screen reader still reads it); a read-only memo keeps its
  // stop, its text may need scrolling.
  isTabStop() {
    return this.props.TabStop !== false && !(this.props.ReadOnly && this.input?.matches(TEXT_BOX));
  }
  showTabStop() { if (this.input) this.input.tabIndex = this.isTabStop() ? 0 : -1; }

  addChild(r) { (this.content || this.el).appendChild(r.el); }
  removeChild() {}
  destroy() {}

  focus() { const t = this.input || this.el; if (t.focus) t.focus(); }
  // The element that takes the focus in the form's key navigation, or null.
  focusTarget() { return this.input || null; }
  focusFirst() {}

  listens(event) { return Array.isArray(this.props.Listen) && this.props.Listen.includes(event); }

  form() {
    let n = this;
    while (n && n.kind !== 'form') n = n.parent;
    return n;
  }

  usable() {
    for (let n = this; n; n = n.parent) if (n.props.Enabled === false || n.props.Visible === false) return false;
    return true;
  }

  post(event, params = {}, options = {}) { this.rt.post(this.id, event, params, options); }

  // The user changed a value; it travels with the next post. What the
  // server holds is kept until it takes the value, to be shown again if it
  // refuses the post.
  value(prop, v) {
    this.held ??= {};
    if (!(prop in this.held)) this.held[prop] = this.props[prop];
    this.props[prop] = v;
    this.rt.valueChanged(this.id, prop, v);
  }

  // The server took these values: they are what it holds now (the page may
  // show a later change, still to go).
  taken(values) {
    for (const [prop, v] of Object.entries(values)) {
      if (!this.held || !(prop in this.held)) continue;
      if (this.props[prop] === v) delete this.held[prop]; else this.held[prop] = v;
    }
  }

  // The server refused the post that carried these values: the control
  // shows again what the server holds, and no later change of them goes.
  putBack(values) {
    for (const prop of Object.keys(values)) {
      if (!this.held || !(prop in this.held)) continue;
      this.rt.dropValue(this.id, prop);
      this.setProp(prop, this.held[prop]);
    }
  }
}

// Base of containers: children are laid out inside `content`.
export class Container extends Base {
  build() {
    const e = el('div');
    this.content = e;
    return e;
  }
}
