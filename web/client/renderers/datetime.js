// Date and time entry: a masked field with a calendar drop-down for dates.
// The calendar closes with Escape, a click outside it, or when its field
// leaves the screen (another tab or window brought forward).
import { el, applyMask } from '../dom.js';
import { Base } from './base.js';

const PT_BR = {
  days: ['Domingo', 'Segunda', 'Terça', 'Quarta', 'Quinta', 'Sexta', 'Sábado'],
  daysShort: ['Dom', 'Seg', 'Ter', 'Qua', 'Qui', 'Sex', 'Sáb'],
  daysMin: ['Do', 'Se', 'Te', 'Qa', 'Qi', 'Sx', 'Sa'],
  months: ['Janeiro', 'Fevereiro', 'Março', 'Abril', 'Maio', 'Junho', 'Julho', 'Agosto', 'Setembro', 'Outubro', 'Novembro', 'Dezembro'],
  monthsShort: ['Jan', 'Fev', 'Mar', 'Abr', 'Mai', 'Jun', 'Jul', 'Ago', 'Set', 'Out', 'Nov', 'Dez'],
  today: 'Hoje', clear: 'Limpar', dateFormat: 'dd/MM/yyyy', timeFormat: 'HH:mm', firstDay: 0,
};

const MASKS = { date: '99/99/9999', time: '99:99:99', datetime: '99/99/9999 99:99:99' };

export class DateTimeRenderer extends Base {
  build() {
    const e = el('div', 'tv-datetime');
    this.input = el('input', 'tv-input', e);
    this.input.type = 'text';
    this.input.autocomplete = 'off';
    this.trigger = el('button', 'tv-date-trigger', e);
    this.trigger.type = 'button';
    this.trigger.tabIndex = -1;
    this.trigger.setAttribute('aria-label', 'Calendário');
    this.input.addEventListener('input', () => this.changed());
    this.input.addEventListener('change', () => {
      this.changed();
      if (this.listens('change')) this.rt.judge(this.input, () => this.post('change'));
    });
    this.trigger.addEventListener('click', () => { if (this.picker && this.usable() && !this.props.ReadOnly) this.picker.show(); });
    return e;
  }
  changed() {
    let v = this.input.value;
    if (/^[_/: ]*$/.test(v)) v = '';
    if (v !== (this.props.Text || '')) this.value('Text', v);
  }
  afterCreate() { this.created = true; this.setup(); }
  setup() {
    const kind = this.props.DateKind || 'date';
    applyMask(this.input, this.props.EditMask || MASKS[kind]);
    this.trigger.hidden = kind === 'time';
    if (this.picker) { this.unwatchOpen(); this.picker.destroy(); this.picker = null; }
    if (kind !== 'time' && window.AirDatepicker) {
      this.picker = new window.AirDatepicker(this.input, {
        locale: { ...PT_BR, firstDay: this.props.FirstDayOfWeek || 0 },
        autoClose: true, showEvent: '', dateFormat: 'dd/MM/yyyy',
        onShow: (done) => { if (!done) this.watchOpen(); },
        onHide: (done) => { if (!done) this.unwatchOpen(); },
        onSelect: ({ formattedDate }) => {
          if (!formattedDate) return;
          const time = kind === 'datetime' ? (this.input.value.slice(11) || '00:00:00') : '';
          this.input.value = time ? `${formattedDate} ${time}` : formattedDate;
          this.changed();
          if (this.listens('change')) this.post('change');
        },
      });
    }
  }
  watchOpen() {
    this.unwatchOpen();
    const picker = this.picker;
    const close = () => { if (picker.visible) picker.hide(); };
    const onDown = (ev) => {
      if (!picker.$datepicker.contains(ev.target) && !this.el.contains(ev.target)) close();
    };
    const onKey = (ev) => {
      if (ev.key !== 'Escape') return;
      ev.preventDefault();
      ev.stopPropagation();
      close();
    };
    const seen = new IntersectionObserver((entries) => { if (entries.some((e) => !e.isIntersecting)) close(); });
    seen.observe(this.el);
    document.addEventListener('pointerdown', onDown, true);
    document.addEventListener('keydown', onKey, true);
    this.unwatch = () => {
      seen.disconnect();
      document.removeEventListener('pointerdown', onDown, true);
      document.removeEventListener('keydown', onKey, true);
    };
  }
  unwatchOpen() { if (this.unwatch) { this.unwatch(); this.unwatch = null; } }
  set(name, value) {
    switch (name) {
      case 'Text': if (this.input.value !== value) this.input.value = value || ''; break;
      case 'DateKind': case 'EditMask': case 'FirstDayOfWeek': if (this.created) this.setup(); break;
      default: super.set(name, value);
    }
  }
  destroy() { this.unwatchOpen(); if (this.picker) this.picker.destroy(); }
}
