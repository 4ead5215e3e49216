// Screens as a clerk meets them at 1366×768, with the mouse: the documents'
// tick box, the company lookup's messages, the pickers' groups, the report
// dialog's address group, the attachment's note, the day schedule's purposes,
// the user and profile windows, the toolbar of a user with fewer rights, and
// list grids that fill their window with columns sized to what they hold.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, testRig } from './harness.mjs';
import { entraComo, TELA, enabled, quieta } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

const menu = async (page, caminho) => {
  for (const m of caminho) await page.getByRole('menuitem', { name: m }).first().click();
};
const caixa = (loc) => loc.evaluate((e) => { const r = e.getBoundingClientRect(); return { l: r.left, t: r.top, r: r.right, b: r.bottom }; });
// The messages shown now, in order.
const mensagens = (page) => page.locator('.tv-dialog-text').allTextContents();
const dentro = (a, b) => a.l >= b.l - 1 && a.t >= b.t - 1 && a.r <= b.r + 1 && a.b <= b.b + 1;

async function estabelecimentos(page) {
  await menu(page, ['01. Cadastros', '01.01. Estabelecimentos']);
  const form = page.locator('[data-name="frmEstabelecimento"]');
  await form.waitFor();
  return form;
}

async function pesquisaTodos(form) {
  await form.locator('[data-name="btnPesquisa"]').click();
  await form.locator('[data-name="dbgLista"] .tabulator-row').first().waitFor();
}

test('the documents\' "Ficha Cadastral" box lies in its group and ticks with a click', async () => {
  const page = await entraComo(rig.browser, rig.server, 'admin', TELA);
  const form = await estabelecimentos(page);
  await pesquisaTodos(form);
  await form.locator('[data-name="dbgLista"] .tabulator-row').first().click();
  await form.locator('[data-name="btnDocumentos"]').click();
  const docs = page.locator('[data-name="frmDocumentos"]');
  const ficha = docs.locator('[data-name="chkFichaCad"]');
  const antes = await ficha.locator('input').isChecked();
  await ficha.click();
  assert.equal(await ficha.locator('input').isChecked(), !antes);
  assert.ok(dentro(await caixa(ficha), await caixa(docs.locator('[data-name="grpPadrao"]'))));
  await ficha.click();
  assert.equal(await ficha.locator('input').isChecked(), antes);
  await docs.locator('[data-name="btnCancelar"]').click();
  await docs.waitFor({ state: 'hidden' });
  await page.close();
});

test('the company lookup shows every box, and one message for an invalid CNPJ', async () => {
  const page = await entraComo(rig.browser, rig.server, 'admin', TELA);
  const form = await estabelecimentos(page);
  await form.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(enabled, 'dbeNOME_FANTASIA');
  await form.locator('[data-name="btnBuscaSERPRO"]').click();
  const busca = page.locator('[data-name="frmEstabelecimento_Importar_Novo"]');
  await busca.waitFor();
  // "CNAE Principal" above the button bar, where a click reaches it.
  await busca.locator('[data-name="edCNAE"]').click();
  const cnae = await caixa(busca.locator('[data-name="edCNAE"]'));
  assert.ok(cnae.b <= (await caixa(busca.locator('[data-name="pnBotoes"]'))).t);

  await busca.locator('[data-name="edCNPJ"]').fill('11.222.333/0001-82');
  await busca.locator('[data-name="btnPesquisar"]').click();
  await page.getByText('CNPJ Inválido!').waitFor();
  assert.deepEqual(await mensagens(page), ['CNPJ Inválido!']);
  await page.getByRole('button', { name: 'OK' }).click();
  await page.locator('.tv-dialog-overlay').waitFor({ state: 'detached' });
  // Leaving for "Cancelar" says nothing more.
  await busca.locator('[data-name="btnCancelar"]').click();
  await busca.waitFor({ state: 'hidden' });
  await quieta(page);
  assert.deepEqual(await mensagens(page), []);
  await form.locator('[data-name="btnCancelar"]').click();
  await page.close();
});

test('with the company lookup off its button is not offered', async () => {
  const semCnpj = await startServer(process.env.TOLV_PORTAL_TEST_SERVER, { env: { TOLV_SEM_CNPJ: '1' } });
  try {
    const page = await entraComo(rig.browser, semCnpj, 'admin', TELA);
    const form = await estabelecimentos(page);
    await form.locator('[data-name="btnIncluir"]').click();
    await page.waitForFunction(enabled, 'dbeNOME_FANTASIA');
    await form.locator('[data-name="dbeNOME_FANTASIA"]').click();
    assert.equal(await form.locator('[data-name="btnBuscaSERPRO"]').isVisible(), false);
    await form.locator('[data-name="btnCancelar"]').click();
    await page.close();
  } finally {
    await semCnpj.stop();
  }
});

