// Every entry of "04. Relatórios" in a real browser: the user comes in
// through the portal stand-in, opens each report from the main menu, gives
// a wide period where the dialog asks for one, prints into the preview,
// leaves it and closes the dialog; the reports of visits, production and
// activities number their pages, the two establishment reports tell when
// they were issued.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { testRig } from './harness.mjs';
import { entra, quieta } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });


const digitaData = async (form, nome, data) => {
  const ed = form.locator(`[data-name="${nome}"] input, input[data-name="${nome}"]`).first();
  await ed.click();
  await ed.press('Control+a');
  await ed.press('Backspace');
  await ed.pressSequentially(data);
};

// A PDF's text, page by page, as pdftotext reads it.
const paginas = (corpo) => {
  const pasta = mkdtempSync(join(tmpdir(), 'tolv-rel-'));
  try {
    const arquivo = join(pasta, 'relatorio.pdf');
    writeFileSync(arquivo, corpo);
    return execFileSync('pdftotext', ['-layout', arquivo, '-'], { encoding: 'utf8' }).split('\f').filter((p) => p.trim());
  } finally {
    rmSync(pasta, { recursive: true, force: true });
  }
};

const relatorios = [
  { menu: ['04.01. Estabelecimentos'], form: 'frmRel_Estabelecimentos', arquivo: 'Rel_Atividades_Estabelecimento',
    emitido: true },
  { menu: ['04.02. Estabelecimentos por Visitas'], form: 'frmRel_EstabelecimentosVisitas',
    arquivo: 'Rel_Estabelecimentos_por_visitas', periodo: true, emitido: true },
  { menu: ['04.03. Atividades por Estabelecimento'], form: 'frmRel_Atividade_Estabelecimento',
    arquivo: 'Rel_Atividades_Estabelecimento', alfabetica: true },
  { menu: ['04.04. Visitas Realizadas'], form: 'frmRel_Visitas_Realizadas', arquivo: 'Rel_Visitas_Realizadas',
    periodo: true },
  { menu: ['04.05. Visitas Agendadas'], form: 'frmRel_Visitas_Agendadas', arquivo: 'Rel_Visitas_Agendadas',
    periodo: true },
  { menu: ['04.06. Produção', '04.06.01. Geral'], form: 'frmRel_Producao_Geral', arquivo: 'rel_producao',
    periodo: true },
  { menu: ['04.06. Produção', '04.06.02. por Agente'], form: 'frmRel_Producao_Agente',
    arquivo: 'Rel_Producao_Agente', periodo: true },
];

test('prints every report of the menu into the preview', async () => {
  const page = await entra(rig.browser, rig.server);
  for (const r of relatorios) {
    await page.getByRole('menuitem', { name: '04. Relatórios' }).click();
    for (const m of r.menu) await page.getByRole('menuitem', { name: m }).click();
    const form = page.locator(`[data-name="${r.form}"]`);
    await form.waitFor();
    if (r.periodo) {
      await digitaData(form, 'edData1', '01012000');
      await digitaData(form, 'edData2', '31122099');
    }
    await form.locator('[data-name="btnImprimir"]').click();
    const previa = page.locator('[data-name="frmImpressao"]');
    const frame = previa.locator('[data-name="fmeRelatorio"]');
    await frame.waitFor();
    const src = await frame.getAttribute('src');
    assert.match(src, new RegExp(`/${r.arquivo}_\\d{6}\\.\\d{3}\\.pdf#zoom=100$`), r.form);
    const pdf = await page.request.get(rig.server.url + src.replace('#zoom=100', ''));
    assert.equal(pdf.status(), 200);
    const corpo = await pdf.body();
    assert.equal(corpo.subarray(0, 5).toString(), '%PDF-');
    // Each page's footer: which page of how many, or when it was issued.
    const texto = paginas(corpo);
    texto.forEach((p, i) => assert.match(p, r.emitido ? /Emitido em \d\d\/\d\d\/\d{4} \d\d:\d\d:\d\d/
      : new RegExp(`Impresso em .*Página ${i + 1} de ${texto.length}\\b`), `${r.form}, page ${i + 1}`));
    // Printed by name (the dialog's first choice): accents do not split the alphabet.
    if (r.alfabetica) {
      const nomes = [...texto.join('\n').matchAll(/Estabelecimento: +\d+ +(.+?)\s*$/gm)].map((m) => m[1]);
      for (const [antes, depois] of [['AÇOUGUE ', 'ARMAZÉM '], ['SÉRGIO ', 'SUPERMERCADO ']]) {
        const ultimo = nomes.findLastIndex((n) => n.startsWith(antes));
        const primeiro = nomes.findIndex((n) => n.startsWith(depois));
        assert.ok(ultimo >= 0 && primeiro >= 0 && ultimo < primeiro, `${antes}before ${depois}: ${nomes.join(' | ')}`);
      }
    }
    await previa.locator('[data-name="btnSair"]').click();
    await previa.waitFor({ state: 'detached' });
    await form.locator('[data-name="btnSair"]').click();
    await form.waitFor({ state: 'detached' });
  }
  await page.close();
});

