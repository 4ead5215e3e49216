// Layout packages in a real browser: every screen with a "Layout" button
// opens its layout manager, exports its layout as a package (a download)
// with the municipality's header where its report binds it, and imports
// that same package back as a new layout and then over it ("Substituir"),
// before anything was printed in the session. A changed package imported
// over a layout replaces it in print. Then the manager's failures, told in Portuguese:
// a layout text that is no layout, a damaged package and a layout that
// names a data source the report lacks.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { testRig } from './harness.mjs';
import { abre } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });
let pasta;
before(() => { pasta = mkdtempSync(join(tmpdir(), 'tolv-pacotes-')); });
after(() => { if (pasta) rmSync(pasta, { recursive: true, force: true }); });

// The administrator sees every menu; his single unit takes him straight in.
async function entra() {
  const page = await rig.browser.context.newPage();
  page.on('dialog', (d) => d.dismiss());
  await page.goto(`${rig.server.url}/`);
  await page.locator('a[data-usuario="admin"]').click();
  await page.locator('[data-name="dbtNOMEFANTASIA"]').filter({ hasText: /\S/ }).waitFor();
  return page;
}

// A message box with this text; answered with OK.
async function mensagem(page, texto) {
  const caixa = page.locator('.tv-dialog-overlay', { hasText: texto });
  await caixa.waitFor();
  const dito = await caixa.locator('.tv-dialog-text').textContent();
  await caixa.getByRole('button', { name: 'OK' }).click();
  await caixa.waitFor({ state: 'detached' });
  return dito;
}

async function opcao(gerenciador, nome) {
  await gerenciador.getByRole('menuitem', { name: 'Opções' }).click();
  await gerenciador.page().getByRole('menuitem', { name: nome }).click();
}

// "Exportar layout para alterações": the package the browser downloads.
async function exporta(page, gerenciador, nome) {
  const baixando = page.waitForEvent('download');
  await opcao(gerenciador, 'Exportar layout para alterações');
  const download = await baixando;
  assert.match(download.suggestedFilename(), /^Report-\d{6}\.\d{3}\.7z$/);
  const arquivo = join(pasta, `${nome}.7z`);
  await download.saveAs(arquivo);
  return arquivo;
}

// "Importar layout alterado" with a file; `modo` answers replace-or-new
// when the list has layouts.
async function importa(page, gerenciador, arquivo, modo) {
  await opcao(gerenciador, 'Importar layout alterado');
  if (modo) await page.getByRole('button', { name: modo, exact: true }).click();
  const envio = page.locator('[data-name="frmUploadLayout"]');
  await envio.waitFor();
  await envio.locator('[data-name="UniUpload"] input[type=file]').setInputFiles(arquivo);
}

async function nomeia(page, rotulo, nome) {
  const caixa = page.locator('.tv-dialog-overlay', { hasText: rotulo });
  await caixa.locator('.tv-input').fill(nome);
  await caixa.getByRole('button', { name: 'OK' }).click();
}

// The members of a package, unpacked with its password.
function membros(arquivo, nome) {
  const destino = join(pasta, nome);
  execFileSync('7zz', ['x', '-bd', '-y', '-pqamvotelbruxny', `-o${destino}`, arquivo]);
  return Object.fromEntries(readdirSync(destino).map((m) => [m, readFileSync(join(destino, m), 'latin1')]));
}

async function fechaAba(page, titulo) {
  await page.locator('.tv-tab', { has: page.getByRole('tab', { name: titulo, exact: true }) }).locator('.tv-tab-close').click();
}

// A registry tab opened from the menu; closed with its tab.
const aba = (menu, titulo, form) => ({
  abre: (page) => abre(page, menu, titulo, form),
  fecha: async (page) => {
    await fechaAba(page, titulo);
    await page.locator(`[data-name="${form}"]`).waitFor({ state: 'detached' });
  },
});
// A report dialog of "04. Relatórios".
const dialogo = (menu, form) => ({
  abre: async (page) => {
    await page.getByRole('menuitem', { name: '04. Relatórios' }).click();
    for (const m of menu) await page.getByRole('menuitem', { name: m }).click();
    const f = page.locator(`[data-name="${form}"]`);
    await f.waitFor();
    return f;
  },
  fecha: async (page) => {
    const f = page.locator(`[data-name="${form}"]`);
    await f.locator('[data-name="btnSair"]').click();
    await f.waitFor({ state: 'detached' });
  },
});

