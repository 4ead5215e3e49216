// What the module's screen tests share: the hand-over through the portal
// stand-in, the menu path to a registry, a new establishment, its street
// lookup and its activities, an establishment's attachments, a check on a
// control's state, the wait for the screen at rest, a box typed over and the
// demo's scheduled visit found in 03.03, and the text of the PDF the print
// preview shows.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { profile } from './harness.mjs';

// The portal hands mfernandes over; he picks the health-inspection unit.
// `viewport` ({ width, height }) sizes the window first.
export const entra = (browser, server, viewport) => profile.time('portal entry', () => entra_(browser, server, viewport));
async function entra_(browser, server, viewport) {
  const page = await browser.context.newPage();
  page.on('dialog', (d) => d.dismiss());
  if (viewport) await page.setViewportSize(viewport);
  await page.goto(`${server.url}/`);
  await page.locator('a[data-usuario="mfernandes"]').click();
  const chooser = page.locator('[data-name="frmEscolhe_Unidade"]');
  await chooser.getByText('VIGILÂNCIA SANITÁRIA MUNICIPAL').click();
  await chooser.locator('[data-name="btnok"]').click();
  await chooser.waitFor({ state: 'hidden' });
  return page;
}

// Follows the menu path and waits for the registry's tab; returns its form.
export async function abre(page, menus, aba, nome) {
  for (const m of menus) await page.getByRole('menuitem', { name: m }).click();
  await page.getByRole('tab', { name: aba }).waitFor();
  return page.locator(`[data-name="${nome}"]`);
}

// 01.01 and Inserir: a new establishment, whose address is looked up.
export async function novoEstabelecimento(page) {
  const form = await abre(page, ['01. Cadastros', '01.01. Estabelecimentos'], 'Cad. Estabelecimentos',
                          'frmEstabelecimento');
  await form.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(enabled, 'dbeNOME_FANTASIA');
  return form;
}

// The street lookup of the establishment, searched for names containing `texto`.
export async function pesquisaLogradouro(page, form, texto) {
  await form.locator('[data-name="btnBuscaLogradouro"]').click();
  const picker = page.locator('[data-name="frmPesq_Logradouro"]');
  await picker.getByText('Localizando Logradouros').waitFor();
  await picker.locator('[data-name="cmbOpcao"] select').selectOption({ label: 'Contendo' });
  await picker.locator('[data-name="edConteudo"]').fill(texto);
  await picker.locator('[data-name="edConteudo"]').press('Enter');
  return picker;
}

// 01.01: the establishment searched by `busca`, picked by its `nome` in the
// list, its attachments opened; returns the attachments window.
export async function abreAnexos(page, busca, nome) {
  const form = await abre(page, ['01. Cadastros', '01.01. Estabelecimentos'], 'Cad. Estabelecimentos',
                          'frmEstabelecimento');
  await form.locator('[data-name="edNome"]').fill(busca);
  await form.locator('[data-name="btnPesquisa"]').click();
  await form.locator('[data-name="dbgLista"]').getByText(nome, { exact: true }).click();
  await form.locator('[data-name="btnAnexos"]').click();
  const lista = page.locator('[data-name="frmAnexos_Estabelecimento"]');
  await lista.getByText(nome).waitFor();
  return lista;
}

// Adds an activity to the establishment being edited, through the CNAE
// picker as a clerk does.
export async function adicionaAtividade(page, form, busca, descricao) {
  await form.locator('.tv-tab', { hasText: 'Atividades Econômicas' }).click();
  await form.locator('[data-name="btnIncluirEstCna"]').click();
  const cnae = page.locator('[data-name="frmPesq_CNAE"]');
  await cnae.locator('[data-name="edPesquisa"]').fill(busca);
  await cnae.locator('[data-name="btnPesquisa"]').click();
  await cnae.locator('[data-name="dbgLista"]').getByText(descricao, { exact: true }).dblclick();
  await cnae.waitFor({ state: 'hidden' });
}
// The bookshop (4761-0/01): exempt, no CEVS.
export const adicionaLivraria = (page, form) =>
  adicionaAtividade(page, form, 'comércio varejista de liv', 'COMÉRCIO VAREJISTA DE LIVROS');

// For page.waitForFunction: the named control exists and is enabled.
export const enabled = (name) =>
  document.querySelector(`[data-name="${name}"]`) && !document.querySelector(`[data-name="${name}"]`).disabled;

