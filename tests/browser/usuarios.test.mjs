// The user and profile windows in a real browser: the administrator grants
// the inspectors' profile a right, gives a user that profile, and the user,
// handed over by the portal, finds his menu following the profile. Both
// windows stay open side by side over the session's one user row.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { abre, textoDaPrevia } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

// A path past 80 characters, shown whole.
const CNAE = '01. Cadastros - 01.05. Tabelas Auxiliares - 01.05.04. Atividades Econômicas (CNAE)';

// A user with a single unit goes straight to the main page.
async function entraComo(login) {
  const page = await rig.browser.context.newPage();
  page.on('dialog', (d) => d.dismiss());
  await page.goto(`${rig.server.url}/`);
  await page.locator(`a[data-usuario="${login}"]`).click();
  await page.locator('[data-name="dbtNOMEFANTASIA"]').filter({ hasText: /\S/ }).waitFor();
  return page;
}

// Both windows have the same buttons: each is looked for in its own window.
const pronto = (form, nome) => form.locator(`[data-name="${nome}"]:enabled`).waitFor();

// A permission grid lists every option of the menu at once: no pager, its
// last option reached by scrolling the list.
async function todasAsOpcoes(page, grade) {
  const primeira = grade.locator('.tabulator-row', { hasText: '01. Cadastros - 01.01. Estabelecimentos' });
  await primeira.waitFor();
  assert.equal(await grade.locator('.tabulator-paginator').count(), 0, 'paged');
  const ultima = grade.locator('.tabulator-row', { hasText: '05. Utilitários - 05.02. Perfis de Usuários' });
  await grade.locator('.tabulator-tableholder').hover();
  for (let i = 0; i < 20 && !(await ultima.isVisible()); i++) await page.mouse.wheel(0, 100);
  await ultima.waitFor();
  await page.mouse.wheel(0, -5000);
  await primeira.waitFor();
}

async function salva(page, form) {
  await form.locator('[data-name="btnSalvar"]').click();
  await page.getByText('Registro salvo com sucesso!').waitFor();
  await page.getByRole('button', { name: 'OK' }).click();
  await pronto(form, 'btnAlterar');
}

