// Pictures, frames, the month calendar and file uploads.
import { el, setText } from '../dom.js';
import { Base } from './base.js';
import * as dialogs from '../dialogs.js';

export class ImageRenderer extends Base {
  build() {
    const e = el('div', 'tv-image');
    this.img = el('img', null, e);
    this.img.alt = '';
    e.addEventListener('click', () => { if (this.listens('click') && this.usable()) this.post('click'); });
    return e;
  }
  set(name, value) {
    if (name === 'Url') {
      if (value) this.img.src = value; else this.img.removeAttribute('src');
      this.img.hidden = !value;
      return;
    }
    if (name === 'Stretch') { this.img.style.objectFit = value === false ? 'none' : 'contain'; return; }
    if (name === 'Center') { this.img.style.objectPosition = value === false ? 'left top' : 'center'; return; }
    super.set(name, value);
  }
  afterCreate() { if (!this.props.Url) this.img.hidden = true; }
}

// Program-written HTML in a sandbox without scripts.
export class HtmlFrameRenderer extends Base {
  build() {
    const f = el('iframe', 'tv-frame');
    f.setAttribute('sandbox', '');
    f.title = 'Conteúdo';
    return f;
  }
  set(name, value) {
    if (name === 'Html') { this.el.srcdoc = value || ''; return; }
    super.set(name, value);
  }
}

export class UrlFrameRenderer extends Base {
  build() {
    const f = el('iframe', 'tv-frame');
    f.title = 'Documento';  // a hint names it better
    this.frame = f;
    return f;
  }
  set(name, value) {
    if (name === 'Url') { if (value) this.el.src = value; else this.el.removeAttribute('src'); return; }
    super.set(name, value);
  }
}

export class CalendarRenderer extends Base {
  build() { return el('div', 'tv-calendar'); }
  afterCreate() {
    this.created = true;
    if (!window.EventCalendar) return;
    this.cal = window.EventCalendar.create(this.el, {
      view: 'dayGridMonth', locale: 'pt-BR', firstDay: 0, height: '100%',
      // A function keeps the view's own texts; the arrows are named by prev and next.
      buttonText: (t) => ({ ...t, today: 'Hoje', dayGridMonth: 'Mês', prev: 'Mês anterior', next: 'Próximo mês' }),
      eventBackgroundColor: '#1f5f9e', eventTextColor: '#ffffff',
      headerToolbar: { start: 'prev,next today', center: 'title', end: '' },
      date: this.props.Date || undefined,
      events: this.events(),
      dateClick: (info) => { if (this.usable()) this.post('dateclick', { date: iso(info.date) }); },
      eventClick: (info) => { if (this.usable()) this.post('eventclick', { id: String(info.event.id) }); },
      datesSet: (info) => {
        const mid = new Date((info.start.getTime() + info.end.getTime()) / 2);
        const d = iso(new Date(mid.getFullYear(), mid.getMonth(), 1));
        if (this.props.Date && this.props.Date.slice(0, 7) === d.slice(0, 7)) return;
        this.value('Date', d);
        this.post('monthchange');
      },
    });
    // The month is drawn as one run of day cells with no week rows, so the
    // table roles the library gives it are wrong; they are taken off each
    // time it redraws, leaving the days, their numbers and the events.
    this.plain();
    this.observer = new MutationObserver(() => this.plain());
    this.observer.observe(this.el, { subtree: true, childList: true, attributes: true, attributeFilter: ['role'] });
  }
  plain() {
    for (const e of this.el.querySelectorAll(TABLE_ROLES)) e.removeAttribute('role');
    for (const e of this.el.querySelectorAll('[aria-colindex],[aria-colspan]')) {
      e.removeAttribute('aria-colindex');
      e.removeAttribute('aria-colspan');
    }
  }
  events() {
    return (this.props.Events || []).map((e) => ({
      id: e.id, title: e.title, start: e.start, end: e.end || e.start, backgroundColor: e.color || undefined,
    }));
  }
  set(name, value) {
    if (!this.created || !this.cal) return super.set(name, value);
    if (name === 'Events') { this.cal.setOption('events', this.events()); return; }
    if (name === 'Date') { if (value) this.cal.setOption('date', value); return; }
    super.set(name, value);
  }
  layoutChildren() {}
  destroy() {
    if (this.observer) this.observer.disconnect();
    if (this.cal && window.EventCalendar.destroy) window.EventCalendar.destroy(this.cal);
  }
}

