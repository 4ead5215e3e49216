// Where the keyboard focus goes: the Tab order of a window, its first field,
// and the test of whether an element can take the focus now.

const FOCUSABLE = 'button, input, select, textarea, a[href], [tabindex]';
const FIELD = 'input:not([type=checkbox]):not([type=radio]):not([type=button]):not([type=file]), textarea, select';

export function shown(e) { return !!e && e.isConnected && e.getClientRects().length > 0; }

// An element the Tab key stops at.
export function tabbable(e) {
  return e.matches(FOCUSABLE) && e.tabIndex >= 0 && !e.disabled && e.getAttribute('aria-hidden') !== 'true'
    && !e.closest('[inert], .tv-mask') && shown(e);
}

// The same without the Tab stop (a roving item or a grid host set to -1).
export function focusable(e) {
  return !!e && e.matches(FOCUSABLE) && !e.disabled && !e.closest('[inert]') && shown(e);
}

// Children in Tab order: by TabOrder when a sibling has one (where they were
// added otherwise), else by their place on the screen, row by row.
function ordered(kids) {
  if (kids.some((c) => c.props.TabOrder >= 0)) {
    return kids.map((c, i) => ({ c, i, o: c.props.TabOrder >= 0 ? c.props.TabOrder : i }))
      .sort((a, b) => a.o - b.o || a.i - b.i).map((x) => x.c);
  }
  const boxes = kids.map((c, i) => ({ c, i, b: c.el.getBoundingClientRect() })).filter((x) => x.b.width || x.b.height);
  boxes.sort((a, b) => a.b.top - b.b.top || a.b.left - b.b.left || a.i - b.i);
  const rows = [];
  for (const x of boxes) {
    const row = rows[rows.length - 1];
    // Controls whose tops are within half the first one's height share its row.
    if (row && x.b.top < row[0].b.top + Math.max(8, row[0].b.height / 2)) row.push(x); else rows.push([x]);
  }
  return rows.flatMap((row) => row.sort((a, b) => a.b.left - b.b.left || a.i - b.i)).map((x) => x.c);
}

// The renderer owning an element: the nearest component element around it.
function ownerId(e) {
  const host = e.closest('[data-id]');
  return host ? Number(host.dataset.id) : -1;
}

// Tab stops of a component and what it holds, in order: its own elements
// (a page control's tabs, a grid's pager) first, then its children.
export function tabStops(r, out = []) {
  if (!r || !shown(r.el)) return out;
  const own = r.el.matches(FOCUSABLE) ? [r.el] : [];
  for (const e of r.el.querySelectorAll(FOCUSABLE)) if (ownerId(e) === r.id) own.push(e);
  out.push(...own.filter(tabbable));
  for (const c of ordered(r.children)) tabStops(c, out);
  return out;
}

// The first field of a form a user types into, else its first Tab stop.
export function firstStop(form) {
  const stops = tabStops(form);
  return stops.find((e) => e.matches(FIELD) && !e.readOnly) || stops[0] || null;
}

// Tab and Shift+Tab inside a box (a message box, a modal window): past the
// last stop comes the first again.
export function cycle(stops, e) {
  if (!stops.length) { e.preventDefault(); return; }
  const at = document.activeElement;
  let i = stops.indexOf(at);
  if (i < 0) {
    // Focus on an element of no stop of its own (a cell being edited): the
    // next stop after it in the page.
    const after = stops.findIndex((s) => at && (at.compareDocumentPosition(s) & Node.DOCUMENT_POSITION_FOLLOWING));
    i = after < 0 ? stops.length : after;
    if (!e.shiftKey) i -= 1;
  }
  const next = (i + (e.shiftKey ? -1 : 1) + stops.length) % stops.length;
  e.preventDefault();
  stops[next].focus();
}
