// The side tree and the menu bar.
import { el, setText } from '../dom.js';
import { Base } from './base.js';

export class TreeRenderer extends Base {
  build() {
    const e = el('div', 'tv-tree');
    e.setAttribute('role', 'tree');
    this.expanded = new Set();
    return e;
  }
  render() {
    const nodes = (this.props.Nodes || []).filter((n) => n.visible !== false);
    for (const n of nodes) if (n.expanded && !this.touched) this.expanded.add(n.id);
    const kids = new Map();
    for (const n of nodes) {
      if (!kids.has(n.parent)) kids.set(n.parent, []);
      kids.get(n.parent).push(n);
    }
    const list = (parent, depth) => {
      const ul = el('ul', 'tv-tree-list');
      if (depth > 0) ul.setAttribute('role', 'group');
      for (const n of kids.get(parent) || []) {
        const li = el('li', null, ul);
        li.setAttribute('role', 'treeitem');
        const row = el('div', 'tv-tree-node', li);
        row.style.paddingLeft = (4 + depth * 14) + 'px';
        row.tabIndex = 0;
        const hasKids = kids.has(n.id);
        const open = this.expanded.has(n.id);
        const twisty = el('span', 'tv-tree-twisty', row);
        setText(twisty, hasKids ? (open ? '▾' : '▸') : '');
        setText(el('span', 'tv-tree-text', row), n.text);
        if (hasKids) li.setAttribute('aria-expanded', open ? 'true' : 'false');
        if (n.enabled === false) row.classList.add('tv-disabled');
        if (n.id === this.props.Selected) row.classList.add('tv-current');
        const activate = () => {
          if (hasKids) {
            this.touched = true;
            if (open) this.expanded.delete(n.id); else this.expanded.add(n.id);
            this.render();
          } else if (n.enabled !== false && this.usable()) {
            this.props.Selected = n.id;
            this.render();
            this.post('click', { node: n.id });
          }
        };
        row.addEventListener('click', activate);
        row.addEventListener('keydown', (e) => { if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); activate(); } });
        if (hasKids && open) li.appendChild(list(n.id, depth + 1));
      }
      return ul;
    };
    this.el.replaceChildren(list(0, 0));
  }
  afterCreate() { this.created = true; this.render(); }
  set(name, value) {
    if (name === 'Nodes' || name === 'Selected') { if (this.created) this.render(); return; }
    super.set(name, value);
  }
}

export class MenuBarRenderer extends Base {
  build() {
    const e = el('div', 'tv-menubar');
    e.setAttribute('role', 'menubar');
    this.content = e;
    document.addEventListener('click', (ev) => { if (!e.contains(ev.target)) this.closeAll(); });
    return e;
  }
  closeAll() { for (const c of this.children) c.close?.(); }
  layoutChildren() {}
}

export class MenuItemRenderer extends Base {
  build() {
    const e = el('div', 'tv-menuitem');
    this.unmanaged = true;
    this.button = el('button', 'tv-menuitem-button', e);
    this.button.type = 'button';
    this.button.setAttribute('role', 'menuitem');
    this.caption = el('span', null, this.button);
    this.drop = el('div', 'tv-menu-drop', e);
    this.drop.setAttribute('role', 'menu');
    this.drop.hidden = true;
    this.button.addEventListener('click', (ev) => {
      ev.stopPropagation();
      if (!this.usable()) return;
      if (this.children.length) {
        const open = this.drop.hidden;
        this.bar()?.closeAll();
        this.openPath();
        this.drop.hidden = !open;
      } else {
        this.bar()?.closeAll();
        this.post('click');
      }
    });
    return e;
  }
  bar() { let n = this.parent; while (n && n.kind !== 'menubar') n = n.parent; return n; }
  openPath() { for (let n = this.parent; n && n.kind === 'menuitem'; n = n.parent) n.drop.hidden = false; }
  close() { this.drop.hidden = true; for (const c of this.children) c.close?.(); }
  addChild(r) { this.drop.appendChild(r.el); this.button.classList.add('tv-has-sub'); }
  set(name, value) {
    if (name === 'Caption') { setText(this.caption, value); return; }
    if (name === 'Enabled') { this.button.disabled = value === false; return; }
    super.set(name, value);
  }
}