test('the pickers show their groups below the title bar and their options whole', async () => {
  const page = await entraComo(rig.browser, rig.server, 'admin', TELA);
  const form = await estabelecimentos(page);
  await form.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(enabled, 'dbeNOME_FANTASIA');
  await form.locator('.tv-tab', { hasText: 'Atividades Econômicas' }).click();
  await form.locator('[data-name="btnIncluirEstCna"]').click();
  const cnae = page.locator('[data-name="frmPesq_CNAE"]');
  await cnae.waitFor();
  const titulo = await caixa(cnae.locator(':scope > .tv-window-caption'));
  for (const g of ['grpConteudo', 'grpOpcoes']) {
    const grupo = cnae.locator(`[data-name="${g}"]`);
    const legenda = await caixa(grupo.locator(':scope > legend'));
    assert.ok(legenda.t >= titulo.b, `${g}: caption under the title bar`);
    for (const c of await grupo.locator('.tv-c:visible').all()) assert.ok(dentro(await caixa(c), await caixa(grupo)), g);
  }
  await cnae.locator('[data-name="edPesquisa"]').click();
  await cnae.locator('[data-name="edPesquisa"]').fill('comércio varejista de liv');
  await cnae.locator('[data-name="btnPesquisa"]').click();
  await cnae.locator('[data-name="dbgLista"]').getByText('COMÉRCIO VAREJISTA DE LIVROS').waitFor();
  await cnae.locator('[data-name="btnCancelar"]').click();
  await cnae.waitFor({ state: 'hidden' });

  // The generic lookup: its option "Começando com" shows whole beside the arrow.
  await form.locator('.tv-tab', { hasText: 'Técnicos/Responsáveis' }).click();
  await form.locator('[data-name="btnIncluirEstRes"]').click();
  const lookup = page.locator('[data-name="frmPesquisa_Simples"]');
  const opcao = lookup.locator('[data-name="cmbOpcao"] select');
  await opcao.selectOption({ label: 'Começando com' });
  const cabe = await opcao.evaluate((s) => {
    const st = getComputedStyle(s);
    const ctx = document.createElement('canvas').getContext('2d');
    ctx.font = `${st.fontWeight} ${st.fontSize} ${st.fontFamily}`;
    return ctx.measureText(s.options[s.selectedIndex].textContent).width <= s.clientWidth - parseFloat(st.paddingLeft) - parseFloat(st.paddingRight) - 16;
  });
  assert.ok(cabe, '"Começando com" is cut');
  await lookup.locator('[data-name="btncancel"]').click();
  await form.locator('[data-name="btnCancelar"]').click();
  await page.close();
});

test('the report dialog\'s address, the attachment\'s note and the day\'s purposes fit their windows', async () => {
  const page = await entraComo(rig.browser, rig.server, 'admin', TELA);
  await menu(page, ['04. Relatórios', '04.01. Estabelecimentos']);
  const rel = page.locator('[data-name="frmRel_Estabelecimentos"]');
  const grupo = await caixa(rel.locator('[data-name="grpEndereco"]'));
  for (const nome of ['edLogradouro', 'edNomeLogradouro', 'edBairro', 'edNomeBairro']) {
    assert.ok(dentro(await caixa(rel.locator(`[data-name="${nome}"]`)), grupo), nome);
  }
  await rel.locator('[data-name="edBairro"]').click();
  await rel.locator('[data-name="edBairro"]').fill('00001');
  await rel.locator('[data-name="btnSair"]').click();
  await rel.waitFor({ state: 'hidden' });

  const form = await estabelecimentos(page);
  await form.locator('[data-name="edNome"]').fill('hotel');
  await pesquisaTodos(form);
  await form.locator('[data-name="dbgLista"] .tabulator-row').first().click();
  await form.locator('[data-name="btnAnexos"]').click();
  const anexos = page.locator('[data-name="frmAnexos_Estabelecimento"]');
  await anexos.locator('[data-name="btnIncluir"]').click();
  const anexo = page.locator('[data-name="frmAnexar_Documento"]');
  const memo = anexo.locator('[data-name="mmObservacao"]');
  await memo.click();
  await memo.fill('Cópia autenticada');
  assert.ok(dentro(await caixa(memo), await caixa(anexo.locator('[data-name="grpDetalhes"]'))));
  await anexo.locator('[data-name="btnCancelar"]').click();
  await anexo.waitFor({ state: 'hidden' });
  await anexos.locator('[data-name="btnFechar"]').click();
  await anexos.waitFor({ state: 'hidden' });

  await menu(page, ['03. Visitas', '03.02. Agendamento']);
  const agenda = page.locator('[data-name="frmAgenda_Visitas"]');
  await agenda.locator('[data-name="btnCalendario"]').click();
  await agenda.locator('.ec-day.ec-today .ec-day-head').click();
  const dia = page.locator('[data-name="frmVisitas_Agendadas"]');
  await dia.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(enabled, 'dbeCD_AGENTE');
  const grade = dia.locator('[data-name="dbgAgeFin"]');
  assert.ok(dentro(await caixa(grade), await caixa(dia.locator(':scope > .tv-form-body'))));
  assert.ok(dentro(await caixa(grade), await caixa(dia.locator('[data-name="pnDetalhes"]'))));
  await dia.locator('[data-name="btnCancelar"]').click();
  await page.close();
});

