// The database server going under the user's work, on a private Firebird
// server that the test kills (as scripts/firebird-server kills it) or
// freezes (SIGSTOP): a save caught inside its key draw or its audit row, an
// Inserir during the outage, and a visit's photos asked for while the server
// is frozen each get one message box, "Falha de conexão!", with nothing of
// the engine's words, the server's address or its files; the work goes on
// once the server is back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, abre, enabled, quieta } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_FBSERVER_TEST_SERVER' });

const FALHA = /^Falha de conexão!\s*Não foi possível acessar o banco de dados\./;
const DO_SERVIDOR = /127\.0\.0\.1|\.fdb|error|Server|não respondeu|\/tmp\//i;

// The message boxes a click brought, read once the page is at rest, then
// each answered.
const caixas = async (page) => {
  await page.locator('.tv-dialog-text').first().waitFor();
  await quieta(page);
  const textos = await page.locator('.tv-dialog-text').allTextContents();
  while (await page.locator('.tv-dialog-overlay').count()) {
    await page.locator('.tv-dialog-overlay').last().getByRole('button', { name: 'OK', exact: true }).click();
  }
  return textos;
};

const umaFalhaDeConexao = (textos, caso) => {
  assert.equal(textos.length, 1, `${caso}: ${JSON.stringify(textos)}`);
  assert.match(textos[0], FALHA, caso);
  assert.doesNotMatch(textos[0], DO_SERVIDOR, caso);
};

// An action on a server just started again: on a busy machine its first
// answers can still miss the program's limit. Each miss is the one failure
// of connection and the action is made again, a few times at most; what the
// last try showed (its boxes, none when it opened no box) is returned.
async function comOServidorDeVolta(caso, tenta) {
  for (let vez = 1; ; vez++) {
    const textos = await tenta();
    if (vez === 3 || !(textos.length === 1 && FALHA.test(textos[0]))) return textos;
    umaFalhaDeConexao(textos, `${caso}, tentativa ${vez}`);
  }
}

const providencias = (page) => abre(page, ['01. Cadastros', '01.05. Tabelas Auxiliares', '01.05.01. Providências'],
                                    'Cad. Providências', 'frmProvidencias');

test('a save caught in its key draw or its audit row by a killed or frozen server is one failure of connection', async () => {
  const page = await entra(rig.browser, rig.server);
  const form = await providencias(page);
  const casos = [
    { trava: 'trava-contador ZQ_TBPROV', espera: 'PK ', fim: 'mata' },
    { trava: 'trava-contador ZQ_TBPROV', espera: 'PK ', fim: 'congela' },
    { trava: 'trava-log', espera: 'INTO LOG', fim: 'mata' },
    { trava: 'trava-log', espera: 'INTO LOG', fim: 'congela' },
  ];
  for (const [n, c] of casos.entries()) {
    const caso = `${c.trava} / ${c.fim}`;
    const descricao = `medida perdida ${n}`;
    await form.locator('[data-name="btnIncluir"]').click();
    await page.waitForFunction(enabled, 'dbePV_DESCRI');
    await form.locator('[data-name="dbePV_DESCRI"]').fill(descricao);
    // Another session's write holds the row the save writes next.
    await rig.server.command(c.trava);
    await form.locator('[data-name="btnSalvar"]').click();
    await rig.server.command(`espera ${c.espera}`);
    await rig.server.command(c.fim);
    umaFalhaDeConexao(await caixas(page), caso);
    await rig.server.command(c.fim === 'mata' ? 'inicia' : 'descongela');
    await rig.server.command('solta');
    // The edit is kept: Salvar saves it once the server is back.
    const salvo = await comOServidorDeVolta(caso, async () => {
      await form.locator('[data-name="btnSalvar"]').click();
      return caixas(page);
    });
    assert.deepEqual(salvo, ['Registro salvo com sucesso!'], caso);
    await page.waitForFunction(enabled, 'btnIncluir');
  }
  await page.close();
});

test('Inserir during an outage is a failure of connection, and works once the server is back', async () => {
  const page = await entra(rig.browser, rig.server);
  const form = await providencias(page);
  await rig.server.command('mata');
  await form.locator('[data-name="btnIncluir"]').click();
  umaFalhaDeConexao(await caixas(page), 'Inserir');
  assert.equal(await form.locator('[data-name="btnSalvar"]').isDisabled(), true);
  await rig.server.command('inicia');
  const textos = await comOServidorDeVolta('Inserir', async () => {
    await form.locator('[data-name="btnIncluir"]').click();
    // The edit page opens, or a box says why not (the wait that loses
    // touches nothing, and ends with the page).
    const aberta = page.waitForFunction(enabled, 'dbePV_DESCRI').then(() => true);
    const caixa = page.locator('.tv-dialog-text').first().waitFor().then(() => false);
    aberta.catch(() => {});
    caixa.catch(() => {});
    return (await Promise.race([aberta, caixa])) ? [] : caixas(page);
  });
  assert.deepEqual(textos, [], 'Inserir with the server back');
  await page.waitForFunction(enabled, 'dbePV_DESCRI');
  await form.locator('[data-name="btnCancelar"]').click();
  await page.waitForFunction(enabled, 'btnIncluir');
  await page.close();
});

test("a visit's photos asked for while the server is frozen are a failure of connection", async () => {
  const page = await entra(rig.browser, rig.server);
  const registro = await abre(page, ['03. Visitas', '03.01. Registro de Visita'], 'Registro Visita', 'frmVisitas');
  const lista = registro.locator('[data-name="dbgLista"]');
  await registro.locator('[data-name="edNumero"]').fill('31');
  await registro.locator('[data-name="edNumero"]').press('Enter');
  await lista.getByText('CONSULTÓRIO MÉDICO LAVRENSE').waitFor();
  await page.waitForFunction(enabled, 'btnAnexar');

  await rig.server.command('congela');
  try {
    await registro.locator('[data-name="btnAnexar"]').click();
    umaFalhaDeConexao(await caixas(page), 'Anexar');
  } finally {
    await rig.server.command('descongela');
  }
  // The visits stay in view; once the server answers, the photo page opens.
  assert.equal(await registro.getByText('Imagens Anexadas à Visita').isVisible(), false);
  await lista.getByText('CONSULTÓRIO MÉDICO LAVRENSE').waitFor();
  await registro.locator('[data-name="btnAnexar"]').click();
  await registro.getByText('Imagens Anexadas à Visita').waitFor();
  assert.equal(await registro.locator('[data-name="edFotoVisita"]').inputValue(), '31');
  await registro.locator('[data-name="btnVoltarVisitas"]').click();
  await page.waitForFunction(enabled, 'btnAnexar');
  await page.close();
});
