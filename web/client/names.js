// Accessible names of fields from the forms' own captions: a label just
// above a field, or just left of it on the same line, names it. A field no
// label names shares the label of the field just left of it on its line (a
// description shown beside its code), else is named by its hint (a
// tooltip), else by the caption of the group box around it. A read-only
// memo nothing else names (a message's text) takes its window's title.

const NAMED = new Set(['edit', 'memo', 'number', 'combo', 'datetime', 'check', 'grid', 'upload']);
let labelCount = 0;

// Where a control was designed (a narrow window wraps its controls, and a
// caption names its field wherever the two are shown), else where it is.
function box(r) {
  const p = r.props;
  if ((p.Align || 'none') === 'none' && p.Width > 0 && p.Height > 0) {
    const l = p.Left || 0, t = p.Top || 0;
    return { l, t, r: l + p.Width, b: t + p.Height };
  }
  const e = r.el;
  return { l: e.offsetLeft, t: e.offsetTop, r: e.offsetLeft + e.offsetWidth, b: e.offsetTop + e.offsetHeight };
}

// The label naming a field among its siblings, or null.
function labelFor(field, labels) {
  const f = box(field);
  let best = null;
  let bestGap = Infinity;
  for (const l of labels) {
    const b = box(l);
    if (b.r <= b.l) continue;
    const above = b.b <= f.t + 4 && f.t - b.b <= 14 && b.l < f.r && b.r > f.l - 4 && Math.abs(b.l - f.l) <= 24;
    const midL = (b.t + b.b) / 2, midF = (f.t + f.b) / 2;
    const left = Math.abs(midL - midF) <= 8 && b.r <= f.l + 4 && f.l - b.r <= 48;
    if (!above && !left) continue;
    const gap = above ? f.t - b.b : f.l - b.r;
    if (gap < bestGap) { best = l; bestGap = gap; }
  }
  return best;
}

function captionId(group) {
  const legend = group.legend;
  if (!legend || !legend.textContent.trim()) return null;
  if (!legend.id) legend.id = 'tv-label-' + (++labelCount);
  return legend.id;
}

export function nameControls(node, groupCaption = null, windowTitle = null) {
  if (!node || node.props.Visible === false || !node.el.getClientRects().length) return;
  if (node.kind === 'form' && !node.parent) windowTitle = node.props.Caption || null;
  const labels = node.children.filter((c) => c.kind === 'label' && c.props.Visible !== false && (c.props.Caption || '').trim());
  const fields = node.children.filter((c) => NAMED.has(c.kind) && c.props.Visible !== false);
  const labelled = new Map();   // field -> id of the label naming it
  for (const c of fields) {
    const l = labels.length ? labelFor(c, labels) : null;
    if (!l) continue;
    if (!l.el.id) l.el.id = 'tv-label-' + (++labelCount);
    labelled.set(c, l.el.id);
  }
  for (const c of fields) {
    if (labelled.has(c) || c.props.Hint || c.props.EmptyText) continue;
    const f = box(c);
    let best = null;
    for (const [o, id] of labelled) {
      const b = box(o);
      if (b.r <= f.l + 4 && Math.abs((b.t + b.b) / 2 - (f.t + f.b) / 2) <= 8 && (!best || b.r > best.r)) best = { r: b.r, id };
    }
    if (best) labelled.set(c, best.id);
  }
  for (const c of node.children) {
    if (fields.includes(c)) {
      const target = c.nameTarget ? c.nameTarget() : c.input;
      if (!target) continue;
      const by = labelled.get(c) || (!c.props.Hint && !c.props.EmptyText ? groupCaption : null);
      if (by) {
        if (target.getAttribute('aria-labelledby') !== by) target.setAttribute('aria-labelledby', by);
      } else if (target.hasAttribute('aria-labelledby')) {
        target.removeAttribute('aria-labelledby');
      }
      const titled = !by && c.kind === 'memo' && c.props.ReadOnly && !c.props.Hint && windowTitle;
      if (titled) target.setAttribute('aria-label', windowTitle);
      else if (target.dataset.titled) target.removeAttribute('aria-label');
      if (titled) target.dataset.titled = '1'; else delete target.dataset.titled;
    }
    if (c.children.length) nameControls(c, c.kind === 'groupbox' ? captionId(c) || groupCaption : groupCaption, windowTitle);
  }
}
