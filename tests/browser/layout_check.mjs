// The layout check the harness runs on every screen, beside axe-core: what a
// user with a mouse meets on the window on top (and nothing beside it to
// scroll sideways to). `layoutCheck` runs in the page
// (it is handed to addInitScript whole, so it uses nothing from outside) and
// defines `window.__tolvLayoutCheck()`, which returns the findings as texts.
// Each rule is one entry of RULES: `{ name, check(ctx) }` returning findings;
// add a rule there to check more.
export function layoutCheck() {
  if (window.top !== window) return;

  const CONTROL = '.tv-button, .tv-c.tv-input, .tv-check, .tv-combo, .tv-datetime, .tv-grid, .tv-radiogroup, .tv-upload';
  // Floating things the user opened on purpose: what lies under them is not a fault.
  const FLOATING = '.tv-menu-drop, .air-datepicker, .tv-gridmenu, .tv-notify-area, .tabulator-tooltip, .tabulator-popup-container, .tooltipster-base';
  const EPS = 1;

  const shown = (e) => e && e.isConnected && e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
  const name = (e) => {
    const c = e.closest('[data-name]');
    const own = e.closest('.tv-c') || e;
    const caption = own.matches('.tv-groupbox') ? own.querySelector(':scope > legend') : own.matches('.tv-label, .tv-button, .tv-check') ? own : null;
    const text = caption ? caption.textContent.trim().replace(/\s+/g, ' ').slice(0, 40) : '';
    const n = `${formOf(e)}.${c ? c.dataset.name : (e.className || e.tagName)}`;
    return text ? `${n} "${text}"` : n;
  };
  const formOf = (e) => e.closest('.tv-form')?.dataset.name || '?';
  const enabled = (e) => !e.matches('.tv-disabled, .tv-disabled *, :disabled') &&
    !e.querySelector(':scope > input:disabled, :scope > select:disabled, :scope > button:disabled') &&
    !(e.matches('input, select, textarea, button') && e.disabled);
  const rect = (e) => e.getBoundingClientRect();
  const inter = (a, b) => ({ l: Math.max(a.left, b.left), t: Math.max(a.top, b.top), r: Math.min(a.right, b.right), b: Math.min(a.bottom, b.bottom) });
  const box = (r) => ({ left: r.l, top: r.t, right: r.r, bottom: r.b });
  // The text a label or check box shows (its box may be wider than its text).
  const textRect = (e) => {
    const range = document.createRange();
    range.selectNodeContents(e);
    const rs = [...range.getClientRects()].filter((r) => r.width > 0 && r.height > 0);
    if (!rs.length) return null;
    return rs.reduce((a, r) => ({ left: Math.min(a.left, r.left), top: Math.min(a.top, r.top), right: Math.max(a.right, r.right), bottom: Math.max(a.bottom, r.bottom) }),
      { left: Infinity, top: Infinity, right: -Infinity, bottom: -Infinity });
  };
  // What of an element the user sees: its box cut by every ancestor that clips, and by the window.
  const clipOf = (e) => {
    let c = { l: 0, t: 0, r: window.innerWidth, b: window.innerHeight };
    for (let a = e.parentElement; a && a !== document.documentElement; a = a.parentElement) {
      const s = getComputedStyle(a);
      if (s.overflowX !== 'visible' || s.overflowY !== 'visible') {
        const r = rect(a);
        c = inter(box({ l: r.left + a.clientLeft, t: r.top + a.clientTop, r: r.left + a.clientLeft + a.clientWidth, b: r.top + a.clientTop + a.clientHeight }), { left: c.l, top: c.t, right: c.r, bottom: c.b });
      }
      if (s.position === 'fixed') break;
    }
    return c;
  };
  // Whether the user can bring all of a box (an element's, or `r`) into sight:
  // every ancestor that clips either shows it where it is, or scrolls and
  // holds it in what it scrolls over (then that ancestor's own view must be
  // in sight in turn); the page itself does not scroll.
  const reachable = (e, r = rect(e)) => {
    let b = { l: r.left, t: r.top, r: r.right, b: r.bottom };
    const within = (lo, hi, from, to) => lo >= from - EPS && hi <= to + EPS;
    for (let a = e.parentElement; a && a !== document.documentElement; a = a.parentElement) {
      const s = getComputedStyle(a);
      if (s.overflowX !== 'visible' || s.overflowY !== 'visible') {
        const ar = rect(a);
        const v = { l: ar.left + a.clientLeft, t: ar.top + a.clientTop };
        v.r = v.l + a.clientWidth;
        v.b = v.t + a.clientHeight;
        const scrolls = (o, size, client) => /auto|scroll/.test(o) && size > client + EPS;
        if (scrolls(s.overflowX, a.scrollWidth, a.clientWidth)) {
          const from = v.l - a.scrollLeft;
          if (!within(b.l, b.r, from, from + a.scrollWidth)) return false;
          b.l = v.l; b.r = v.r;
        } else if (!within(b.l, b.r, v.l, v.r)) return false;
        if (scrolls(s.overflowY, a.scrollHeight, a.clientHeight)) {
          const from = v.t - a.scrollTop;
          if (!within(b.t, b.b, from, from + a.scrollHeight)) return false;
          b.t = v.t; b.b = v.b;
        } else if (!within(b.t, b.b, v.t, v.b)) return false;
      }
      if (s.position === 'fixed') break;
    }
    return within(b.l, b.r, 0, window.innerWidth) && within(b.t, b.b, 0, window.innerHeight);
  };
  // The area the layout gave a container's children, in the page's coordinates
  // (a window smaller than its design scrolls over its design size).
  const areaOf = (content) => {
    const r = rect(content);
    const a = content._tvArea || { w: content.clientWidth, h: content.clientHeight };
    const left = r.left + content.clientLeft - content.scrollLeft, top = r.top + content.clientTop - content.scrollTop;
    return { left, top, right: left + a.w, bottom: top + a.h };
  };
  const outside = (r, a) => r.left < a.left - EPS || r.top < a.top - EPS || r.right > a.right + EPS || r.bottom > a.bottom + EPS;
  const overlap = (a, b) => Math.min(a.right, b.right) - Math.max(a.left, b.left) > 2 && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 2;
  const fmt = (r) => `${Math.round(r.left)},${Math.round(r.top)} ${Math.round(r.right - r.left)}x${Math.round(r.bottom - r.top)}`;
  // A control's own extent: a label's or a check box's text, else its box.
  const extent = (e) => (e.matches('.tv-label') ? textRect(e) : null) || rect(e);

  const measure = {};
  const RULES = [
    {
      // The element under the centre of every enabled control is that control.
      name: 'reach',
      check: ({ controls }) => controls.filter(enabled).flatMap((e) => {
        const target = e.matches('.tv-combo, .tv-datetime') ? [...e.querySelectorAll('input, select')].find(shown) || e : e;
        const r = rect(target);
        const x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        const c = clipOf(target);
        if (x < c.l || x > c.r || y < c.t || y > c.b) return [];  // out of sight: the scroll rule's business
        const hit = document.elementFromPoint(x, y);
        if (!hit || e.contains(hit) || hit.closest(FLOATING)) return [];
        return [`${name(e)} cannot be clicked: ${name(hit)} lies over its centre`];
      }),
    },
    {
      // Every control, and every paged grid's pager, is in sight or its
      // window (or page) scrolls to all of it: nothing is cut off for good.
      name: 'scroll',
      check: ({ all, controls }) => {
        const pagers = all.filter((e) => e.matches('.tv-grid'))
          .map((g) => [g, g.querySelector('.tabulator-footer:has(.tabulator-paginator)')])
          .filter(([, f]) => f && shown(f));
        return [
          ...controls.filter((e) => !reachable(e)).map((e) => `${name(e)} (${fmt(rect(e))}) is out of sight and cannot be scrolled to`),
          ...pagers.filter(([, f]) => !reachable(f)).map(([g]) => `${name(g)} has its pager out of sight and cannot be scrolled to`),
        ];
      },
    },
    {
      // A window fits its controls to its width: what does not fit wraps,
      // so nothing lies beside the view (a list scrolls sideways in itself).
      name: 'sideways',
      check: ({ top }) => [...top.querySelectorAll('.tv-form-body')].filter(shown)
        .filter((b) => b.scrollWidth > b.clientWidth + EPS)
        .map((b) => `${formOf(b)} scrolls sideways (${b.scrollWidth} px of content in ${b.clientWidth})`),
    },
    {
      // Every control lies inside the area of its container (window, panel,
      // group box, page) and clear of a group box's caption.
      name: 'inside',
      check: ({ all }) => all.flatMap((e) => {
        const content = e.parentElement;
        if (!content || !content._tvArea) return [];
        const r = extent(e);
        const out = [];
        if (outside(r, areaOf(content))) out.push(`${name(e)} (${fmt(r)}) lies outside its ${name(content.closest('.tv-c'))} (${fmt(areaOf(content))})`);
        const legend = content.matches('.tv-groupbox-body') ? content.parentElement.querySelector(':scope > legend') : null;
        if (legend && legend.textContent.trim() && overlap(r, textRect(legend) || rect(legend))) out.push(`${name(e)} lies under the caption of its group ${name(content.parentElement)}`);
        return out;
      }),
    },
    {
      // No two controls of one container cover each other.
      name: 'overlap',
      check: ({ all }) => {
        const out = [];
        const byParent = new Map();
        for (const e of all) {
          if (!e.parentElement?._tvArea || e.matches('.tv-form')) continue;
          if (!byParent.has(e.parentElement)) byParent.set(e.parentElement, []);
          byParent.get(e.parentElement).push(e);
        }
        for (const kids of byParent.values()) {
          for (let i = 0; i < kids.length; i++) {
            for (let j = i + 1; j < kids.length; j++) {
              if (overlap(extent(kids[i]), extent(kids[j]))) out.push(`${name(kids[i])} and ${name(kids[j])} overlap`);
            }
          }
        }
        return out;
      },
    },
    {
      // Labels and check-box captions show their whole text.
      name: 'caption',
      check: ({ all }) => all.filter((e) => e.matches('.tv-label, .tv-check')).flatMap((e) => {
        const text = e.matches('.tv-check') ? e.querySelector(':scope > span') : e;
        if (!text || !text.textContent.trim()) return [];
        const r = textRect(text);
        const c = clipOf(text);
        const s = getComputedStyle(text);
        const cut = (s.overflowX !== 'visible' && text.scrollWidth > text.clientWidth + EPS) || s.textOverflow === 'ellipsis' && text.scrollWidth > text.clientWidth;
        // Out of sight is no cut while its window scrolls to it.
        const hidden = r && (r.left < c.l - EPS || r.right > c.r + EPS || r.top < c.t - EPS || r.bottom > c.b + EPS) &&
          !reachable(text, r);
        return cut || hidden ? [`${name(e)} shows its caption cut`] : [];
      }),
    },
    {
      // A drop-down list shows its whole choice beside its arrow.
      name: 'choice',
      check: ({ all }) => all.filter((e) => e.matches('.tv-combo')).flatMap((e) => {
        const sel = e.querySelector('select');
        if (!shown(sel) || sel.selectedIndex < 0) return [];
        const text = sel.options[sel.selectedIndex].textContent;
        const s = getComputedStyle(sel);
        const ctx = (measure.ctx ||= document.createElement('canvas').getContext('2d'));
        ctx.font = `${s.fontWeight} ${s.fontSize} ${s.fontFamily}`;
        const room = sel.clientWidth - parseFloat(s.paddingLeft) - parseFloat(s.paddingRight) - 16;  // the arrow
        return ctx.measureText(text).width > room ? [`${name(e)} shows its choice "${text}" cut`] : [];
      }),
    },
  ];

  // The window the user works in: the message box, else the top window, else the page.
  const screen = () => {
    const boxes = document.querySelectorAll('.tv-dialog-overlay');
    if (boxes.length) return boxes[boxes.length - 1];
    const desk = document.querySelector('.tv-desktop');
    if (!desk) return null;
    const forms = [...desk.children].filter((e) => e.matches('.tv-form') && shown(e));
    return forms[forms.length - 1] || null;
  };

  window.__tolvLayoutRules = RULES;
  window.__tolvLayoutCheck = () => {
    // A busy page (a mask over it) is checked when it is still.
    if (document.querySelector('.tv-mask') || document.querySelector('.tv-ended')) return [];
    const top = screen();
    if (!top) return [];
    const all = [...top.querySelectorAll('.tv-c')].filter((e) => shown(e) && !e.closest('.tv-menu-drop, .tv-gridmenu'));
    const controls = all.filter((e) => e.matches(CONTROL) && !e.parentElement.closest('.tv-combo, .tv-datetime, .tv-upload, .tv-grid'));
    if (top.matches('.tv-dialog-overlay')) controls.push(...top.querySelectorAll('.tv-dialog button'));
    const out = [];
    for (const rule of RULES) {
      try {
        for (const f of rule.check({ top, all, controls })) out.push(`layout ${rule.name}: ${f}`);
      } catch (e) {
        out.push(`layout ${rule.name}: the check failed: ${e.message}`);
      }
    }
    return out;
  };
}
