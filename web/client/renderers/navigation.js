// The side tree and the menu bar. Each is one Tab stop; the arrows, Home and
// End move inside, Enter and Space choose, Escape closes a menu.
import { el, setText } from '../dom.js';
import { Base } from './base.js';

export class TreeRenderer extends Base {
  build() {
    const e = el('div', 'tv-tree');
    e.setAttribute('role', 'tree');
    this.expanded = new Set();
    this.items = [];          // the items shown, top to bottom
    this.focusId = null;      // the item that holds the Tab stop
    e.addEventListener('keydown', (ev) => this.onKey(ev));
    return e;
  }
  // A flat list of the items shown, each with its level: no nesting, so
  // an item's name is its own text.
  render() {
    const had = this.el.contains(document.activeElement);
    const nodes = (this.props.Nodes || []).filter((n) => n.visible !== false);
    for (const n of nodes) if (n.expanded && !this.touched) this.expanded.add(n.id);
    const kids = new Map();
    for (const n of nodes) {
      if (!kids.has(n.parent)) kids.set(n.parent, []);
      kids.get(n.parent).push(n);
    }
    this.items = [];
    const rows = [];
    const add = (parent, depth, up) => {
      const level = kids.get(parent) || [];
      level.forEach((n, i) => {
        const row = el('div', 'tv-tree-node');
        row.setAttribute('role', 'treeitem');
        row.setAttribute('aria-level', String(depth + 1));
        row.setAttribute('aria-setsize', String(level.length));
        row.setAttribute('aria-posinset', String(i + 1));
        row.tabIndex = -1;
        row.style.paddingLeft = (4 + depth * 14) + 'px';
        const hasKids = kids.has(n.id);
        const open = this.expanded.has(n.id);
        const twisty = el('span', 'tv-tree-twisty', row);
        twisty.setAttribute('aria-hidden', 'true');
        setText(twisty, hasKids ? (open ? '▾' : '▸') : '');
        setText(el('span', 'tv-tree-text', row), n.text);
        if (hasKids) row.setAttribute('aria-expanded', open ? 'true' : 'false');
        if (n.enabled === false) { row.classList.add('tv-disabled'); row.setAttribute('aria-disabled', 'true'); }
        if (n.id === this.props.Selected) { row.classList.add('tv-current'); row.setAttribute('aria-selected', 'true'); }
        const item = { n, li: row, hasKids, open, up };
        this.items.push(item);
        rows.push(row);
        row.addEventListener('click', () => { this.focusId = n.id; this.activate(item); });
        row.addEventListener('focus', () => { this.focusId = n.id; });
        if (hasKids && open) add(n.id, depth + 1, item);
      });
    };
    add(0, 0, null);
    this.el.replaceChildren(...rows);
    const stop = this.find(this.focusId) || this.find(this.props.Selected) || this.items[0];
    if (stop) {
      stop.li.tabIndex = 0;
      if (had) stop.li.focus();
    }
  }
  find(id) { return id == null ? null : this.items.find((x) => x.n.id === id); }
  // A group chosen opens or closes; in a tree that keeps one branch open it
  // opens alone: every other branch closes and its own nodes all open.
  activate(item) {
    const n = item.n;
    if (item.hasKids && this.props.SingleExpand) {
      this.touched = true;
      const nodes = this.props.Nodes || [];
      this.expanded = new Set();
      for (let up = item; up; up = up.up) this.expanded.add(up.n.id);
      const open = (id) => { for (const c of nodes) if (c.parent === id) { this.expanded.add(c.id); open(c.id); } };
      open(n.id);
      this.render();
    } else if (item.hasKids) {
      this.toggle(item);
    } else if (n.enabled !== false && this.usable()) {
      this.props.Selected = n.id;
      this.render();
      this.post('click', { node: n.id });
    }
  }
  toggle(item) {
    this.touched = true;
    if (item.open) this.expanded.delete(item.n.id); else this.expanded.add(item.n.id);
    this.render();
  }
  moveTo(item) {
    if (!item) return;
    for (const x of this.items) x.li.tabIndex = -1;
    item.li.tabIndex = 0;
    this.focusId = item.n.id;
    item.li.focus();
  }
  onKey(e) {
    const i = this.items.findIndex((x) => x.li === e.target);
    if (i < 0 || e.ctrlKey || e.altKey || e.metaKey) return;
    const item = this.items[i];
    let done = true;
    switch (e.key) {
      case 'ArrowDown': this.moveTo(this.items[i + 1]); break;
      case 'ArrowUp': this.moveTo(this.items[i - 1]); break;
      case 'Home': this.moveTo(this.items[0]); break;
      case 'End': this.moveTo(this.items[this.items.length - 1]); break;
      case 'ArrowRight':
        if (item.hasKids && !item.open) this.toggle(item);
        else if (item.hasKids) this.moveTo(this.items[i + 1]);
        break;
      case 'ArrowLeft':
        if (item.hasKids && item.open) this.toggle(item);
        else this.moveTo(item.up);
        break;
      case 'Enter': case ' ': this.activate(item); break;
      default: done = false;
    }
    if (done) { e.preventDefault(); e.stopPropagation(); }
  }
  afterCreate() { this.created = true; this.render(); }
  focus() { (this.find(this.focusId) || this.items[0])?.li.focus(); }
  focusTarget() { return null; }
  set(name, value) {
    if (name === 'Nodes' || name === 'Selected') { if (this.created) this.render(); return; }
    if (name === 'SingleExpand') return;
    super.set(name, value);
  }
}

