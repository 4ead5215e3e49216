// Choices: combo box, check box and radio group.
import { el, setText } from '../dom.js';
import { Base } from './base.js';

let listCount = 0;

export class ComboRenderer extends Base {
  build() {
    const e = el('div', 'tv-combo');
    this.select = el('select', 'tv-input', e);
    this.text = el('input', 'tv-input', e);
    this.text.type = 'text';
    this.text.autocomplete = 'off';
    this.list = el('datalist', null, e);
    this.list.id = 'tv-list-' + (++listCount);
    this.text.setAttribute('list', this.list.id);
    this.select.addEventListener('change', () => {
      const i = this.select.selectedIndex - 1;
      this.value('ItemIndex', i);
      this.value('Text', i >= 0 ? this.props.Items[i] : '');
      if (this.listens('select')) this.post('select'); else if (this.listens('change')) this.post('change');
    });
    this.text.addEventListener('input', () => {
      let v = this.text.value;
      if (this.props.CharCase === 'upper') v = v.toLocaleUpperCase('pt-BR');
      if (v !== this.text.value) this.text.value = v;
      const i = (this.props.Items || []).indexOf(v);
      this.value('Text', v);
      this.value('ItemIndex', i);
    });
    this.text.addEventListener('change', () => { if (this.listens('change')) this.post('change'); });
    return e;
  }
  afterCreate() { this.mode(); }
  mode() {
    const list = this.props.Style === 'dropDownList';
    this.select.hidden = !list;
    this.text.hidden = list;
    this.input = list ? this.select : this.text;
    this.showTabStop();
  }
  fill() {
    const items = this.props.Items || [];
    this.select.replaceChildren();
    const blank = el('option', null, this.select);
    blank.value = '-1';
    this.list.replaceChildren();
    items.forEach((t, i) => {
      const o = el('option', null, this.select);
      o.value = String(i);
      setText(o, t);
      const d = el('option', null, this.list);
      d.value = t;
    });
    this.showValue();
  }
  showValue() {
    const i = this.props.ItemIndex ?? -1;
    this.select.selectedIndex = i + 1;
    this.text.value = this.props.Text ?? '';
  }
  set(name, value) {
    switch (name) {
      case 'Items': this.fill(); break;
      case 'ItemIndex': case 'Text': this.showValue(); break;
      case 'Style': this.mode(); break;
      case 'CharCase': this.text.style.textTransform = value === 'upper' ? 'uppercase' : ''; break;
      case 'EmptyText': this.text.placeholder = value || ''; break;
      case 'Enabled': this.select.disabled = this.text.disabled = value === false; super.set(name, value); break;
      case 'ReadOnly': this.select.disabled = !!value || this.props.Enabled === false; this.text.readOnly = !!value; this.showTabStop(); break;
      default: super.set(name, value);
    }
  }
}

export class CheckRenderer extends Base {
  build() {
    const e = el('label', 'tv-check');
    this.input = el('input', null, e);
    this.input.type = 'checkbox';
    this.caption = el('span', null, e);
    this.input.addEventListener('change', () => {
      if (this.props.ReadOnly) { this.input.checked = !!this.props.Checked; return; }
      this.value('Checked', this.input.checked);
      if (this.listens('click')) this.post('click');
    });
    return e;
  }
  set(name, value) {
    if (name === 'Caption') { setText(this.caption, value); return; }
    if (name === 'Checked') { this.input.checked = !!value; return; }
    // A box drawn more than a line high takes its caption over more lines.
    if (name === 'Height') this.el.classList.toggle('tv-wrap', value > 30);
    super.set(name, value);
  }
}

let radioCount = 0;
export class RadioGroupRenderer extends Base {
  build() {
    const e = el('fieldset', 'tv-radiogroup');
    e.setAttribute('role', 'radiogroup');
    this.legend = el('legend', null, e);
    this.box = el('div', 'tv-radio-items', e);
    this.group = 'tv-radio-' + (++radioCount);
    return e;
  }
  fill() {
    this.box.replaceChildren();
    this.radios = (this.props.Items || []).map((t, i) => {
      const l = el('label', 'tv-check', this.box);
      const r = el('input', null, l);
      r.type = 'radio';
      r.name = this.group;
      r.checked = i === this.props.ItemIndex;
      r.disabled = this.props.Enabled === false;
      setText(el('span', null, l), t);
      r.addEventListener('change', () => {
        if (!r.checked) return;
        this.value('ItemIndex', i);
        if (this.listens('click')) this.post('click');
      });
      return r;
    });
    this.box.style.gridTemplateColumns = `repeat(${this.props.Columns || 1}, 1fr)`;
  }
  set(name, value) {
    switch (name) {
      case 'Caption': setText(this.legend, value); break;
      case 'Items': case 'Columns': this.fill(); break;
      case 'ItemIndex': (this.radios || []).forEach((r, i) => { r.checked = i === value; }); break;
      case 'Enabled': (this.radios || []).forEach((r) => { r.disabled = value === false; }); super.set(name, value); break;
      default: super.set(name, value);
    }
  }
  afterCreate() { if (!this.radios) this.fill(); }
}
