/*
 * Builds the session's main page from constant tables of actions, menu items and tree groups, and
 * runs what the user picks there. The constructor makes the controls, then the actions, then the
 * menu linked to them; only an admitted user gets rights, side tree, tab host and show handlers.
 * Showing the page settles the health unit through DefineUnidade, which the unit button calls
 * again. A tree click executes an action, ActionList1Execute checks it against rights and tab
 * limit, and AbreFormulario opens the form registered under its name in the server module. The
 * destructor logs the module exit.
 */
#include "shell/main_form.h"

#include <spdlog/spdlog.h>

#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "common/text_helpers.h"
#include "core/classe_base.h"
#include "core/classes_registro.h"
#include "framework/data/firebird/error_text.h"
#include "framework/web/version.h"
#include "shell/entrega_portal.h"
#include "shell/escolhe_unidade.h"
#include "shell/main_module.h"
#include "shell/permissoes_pagina.h"
#include "shell/server_module.h"
#include "shell/versao.h"

namespace tolv {

using namespace fw::web;

namespace {

//! An action of the list: its tag and what it opens (a tab with this
//! title, a modal report form, or nothing).
struct DefAcao {
    const char* nome;
    int tag;
    const char* aba;      //!< tab title; null when it opens no tab
    bool relatorio;       //!< a modal report form
};

// Rows with neither a tab title nor the report flag still become actions, but CriaAcoes gives them
// no handler of their own. The tag matters to AcaoVisivel, which refuses a restricted user any tag
// of 2 or more. The rows must outlive every session, because the handlers keep pointers to them.
const DefAcao kAcoes[] = {
    {"acAtualiza_CNAE", 1, nullptr, false},
    {"acEstabelecimento", 0, "Cad. Estabelecimentos", false},
    {"acVisita", 0, "Registro Visita", false},
    {"acOrigem", 0, "Cad. Origem Visitas", false},
    {"acFinalidade", 0, "Cad. Finalidades Visitas", false},
    {"acProcedimento", 0, "Cad. Procedimentos", false},
    {"acProvidencia", 0, "Cad. Providências", false},
    {"acAgenda_Visita", 0, "Agendamentos Visitas", false},
    {"acControle_Visitas", 0, "Controle Visitas Agendadas", false},
    {"acrAtividade_Estabelecimento", 1, nullptr, true},
    {"acrVisitas_Realizadas", 1, nullptr, true},
    {"acAgente", 0, "Cad. Agentes", false},
    {"acrVisitas_Agendadas", 1, nullptr, true},
    {"acrProducao_Agente", 1, nullptr, true},
    {"acResponsavel", 0, "Cad. Responsáveis", false},
    {"acTipo_Solicitacao", 0, nullptr, false},
    {"acSolicitacoes", 0, nullptr, false},
    {"acAcompanhamento", 0, nullptr, false},
    {"acStatus_Solicitacao", 0, nullptr, false},
    {"acCNAE", 0, "Cad. CNAE", false},
    {"acSubgrupo", 0, nullptr, false},
    {"acrSolicitacao_Tipo", 1, nullptr, false},
    {"acrHistorico_Guia", 1, nullptr, false},
    {"acProducao", 0, "Produção Diária", false},
    {"acTroca_Unidade", 1, nullptr, false},
    {"acUsuarios_Tolv", 0, "Cad. Usuários", false},
    {"acImp_Sivisa", 1, nullptr, false},
    {"Tolv_Atualizacao", 1, nullptr, false},
    {"acPerfil_Tolv", 0, "Cad. Perfis", false},
    {"acrProducao", 1, nullptr, true},
    {"acrEstabelecimentos", 1, nullptr, true},
    {"acrRelEstabelecimentosVisitas", 1, nullptr, true},
};

//! An item of the top menu under its parent (null: a top-level item).
struct DefItem {
    const char* nome;
    const char* pai;
    const char* caption;
    const char* acao;
    int imagem;
};

// A parent must stand above its children, since CriaMenu looks it up by name among the items
// already added. The acao column has to match a name in kAcoes. Caption numbers and item names do
// not always agree: mn0401_Atividades is shown as 04.03, so search by name, not by number.
const DefItem kMenu[] = {
    {"mn01_Cadastros", nullptr, "01. Cadastros", nullptr, -1},
    {"mn0101_Estabelecimentos", "mn01_Cadastros", "01.01. Estabelecimentos", "acEstabelecimento", 1},
    {"mn0102_Agentes", "mn01_Cadastros", "01.02. Agentes", "acAgente", 3},
    {"mn0103_Tecnicos", "mn01_Cadastros", "01.03. Técnicos e Responsáveis", "acResponsavel", 5},
    {"mn0104_Procedimentos", "mn01_Cadastros", "01.04. Procedimentos", "acProcedimento", 7},
    {"mn0105_Tabelas", "mn01_Cadastros", "01.05. Tabelas Auxiliares", nullptr, -1},
    {"mn010501_Providencias", "mn0105_Tabelas", "01.05.01. Providências", "acProvidencia", -1},
    {"mn010502_Origens", "mn0105_Tabelas", "01.05.02. Origens das Visitas", "acOrigem", -1},
    {"mn010503_Finalidades", "mn0105_Tabelas", "01.05.03. Finalidades das Visitas", "acFinalidade", -1},
    {"mn010504_CNAE", "mn0105_Tabelas", "01.05.04. Atividades Econômicas (CNAE)", "acCNAE", -1},
    {"mn02_Lancamentos", nullptr, "02. Lançamentos", nullptr, -1},
    {"mn0201_Producao", "mn02_Lancamentos", "02.01. Produção Diária", "acProducao", 9},
    {"mn03_Visitas", nullptr, "03. Visitas", nullptr, -1},
    {"mn0301_Visitas", "mn03_Visitas", "03.01. Registro de Visita", "acVisita", 11},
    {"mn0302_Agenda", "mn03_Visitas", "03.02. Agendamento", "acAgenda_Visita", 13},
    {"acControleVisitas1", "mn03_Visitas", "03.03. Controle de Visitas Agendadas", "acControle_Visitas", -1},
    {"mn04_Relatorios", nullptr, "04. Relatórios", nullptr, -1},
    {"acrEstabelecimentos1", "mn04_Relatorios", "04.01. Estabelecimentos", "acrEstabelecimentos", -1},
    {"acrRelEstabelecimentosVisistas1", "mn04_Relatorios", "04.02. Estabelecimentos por Visitas",
     "acrRelEstabelecimentosVisitas", -1},
    {"mn0401_Atividades", "mn04_Relatorios", "04.03. Atividades por Estabelecimento", "acrAtividade_Estabelecimento", -1},
    {"mn0402_Visitas_Realizadas", "mn04_Relatorios", "04.04. Visitas Realizadas", "acrVisitas_Realizadas", -1},
    {"mn0403_Visitas_Agendadas", "mn04_Relatorios", "04.05. Visitas Agendadas", "acrVisitas_Agendadas", -1},
    {"mn0404_Producao", "mn04_Relatorios", "04.06. Produção", nullptr, -1},
    {"acrProducao1", "mn0404_Producao", "04.06.01. Geral", "acrProducao", -1},
    {"acrProducaoAgente2", "mn0404_Producao", "04.06.02. por Agente", "acrProducao_Agente", -1},
    {"mn05_Utilitarios", nullptr, "05. Utilitários", nullptr, -1},
    {"mn0501_Usuarios", "mn05_Utilitarios", "05.01. Usuários", "acUsuarios_Tolv", -1},
    {"mn0502_Perfis", "mn05_Utilitarios", "05.02. Perfis de Usuários", "acPerfil_Tolv", -1},
};

//! The side tree: groups and their leaves (text, action, image).
struct DefFolha {
    const char* texto;
    const char* acao;
    int imagem;
};
struct DefGrupo {
    const char* texto;
    std::vector<DefFolha> folhas;
};

// Built on the first call and then shared by the sessions as constant data. Leaf texts must stay
// unique across the groups, because menuLateralClick finds the action by text and stops at the
// first match.
const std::vector<DefGrupo>& GruposLaterais() {
    static const std::vector<DefGrupo> grupos = {
        {"Cadastros",
         {{"Estabelecimentos", "acEstabelecimento", 1},
          {"Agentes", "acAgente", 3},
          {"Técnicos/Responsáveis", "acResponsavel", 5},
          {"Procedimentos", "acProcedimento", 7}}},
        {"Lançamentos", {{"Produção Diária", "acProducao", 9}}},
        {"Visitas", {{"Registro de Visita", "acVisita", 11}, {"Agendamento", "acAgenda_Visita", 13}}},
        {"Utilitários", {{"Usuários", "acUsuarios_Tolv", 15}, {"Perfis de Usuários", "acPerfil_Tolv", 17}}},
    };
    return grupos;
}

// Gives "menu-9" for image 9 and an empty name for -1, the tables' mark for no icon. Zero is a
// real image: the group nodes of the side tree use "menu-0".
std::string IconeMenu(int imagem) { return imagem < 0 ? "" : "menu-" + std::to_string(imagem); }

Label* Rotulo(Component* pai, const char* nome, std::string caption, const char* css = nullptr) {
    auto* l = pai->Add<Label>(std::move(caption));
    l->SetName(nome);
    if (css) l->SetCssClass(css);
    return l;
}

// The one size is a height for Top and Bottom and a width for Left and Right. Any other alignment
// ignores it, which is why Client panels are made with 0.
Panel* Painel(Component* pai, const char* nome, Align align, int tamanho, int cor = kDefaultColor) {
    auto* p = pai->Add<Panel>();
    p->SetName(nome);
    p->SetAlign(align);
    if (align == Align::Top || align == Align::Bottom) p->SetHeight(tamanho);
    if (align == Align::Left || align == Align::Right) p->SetWidth(tamanho);
    p->SetColor(cor);
    return p;
}

}  // namespace

// ---- Creation -----------------------------------------------------------------------

TMainForm::TMainForm(Session& s) : Form(s) {
    SetName("MainForm");
    SetCaption("KVB - Módulo Tolvarinda Sanitária");
    SetBounds(0, 0, 1138, 724);
    SetColor(0xFFFFFF);
    SetBorderStyle(fw::web::BorderStyle::Single);
    SetKeyNavigation({.enabled = true, .prior = {kKeyUp, true}, .cycle = false});
    // The order matters: CriaMenu adds its items to the bar made by CriaComponentes and links them
    // to the actions made by CriaAcoes.
    CriaComponentes();
    CriaAcoes();
    CriaMenu();

    TuMM& mm = uMM(s);
    // 1. The header shows only in developer mode.
    pnCabecalho_Modulo->SetVisible(mm.Servidor && mm.Servidor->ModoDesignServidor());
    // 3. The session's report object, on its cache folder.
    if (mm.Servidor && mm.Servidor->CriaRelatorio) mm._REL = mm.Servidor->CriaRelatorio(s);
    // 4. The hand-over; a refused session stops here.
    if (!EfetuaEntrega(s)) return;
    // Set only past the hand-over. While it is false the show handlers and the unit button return
    // at once, ActionList1Execute refuses each action, and the destructor logs no exit.
    m_admitido = true;
    // 5. The work area shows with the first tab.
    pgcFrame->SetTabsVisible(false);
    pgcFrame->SetVisible(false);
    // 6.
    lblVersion->SetCaption("Versão: " + VersaoModulo("") + " - Framework: " + std::string(kFrameworkVersion));
    // 7. Permissions of this module.
    MostraMenus(*pmnTopo);
    // Comes after the hand-over because the rights are looked up by the user's code, and before
    // MontaMenuLateral, which reads the visibility of the actions. The result is kept for the
    // check in ActionList1Execute.
    m_direitos = AplicaPermissoesMenu(*pmnTopo, ActionList1, TextoParaInteiro(mm.US_CODIGO), kModuloTolv);
    // 8, 9.
    MontaMenuLateral();
    // Stays null for a refused user, so code that calls FM() has to allow for that.
    m_fm = std::make_unique<TFormManager>(this, pgcFrame);

    OnShow.Connect(this, &TMainForm::UniFormShow);
    OnShow.Connect(this, &TMainForm::UniFormAfterShow);
    OnShow.Connect(this, &TMainForm::UniFormReady);
}

void TMainForm::CriaComponentes() {
    pnCabecalho_Modulo = Painel(this, "pnCabecalho_Modulo", Align::Top, 41, kTeal);
    pnUsuario = Painel(pnCabecalho_Modulo, "pnUsuario", Align::Right, 303, kTeal);
    imgUsuario = pnUsuario->Add<Image>();
    imgUsuario->SetName("imgUsuario");
    imgUsuario->SetCssClass("img-small-user-10");
    imgUsuario->SetBounds(4, 4, 32, 32);
    lblUsuario = Rotulo(pnUsuario, "lblUsuario", "Usuário:", "tv-branco");
    lblUsuario->SetBounds(42, 3, 258, 17);
    lblCargo = Rotulo(pnUsuario, "lblCargo", "Cargo:", "tv-branco");
    lblCargo->SetBounds(42, 21, 258, 17);
    imgModulo = pnCabecalho_Modulo->Add<Image>();
    imgModulo->SetName("imgModulo");
    imgModulo->SetBounds(0, 0, 311, 40);

    pnMenu_Fundo = Painel(this, "pnMenu_Fundo", Align::Left, 240, kCinza);
    pnMenu_Fundo->SetCaption("Menu de Acesso");
    pnMenu_Fundo->SetHint("Ocultar menu");
    pnMenu_Fundo->SetCollapsible(true);
    pnBrasao_Menu = Painel(pnMenu_Fundo, "pnBrasao_Menu", Align::Top, 97, kCinza);
    // The page owns this source while the data set belongs to the session's data module. The
    // destructor has to detach imgBrasao from it before the member is destroyed.
    dslogo = std::make_unique<fw::data::DataSource>(dm(GetSession()).cdsLogo);
    imgBrasao = pnBrasao_Menu->Add<DBImage>();
    imgBrasao->SetName("imgBrasao");
    // Centred in the 240-pixel panel: 85 on the left, 70 of picture, 85 on the right.
    imgBrasao->SetBounds(85, 13, 70, 70);
    imgBrasao->SetCssClass("img-radius-5");
    imgBrasao->SetDataField("BRASAO");
    imgBrasao->SetDataSource(dslogo.get());
    pnUnidade_Atual = Painel(pnMenu_Fundo, "pnUnidade_Atual", Align::Top, 48, kTeal);
    lblUnidade_Atual = Rotulo(pnUnidade_Atual, "lblUnidade_Atual", "Unidade Atual:", "tv-unidade-atual");
    lblUnidade_Atual->SetAlign(Align::Client);
    lblUnidade_Atual->SetAlignment(TextAlign::Center);
    lblUnidade_Atual->SetBold(true);
    lblUnidade_Atual->SetWordWrap(true);
    pnOpcoes_Brasao = Painel(pnMenu_Fundo, "pnOpcoes_Brasao", Align::Top, 32, kTeal);
    lblCNES_Titulo = Rotulo(pnOpcoes_Brasao, "lblCNES_Titulo", "CNES:", "tv-prata");
    lblCNES_Titulo->SetBounds(8, 8, 40, 17);
    lblCNES = Rotulo(pnOpcoes_Brasao, "lblCNES", "...", "tv-prata");
    lblCNES->SetBounds(50, 8, 140, 17);
    btnMudanca_Unidade = pnOpcoes_Brasao->Add<Button>("");
    btnMudanca_Unidade->SetName("btnMudanca_Unidade");
    // Placed against the right edge of the 240-pixel panel: 208 + 32 = 240.
    btnMudanca_Unidade->SetBounds(208, 0, 32, 32);
    btnMudanca_Unidade->SetCssClass("btn-clear-radius-50");
    btnMudanca_Unidade->SetIcon("unidade");
    btnMudanca_Unidade->SetHint("Mudar de unidade");
    btnMudanca_Unidade->OnClick.Connect(this, &TMainForm::actSelecionarEntidadeExecute);
    lblVersion = Rotulo(pnMenu_Fundo, "lblVersion", "", "tv-versao");
    lblVersion->SetAlign(Align::Bottom);
    lblVersion->SetHeight(25);
    menuLateral = pnMenu_Fundo->Add<Tree>();
    menuLateral->SetName("menuLateral");
    menuLateral->SetAlign(Align::Client);
    menuLateral->OnNodeClick.Connect(this, &TMainForm::menuLateralClick);
    menuLateral->SetSingleExpand(true);  // a group clicked opens alone

    pnPrincipal = Painel(this, "pnPrincipal", Align::Client, 0);
    // Of these 60 pixels the unit strip below takes 36, which leaves 24 for the panel with the
    // menu bar until the bar has to grow.
    pnBase_Menu_Topo = Painel(pnPrincipal, "pnBase_Menu_Topo", Align::Top, 60);
    pnUnidade_Atual_Aparente = Painel(pnBase_Menu_Topo, "pnUnidade_Atual_Aparente", Align::Top, 36, kTeal);
    dbtNOMEFANTASIA = Rotulo(pnUnidade_Atual_Aparente, "dbtNOMEFANTASIA", "", "tv-unidade-topo");
    dbtNOMEFANTASIA->SetAlign(Align::Client);
    dbtNOMEFANTASIA->SetBold(true);
    pnMenu = Painel(pnBase_Menu_Topo, "pnMenu", Align::Client, 0);
    pmnTopo = pnMenu->Add<MenuBar>();
    pmnTopo->SetName("pmnTopo");
    pmnTopo->SetAlign(Align::Client);
    pnFrame = Painel(pnPrincipal, "pnFrame", Align::Client, 0);
    pgcFrame = pnFrame->Add<PageControl>();
    pgcFrame->SetName("pgcFrame");
    pgcFrame->SetAlign(Align::Client);
    // The home page counts in PageCount although its tab is hidden: a count of 2 means home and
    // one form, and kLimitePaginas includes it too.
    tsFrame = pgcFrame->AddPage("");
    tsFrame->SetName("tsFrame");
    tsFrame->SetTabVisible(false);
    tsFrame->OnClose.Connect(this, &TMainForm::tsFrameClose);
    fmPrincipal = tsFrame->Add<Panel>();
    fmPrincipal->SetName("fmPrincipal");
    fmPrincipal->SetAlign(Align::Client);
    fmPrincipal->SetColor(0xFFFFFF);
}

void TMainForm::CriaAcoes() {
    // One handler for the whole list, holding the checks common to all actions; what a single
    // action opens is set on the action itself further down.
    ActionList1.OnExecute = [this](Acao& a, bool& handled) { ActionList1Execute(a, handled); };
    for (const DefAcao& d : kAcoes) {
        Acao& a = ActionList1.Adiciona(d.nome, d.tag);
        if (a.Name() == "acUsuarios_Tolv") a.SetCaption("acUsuarios");
        if (d.aba || d.relatorio) {
            // The definition is read when the action runs, so the handler holds two pointers.
            const DefAcao* def = &d;
            // A report row has a null aba, and building a std::string from a null pointer is
            // undefined, so it is turned into an empty title first.
            a.OnExecute = [this, def] { AbreFormulario(def->nome, def->aba ? def->aba : "", def->relatorio); };
        }
    }
}

void TMainForm::CriaMenu() {
    for (const DefItem& d : kMenu) {
        // With a null pai the item goes on the bar itself, otherwise under the parent found by
        // name. That search works only because SetName is called on each item before the next row
        // is read.
        MenuItem* item = d.pai ? ItemMenu(d.pai)->AddItem(d.caption) : pmnTopo->AddItem(d.caption);
        item->SetName(d.nome);
        item->SetIcon(IconeMenu(d.imagem));
        // Items that only head a submenu have no action and are left unlinked.
        if (d.acao) ActionList1.Vincula(item, ActionList1[d.acao]);
    }
}

MenuItem* TMainForm::ItemMenu(std::string_view nome) const {
    // Found in the menu itself rather than kept in a map of every session.
    return pmnTopo->Find<MenuItem>(nome);
}

void TMainForm::MontaMenuLateral() {
    menuLateral->Clear();
    std::vector<TreeNode> nos;
    // Ids start at 1 because parent 0 marks a top-level node. With all the leaves visible,
    // Cadastros is 1 with leaves 2 to 5, Lançamentos is 6 with leaf 7, Visitas is 8 with 9 and 10,
    // and Utilitários is 11 with 12 and 13.
    int id = 0;
    for (const DefGrupo& g : GruposLaterais()) {
        bool algum = false;
        for (const DefFolha& f : g.folhas) algum = algum || ActionList1[f.acao].Visible();
        // A group whose leaves are all hidden is left out, so no empty heading appears and no id
        // is used up.
        if (!algum) continue;
        const int grupo = ++id;
        nos.push_back({.id = grupo, .parent = 0, .text = g.texto, .icon = IconeMenu(0), .key = "", .expanded = true});
        for (const DefFolha& f : g.folhas)
            if (ActionList1[f.acao].Visible())
                nos.push_back({.id = ++id, .parent = grupo, .text = f.texto, .icon = IconeMenu(f.imagem), .key = f.acao});
    }
    menuLateral->SetNodes(std::move(nos));
}

// ---- Showing and the unit --------------------------------------------------------------

void TMainForm::UniFormShow() {
    if (!m_admitido) return;
    TuMM& mm = uMM(GetSession());
    Tdm& d = dm(GetSession());
    // The destructor passes this name on when it logs the module exit.
    mm.KVB_MODULO = "TOLVARINDA";
    // The municipality's settings row (wide, with its coat of arms) is read by
    // the first print that needs it (Tdm::CarregaCliente), not held by every
    // idle session from its first page on.
    d.CarregaLogo();
}

bool TMainForm::DefineUnidade() {
    Session& s = GetSession();
    TuMM& mm = uMM(s);
    Tdm& d = dm(s);
    // 1, 2: exactly one active unit is taken at once.
    d.cdsGet_Values->Close();
    d.cdsGet_Values->SetCommandText(Classe<TCaduni>().Get_SQL(TipoBanco, 8));
    d.cdsGet_Values->Params() = fw::data::Params{{"CODIGO", fw::data::Value(TextoParaInteiro(mm.US_CODIGO))}};
    d.cdsGet_Values->Open();
    int unidade = 0;
    // No unit and several units both lead to the chooser; with exactly one row the user is not
    // asked. The unit code is read before the data set closes, as the row is gone afterwards.
    if (d.cdsGet_Values->RecordCount() == 1) {
        unidade = int(d.cdsGet_Values->FieldByName("CD_UNIDADE").AsInteger());
        d.cdsGet_Values->Close();
    } else {
        // 3: the chooser, whichever button closes it.
        d.cdsGet_Values->Close();
        TfrmEscolhe_Unidade& escolhe = s.FormInstance<TfrmEscolhe_Unidade>();
        escolhe.vUsuario_Codigo = TextoParaInteiro(mm.US_CODIGO);
        escolhe.ShowModal();
        // Read before ReleaseForm below, since escolhe is a reference to the form being released.
        unidade = escolhe.UnidadeSelecionada();
        // Made again for the next change of unit: an idle session keeps no chooser.
        s.ReleaseForm(escolhe);
    }
    // 4: no unit exists for the choice.
    if (unidade == 0) {
        // The page cannot work without a unit, so the session ends here and the labels keep their
        // former text.
        s.Terminate();
        return false;
    }
    // 5, 6.
    d.CarregaUnidade(unidade);
    const std::string& nome = d.NomeUnidade();
    lblUnidade_Atual->SetCaption(nome);
    lblCNES->SetCaption(d.CnesUnidade());
    dbtNOMEFANTASIA->SetCaption(nome);
    return true;
}

void TMainForm::UniFormAfterShow() {
    if (!m_admitido) return;
    DefineUnidade();
    const TuMM& mm = uMM(GetSession());
    lblUsuario->SetCaption("Usuário: " + mm.US_NOME);
    lblCargo->SetCaption("Cargo: " + mm.US_CARGO);
}

// Goes through the same steps as the first showing, so a user with exactly one unit gets it again
// without seeing the chooser.
void TMainForm::actSelecionarEntidadeExecute() {
    if (!m_admitido) return;
    DefineUnidade();
}

// ---- Navigation ------------------------------------------------------------------------

void TMainForm::menuLateralClick(const TreeNode& node) {
    if (node.parent == 0) return;  // a group opens and closes in the browser
    // The node carries only what the browser sent back, so the leaf is looked up again by its text
    // in the constant groups. A text that matches no leaf does nothing. Execute, rather than a
    // direct call to AbreFormulario, keeps the checks of ActionList1Execute in the path.
    const std::string texto = Trim(node.text);
    for (const DefGrupo& g : GruposLaterais())
        for (const DefFolha& f : g.folhas)
            if (texto == f.texto) {
                ActionList1[f.acao].Execute();
                return;
            }
}

void TMainForm::ActionList1Execute(Acao& Action, bool& Handled) {
    // The menu hides what the user may not open; whoever reaches an action
    // another way is checked against the same rights.
    if (!m_admitido || !AcaoVisivel(m_direitos, Action.Name(), Action.Tag())) {
        spdlog::warn("usuário {}: ação {} recusada", uMM(GetSession()).US_CODIGO, Action.Name());
        Handled = true;
        return;
    }
    // An action with this word in its name skips the tab limit, but not the rights check above.
    if (Action.Name().find("Bloqueio") != std::string::npos) return;
    // With a limit of 10 and the home page counted, nine forms can be open; the next action is
    // stopped with the message. Reports are stopped as well, although they open no tab, because
    // the check does not look at what the action opens.
    if (pgcFrame->PageCount() >= kLimitePaginas) {
        MostraMensagem(kMensagemLimite, icInformacao);
        Handled = true;
    }
}

// Looks the form up by action name among those registered with the server module at start. A name
// without a registration opens nothing and shows no message, and so does a session made without a
// server module.
void TMainForm::AbreFormulario(const std::string& acao, const std::string& titulo, bool relatorio) {
    TuMM& mm = uMM(GetSession());
    if (!mm.Servidor) return;
    if (relatorio) {
        // The opener shows the report form itself, so nothing is handed to the tab host and the
        // title is not used.
        if (const auto* abre = mm.Servidor->RelatorioDe(acao)) (*abre)(GetSession());
        return;
    }
    if (const auto* abre = mm.Servidor->AbaDe(acao)) m_fm->ShowForm((*abre)(GetSession()), titulo, -1);
}

void TMainForm::tsFrameClose(bool& AllowClose) {
    AllowClose = true;
    // Two pages are the home page and one form. With that form gone only the hidden home tab would
    // remain, so the whole work area is hidden.
    if (pgcFrame->PageCount() == 2) pgcFrame->SetVisible(false);
}

void TMainForm::UniFormReady() { pmnTopo->AddCssClass("menu-em-colunas"); }

void TMainForm::AjustarFormulario(Component& Sender) {
    Sender.SetWidth(Sender.Width() + 10);
    Sender.SetHeight(Sender.Height() + 10);
}

void TMainForm::FecharFormulario(Component& Sender, fw::web::CloseAction&) {
    // Relies on the tab being named "UniTabSheet" followed by the form's name. When Find gives
    // null, as for a form shown outside the tabs, nothing is closed.
    if (auto* tab = Find<TabSheet>("UniTabSheet" + Sender.Name())) tab->Close();
}

void TMainForm::UniBitBtnSairClick() {
    Tdm& d = dm(GetSession());
    // The database is closed before the session is ended, and only if it is connected, so a second
    // call does not close it again.
    if (d.Conexao.Connected()) d.Conexao.Close();
    GetSession().Terminate();
}

TMainForm::~TMainForm() {
    // UniFormDestroy: leaving the module from the unit worked in.
    try {
        // A destructor is noexcept by default, so an exception leaving it would end the whole
        // process and every other session with it. A failed log entry is therefore only written as
        // a warning.
        Tdm& d = dm(GetSession());
        const TuMM& mm = uMM(GetSession());
        // No exit is logged for a refused user or when no unit was loaded, since the entry needs
        // the unit's code and name.
        if (m_admitido && d.UnidadeEncontrada())
            d.Log_Logout_Modulo(mm.US_CODIGO, mm.US_LOGIN, mm.KVB_MODULO, std::to_string(d.CodigoUnidade()),
                                d.NomeUnidade());
    } catch (const std::exception& e) {
        spdlog::warn("saída do módulo não registrada: {}", fw::data::fb::ErrorText(e));
    }
    // The picture lets go of the coat of arms before its source goes.
    imgBrasao->SetDataSource(nullptr);
}

TMainForm& MainForm() { return SessaoAtual().FormInstance<TMainForm>(); }

}  // namespace tolv
