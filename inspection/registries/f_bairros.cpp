/*
 * Adds to the generic registry form a municipality filter, a municipality lookup, a check of the
 * district code and the merging of two districts. The filter rests on two parallel lists, the
 * combo's captions and codigos_municipios, which PreencheMunicipios rebuilds together on showing
 * and after a save; Pesquisa turns the selected index back into a condition. Merging works on rows
 * selected in the list: it moves the references and deletes the replaced district in one
 * transaction, then searches again because the list is out of date.
 */
#include "inspection/registries/f_bairros.h"

#include <charconv>

#include <fmt/format.h>

#include "common/dataset_helpers.h"
#include "common/f_pesquisa_simples.h"
#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "common/text_helpers.h"
#include "common/valida_campo_lookup.h"
#include "core/classe_base.h"
#include "core/classes_endereco.h"
#include "core/dm_principal.h"
#include "framework/data/firebird/database.h"
#include "framework/web/components/text_case.h"
#include "inspection/registries/f_municipios.h"

namespace tolv {

using namespace fw::web;
using fw::data::ClientDataSet;
using fw::data::DataSetState;
using fw::data::Value;
namespace fb = fw::data::fb;

// The session's dataset is reached through .registro, as this constant is shared. MUNICIPIO and UF
// have empty captions because the constructor moves them next to the municipality's code.
const CadastroInfo kCadastroBairros{
    .nome = "frmBairros",
    .caption = ".: Cadastro de Bairros",
    .acao = "acCadBairro",
    .classe = &Classe<TRegiao>(),
    .registro = [](Session& s) -> ClientDataSet& { return *dm(s).cdsBairro; },
    .chave = "CD_BAIRRO",
    .descricao = "DESCRICAO",
    .titulo_detalhes = "Dados do Bairro",
    .campos = {{"CD_BAIRRO", "Código", 70, true},
               {"DESCRICAO", "Nome", 460},
               {"CD_MUNICIPIO", "Município", 80},
               {"MUNICIPIO", "", 300},
               {"UF", "", 40}},
    .rotulo_pesquisa = "Nome",
    .colunas = {{"CD_BAIRRO", "Código", 70, 20},
                {"DESCRICAO", "Bairro"},
                {"MUNICIPIO", "Município", 160, 60},
                {"UF", "UF", 40, 12}},
    .obrigatorios = {{"CD_BAIRRO", "O código do bairro é obrigatório!"},
                     {"DESCRICAO", "O nome do bairro é obrigatório!"},
                     {"CD_MUNICIPIO", "O município do bairro é obrigatório!"}},
    .pergunta_exclusao = "Deseja excluir o bairro ",
    .arquivo_impressao = "Listagem_bairros",
    .titulo_listagem = "Relação de Bairros",
    .linhas_grid = 15,
    .fecha_com_tag = true,
    .origem_layout = "LIS_BAIRROS",
};

namespace {

constexpr int kLarguraMunicipios = 200;

//! Every table whose district column names the replaced district, then the district's own.
constexpr const char* kTabelasUnificacao[] = {"CADSOCIAL", "DOMICILIO",          "BS_DOADOR", "ZQ_ESTABELECIMENTO",
                                              "ZOONOSE",   "TOL_EPIDEMIOLOGICA", "RUAS"};

}  // namespace

// The base constructor has already laid out the controls named in kCadastroBairros, so this one
// only finds, moves and resizes them. Positions are derived from neighbours, so the order of the
// steps matters.
TfrmBairros::TfrmBairros(Session& s) : TfrmCadastro(s, kCadastroBairros) {
    // Municipality name and state sit beside its code, read-only.
    DBEdit* codigo_municipio = EditDoCampo("CD_MUNICIPIO");
    btnBuscaNaturalidade = pnDetalhes->Add<Button>();
    btnBuscaNaturalidade->SetName("btnBuscaNaturalidade");
    btnBuscaNaturalidade->SetIcon("search");
    btnBuscaNaturalidade->SetBounds(codigo_municipio->Left() + codigo_municipio->Width() + 2, codigo_municipio->Top(),
                                    26, codigo_municipio->Height());
    btnBuscaNaturalidade->OnClick.Connect(this, &TfrmBairros::btnBuscaNaturalidadeClick);
    // Running left edge: each box is placed at it and then pushes it on by its own width plus 4.
    int esquerda = btnBuscaNaturalidade->Left() + btnBuscaNaturalidade->Width() + 4;
    for (const char* campo : {"MUNICIPIO", "UF"}) {
        DBEdit* e = EditDoCampo(campo);
        e->SetTag(1);
        e->SetBounds(esquerda, codigo_municipio->Top(), e->Width(), codigo_municipio->Height());
        esquerda += e->Width() + 4;
        if (Component* rotulo = FindComponent(std::string("lbl") + campo)) rotulo->SetVisible(false);
    }
    // Gives back the height of the two rows that MUNICIPIO and UF no longer take, 48 each.
    pnDetalhes->SetHeight(pnDetalhes->Height() - 2 * 48);
    EditDoCampo("CD_BAIRRO")->OnExit.Connect(this, &TfrmBairros::dbeCD_BAIRROExit);

    // The municipality filter goes between the name box and Pesquisa.
    edNome->SetWidth(edNome->Width() - kLarguraMunicipios - 8);
    const int filtro = edNome->Left() + edNome->Width() + 8;
    lblMunicipios = tsVisualizar->Add<Label>("Município");
    lblMunicipios->SetName("lblMunicipios");
    lblMunicipios->SetBounds(filtro, lblPesquisa->Top(), kLarguraMunicipios, 16);
    lblMunicipios->SetAnchors(akTop | akRight);
    cbPesqMunicipios = tsVisualizar->Add<ComboBox>();
    cbPesqMunicipios->SetName("cbPesqMunicipios");
    cbPesqMunicipios->SetStyle(ComboStyle::DropDownList);
    cbPesqMunicipios->SetTag(3);
    cbPesqMunicipios->SetBounds(filtro, edNome->Top(), kLarguraMunicipios, edNome->Height());
    cbPesqMunicipios->SetAnchors(akTop | akRight);
    cbPesqMunicipios->OnChange.Connect(this, &TfrmBairros::cbPesqMunicipiosChange);
    // Merging needs two rows selected at once.
    dbgLista->SetMultiSelect(true);

    btnUnificar = UniPanel1->Add<Button>("Unificar");
    btnUnificar->SetName("btnUnificar");
    btnUnificar->SetBounds(btnImprimir->Left() + 91, btnImprimir->Top(), btnImprimir->Width(), btnImprimir->Height());
    btnUnificar->SetTabOrder(4);
    btnUnificar->OnClick.Connect(this, &TfrmBairros::btnUnificarClick);

    OnShow.Connect(this, &TfrmBairros::Mostrado);
}

TfrmBairros::~TfrmBairros() = default;

void TfrmBairros::Mostrado() { PreencheMunicipios(); }

// Offers only municipalities that have at least one district. The query runs on a dataset taken
// from dm(), so it is closed and its parameters are cleared before use, and it is closed again
// once the rows are copied.
void TfrmBairros::PreencheMunicipios() {
    TUniClientDataSet& runner = *dm().cdsGet_Data;
    runner.Close();
    runner.Params().Clear();
    runner.SetCommandText(
        "SELECT * FROM CADMUN M WHERE EXISTS(SELECT * FROM REGIAO WHERE CD_MUNICIPIO = M.CD_MUNICIPIO)");
    runner.Open();
    std::vector<std::string> itens{"Todos", "Nenhum"};
    // Entry i here belongs to caption i of the combo. 0 means no filter and -1 means districts
    // without a municipality, so the first real code sits at index 2.
    codigos_municipios = {0, -1};
    const int municipio = runner.FieldByName("MUNICIPIO").Index();
    const int codigo = runner.FieldByName("CD_MUNICIPIO").Index();
    // Rows are counted from 1.
    for (int r = 1; r <= runner.RecordCount(); ++r) {
        const std::string texto = runner.ValueAt(r, codigo).AsString();
        int64_t numero = 0;
        const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), numero);
        if (erro != std::errc() || fim != texto.data() + texto.size()) continue;  // a code no filter can name
        // Caption and code are added together, after the check above, so a skipped row can't shift
        // the two lists against each other.
        itens.push_back(runner.ValueAt(r, municipio).AsString());
        codigos_municipios.push_back(numero);
    }
    runner.Close();
    cbPesqMunicipios->SetItems(std::move(itens));
    cbPesqMunicipios->SetItemIndex(0, Fire::No);
}

