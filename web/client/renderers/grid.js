// The grid, on Tabulator: pages in the browser, or asks the server for each
// page when the server sends one page at a time (Page.on), sorts through the
// server, selects, double-clicks, reports keys and edits cells. Cell texts are
// plain text. It is one Tab stop that shows its current row; the arrows move
// that row, Enter on it acts as a double click where the form listens.
import { el, plainMask, REPORTED_KEYS } from '../dom.js';
import { Base } from './base.js';

const LANG = {
  'pt-br': {
    pagination: {
      first: '«', first_title: 'Primeira página', last: '»', last_title: 'Última página',
      prev: '‹', prev_title: 'Página anterior', next: '›', next_title: 'Próxima página',
      page_size: 'Linhas', page_title: 'Página', all: 'Todas',
      counter: { showing: 'Mostrando', of: 'de', rows: 'registros', pages: 'páginas' },
    },
    data: { loading: 'Carregando dados ...', error: 'Erro' },
  },
};

function textTitle(title) {
  return () => { const s = document.createElement('span'); s.textContent = title; return s; };
}

export class GridRenderer extends Base {
  build() {
    const e = el('div', 'tv-grid');
    // The Tab stop holds the table (a grid of rows only) and, below it, the
    // table's pager, moved out of it once built.
    this.host = el('div', 'tv-grid-table', e);
    this.host.tabIndex = 0;
    this.host.setAttribute('role', 'group');
    this.host.addEventListener('keydown', (ev) => this.onKey(ev));
    // A masked cell editor takes no key once full, even over a selection:
    // typed over, the selected text goes first (and what follows it, the
    // mask filling its places again from there).
    this.host.addEventListener('keydown', (ev) => {
      const t = ev.target;
      if (!t.matches('input[data-masked]') || ev.key.length !== 1 || ev.ctrlKey || ev.metaKey) return;
      if (t.selectionStart !== t.selectionEnd) t.value = t.value.slice(0, t.selectionStart);
    }, true);
    this.tableEl = el('div', 'tv-grid-tabulator', this.host);
    this.content = e;  // laid out (redrawn) with the others
    return e;
  }
  afterCreate() { this.created = true; this.make(); }

  columns() { return (this.props.Columns || []).map((c, i) => ({ ...c, index: i })).filter((c) => c.visible !== false); }

  // Paged on the server: the rows sent are a page of the whole.
  paged() { return !!this.props.Page?.on; }
  first() { return this.paged() ? this.props.Page.first || 0 : 0; }
  rowCount() { return this.paged() ? this.props.Page.total || 0 : (this.props.Rows || []).length; }

  // Each row knows its number among all rows.
  rowsData() {
    const first = this.first();
    return (this.props.Rows || []).map((cells, i) => {
      const o = { _i: first + i };
      cells.forEach((v, j) => { o['c' + j] = v; });
      return o;
    });
  }

