// Text entry: edit (masked, upper case), memo and number edit.
import { el, applyMask, REPORTED_KEYS } from '../dom.js';
import { Base } from './base.js';

function caseOf(text, charCase) {
  if (charCase === 'upper') return text.toLocaleUpperCase('pt-BR');
  if (charCase === 'lower') return text.toLocaleLowerCase('pt-BR');
  return text;
}

class TextBase extends Base {
  wire(input) {
    this.input = input;
    input.addEventListener('input', () => {
      const cc = this.props.CharCase;
      if (cc && cc !== 'normal') {
        const pos = input.selectionStart;
        const v = caseOf(input.value, cc);
        if (v !== input.value) { input.value = v; try { input.setSelectionRange(pos, pos); } catch (e) { /* masked */ } }
      }
      this.changed();
    });
    input.addEventListener('change', () => {
      this.changed();
      if (this.listens('change')) this.rt.judge(input, () => this.post('change'));
    });
    input.addEventListener('keydown', (e) => {
      if (this.listens('keydown') && REPORTED_KEYS.has(e.key) && !(this.input.tagName === 'TEXTAREA' && e.key === 'Enter')) {
        this.changed();
        this.post('keydown', { key: e.keyCode });
        if (e.key === 'Enter') e.stopPropagation();
      }
    });
    input.addEventListener('blur', () => { if (this.listens('exit')) this.rt.judge(input, () => this.post('exit')); });
    input.addEventListener('click', () => { if (this.listens('click') && this.usable()) this.post('click'); });
  }
  changed() {
    if (this.input.value !== this.props.Text) this.value('Text', this.input.value);
  }
  set(name, value) {
    switch (name) {
      case 'Text': if (this.input.value !== value) this.input.value = value ?? ''; break;
      case 'MaxLength': if (value > 0) this.input.maxLength = value; else this.input.removeAttribute('maxlength'); break;
      case 'CharCase': this.input.style.textTransform = value === 'upper' ? 'uppercase' : value === 'lower' ? 'lowercase' : ''; break;
      case 'EmptyText': this.input.placeholder = value || ''; break;
      case 'TextAlign': this.input.style.textAlign = value; break;
      default: super.set(name, value);
    }
  }
}

export class EditRenderer extends TextBase {
  build() {
    const input = el('input', 'tv-input tv-edit');
    input.type = 'text';
    input.autocomplete = 'off';
    this.wire(input);
    return input;
  }
  set(name, value) {
    if (name === 'EditMask') { applyMask(this.input, value); return; }
    if (name === 'Password') { this.input.type = value ? 'password' : 'text'; return; }
    super.set(name, value);
  }
  destroy() { if (this.input._mask) this.input._mask.remove?.(); }
}

export class MemoRenderer extends TextBase {
  build() {
    const t = el('textarea', 'tv-input tv-memo');
    this.wire(t);
    return t;
  }
  set(name, value) {
    if (name === 'WordWrap') { this.input.wrap = value === false ? 'off' : 'soft'; return; }
    super.set(name, value);
  }
}

const NUMBER_FORMAT = (decimals) => new Intl.NumberFormat('pt-BR', { minimumFractionDigits: decimals, maximumFractionDigits: decimals });

export class NumberRenderer extends Base {
  build() {
    const input = el('input', 'tv-input tv-number');
    input.type = 'text';
    input.inputMode = 'decimal';
    input.autocomplete = 'off';
    this.input = input;
    input.addEventListener('change', () => {
      const raw = input.value.trim();
      if (raw === '') {
        this.value('Blank', true);
      } else {
        const n = Number(raw.replace(/\./g, '').replace(',', '.'));
        if (Number.isFinite(n) && (this.props.AllowNegative !== false || n >= 0)) {
          this.value('Value', n);
          this.props.Blank = false;
        }
        this.show();
      }
      if (this.listens('change')) this.rt.judge(input, () => this.post('change'));
    });
    return input;
  }
  show() {
    if (this.props.Blank !== false) { this.input.value = ''; return; }
    this.input.value = NUMBER_FORMAT(this.props.Decimals ?? 2).format(this.props.Value || 0);
  }
  set(name, value) {
    if (name === 'Value' || name === 'Blank' || name === 'Decimals') { this.show(); return; }
    super.set(name, value);
  }
  afterCreate() { this.show(); }
}