const TABLE_ROLES = ['table', 'row', 'rowgroup', 'cell', 'columnheader', 'rowheader'].map((r) => `[role="${r}"]`).join(',');

function iso(d) {
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
}

export class UploadRenderer extends Base {
  build() {
    const e = el('div', 'tv-upload');
    this.input = el('input', null, e);
    this.input.type = 'file';
    this.input.hidden = true;
    this.button = el('button', 'tv-button', e);
    this.button.type = 'button';
    this.button.addEventListener('click', () => { if (this.usable()) this.input.click(); });
    this.input.addEventListener('change', () => this.send());
    return e;
  }
  // The file goes as a post of the session's own, sent again through a
  // lost connection as events are (the runtime).
  send() {
    const file = this.input.files && this.input.files[0];
    this.input.value = '';
    if (!file) return;
    if (this.props.MaxSize && file.size > this.props.MaxSize) {
      dialogs.message(this.rt, { id: 0, text: this.rt.messages.fileTooLarge, icon: 'warning', buttons: ['ok'] });
      return;
    }
    this.rt.upload(this.id, file);
  }
  set(name, value) {
    if (name === 'Caption') { setText(this.button, value); return; }
    if (name === 'Accept') { this.input.accept = value || ''; return; }
    super.set(name, value);
  }
}

// The browser's camera through the standard media-device interface (only
// HTTPS pages and localhost get it): a live video, and a button that draws
// the current frame on a canvas and sends it as a JPEG ("saveimg").
export class CameraRenderer extends Base {
  build() {
    const e = el('div', 'tv-camera');
    const col = el('div', 'tv-camera-col', e);
    this.video = el('video', null, col);
    this.video.autoplay = true;
    this.video.muted = true;
    this.video.playsInline = true;
    this.canvas = el('canvas', null, col);
    this.canvas.hidden = true;
    this.button = el('button', 'tv-button', col);
    this.button.type = 'button';
    this.button.addEventListener('click', () => this.snap());
    return e;
  }
  afterCreate() { this.size(); this.start(); }
  size() {
    const w = this.props.VideoWidth || 320;
    const h = this.props.VideoHeight || 240;
    this.el.firstChild.style.width = (w + 20) + 'px';
    this.video.width = w; this.video.height = h;
    this.canvas.width = w; this.canvas.height = h;
  }
  async start() {
    const md = navigator.mediaDevices;
    if (!md || !md.getUserMedia) { console.log('Erro: ' + 'câmera indisponível (a página precisa de HTTPS ou localhost)'); return; }
    try {
      this.stream = await md.getUserMedia({ video: true, audio: false });
      if (this.gone) { this.stop(); return; }
      this.video.srcObject = this.stream;
    } catch (err) {
      console.log('Erro: ' + err);
    }
  }
  snap() {
    if (!this.usable() || !this.stream) return;
    const ctx = this.canvas.getContext('2d');
    ctx.drawImage(this.video, 0, 0, this.canvas.width, this.canvas.height);
    const data = this.canvas.toDataURL('image/jpeg');
    this.video.hidden = true;
    this.canvas.hidden = false;
    this.post('saveimg', { img: data.slice(data.indexOf(',') + 1) });
  }
  stop() {
    if (this.stream) for (const t of this.stream.getTracks()) t.stop();
    this.stream = null;
  }
  set(name, value) {
    if (name === 'Caption') { setText(this.button, value); return; }
    if (name === 'VideoWidth' || name === 'VideoHeight') { if (this.video) this.size(); return; }
    if (name === 'NoVideoText') { setText(this.video, value || ''); return; }
    super.set(name, value);
  }
  destroy() { this.gone = true; this.stop(); }
}