  make() {
    if (!window.Tabulator) return;
    if (this.table) {
      this.table.destroy();
      this.tableEl = el('div', 'tv-grid-tabulator');
      this.host.replaceChildren(this.tableEl);
    }
    const multi = !!this.props.MultiSelect;
    const paged = this.paged();
    const pageSize = paged ? 0 : this.pageSize();
    this.madePaged = paged;
    this.ready = false;
    this.drawnBox = null;
    const table = new window.Tabulator(this.tableEl, {
      height: '100%',
      layout: 'fitColumns',
      index: '_i',
      data: this.rowsData(),
      locale: 'pt-br', langs: LANG,
      placeholder: '',
      // Tab leaves a cell being edited as it leaves any box: the text typed
      // goes to the server (as with Enter) and the focus goes on in the form.
      keybindings: { navNext: false, navPrev: false },
      selectableRows: multi ? true : false,
      pagination: pageSize > 0, paginationMode: 'local', paginationSize: pageSize || 25,
      paginationCounter: pageSize > 0 ? 'rows' : undefined,
      rowFormatter: (row) => this.paint(row),
      tooltipDelay: 50,
      columns: this.columns().map((c) => ({
        title: c.title || c.field,
        titleFormatter: textTitle(c.title || c.field),
        field: 'c' + c.index,
        width: c.width || undefined,
        ...minWidthOf(c),
        hozAlign: c.align || 'left',
        headerSort: false,
        // Widths are changed on the titles only: a handle in the body rows
        // would take a click meant for the row under it.
        resizable: 'header',
        formatter: formatterOf(c),
        formatterParams: c.picture_height > 0 ? { height: c.picture_height, alt: c.title || '' } : c.tick ? { blank: !!c.tick_blank_when_empty } : undefined,
        tooltip: c.hint_field ? this.hintOf(c.hint_field) : undefined,
        editor: this.props.Editable && !c.read_only && !c.tick ? 'input' : false,
        // A cell its row keeps locked opens no editor.
        editable: (cell) => !this.locked(cell.getRow().getData()._i, c.field),
        // The box typed into is named by its column; a mask puts digits where
        // it says 9 and its other characters in as typed past.
        editorParams: {
          elementAttributes: { 'aria-label': c.title || c.field, ...(c.edit_mask ? { 'data-masked': '' } : {}) },
          ...(c.edit_mask ? { mask: plainMask(c.edit_mask), maskAutoFill: true, maskLetterChar: 'A', maskNumberChar: '9', maskWildcardChar: '*' } : {}),
        },
        cssClass: this.props.SortField === c.field ? (this.props.SortAscending === false ? 'tv-sort-desc' : 'tv-sort-asc') : '',
      })),
    });
    this.table = table;
    // A table replaced before it was built reports nothing (its build
    // finishing would mark the new one ready before its columns exist).
    this.table.on('tableBuilt', () => {
      if (table !== this.table) return;
      this.ready = true;
      this.drawnBox = this.box();  // built at the size it has
      // The grid itself is the Tab stop, not its scrolling body.
      for (const e of this.host.querySelectorAll('.tabulator-tableholder[tabindex]')) e.removeAttribute('tabindex');
      const footers = this.table.footerManager;
      if (footers && footers.active && footers.element.parentNode === this.tableEl) {
        footers.external = true;
        this.host.appendChild(footers.element);
        this.table.redraw();
      }
      if (paged) this.buildPager();
      this.markSort();
      this.showCurrent();
      if (this.props.PageFit?.on) this.rt.relayout();  // the page size follows the height it is given
    });
    this.table.on('rowClick', (e, row) => this.pick(row.getData()._i));
    this.table.on('cellClick', (e, cell) => {
      const col = this.columns().find((c) => 'c' + c.index === cell.getField());
      if (!col || !col.tick || !this.listens('cellclick') || !this.usable()) return;
      this.post('cellclick', { row: cell.getRow().getData()._i, field: col.field });
    });
    this.table.on('headerClick', (e, column) => {
      const c = this.columns().find((x) => 'c' + x.index === column.getField());
      if (c) this.sortBy(c);
    });
    this.table.on('rowDblClick', (e, row) => {
      if (!this.usable()) return;
      this.post('dblclick', { row: row.getData()._i });
    });
    this.table.on('rowSelectionChanged', (data) => {
      if (!multi || this.syncing) return;
      // Rows ticked on other pages stay ticked.
      const here = new Set(this.table.getData().map((d) => d._i));
      const kept = (this.props.SelectedRows || []).filter((i) => !here.has(i));
      this.value('SelectedRows', [...kept, ...data.map((d) => d._i)].sort((a, b) => a - b));
    });
    this.table.on('cellEdited', (cell) => {
      const col = this.columns().find((c) => 'c' + c.index === cell.getField());
      if (!col) return;
      const edit = { row: cell.getRow().getData()._i, field: col.field, text: String(cell.getValue() ?? '') };
      // Dropped or refused, the cell shows again what the server holds.
      this.rt.judge(this.host, () => this.post('edit', edit, { refused: () => this.refreshPage() }), () => this.refreshPage());
    });
  }