// The screen at rest, as a user sees it before he clicks: nothing at the
// server, no layout pending, every grid in sight built with its page (the
// harness's own test of a screen ready to be checked). After an action, what
// it may still bring has come once the screen is at rest.
export const quieta = (page) => page.waitForFunction(() => window.__tolvBusy && !window.__tolvBusy());

// Any demo user through the portal: one with more units picks the first.
export const entraComo = (browser, server, login, viewport) =>
  profile.time('portal entry', () => entraComo_(browser, server, login, viewport));
async function entraComo_(browser, server, login, viewport) {
  const page = await browser.context.newPage();
  page.on('dialog', (d) => d.dismiss());
  if (viewport) await page.setViewportSize(viewport);
  await page.goto(`${server.url}/`);
  await page.locator(`a[data-usuario="${login}"]`).click();
  const chooser = page.locator('[data-name="frmEscolhe_Unidade"]');
  const main = page.locator('[data-name="dbtNOMEFANTASIA"]').filter({ hasText: /\S/ });
  await Promise.race([chooser.waitFor(), main.waitFor()]);
  if (await chooser.isVisible()) {
    await chooser.locator('.tabulator-row').first().click();
    await chooser.locator('[data-name="btnok"]').click();
    await chooser.waitFor({ state: 'hidden' });
  }
  await main.waitFor();
  return page;
}

// Leaving the page now (the browser tab closed): true when the browser asked
// first, the page staying (`entra`'s pages answer "stay"); false when it
// just closed.
export const pedeAoSair = async (page) => {
  const pediu = page.waitForEvent('dialog', { predicate: (d) => d.type() === 'beforeunload', timeout: 0 })
    .then(() => true, () => false);
  const fechou = page.waitForEvent('close', { timeout: 0 }).then(() => false, () => false);
  await page.close({ runBeforeUnload: true });
  return Promise.race([pediu, fechou]);
};

// The screen size of the module's users.
export const TELA = { width: 1366, height: 768 };
// The same zoomed to 200 % (with a device scale of 2).
export const ZOOM = { width: 683, height: 384 };

// Types `texto` over what the box holds.
export async function reescreve(page, box, texto) {
  await box.click();
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Backspace');
  await page.keyboard.type(texto);
}

// 03.03 searched for the demo's entry of agent 06 not yet launched, three
// weeks after the day the demo's rows are dated from (the server's day, not
// the test's: the demo databases are made once a day); returns the form.
export async function agendaDoAgente06(page, server) {
  const controle = await abre(page, ['03. Visitas', '03.03. Controle de Visitas Agendadas'],
                              'Controle Visitas Agendadas', 'frmControle_Visitas');
  const dia = new Date(`${server.dia}T00:00:00Z`);
  dia.setUTCDate(dia.getUTCDate() + 21);
  const data = [dia.getUTCDate(), dia.getUTCMonth() + 1].map((n) => String(n).padStart(2, '0')).join('') + dia.getUTCFullYear();
  await reescreve(page, controle.locator('[data-name="edData1"] input').first(), data);
  await reescreve(page, controle.locator('[data-name="edData2"] input').first(), data);
  await controle.locator('[data-name="edAgente"]').fill('06');
  await controle.locator('[data-name="cbLancado"] select').selectOption({ label: 'Não' });
  await controle.locator('[data-name="btnPesquisa"]').click();
  return controle;
}

