// The detail grids show what the server holds, typed into as a user types:
// a code a detail grid refuses leaves its cell empty, and a code a detail
// grid already holds is refused as it comes in (every master-detail screen).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, abre, novaAgenda, novaVisita, novaBanca } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

const ok = async (page, texto) => {
  await page.getByText(texto).waitFor();
  await page.getByRole('button', { name: 'OK' }).click();
};

test('a code the server refuses in a detail grid leaves the cell empty', async () => {
  const page = await entra(rig.browser, rig.server);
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
    abre: novaAgenda,
    grades: [{
      nome: 'AgeFin', linha: 'INSPEÇÃO SANITÁRIA', mensagem: 'Finalidade 1 já consta na lista!',
      inclui: async (page, grade, incluir) => { await incluir.click(); await digitaNaNovaLinha(grade, '1'); },
    }],
  },
  {
    tela: 'registro de visita',
    abre: novaVisita,
    grades: [
      { aba: '.: Dados da Visita :.', nome: 'VisFin', linha: 'INSPEÇÃO SANITÁRIA',
        mensagem: 'Finalidade 1 já consta na lista!', inclui: digitadoSemLookup('1') },
      { aba: '.: Providências Tomadas :.', nome: 'VisProv', linha: 'NOTIFICAÇÃO',
        mensagem: 'Providência 2 já consta na lista!', inclui: digitadoSemLookup('2') },
    ],
  },
  {
    tela: 'estabelecimento',
    abre: novaBanca,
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
  const page = await entra(rig.browser, rig.server);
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