const estabelecimentos = aba(['01. Cadastros', '01.01. Estabelecimentos'], 'Cad. Estabelecimentos', 'frmEstabelecimento');

// Every origin with a "Layout" button, and how its screen is reached; each
// report binds the municipality's header unless it says otherwise.
const origens = [
  { origem: 'ZQ_REL_EST', ...dialogo(['04.01. Estabelecimentos'], 'frmRel_Estabelecimentos') },
  { origem: 'ZQ_REL_EST_POR_VISITAS', ...dialogo(['04.02. Estabelecimentos por Visitas'], 'frmRel_EstabelecimentosVisitas') },
  { origem: 'ZQ_ATIV_EST', ...dialogo(['04.03. Atividades por Estabelecimento'], 'frmRel_Atividade_Estabelecimento') },
  { origem: 'ZQ_VIS_REA', ...dialogo(['04.04. Visitas Realizadas'], 'frmRel_Visitas_Realizadas') },
  { origem: 'ZQ_VIS_AGE', ...dialogo(['04.05. Visitas Agendadas'], 'frmRel_Visitas_Agendadas') },
  { origem: 'ZQ_PROD_GER', ...dialogo(['04.06. Produção', '04.06.01. Geral'], 'frmRel_Producao_Geral') },
  { origem: 'ZQ_PROD_AGE', ...dialogo(['04.06. Produção', '04.06.02. por Agente'], 'frmRel_Producao_Agente') },
  { origem: 'LISESTAB', ...estabelecimentos },
  {
    origem: 'FICESTAB',
    abre: async (page) => {
      const f = await estabelecimentos.abre(page);
      await f.locator('[data-name="btnPesquisa"]').click();
      await f.locator('[data-name="dbgLista"] .tabulator-row').first().click();
      await f.locator('[data-name="btnDocumentos"]').click();
      const docs = page.locator('[data-name="frmDocumentos"]');
      await docs.waitFor();
      return docs;
    },
    fecha: async (page) => {
      const docs = page.locator('[data-name="frmDocumentos"]');
      await docs.locator('[data-name="btnCancelar"]').click();
      await docs.waitFor({ state: 'detached' });
      await estabelecimentos.fecha(page);
    },
  },
  { origem: 'LISPROD', ...aba(['02. Lançamentos', '02.01. Produção Diária'], 'Produção Diária', 'frmProducao') },
  { origem: 'COMPVIS', ...aba(['03. Visitas', '03.01. Registro de Visita'], 'Registro Visita', 'frmVisitas') },
  {
    origem: 'VISFORM',
    ...aba(['03. Visitas', '03.03. Controle de Visitas Agendadas'], 'Controle Visitas Agendadas', 'frmControle_Visitas'),
  },
  {
    // The user list prints a header of its own, not the municipality's.
    origem: 'LIS_USUARIOS',
    municipio: false,
    botao: 'BitLayout',
    abre: async (page) => {
      const u = await abre(page, ['05. Utilitários', '05.01. Usuários'], 'Cad. Usuários', 'frmUsuarios');
      await u.locator('[data-name="dbgLista"] .tabulator-row').first().waitFor();
      await u.locator('[data-name="btnImprimir"]').click();
      const f = page.locator('[data-name="fimpUsuarios"]');
      await f.waitFor();
      return f;
    },
    fecha: async (page) => {
      const f = page.locator('[data-name="fimpUsuarios"]');
      await f.locator('[data-name="BitSair"]').click();
      await f.waitFor({ state: 'hidden' });
      await fechaAba(page, 'Cad. Usuários');
    },
  },
];