// The search list of a registry as its user reads it: the counter's numbers
// (`de` and `ate` null should it tell no range, only how many rows it
// shows), the page number marked (null: none), the names of the rows in
// view and the current one; the pager.
export function grade(lista, titulo) {
  const contador = lista.locator('.tabulator-page-counter');
  const mostra = async () => {
    const campo = await titulo.getAttribute('tabulator-field');
    return lista.evaluate((g, campo) => {
      const texto = g.querySelector('.tabulator-page-counter').textContent;
      const m = /^Mostrando (?:(\d+)-(\d+)|(\d+)) de (\d+) registros$/.exec(texto);
      if (!m) throw new Error(`counter: ${texto}`);
      const nomes = [...g.querySelectorAll(`.tabulator-row .tabulator-cell[tabulator-field="${campo}"]`)].map((c) => c.textContent);
      const atual = g.querySelector('.tabulator-row.tv-current');
      const corpo = g.querySelector('.tabulator-tableholder');
      // The page number marked as the one in view, if any.
      const marcada = g.querySelector('.tabulator-page.active');
      return { de: m[1] ? +m[1] : null, ate: m[2] ? +m[2] : null, total: +m[4], nomes,
               pagina: marcada ? +marcada.textContent : null,
               cabe: corpo.scrollHeight <= corpo.clientHeight + 1,
               atual: atual?.querySelector(`[tabulator-field="${campo}"]`).textContent ?? null };
    }, campo);
  };
  // The grid is busy while a page it asked for has not come.
  const quieta = () => lista.locator('.tv-grid-table:not([aria-busy])').waitFor();
  const paginaDe = async (de) => {
    await contador.filter({ hasText: new RegExp(`Mostrando ${de}-`) }).waitFor();
    await quieta();
    return mostra();
  };
  const vaiPara = async (qual) => {
    const botao = lista.locator(`.tabulator-page[data-page="${qual}"]`);
    if (!(await botao.isDisabled())) await botao.click();
  };
  // The page a pager button shows, once it came (the grid is busy from the click).
  const apos = async (qual) => {
    await vaiPara(qual);
    await quieta();
    return mostra();
  };
  // The names of every row of the search, page after page from the first.
  const todos = async () => {
    await vaiPara('first');
    let p = await paginaDe(1);
    const nomes = [...p.nomes];
    while (p.ate < p.total) {
      await vaiPara('next');
      p = await paginaDe(p.ate + 1);
      nomes.push(...p.nomes);
    }
    return nomes;
  };
  return { contador, mostra, quieta, paginaDe, vaiPara, apos, todos };
}

