// The walk through every screen of the menu at the users' screen size, with
// the mouse: each menu leaf is opened, searched, a listed record opened for
// change with every page of it shown, and the dialogs reached from it
// (pickers, company lookup, documents, attachments, day schedule, report
// dialogs, layout manager) are opened and closed. The harness's layout and
// accessibility checks judge each screen; the walk makes sure each is shown
// and checked, and says which it showed.
import { entraComo, TELA, quieta } from './modulo.mjs';

const CADASTROS = [
  { menu: ['01. Cadastros', '01.01. Estabelecimentos'], form: 'frmEstabelecimento', extra: estabelecimento },
  { menu: ['01. Cadastros', '01.02. Agentes'], form: 'frmAgentes' },
  { menu: ['01. Cadastros', '01.03. Técnicos e Responsáveis'], form: 'frmResponsaveis' },
  { menu: ['01. Cadastros', '01.04. Procedimentos'], form: 'frmProcedimento' },
  { menu: ['01. Cadastros', '01.05. Tabelas Auxiliares', '01.05.01. Providências'], form: 'frmProvidencias' },
  { menu: ['01. Cadastros', '01.05. Tabelas Auxiliares', '01.05.02. Origens das Visitas'], form: 'frmOrigem' },
  { menu: ['01. Cadastros', '01.05. Tabelas Auxiliares', '01.05.03. Finalidades das Visitas'], form: 'frmFinalidade' },
  { menu: ['01. Cadastros', '01.05. Tabelas Auxiliares', '01.05.04. Atividades Econômicas (CNAE)'], form: 'frmCNAE' },
  { menu: ['02. Lançamentos', '02.01. Produção Diária'], form: 'frmProducao' },
  { menu: ['03. Visitas', '03.01. Registro de Visita'], form: 'frmVisitas' },
  { menu: ['03. Visitas', '03.02. Agendamento'], form: 'frmAgenda_Visitas', extra: agenda },
  { menu: ['03. Visitas', '03.03. Controle de Visitas Agendadas'], form: 'frmControle_Visitas' },
  { menu: ['05. Utilitários', '05.01. Usuários'], form: 'frmUsuarios' },
  { menu: ['05. Utilitários', '05.02. Perfis de Usuários'], form: 'frmPerfis' },
];

const RELATORIOS = [
  { menu: ['04. Relatórios', '04.01. Estabelecimentos'], form: 'frmRel_Estabelecimentos' },
  { menu: ['04. Relatórios', '04.02. Estabelecimentos por Visitas'], form: 'frmRel_EstabelecimentosVisitas' },
  { menu: ['04. Relatórios', '04.03. Atividades por Estabelecimento'], form: 'frmRel_Atividade_Estabelecimento' },
  { menu: ['04. Relatórios', '04.04. Visitas Realizadas'], form: 'frmRel_Visitas_Realizadas' },
  { menu: ['04. Relatórios', '04.05. Visitas Agendadas'], form: 'frmRel_Visitas_Agendadas' },
  { menu: ['04. Relatórios', '04.06. Produção', '04.06.01. Geral'], form: 'frmRel_Producao_Geral' },
  { menu: ['04. Relatórios', '04.06. Produção', '04.06.02. por Agente'], form: 'frmRel_Producao_Agente' },
];

// The windows the walk showed and checked, so a screen skipped unseen
// (a button missing, a dialog that never opened) shows in the result.
const vistos = new Set();

// The checks run on the screen as it is once at rest.
const confere = async (page) => {
  await quieta(page);
  await page.evaluate(() => window.__tolvAxeSettle?.());
};

const visivel = (loc) => loc.isVisible().catch(() => false);
const usavel = async (loc) => (await loc.count()) > 0 && (await visivel(loc)) && (await loc.isEnabled());

// Opens a menu path; false when the user's menu does not hold it.
async function menu(page, caminho) {
  for (const m of caminho) {
    const item = page.getByRole('menuitem', { name: m }).first();
    if (!(await visivel(item))) {
      await page.keyboard.press('Escape');
      return false;
    }
    await item.click();
  }
  return true;
}

// A message box the walk ran into: checked, then answered.
async function fechaMensagens(page) {
  while (await visivel(page.locator('.tv-dialog-overlay').last())) {
    await confere(page);
    const botoes = page.locator('.tv-dialog-overlay').last().locator('.tv-dialog-buttons button');
    const nao = botoes.filter({ hasText: /^(Não|Cancelar)$/ });
    await ((await nao.count()) ? nao.first() : botoes.last()).click();
  }
}

// Clicks a button of a form when the user has it, and waits for the answer.
async function clica(page, form, nome) {
  const b = form.locator(`[data-name="${nome}"]`).first();
  if (!(await usavel(b))) return false;
  await b.click();
  await quieta(page);
  await fechaMensagens(page);
  return true;
}

// Every page of a form's own page controls, shown in turn.
async function abas(page, form) {
  const tabs = form.locator('.tv-pagecontrol > .tv-tabbar > .tv-tab:visible');
  for (let i = 0; i < (await tabs.count()); i++) {
    await tabs.nth(i).click();
    await confere(page);
  }
}

