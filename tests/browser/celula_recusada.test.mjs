// An edit the server refuses leaves on the page what the server holds, not
// what was typed: in a cell, here a post forged on its way to name the
// locked CEVS of an exempt activity instead of the row the user typed into;
// in a text box, a tick box and a combo, posts forged to press a button
// greyed out.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, novoEstabelecimento, adicionaAtividade, adicionaLivraria, quieta } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

test('a refused cell edit shows again what the server holds', async () => {
  const page = await entra(rig.browser, rig.server);
  const form = await novoEstabelecimento(page);
  // The bookshop is exempt (its CEVS locked), the drinks shop needs a licence (its CEVS open).
  await adicionaLivraria(page, form);
  await adicionaAtividade(page, form, 'comércio varejista de beb', 'COMÉRCIO VAREJISTA DE BEBIDAS');
  const grade = form.locator('[data-name="dbgEstCna"]');
  await grade.locator('.tabulator-row', { hasText: '4723-7/00' }).waitFor();
  const cevs = (codigo) => grade.locator('.tabulator-row', { hasText: codigo }).locator('.tabulator-cell[tabulator-field="c3"]');
  await quieta(page);
  const isenta = await grade.locator('.tabulator-row').evaluateAll((rs) => rs.findIndex((r) => r.textContent.includes('4761-0/01')));
  assert.ok(isenta >= 0);

  // The CEVS typed into the drinks shop's row goes out naming the bookshop's.
  await page.route('**/_ev', async (route) => {
    const corpo = JSON.parse(route.request().postData());
    if (corpo.event !== 'edit') return route.continue();
    corpo.params.row = isenta;
    return route.continue({ postData: JSON.stringify(corpo) });
  });
  const recusa = page.waitForResponse((r) => r.url().endsWith('/_ev') && r.status() === 422);
  await cevs('4723-7/00').click();
  await cevs('4723-7/00').locator('input').pressSequentially('999999999123123456111');
  await page.keyboard.press('Enter');
  await recusa;
  await quieta(page);
  assert.equal((await cevs('4723-7/00').textContent()).trim(), '', 'the refused text stays in the cell');
  assert.equal((await cevs('4761-0/01').textContent()).trim(), '');
  await page.unroute('**/_ev');

  // Typed again without the forgery, the CEVS is taken.
  await cevs('4723-7/00').click();
  await cevs('4723-7/00').locator('input').pressSequentially('123456789012345678901');
  await page.keyboard.press('Enter');
  await page.waitForFunction((e) => e.textContent === '123456789-012-345678-9-0', await cevs('4723-7/00').elementHandle());
  await page.close();
});

// Each control of a new establishment: how it is changed, and what it shows.
const CONTROLES = [
  {
    caso: 'caixa de texto',
    nome: 'dbeNOME_FANTASIA',
    muda: (c) => c.fill('PADARIA RECUSADA'),
    mostra: (c) => c.inputValue(),
  },
  {
    caso: 'caixa de marcação',
    nome: 'ckMEI',
    muda: (c) => c.locator('input').click(),
    mostra: (c) => c.locator('input').isChecked(),
  },
  {
    caso: 'combo',
    nome: 'cmbTipo',
    muda: (c) => c.locator('select').selectOption({ label: 'PESSOA FÍSICA' }),
    mostra: (c) => c.locator('select').evaluate((s) => s.options[s.selectedIndex]?.text ?? ''),
  },
];

test('a refused change of a text box, a tick box or a combo shows again what the server holds', async () => {
  const page = await entra(rig.browser, rig.server);
  const form = await novoEstabelecimento(page);
  await quieta(page);
  // "Inserir" is greyed out while the new record is edited: a post naming it is refused.
  const incluir = await form.locator('[data-name="btnIncluir"]').getAttribute('data-id');
  assert.ok(incluir);
  const falhas = [];
  for (const c of CONTROLES) {
    const controle = form.locator(`[data-name="${c.nome}"]`);
    const antes = await c.mostra(controle);
    await page.route('**/_ev', async (route) => {
      const corpo = JSON.parse(route.request().postData());
      return route.continue({ postData: JSON.stringify({ ...corpo, component: Number(incluir), event: 'click', params: {} }) });
    });
    const recusa = page.waitForResponse((r) => r.url().endsWith('/_ev') && r.status() === 422);
    await c.muda(controle);
    // "Salvar" takes the change to the server, if nothing took it before.
    await form.locator('[data-name="btnSalvar"]').click();
    await recusa;
    await quieta(page);
    await page.unroute('**/_ev');
    const depois = await c.mostra(controle);
    if (depois !== antes) falhas.push(`${c.caso}: shows ${JSON.stringify(depois)}, the server holds ${JSON.stringify(antes)}`);
  }
  assert.deepEqual(falhas, []);
  await page.close();
});
