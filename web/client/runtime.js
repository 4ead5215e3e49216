// The client runtime: posts events in order (one at a time), applies the
// server's commands, and keeps one renderer per component.
import { renderers } from './renderers/index.js';
import { layoutWindow } from './layout.js';
import * as dialogs from './dialogs.js';
import { behaviours } from './behaviours.js';
import { el, abandons } from './dom.js';
import { tabStops, firstStop, cycle, focusable, shown } from './focus.js';
import { nameControls } from './names.js';

// Where the focus goes back to: a grid's cell editor is gone once its cell is
// left (or the grid redrawn), so the grid itself stands for it.
function holderOf(e) {
  return (e.closest('.tabulator-cell') && e.closest('.tv-grid-table')) || e;
}

// How long a post (an event, a file) is sent again while the server cannot
// be reached (the network down, a proxy answering for a server starting
// again) before the page gives up; the waits between tries grow up to the
// last step.
export const RECONNECT_TIME = 30000;
const RETRY_STEPS = [500, 1000, 2000, 4000];
// A proxy's answers for a server it cannot reach, and a stopping server's
// refusal of what it has not begun.
const UNREACHED = new Set([502, 503, 504]);

export class Runtime {
  constructor(sessionId, token, messages, { ajaxTimeout = 0, reconnectTime = RECONNECT_TIME } = {}) {
    this.sessionId = sessionId;
    this.token = token;
    this.messages = messages;
    this.ajaxTimeout = ajaxTimeout;  // ms an answer may take before the user is told; 0: no limit
    this.reconnectTime = reconnectTime;  // ms an event is sent again while the server is out of reach
    this.seq = 0;
    this.components = new Map();   // id -> renderer
    this.values = new Map();       // id -> {prop: value} typed since the last post
    this.queue = [];               // posts waiting for the one in flight
    this.inFlight = null;
    this.ended = false;
    this.desktop = el('div', 'tv-desktop', document.body);
    this.windows = [];             // shown forms in stacking order
    this.layoutPending = false;
    this.pendingFocus = null;      // a focus command waiting for a dialog to close
    this.lastFocused = null;       // the last element of a form that had the focus
    this.leaveGuard = null;        // the beforeunload listener while changes wait
    this.judgements = [];          // judgements of a box being left, until the focus lands
    this.parked = [];              // judgements held while the focus is on a button that abandons
    this.judgeTimer = null;
    this.pressed = null;           // what the pointer is down on
    this.keeping = null;           // the tab or window being closed, whose typed values wait
    this.keyFrom = null;           // where the focus was as the last key went down
    window.addEventListener('resize', () => this.relayout());
    // Where the focus was as a key went down: the key may take that element
    // away (Escape in a grid cell's editor).
    document.addEventListener('keydown', (e) => { this.keyFrom = this.focusInForm(e.target); }, true);
    // Some browsers do not focus a button pressed with the pointer.
    document.addEventListener('pointerdown', (e) => { this.pressed = e.target; }, true);
    document.addEventListener('pointerup', () => setTimeout(() => { this.pressed = null; }, 0), true);
    document.addEventListener('keydown', (e) => this.onKey(e));
    document.addEventListener('focusin', (e) => this.onFocusIn(e));
  }

  start() {
    this.post(0, 'start', {}, { mask: this.messages.loading || 'Carregando...', maskForm: null });
  }

  // A value the user changed; it goes with the next post.
  valueChanged(id, prop, value) {
    let v = this.values.get(id);
    if (!v) { v = {}; this.values.set(id, v); }
    v[prop] = value;
  }

  // A value put back to what the server holds: the change no longer goes.
  dropValue(id, prop) {
    const v = this.values.get(id);
    if (!v) return;
    delete v[prop];
    if (!Object.keys(v).length) this.values.delete(id);
  }

  // What went with a post: taken, or refused and put back on the page.
  settleValues(values, taken) {
    for (const [id, props] of Object.entries(values)) {
      const r = this.components.get(Number(id));
      if (r) { if (taken) r.taken(props); else r.putBack(props); }
    }
  }