test('every origin with a Layout button exports its package and imports it back', async () => {
  const page = await entra();
  for (const o of origens) {
    const tela = await o.abre(page);
    await tela.locator(`[data-name="${o.botao || 'btnLayout'}"]`).click();
    const gerenciador = page.locator('[data-name="frmRelatorios"]');
    await gerenciador.waitFor();

    // Nothing stored yet: the screen's own layout, with the municipality's
    // header as a print would read it (nothing was printed in the session).
    const pacote = await exporta(page, gerenciador, o.origem);
    const m = membros(pacote, o.origem);
    assert.ok(m['CABREL.XML'], `${o.origem}: ${Object.keys(m)}`);
    if (o.municipio !== false) assert.match(m['CDSCLIENTE.XML'] ?? '', /PREFEITURA MUNICIPAL DE LAVRAS/, o.origem);

    await importa(page, gerenciador, pacote);
    await nomeia(page, 'Informe um nome para o Modelo:', `Importado ${o.origem}`);
    assert.equal(await mensagem(page, 'importado'), 'Modelo importado com Sucesso!!!', o.origem);
    const importado = gerenciador.locator('[data-name="dbgModelos"]').getByText(`IMPORTADO ${o.origem}`);
    await importado.waitFor();

    // The same package over the layout just made: replaced in its row, no name asked.
    await importado.click();
    await importa(page, gerenciador, pacote, 'Substituir');
    assert.equal(await mensagem(page, 'importado'), 'Layout importado com sucesso!!!', o.origem);
    await importado.waitFor();
    assert.equal(await importado.count(), 1, o.origem);

    await gerenciador.locator('[data-name="btnSair"]').click();
    await gerenciador.waitFor({ state: 'detached' });
    await o.fecha(page);
  }
  await page.close();
});