test('a right given to a profile reaches the menu of a user given that profile', async () => {
  const page = await entraComo('admin');

  // The inspectors' profile gets the CNAE register.
  const perfis = await abre(page, ['05. Utilitários', '05.02. Perfis de Usuários'], 'Cad. Perfis', 'frmPerfis');
  await perfis.locator('[data-name="btnPesquisa"]').click();
  await perfis.locator('[data-name="dbgLista"]').getByText('FISCAIS SANITÁRIOS', { exact: true }).click();
  await perfis.locator('[data-name="btnAlterar"]').click();
  await pronto(perfis, 'btnSalvar');
  assert.equal(await perfis.locator('[data-name="btnBusca_Cor"]').isDisabled(), true);
  const grade = perfis.locator('[data-name="dbgPermissoes"]');
  const opcao = grade.locator('.tabulator-row', { hasText: CNAE });
  const menu = opcao.locator('.tabulator-cell[tabulator-field="c1"]');
  assert.equal(await menu.textContent(), CNAE);
  assert.ok(await menu.evaluate((c) => c.scrollWidth <= c.clientWidth && c.scrollHeight <= c.clientHeight), 'not cut');
  await opcao.locator('.tabulator-cell').first().click();
  await opcao.locator('.tv-tick-on').first().waitFor();
  await salva(page, perfis);

  // A user of the module takes that profile.
  const usuarios = await abre(page, ['05. Utilitários', '05.01. Usuários'], 'Cad. Usuários', 'frmUsuarios');
  // Each user's first cell is a colour square whose tooltip tells why.
  const linha = usuarios.locator('[data-name="dbgLista"] .tabulator-row', { hasText: 'asouza' });
  const quadrado = linha.locator('.tv-swatch');
  assert.equal(await quadrado.evaluate((c) => getComputedStyle(c).backgroundColor), 'rgb(240, 240, 240)');
  assert.equal((await quadrado.textContent()).trim(), '');
  await quadrado.hover();
  await quadrado.hover({ position: { x: 8, y: 8 } });  // the tooltip follows the mouse's moves
  await page.locator('b.tabulator-tooltip', { hasText: 'Sem perfil definido' }).waitFor();
  await usuarios.locator('[data-name="dbgLista"]').getByText('asouza', { exact: true }).click();
  await usuarios.locator('[data-name="lblRegistro"]', { hasText: /^\d+\/\d+$/ }).waitFor();
  await usuarios.locator('[data-name="btnAlterar"]').click();
  await pronto(usuarios, 'btnSalvar');
  assert.equal(await usuarios.locator('[data-name="dbeNOME"]').inputValue(), 'asouza');
  // His own rights, every option in one list too.
  await todasAsOpcoes(page, usuarios.locator('[data-name="dbgPermissoes"]'));
  await usuarios.locator('[data-name="dblCD_PERFIL"] select').selectOption({ label: 'FISCAIS SANITÁRIOS' });
  // His own rights give way to the profile's.
  await usuarios.locator('[data-name="pgcPermissoes"]').waitFor({ state: 'hidden' });

  // The profile window, edited meanwhile, keeps its own record and waits for this one.
  await page.getByRole('tab', { name: 'Cad. Perfis' }).click();
  await perfis.locator('[data-name="btnAlterar"]').click();
  await page.getByText('Há um usuário ou perfil em edição em outra janela.', { exact: false }).waitFor();
  await page.getByRole('button', { name: 'OK' }).click();
  await page.getByRole('tab', { name: 'Cad. Usuários' }).click();
  await salva(page, usuarios);
  await page.getByRole('tab', { name: 'Cad. Perfis' }).click();
  await perfis.locator('[data-name="btnAlterar"]').click();
  await pronto(perfis, 'btnSalvar');
  assert.equal(await perfis.locator('[data-name="dbeNOME"]').inputValue(), 'FISCAIS SANITÁRIOS');
  await perfis.locator('[data-name="btnCancelar"]').click();
  await page.close();

  // Entered as him: the profile's CNAE register is there, his own Providências are gone.
  const dele = await entraComo('asouza');
  await dele.getByRole('menuitem', { name: '01. Cadastros' }).click();
  await dele.getByRole('menuitem', { name: '01.05. Tabelas Auxiliares' }).click();
  await dele.getByRole('menuitem', { name: '01.05.04. Atividades Econômicas (CNAE)' }).waitFor();
  assert.equal(await dele.getByRole('menuitem', { name: '01.05.01. Providências' }).count(), 0);
  assert.equal(await dele.getByRole('menuitem', { name: '05. Utilitários' }).count(), 0);
  await dele.close();
});

// 05.01, Imprimir, then the print window's Imprimir: the users listed, in the
// preview, under the list's title.
test('the user list prints the users listed', async () => {
  const page = await entraComo('admin');
  const usuarios = await abre(page, ['05. Utilitários', '05.01. Usuários'], 'Cad. Usuários', 'frmUsuarios');
  await usuarios.locator('[data-name="dbgLista"]').getByText('mfernandes', { exact: true }).waitFor();
  await usuarios.locator('[data-name="btnImprimir"]').click();
  const imprimir = page.locator('[data-name="fimpUsuarios"]');
  await imprimir.getByText('Listagem dos Usuários').waitFor();
  await imprimir.locator('[data-name="BitImprimir"]').click();
  const texto = await textoDaPrevia(page, rig.server);
  assert.match(texto, /Relação de Usuários/);
  for (const login of ['admin', 'mfernandes']) assert.match(texto, new RegExp(`\\b${login}\\b`), texto);
  const previa = page.locator('[data-name="frmImpressao"]');
  await previa.locator('[data-name="btnSair"]').click();
  await previa.waitFor({ state: 'detached' });
  await imprimir.locator('[data-name="BitSair"]').click();
  await imprimir.waitFor({ state: 'hidden' });
  await page.close();
});