  // The title of the column the rows follow tells its direction to assistive
  // technology as its look tells it to the eye.
  markSort() {
    for (const column of this.table.getColumns()) {
      const c = this.columns().find((x) => 'c' + x.index === column.getField());
      const sorted = c && this.props.SortField === c.field;
      column.getElement().setAttribute('aria-sort', !sorted ? 'none' : this.props.SortAscending === false ? 'descending' : 'ascending');
    }
  }

  // A cell's tooltip: the text of another column of its row, in bold.
  hintOf(field) {
    const col = (this.props.Columns || []).findIndex((c) => c.field === field);
    return (e, cell) => {
      const text = col < 0 ? '' : String(cell.getRow().getData()['c' + col] ?? '');
      if (!text) return '';  // no popup (false would be shown as text)
      const b = document.createElement('b');
      b.textContent = text;
      return b;
    };
  }

  // Whether the server keeps that cell of the row from editing.
  locked(i, field) { return !!(this.props.LockedCells || [])[i - this.first()]?.includes(field); }

  // Colours the server gave the row; the grid's own otherwise.
  paint(row) {
    const st = (this.props.RowStyles || [])[row.getData()._i - this.first()] || {};
    const e = row.getElement();
    e.style.color = st.color || '';
    e.style.backgroundColor = st.background || '';
    if (!this.props.Editable) return;
    for (const c of this.columns()) {
      const cell = row.getCell('c' + c.index)?.getElement();
      if (!cell) continue;
      const locked = this.locked(row.getData()._i, c.field);
      cell.classList.toggle('tv-locked', locked);
      if (locked) cell.setAttribute('aria-readonly', 'true'); else cell.removeAttribute('aria-readonly');
    }
  }

  focusTarget() { return this.host; }
  focus() {
    if (this.editWanted) { this.editWanted = false; this.editCurrent(); return; }
    this.host.focus();
  }

  // Opens the editor in the current row's first editable cell, once the
  // rows the server sent are shown (a row just added, say).
  editCurrent() {
    const open = () => {
      if (!this.table || !this.ready || !this.usable() || !this.props.Editable) { this.host.focus(); return; }
      const col = this.columns().find((c) => !c.read_only && !c.tick);
      const row = this.table.getRows().find((r) => r.getData()._i === this.props.Row);
      const cell = col && row && row.getCell('c' + col.index);
      if (cell) cell.edit(); else this.host.focus();
    };
    Promise.resolve(this.shown).then(open);
  }

  onKey(e) {
    if (!this.usable() || e.target.closest('input, textarea, select')) return;  // a cell being edited
    const last = this.rowCount() - 1;
    const row = this.props.Row ?? -1;
    if (!this.props.MultiSelect && last >= 0 && !e.ctrlKey && !e.altKey && (e.key === 'ArrowDown' || e.key === 'ArrowUp')) {
      e.preventDefault();
      this.pick(e.key === 'ArrowDown' ? Math.min(last, row + 1) : Math.max(0, row - 1));
    }
    // Left and right scroll a grid wider than its box, as the mouse does.
    const holder = this.host.querySelector('.tabulator-tableholder');
    if ((e.key === 'ArrowLeft' || e.key === 'ArrowRight') && !e.ctrlKey && !e.altKey && holder?.scrollWidth > holder.clientWidth) {
      e.preventDefault();
      holder.scrollLeft += (e.key === 'ArrowRight' ? 1 : -1) * 80;
    }
    let told = false;
    if (e.key === 'Enter' && !this.listens('keydown') && this.listens('dblclick') && row >= 0 && row <= last) {
      e.preventDefault();
      e.stopPropagation();
      this.post('dblclick', { row });
      return;
    }
    if (this.listens('keydown') && REPORTED_KEYS.has(e.key)) {
      this.post('keydown', { key: e.keyCode });
      told = true;
    }
    const plain = !e.ctrlKey && !e.altKey && !e.metaKey;
    const ch = e.key === 'Enter' ? 13 : e.key === 'Escape' ? 27 : [...e.key].length === 1 ? e.key.codePointAt(0) : 0;
    if (this.listens('keypress') && plain && ch) {
      this.post('keypress', { key: ch });
      told = true;
    }
    // The form's own keys (default and cancel buttons) do not run as well.
    if (told) { e.preventDefault(); e.stopPropagation(); }
  }

