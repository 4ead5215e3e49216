// Two users change the same record and click Salvar at the same moment:
// the first save is held at its commit and the second's write waits for its
// row, so the two surely meet. The first is saved; the other is told in
// Portuguese that another user changed the record, his edit kept so that a
// second Salvar stores it (a companion of a shared visit is named as the
// other's then); so too on 05.01, whose save writes the user's password
// into his record first. A save that meets a deletion of its record the
// same way is told so too. Never the engine's words, never a box
// announcing an end that does not come.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, entraComo, abre, enabled, reescreve } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER', browsers: 2 });

const SALVO = 'Registro salvo com sucesso!';
const ALTERADO = 'Atenção!!! Este registro foi alterado ou excluído por outro usuário. A operação será cancelada. ' +
  'Consulte o registro novamente e refaça a alteração.';
const TENTATIVAS = 2;

// The one message on the page, read whole, then OK.
const resposta = async (page) => {
  const caixa = page.locator('.tv-dialog-text');
  await caixa.waitFor();
  const textos = await caixa.allTextContents();
  await page.getByRole('button', { name: 'OK', exact: true }).click();
  await page.locator('.tv-dialog-overlay').waitFor({ state: 'detached' });
  assert.equal(textos.length, 1, textos.join(' | '));
  return textos[0].replace(/\s+/g, ' ').trim();
};

const alterar = async (page, form, caixa) => {
  await page.waitForFunction(enabled, 'btnAlterar');
  await form.locator('[data-name="btnAlterar"]').click();
  await page.waitForFunction(enabled, caixa);
};

// One save held at its commit (the next commit that wrote `tabela`), the
// other's Salvar clicked while it holds; the first goes on once the
// second's write of the record waits for it.
const salvamJuntos = async (tabela, primeiro, segundo) => {
  await rig.server.command(`segura-commit ${tabela}`);
  await primeiro.locator('[data-name="btnSalvar"]').click();
  await rig.server.command('espera-commit');
  await segundo.locator('[data-name="btnSalvar"]').click();
  await rig.server.command(`espera UPDATE "${tabela}" SET`);
  await rig.server.command('solta-commit');
};

// A session of the screen's user (mfernandes unless it names one).
const sessao = (browser, tela) => (tela.login ? entraComo(browser, rig.server, tela.login) : entra(browser, rig.server));

// What a session opening the record now reads.
const releitura = async (tela) => {
  const page = await sessao(rig.browsers[0], tela);
  const lido = await tela.lido(await tela.abre(page));
  await page.close();
  return lido;
};

// 01.05.01: MULTA, its description (MULTA and the try's mark).
const providencia = {
  tela: '01.05.01',
  tabela: 'ZQ_TBPROV',
  abre: async (page) => {
    const form = await abre(page, ['01. Cadastros', '01.05. Tabelas Auxiliares', '01.05.01. Providências'],
                            'Cad. Providências', 'frmProvidencias');
    await form.locator('.tv-tab', { hasText: 'Visualizar' }).click();
    await form.locator('[data-name="edNome"]').fill('MULTA');
    await form.locator('[data-name="btnPesquisa"]').click();
    await form.locator('[data-name="dbgLista"]').getByText(/^MULTA( |$)/).dblclick();
    return form;
  },
  edita: async (page, form, marca) => {
    await alterar(page, form, 'dbePV_DESCRI');
    await reescreve(page, form.locator('[data-name="dbePV_DESCRI"]'), `MULTA ${marca}`);
    return `MULTA ${marca}`;
  },
  lido: (form) => form.locator('[data-name="dbePV_DESCRI"]').inputValue(),
};

// 01.01: the hotel, its telephone.
const hotel = {
  tela: '01.01',
  tabela: 'ZQ_ESTABELECIMENTO',
  abre: async (page) => {
    const form = await abre(page, ['01. Cadastros', '01.01. Estabelecimentos'], 'Cad. Estabelecimentos',
                            'frmEstabelecimento');
    await form.locator('.tv-tab', { hasText: 'Visualizar' }).click();
    await form.locator('[data-name="edNome"]').fill('hotel princesa');
    await form.locator('[data-name="btnPesquisa"]').click();
    await form.locator('[data-name="dbgLista"]').getByText('HOTEL PRINCESA DO SUL', { exact: true }).dblclick();
    return form;
  },
  edita: async (page, form, marca) => {
    await alterar(page, form, 'dbeTEL');
    const tel = `5133${marca.replace(/\D/g, '').padStart(6, '0')}`;
    await reescreve(page, form.locator('[data-name="dbeTEL"]'), tel);
    return tel;
  },
  lido: async (form) => (await form.locator('[data-name="dbeTEL"]').inputValue()).replace(/\D/g, ''),
};

