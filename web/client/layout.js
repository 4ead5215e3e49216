// Places the children of a container the way the forms were designed:
// aligned children (top, bottom, left, right, client) take their band of the
// remaining area in that order; the others sit at Left/Top with their size,
// keeping their distance to the right or bottom when anchored there.
//
// A container narrower than its design (a small window, a zoomed page) does
// not scroll sideways: its fields narrow to its edge, and what still does not
// fit wraps to a new line below its row, a caption with its field, the rows
// beneath moving down. The height a container then needs beyond its design
// (`extra`) is handed up to its parent at the next pass, up to the form,
// which scrolls down to it.

const ORDER = ['top', 'bottom', 'left', 'right', 'client', 'none'];
const AK_LEFT = 1, AK_TOP = 2, AK_RIGHT = 4, AK_BOTTOM = 8;
const GAP = 4;       // between a wrapped control and what it follows
const NARROW = 120;  // a field is narrowed no further than this; it wraps instead
const STRETCH = new Set(['edit', 'memo', 'number', 'combo', 'grid', 'panel', 'groupbox', 'pagecontrol', 'htmlframe', 'urlframe']);

// Lays out a window: passes until no container's extra height changes
// (each pass hands a container's need one level up).
export function layoutWindow(w) {
  for (let i = 0; i < 12 && layoutTree(w); i++);
}

// Lays out a tree; true when a container's extra height changed.
export function layoutTree(node) {
  if (!node || !node.content || node.props.Visible === false) return false;
  const was = node.extra || 0;
  if (node.layoutChildren) node.layoutChildren();
  else layoutChildren(node);
  let changed = (node.extra || 0) !== was;
  for (const child of node.children) changed = layoutTree(child) || changed;
  return changed;
}

// A form scrolls down to what it needs: its container does not grow.
const grown = (c) => c.kind === 'form' ? 0 : c.extra || 0;

export function layoutChildren(node) {
  const box = node.content;
  // A form lays out at least at its design height (plus what wrapped) and scrolls down.
  const min = node.minContentSize ? node.minContentSize() : { w: 0, h: 0 };
  const W = Math.max(box.clientWidth, min.w), H = Math.max(box.clientHeight, min.h ? min.h + (node.extra || 0) : 0);
  // Aligned children keep clear of a container's own band (a group box's caption).
  const pad = node.alignInset ? node.alignInset() : { l: 0, t: 0, r: 0, b: 0 };
  const r = { l: pad.l, t: pad.t, w: Math.max(0, W - pad.l - pad.r), h: Math.max(0, H - pad.t - pad.b) };
  box._tvArea = { w: W, h: H };  // the area its children were given (read by the tests' layout check)
  const kids = node.children.filter((c) => c.props.Visible !== false && !c.unmanaged);
  const byAlign = (a) => kids.filter((c) => (c.props.Align || 'none') === a);
  let extra = 0;
  const free = [];
  for (const align of ORDER) {
    for (const c of byAlign(align)) {
      const s = c.el.style;
      const p = c.props;
      if (align === 'none') {
        const anchors = p.Anchors ?? (AK_LEFT | AK_TOP);
        const dw = node.props.Width || 0, dh = node.props.Height || 0;
        let left = p.Left || 0, top = p.Top || 0;
        let width = p.Width || 0, height = p.Height || 0;
        if ((anchors & AK_RIGHT) && dw > 0 && width > 0) {
          const gap = dw - (left + width);
          if (anchors & AK_LEFT) width = Math.max(10, W - left - gap); else left = W - gap - width;
        }
        // A control stretched down to the bottom takes the height its
        // container grew by; one of fixed height grows by what it needs.
        const stretched = (anchors & AK_BOTTOM) && (anchors & AK_TOP) && dh > 0 && height > 0;
        if ((anchors & AK_BOTTOM) && dh > 0 && height > 0) {
          const gap = dh - (top + height);
          if (anchors & AK_TOP) height = Math.max(10, H - top - gap); else top = H - gap - height;
        }
        if (height && !stretched) height += grown(c);
        free.push({ c, l: left, t: top, w: width, h: height, top0: top, h0: height, stretched });
        continue;
      }
      s.left = r.l + 'px'; s.top = r.t + 'px';
      if (align === 'top' || align === 'bottom') {
        s.width = r.w + 'px';
        s.height = p.Height ? (p.Height + grown(c)) + 'px' : '';
        const h = p.Height ? p.Height + grown(c) : c.el.offsetHeight;
        if (align === 'bottom') s.top = (r.t + r.h - h) + 'px'; else r.t += h;
        r.h = Math.max(0, r.h - h);
        extra += grown(c);
      } else if (align === 'left' || align === 'right') {
        s.height = r.h + 'px';
        const band = c.bandWidth?.() ?? p.Width;
        s.width = band ? band + 'px' : '';
        const w = band || c.el.offsetWidth;
        if (align === 'right') s.left = (r.l + r.w - w) + 'px'; else r.l += w;
        r.w = Math.max(0, r.w - w);
        extra = Math.max(extra, grown(c));
      } else {
        s.width = r.w + 'px'; s.height = r.h + 'px';
        extra += grown(c);
      }
    }
  }
  // A hidden container (a page not in front) has no width to fit into.
  const shown = free.length > 0 && box.getClientRects().length > 0;
  // Narrower than designed, a control kept to the right that would come over
  // what lies left of it stays where it was designed, and wraps if it must.
  const over = (a, b) => Math.min(a.l + a.w, b.l + b.w) > Math.max(a.l, b.l) && Math.min(a.t + a.h, b.t + b.h) > Math.max(a.t, b.t);
  for (const x of free) {
    const design = { ...x, l: x.c.props.Left || 0 };
    if (x.l < design.l && free.some((y) => y !== x && over(x, y) && !over(design, y))) x.l = design.l;
  }
  if (shown && free.some((x) => x.l + x.w > W + 1)) wrap(free, W);
  let lowest = 0;
  for (const x of free) {
    // Moved down, a stretched control keeps its bottom while it can.
    if (x.stretched && x.t > x.top0) x.h = Math.max(Math.min(x.h0, 60), x.h0 - (x.t - x.top0));
    const s = x.c.el.style;
    s.left = x.l + 'px'; s.top = x.t + 'px';
    s.width = x.w ? x.w + 'px' : '';
    s.height = x.h ? x.h + 'px' : '';
    const below = x.t + x.h - (x.top0 + x.h0);
    extra = Math.max(extra, below + (x.stretched ? grown(x.c) : 0));
    if (x.h && !x.stretched) lowest = Math.max(lowest, x.t + x.h);
  }
  // What lies below the area it was given needs that much more. A need
  // found holds while the width stays (given the room, it no longer shows).
  if (shown) extra = Math.max(extra, lowest - H);
  if (node.extraWidth === W) extra = Math.max(extra, node.extra || 0);
  node.extraWidth = W;
  node.extra = Math.max(0, Math.round(extra));
}