  // A judgement of what was typed into a box or cell (its change or exit, a
  // cell's edit) goes to the server as the box is left, unless the focus
  // goes to a button that abandons the edit ("Cancelar"): they wait there,
  // and its click drops them (`dropped` puts back what the box showed).
  // The browser tells of the change before it tells where the focus goes,
  // so a judgement made as the box is left waits for the focus to land.
  judge(box, send, dropped) {
    if (box && box.isConnected && box.contains(document.activeElement)) { send(); return; }
    this.judgements.push({ send, dropped });
    // Nothing may take the focus (a click on the page itself, or on a
    // button in a browser that leaves buttons unfocused).
    if (!this.judgeTimer) {
      this.judgeTimer = setTimeout(() => this.focusLanded(abandons(this.pressed) ? this.pressed : document.activeElement), 0);
    }
  }

  // The focus landed on `to`: on a button that abandons, the judgements
  // wait for its click; anywhere else they go, in the order they came.
  focusLanded(to) {
    clearTimeout(this.judgeTimer);
    this.judgeTimer = null;
    const waiting = this.judgements;
    this.judgements = [];
    if (abandons(to)) { this.parked.push(...waiting); return; }
    const all = [...this.parked, ...waiting];
    this.parked = [];
    for (const j of all) j.send();
  }

  // A button that abandons the edit was pressed: what waited is dropped.
  abandon() {
    const all = [...this.parked, ...this.judgements];
    this.parked = [];
    this.judgements = [];
    for (const j of all) j.dropped?.();
  }

  // Queues an event. A click on the same component while one is queued or in
  // flight is dropped, so a double click never runs a handler twice.
  post(component, event, params = {}, options = {}) {
    if (this.ended) return;
    const same = (p) => p && p.component === component && p.event === event && event !== 'dialog';
    if (event === 'click' && (same(this.inFlight) || this.queue.some(same))) return;
    this.queue.push({ component, event, params, options });
    this.pump();
  }

  // Sends a file as a post of its own in the session's order, so a resend
  // is known by its number and the file stored once; the component hears
  // of it next ("upload"), what was typed going with that.
  upload(component, file) {
    if (this.ended) return;
    this.queue.push({ component, event: 'upload', file, options: { mask: this.messages.waiting, maskForm: null } });
    this.pump();
  }

  async pump() {
    if (this.inFlight || this.queue.length === 0 || this.ended) return;
    const item = this.queue.shift();
    this.inFlight = item;
    this.noteBusy();
    const seq = ++this.seq;
    const values = item.file ? {} : this.takeValues(item);
    const request = item.file ? this.fileRequest(item, seq) : this.eventRequest(item, seq, values);
    let masked = !!item.options.mask;
    if (masked) dialogs.showMask(this, item.options.maskForm, item.options.mask);
    // A late answer: the user is told and the mask goes, but the request is
    // not given up. The server is still running the event, and its answer
    // still comes and is applied, so page and session stay as one; what the
    // user does meanwhile waits its turn behind it.
    const late = this.ajaxTimeout > 0 ? setTimeout(() => {
      if (this.ended) return;
      if (masked) { dialogs.hideMask(this, item.options.maskForm); masked = false; }
      dialogs.message(this, { text: this.messages.ajaxTimeout, icon: 'warning' });
    }, this.ajaxTimeout) : null;
    const { response, notRun, retried } = await this.send(request);
    clearTimeout(late);
    if (this.ended) return;
    // Out of reach past the bound, or a session unknown to the server met
    // while trying again (the program started again, or another one behind
    // a proxy took the retry): the post may or may not have run.
    if (!response || (retried && response.status === 410)) {
      this.inFlight = null;
      this.noteBusy();
      dialogs.showEnded(this, `${this.messages.connectionLost} ${notRun ? this.messages.actionNotDone : this.messages.actionUnknown}`);
      return;
    }
    if (masked) dialogs.hideMask(this, item.options.maskForm);
    let data = null;
    try { data = await response.json(); } catch (e) { data = null; }
    this.inFlight = null;
    this.noteBusy();
    if (response.status === 410 || response.status === 403) {
      dialogs.showEnded(this, (data && data.message) || this.messages.invalidSession);
      return;
    }
    if (item.file) {
      this.fileAnswered(item, response.status, data);
    } else if (response.status === 200 && data) {
      this.settleValues(values, true);
      this.apply(data.commands || []);
    } else if (response.status >= 500) {
      dialogs.showEnded(this, this.messages.unavailable);
      return;
    } else {
      // 409 (a repeated post), 422 (a part the user could not operate):
      // nothing changed on the server, and the page shows so.
      this.settleValues(values, false);
      item.options.refused?.();
    }
    if (item.options.after) item.options.after();
    this.pump();
  }