// The message boxes on the page once it is at rest, read and answered with
// their first button (OK, which takes the box away) until none is left;
// returns their texts.
const mensagens = async (page) => {
  const textos = [];
  const caixa = page.locator('.tv-dialog-overlay .tv-dialog');
  for (;;) {
    await quieta(page);
    if (!(await caixa.count())) return textos;
    textos.push(await caixa.first().locator('.tv-dialog-text').innerText());
    await caixa.first().getByRole('button').first().click();
  }
};

test('the report dialogs take what their fields hold and answer a wrong code once, in Portuguese', async () => {
  const page = await entra(rig.browser, rig.server);
  await rig.browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: rig.server.url });
  await page.getByRole('menuitem', { name: '04. Relatórios' }).click();
  await page.getByRole('menuitem', { name: '04.01. Estabelecimentos' }).click();
  const form = page.locator('[data-name="frmRel_Estabelecimentos"]');
  await form.waitFor();
  const caixa = (nome) => form.locator(`input[data-name="${nome}"], [data-name="${nome}"] input`).first();
  const sai = async (nome, texto) => {
    await caixa(nome).click();
    await caixa(nome).pressSequentially(texto);
    await caixa(nome).press('Tab');
  };

  // A code longer than the column stops at its length; not found, said once, in the clerk's words.
  await sai('edCnae', "' OR 1=1 --");
  // The server's answer clears the box (and brings the message).
  await page.waitForFunction(() => document.querySelector('[data-name="edCnae"] input, input[data-name="edCnae"]')?.value === '');
  assert.deepEqual(await mensagens(page), ['Atividade Econômica não encontrada']);
  // A code that is no number: one message, no engine text.
  await sai('edEstabelecimento', 'abc');
  assert.deepEqual(await mensagens(page), ['Estabelecimento não encontrado']);
  // A whole document pasted into a code box: the box keeps nine digits, the message quotes nothing long.
  await page.evaluate((t) => navigator.clipboard.writeText(t), '9'.repeat(100000));
  await caixa('edEstabelecimento').click();
  await page.keyboard.press('Control+V');
  assert.equal(await caixa('edEstabelecimento').inputValue(), '999999999');
  await caixa('edEstabelecimento').press('Tab');
  const longa = await mensagens(page);
  assert.equal(longa.length, 1);
  assert.ok(longa[0].length < 200, longa[0].slice(0, 300));

  // An unknown street is asked about once, not every time the focus leaves its box.
  await sai('edLogradouro', '99999');
  const pergunta = page.locator('.tv-dialog', { hasText: 'Logradouro não existe!' });
  await pergunta.waitFor();
  await pergunta.getByRole('button', { name: 'Não' }).click();
  await pergunta.waitFor({ state: 'detached' });
  await caixa('edLogradouro').press('Tab');
  await caixa('edLogradouro').click();
  await caixa('edLogradouro').press('Tab');
  assert.deepEqual(await mensagens(page), []);
  await form.locator('[data-name="btnSair"]').click();
  await form.waitFor({ state: 'detached' });

  // A whole document pasted into a date box: the mask takes its first digits, the page does not fail.
  await page.getByRole('menuitem', { name: '04. Relatórios' }).click();
  await page.getByRole('menuitem', { name: '04.02. Estabelecimentos por Visitas' }).click();
  const visitas = page.locator('[data-name="frmRel_EstabelecimentosVisitas"]');
  await visitas.waitFor();
  const data = visitas.locator('input[data-name="edData1"], [data-name="edData1"] input').first();
  await page.evaluate((t) => navigator.clipboard.writeText(t), '1'.repeat(100000));
  await data.click();
  await data.press('Control+a');
  await page.keyboard.press('Control+V');
  assert.equal(await data.inputValue(), '11/11/1111');
  await visitas.locator('[data-name="btnSair"]').click();
  await visitas.waitFor({ state: 'detached' });
  await page.close();
});

