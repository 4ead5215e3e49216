// Named client behaviours the server may run. Server code never sends
// script; it names one of these and passes data.
import { moduleBehaviours } from './behaviours_module.js';

export const behaviours = {
  // Selects the whole text of a field whenever it gets the focus.
  selectOnFocus(rt, r) {
    const input = r && r.input;
    if (input) input.addEventListener('focus', () => setTimeout(() => input.select(), 0));
  },
  // Leaving a date with only the day typed completes it with the current
  // month and year; with day and month, with the current year.
  completeDateOnBlur(rt, r) {
    const input = r && r.input;
    if (!input) return;
    input.addEventListener('blur', () => {
      const parts = input.value.split('/');
      if (parts.length !== 3 || parts[0].includes('_') || parts[0] === '') return;
      const now = new Date();
      const mm = String(now.getMonth() + 1).padStart(2, '0');
      const yyyy = String(now.getFullYear());
      let v = null;
      if (/^_*$/.test(parts[1])) v = `${parts[0]}/${mm}/${yyyy}`;
      else if (/^_*$/.test(parts[2])) v = `${parts[0]}/${parts[1]}/${yyyy}`;
      if (v) { input.value = v; r.changed(); }
    });
  },
  // A grid takes the focus with its editor open in the current row's first
  // editable cell (a row just added is typed into at once).
  editCurrentRow(rt, r) {
    if (!r || typeof r.editCurrent !== 'function') return;
    r.editWanted = true;
    rt.focusLater(r);
  },
  // Reloads the page (a new session for this tab).
  reload() { window.location.reload(); },
  // Prints the document shown in a URL frame.
  printFrame(rt, r) {
    try { r && r.frame && r.frame.contentWindow.print(); } catch (e) { console.warn(e); }
  },
  ...moduleBehaviours,
};
