// A code already taken, typed as a registry's key: Salvar names the code in
// Portuguese and the edit stays; the engine's words go to the server's log
// only. The same when two users insert the same new code, the second saving
// after the first.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, abre, enabled } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER', browsers: 2 });

const CADASTROS = ['01. Cadastros', '01.05. Tabelas Auxiliares'];
const REGISTROS = {
  providencias: { menu: [...CADASTROS, '01.05.01. Providências'], aba: 'Cad. Providências', nome: 'frmProvidencias',
                  codigo: 'dbePV_CODIGO', descricao: 'dbePV_DESCRI' },
  origens: { menu: [...CADASTROS, '01.05.02. Origens das Visitas'], aba: 'Cad. Origem Visitas', nome: 'frmOrigem',
             codigo: 'dbeOR_CODIGO', descricao: 'dbeOR_DESCRI' },
  finalidades: { menu: [...CADASTROS, '01.05.03. Finalidades das Visitas'], aba: 'Cad. Finalidades Visitas',
                 nome: 'frmFinalidade', codigo: 'dbeFI_CODIGO', descricao: 'dbeFI_DESCRI' },
  agentes: { menu: ['01. Cadastros', '01.02. Agentes'], aba: 'Cad. Agentes', nome: 'frmAgentes',
             codigo: 'dbeCD_AGENTE', descricao: 'dbeNOME' },
  cnae: { menu: [...CADASTROS, '01.05.04. Atividades Econômicas (CNAE)'], aba: 'Cad. CNAE', nome: 'frmCNAE',
          codigo: 'dbeCN_CODIGO', descricao: 'dbeCN_DESCRI' },
};

// The one message on the page, read whole, then OK.
const mensagem = async (page) => {
  const caixa = page.locator('.tv-dialog-text');
  await caixa.waitFor();
  const textos = await caixa.allTextContents();
  await page.getByRole('button', { name: 'OK', exact: true }).click();
  await page.locator('.tv-dialog-overlay').waitFor({ state: 'detached' });
  assert.equal(textos.length, 1, textos.join(' | '));
  return textos[0].replace(/\s+/g, ' ').trim();
};

// Inserir, the code typed key by key (as the box's mask takes it), a
// description, Salvar; the message shown.
const insere = async (page, r, codigo, descricao) => {
  await page.locator(`[data-name="${r.nome}"] [data-name="btnIncluir"]`).click();
  await page.waitForFunction(enabled, r.descricao);
  const form = page.locator(`[data-name="${r.nome}"]`);
  const caixa = form.locator(`[data-name="${r.codigo}"]`);
  await caixa.click();
  await caixa.press('Control+A');
  await caixa.press('Delete');
  await caixa.pressSequentially(codigo);
  await form.locator(`[data-name="${r.descricao}"]`).fill(descricao);
  await form.locator('[data-name="btnSalvar"]').click();
  return mensagem(page);
};

const ENGINE = /violation|constraint|unique|problematic|PK_/i;

test('a code already taken is named in Portuguese, the engine\'s words only in the log', async () => {
  const casos = [
    { r: REGISTROS.providencias, codigo: '1', mostrado: 'Código 1 já está cadastrado. A operação foi cancelada.',
      log: 'PK_ZQ_TBPROV' },
    { r: REGISTROS.origens, codigo: '1', mostrado: 'Código 1 já está cadastrado. A operação foi cancelada.',
      log: 'ZQ_TBVIOR' },
    { r: REGISTROS.finalidades, codigo: '1', mostrado: 'Código 1 já está cadastrado. A operação foi cancelada.',
      log: 'ZQ_TBVIFI' },
    // Typed with a leading zero, named as the box shows it.
    { r: REGISTROS.providencias, codigo: '01', mostrado: 'Código 01 já está cadastrado. A operação foi cancelada.',
      log: 'PK_ZQ_TBPROV' },
    { r: REGISTROS.origens, codigo: '01', mostrado: 'Código 01 já está cadastrado. A operação foi cancelada.',
      log: 'ZQ_TBVIOR' },
    { r: REGISTROS.finalidades, codigo: '01', mostrado: 'Código 01 já está cadastrado. A operação foi cancelada.',
      log: 'ZQ_TBVIFI' },
    { r: REGISTROS.agentes, codigo: '01', mostrado: 'Código 01 já está cadastrado. A operação foi cancelada.',
      log: 'AGENTES' },
    // The activity's code box keeps the code's form: 4723700 is 4723-7/00, which exists.
    { r: REGISTROS.cnae, codigo: '4723700', mostrado: 'Código 4723-7/00 já está cadastrado. A operação foi cancelada.',
      log: 'ZQ_TBCNAE' },
  ];
  const page = await entra(rig.browsers[0], rig.server);
  for (const c of casos) {
    await abre(page, c.r.menu, c.r.aba, c.r.nome);
    const antes = rig.server.log();
    const texto = await insere(page, c.r, c.codigo, 'teste');
    assert.equal(texto, c.mostrado, c.r.nome);
    // The box still shows the code so named.
    const caixa = page.locator(`[data-name="${c.r.nome}"] [data-name="${c.r.codigo}"]`);
    const naCaixa = await caixa.inputValue();
    assert.ok(texto.startsWith(`Código ${naCaixa} `), `${c.r.nome}: ${naCaixa}`);
    assert.doesNotMatch(texto, ENGINE, c.r.nome);
    assert.match(rig.server.log().slice(antes.length), new RegExp(c.log), c.r.nome);
    // The edit stays for another code.
    assert.equal(await page.locator(`[data-name="${c.r.nome}"] [data-name="btnSalvar"]`).isDisabled(), false, c.r.nome);
    await page.locator(`[data-name="${c.r.nome}"] [data-name="btnCancelar"]`).click();
    await page.waitForFunction(enabled, 'btnIncluir');
  }
  await page.close();
});

test('two users insert the same new code: the second is told the code is taken', async () => {
  const r = REGISTROS.cnae;
  const paginas = [await entra(rig.browsers[0], rig.server), await entra(rig.browsers[1], rig.server)];
  for (const page of paginas) await abre(page, r.menu, r.aba, r.nome);
  assert.equal(await insere(paginas[0], r, '8888881', 'primeira'), 'Registro salvo com sucesso!');
  const texto = await insere(paginas[1], r, '8888881', 'segunda');
  assert.equal(texto, 'Código 8888-8/81 já está cadastrado. A operação foi cancelada.');
  assert.doesNotMatch(texto, ENGINE);
  for (const page of paginas) await page.close();
});