// The pickers of the report dialogs, with the length of the column each
// searches: what is pasted into the search box stops there, and a request
// that carries more (the box's limit taken off in the page) still searches.
const seletores = [
  { menu: ['04.01. Estabelecimentos'], form: 'frmRel_Estabelecimentos', botao: 'btnBusca_Estab',
    seletor: 'frmPesq_Estabelecimento', cancelar: 'btnCancelar', tamanho: 80 },
  { menu: ['04.01. Estabelecimentos'], form: 'frmRel_Estabelecimentos', botao: 'btnBusca_CNAE',
    seletor: 'frmPesquisa_Simples', cancelar: 'btncancel', tamanho: 255, nenhum: true },
  { menu: ['04.01. Estabelecimentos'], form: 'frmRel_Estabelecimentos', botao: 'btnBusca_Bairro',
    seletor: 'frmPesq_Bairro', cancelar: 'btnCancelar', tamanho: 60 },
  { menu: ['04.01. Estabelecimentos'], form: 'frmRel_Estabelecimentos', botao: 'btnBusca_Logradouro',
    seletor: 'frmPesq_Logradouro', cancelar: 'btnCancelar', tamanho: 50 },
  { menu: ['04.04. Visitas Realizadas'], form: 'frmRel_Visitas_Realizadas', botao: 'btnBusca_Origem',
    seletor: 'frmPesquisa_Simples', cancelar: 'btncancel', tamanho: 50, nenhum: true },
  { menu: ['04.04. Visitas Realizadas'], form: 'frmRel_Visitas_Realizadas', botao: 'btnBusca_Agente',
    seletor: 'frmPesquisa_Simples', cancelar: 'btncancel', tamanho: 60, nenhum: true },
];

test('a picker of the report dialogs takes no more text than its column holds, pasted or sent', async () => {
  const page = await entra(rig.browser, rig.server);
  await rig.browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: rig.server.url });
  await page.evaluate((t) => navigator.clipboard.writeText(t), 'A'.repeat(100000));
  for (const s of seletores) {
    await page.getByRole('menuitem', { name: '04. Relatórios' }).click();
    for (const m of s.menu) await page.getByRole('menuitem', { name: m }).click();
    const form = page.locator(`[data-name="${s.form}"]`);
    await form.waitFor();
    await form.locator(`[data-name="${s.botao}"]`).click();
    const seletor = page.locator(`[data-name="${s.seletor}"]`);
    const caixa = seletor.locator('input[data-name="edConteudo"], [data-name="edConteudo"] input').first();
    await caixa.waitFor();
    await caixa.click();
    await page.keyboard.press('Control+V');
    assert.equal((await caixa.inputValue()).length, s.tamanho, s.botao);
    await seletor.locator('[data-name="btnPesquisa"]').click();
    assert.deepEqual(await mensagens(page), [], s.botao);
    // The whole text sent, searched as "Contendo".
    await seletor.locator('[data-name="cmbOpcao"] select, [data-name="cbOpcao"] select').selectOption({ label: 'Contendo' });
    await caixa.evaluate((e) => e.removeAttribute('maxlength'));
    await caixa.fill('B'.repeat(100000));
    await seletor.locator('[data-name="btnPesquisa"]').click();
    assert.deepEqual(await mensagens(page), [], s.botao);
    await seletor.locator(`[data-name="${s.cancelar}"]`).click();
    assert.deepEqual(await mensagens(page), s.nenhum ? ['Nenhum Registro foi Selecionado!'] : [], s.botao);
    await seletor.waitFor({ state: 'hidden' });
    await form.locator('[data-name="btnSair"]').click();
    await form.waitFor({ state: 'detached' });
  }
  await page.close();
});

test('Enter moves from the period to the next field in the report dialogs', async () => {
  const page = await entra(rig.browser, rig.server);
  const focado = () => page.evaluate(() => {
    const e = document.activeElement;
    return e && e.tagName === 'INPUT' ? e.closest('[data-name]')?.dataset.name ?? '' : '';
  });
  for (const r of relatorios.filter((x) => x.periodo && x.form !== 'frmRel_EstabelecimentosVisitas')) {
    await page.getByRole('menuitem', { name: '04. Relatórios' }).click();
    for (const m of r.menu) await page.getByRole('menuitem', { name: m }).click();
    const form = page.locator(`[data-name="${r.form}"]`);
    await form.waitFor();
    // The dialog puts the focus on its first field.
    await page.waitForFunction(() => document.activeElement?.tagName === 'INPUT');
    const primeiro = await focado();
    await page.keyboard.press('Enter');
    await page.waitForFunction((de) => {
      const e = document.activeElement;
      return e && e.tagName === 'INPUT' && e.closest('[data-name]')?.dataset.name !== de;
    }, primeiro).catch(() => {});
    const segundo = await focado();
    assert.ok(segundo && segundo !== primeiro, `${r.form}: Enter left the focus on ${primeiro}`);
    await form.locator('[data-name="btnSair"]').click();
    await form.waitFor({ state: 'detached' });
  }
  await page.close();
});