async function fechaJanela(page, nome) {
  const f = page.locator(`[data-name="${nome}"]`).last();
  if (!(await visivel(f))) return;
  for (const b of ['btnSair', 'btnFechar', 'btnCancelar', 'btncancel']) {
    const x = f.locator(`[data-name="${b}"]`).last();
    if (await usavel(x)) { await x.click(); break; }
  }
  await quieta(page);
  await fechaMensagens(page);
  const fechar = f.locator(':scope > .tv-window-caption .tv-window-close');
  if (await visivel(fechar)) await fechar.click();
  await fechaMensagens(page);
  await f.waitFor({ state: 'hidden' });
}

// A dialog opened by a button: checked with its pages, then closed.
async function dialogo(page, form, botao, nome) {
  if (!(await clica(page, form, botao))) return;
  const d = page.locator(`[data-name="${nome}"]`).last();
  await d.waitFor();
  vistos.add(nome);
  await confere(page);
  await abas(page, d);
  await fechaJanela(page, nome);
}

async function cadastro(page, t) {
  if (!(await menu(page, t.menu))) return;
  const form = page.locator(`[data-name="${t.form}"]`).first();
  await form.waitFor();
  vistos.add(t.form);
  await fechaMensagens(page);
  await confere(page);
  if (await clica(page, form, 'btnPesquisa')) await confere(page);
  const linha = form.locator('[data-name="dbgLista"] .tabulator-row').first();
  if (await visivel(linha)) await linha.click();
  if (t.extra) await t.extra(page, form);
  if (await clica(page, form, 'btnAlterar')) {
    await confere(page);
    await abas(page, form);
    await clica(page, form, 'btnCancelar');
  }
  await confere(page);
  const aba = page.locator('[data-name="pgcFrame"] > .tv-tabbar > .tv-tab.tv-active .tv-tab-close');
  await aba.click();
  await fechaMensagens(page);
  await form.waitFor({ state: 'hidden' });
}

// The establishment's dialogs: documents, attachments, the company lookup
// and the pickers of the edit page.
async function estabelecimento(page, form) {
  await dialogo(page, form, 'btnBuscaAvancada', 'frmPesq_Estabelecimento');
  await dialogo(page, form, 'btnDocumentos', 'frmDocumentos');
  if (await clica(page, form, 'btnAnexos')) {
    const anexos = page.locator('[data-name="frmAnexos_Estabelecimento"]');
    await anexos.waitFor();
    vistos.add('frmAnexos_Estabelecimento');
    await confere(page);
    await dialogo(page, anexos, 'btnIncluir', 'frmAnexar_Documento');
    await fechaJanela(page, 'frmAnexos_Estabelecimento');
  }
  if (await clica(page, form, 'btnIncluir')) {
    await confere(page);
    await dialogo(page, form, 'btnBuscaSERPRO', 'frmEstabelecimento_Importar_Novo');
    for (const [botao, nome] of [['btnBuscaLogradouro', 'frmPesq_Logradouro'], ['btnBuscaBairro', 'frmPesq_Bairro'],
      ['btnBuscaMunicipio', 'frmPesquisa_Simples']]) {
      await dialogo(page, form, botao, nome);
    }
    await form.locator('.tv-tab', { hasText: 'Atividades Econômicas' }).click();
    await dialogo(page, form, 'btnIncluirEstCna', 'frmPesq_CNAE');
    await form.locator('.tv-tab', { hasText: 'Técnicos/Responsáveis' }).click();
    await dialogo(page, form, 'btnIncluirEstRes', 'frmPesquisa_Simples');
    await clica(page, form, 'btnCancelar');
  }
}

// The calendar and the schedule of a day.
async function agenda(page, form) {
  if (!(await clica(page, form, 'btnCalendario'))) return;
  await form.locator('.ec-day.ec-today .ec-day-head').click();
  const dia = page.locator('[data-name="frmVisitas_Agendadas"]');
  await dia.waitFor();
  vistos.add('frmVisitas_Agendadas');
  await confere(page);
  if (await clica(page, dia, 'btnIncluir')) {
    await confere(page);
    await clica(page, dia, 'btnCancelar');
  }
  await fechaJanela(page, 'frmVisitas_Agendadas');
}

async function relatorio(page, r) {
  if (!(await menu(page, r.menu))) return;
  const form = page.locator(`[data-name="${r.form}"]`);
  await form.waitFor();
  vistos.add(r.form);
  await confere(page);
  await dialogo(page, form, 'btnLayout', 'frmRelatorios');
  await fechaJanela(page, r.form);
}

// The dialogs reached from the screens.
const DIALOGOS = ['frmPesq_Estabelecimento', 'frmDocumentos', 'frmAnexos_Estabelecimento', 'frmAnexar_Documento',
  'frmEstabelecimento_Importar_Novo', 'frmPesq_Logradouro', 'frmPesq_Bairro', 'frmPesquisa_Simples', 'frmPesq_CNAE',
  'frmVisitas_Agendadas', 'frmRelatorios'];

// Walks every screen of the menu as `login` in a window of `viewport`;
// returns the windows it showed and checked, so a screen skipped unseen (a
// button missing, a dialog that never opened) shows in the result.
export async function percorre(browser, server, login, viewport = TELA) {
  vistos.clear();
  const page = await entraComo(browser, server, login, viewport);
  await confere(page);
  for (const t of CADASTROS) await cadastro(page, t);
  for (const r of RELATORIOS) await relatorio(page, r);
  await page.close();
  return new Set(vistos);
}

// Every screen of the menu and every dialog reached from them.
export const TODAS = [...CADASTROS, ...RELATORIOS].map((t) => t.form).concat(DIALOGOS);