export class MenuBarRenderer extends Base {
  build() {
    const e = el('div', 'tv-menubar');
    e.setAttribute('role', 'menubar');
    this.content = e;
    document.addEventListener('click', (ev) => { if (!e.contains(ev.target)) this.closeAll(); });
    // A menu closes once the focus leaves the bar and its menus.
    document.addEventListener('focusin', (ev) => {
      if (!e.contains(ev.target) && !ev.target.closest?.('.tv-menu-drop')) this.closeAll();
    });
    return e;
  }
  items() { return this.children.filter((c) => c.kind === 'menuitem' && c.props.Visible !== false); }
  closeAll() { for (const c of this.children) c.close?.(); }
  anyOpen() { return this.children.some((c) => c.drop && !c.drop.hidden); }
  // The one top item the Tab key stops at.
  setStop(item) {
    for (const c of this.items()) c.button.tabIndex = c === item ? 0 : -1;
  }
  // Left and Right along the bar; a menu that was open opens on the next item.
  move(from, step, open) {
    const list = this.items();
    if (!list.length) return;
    const to = list[(list.indexOf(from) + step + list.length) % list.length];
    this.closeAll();
    this.setStop(to);
    to.button.focus();
    if (open && to.items().length) to.openMenu(0);
  }
  addChild(r) {
    super.addChild(r);
    this.setStop(this.items()[0]);
  }
  layoutChildren() {}
}

