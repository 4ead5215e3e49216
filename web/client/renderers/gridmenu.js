// A grid's context menu: a right click on the grid (or the context-menu key
// in it) opens the items at the pointer; the chosen item goes to the server
// with the index of the column that was under the pointer.
import { el, setText } from '../dom.js';
import { Base } from './base.js';

export class GridMenuRenderer extends Base {
  build() {
    const e = el('div', 'tv-gridmenu-anchor');
    // Listening on the document finds the grid whether it was made before or after the menu.
    this.onContext = (ev) => {
      const grid = this.props.Grid ? this.rt.components.get(this.props.Grid) : null;
      if (!grid || !grid.el.contains(ev.target)) return;
      if (!this.listens('click') || !this.usable() || !grid.usable()) return;
      ev.preventDefault();
      const cell = ev.target.closest('.tabulator-cell, .tabulator-col');
      const field = cell && cell.getAttribute('tabulator-field');
      const column = field && /^c\d+$/.test(field) ? Number(field.slice(1)) : -1;
      const x = ev.clientX || grid.el.getBoundingClientRect().left + 20;
      const y = ev.clientY || grid.el.getBoundingClientRect().top + 20;
      this.open(x, y, column);
    };
    document.addEventListener('contextmenu', this.onContext);
    return e;
  }

  open(x, y, column) {
    this.close();
    const menu = el('ul', 'tv-gridmenu', document.body);
    menu.setAttribute('role', 'menu');
    const items = Array.isArray(this.props.Items) ? this.props.Items : [];
    const buttons = [];
    items.forEach((caption, i) => {
      const li = el('li', null, menu);
      if (caption === '-') { li.className = 'tv-gridmenu-sep'; li.setAttribute('role', 'separator'); return; }
      li.setAttribute('role', 'none');
      const b = el('button', 'tv-gridmenu-item', li);
      b.type = 'button';
      b.setAttribute('role', 'menuitem');
      setText(b, caption.replace(/&/g, ''));
      b.addEventListener('click', () => { this.close(); this.post('click', { item: i, column }); });
      buttons.push(b);
    });
    menu.style.left = Math.min(x, window.innerWidth - 200) + 'px';
    menu.style.top = Math.min(y, window.innerHeight - menu.offsetHeight - 4) + 'px';
    menu.addEventListener('keydown', (ev) => {
      const k = buttons.indexOf(document.activeElement);
      if (ev.key === 'Escape') { ev.preventDefault(); ev.stopPropagation(); this.close(); }
      else if (ev.key === 'ArrowDown') { ev.preventDefault(); buttons[(k + 1) % buttons.length].focus(); }
      else if (ev.key === 'ArrowUp') { ev.preventDefault(); buttons[(k - 1 + buttons.length) % buttons.length].focus(); }
    });
    this.outside = (ev) => { if (!menu.contains(ev.target)) this.close(); };
    setTimeout(() => document.addEventListener('mousedown', this.outside), 0);
    this.menu = menu;
    if (buttons[0]) buttons[0].focus();
  }

  close() {
    if (this.outside) document.removeEventListener('mousedown', this.outside);
    this.outside = null;
    if (this.menu) this.menu.remove();
    this.menu = null;
  }

  destroy() {
    this.close();
    document.removeEventListener('contextmenu', this.onContext);
  }
}
