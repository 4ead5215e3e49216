// Visits in a real browser, each screen opened from its menu entry: the
// calendar counts a day, the day's schedule adds an entry there and its
// purposes typed into the grid (judged as each cell is left), the visit
// control launches its visit, the visit is saved with a procedure and the
// entry shows recorded, the visit record prints the receipt into the
// preview, lists its uploaded photo as a picture, and the procedure is
// among the day's production.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, abre, enabled, quieta } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

// For page.waitForFunction: some control of that name (a modal copy of a
// form repeats its names) is enabled.
const anyEnabled = (name) => [...document.querySelectorAll(`[data-name="${name}"]`)].some((e) => !e.disabled);

const ok = async (page, texto) => {
  await page.getByText(texto).waitFor();
  await page.getByRole('button', { name: 'OK' }).click();
};

test('calendar, day schedule, visit control, visit record and receipt', async () => {
  const page = await entra(rig.browser, rig.server);
  const agenda = await abre(page, ['03. Visitas', '03.02. Agendamento'], 'Agendamentos Visitas', 'frmAgenda_Visitas');
  await agenda.locator('[data-name="btnCalendario"]').click();
  const hoje = agenda.locator('.ec-day.ec-today');
  await agenda.locator('.ec-event').first().waitFor();
  // The title of the event drawn over today's cell.
  const noDia = () => {
    const r = document.querySelector('.ec-day.ec-today').getBoundingClientRect();
    for (const e of document.querySelectorAll('.ec-event')) {
      const b = e.getBoundingClientRect();
      const x = b.left + b.width / 2, y = b.top + b.height / 2;
      if (x > r.left && x < r.right && y > r.top && y < r.bottom) return e.textContent.trim();
    }
    return null;
  };
  const deHoje = () => page.evaluate(noDia);
  const antes = await deHoje();
  assert.match(antes, /^(Nenhum|1 Visita|\d+ Visitas)$/);
  const conta = (t) => (t === 'Nenhum' ? 0 : parseInt(t, 10));

  // The day's schedule, modal: a new entry for agent 01 at establishment 138.
  await hoje.locator('.ec-day-head').click();
  const dia = page.locator('[data-name="frmVisitas_Agendadas"]');
  await dia.waitFor();
  await dia.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(anyEnabled, 'dbeCD_AGENTE');
  await dia.locator('[data-name="dbeCD_ESTABELECIMENTO"]').fill('138');
  await dia.locator('[data-name="dbeCD_AGENTE"]').fill('01');
  await dia.locator('[data-name="btnSalvar"]').click();
  await ok(page, 'Registro salvo com sucesso!');

  // Its purposes: "Incluir" opens the new row's code for typing; Enter and
  // Tab both have the code judged as the cell is left.
  await dia.locator('[data-name="btnAlterar"]').click();
  await page.waitForFunction(anyEnabled, 'btnIncluirAgeFin');
  const finalidades = dia.locator('[data-name="dbgAgeFin"]');
  const atual = finalidades.locator('.tabulator-row.tv-current .tabulator-cell').first();
  const sozinha = async (texto) => {
    await page.getByText(texto, { exact: true }).waitFor();
    await quieta(page);  // what else the same action might bring has come
    assert.deepEqual(await page.locator('.tv-dialog-text').allTextContents(), [texto]);
    await page.getByRole('button', { name: 'OK', exact: true }).click();
  };
  const casos = [
    { tecla: 'Enter', codigo: '1', descricao: 'INSPEÇÃO SANITÁRIA' },
    { tecla: 'Tab', codigo: '2', descricao: 'LIBERAÇÃO DE ALVARÁ' },
    { tecla: 'Enter', codigo: '99' },
    { tecla: 'Tab', codigo: '98' },
  ];
  for (const [n, c] of casos.entries()) {
    if (n <= 2) await dia.locator('[data-name="btnIncluirAgeFin"]').click();
    else await atual.click();
    await finalidades.locator('input:focus').waitFor();
    await page.keyboard.type(c.codigo);
    await page.keyboard.press(c.tecla);
    if (c.descricao) {
      const feita = finalidades.locator('.tabulator-row', { hasText: c.descricao });
      await feita.waitFor();
      assert.equal((await feita.locator('.tabulator-cell').first().textContent()).trim(), c.codigo, c.tecla);
    } else {
      await sozinha('Código da finalidade não encontrado!');
      assert.equal((await atual.textContent()).trim(), '', c.tecla);
    }
  }
  // The row left without a code: the save names its column as the grid does.
  await dia.locator('[data-name="btnSalvar"]').click();
  await sozinha("O campo 'Finalidade' deve ser preenchido!");
  await dia.locator('[data-name="btnExcluirAgeFin"]').click();
  await dia.locator('[data-name="btnSalvar"]').click();
  await ok(page, 'Registro salvo com sucesso!');
  for (const c of casos.slice(0, 2)) await finalidades.getByText(c.descricao, { exact: true }).waitFor();
  await dia.locator('[data-name="btnSair"]').click();
  await dia.waitFor({ state: 'hidden' });
  // The calendar draws the day again with its new count.
  await page.waitForFunction(`((t) => t !== null && t !== ${JSON.stringify(antes)})((${noDia})())`);
  assert.equal(conta(await deHoje()), conta(antes) + 1);

  // The control lists it pending; its visit is launched and saved.
  const controle = await abre(page, ['03. Visitas', '03.03. Controle de Visitas Agendadas'],
                              'Controle Visitas Agendadas', 'frmControle_Visitas');
  await controle.locator('[data-name="edAgente"]').fill('01');
  await controle.locator('[data-name="cbLancado"] select').selectOption({ label: 'Não' });
  await controle.locator('[data-name="btnPesquisa"]').click();
  const lista = controle.locator('[data-name="dbgLista"]');
  await lista.getByText('DISTRIBUIDORA DE BEBIDAS POPULAR').first().click();
  await controle.locator('[data-name="btnLancar"]').click();
  const visita = page.locator('[data-name="frmVisitas"]').last();
  await page.waitForFunction(anyEnabled, 'dbmRELATO');
  assert.equal(await visita.locator('[data-name="dbeCD_AGENTE"]').last().inputValue(), '01');
  await visita.getByRole('tab', { name: '.: Relatório da Visita :.' }).click();
  await visita.locator('[data-name="dbmRELATO"]').fill('Estabelecimento em ordem.');
  // A procedure picked in the lookup: a production entry of the visit.
  await visita.locator('[data-name="btnIncluirVisProd"]').click();
  const lookup = page.locator('[data-name="frmPesquisa_Simples"]');
  await lookup.locator('[data-name="edConteudo"]').fill('inspeção');
  await lookup.locator('[data-name="btnPesquisa"]').click();
  await lookup.locator('[data-name="dbgLista"]').getByText('INSPEÇÃO SANITÁRIA', { exact: true }).dblclick();
  await lookup.waitFor({ state: 'hidden' });
  await visita.locator('[data-name="dbgVisProd"]').getByText('INSPEÇÃO SANITÁRIA', { exact: true }).waitFor();
  await visita.locator('[data-name="btnSalvar"]').click();
  await ok(page, 'Registro salvo com sucesso!');
  await page.locator('[data-name="frmVisitas"]').waitFor({ state: 'detached' });
  // Recorded now: no longer among the pending entries of agent 01 today.
  await lista.getByText('DISTRIBUIDORA DE BEBIDAS POPULAR').first().waitFor({ state: 'detached' });

  // The visit record lists today's visit and prints its receipt.
  const registro = await abre(page, ['03. Visitas', '03.01. Registro de Visita'], 'Registro Visita', 'frmVisitas');
  await registro.locator('[data-name="btnPesquisa"]').click();
  await registro.locator('[data-name="dbgLista"]').getByText('DISTRIBUIDORA DE BEBIDAS POPULAR').first().click();
  await registro.locator('[data-name="btnImprimir"]').click();
  const frame = page.locator('[data-name="fmeRelatorio"]');
  await frame.waitFor();
  const src = await frame.getAttribute('src');
  assert.match(src, /\/Listagem_Visitas_\d{6}\.\d{3}\.pdf/);
  const pdf = await page.request.get(rig.server.url + src.replace(/#.*$/, ''));
  assert.equal(pdf.status(), 200);
  assert.equal((await pdf.body()).subarray(0, 5).toString(), '%PDF-');
  const previa = page.locator('[data-name="frmImpressao"]');
  await previa.locator('[data-name="btnSair"]').click();
  await previa.waitFor({ state: 'hidden' });

  // A photo of the visit, uploaded on its photo page and kept on the way back.
  await registro.locator('[data-name="btnAnexar"]').click();
  await registro.getByText('Imagens Anexadas à Visita').waitFor();
  const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');
  await registro.locator('[data-name="btnAdicionarImagem"] input[type=file]')
    .setInputFiles({ name: 'fachada.png', mimeType: 'image/png', buffer: png });
  await page.waitForFunction(() => /^data:image\/png/.test(document.querySelector('[data-name="imgFoto"] img')?.src || ''));
  // The photo list shows the picture itself, served to this session only.
  const miniatura = async () => {
    await page.waitForFunction(() => document.querySelector('[data-name="dbgFotos"] .tv-grid-picture img')?.naturalWidth > 0);
    const url = await registro.locator('[data-name="dbgFotos"] .tv-grid-picture img').first().getAttribute('src');
    const foto = await page.request.get(rig.server.url + url);
    assert.equal(foto.status(), 200);
    assert.deepEqual(await foto.body(), png);
  };
  await miniatura();
  await registro.locator('[data-name="btnVoltarVisitas"]').click();
  await registro.locator('[data-name="dbgLista"]').waitFor();
  await page.waitForFunction(enabled, 'btnAnexar');
  // Stored and read back, it is shown again.
  await registro.locator('[data-name="btnAnexar"]').click();
  await miniatura();
  await registro.locator('[data-name="btnVoltarVisitas"]').click();
  await registro.locator('[data-name="dbgLista"]').waitFor();
  await page.waitForFunction(enabled, 'btnAnexar');

  // The visit's procedure is among today's production, with its visit.
  const producao = await abre(page, ['02. Lançamentos', '02.01. Produção Diária'], 'Produção Diária', 'frmProducao');
  await producao.locator('[data-name="btnPesquisa"]').click();
  const linhas = producao.locator('[data-name="dbgLista"] .tabulator-row', { hasText: 'DISTRIBUIDORA DE BEBIDAS POPULAR' });
  await linhas.filter({ hasText: 'INSPEÇÃO SANITÁRIA' }).first().dblclick();
  await producao.locator('[data-name="dbeCD_VISITA"]').waitFor();
  assert.match(await producao.locator('[data-name="dbeCD_VISITA"]').inputValue(), /^[1-9]\d*$/);
  await page.close();
});