void TfrmBairros::cbPesqMunicipiosChange() { btnPesquisaClick(); }

// Builds the list's statement from the name and the municipality filter, both optional. The
// callback sets a parameter under the same test that put its placeholder in the SQL, so the two
// stay in step.
void TfrmBairros::Pesquisa(const std::string& texto) {
    std::string sql = Classe<TRegiao>().Get_SQL(TipoBanco, 0);
    std::string nome;
    if (!Trim(texto).empty()) {
        // Trim only decides whether there is a name; blanks around a real one stay part of the
        // text searched.
        nome = Utf8Upper(texto);
        sql += " WHERE (B.DESCRICAO LIKE :DESCRICAO) ";
    }
    const int item = cbPesqMunicipios->ItemIndex();
    // No selection (-1) or an index past the list counts as 0, that is, no filter.
    const int64_t municipio =
        item >= 0 && size_t(item) < codigos_municipios.size() ? codigos_municipios[size_t(item)] : 0;
    if (municipio == -1)
        sql += RetornaWhereAnd(sql) + " (B.CD_MUNICIPIO IS NULL) ";
    else if (municipio > 0)
        sql += RetornaWhereAnd(sql) + " (B.CD_MUNICIPIO = :CD_MUNICIPIO) ";
    AbreLista(
        sql,
        [&](fw::data::Params& p) {
            if (!nome.empty()) p.Set("DESCRICAO", Value("%" + nome + "%"));
            if (municipio > 0) p.Set("CD_MUNICIPIO", Value(std::to_string(municipio)));
        },
        nome.empty() ? std::string() : "DESCRICAO", nome);
}