// 03.01, found by its number.
const visitas = (page) => abre(page, ['03. Visitas', '03.01. Registro de Visita'], 'Registro Visita', 'frmVisitas');
const visita = async (page, form, numero) => {
  await form.locator('.tv-tab', { hasText: 'Visualizar' }).click();
  await form.locator('[data-name="edNumero"]').fill(String(numero));
  await form.locator('[data-name="btnPesquisa"]').click();
  await form.locator('[data-name="lblRegistro"]', { hasText: '1/1' }).waitFor();
};

// 03.01: visit 1, its report.
const relato = {
  tela: '03.01',
  tabela: 'ZQ_VISITAS',
  abre: async (page) => {
    const form = await visitas(page);
    await visita(page, form, 1);
    return form;
  },
  edita: async (page, form, marca) => {
    await alterar(page, form, 'dbmRELATO');
    await form.locator('.tv-tab', { hasText: '.: Relatório da Visita :.' }).click();
    await form.locator('[data-name="dbmRELATO"]').fill(`Relato ${marca}`);
    return `Relato ${marca}`;
  },
  lido: (form) => form.locator('[data-name="dbmRELATO"]').inputValue(),
};

// 03.01: a visit of one agent made shared, agent 03 its companion (a visit
// of its own each try).
const JOAO = 'JOÃO CARVALHO PEREIRA';
const companheiros = (form) => form.locator('[data-name="dbgVisProf"] .tabulator-row');
const compartilhada = {
  tela: '03.01 compartilhada',
  tabela: 'ZQ_VISITAS',
  abre: visitas,
  escolhe: (page, form, t) => visita(page, form, [4, 5, 6][t - 1]),
  edita: async (page, form) => {
    await alterar(page, form, 'chkCompartilhada');
    await form.locator('[data-name="chkCompartilhada"]').click();
    await form.locator('.tv-tab', { hasText: '.: Visita Compartilhada :.' }).click();
    await form.locator('[data-name="btnIncluirVisProf"]').click();
    const lookup = page.locator('[data-name="frmPesquisa_Simples"]');
    await lookup.locator('[data-name="btncancel"]').click();
    await lookup.waitFor({ state: 'hidden' });
    await form.locator('[data-name="dbgVisProf"] input:focus').waitFor();
    await page.keyboard.type('03');
    await page.keyboard.press('Enter');
    await companheiros(form).filter({ hasText: JOAO }).waitFor();
    return JOAO;
  },
  lido: async (form) => (await companheiros(form).allTextContents()).filter((l) => l.includes(JOAO)).length === 1 && JOAO,
  // Saved again after the other's, the companion is there already (and
  // then the edit is left with Cancelar).
  depois: 'Agente 03 já foi incluído por outro usuário.',
};

// 05.01 as the administrator: asouza's Cargo/Observação. The save writes
// his password into his record before it goes, with his units, rights and
// certificate.
const usuario = {
  tela: '05.01',
  tabela: 'USUARIOS',
  login: 'admin',
  abre: async (page) => {
    const form = await abre(page, ['05. Utilitários', '05.01. Usuários'], 'Cad. Usuários', 'frmUsuarios');
    await form.locator('[data-name="btnPesquisa"]').click();
    await form.locator('[data-name="dbgLista"]').getByText('asouza', { exact: true }).click();
    await page.waitForFunction(() => document.querySelector('[data-name="dbeNOME"]')?.value === 'asouza');
    return form;
  },
  edita: async (page, form, marca) => {
    await alterar(page, form, 'dbeDE_CARGO');
    await reescreve(page, form.locator('[data-name="dbeDE_CARGO"]'), `CARGO ${marca}`);
    return `CARGO ${marca}`;
  },
  lido: (form) => form.locator('[data-name="dbeDE_CARGO"]').inputValue(),
};

