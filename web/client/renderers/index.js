// Renderer of each component kind, by the name the server uses.
import { FormRenderer } from './form.js';
import { PanelRenderer, GroupBoxRenderer } from './panel.js';
import { LabelRenderer } from './label.js';
import { ButtonRenderer } from './button.js';
import { EditRenderer, MemoRenderer, NumberRenderer } from './edit.js';
import { ComboRenderer, CheckRenderer, RadioGroupRenderer } from './choice.js';
import { DateTimeRenderer } from './datetime.js';
import { PageControlRenderer, TabSheetRenderer } from './pages.js';
import { GridRenderer } from './grid.js';
import { GridMenuRenderer } from './gridmenu.js';
import { TreeRenderer, MenuBarRenderer, MenuItemRenderer } from './navigation.js';
import { ProgressRenderer } from './progress.js';
import { ImageRenderer, HtmlFrameRenderer, UrlFrameRenderer, CalendarRenderer, UploadRenderer, CameraRenderer } from './media.js';

export const renderers = {
  form: FormRenderer,
  panel: PanelRenderer,
  groupbox: GroupBoxRenderer,
  label: LabelRenderer,
  button: ButtonRenderer,
  edit: EditRenderer,
  memo: MemoRenderer,
  number: NumberRenderer,
  combo: ComboRenderer,
  check: CheckRenderer,
  radiogroup: RadioGroupRenderer,
  datetime: DateTimeRenderer,
  pagecontrol: PageControlRenderer,
  tabsheet: TabSheetRenderer,
  grid: GridRenderer,
  gridmenu: GridMenuRenderer,
  tree: TreeRenderer,
  menubar: MenuBarRenderer,
  menuitem: MenuItemRenderer,
  image: ImageRenderer,
  htmlframe: HtmlFrameRenderer,
  urlframe: UrlFrameRenderer,
  calendar: CalendarRenderer,
  upload: UploadRenderer,
  camera: CameraRenderer,
  progressbar: ProgressRenderer,
};