  pick(i) {
    if (!this.usable() || i === this.props.Row) return;
    this.props.Row = i;
    this.showCurrent();
    this.post('select', { row: i });
  }

  sortBy(col) {
    if (!this.usable() || col.sortable === false) return;
    const asc = this.props.SortField === col.field ? this.props.SortAscending === false : true;
    const mask = this.props.LoadMask;
    this.post('sort', { field: col.field, ascending: asc }, mask ? { mask, maskForm: this } : {});
  }

  showCurrent() {
    if (!this.table || !this.ready) return;
    for (const r of this.table.getRows()) {
      const on = r.getData()._i === this.props.Row;
      r.getElement().classList.toggle('tv-current', on);
      r.getElement().setAttribute('aria-selected', on ? 'true' : 'false');
    }
    const row = this.props.Row ?? -1;
    if (row >= 0 && this.pageSize() > 0 && !this.paged()) {
      const page = Math.floor(row / this.pageSize()) + 1;
      if (this.table.getPage() !== page) this.table.setPage(page).then(() => this.showCurrent()).catch(() => {});
    }
    if (this.props.MultiSelect) {
      const want = new Set(this.props.SelectedRows || []);
      this.syncing = true;
      try {
        for (const r of this.table.getRows()) {
          const sel = want.has(r.getData()._i);
          if (sel !== r.isSelected()) sel ? r.select() : r.deselect();
        }
      } finally { this.syncing = false; }
    }
  }

  // The pager of a grid paged on the server, drawn as the table's own.
  buildPager() {
    const footer = el('div', 'tabulator-footer', this.host);
    const contents = el('div', 'tabulator-footer-contents', footer);
    this.counterEl = el('span', 'tabulator-page-counter', contents);
    const pager = el('span', 'tabulator-paginator', contents);
    const t = LANG['pt-br'].pagination;
    const button = (page, text, title, parent = pager) => {
      const b = el('button', 'tabulator-page', parent);
      b.type = 'button';
      b.dataset.page = String(page);
      b.textContent = text;
      b.title = title;
      b.setAttribute('aria-label', title);
      b.addEventListener('click', () => this.goTo(page));
      return b;
    };
    this.pagerButtons = {
      first: button('first', t.first, t.first_title),
      prev: button('prev', t.prev, t.prev_title),
    };
    this.pagesEl = el('span', 'tabulator-pages', pager);
    this.pagerButtons.next = button('next', t.next, t.next_title);
    this.pagerButtons.last = button('last', t.last, t.last_title);
    this.pageButton = (n) => button(n, String(n), `${t.page_title} ${n}`, this.pagesEl);
    this.drawPager();
    this.table.redraw();
  }

  // Page number (1-based) in view and how many there are. Rows others
  // added or deleted before those in view leave them between two pages of
  // the whole list, or at a place not known yet: no number is theirs
  // (`page` null), `near` is the one they start in.
  pages() {
    const size = Math.max(1, this.props.Page?.size || 1);
    const max = Math.max(1, Math.ceil(this.rowCount() / size));
    const first = this.first();
    const known = this.props.Page?.exact !== false && first % size === 0;
    return { page: known ? first / size + 1 : null, near: Math.floor(first / size) + 1, max };
  }