// Both sessions save `tela`'s record at once, `TENTATIVAS` times, each
// session's save held once.
const disputa = async (paginas, tela, vistos) => {
  const forms = [];
  for (const page of paginas) forms.push(await tela.abre(page));
  for (let t = 1; t <= TENTATIVAS; t++) {
    if (tela.escolhe) for (const [i, page] of paginas.entries()) await tela.escolhe(page, forms[i], t);
    const valores = [];
    for (const [i, page] of paginas.entries()) valores.push(await tela.edita(page, forms[i], `${t} ${'AB'[i]}`));
    // Each user's save is held once.
    const [p, s] = t % 2 ? [0, 1] : [1, 0];
    await salvamJuntos(tela.tabela, forms[p], forms[s]);
    const textos = await Promise.all(paginas.map(resposta));
    vistos.push(`${tela.tela} ${t}: ${textos.join(' / ')}`);
    assert.equal(textos[p], SALVO, vistos.at(-1));
    assert.equal(textos[s], ALTERADO, vistos.at(-1));
    // His edit stays on the screen, and a second Salvar stores it: a new
    // session reads it (a shared visit's companion is refused as the
    // other's instead, and the edit left).
    assert.equal(await tela.lido(forms[s]), valores[s], vistos.at(-1));
    assert.equal(await forms[s].locator('[data-name="btnSalvar"]').isDisabled(), false, vistos.at(-1));
    await forms[s].locator('[data-name="btnSalvar"]').click();
    assert.equal(await resposta(paginas[s]), tela.depois ?? SALVO, vistos.at(-1));
    if (tela.depois) await forms[s].locator('[data-name="btnCancelar"]').click();
    else assert.equal(await releitura(tela), valores[s], vistos.at(-1));
  }
};

test('two users saving the same record at once: one saved, the other told in Portuguese with the edit kept', async () => {
  const paginas = [await entra(rig.browsers[0], rig.server), await entra(rig.browsers[1], rig.server)];
  const vistos = [];
  for (const tela of [providencia, relato, hotel, compartilhada]) await disputa(paginas, tela, vistos);
  console.log(vistos.join('\n'));
  for (const page of paginas) await page.close();
});

test('two administrators saving one user at once (05.01): the loser\'s second Salvar stores his edit', async () => {
  const paginas = [await sessao(rig.browsers[0], usuario), await sessao(rig.browsers[1], usuario)];
  const vistos = [];
  await disputa(paginas, usuario, vistos);
  console.log(vistos.join('\n'));
  for (const page of paginas) await page.close();
});

// 01.05.01, from the menu.
const providencias = (page) =>
  abre(page, ['01. Cadastros', '01.05. Tabelas Auxiliares', '01.05.01. Providências'], 'Cad. Providências',
       'frmProvidencias');

test('a save that meets a deletion of its record at the same moment is told in Portuguese, the edit kept', async () => {
  const [a, b] = [await entra(rig.browsers[0], rig.server), await entra(rig.browsers[1], rig.server)];
  // A measure no visit names, so that it can go: A adds it, then edits it.
  const formA = await providencias(a);
  await formA.locator('[data-name="btnIncluir"]').click();
  await a.waitForFunction(enabled, 'dbePV_DESCRI');
  await formA.locator('[data-name="dbePV_DESCRI"]').fill('recolhimento de alvará');
  await formA.locator('[data-name="btnSalvar"]').click();
  assert.equal(await resposta(a), SALVO);
  await alterar(a, formA, 'dbePV_DESCRI');
  await reescreve(a, formA.locator('[data-name="dbePV_DESCRI"]'), 'RECOLHIMENTO DO ALVARÁ');

  // B deletes it, his commit held; A's save waits for the row; B's goes on.
  const formB = await providencias(b);
  await formB.locator('.tv-tab', { hasText: 'Visualizar' }).click();
  await formB.locator('[data-name="edNome"]').fill('recolhimento');
  await formB.locator('[data-name="btnPesquisa"]').click();
  const linhaB = formB.locator('[data-name="dbgLista"]').getByText('RECOLHIMENTO DE ALVARÁ', { exact: true });
  await linhaB.click();
  await formB.locator('[data-name="btnExcluir"]').click();
  await b.getByText('RECOLHIMENTO DE ALVARÁ ?', { exact: false }).waitFor();
  await rig.server.command('segura-commit');
  await b.getByRole('button', { name: 'Sim' }).click();
  await rig.server.command('espera-commit');
  await formA.locator('[data-name="btnSalvar"]').click();
  await rig.server.command('espera UPDATE "ZQ_TBPROV" SET');
  await rig.server.command('solta-commit');

  assert.equal(await resposta(a), ALTERADO);
  await linhaB.waitFor({ state: 'detached' });
  assert.equal(await b.locator('.tv-dialog-text').count(), 0);
  // His edit stays on the screen, Salvar and Cancelar still his.
  assert.equal(await formA.locator('[data-name="dbePV_DESCRI"]').inputValue(), 'RECOLHIMENTO DO ALVARÁ');
  assert.equal(await formA.locator('[data-name="btnSalvar"]').isDisabled(), false);
  assert.equal(await formA.locator('[data-name="btnCancelar"]').isDisabled(), false);
  await a.close();
  await b.close();
});