// The PDF the print preview shows, as pdftotext lays it out.
export async function textoDaPrevia(page, server) {
  const frame = page.locator('[data-name="frmImpressao"] [data-name="fmeRelatorio"]');
  await frame.waitFor();
  const pdf = await page.request.get(server.url + (await frame.getAttribute('src')).replace(/#.*$/, ''));
  if (pdf.status() !== 200) throw new Error(`preview's PDF: ${pdf.status()}`);
  const pasta = mkdtempSync(join(tmpdir(), 'tolv-previa-'));
  try {
    writeFileSync(join(pasta, 'previa.pdf'), await pdf.body());
    return execFileSync('pdftotext', ['-layout', join(pasta, 'previa.pdf'), '-'], { encoding: 'utf8' });
  } finally {
    rmSync(pasta, { recursive: true, force: true });
  }
}

// Some control of that name (a window closed earlier may keep its copy) is enabled.
export const anyEnabled = (name) => [...document.querySelectorAll(`[data-name="${name}"]`)].some((e) => !e.disabled);

// Every message box the page shows from now on, by its text.
export const contaMensagens = (page) => page.evaluate(() => {
  window.mensagensVistas = [];
  new MutationObserver((mudancas) => {
    for (const m of mudancas) {
      for (const n of m.addedNodes) {
        if (n.nodeType === 1 && n.matches('.tv-dialog-overlay')) {
          window.mensagensVistas.push(n.querySelector('.tv-dialog-text')?.textContent ?? '');
        }
      }
    }
  }).observe(document.body, { childList: true });
});
export const mensagensVistas = (page) => page.evaluate(() => window.mensagensVistas);

// Clicks into a box and types as a user does.
export const digita = async (page, form, caixa, texto) => {
  await form.locator(`[data-name="${caixa}"]`).click();
  await page.keyboard.type(texto);
};

// A screen opened from the menu and put into a new record.
export const inserindo = async (page, menu, aba, nome, primeira) => {
  const form = await abre(page, menu, aba, nome);
  await form.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(anyEnabled, primeira);
  return form;
};
export const ESTABELECIMENTOS = [['01. Cadastros', '01.01. Estabelecimentos'], 'Cad. Estabelecimentos', 'frmEstabelecimento'];

// The one message on the page, as `texto`, answered OK.
export async function responde(page, texto) {
  await page.getByText(texto, { exact: true }).waitFor();
  const vistas = await page.locator('.tv-dialog-text').allTextContents();
  if (vistas.length !== 1 || vistas[0] !== texto) throw new Error(`messages: ${vistas.join(' | ')}`);
  await page.getByRole('button', { name: 'OK', exact: true }).click();
  await page.locator('.tv-dialog-overlay').waitFor({ state: 'detached' });
}

// 03.01 → Inserir: a visit of agent 02 to establishment 138; `compartilhada`
// ticks it shared, so its further agents are offered too. (The day's
// schedule, opened before, may keep an agent box of its own.)
export async function novaVisita(page, { compartilhada = false } = {}) {
  const form = await abre(page, ['03. Visitas', '03.01. Registro de Visita'], 'Registro Visita', 'frmVisitas');
  await form.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(anyEnabled, 'dbeCD_AGENTE');
  await form.locator('[data-name="dbeCD_AGENTE"]').fill('02');
  await form.locator('[data-name="dbeCD_ESTABELECIMENTO"]').fill('138');
  if (compartilhada) {
    await form.locator('[data-name="chkCompartilhada"]').click();
    await form.locator('.tv-tab', { hasText: '.: Visita Compartilhada :.' }).waitFor();
  }
  return form;
}

// 01.01 → Inserir: a newsstand on street 1, ready to save.
export async function novaBanca(page) {
  const form = await novoEstabelecimento(page);
  await form.locator('[data-name="dbeNOME_FANTASIA"]').fill('banca de revistas');
  await form.locator('[data-name="dbeCD_LOGRADOURO"]').fill('1');
  await form.locator('[data-name="dbeNUMERO"]').click();
  await page.waitForFunction(() => document.querySelector('[data-name="dbeENDERECO"]').value === 'TIRADENTES');
  await form.locator('[data-name="dbeNUMERO"]').fill('9');
  return form;
}

// 03.02: today's schedule → Inserir; returns the day's window, empty.
export async function novoAgendamento(page) {
  const agenda = await abre(page, ['03. Visitas', '03.02. Agendamento'], 'Agendamentos Visitas', 'frmAgenda_Visitas');
  await agenda.locator('[data-name="btnCalendario"]').click();
  await agenda.locator('.ec-day.ec-today .ec-day-head').click();
  const dia = page.locator('[data-name="frmVisitas_Agendadas"]');
  await dia.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(anyEnabled, 'dbeCD_AGENTE');
  return dia;
}

// The same, agent 01 to establishment 138.
export async function novaAgenda(page) {
  const dia = await novoAgendamento(page);
  await dia.locator('[data-name="dbeCD_ESTABELECIMENTO"]').fill('138');
  await dia.locator('[data-name="dbeCD_AGENTE"]').fill('01');
  return dia;
}

// The table of ways out: each case on a page of its own (`entra`, or
// `entraComo` its `login`) leaves something typed (`prepara` returns the
// window) and takes its way out (`saida`: `como`, the `controle` clicked
// and whether it `saiu`). The way out is marked as one for the page (it
// leaves what is typed unjudged) and leaves at the first click with no
// message but `pergunta`, answered Sim. Returns each failing case, named.
export async function percorreSaidas(browser, server, casos, { pergunta } = {}) {
  const falhas = [];
  for (const c of casos) {
    const page = c.login ? await entraComo(browser, server, c.login) : await entra(browser, server);
    try {
      await contaMensagens(page);
      const janela = await c.prepara(page);
      await quieta(page);
      const antes = await mensagensVistas(page);
      if (antes.length) throw new Error(`a message before the way out: ${antes.join(' | ')}`);
      const controle = c.saida.controle(page, janela);
      if (!(await controle.evaluate((e) => !!e.closest('[data-abandons]')))) throw new Error('not marked as a way out');
      await controle.click();
      await quieta(page);
      if (pergunta && (await mensagensVistas(page)).join() === pergunta) {
        await page.locator('.tv-dialog').getByRole('button', { name: 'Sim' }).click();
        await quieta(page);
      }
      const vistas = (await mensagensVistas(page)).filter((m) => m !== pergunta);
      if (vistas.length) throw new Error(`messages after the way out: ${vistas.join(' | ')}`);
      if (!(await c.saida.saiu(page, janela))) throw new Error('still there');
    } catch (e) {
      falhas.push(`${c.caso} (${c.saida.como}): ${e.message.split('\n')[0]}`);
    }
    await page.close();
  }
  return falhas;
}

// The one message box on the page, its lines joined by spaces; then OK.
export async function mensagem(page) {
  const caixa = page.locator('.tv-dialog-text');
  await caixa.waitFor();
  await quieta(page);
  const textos = await caixa.allTextContents();
  if (textos.length !== 1) throw new Error(`messages: ${textos.join(' | ')}`);
  await page.getByRole('button', { name: 'OK', exact: true }).click();
  await page.locator('.tv-dialog-overlay').waitFor({ state: 'detached' });
  return textos[0].replace(/\s+/g, ' ').trim();
}