test('the users window: Login beside Mostrar, the list\'s pager in sight, captions whole', async () => {
  const page = await entraComo(rig.browser, rig.server, 'admin', TELA);
  await menu(page, ['05. Utilitários', '05.01. Usuários']);
  const form = page.locator('[data-name="frmUsuarios"]');
  await form.locator('[data-name="edNome"]').click();
  await form.locator('[data-name="edNome"]').fill('a');
  await form.locator('[data-name="cbFiltro"] :is(select, input):visible').click();
  await form.locator('[data-name="btnPesquisa"]').click();
  const lista = form.locator('[data-name="dbgLista"]');
  await lista.getByText('asouza', { exact: true }).click();
  const pager = await caixa(lista.locator('.tabulator-footer'));
  assert.ok(dentro(pager, await caixa(form.locator('[data-name="tsVisualizar"]'))), 'pager out of sight');
  await form.locator('[data-name="btnAlterar"]').click();
  await page.waitForFunction(enabled, 'btnSalvar');
  const publicar = form.locator('[data-name="chPERMITE_PUBLICAR_REL"]');
  const texto = await publicar.locator('span').evaluate((s) => {
    const r = document.createRange();
    r.selectNodeContents(s);
    const t = r.getBoundingClientRect();
    const p = s.closest('[data-name="pnSenha"]').getBoundingClientRect();
    return t.right <= p.right && t.bottom <= p.bottom;
  });
  assert.ok(texto, '"Habilitar publicação..." is cut');
  await form.locator('[data-name="btnCancelar"]').click();
  await page.close();
});

test('the profiles window: every option listed, Todas and Nenhuma at hand, the colour shown', async () => {
  const page = await entraComo(rig.browser, rig.server, 'admin', TELA);
  await menu(page, ['05. Utilitários', '05.02. Perfis de Usuários']);
  const form = page.locator('[data-name="frmPerfis"]');
  await form.locator('[data-name="btnPesquisa"]').click();
  await form.locator('[data-name="dbgLista"]').getByText('FISCAIS SANITÁRIOS', { exact: true }).click();
  await form.locator('[data-name="btnAlterar"]').click();
  await page.waitForFunction(enabled, 'btnSalvar');
  const grade = form.locator('[data-name="dbgPermissoes"]');
  await grade.locator('.tabulator-row').first().waitFor();
  // Every option in one list, no pager, the grid inside its page.
  assert.ok(await grade.locator('.tabulator-row').count() >= 8);
  assert.equal(await grade.locator('.tabulator-paginator').count(), 0);
  assert.ok(dentro(await caixa(grade), await caixa(form.locator('[data-name="tsPermissoes"]'))));
  const cadastro = grade.locator('.tabulator-row', { hasText: '01.01. Estabelecimentos' });
  assert.equal(await cadastro.locator('.tv-tick').count(), 4);
  await form.locator('[data-name="btnTodasAcoes"]').click();
  await cadastro.locator('.tv-tick-on').nth(3).waitFor();
  await form.locator('[data-name="btnNenhumaAcao"]').click();
  await cadastro.locator('.tv-tick-on').first().waitFor({ state: 'detached' });
  // A report shows no insert, change or delete ticks.
  const relatorio = grade.locator('.tabulator-row', { hasText: '04.01. Estabelecimentos' });
  // Reached by scrolling the list.
  await grade.locator('.tabulator-tableholder').hover();
  for (let i = 0; i < 20 && !(await relatorio.isVisible()); i++) await page.mouse.wheel(0, 100);
  assert.equal(await relatorio.locator('.tv-tick').count(), 1);
  // The colour box shows the colour, not its name (drawn in the fill colour).
  const cor = await form.locator('[data-name="dbeCOR_GRID"]').evaluate((e) => {
    const s = getComputedStyle(e);
    return { fundo: s.backgroundColor, texto: s.webkitTextFillColor };
  });
  assert.equal(cor.fundo, 'rgb(192, 220, 192)');
  assert.equal(cor.texto, 'rgba(0, 0, 0, 0)');
  await form.locator('[data-name="btnCancelar"]').click();
  await page.close();
});

