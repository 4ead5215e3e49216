// Boots the page: the session's id and token come in the page itself (one
// session per tab; the cookie alone cannot tell tabs apart).
import { Runtime } from './runtime.js';

const body = document.body;
const messages = JSON.parse(body.dataset.messages || '{}');
const runtime = new Runtime(body.dataset.session, body.dataset.token, messages,
  { ajaxTimeout: Number(body.dataset.ajaxTimeout) || 0, reconnectTime: Number(body.dataset.reconnectTime) || undefined });
window.addEventListener('contextmenu', (e) => { if (!e.target.closest('input, textarea')) e.preventDefault(); });
runtime.start();