Component* TfrmBairros::FocoInclusao() const { return EditDoCampo("DESCRICAO"); }

// A saved district may be the first of its municipality, which must then appear in the filter.
void TfrmBairros::RegistroSalvo() { PreencheMunicipios(); }

// Brings a typed code to five digits: "42" becomes "00042", while "12a", "-1" and "100000" are
// refused. It acts only while the record is being edited or inserted, and an empty code is left
// for the required-field list to deal with.
void TfrmBairros::dbeCD_BAIRROExit() {
    ClientDataSet& r = Registro();
    if (r.State() != DataSetState::Edit && r.State() != DataSetState::Insert) return;
    DBEdit* e = EditDoCampo("CD_BAIRRO");
    const std::string texto = Trim(e->Text());
    if (texto.empty()) return;
    int64_t numero = -1;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), numero);
    // A code is five digits at most.
    if (erro != std::errc() || fim != texto.data() + texto.size() || numero < 0 || numero > 99999) {
        MostraMensagem("Código inválido para bairros!", icAlerta);
        // Field and box are both emptied, so the refused code stays in neither, and the focus
        // returns for another try.
        r.FieldByName("CD_BAIRRO").Clear();
        e->SetText("", Fire::No);
        e->SetFocus();
        return;
    }
    r.FieldByName("CD_BAIRRO").SetAsString(fmt::format("{:05d}", numero));
}

void TfrmBairros::btnBuscaNaturalidadeClick() {
    EditDoCampo("CD_MUNICIPIO")->SetFocus();
    // Passed to the lookup so that it knows the municipalities form.
    const ClasseFormulario municipios = ClasseDe<TfrmMunicipios>("TfrmMunicipios");
    PesquisaSimples_Campo_Novo("Municípios", "CADMUN", "CD_MUNICIPIO", "MUNICIPIO",
                               Registro().FieldByName("CD_MUNICIPIO"), &municipios);
}

