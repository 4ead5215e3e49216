/*
 * Runs a modal lookup whose statement is put together from the table, columns and filter set by a
 * launcher. Showing the form restores the saved search option and binds the grid columns. A search
 * then builds its statement in ComandoPesquisa and hands it to AbreLista, which opens it through a
 * new pager and enables Ok only if there are rows. The launcher reads the code from the current
 * row of cdsPesquisa after ShowModal returns, so the form has to outlive that read.
 */
#include "common/f_pesquisa_simples.h"

#include <spdlog/spdlog.h>

#include "common/cadastro_novo.h"
#include "common/dm_imagens.h"
#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "common/pesquisa_paginada.h"
#include "common/preferencias_sessao.h"
#include "common/text_helpers.h"
#include "common/texto_pesquisa.h"
#include "common/valida_campo_lookup.h"
#include "core/consulta_lookup.h"
#include "core/dm_principal.h"
#include "framework/data/field.h"
#include "framework/data/firebird/error_text.h"

namespace tolv {

using namespace fw::web;
using fw::data::ClientDataSet;
using fw::data::DataSetState;
using fw::data::Field;

namespace {

constexpr int kTeal = 0x008080;
// One key serves both the read on show and the write on close.
constexpr std::string_view kOpcaoPreferencia = "OPCAO";

}  // namespace

TfrmPesquisa_Simples::TfrmPesquisa_Simples(Session& s) : Form(s) {
    SetName("frmPesquisa_Simples");
    SetBounds(0, 0, 584, 491);
    SetBorderStyle(fw::web::BorderStyle::Single);
    SetCloseButton(false);

    // The dataset comes first because the data source takes its raw pointer, and the grid later
    // takes the data source's.
    cdsPesquisa = std::make_unique<ClientDataSet>("cdsPesquisa");
    dsPesquisa = std::make_unique<fw::data::DataSource>(cdsPesquisa.get());

    UniPanel3 = Add<Panel>();
    UniPanel3->SetName("UniPanel3");
    UniPanel3->SetAlign(Align::Top);
    UniPanel3->SetHeight(62);
    lblDescricao = UniPanel3->Add<Label>("Descrição:");
    lblDescricao->SetBounds(10, 6, 120, 16);
    cmbOpcao = UniPanel3->Add<ComboBox>();
    cmbOpcao->SetName("cmbOpcao");
    cmbOpcao->SetStyle(ComboStyle::DropDownList);
    cmbOpcao->SetItems({"Começando com", "Contendo"});
    cmbOpcao->SetItemIndex(0, Fire::No);
    cmbOpcao->SetTabStop(false);
    cmbOpcao->SetBounds(10, 26, 150, 26);
    edConteudo = UniPanel3->Add<Edit>();
    edConteudo->SetName("edConteudo");
    // Capitals in the box match the UPPER(...) side of the LIKE in ComandoPesquisa.
    edConteudo->SetCharCase(CharCase::Upper);
    edConteudo->SetBounds(166, 26, 298, 26);
    edConteudo->SetHint("Conteúdo a pesquisar");
    edConteudo->OnKeyDown.Connect(this, &TfrmPesquisa_Simples::edConteudoKeyDown);
    btnPesquisa = UniPanel3->Add<Button>("Pesquisa");
    btnPesquisa->SetName("btnPesquisa");
    btnPesquisa->SetBounds(472, 24, 100, 30);
    btnPesquisa->SetScreenMask("Carregando...");
    btnPesquisa->OnClick.Connect(this, &TfrmPesquisa_Simples::btnPesquisaClick);

    for (const char* nome : {"UniPanel4", "UniPanel5"}) {
        auto* separador = Add<Panel>();
        separador->SetName(nome);
        separador->SetAlign(Align::Top);
        separador->SetHeight(2);
        separador->SetColor(kTeal);
    }

    UniPanel2 = Add<Panel>();
    UniPanel2->SetName("UniPanel2");
    UniPanel2->SetAlign(Align::Bottom);
    UniPanel2->SetHeight(45);
    btnnovo = UniPanel2->Add<Button>("Novo");
    btnnovo->SetName("btnnovo");
    btnnovo->SetBounds(8, 6, 99, 33);
    // Hidden until UniFormShow knows whether the launcher gave a registry.
    btnnovo->SetVisible(false);
    btnnovo->OnClick.Connect(this, &TfrmPesquisa_Simples::btnnovoClick);
    pnRecNo = UniPanel2->Add<Label>("0/0");
    pnRecNo->SetName("pnRecNo");
    pnRecNo->SetBounds(200, 14, 120, 18);
    btnok = UniPanel2->Add<Button>("Ok");
    btnok->SetName("btnok");
    btnok->SetBounds(372, 6, 99, 33);
    btnok->SetIcon(dmImg().UniImageIcon16.Icone(25));
    btnok->SetModalResult(mrOk);
    btnok->SetDefault(true);  // Enter in the list
    // Stays disabled until AbreLista finds rows.
    btnok->SetEnabled(false);
    btncancel = UniPanel2->Add<Button>("Cancelar");
    btncancel->SetName("btncancel");
    btncancel->SetBounds(478, 6, 99, 33);
    btncancel->SetIcon(dmImg().UniImageIcon16.Icone(6));
    btncancel->SetModalResult(mrCancel);
    btncancel->SetCancel(true);  // Esc in the list

    dbgLista = Add<DBGrid>();
    dbgLista->SetName("dbgLista");
    dbgLista->SetAlign(Align::Client);
    dbgLista->SetReadOnly(true);
    dbgLista->SetPageSize(13);
    dbgLista->SetLoadMask("Carregando dados ...");
    // The field names are unknown here; MontaColunas fills them in on show and keeps these titles
    // and widths.
    dbgLista->AddColumn("", "Código", 76);
    dbgLista->AddColumn("", "Descrição", 398);
    dbgLista->SetDataSource(dsPesquisa.get());
    dbgLista->OnDblClick.Connect(this, &TfrmPesquisa_Simples::dbgListaDblClick);

    OnShow.Connect(this, &TfrmPesquisa_Simples::UniFormShow);
    OnClose.Connect(this, &TfrmPesquisa_Simples::UniFormClose);
}

TfrmPesquisa_Simples::~TfrmPesquisa_Simples() {
    // The pager was given references to the dataset, grid and label, so it goes first. The grid
    // then drops its pointer to dsPesquisa, which is destroyed as a member right after this body.
    m_paginas.reset();
    dbgLista->SetDataSource(nullptr);
}

std::string TfrmPesquisa_Simples::Tela() const { return "PESQ_" + Tabela; }

int TfrmPesquisa_Simples::Usuario() const { return TextoParaInteiro(dm(GetSession()).uMM.US_CODIGO); }

void TfrmPesquisa_Simples::UniFormShow() {
    SetCaption(".: Pesquisando " + Descricao);
    TPreferencias& pref = Preferencias(GetSession());
    pref.CarregaPreferencias(Usuario(), Tela());
    const int opcao = TextoParaInteiro(pref.GetPreferencia(kOpcaoPreferencia, "0"));
    pref.FechaPreferencias();
    // A stored value other than 1 becomes 0, so the index always fits the two items.
    cmbOpcao->SetItemIndex(opcao == 1 ? 1 : 0, Fire::No);
    btnnovo->SetVisible(Classe_Novo != nullptr);
    // Reads Campo_Nome as the launcher gave it, before MontaColunas reduces it.
    const auto nomes = ListaNomes(Campo_Nome);
    if (!nomes.empty()) LimitaCaixaPesquisa(*edConteudo, dm(GetSession()), nomes.front(), "FROM " + Tabela);

    // Tag 99 fills the list at once, without waiting for a search. This has to run before
    // MontaColunas, because the SELECT needs all the display columns and Campo_Nome is cut to the
    // first one there.
    if (Tag() == 99) {
        AbreLista("SELECT " + Campo_Codigo + ", " + Campo_Nome + " FROM " + Tabela, {});
        dbgLista->SetFocus();
    } else {
        edConteudo->SetFocus();
    }
    MontaColunas();
}

// With Campo_Codigo "A.COD" and Campo_Nome "A.NOME,B.UF", the grid gets the fields COD, NOME and
// UF, and Campo_Nome ends as "NOME". Campo_Nome must name at least one column, since partes[0] is
// read.
void TfrmPesquisa_Simples::MontaColunas() {
    // Saved before the reduction below; in the reverse order later searches would lose the extra
    // columns.
    vCampos_Mostrar = Campo_Nome;
    std::vector<GridColumn> colunas = dbgLista->Columns();
    colunas.resize(2);
    colunas[0].field = RemovePrefixoTabela(Campo_Codigo);
    const auto partes = ListaNomes(Campo_Nome);
    Campo_Nome = RemovePrefixoTabela(partes[0]);
    colunas[1].field = Campo_Nome;
    for (size_t i = 1; i < partes.size(); ++i) colunas.push_back(GridColumn{.field = RemovePrefixoTabela(partes[i])});
    dbgLista->SetColumns(std::move(colunas));
}

// Needs vCampos_Mostrar, which MontaColunas fills on show. With Filtro "ATIVO = 'T'" and a typed
// text, the condition is WHERE (ATIVO = 'T') AND UPPER(NOME) LIKE :TEXTO. Only the typed text
// travels as a parameter; the table, columns and Filtro are joined into the statement as they
// stand.
std::string TfrmPesquisa_Simples::ComandoPesquisa(fw::data::Params& params) {
    const std::string sql = "SELECT " + Campo_Codigo + ", " + vCampos_Mostrar + " FROM " + Tabela;
    std::string condicao;
    // A Filtro holding WHERE in capitals is appended unchanged, so it must bring its own leading
    // blank. Any other is wrapped in parentheses, which keeps an OR inside it from mixing with the
    // AND added below.
    if (!Filtro.empty()) condicao = Filtro.find("WHERE") != std::string::npos ? Filtro : " WHERE (" + Filtro + ") ";
    // The LIKE compares one column, so a list of names is cut to its first.
    if (const size_t virgula = Campo_Nome.find(','); virgula != std::string::npos) Campo_Nome.resize(virgula);
    const std::string texto = Trim(edConteudo->Text());
    // Cleared so that a blank box leaves no TEXTO behind; AbreLista takes its absence to mean
    // there is no prefix.
    params = {};
    if (!texto.empty()) {
        condicao += condicao.empty() ? " WHERE " : " AND ";
        // Any option but "Contendo" searches from the start.
        params.Set("TEXTO", PadraoPesquisa(texto, cmbOpcao->ItemIndex() == 1, false, edConteudo->MaxLength()));
        condicao += " UPPER(" + Campo_Nome + ") LIKE :TEXTO";
    }
    return sql + condicao;
}

void TfrmPesquisa_Simples::btnPesquisaClick() {
    fw::data::Params params;
    const std::string comando = ComandoPesquisa(params);
    AbreLista(comando, std::move(params));
    // With the focus in the list, the next Enter reaches the default Ok button.
    dbgLista->SetFocus();
}

void TfrmPesquisa_Simples::AbreLista(const std::string& sql, fw::data::Params params) {
    // The code column names the rows; the launcher sets it before the show.
    // The list before lets go of the dataset's hooks first.
    m_paginas.reset();
    m_paginas = std::make_unique<PesquisaPaginada>(*this, *cdsPesquisa, *dbgLista, *pnRecNo,
                                                   RemovePrefixoTabela(Campo_Codigo));
    const auto nomes = ListaNomes(Campo_Nome);
    // The text searched from the start is where the name's index finds the rows.
    const fw::data::Value* texto = params.Find("TEXTO");
    // texto points into params, so the prefix is taken out of it before params is moved into Abre.
    PrefixoPesquisa prefixo{RemovePrefixoTabela(Campo_Nome), texto ? PrefixoDoPadrao(texto->AsString(), false) : ""};
    m_paginas->Abre(sql, std::move(params), nomes.empty() ? std::string() : RemovePrefixoTabela(nomes.front()),
                    std::move(prefixo));
    // Follows the latest search: one without rows disables Ok again, even if the search before had
    // some.
    btnok->SetEnabled(!cdsPesquisa->IsEmpty());
}

void TfrmPesquisa_Simples::dbgListaDblClick() {
    // Goes through the button so that a double click obeys the same enabled state as Ok.
    if (btnok->Enabled()) btnok->Click();
}

void TfrmPesquisa_Simples::edConteudoKeyDown(int Key) {
    if (Key == kKeyEnter) btnPesquisa->Click();
}

void TfrmPesquisa_Simples::UniFormClose(CloseAction&) {
    // The option is a convenience: failing to keep it never fails the lookup.
    try {
        TPreferencias& pref = Preferencias(GetSession());
        // Loaded again because UniFormShow closed the preferences after reading them.
        pref.CarregaPreferencias(Usuario(), Tela());
        pref.SetPreferencia(kOpcaoPreferencia, std::to_string(cmbOpcao->ItemIndex()), Tela(), Usuario());
        pref.GravaPreferencias();
    } catch (const std::exception& e) {
        spdlog::warn("Opção da pesquisa de {} não gravada: {}", Tabela, fw::data::fb::ErrorText(e));
    }
}

void TfrmPesquisa_Simples::btnnovoClick() {
    if (!Classe_Novo) return;
    Session& s = GetSession();
    // The leading letter of the class name is dropped: "TfrmAgentes" gives
    // "UniTabSheetfrmAgentes". An empty name is tested first because substr(1) on it would throw.
    const std::string aba = "UniTabSheet" + (Classe_Novo->nome.empty() ? std::string() : Classe_Novo->nome.substr(1));
    // instancia gives the session's own instance of the registry rather than a fresh one, so a
    // registry already open in a tab is refused here.
    if (s.MainForm() && s.MainForm()->FindComponent(aba)) {
        MostraMensagem("Este cadastro já está aberto. Feche-o e tente novamente!", icInformacao);
        return;
    }
    Form& cadastro = Classe_Novo->instancia(s);
    AbreCadastroNovo(cadastro);
    // Repeats the search with the option and text still in the form, so a new record is listed
    // only if it matches them.
    btnPesquisaClick();
}

// ---- Launchers ------------------------------------------------------------------------

namespace {

//! A lookup form of this launch only, freed when the launch ends.
class Lancamento {
public:
    Lancamento() : m_sessao(SessaoAtual()), m_form(m_sessao.CreateForm<TfrmPesquisa_Simples>()) {}
    // Runs on early returns and exceptions too. Whatever is needed from the form must be read
    // before the Lancamento goes out of scope.
    ~Lancamento() { m_sessao.ReleaseForm(m_form); }
    Lancamento(const Lancamento&) = delete;
    Lancamento& operator=(const Lancamento&) = delete;
    TfrmPesquisa_Simples& Form() { return m_form; }
    //! Shown modally: closed with Ok over a list that has rows.
    bool Escolhido() {
        // The dataset is tested as well as the result, so callers can read a field of the current
        // row straight away.
        return m_form.ShowModal() == mrOk && m_form.cdsPesquisa->Active() && !m_form.cdsPesquisa->IsEmpty();
    }

private:
    // Declared before m_form because the initializer of m_form uses it.
    Session& m_sessao;
    TfrmPesquisa_Simples& m_form;
};

// Shared body of the four field launchers. Cancelling, or a list without rows, returns before
// Campo or its dataset is touched.
void LancaCampo(std::string_view Descricao, std::string_view Tabela, std::string_view Campo_Codigo,
                std::string_view Campo_Nome, std::string_view Filtro, Field& Campo, const ClasseFormulario* Classe_Novo) {
    Lancamento l;
    TfrmPesquisa_Simples& f = l.Form();
    f.Descricao = Descricao;
    f.Tabela = Tabela;
    f.Campo_Codigo = Campo_Codigo;
    f.Campo_Nome = Campo_Nome;
    f.Filtro = Filtro;
    // The form gets its own copy; a null pointer leaves Classe_Novo unset, which keeps "Novo"
    // hidden.
    if (Classe_Novo) f.Classe_Novo = std::make_unique<ClasseFormulario>(*Classe_Novo);
    if (!l.Escolhido()) return;
    ClientDataSet& ds = Campo.DataSet();
    // An edit or insert already under way is kept; in any other state the dataset is put into edit
    // before the value is set.
    if (ds.State() != DataSetState::Edit && ds.State() != DataSetState::Insert) ds.Edit();
    // The prefix is removed because the result names its columns without it: "A.COD" is read as
    // "COD".
    Campo.SetValue(f.cdsPesquisa->FieldByName(RemovePrefixoTabela(Campo_Codigo)).GetValue());
}

}  // namespace

// The field launchers differ only in what they pass on: an empty Filtro adds no fixed condition,
// and a null Classe_Novo offers no registry.
void PesquisaSimples_Campo(std::string_view Descricao, std::string_view Tabela, std::string_view Campo_Codigo,
                           std::string_view Campo_Nome, Field& Campo) {
    LancaCampo(Descricao, Tabela, Campo_Codigo, Campo_Nome, "", Campo, nullptr);
}

void PesquisaSimples_Campo_Novo(std::string_view Descricao, std::string_view Tabela, std::string_view Campo_Codigo,
                                std::string_view Campo_Nome, Field& Campo, const ClasseFormulario* Classe_Novo) {
    LancaCampo(Descricao, Tabela, Campo_Codigo, Campo_Nome, "", Campo, Classe_Novo);
}

void PesquisaSimples_Campo_Filtro(std::string_view Descricao, std::string_view Tabela, std::string_view Campo_Codigo,
                                  std::string_view Campo_Nome, std::string_view Filtro, Field& Campo) {
    LancaCampo(Descricao, Tabela, Campo_Codigo, Campo_Nome, Filtro, Campo, nullptr);
}

void PesquisaSimples_Campo_Filtro_Novo(std::string_view Descricao, std::string_view Tabela,
                                       std::string_view Campo_Codigo, std::string_view Campo_Nome,
                                       std::string_view Filtro, Field& Campo, const ClasseFormulario* Classe_Novo) {
    LancaCampo(Descricao, Tabela, Campo_Codigo, Campo_Nome, Filtro, Campo, Classe_Novo);
}

void PesquisaSimples_Edit(std::string_view Descricao, std::string_view Tabela, std::string_view Campo_Codigo,
                          std::string_view Campo_Nome, fw::web::Edit& Edit) {
    Lancamento l;
    TfrmPesquisa_Simples& f = l.Form();
    f.Descricao = Descricao;
    f.Tabela = Tabela;
    f.Campo_Codigo = Campo_Codigo;
    f.Campo_Nome = Campo_Nome;
    // Calls ShowModal directly instead of Escolhido, because the result alone decides whether the
    // message appears. Ok over a list without rows would leave the edit as it was, with no
    // message.
    const int resultado = f.ShowModal();
    if (resultado != mrOk) {
        MostraMensagem("Nenhum Registro foi Selecionado!", icInformacao);
        return;
    }
    if (f.cdsPesquisa->Active() && !f.cdsPesquisa->IsEmpty())
        Edit.SetText(f.cdsPesquisa->FieldByName(RemovePrefixoTabela(Campo_Codigo)).AsString());
}

}  // namespace tolv
