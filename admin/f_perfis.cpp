/*
 * Edits access profiles, which are rows of the same user record that the users window edits. The
 * base registry window, driven by kCadastroPerfis, runs the list, the editing and the saving; the
 * overrides here add a colour and a tree of rights. Showing a record loads its ticks into the
 * editor, and saving writes them back under the record's CODIGO along with the row. Whether
 * Principal() holds decides who may create, delete or recolour.
 */
#include "admin/f_perfis.h"

#include "admin/usuarios_comum.h"
#include "common/cores.h"
#include "common/dataset_helpers.h"
#include "common/f_escolhe_cor.h"
#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "common/prepara_formulario.h"
#include "common/text_helpers.h"
#include "core/classe_base.h"
#include "core/classes_usuario.h"
#include "core/dm_principal.h"

namespace tolv {

using namespace fw::web;
using fw::data::ClientDataSet;
using fw::data::DataSetState;
using fw::data::Value;

namespace {

//! Each profile on its own colour (the button face without one), in black.
GridRowStyle CorDoPerfil(const ClientDataSet& lista, int registro) {
    // A list statement without COR_PERFIL, or a text CorDoTexto cannot read, ends in the same grey
    // fallback.
    const fw::data::Field* cor = lista.FindField("COR_PERFIL");
    const auto rgb = cor ? CorDoTexto(lista.ValueAt(registro, cor->Index()).AsString()) : std::nullopt;
    return {"#000000", rgb ? CorCss(*rgb) : "#f0f0f0"};
}

}  // namespace

// The window's rights are read under the menu's own action, the one the
// rights editor writes.
const CadastroInfo kCadastroPerfis{
    .nome = "frmPerfis",
    .caption = ".: Cadastro Perfis de Usuários",
    .acao = "acPerfil_Tolv",
    .classe = &Classe<TUsuario>(),
    .registro = [](Session& s) -> ClientDataSet& { return *dm(s).cdsUsuario; },
    .chave = "CODIGO",
    .descricao = "NOME",
    .titulo_detalhes = "Detalhes do Perfil",
    .campos = {{"NOME", "Descrição*", 360}, {"COR_GRID", "Cor no Grid", 160}},
    .colunas = {{"CODIGO", "Código", 80}, {"NOME", "Descrição"}},
    .obrigatorios = {{"NOME", "A descrição do perfil é obrigatória!"}},
    .pergunta_exclusao = "Deseja excluir o usuário ",
    .insere_com_tag10 = false,
    .linhas_grid = 15,
    .msg_alterar = "Impossível alterar registro!",
    .msg_excluir = "Impossivel excluir este registro!",
};

TfrmPerfis::TfrmPerfis(Session& s) : TfrmCadastroUsuario(s, kCadastroPerfis) {
    btnImprimir->SetVisible(false);
    pnDetalhes->SetHeight(140);
    pgcPermissoes = tsCadastro->Add<PageControl>();
    pgcPermissoes->SetName("pgcPermissoes");
    pgcPermissoes->SetBounds(8, 156, 568, 236);
    pgcPermissoes->SetAnchors(akLeft | akTop | akRight | akBottom);
    tsPermissoes = pgcPermissoes->AddPage(" Permissões ");
    tsPermissoes->SetName("tsPermissoes");
    tsPermissoes->SetBounds(0, 0, 564, 210);
    editor = std::make_unique<TEditorPermissoes>(*tsPermissoes);
    // Set before any list is opened, so the first rows drawn are already coloured.
    dbgLista->OnRowStyle = &CorDoPerfil;
    DBEdit* cor = EditDoCampo("COR_GRID");
    cor->AddCssClass("caixa-cor");  // the colour itself, not its stored name
    btnBusca_Cor = pnDetalhes->Add<Button>();
    btnBusca_Cor->SetName("btnBusca_Cor");
    btnBusca_Cor->SetTag(55);
    btnBusca_Cor->SetIcon("search");
    btnBusca_Cor->SetHint("Escolher a cor");
    btnBusca_Cor->SetBounds(cor->Left() + cor->Width() + 2, cor->Top(), 26, cor->Height());
    btnBusca_Cor->OnClick.Connect(this, &TfrmPerfis::btnBusca_CorClick);
    OnShow.Connect(this, &TfrmPerfis::PerfisFormShow);
}

void TfrmPerfis::PerfisFormShow() {
    btnIncluir->SetVisible(Principal());
    btnExcluir->SetVisible(Principal());
    OrganizaBotoes(*this);  // the buttons left close up
    // Without a menu and its actions there is nothing to build the rights from, so the editor is
    // left as it is.
    if (Menu && Acoes) editor->ConstroiLista(*Menu, *Acoes);
    DesabilitaEdicao(*this);
}

void TfrmPerfis::Pesquisa(const std::string& texto) {
    const std::string busca = Trim(texto);
    const TClasse_Base& c = Classe<TUsuario>();
    // In this module an empty box still searches, with "%%" as the pattern, because statement 17
    // also needs the OPCAO value that limits the list.
    if (Modulo == "TOLV") {
        AbreLista(c.Get_SQL(TipoBanco, 17), [&](fw::data::Params& p) {
            p.Set("NOME", Value("%" + busca + "%"));
            p.Set("OPCAO", Value(std::string(kAcessoModulo)));
        });
    } else if (!busca.empty()) {
        AbreLista(c.Get_SQL(TipoBanco, 3), [&](fw::data::Params& p) { p.Set("NOME", Value("%" + busca + "%")); });
    } else {
        AbreLista(c.Get_SQL(TipoBanco, 6), nullptr);
    }
}

void TfrmPerfis::MostraRegistro(const Value& chave) {
    TfrmCadastro::CarregaRegistro(chave);
    ClientDataSet& r = Registro();
    if (r.IsEmpty()) return;
    const std::string perfil = Trim(r.FieldByName("CD_PERFIL").AsString());
    // The rights shown belong to the linked profile when there is one, else to the record itself.
    // CODIGO 12 with a blank CD_PERFIL shows the ticks of 12; with CD_PERFIL "5" it shows those of
    // 5.
    const int titular = perfil.empty() ? int(r.FieldByName("CODIGO").AsInteger()) : TextoParaInteiro(perfil);
    editor->MostraMarcas(dm(), titular, Modulo);
    // A missing or unreadable colour is painted white, so the box does not keep the colour of the
    // record shown before.
    PintaCor(CorDoTexto(r.FieldByName("COR_GRID").AsString()).value_or(kBranco));
}

void TfrmPerfis::PintaCor(int rgb) { EditDoCampo("COR_GRID")->SetColor(rgb); }

void TfrmPerfis::btnBusca_CorClick() {
    if (const auto cor = EscolheCor(GetSession())) btnBusca_CorSelect(*cor);
}

void TfrmPerfis::btnBusca_CorSelect(int cor) {
    ClientDataSet& r = Registro();
    // Outside an edit or insertion the choice is dropped whole: neither the box nor the field
    // changes, so the two cannot disagree.
    if (r.State() != DataSetState::Edit && r.State() != DataSetState::Insert) return;
    PintaCor(cor);
    r.FieldByName("COR_GRID").SetAsString(TextoDaCor(cor));
}

void TfrmPerfis::NovoRegistro(ClientDataSet& r) {
    // This mark is what makes the new row a profile and not a user; the ticks and the colour of
    // the last record shown are cleared with it.
    r.FieldByName("FLG_PERFIL").SetAsString("S");
    editor->MarcaTodas(false);
    PintaCor(kBranco);
}

// The base runs first, so the enabling set here has the last word. An insertion keeps what the
// base gave it.
void TfrmPerfis::EdicaoIniciada(bool inclusao) {
    TfrmCadastroUsuario::EdicaoIniciada(inclusao);
    if (inclusao) return;
    EditDoCampo("COR_GRID")->SetEnabled(Principal());
    btnBusca_Cor->SetEnabled(Principal());
}

fw::web::Component* TfrmPerfis::FocoAlteracao() const { return editor->dbgPermissoes; }

bool TfrmPerfis::ValidaCampos() {
    if (!TfrmCadastro::ValidaCampos()) return false;
    const ClientDataSet& r = Registro();
    // A new record cannot be the one the current user depends on, so the check that he keeps his
    // own access applies to existing ones.
    if (!RegistroNovo(r) &&
        RetiraProprioAcesso(*editor, int(r.FieldByName("CODIGO").AsInteger()))) {
        MostraMensagem(kSemAutoRemocao, icAlerta);
        return false;
    }
    return true;
}

std::vector<ClientDataSet*> TfrmPerfis::DadosParaSalvar() {
    Tdm& d = dm();
    // The ticks are written before the datasets are handed over, so cdsUsuPerm already carries
    // them when the caller saves it after the record.
    editor->GravaMarcas(d, int(Registro().FieldByName("CODIGO").AsInteger()), Modulo);
    return {&Registro(), d.cdsUsuPerm};
}

std::string TfrmPerfis::PerguntaExclusao() const {
    return Info().pergunta_exclusao + Registro().FieldByName("NOMECOMPLETO").AsString() + " ?";
}

TfrmPerfis& frmPerfis(Session& s) { return s.FormInstance<TfrmPerfis>(); }
TfrmPerfis& frmPerfis() { return frmPerfis(SessaoAtual()); }

}  // namespace tolv