  // The values typed since the last post go with this one, but those of a
  // tab or window being closed: a close leaves them behind, through the
  // answers to what it asks, kept for when the user stays.
  takeValues(item) {
    if (item.event !== 'dialog') this.keeping = item.options.keeps || null;
    const values = {};
    for (const [id, v] of [...this.values]) {
      const r = this.components.get(id);
      if (r && this.keeping?.contains(r.el)) continue;
      if (r) values[id] = v;
      this.values.delete(id);
    }
    return values;
  }

  eventRequest(item, seq, values) {
    const body = {
      session: this.sessionId, token: this.token, seq,
      component: item.component, event: item.event, params: item.params, values,
    };
    return { url: '/_ev', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) };
  }

  fileRequest(item, seq) {
    const q = new URLSearchParams({ session: this.sessionId, token: this.token, seq, name: item.file.name });
    return { url: '/_up?' + q, body: item.file };
  }

  // A stored file is named to its component before anything queued
  // meanwhile; any other answer is told, and the page stays as it is.
  fileAnswered(item, status, data) {
    if (status === 200 && data && data.file) {
      this.queue.unshift({ component: item.component, event: 'upload', params: { file: data.file, name: item.file.name }, options: {} });
      return;
    }
    const text = status === 413 ? (data && data.message) || this.messages.fileTooLarge : this.messages.uploadRefused;
    dialogs.message(this, { id: 0, text, icon: 'warning', buttons: ['ok'] });
  }

  // Posts a request; when no answer comes, or a proxy answers for a server
  // it cannot reach, the same request goes again (the server answers a
  // post it already ran with the answer it gave) until `reconnectTime`
  // passes from the first failure (a long save may fail late), a notice
  // telling the user meanwhile. Returns the answer and whether it came
  // after a failed try, or no answer and whether the server surely did not
  // run the post (it refused every try before beginning it).
  async send({ url, headers, body }) {
    let until = null;
    let notRun = true;
    for (let tries = 0; ; tries++) {
      let response = null;
      try {
        response = await fetch(url, { method: 'POST', credentials: 'same-origin', cache: 'no-store', headers, body });
      } catch (e) {
        response = null;
      }
      if (response && !UNREACHED.has(response.status)) {
        dialogs.reconnecting(this, false);
        return { response, notRun, retried: tries > 0 };
      }
      if (!response || !(await this.refusedWhole(response))) notRun = false;
      until ??= Date.now() + this.reconnectTime;
      const left = until - Date.now();
      if (left <= 0 || this.ended) {
        dialogs.reconnecting(this, false);
        return { response: null, notRun };
      }
      dialogs.reconnecting(this, true);
      await new Promise((r) => setTimeout(r, Math.min(left, RETRY_STEPS[Math.min(tries, RETRY_STEPS.length - 1)])));
    }
  }

  // The server's own refusal of an event it has not begun (it is stopping).
  async refusedWhole(response) {
    if (response.status !== 503) return false;
    try { return (await response.text()) === this.messages.unavailable; } catch (e) { return false; }
  }

  // Focus commands and shown forms decide where the focus goes once every
  // command has run: a named control wins over a form's first field.
  apply(commands) {
    const had = this.focusHolder();
    this.focusPlan = null;
    for (const c of commands) {
      try {
        this.applyOne(c);
      } catch (e) {
        console.error('command failed', c, e);
      }
      if (this.ended) return;
    }
    const plan = this.focusPlan;
    this.focusPlan = null;
    this.relayout(() => {
      if (plan && plan.control) this.focusControl(plan.control, plan.select);
      else if (plan && plan.form) this.focusForm(plan.form);
      else if (plan && plan.element && !this.dialogOpen() && focusable(plan.element)) plan.element.focus();
      else if (plan && plan.near && !this.dialogOpen()) this.focusNear(plan.near);
      else if (had && !this.dialogOpen() && !focusable(document.activeElement)) this.focusNear(had);
    });
  }

  // The element holding the focus, or the one that held it last when the
  // focus fell to the page (its control was disabled or hidden).
  focusHolder() { return this.focusInForm(document.activeElement) || this.lastFocused; }

  // Where focus on `e` goes back to, when `e` is in a form.
  focusInForm(e) {
    return e && e !== document.body && e.closest && e.closest('.tv-form') ? holderOf(e) : null;
  }

  dialogOpen() { return !!document.querySelector('.tv-dialog-overlay'); }

  // The window the keyboard works in: the top one, modal or not.
  topWindow() {
    for (let i = this.windows.length - 1; i >= 0; i--) {
      const w = this.windows[i];
      if (!w.parent && shown(w.el)) return w;
    }
    return null;
  }

  // A control may take the focus unless a message box is open or a modal
  // window other than its own is on top.
  mayFocus(r) {
    if (this.dialogOpen()) return false;
    const top = this.topWindow();
    if (!top || !top.modal) return true;
    for (let n = r; n; n = n.parent) if (n === top) return true;
    return false;
  }

  // Named by a command or a behaviour: the focus goes there once the
  // commands have run (after the message box, when one is open).
  focusLater(r, { select = false } = {}) { this.focusPlan = { control: r, select }; }

  focusControl(r, select = false) {
    if (!this.components.has(r.id)) return;
    if (!this.mayFocus(r)) { this.pendingFocus = r; this.pendingSelect = select; return; }
    this.pendingFocus = null;
    // Not on the screen (on a page not shown): its form's first field.
    if (!shown(r.el)) { this.focusNear(r.el); return; }
    r.focus();
    if (select && r.input && typeof r.input.select === 'function') r.input.select();
  }

  focusForm(f) {
    // An open menu keeps the focus: the user went on while the form loaded.
    if (!this.components.has(f.id) || this.dialogOpen() || document.querySelector('.tv-menu-drop:not([hidden])')) return;
    const to = firstStop(f);
    if (to) to.focus();
  }

  // The focus goes back near an element that lost it: to the element itself
  // when it can still take it, else to the first field of its form.
  focusNear(e) {
    if (focusable(e)) { e.focus(); return; }
    const host = e && e.isConnected ? e.closest('.tv-form') : null;
    const r = host ? this.components.get(Number(host.dataset.id)) : null;
    const form = r && shown(r.el) ? r : this.topWindow();
    if (form) this.focusForm(form);
  }

  // A message box closed: a focus command sent meanwhile applies now, else
  // the focus goes back where it was.
  dialogClosed(returnTo) {
    const open = document.querySelector('.tv-dialog-overlay:last-of-type .tv-dialog');
    if (open) { open.querySelector('button')?.focus(); return; }
    const pending = this.pendingFocus;
    if (pending && this.mayFocus(pending)) { this.focusControl(pending, this.pendingSelect); return; }
    this.focusNear(returnTo || this.lastFocused);
  }

  onFocusIn(e) {
    const t = e.target;
    if (this.judgements.length || this.parked.length) this.focusLanded(t);
    const overlay = document.querySelector('.tv-dialog-overlay:last-of-type');
    if (overlay) {
      if (!overlay.contains(t)) overlay.querySelector('button, input, textarea')?.focus();
      return;
    }
    const top = this.topWindow();
    // A modal window keeps the focus inside (menus and pickers float outside).
    if (top && top.modal && !top.el.contains(t) && !t.closest('.tv-menu-drop, .air-datepicker')) {
      this.focusForm(top);
      return;
    }
    if (t.closest && t.closest('.tv-form')) this.lastFocused = holderOf(t);
  }

  applyOne(c) {
    switch (c.op) {
      case 'create': return this.create(c);
      case 'set': {
        const r = this.components.get(c.id);
        if (r) for (const [k, v] of Object.entries(c.props)) r.setProp(k, v);
        return;
      }
      case 'remove': return this.remove(c.id);
      case 'showForm': return this.showForm(c.id, c.modal);
      case 'closeForm': return this.closeForm(c.id);
      case 'message': return dialogs.message(this, c);
      case 'closeMessage': return dialogs.closeMessage(c.id);
      case 'input': return dialogs.input(this, c);
      case 'notify': return dialogs.notify(c);
      case 'mask':
        return c.show ? dialogs.showMask(this, c.id ? this.components.get(c.id) : null, c.text)
                      : dialogs.hideMask(this, c.id ? this.components.get(c.id) : null);
      case 'focus': { const r = this.components.get(c.id); if (r) this.focusLater(r); return; }
      case 'openUrl': window.open(c.url, c.target || '_blank', 'noopener'); return;
      case 'download': {
        const a = el('a', null, document.body);
        a.href = c.url; a.download = c.fileName || ''; a.click(); a.remove();
        return;
      }
      case 'call': {
        const fn = behaviours[c.name];
        if (fn) fn(this, this.components.get(c.id), c.args || {});
        else console.warn('unknown behaviour', c.name);
        return;
      }
      case 'unsaved': return this.warnOnLeave(c.on);
      case 'terminate': return dialogs.showEnded(this, c.text, true);
      default: console.warn('unknown command', c);
    }
  }

  // While a form holds changes not saved, the browser asks before the page
  // is left (closed, reloaded, taken elsewhere).
  warnOnLeave(on) {
    if (on === Boolean(this.leaveGuard)) return;
    if (on) {
      this.leaveGuard = (e) => { e.preventDefault(); e.returnValue = ''; };
      window.addEventListener('beforeunload', this.leaveGuard);
    } else {
      window.removeEventListener('beforeunload', this.leaveGuard);
      this.leaveGuard = null;
    }
  }

  create(c) {
    const kind = renderers[c.kind];
    if (!kind) { console.warn('no renderer for', c.kind); return; }
    if (this.components.has(c.id)) this.remove(c.id);
    const r = new kind(this, c.id, c.props || {});
    r.kind = c.kind;
    this.components.set(c.id, r);
    const parent = c.parent ? this.components.get(c.parent) : null;
    if (parent) {
      r.parent = parent;
      parent.children.push(r);
      parent.addChild(r);
      // A form opened inside another (in a tab) takes the focus as a window does.
      if (c.kind === 'form' && r.props.Visible !== false) this.planForm(r);
    }
  }

  // The focus goes to a form's first field once the commands have run,
  // unless a handler names a control.
  planForm(f) {
    if (!this.focusPlan || !this.focusPlan.control) this.focusPlan = { form: f };
  }

  remove(id) {
    const r = this.components.get(id);
    if (!r) return;
    const drop = (n) => { for (const ch of n.children) drop(ch); this.components.delete(n.id); this.values.delete(n.id); };
    drop(r);
    if (r.parent) {
      r.parent.children = r.parent.children.filter((x) => x !== r);
      r.parent.removeChild?.(r);
    }
    this.windows = this.windows.filter((w) => w !== r);
    r.destroy();
    r.el.remove();
    if (r.overlay) r.overlay.remove();
  }

  showForm(id, modal) {
    const f = this.components.get(id);
    if (!f) return;
    f.show(this.desktop, modal);
    this.windows = this.windows.filter((w) => w !== f);
    this.windows.push(f);
    this.relayout();
    // A window remembers where the focus was, to give it back when it closes.
    if (!f.parent && !f.props.Page) f.returnTo = this.focusHolder();
    this.planForm(f);
  }

  closeForm(id) {
    const f = this.components.get(id);
    if (!f) return;
    const had = f.el.contains(document.activeElement) || f.el.contains(this.lastFocused);
    f.hide();
    this.windows = this.windows.filter((w) => w !== f);
    if (this.lastFocused && !this.lastFocused.isConnected) this.lastFocused = null;
    // The focus goes back to the window below, or to a control named while
    // this one was on top.
    if (had && !f.parent && (!this.focusPlan || !this.focusPlan.control)) {
      const pending = this.pendingFocus;
      this.pendingFocus = null;
      const back = f.returnTo && f.returnTo.isConnected && !f.el.contains(f.returnTo) ? f.returnTo : null;
      if (pending) this.focusPlan = { control: pending };
      else if (back) this.focusPlan = { near: back };
      else if (this.topWindow()) this.focusPlan = { form: this.topWindow() };
    }
    f.returnTo = null;
  }

  // Lays the windows out on the next frame; `then` runs after it.
  relayout(then) {
    if (then) (this.afterLayout ||= []).push(then);
    if (this.layoutPending) return;
    this.layoutPending = true;
    this.noteBusy();
    requestAnimationFrame(() => {
      this.layoutPending = false;
      for (const w of this.windows) layoutWindow(w);
      for (const w of this.windows) nameControls(w);
      const after = this.afterLayout || [];
      this.afterLayout = null;
      for (const fn of after) fn();
      this.noteBusy();
    });
  }

  // The page carries "data-tv-busy" while an event waits for the server or
  // a layout is pending: what it shows then is not final.
  noteBusy() {
    const busy = !!(this.inFlight || this.queue.length || this.layoutPending);
    document.documentElement.toggleAttribute('data-tv-busy', busy);
  }

  // Enter and Escape press the default and cancel buttons of the top form;
  // Tab goes round the top box or window in its tab order.
  onKey(e) {
    // A key that took away the element holding the focus (Escape in a grid
    // cell's editor) gives it back there, not to the page.
    const from = this.keyFrom;
    this.keyFrom = null;
    if (from && !focusable(document.activeElement) && !this.dialogOpen()) this.focusNear(from);
    if (this.navigate(e)) return;
    if (e.key === 'Tab' && !e.ctrlKey && !e.altKey && !e.metaKey && !e.defaultPrevented) {
      const box = document.querySelector('.tv-dialog-overlay:last-of-type .tv-dialog');
      if (box) { cycle([...box.querySelectorAll('button, input, textarea')].filter(shown), e); return; }
      const top = this.topWindow();
      if (top) cycle(tabStops(top), e);
      return;
    }
    if (e.key !== 'Enter' && e.key !== 'Escape') return;
    if (e.target && e.target.tagName === 'TEXTAREA') return;
    if (document.querySelector('.tv-dialog-overlay')) return;
    const top = this.windows[this.windows.length - 1];
    if (!top) return;
    const prop = e.key === 'Enter' ? 'Default' : 'Cancel';
    for (const r of this.components.values()) {
      if (r.kind === 'button' && r.props[prop] && r.form() === top && r.usable()) {
        e.preventDefault();
        r.click();
        return;
      }
    }
  }

  // The form's key navigation: its next and prior keys move the focus along
  // the tab order of the form holding the focused control. Enter stays with
  // memos (new lines) and buttons (pressed).
  navigate(e) {
    const host = e.target && e.target.closest ? e.target.closest('[data-id]') : null;
    const r = host && this.components.get(Number(host.dataset.id));
    const form = r && r.form();
    const nav = form && form.props.KeyNavigation;
    const at = r && r.focusTarget();
    if (!nav || !nav.enabled || !at || !at.contains(e.target)) return false;
    const is = (k) => k && e.keyCode === k.key && e.ctrlKey === !!k.ctrl && e.shiftKey === !!k.shift && e.altKey === !!k.alt;
    let step = is(nav.next) ? 1 : is(nav.prior) ? -1 : 0;
    if (!step && nav.handle_tabs && e.key === 'Tab' && !e.ctrlKey && !e.altKey) step = e.shiftKey ? -1 : 1;
    if (!step) return false;
    if (e.key === 'Enter' && (e.target.tagName === 'TEXTAREA' || e.target.tagName === 'BUTTON')) return false;
    const order = tabOrder(form, r).filter((c) => c === r || canFocus(c));
    const here = order.indexOf(r);
    if (here < 0) return false;
    e.preventDefault();
    let i = here + step;
    if (i < 0 || i >= order.length) {
      if (!nav.cycle) return true;
      i = (i + order.length) % order.length;
    }
    const to = order[i].focusTarget();
    to.focus();
    if (nav.select_text && typeof to.select === 'function') to.select();
    return true;
  }
}

// Controls of a form in tab order: siblings by TabOrder (where they were
// added when it is not set), depth first; a hosted form keeps its own.
// `from`, the control the key was pressed in, is kept to step on from.
function tabOrder(form, from) {
  const out = [];
  const walk = (n) => {
    const kids = n.children.map((c, i) => ({ c, i, o: c.props.TabOrder >= 0 ? c.props.TabOrder : i }));
    kids.sort((a, b) => a.o - b.o || a.i - b.i);
    for (const { c } of kids) {
      if (c.kind === 'form') continue;
      if (c.focusTarget() && (c === from || c.isTabStop())) out.push(c);
      walk(c);
    }
  };
  walk(form);
  return out;
}

function canFocus(r) {
  const t = r.focusTarget();
  return r.usable() && !t.disabled && t.getClientRects().length > 0;
}
