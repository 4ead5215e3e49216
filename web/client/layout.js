// Places the children of a container the way the forms were designed:
// aligned children (top, bottom, left, right, client) take their band of the
// remaining area in that order; the others sit at Left/Top with their size,
// keeping their distance to the right or bottom when anchored there.

const ORDER = ['top', 'bottom', 'left', 'right', 'client', 'none'];
const AK_LEFT = 1, AK_TOP = 2, AK_RIGHT = 4, AK_BOTTOM = 8;

export function layoutTree(node) {
  if (!node || !node.content || node.props.Visible === false) return;
  if (node.layoutChildren) node.layoutChildren();
  else layoutChildren(node);
  for (const child of node.children) layoutTree(child);
}

export function layoutChildren(node) {
  const box = node.content;
  // A form smaller than its design size lays out at that size and scrolls.
  const min = node.minContentSize ? node.minContentSize() : { w: 0, h: 0 };
  const W = Math.max(box.clientWidth, min.w), H = Math.max(box.clientHeight, min.h);
  // Aligned children keep clear of a container's own band (a group box's caption).
  const pad = node.alignInset ? node.alignInset() : { l: 0, t: 0, r: 0, b: 0 };
  const r = { l: pad.l, t: pad.t, w: Math.max(0, W - pad.l - pad.r), h: Math.max(0, H - pad.t - pad.b) };
  box._tvArea = { w: W, h: H };  // the area its children were given (read by the tests' layout check)
  const kids = node.children.filter((c) => c.props.Visible !== false && !c.unmanaged);
  const byAlign = (a) => kids.filter((c) => (c.props.Align || 'none') === a);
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
        if ((anchors & AK_BOTTOM) && dh > 0 && height > 0) {
          const gap = dh - (top + height);
          if (anchors & AK_TOP) height = Math.max(10, H - top - gap); else top = H - gap - height;
        }
        s.left = left + 'px'; s.top = top + 'px';
        s.width = width ? width + 'px' : '';
        s.height = height ? height + 'px' : '';
        continue;
      }
      s.left = r.l + 'px'; s.top = r.t + 'px';
      if (align === 'top' || align === 'bottom') {
        s.width = r.w + 'px';
        s.height = p.Height ? p.Height + 'px' : '';
        const h = p.Height || c.el.offsetHeight;
        if (align === 'bottom') s.top = (r.t + r.h - h) + 'px'; else r.t += h;
        r.h = Math.max(0, r.h - h);
      } else if (align === 'left' || align === 'right') {
        s.height = r.h + 'px';
        s.width = p.Width ? p.Width + 'px' : '';
        const w = p.Width || c.el.offsetWidth;
        if (align === 'right') s.left = (r.l + r.w - w) + 'px'; else r.l += w;
        r.w = Math.max(0, r.w - w);
      } else {
        s.width = r.w + 'px'; s.height = r.h + 'px';
      }
    }
  }
}