  drawPager() {
    if (!this.counterEl) return;
    const c = LANG['pt-br'].pagination.counter;
    const total = this.rowCount();
    const from = this.first() + 1;
    const to = this.first() + (this.props.Rows || []).length;
    // A page whose place others' writes left unknown tells how many rows it
    // shows, not where they fall.
    const shown = this.props.Page?.exact === false ? `${to - from + 1}` : `${from}-${to}`;
    this.counterEl.textContent = total ? `${c.showing} ${shown} ${c.of} ${total} ${c.rows}` : `${c.showing} 0 ${c.rows}`;
    const { page, near, max } = this.pages();
    const b = this.pagerButtons;
    b.first.disabled = b.prev.disabled = from <= 1;
    b.next.disabled = b.last.disabled = to >= total;
    // Five page numbers around the rows in view, theirs marked when it is one.
    const lo = Math.max(1, Math.min(near - 2, max - 4));
    const hi = Math.min(max, lo + 4);
    this.pagesEl.replaceChildren();
    for (let n = lo; n <= hi; n++) {
      const e = this.pageButton(n);
      e.classList.toggle('active', n === page);
      if (n === page) e.setAttribute('aria-current', 'page');
    }
  }

  // Asks the server for a page: a number, first or last; or the rows
  // before or after those shown (prev, next), wherever they now fall.
  goTo(which) {
    if (!this.usable()) return;
    const step = { prev: -1, next: 1 }[which];
    if (step) {
      if (!this.pagerButtons[which].disabled) this.askPage(-1, step);
      return;
    }
    const { page, max } = this.pages();
    const to = { first: 1, last: max }[which] ?? Number(which);
    if (!(to >= 1 && to <= max) || to === page) return;
    this.askPage(to - 1);
  }

  // Asks for a page (-1: the current row's), or the `step` after or before
  // the rows shown, of the size the grid takes; the grid is busy until the
  // answer is shown.
  askPage(page, step = 0) {
    this.waiting = (this.waiting || 0) + 1;
    this.updateBusy();
    this.post('page', step ? { page, size: this.pageSize(), step } : { page, size: this.pageSize() }, {
      after: () => queueMicrotask(() => Promise.resolve(this.shown).then(() => { this.waiting--; this.updateBusy(); })),
    });
  }

  // Busy while the rows shown are not yet those the grid settles on: a page
  // asked for, or a page of another size than its height takes.
  updateBusy() {
    const fit = this.props.PageFit?.on && (!this.laidOut || this.pageSize() !== this.props.Page?.size);
    const busy = this.paged() && (this.waiting > 0 || !!fit);
    if (busy) this.host.setAttribute('aria-busy', 'true'); else this.host.removeAttribute('aria-busy');
  }

  // The rows or page the server sent, shown once every setting has come.
  refreshPage() {
    if (this.refreshQueued) return;
    this.refreshQueued = true;
    queueMicrotask(() => {
      this.refreshQueued = false;
      if (!this.table || !this.ready || this.madePaged !== this.paged()) { this.make(); return; }
      this.syncing = true;
      this.shown = this.table.replaceData(this.rowsData()).then(() => {
        this.syncing = false;
        this.drawPager();
        this.showCurrent();
        this.updateBusy();
      });
    });
  }

  set(name, value) {
    if (name === 'TabStop') { this.host.tabIndex = value === false ? -1 : 0; return; }
    if (!this.created) return super.set(name, value);
    switch (name) {
      case 'Rows': case 'Page': case 'LockedCells': this.refreshPage(); break;
      case 'Row': case 'SelectedRows': this.showCurrent(); break;
      case 'RowStyles':
        if (this.table && this.ready) for (const r of this.table.getRows()) this.paint(r);
        break;
      case 'PageSize': case 'PageFit': this.fitted = undefined; this.make(); this.rt.relayout(); break;
      case 'Columns': case 'MultiSelect': case 'Editable': case 'SortField': case 'SortAscending':
        this.make(); break;
      case 'Enabled': super.set(name, value); this.el.classList.toggle('tv-disabled', value === false); break;
      default: super.set(name, value);
    }
  }

  // Rows a page: the server's, or as many as the grid's height takes when
  // the server asks for that (PageFit).
  pageSize() { return this.fitted ?? this.props.PageSize ?? 25; }

  // The page size for the grid's height: about 25 pixels a row after 60 of
  // titles and pager (halves to even), one more for designs of 16 rows or
  // more, the asked reduction fewer.
  fitRows() {
    const fit = this.props.PageFit;
    const design = this.props.PageSize ?? 25;
    if (!fit || !fit.on || design <= 0) return null;
    const x = (this.el.clientHeight - 60) / 25;
    let n = Math.floor(x);
    if (x - n > 0.5 || (x - n === 0.5 && n % 2 === 1)) n += 1;
    if (Math.max(1, design) >= 16) n += 1;
    return Math.max(1, n - (fit.reduce || 0));
  }

