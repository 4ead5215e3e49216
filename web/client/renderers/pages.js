// Page control with tab sheets; a closable tab asks the server before it goes.
import { el, setText } from '../dom.js';
import { Base } from './base.js';

export class PageControlRenderer extends Base {
  build() {
    const e = el('div', 'tv-pagecontrol');
    this.bar = el('div', 'tv-tabbar', e);
    this.bar.setAttribute('role', 'tablist');
    this.content = el('div', 'tv-pages', e);
    return e;
  }
  addChild(r) {
    this.content.appendChild(r.el);
    if (r.kind !== 'tabsheet') return;
    const tab = el('div', 'tv-tab', this.bar);
    tab.setAttribute('role', 'tab');
    tab.tabIndex = 0;
    r.tab = tab;
    r.tabText = el('span', null, tab);
    r.tabClose = el('button', 'tv-tab-close', tab);
    r.tabClose.type = 'button';
    r.tabClose.setAttribute('aria-label', 'Fechar');
    setText(r.tabClose, '×');
    r.tabClose.addEventListener('click', (e) => { e.stopPropagation(); r.post('close'); });
    tab.addEventListener('click', () => this.choose(r));
    tab.addEventListener('keydown', (e) => { if (e.key === 'Enter' || e.key === ' ') this.choose(r); });
    r.refreshTab();
    this.showActive();
  }
  removeChild(r) { if (r.tab) r.tab.remove(); this.showActive(); }
  sheets() { return this.children.filter((c) => c.kind === 'tabsheet'); }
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
      if (s.tab) { s.tab.classList.toggle('tv-active', on); s.tab.setAttribute('aria-selected', on ? 'true' : 'false'); }
    });
  }
  layoutChildren() {
    const W = this.content.clientWidth, H = this.content.clientHeight;
    for (const c of this.children) {
      const s = c.el.style;
      s.left = '0px'; s.top = '0px'; s.width = W + 'px'; s.height = H + 'px';
    }
  }
  set(name, value) {
    if (name === 'ActivePageIndex') { this.showActive(); this.rt.relayout(); return; }
    if (name === 'TabsVisible') { this.bar.hidden = value === false; return; }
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
    this.tab.hidden = this.props.TabVisible === false || this.props.Visible === false;
  }
  set(name, value) {
    if (name === 'Caption' || name === 'Closable' || name === 'TabVisible') { this.refreshTab(); return; }
    if (name === 'Visible') { this.refreshTab(); this.parent?.showActive?.(); return; }
    super.set(name, value);
  }
}