export class MenuItemRenderer extends Base {
  build() {
    const e = el('div', 'tv-menuitem');
    this.unmanaged = true;
    this.button = el('button', 'tv-menuitem-button', e);
    this.button.type = 'button';
    this.button.tabIndex = -1;
    this.button.setAttribute('role', 'menuitem');
    this.caption = el('span', null, this.button);
    // The menu floats over the page, outside the bar (a menu is no child of a menubar).
    this.drop = el('div', 'tv-menu-drop');
    this.drop.setAttribute('role', 'menu');
    this.drop.hidden = true;
    this.button.addEventListener('click', (ev) => {
      ev.stopPropagation();
      if (!this.usable()) return;
      if (this.items().length) {
        const open = this.drop.hidden;
        this.bar()?.closeAll();
        this.openPath();
        if (open) this.openMenu(-1); else this.drop.hidden = true;
      } else {
        this.choose();
      }
    });
    this.button.addEventListener('keydown', (ev) => this.onKey(ev));
    this.button.addEventListener('keyup', (ev) => { if (ev.key === ' ') ev.preventDefault(); });
    return e;
  }
  bar() { let n = this.parent; while (n && n.kind !== 'menubar') n = n.parent; return n; }
  top() { return this.parent && this.parent.kind === 'menubar'; }
  topItem() { let n = this; while (n.parent && n.parent.kind === 'menuitem') n = n.parent; return n; }
  items() { return this.children.filter((c) => c.kind === 'menuitem' && c.props.Visible !== false); }
  siblings() { return this.parent && this.parent.items ? this.parent.items() : [this]; }
  openPath() { for (let n = this.parent; n && n.kind === 'menuitem'; n = n.parent) n.drop.hidden = false; }
  close() {
    this.drop.hidden = true;
    this.button.setAttribute('aria-expanded', 'false');
    for (const c of this.children) c.close?.();
  }
  // Opens the menu under (or beside) the item; `focus` is the index of the
  // item to focus (-1: none, a negative beyond: counted from the end).
  openMenu(focus) {
    if (!this.drop.isConnected) document.body.appendChild(this.drop);
    this.drop.hidden = false;
    this.button.setAttribute('aria-expanded', 'true');
    const b = this.button.getBoundingClientRect();
    const s = this.drop.style;
    s.maxHeight = window.innerHeight + 'px';
    let left = this.top() ? b.left : b.right;
    let top = this.top() ? b.bottom : b.top;
    const w = this.drop.offsetWidth, h = this.drop.offsetHeight;
    if (left + w > window.innerWidth) left = Math.max(0, this.top() ? window.innerWidth - w : b.left - w);
    if (top + h > window.innerHeight) top = Math.max(0, window.innerHeight - h);
    s.left = left + 'px';
    s.top = top + 'px';
    const list = this.items();
    if (focus === 0) list[0]?.button.focus();
    else if (focus === -2) list[list.length - 1]?.button.focus();
  }
  choose() {
    const bar = this.bar();
    const top = this.topItem();
    bar?.closeAll();
    // The focus waits on the bar; what the item opens takes it from there.
    if (bar && top !== this) { bar.setStop(top); top.button.focus(); }
    this.post('click');
  }
  onKey(e) {
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    const bar = this.bar();
    const sib = this.siblings();
    const i = sib.indexOf(this);
    const go = (x) => { if (x) x.button.focus(); };
    let done = true;
    switch (e.key) {
      case 'ArrowRight':
        if (this.top()) bar?.move(this, 1, bar.anyOpen());
        else if (this.items().length) this.openMenu(0);
        else bar?.move(this.topItem(), 1, true);
        break;
      case 'ArrowLeft':
        if (this.top()) bar?.move(this, -1, bar.anyOpen());
        else if (!this.parent.top()) { this.parent.close(); this.parent.button.focus(); }
        else bar?.move(this.topItem(), -1, true);
        break;
      case 'ArrowDown':
        if (this.top()) { if (this.items().length && this.usable()) this.openMenu(0); }
        else go(sib[(i + 1) % sib.length]);
        break;
      case 'ArrowUp':
        if (this.top()) { if (this.items().length && this.usable()) this.openMenu(-2); }
        else go(sib[(i - 1 + sib.length) % sib.length]);
        break;
      case 'Home': go(sib[0]); break;
      case 'End': go(sib[sib.length - 1]); break;
      case 'Escape':
        if (this.top()) bar?.closeAll();
        else { this.parent.close(); this.parent.button.focus(); }
        break;
      case 'Enter': case ' ':
        if (!this.usable()) break;
        if (this.items().length) { this.openPath(); this.openMenu(0); } else this.choose();
        break;
      case 'Tab': {
        // Tab leaves the menus from the bar: the next stop after it.
        const top = this.topItem();
        bar?.closeAll();
        if (bar) { bar.setStop(top); top.button.focus(); }
        done = false;
        break;
      }
      default: done = false;
    }
    if (done) { e.preventDefault(); e.stopPropagation(); }
  }
  addChild(r) {
    this.drop.appendChild(r.el);
    this.button.classList.add('tv-has-sub');
    this.button.setAttribute('aria-haspopup', 'menu');
    this.button.setAttribute('aria-expanded', 'false');
  }
  focus() { this.button.focus(); }
  destroy() { this.drop.remove(); }
  set(name, value) {
    if (name === 'Caption') { setText(this.caption, value); return; }
    if (name === 'Enabled') {
      this.button.setAttribute('aria-disabled', value === false ? 'true' : 'false');
      this.button.classList.toggle('tv-disabled', value === false);
      return;
    }
    super.set(name, value);
  }
}