// Merges two districts: the current row's survives and the other selected one is replaced. It
// checks the selection, asks for confirmation, changes the database and only then refreshes the
// list.
void TfrmBairros::btnUnificarClick() {
    const std::vector<int> selecionadas = dbgLista->SelectedRows();
    const int atual = LinhaAtual();
    // The district kept is the row clicked last, which must be one of the two.
    if (selecionadas.size() != 2 || std::find(selecionadas.begin(), selecionadas.end(), atual) == selecionadas.end()) {
        MostraMensagem(Tdm::UnificarMontaMensagem("BAIRROS"), icInformacao);
        return;
    }
    auto codigo = [&](int linha) { return ValorDaLinha(linha, "CD_BAIRRO").AsString(); };
    // Adds to the name the references found in CADSOCIAL, so the confirmation shows what each
    // district carries.
    auto descricao = [&](int linha, const std::string& cod) {
        return ValorDaLinha(linha, "DESCRICAO").AsString() + ReferenciasUnificacao(dm(), "CADSOCIAL", "CD_BAIRRO", cod);
    };
    const std::string novo = codigo(atual);
    // With rows 3 and 7 selected and 7 current, row 3 is the one replaced. If the first selected
    // row has the kept code, the second is taken.
    const int linha_antiga = codigo(selecionadas[0]) != novo ? selecionadas[0] : selecionadas[1];
    const std::string antigo = codigo(linha_antiga);
    // Two rows may carry the same code. Going on would delete the very district meant to be kept.
    if (antigo == novo) {
        MostraMensagem(Tdm::UnificarMontaMensagem("BAIRROS"), icInformacao);
        return;
    }
    const std::string desc_novo = descricao(atual, novo);
    const std::string desc_antigo = descricao(linha_antiga, antigo);
    if (ConfirmaMensagem(Tdm::UnificarMontaConfirmacao(antigo, desc_antigo, novo, desc_novo), mtInformation, mbOk) !=
        mrOk)
        return;

    // All or nothing: a half-done merge would leave users split between the
    // two districts. Tables of modules this database lacks are passed over.
    fb::Attachment& att = dm().Conexao.Banco();
    auto tr = att.StartTransaction();
    fw::data::Params p;
    p.Set("NOVO", Value(novo));
    p.Set("ANTIGO", Value(antigo));
    for (const char* tabela : kTabelasUnificacao) {
        // Checked for each table before its UPDATE, since a missing table or column would make the
        // statement fail and end the merge.
        if (!TemColuna(att, tr, tabela, "CD_BAIRRO")) continue;
        // Only the table name is formatted into the SQL, and it comes from the constant list; both
        // codes are bound.
        fb::Execute(att, tr, fmt::format("UPDATE {} SET CD_BAIRRO = :NOVO WHERE CD_BAIRRO = :ANTIGO", tabela), p);
    }
    // A separate set, as the DELETE has no :NOVO.
    fw::data::Params apaga;
    apaga.Set("ANTIGO", Value(antigo));
    // Last, once the tables above no longer point to the replaced district.
    fb::Execute(att, tr, "DELETE FROM REGIAO WHERE CD_BAIRRO = :ANTIGO", apaga);
    tr.Commit();

    // The selection holds row numbers of the old list, which would point to other districts after
    // the new search.
    dbgLista->SetSelectedRows({});
    btnPesquisaClick();
    MostraMensagem("Bairro unificado\r\rBairro: " + desc_antigo + "\r\rSubstituído pelo: " + desc_novo, icInformacao);
}

TfrmBairros& frmBairros(Session& s) { return s.FormInstance<TfrmBairros>(); }
TfrmBairros& frmBairros() { return frmBairros(SessaoAtual()); }

}  // namespace tolv