// The PDF the preview shows, as pdftotext reads it.
async function textoDaPrevia(page) {
  const frame = page.locator('[data-name="fmeRelatorio"]');
  await frame.waitFor();
  const pdf = await page.request.get(rig.server.url + (await frame.getAttribute('src')).replace(/#.*$/, ''));
  assert.equal(pdf.status(), 200);
  const arquivo = join(pasta, 'previa.pdf');
  writeFileSync(arquivo, await pdf.body());
  return execFileSync('pdftotext', ['-layout', arquivo, '-'], { encoding: 'utf8' });
}

test('a changed package imported with Substituir replaces the selected layout, which then prints', async () => {
  const page = await entra();
  const o = origens.find((x) => x.origem === 'LISESTAB');
  const tela = await o.abre(page);
  // The listing printed once, so the layout has rows to show.
  await tela.locator('[data-name="edNome"]').fill('hotel');
  await tela.locator('[data-name="btnPesquisa"]').click();
  await tela.locator('[data-name="dbgLista"] .tabulator-row').first().waitFor();
  await tela.locator('[data-name="btnImprimir"]').click();
  const previa = page.locator('[data-name="frmImpressao"]');
  await previa.locator('[data-name="fmeRelatorio"]').waitFor();
  await previa.locator('[data-name="btnSair"]').click();
  await previa.waitFor({ state: 'detached' });
  await tela.locator('[data-name="btnLayout"]').click();
  const gerenciador = page.locator('[data-name="frmRelatorios"]');
  await gerenciador.waitFor();
  const modelos = gerenciador.locator('[data-name="dbgModelos"]');
  const importado = modelos.getByText('IMPORTADO LISESTAB');
  await importado.click();

  // The package the first test exported, its listing's title changed and packed again.
  const titulo = 'Relação de Estabelecimentos';
  const membrosDir = join(pasta, 'LISESTAB');
  const rtm = join(membrosDir, 'REPLISTAGEM.RTM');
  const muda = (v) => {
    if (Array.isArray(v)) return v.map(muda);
    if (v && typeof v === 'object') return Object.fromEntries(Object.entries(v).map(([k, x]) => [k, k === 'text' && x === titulo ? 'Modelo trocado pelo pacote' : muda(x)]));
    return v;
  };
  const original = JSON.parse(readFileSync(rtm, 'utf8'));
  const alterado = JSON.stringify(muda(original));
  assert.notEqual(alterado, JSON.stringify(original), 'the title is in the layout');
  writeFileSync(rtm, alterado);
  const novo = join(pasta, 'alterado.7z');
  execFileSync('7zz', ['a', '-bd', '-pqamvotelbruxny', novo, ...readdirSync(membrosDir)], { cwd: membrosDir });

  await importa(page, gerenciador, novo, 'Substituir');
  assert.equal(await mensagem(page, 'importado'), 'Layout importado com sucesso!!!');
  await importado.waitFor();
  assert.equal(await importado.count(), 1);
  await importado.click();
  await opcao(gerenciador, 'Visualizar em PDF');
  const texto = await textoDaPrevia(page);
  assert.match(texto, /Modelo trocado pelo pacote/);
  assert.match(texto, /HOTEL PRINCESA DO SUL/);
  assert.doesNotMatch(texto, /Relação de Estabelecimentos/);
  await previa.locator('[data-name="btnSair"]').click();
  await previa.waitFor({ state: 'detached' });
  await gerenciador.locator('[data-name="btnSair"]').click();
  await gerenciador.waitFor({ state: 'detached' });
  await o.fecha(page);
  await page.close();
});

test('the manager tells its failures in Portuguese, without engine texts or server paths', async () => {
  const page = await entra();
  const o = origens.find((x) => x.origem === 'LISPROD');
  const tela = await o.abre(page);
  await tela.locator('[data-name="btnLayout"]').click();
  const gerenciador = page.locator('[data-name="frmRelatorios"]');
  await gerenciador.waitFor();
  const semDetalhes = (texto) => {
    assert.doesNotMatch(texto, /\/|ERROR|pipeline|margins|JSON|bound/, texto);
  };

  // A damaged package, and a file that is no archive at all.
  const pacote = readFileSync(await exporta(page, gerenciador, 'falhas'));
  const danificado = join(pasta, 'danificado.7z');
  writeFileSync(danificado, pacote.subarray(0, Math.floor(pacote.length / 2)));
  const nenhum = join(pasta, 'nenhum.7z');
  writeFileSync(nenhum, 'isto não é um pacote');
  for (const [arquivo, motivo] of [[danificado, 'O arquivo compactado está danificado.'],
    [nenhum, 'O arquivo enviado não é um arquivo compactado válido.']]) {
    await importa(page, gerenciador, arquivo, 'Novo');  // the first test left a layout in the list
    const dito = await mensagem(page, 'Erro ao importar o modelo!!!');
    assert.equal(dito, `Erro ao importar o modelo!!!\n\n${motivo}`);
    semDetalhes(dito);
  }

  // A layout whose text is changed into no layout, or one with margins
  // wider than its page, is refused in Portuguese.
  await importa(page, gerenciador, join(pasta, 'falhas.7z'), 'Novo');
  await nomeia(page, 'Informe um nome para o Modelo:', 'Falhas');
  await mensagem(page, 'Modelo importado com Sucesso!!!');
  await gerenciador.locator('[data-name="dbgModelos"]').getByText('FALHAS').click();
  const texto = async (muda, motivo) => {
    await opcao(gerenciador, 'Editar texto do layout');
    const caixa = page.locator('.tv-dialog-overlay', { hasText: 'Texto do layout:' });
    const campo = caixa.locator('.tv-input');
    await campo.fill(muda(await campo.inputValue()));
    await caixa.getByRole('button', { name: 'OK' }).click();
    // The refusal, under the text asked again: that is given up first.
    const recusa = page.locator('.tv-dialog-overlay', { hasText: 'O texto não é um layout válido.' });
    const dito = await recusa.locator('.tv-dialog-text').textContent();
    assert.equal(dito, `O texto não é um layout válido.\n\n${motivo}`);
    semDetalhes(dito);
    await page.locator('.tv-dialog-overlay', { hasText: 'Texto do layout:' })
      .getByRole('button', { name: 'Cancelar' }).click();
    await recusa.getByRole('button', { name: 'OK' }).click();
    await recusa.waitFor({ state: 'detached' });
  };
  await texto((t) => t.replace(/\}\s*$/, ''), 'O layout está incompleto ou tem um valor inválido.');
  await texto((t) => t.replace(/"margins":\s*\{[^}]*\}/, '"margins": {"top": 10, "bottom": 10, "left": 500, "right": 500}'),
    'O layout está incompleto ou tem um valor inválido.');

  // A stored layout that names a data source the report lacks, printed.
  await opcao(gerenciador, 'Editar texto do layout');
  const caixa = page.locator('.tv-dialog-overlay', { hasText: 'Texto do layout:' });
  const campo = caixa.locator('.tv-input');
  const original = await campo.inputValue();
  const alheio = original.replace(/"pipeline":\s*"Lista"/g, '"pipeline": "Xyz"');
  assert.notEqual(alheio, original);
  await campo.fill(alheio);
  await caixa.getByRole('button', { name: 'OK' }).click();
  await page.locator('.tv-notify', { hasText: 'Layout alterado com sucesso.' }).waitFor();
  await opcao(gerenciador, 'Visualizar em PDF');
  const dito = await mensagem(page, 'Não foi possível gerar a impressão do documento!');
  assert.equal(dito, 'Não foi possível gerar a impressão do documento!\n\n'
    + 'Erro: O layout usa a fonte de dados "Xyz", que este relatório não oferece.');

  await gerenciador.locator('[data-name="btnSair"]').click();
  await gerenciador.waitFor({ state: 'detached' });
  await page.close();
});