  // Only a grid on the screen is laid out (one in a hidden page has no size).
  layoutChildren() {
    if (!this.table || !this.ready) return;
    if (!this.host.isConnected || !this.host.getClientRects().length) {
      this.drawnBox = null;  // drawn again once shown
      return;
    }
    const n = this.fitRows();
    this.laidOut = true;
    if (n && n !== this.pageSize()) {
      this.fitted = n;
      if (!this.paged()) {
        this.table.setPageSize(n);
        this.showCurrent();
      }
    }
    // The server sends pages of the size the grid takes, once the grid may
    // ask (it asks again at a later layout otherwise).
    if (this.paged() && this.props.Page.size !== this.pageSize() && this.usable() && this.rt.mayFocus(this)) {
      const key = `${this.pageSize()}/${this.props.Page.size}`;
      if (this.asked !== key) {
        this.asked = key;
        this.askPage(-1);
      }
    }
    this.updateBusy();
    // Redrawn only when its box changed: a redraw takes the rows out of the
    // page and back, and a click then half done (a double click's second
    // press as the first one's answer comes) would be lost.
    if (this.box() !== this.drawnBox) {
      this.drawnBox = this.box();
      this.table.redraw();
    }
  }
  box() { return `${this.host.clientWidth}x${this.host.clientHeight}`; }
  nameTarget() { return this.host; }
  destroy() { if (this.table) this.table.destroy(); }
}

// A text column that takes what the others leave keeps a readable width (some
// sixteen capitals); the grid scrolls sideways past it rather than squeeze it.
const FIT_TEXT_MIN = 120;
function minWidthOf(c) {
  return c.width || c.tick || c.swatch || c.picture_height > 0 ? {} : { minWidth: FIT_TEXT_MIN };
}

function formatterOf(c) {
  if (c.tick) return tickCell;
  if (c.picture_height > 0) return pictureCell;
  if (c.swatch) return swatchCell;
  return c.wrap ? wrapCell : 'plaintext';
}

// Plain text over as many lines as it takes.
function wrapCell(cell) {
  cell.getElement().classList.add('tv-wrap');
  return String(cell.getValue() ?? '');
}

// A picture the session serves, fitted into the column's width and the
// column's height; nothing for an empty cell or an address of elsewhere.
function pictureCell(cell, params) {
  const url = String(cell.getValue() ?? '');
  const box = document.createElement('div');
  box.className = 'tv-grid-picture';
  box.style.height = params.height + 'px';
  if (url.startsWith('/') && !url.startsWith('//')) {
    const img = document.createElement('img');
    img.src = url;
    img.alt = params.alt;
    img.loading = 'lazy';
    box.appendChild(img);
  }
  return box;
}

// The whole cell in the colour its text names, the text itself unseen.
function swatchCell(cell) {
  const v = String(cell.getValue() ?? '');
  const e = cell.getElement();
  const colour = /^#[0-9a-fA-F]{6}$/.test(v) ? v : '';
  e.style.backgroundColor = colour;
  e.style.color = colour;
  e.classList.add('tv-swatch');
  return '';
}

// A tick box for "S", an empty one otherwise (nothing for an empty cell of a
// column that asks so); the text itself is not shown.
function tickCell(cell, params) {
  const value = cell.getValue();
  if (params && params.blank && (value == null || value === '')) return '';
  const on = value === 'S';
  const e = document.createElement('span');
  e.className = 'tv-tick' + (on ? ' tv-tick-on' : '');
  e.setAttribute('role', 'checkbox');
  e.setAttribute('aria-checked', on ? 'true' : 'false');
  // Named by its column's title, as no label stands beside it.
  const title = cell.getColumn().getDefinition().title;
  if (title) e.setAttribute('aria-label', title);
  return e;
}