// Fits controls placed at Left/Top into the width W: fields reaching past it
// narrow, and what still does not fit goes to a new line below its row.
function wrap(items, W) {
  const right = W - GAP;
  // A caption's box is often wider than its text: its text is what counts.
  for (const x of items) if (x.c.kind === 'label') x.tw = Math.min(x.w, textWidth(x.c.el));
  const least = (x, width) => x.c.kind === 'label' ? x.tw : STRETCH.has(x.c.kind) ? Math.min(width, leastWidth(x.c)) : width;
  const narrow = (x, width) => {
    if (x.l + width > right) x.w = Math.max(least(x, width), right - x.l);
  };
  const span = (x) => x.tw ?? x.w;
  for (const x of items) { x.w0 = x.w; narrow(x, x.w); }
  if (!items.some((x) => x.l + span(x) > W + 1)) return;
  // A caption sits just above its field and goes where the field goes.
  const caption = (a, b) => a.c.kind === 'label' && b.c.kind !== 'label' && Math.abs(b.t - (a.t + a.h)) <= 8 &&
    Math.min(a.l + span(a), b.l + span(b)) > Math.max(a.l, b.l);
  const joined = (a, b) => caption(a, b) || caption(b, a);
  const groups = (list, linked) => {
    const out = [];
    for (const x of list) {
      const hit = out.filter((g) => g.some((y) => linked(x, y)));
      const g = [x, ...hit.flat()];
      for (const h of hit) out.splice(out.indexOf(h), 1);
      out.push(g);
    }
    return out;
  };
  const box = (g) => ({ l: Math.min(...g.map((x) => x.l)), t: Math.min(...g.map((x) => x.t)),
    r: Math.max(...g.map((x) => x.l + span(x))), b: Math.max(...g.map((x) => x.t + x.h)) });
  // Rows: controls sharing a height, or a caption and its field.
  const rows = groups(items, (a, b) => Math.min(a.t + a.h, b.t + b.h) > Math.max(a.t, b.t) || joined(a, b))
    .sort((a, b) => box(a).t - box(b).t);
  let down = 0;
  for (const row of rows) {
    const rb = box(row);
    for (const x of row) x.t += down;
    // Blocks of a row: controls one above the other stay together.
    const blocks = groups(row, (a, b) => Math.min(a.l + span(a), b.l + span(b)) > Math.max(a.l, b.l) || joined(a, b))
      .sort((a, b) => box(a).l - box(b).l);
    let dx = 0, dy = 0, lineBottom = rb.b + down, first = true;
    for (const g of blocks) {
      const b = box(g);
      if (!first && b.r + dx > W + 1) {
        dx = rb.l - b.l;
        dy = lineBottom + GAP - (rb.t + down);
      }
      first = false;
      // Moved left, a narrowed field takes back what room it can.
      for (const x of g) { x.l += dx; x.t += dy; if (dx) { x.w = x.w0; narrow(x, x.w0); } }
      lineBottom = Math.max(lineBottom, box(g).b);
    }
    down += Math.max(0, lineBottom - (rb.b + down));
  }
}

// How narrow a control may become: a field to a few words, a container to
// its widest control (the others wrap).
function leastWidth(c) {
  if (!c.content || c.kind === 'grid') return NARROW;
  const kids = c.children.filter((k) => k.props.Visible !== false && (k.props.Align || 'none') === 'none' && !k.unmanaged);
  const widest = Math.max(0, ...kids.map((k) => STRETCH.has(k.kind) || k.kind === 'tabsheet' ? leastWidth(k) : k.props.Width || 0));
  return Math.max(NARROW, widest + 4 * GAP);
}

function textWidth(e) {
  const range = document.createRange();
  range.selectNodeContents(e);
  return Math.ceil(range.getBoundingClientRect().width);
}
