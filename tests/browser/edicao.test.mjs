// What the page shows is what the server holds, typing as a user types:
// a code a detail grid refuses leaves its cell empty, a code a detail grid
// already holds is refused as it comes in (every master-detail screen), a
// code box left with the mouse looks its code up at once, and a code refused
// as its box is left ends the click that left it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, startBrowser } from './harness.mjs';
import { entra, abre, enabled } from './modulo.mjs';

let server, browser;
before(async () => {
  server = await startServer(process.env.TOLV_PORTAL_TEST_SERVER);
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

const ok = async (page, texto) => {
  await page.getByText(texto).waitFor();
  await page.getByRole('button', { name: 'OK' }).click();
};

test('a code the server refuses in a detail grid leaves the cell empty', async () => {
  const page = await entra(browser, server);
  const form = await abre(page, ['03. Visitas', '03.01. Registro de Visita'], 'Registro Visita', 'frmVisitas');
  await form.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(() => !document.querySelector('[data-name="btnIncluirVisFin"]').disabled);
  // "Incluir" adds a row and offers the lookup; the user types instead.
  await form.locator('[data-name="btnIncluirVisFin"]').click();
  const lookup = page.locator('[data-name="frmPesquisa_Simples"]');
  await lookup.locator('[data-name="btncancel"]').click();
  await lookup.waitFor({ state: 'hidden' });
  const linha = form.locator('[data-name="dbgVisFin"] .tabulator-row').first();
  const codigo = linha.locator('.tabulator-cell').nth(0);
  const descricao = linha.locator('.tabulator-cell').nth(1);
  const digita = async (texto) => {
    await codigo.click();
    await codigo.locator('input').fill(texto);
    await codigo.locator('input').press('Enter');
  };
  await digita('999');
  await ok(page, 'Finalidade não encontrada!');
  await page.waitForFunction((e) => e.textContent.trim() === '', await codigo.elementHandle());
  assert.equal((await descricao.textContent()).trim(), '');
  // A code that exists stays, with its description.
  await digita('2');
  await descricao.filter({ hasText: 'LIBERAÇÃO DE ALVARÁ' }).waitFor();
  assert.equal((await codigo.textContent()).trim(), '2');
  await page.close();
});

// Some control of that name (a window closed earlier may keep its copy) is enabled.
const anyEnabled = (name) => [...document.querySelectorAll(`[data-name="${name}"]`)].some((e) => !e.disabled);

// Types a code into the grid's last row (the one "Incluir" added).
const digitaNaNovaLinha = async (grade, codigo) => {
  const celula = grade.locator('.tabulator-row').last().locator('.tabulator-cell').first();
  await celula.click();
  await celula.locator('input').fill(codigo);
  await celula.locator('input').press('Enter');
};

// "Incluir" opens the lookup; the user leaves it and types the code.
const digitadoSemLookup = (codigo) => async (page, grade, incluir) => {
  await incluir.click();
  const lookup = page.locator('[data-name="frmPesquisa_Simples"]');
  await lookup.locator('[data-name="btncancel"]').click();
  await lookup.waitFor({ state: 'hidden' });
  await digitaNaNovaLinha(grade, codigo);
};

// "Incluir" opens the lookup, where the user picks by name.
const escolhido = (janela, caixa, busca, nome) => async (page, grade, incluir) => {
  await incluir.click();
  const lookup = page.locator(`[data-name="${janela}"]`);
  await lookup.locator(`[data-name="${caixa}"]`).fill(busca);
  await lookup.locator('[data-name="btnPesquisa"]').click();
  await lookup.locator('[data-name="dbgLista"]').getByText(nome, { exact: true }).dblclick();
  await lookup.waitFor({ state: 'hidden' });
};

// The master-detail screens, each opened on a new master ready to save, and
// their grids keyed by a code.
const TELAS = [
  {
    tela: 'agenda do dia',
    abre: async (page) => {
      const agenda = await abre(page, ['03. Visitas', '03.02. Agendamento'], 'Agendamentos Visitas', 'frmAgenda_Visitas');
      await agenda.locator('[data-name="btnCalendario"]').click();
      await agenda.locator('.ec-day.ec-today .ec-day-head').click();
      const dia = page.locator('[data-name="frmVisitas_Agendadas"]');
      await dia.locator('[data-name="btnIncluir"]').click();
      await page.waitForFunction(anyEnabled, 'dbeCD_AGENTE');
      await dia.locator('[data-name="dbeCD_ESTABELECIMENTO"]').fill('138');
      await dia.locator('[data-name="dbeCD_AGENTE"]').fill('01');
      return dia;
    },
    grades: [{
      nome: 'AgeFin', linha: 'INSPEÇÃO SANITÁRIA', mensagem: 'Finalidade 1 já consta na lista!',
      inclui: async (page, grade, incluir) => { await incluir.click(); await digitaNaNovaLinha(grade, '1'); },
    }],
  },
  {
    tela: 'registro de visita',
    abre: async (page) => {
      const form = await abre(page, ['03. Visitas', '03.01. Registro de Visita'], 'Registro Visita', 'frmVisitas');
      await form.locator('[data-name="btnIncluir"]').click();
      await page.waitForFunction(anyEnabled, 'dbeCD_AGENTE');
      await form.locator('[data-name="dbeCD_AGENTE"]').fill('02');
      await form.locator('[data-name="dbeCD_ESTABELECIMENTO"]').fill('138');
      return form;
    },
    grades: [
      { aba: '.: Dados da Visita :.', nome: 'VisFin', linha: 'INSPEÇÃO SANITÁRIA',
        mensagem: 'Finalidade 1 já consta na lista!', inclui: digitadoSemLookup('1') },
      { aba: '.: Providências Tomadas :.', nome: 'VisProv', linha: 'NOTIFICAÇÃO',
        mensagem: 'Providência 2 já consta na lista!', inclui: digitadoSemLookup('2') },
    ],
  },
  {
    tela: 'estabelecimento',
    abre: async (page) => {
      const form = await abre(page, ['01. Cadastros', '01.01. Estabelecimentos'], 'Cad. Estabelecimentos',
                              'frmEstabelecimento');
      await form.locator('[data-name="btnIncluir"]').click();
      await page.waitForFunction(anyEnabled, 'dbeNOME_FANTASIA');
      await form.locator('[data-name="dbeNOME_FANTASIA"]').fill('banca de revistas');
      await form.locator('[data-name="dbeCD_LOGRADOURO"]').fill('1');
      await form.locator('[data-name="dbeNUMERO"]').click();
      await page.waitForFunction(() => document.querySelector('[data-name="dbeENDERECO"]').value === 'TIRADENTES');
      await form.locator('[data-name="dbeNUMERO"]').fill('9');
      return form;
    },
    grades: [
      { aba: 'Atividades Econômicas', nome: 'EstCna', linha: 'COMÉRCIO VAREJISTA DE LIVROS',
        mensagem: 'CNAE 4761-0/01 já consta na lista!',
        inclui: escolhido('frmPesq_CNAE', 'edPesquisa', 'comércio varejista de liv', 'COMÉRCIO VAREJISTA DE LIVROS') },
      { aba: 'Técnicos/Responsáveis', nome: 'EstRes', linha: 'MÁRCIA DOS SANTOS TEIXEIRA',
        mensagem: 'Técnico 2 já consta na lista!',
        inclui: escolhido('frmPesquisa_Simples', 'edConteudo', 'márcia', 'MÁRCIA DOS SANTOS TEIXEIRA') },
    ],
  },
];

test('a code a detail grid already holds is refused as it comes in, naming it, and the save goes through', async () => {
  const page = await entra(browser, server);
  for (const { tela, abre: abreTela, grades } of TELAS) {
    const form = await abreTela(page);
    for (const g of grades) {
      if (g.aba) await form.locator('.tv-tab', { hasText: g.aba }).click();
      const grade = form.locator(`[data-name="dbg${g.nome}"]`);
      const incluir = form.locator(`[data-name="btnIncluir${g.nome}"]`);
      await g.inclui(page, grade, incluir);
      await grade.locator('.tabulator-row', { hasText: g.linha }).waitFor();
      // The same code again: one message, and the grid keeps one row of it.
      await g.inclui(page, grade, incluir);
      await ok(page, g.mensagem);
      await page.waitForFunction(([n, t]) => [...document.querySelectorAll(`[data-name="dbg${n}"] .tabulator-row`)]
        .filter((r) => r.textContent.includes(t)).length === 1, [g.nome, g.linha]);
      assert.equal(await grade.locator('.tabulator-row').count(), 1, `${tela}: ${g.nome}`);
    }
    await form.locator('[data-name="btnSalvar"]').click();
    await ok(page, 'Registro salvo com sucesso!');
    if (tela === 'agenda do dia') {
      await form.locator('[data-name="btnSair"]').click();
      await form.waitFor({ state: 'hidden' });
    }
  }
  await page.close();
});

test('a code box left with the mouse looks its code up at once', async () => {
  const page = await entra(browser, server);
  const form = await abre(page, ['02. Lançamentos', '02.01. Produção Diária'], 'Produção Diária', 'frmProducao');
  await form.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(() => !document.querySelector('[data-name="dbeCD_AGENTE"]').disabled);
  const caixas = [
    { codigo: 'dbeCD_AGENTE', valor: '02', nome: 'dbeAGENTE', texto: 'MARIANA FERNANDES DA SILVA' },
    { codigo: 'dbeCD_PROCEDIMENTO', valor: '3', nome: 'dbePR_DESCRI', texto: 'LICENCIAMENTO SANITÁRIO' },
    { codigo: 'dbeCD_ESTABELECIMENTO', valor: '1', nome: 'dbeNOME_FANTASIA', texto: 'SUPERMERCADO BOM PREÇO' },
  ];
  const qtd = form.locator('[data-name="dbeQTD"]');
  for (const c of caixas) {
    const codigo = form.locator(`[data-name="${c.codigo}"]`);
    // Typed, then a click into another box: no key, no button.
    await codigo.click();
    await codigo.pressSequentially(c.valor);
    await qtd.click();
    await page.waitForFunction(([n, t]) => document.querySelector(`[data-name="${n}"]`).value === t, [c.nome, c.texto]);
  }
  await page.close();
});

// One action, one answer: a code refused as its box is left (by a click on
// "Salvar") is told alone, and the click that left the box does not save.
test('a code refused as its box is left ends the click that left it', async () => {
  const casos = [
    { menu: ['01. Cadastros', '01.05. Tabelas Auxiliares', '01.05.04. Atividades Econômicas (CNAE)'], aba: 'Cad. CNAE',
      form: 'frmCNAE', antes: { dbeCN_CODIGO: '1234567', dbeCN_DESCRI: 'atividade de teste' },
      caixa: 'dbeSG_CODIGO', codigo: '999', mensagem: 'Subgrupo não encontrado!' },
    { menu: ['01. Cadastros', '01.01. Estabelecimentos'], aba: 'Cad. Estabelecimentos',
      form: 'frmEstabelecimento', antes: { dbeNOME_FANTASIA: 'padaria sem rua' },
      caixa: 'dbeCD_LOGRADOURO', codigo: '99999', mensagem: 'Logradouro não encontrado!' },
  ];
  const page = await entra(browser, server);
  for (const c of casos) {
    const form = await abre(page, c.menu, c.aba, c.form);
    await form.locator('[data-name="btnIncluir"]').click();
    await page.waitForFunction(enabled, c.caixa);
    for (const [nome, texto] of Object.entries(c.antes)) {
      await form.locator(`[data-name="${nome}"]`).click();
      await page.keyboard.type(texto);
    }
    await form.locator(`[data-name="${c.caixa}"]`).click();
    await page.keyboard.type(c.codigo);
    await form.locator('[data-name="btnSalvar"]').click();
    await page.getByText(c.mensagem, { exact: true }).waitFor();
    await page.waitForTimeout(800);  // what the click might still bring
    assert.deepEqual(await page.locator('.tv-dialog-text').allTextContents(), [c.mensagem], c.form);
    await page.getByRole('button', { name: 'OK', exact: true }).click();
    // Not saved: still editing, the code cleared.
    await page.locator('.tv-dialog-overlay').waitFor({ state: 'detached' });
    assert.equal(await form.locator('[data-name="btnSalvar"]').isDisabled(), false, c.form);
    assert.equal(await form.locator(`[data-name="${c.caixa}"]`).inputValue(), '', c.form);
    await form.locator('[data-name="btnCancelar"]').click();
    await page.waitForFunction(enabled, 'btnIncluir');
    await page.locator('.tv-tab', { hasText: c.aba }).locator('.tv-tab-close').click();
    await form.waitFor({ state: 'detached' });
  }
  await page.close();
});
