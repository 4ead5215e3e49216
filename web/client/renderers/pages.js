// Page control with tab sheets; a closable tab asks the server before it goes.
// The tab list is one Tab stop (the active tab); the arrows, Home and End
// move along the tabs and choose them, Delete closes a closable one. The
// close button sits beside its tab, for the mouse. Tabs wider than the bar
// scroll: arrows at its ends, the wheel, and the chosen tab is always
// brought into sight, with its close button.
import { el, setText } from '../dom.js';
import { Base } from './base.js';

let tabCount = 0;

export class PageControlRenderer extends Base {
  build() {
    const e = el('div', 'tv-pagecontrol');
    this.bar = el('div', 'tv-tabbar', e);
    this.bar.setAttribute('role', 'tablist');
    this.bar.addEventListener('wheel', (ev) => {
      if (this.bar.scrollWidth <= this.bar.clientWidth) return;
      ev.preventDefault();
      this.bar.scrollLeft += ev.deltaY || ev.deltaX;
    }, { passive: false });
    this.scrollers = ['tv-tab-scroll-left', 'tv-tab-scroll-right'].map((cls, i) => {
      const b = el('button', 'tv-tab-scroll ' + cls, this.bar);
      b.type = 'button';
      b.tabIndex = -1;
      b.hidden = true;
      b.setAttribute('aria-hidden', 'true');
      setText(b, i ? '›' : '‹');
      b.addEventListener('click', () => { this.bar.scrollLeft += (i ? 1 : -1) * Math.max(80, this.bar.clientWidth * 0.6); });
      return b;
    });
    this.content = el('div', 'tv-pages', e);
    return e;
  }
  addChild(r) {
    this.content.appendChild(r.el);
    if (r.kind !== 'tabsheet') return;
    const chip = el('div', 'tv-tab');
    this.bar.insertBefore(chip, this.scrollers[1]);
    const tab = el('span', 'tv-tab-text', chip);
    tab.setAttribute('role', 'tab');
    tab.id = 'tv-tab-' + (++tabCount);
    tab.tabIndex = -1;
    r.el.setAttribute('aria-labelledby', tab.id);
    tab.setAttribute('aria-controls', r.el.id = r.el.id || tab.id + '-page');
    r.tab = chip;
    r.tabFocus = tab;
    r.tabText = tab;
    r.tabClose = el('button', 'tv-tab-close', chip);
    r.tabClose.type = 'button';
    r.tabClose.tabIndex = -1;
    r.tabClose.setAttribute('aria-hidden', 'true');
    // A way out like "Cancelar": the box it was pressed from is not judged.
    r.tabClose.toggleAttribute('data-abandons', true);
    setText(r.tabClose, '×');
    r.tabClose.addEventListener('click', (e) => { e.stopPropagation(); this.closeTab(r); });
    chip.addEventListener('click', () => this.choose(r));
    tab.addEventListener('keydown', (e) => this.tabKey(e, r));
    r.refreshTab();
    this.showActive();
  }
  removeChild(r) {
    const had = r.tab && (r.tab.contains(document.activeElement) || r.el.contains(document.activeElement));
    if (r.tab) r.tab.remove();
    this.showActive();
    // The focus stays in the tab list, on the tab now chosen.
    const active = this.sheets()[this.props.ActivePageIndex ?? -1];
    if (had && active && active.tabFocus) this.rt.focusPlan = { element: active.tabFocus };
  }
  sheets() { return this.children.filter((c) => c.kind === 'tabsheet'); }
  closeTab(r) {
    if (!this.usable() || !r.props.Closable) return;
    this.rt.abandon();
    r.post('close', {}, { keeps: r.el });
  }
  tabKey(e, r) {
    const tabs = this.sheets().filter((s) => s.tab && !s.tab.hidden);
    const i = tabs.indexOf(r);
    let to = null;
    if (e.key === 'ArrowRight') to = tabs[(i + 1) % tabs.length];
    else if (e.key === 'ArrowLeft') to = tabs[(i - 1 + tabs.length) % tabs.length];
    else if (e.key === 'Home') to = tabs[0];
    else if (e.key === 'End') to = tabs[tabs.length - 1];
    else if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); e.stopPropagation(); this.choose(r); return; }
    else if (e.key === 'Delete') { e.preventDefault(); this.closeTab(r); return; }
    if (!to) return;
    e.preventDefault();
    e.stopPropagation();
    to.tabFocus.focus();
    this.choose(to);
  }
  choose(r) {
    if (!this.usable()) return;
    const i = this.sheets().indexOf(r);
    if (i < 0 || i === this.props.ActivePageIndex) return;
    this.value('ActivePageIndex', i);
    this.showActive();
    if (this.listens('change')) this.post('change');
    this.rt.relayout();
  }
  showActive() {
    const active = this.props.ActivePageIndex ?? -1;
    this.sheets().forEach((s, i) => {
      const on = i === active;
      s.el.hidden = !on || s.props.Visible === false;
      if (s.tab) {
        s.tab.classList.toggle('tv-active', on);
        s.tabFocus.setAttribute('aria-selected', on ? 'true' : 'false');
        s.tabFocus.tabIndex = on ? 0 : -1;
      }
    });
    const first = this.sheets().find((s) => s.tab && !s.tab.hidden);
    if (first && !this.sheets().some((s) => s.tabFocus && s.tabFocus.tabIndex === 0)) first.tabFocus.tabIndex = 0;
    this.revealActive(true);
  }
  // Arrows only when the tabs overflow; the chosen tab scrolled into sight
  // when it changes or the bar's width does (not on every redraw, so the
  // arrows' scrolling stays).
  revealActive(force) {
    const width = this.bar.clientWidth;
    const active = this.props.ActivePageIndex ?? -1;
    if (!force && width === this.shownWidth && active === this.shownActive) return;
    this.shownWidth = width;
    this.shownActive = active;
    const [left, right] = this.scrollers;
    const over = this.bar.scrollWidth - (left.hidden ? 0 : left.offsetWidth + right.offsetWidth) > width + 1;
    left.hidden = right.hidden = !over;
    const tab = this.sheets()[active]?.tab;
    if (!tab || tab.hidden || !width) return;
    const bar = this.bar.getBoundingClientRect(), t = tab.getBoundingClientRect();
    const from = bar.left + (over ? left.offsetWidth : 0), to = bar.right - (over ? right.offsetWidth : 0);
    if (t.left < from) this.bar.scrollLeft -= from - t.left;
    else if (t.right > to) this.bar.scrollLeft += t.right - to;
  }
  layoutChildren() {
    this.revealActive(false);
    const W = this.content.clientWidth, H = this.content.clientHeight;
    // A page that wrapped needs more height: so does the control.
    this.extra = Math.max(0, ...this.children.map((c) => c.extra || 0));
    for (const c of this.children) {
      const s = c.el.style;
      s.left = '0px'; s.top = '0px'; s.width = W + 'px'; s.height = H + 'px';
    }
  }
  set(name, value) {
    if (name === 'ActivePageIndex') {
      this.showActive();
      this.rt.relayout();
      // A tab brought forward by the program: its form takes the focus.
      const sheet = this.sheets()[value ?? -1];
      const form = sheet && sheet.children.map((c) => c.kind === 'form' ? c : c.children.find((g) => g.kind === 'form')).find(Boolean);
      if (form && this.created) this.rt.planForm(form);
      return;
    }
    if (name === 'TabsVisible') { this.bar.hidden = value === false; this.revealActive(true); return; }
    super.set(name, value);
  }
}

export class TabSheetRenderer extends Base {
  build() {
    const e = el('div', 'tv-tabsheet');
    e.setAttribute('role', 'tabpanel');
    this.content = e;
    return e;
  }
  refreshTab() {
    if (!this.tab) return;
    setText(this.tabText, this.props.Caption || '');
    this.tabClose.hidden = !this.props.Closable;
    if (this.props.Closable) this.tabFocus.setAttribute('aria-keyshortcuts', 'Delete');
    else this.tabFocus.removeAttribute('aria-keyshortcuts');
    this.tab.hidden = this.props.TabVisible === false || this.props.Visible === false;
  }
  set(name, value) {
    if (name === 'Caption' || name === 'Closable' || name === 'TabVisible') { this.refreshTab(); return; }
    if (name === 'Visible') { this.refreshTab(); this.parent?.showActive?.(); return; }
    super.set(name, value);
  }
}
