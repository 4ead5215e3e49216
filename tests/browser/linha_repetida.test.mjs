// A code typed over a detail row that another row of its grid already holds:
// the refusal puts back what the cell held and the row stays, whether it was
// added in this edit and not yet stored, or stored before; Salvar stores
// every row. A grid that takes repeats (the visit's procedures) keeps the
// code typed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, anyEnabled, quieta, responde, novaVisita, novaBanca, novaAgenda } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

const PESQUISA = { janela: 'frmPesquisa_Simples', cancela: 'btncancel' };
const jaConsta = (titulo) => (codigo) => `${titulo} ${codigo} já consta na lista!`;

// Each screen opened on a new master ready to save, and its grids keyed by a
// code: two codes (typed, as the grid shows them), the lookup "Incluir"
// opens, and the refusal of a repeat (none: the grid takes it).
const TELAS = [
  {
    tela: '03.01',
    abre: (page) => novaVisita(page, { compartilhada: true }),
    grades: [
      { nome: 'VisFin', aba: '.: Dados da Visita :.', codigos: ['3', '4'], lookup: PESQUISA,
        recusa: jaConsta('Finalidade') },
      { nome: 'VisProv', aba: '.: Providências Tomadas :.', codigos: ['1', '2'], lookup: PESQUISA,
        recusa: jaConsta('Providência') },
      { nome: 'VisProd', aba: '.: Relatório da Visita :.', codigos: ['3', '1'], lookup: PESQUISA },
      { nome: 'VisProf', aba: '.: Visita Compartilhada :.', codigos: ['01', '03'], lookup: PESQUISA,
        recusa: () => 'Agente já foi selecionado!' },
    ],
  },
  {
    tela: '01.01',
    abre: novaBanca,
    grades: [
      // Exempt activities: no CEVS asked.
      { nome: 'EstCna', aba: 'Atividades Econômicas', codigos: ['4761-0/01', '4781-4/00'],
        lookup: { janela: 'frmPesq_CNAE', cancela: 'btnCancelar' }, recusa: jaConsta('CNAE') },
      { nome: 'EstRes', aba: 'Técnicos/Responsáveis', codigos: ['3', '4'], lookup: PESQUISA,
        recusa: jaConsta('Técnico') },
    ],
  },
  {
    tela: '03.02',
    abre: novaAgenda,
    grades: [{ nome: 'AgeFin', codigos: ['3', '4'], recusa: jaConsta('Finalidade') }],
  },
];

// The codes the grid shows, row by row.
const codigos = async (page, grade) => {
  await quieta(page);
  return grade.evaluate((g) => [...g.querySelectorAll('.tabulator-row')]
    .map((r) => r.querySelector('.tabulator-cell').textContent.trim()));
};

// The keys of a code: digits only, as its cell's mask takes them.
const teclas = (codigo) => codigo.replace(/\D/g, '');

// Types over the code cell of row `linha` (0-based) as a user does.
const digitaNaLinha = async (page, grade, linha, codigo) => {
  const celula = grade.locator('.tabulator-row').nth(linha).locator('.tabulator-cell').first();
  await celula.click();
  await celula.locator('input').waitFor();
  await page.keyboard.press('Control+A');
  await page.keyboard.type(teclas(codigo));
  await page.keyboard.press('Enter');
};

// "Incluir", its lookup left, the code typed into the new row.
const inclui = async (page, form, g, codigo) => {
  await form.locator(`[data-name="btnIncluir${g.nome}"]`).click();
  if (g.lookup) {
    const janela = page.locator(`[data-name="${g.lookup.janela}"]`).last();
    await janela.locator(`[data-name="${g.lookup.cancela}"]`).click();
    await janela.waitFor({ state: 'hidden' });
  }
  await form.locator(`[data-name="dbg${g.nome}"] input:focus`).waitFor();
  await page.keyboard.type(teclas(codigo));
  await page.keyboard.press('Enter');
};

// Row `linha` typed over with row `de`'s code: refused, the grid is as it
// was; taken, the row holds it.
const repete = async (page, form, g, linha, de) => {
  const grade = form.locator(`[data-name="dbg${g.nome}"]`);
  const antes = await codigos(page, grade);
  await digitaNaLinha(page, grade, linha, antes[de]);
  if (g.recusa) await responde(page, g.recusa(antes[de]));
  const esperado = [...antes];
  if (!g.recusa) esperado[linha] = antes[de];
  assert.deepEqual(await codigos(page, grade), esperado, `${g.nome}: row ${linha + 1} typed over`);
  return esperado;
};

const salva = async (page, form) => {
  await form.locator('[data-name="btnSalvar"]').click();
  await responde(page, 'Registro salvo com sucesso!');
  await quieta(page);
};

const mostra = async (form, g) => {
  if (g.aba) await form.locator('.tv-tab', { hasText: g.aba }).click();
};

// Each screen on a page of its own; every screen that fails is named.
test('a repeated code typed over a detail row is refused and the row kept, new or stored, in every detail grid', async () => {
  const falhas = [];
  for (const t of TELAS) {
    const page = await entra(rig.browser, rig.server);
    try {
      const form = await t.abre(page);
      const grade = (g) => form.locator(`[data-name="dbg${g.nome}"]`);
      // Two rows added in this edit; the second, not yet stored, typed over.
      const novas = {};
      for (const g of t.grades) {
        await mostra(form, g);
        for (const c of g.codigos) await inclui(page, form, g, c);
        assert.deepEqual(await codigos(page, grade(g)), g.codigos, g.nome);
        novas[g.nome] = await repete(page, form, g, 1, 0);
      }
      await salva(page, form);
      for (const g of t.grades) {
        await mostra(form, g);
        assert.deepEqual(await codigos(page, grade(g)), novas[g.nome], `${g.nome} as stored`);
      }
      // The stored rows: the first typed over with the second's code.
      await form.locator('[data-name="btnAlterar"]').click();
      await page.waitForFunction(anyEnabled, 'btnSalvar');
      const alteradas = {};
      for (const g of t.grades) {
        await mostra(form, g);
        alteradas[g.nome] = await repete(page, form, g, 0, 1);
      }
      await salva(page, form);
      for (const g of t.grades) {
        await mostra(form, g);
        assert.deepEqual(await codigos(page, grade(g)), alteradas[g.nome], `${g.nome} as stored after the change`);
      }
    } catch (e) {
      const lido = e.actual === undefined ? '' : ` (read ${JSON.stringify(e.actual)})`;
      falhas.push(`${t.tela}: ${e.message.split('\n')[0]}${lido}`);
    }
    await page.close();
  }
  assert.deepEqual(falhas, []);
});