test('a user without the delete right finds the toolbar\'s buttons side by side', async () => {
  const page = await entraComo(rig.browser, rig.server, 'jcarvalho', TELA);
  const form = await estabelecimentos(page);
  assert.equal(await form.locator('[data-name="btnUnificar"]').isVisible(), false);
  const botoes = await form.locator('[data-name="UniPanel1"] .tv-button:visible').evaluateAll((bs) =>
    bs.map((b) => b.getBoundingClientRect()).sort((a, b) => a.left - b.left).map((r) => ({ l: r.left, r: r.right })));
  assert.ok(botoes.length >= 5);
  for (let i = 1; i < botoes.length; i++) assert.ok(botoes[i].l - botoes[i - 1].r <= 4, `gap before button ${i}`);
  await page.close();
});

test('list grids fill their window: as many rows a page as fit, the pager in sight, on every resize', async () => {
  const page = await entraComo(rig.browser, rig.server, 'admin', TELA);
  const form = await estabelecimentos(page);
  await pesquisaTodos(form);
  const lista = form.locator('[data-name="dbgLista"]');
  const medida = () => lista.evaluate((g) => {
    const holder = g.querySelector('.tabulator-tableholder');
    const rows = g.querySelectorAll('.tabulator-row').length;
    const foot = g.querySelector('.tabulator-footer').getBoundingClientRect();
    return { rows, cabe: holder.scrollHeight <= holder.clientHeight + 1, pager: foot.bottom <= g.getBoundingClientRect().bottom + 1 && foot.bottom <= innerHeight };
  });
  let m = await medida();
  assert.ok(m.rows >= 14, `${m.rows} rows a page`);
  assert.ok(m.cabe && m.pager, JSON.stringify(m));
  await page.setViewportSize({ width: 1366, height: 600 });
  await page.waitForFunction((n) => document.querySelectorAll('[data-name="frmEstabelecimento"] [data-name="dbgLista"] .tabulator-row').length < n, m.rows);
  m = await medida();
  assert.ok(m.cabe && m.pager, JSON.stringify(m));
  await page.setViewportSize(TELA);

  // Columns by what they hold: the name takes the room; the flags are ticks, titled once each.
  const titulos = await lista.locator('.tabulator-col-title').allTextContents();
  assert.equal(new Set(titulos).size, titulos.length, titulos.join('|'));
  const largura = async (t) => (await caixa(lista.locator('.tabulator-col', { hasText: t }).first())).r -
    (await caixa(lista.locator('.tabulator-col', { hasText: t }).first())).l;
  assert.ok(await largura('Nome/Nome Fantasia') > 1.5 * await largura('Matrícula'));
  const linha = lista.locator('.tabulator-row').first();
  assert.equal(await linha.locator('.tv-tick').count(), 3);
  assert.doesNotMatch(await linha.textContent(), /(^|\s)S(\s|$)/);

  // Técnicos too.
  await menu(page, ['01. Cadastros', '01.03. Técnicos e Responsáveis']);
  const tecnicos = page.locator('[data-name="frmResponsaveis"]');
  await tecnicos.locator('[data-name="btnPesquisa"]').click();
  await tecnicos.locator('[data-name="dbgLista"] .tabulator-row').first().waitFor();
  const n = await tecnicos.locator('[data-name="dbgLista"]').evaluate((g) => {
    const rows = g.querySelectorAll('.tabulator-row').length;
    const h = g.querySelector('.tabulator-tableholder');
    return { rows, cabe: h.scrollHeight <= h.clientHeight + 1 };
  });
  assert.ok(n.cabe, 'rows past the grid');
  await page.close();
});
