// Message boxes, the input box, notifications, the notice of a connection
// being tried again, screen masks and the page a tab shows once its session
// is gone. Every text is set as text.
import { el, setText } from './dom.js';

const CAPTIONS = { yes: 'Sim', no: 'Não', ok: 'OK', cancel: 'Cancelar', abort: 'Abortar', retry: 'Repetir', ignore: 'Ignorar', close: 'Fechar' };
const RESULTS = { ok: 1, cancel: 2, abort: 3, retry: 4, ignore: 5, yes: 6, no: 7, close: 8 };

const ICON_NAMES = { warning: 'Atenção', error: 'Erro', info: 'Informação', question: 'Pergunta' };
let boxCount = 0;
const openMessages = new Map();  // id -> close, for the messages the server may close

// A box over the page; closing it gives the focus back to where it was
// (or to the control a handler named meanwhile).
function box(rt, title, icon) {
  const returnTo = rt.focusHolder ? rt.focusHolder() : document.activeElement;
  const overlay = el('div', 'tv-dialog-overlay', document.body);
  const win = el('div', 'tv-dialog', overlay);
  win.setAttribute('role', 'dialog');
  win.setAttribute('aria-modal', 'true');
  const head = el('div', 'tv-window-caption', win);
  const caption = el('span', null, head);
  caption.id = 'tv-box-' + (++boxCount);
  setText(caption, title || document.title);
  win.setAttribute('aria-labelledby', caption.id);
  const body = el('div', 'tv-dialog-body', win);
  if (icon && icon !== 'none') {
    const i = el('div', 'tv-icon tv-icon-' + icon, body);
    i.setAttribute('role', 'img');
    i.setAttribute('aria-label', ICON_NAMES[icon] || icon);
  }
  const buttons = el('div', 'tv-dialog-buttons', win);
  const close = () => {
    overlay.remove();
    if (rt.dialogClosed) rt.dialogClosed(returnTo);
  };
  return { overlay, win, body, buttons, close };
}

export function message(rt, c) {
  const b = box(rt, c.title, c.icon);
  const text = el('div', 'tv-dialog-text', b.body);
  setText(text, c.text);
  text.id = b.win.getAttribute('aria-labelledby') + '-text';
  b.win.setAttribute('aria-describedby', text.id);
  const names = c.buttons && c.buttons.length ? c.buttons : ['ok'];
  let first = null;
  if (c.id) {
    const close = b.close;
    b.close = () => { openMessages.delete(c.id); close(); };
    openMessages.set(c.id, b.close);
  }
  names.forEach((name, i) => {
    const btn = el('button', 'tv-button', b.buttons);
    btn.type = 'button';
    setText(btn, CAPTIONS[name] || name);
    btn.dataset.result = name;
    btn.addEventListener('click', () => {
      b.close();
      if (c.id) rt.post(c.id, 'dialog', { result: RESULTS[name] || 2 });
    });
    if (i === (c.default || 0)) first = btn;
  });
  b.win.addEventListener('keydown', (e) => {
    if (e.key === 'Escape') {
      e.stopPropagation();
      b.close();
      if (c.id) rt.post(c.id, 'dialog', { result: names.includes('no') ? 7 : 2 });
    }
  });
  (first || b.buttons.firstChild).focus();
}

// The server closed a message unanswered (a refusal of what was typed, once
// the edit was abandoned).
export function closeMessage(id) { openMessages.get(id)?.(); }

export function input(rt, c) {
  const b = box(rt, c.title, 'none');
  const label = el('label', 'tv-dialog-label', b.body);
  setText(label, c.label);
  const field = el(c.multiline ? 'textarea' : 'input', 'tv-input', b.body);
  field.value = c.text || '';
  field.setAttribute('aria-label', c.label || '');
  const answer = (result) => {
    b.close();
    rt.post(c.id, 'dialog', { result, text: field.value });
  };
  const ok = el('button', 'tv-button', b.buttons);
  setText(ok, 'OK');
  ok.addEventListener('click', () => answer(1));
  const cancel = el('button', 'tv-button', b.buttons);
  setText(cancel, 'Cancelar');
  cancel.addEventListener('click', () => answer(2));
  b.win.addEventListener('keydown', (e) => {
    if (e.key === 'Escape') { e.stopPropagation(); answer(2); }
    if (e.key === 'Enter' && !c.multiline) { e.preventDefault(); e.stopPropagation(); answer(1); }
  });
  field.focus();
}

let notifyArea = null;
export function notify(c) {
  if (!notifyArea) notifyArea = el('div', 'tv-notify-area', document.body);
  const n = el('div', 'tv-notify tv-notify-' + (c.kind || 'log'), notifyArea);
  n.setAttribute('role', 'status');
  setText(n, c.text);
  let timer = null;
  const close = () => { clearTimeout(timer); n.remove(); };
  const arm = () => { if (!c.clickToClose) timer = setTimeout(close, c.timeout || 2500); };
  n.addEventListener('click', close);
  if (c.waitForMove) {
    const once = () => { document.removeEventListener('mousemove', once); arm(); };
    document.addEventListener('mousemove', once);
  } else {
    arm();
  }
}

// The notice shown while an event is sent again to a server out of reach;
// it takes no clicks, and the page stays as it was under it.
export function reconnecting(rt, on) {
  let n = document.querySelector('body > .tv-reconnect');
  if (!on) { n?.remove(); return; }
  if (n) return;
  n = el('div', 'tv-reconnect', document.body);
  n.setAttribute('role', 'status');
  setText(n, rt.messages.retrying);
}

// A mask over one form (or the whole page when form is null).
export function showMask(rt, form, text) {
  const host = form ? form.el : document.body;
  let m = host.querySelector(':scope > .tv-mask');
  if (!m) {
    m = el('div', 'tv-mask', host);
    el('div', 'tv-spinner', el('div', 'tv-mask-box', m));
    el('span', 'tv-mask-text', m.firstChild);
  }
  m.dataset.count = String((+m.dataset.count || 0) + 1);
  setText(m.querySelector('.tv-mask-text'), text || rt.messages.waiting || 'Aguarde ...');
}

export function hideMask(rt, form) {
  const host = form ? form.el : document.body;
  const m = host.querySelector(':scope > .tv-mask');
  if (!m) return;
  const n = (+m.dataset.count || 1) - 1;
  if (n <= 0) m.remove(); else m.dataset.count = String(n);
}

// The page shown when the session expired, was ended, or the server cannot
// be reached: the session's own text and a link that starts again. A
// session the server ended (`closed`) shows the closed picture.
export function showEnded(rt, text, closed = false) {
  rt.ended = true;
  rt.warnOnLeave?.(false);  // nothing left to keep
  document.body.replaceChildren();
  const page = el('div', 'tv-ended' + (closed ? ' tv-ended-closed' : ''), document.body);
  page.setAttribute('role', 'alert');
  const t = el('div', 'tv-ended-box', page);
  el('div', 'tv-ended-picture', t).setAttribute('aria-hidden', 'true');
  const mid = el('div', 'tv-ended-text', t);
  setText(el('p', 'tv-ended-message', mid), text || rt.messages.invalidSession);
  const a = el('a', 'tv-ended-restart', el('p', null, mid));
  a.href = window.location.href;
  setText(a, rt.messages.restart || 'Reiniciar Aplicação');
  if (rt.messages.appTitle) setText(el('p', 'tv-ended-title', mid), rt.messages.appTitle);
  el('div', 'tv-ended-logo', t).setAttribute('aria-hidden', 'true');
}
