/*
 * Edits the system's users: login, password, profile, units, rights, links to professionals,
 * certificate and working hours. The constructor builds the controls, and UsuariosFormShow then
 * fits them to the module and loads the lookups. A record shown by MostraRegistro leaves its
 * current password in m_senha_atual; on saving, ValidaCampos judges the boxes against it,
 * AntesDeGravar writes SENHA, DadosParaSalvar gathers the datasets and RegistroSalvo passes the
 * password on. A user is active when SENHA has a value. The session's datasets, such as
 * cdsUsuario, cdsUser_Cert and cdsGet_Data, are shared, so the order of loads matters.
 */
#include "admin/f_usuarios.h"

#include <spdlog/spdlog.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "admin/f_imp_usuarios.h"
#include "admin/f_input_senha_certificado.h"
#include "admin/usuarios_comum.h"
#include "common/certificado_digital.h"
#include "common/cores.h"
#include "common/dataset_helpers.h"
#include "common/f_pesquisa_simples.h"
#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "common/prepara_formulario.h"
#include "common/text_helpers.h"
#include "core/classe_base.h"
#include "core/classes_usuario.h"
#include "core/dm_principal.h"
#include "core/salvar_dados.h"
#include "core/sql_literal.h"
#include "shell/caldrix.h"
#include "shell/main_module.h"
#include "shell/permissoes_pagina.h"

namespace tolv {

using namespace fw::web;
using fw::data::ClientDataSet;
using fw::data::DataSetState;
using fw::data::Value;

namespace {

//! The list statement of each "Mostrar" item, for this module.
constexpr int kSqlFiltro[] = {7, 16, 11, 17};

// One cipher of the session serves both ways: MostraRegistro decodes with it and AntesDeGravar
// encodes. Changing it on one side alone would make stored passwords unreadable here.
TEvCriptografa& Cifra() { return uMM().CriptosDaSessao().criptoSaude; }

//! Every `de` in `texto` replaced by `para`, exactly as written.
std::string SubstituiTodos(std::string texto, std::string_view de, std::string_view para) {
    // The search resumes after the inserted text, so a `para` that contains `de` is not replaced
    // again: "a" to "aa" in "ba" gives "baa" and stops. `de` must not be empty, as an empty text
    // is found at every position and the loop would not end.
    for (size_t i = texto.find(de); i != std::string::npos; i = texto.find(de, i + para.size()))
        texto.replace(i, de.size(), para);
    return texto;
}

//! The list's first column: grey for a user without a password, his
//! profile's colour, else the button face; the tooltip says which.
constexpr const char* kCampoCor = "CORAUX";
constexpr const char* kCampoDicaCor = "DICA_COR";

// Answers for the two made-up columns and gives nullopt for the others. The missing password is
// tested first for both colour and tooltip, so they agree: a user without a password whose profile
// is red shows grey and "Senha não foi definida". A profile colour that cannot be read falls back
// to the button face, though the tooltip still names the profile.
std::optional<std::string> CorDoUsuario(const ClientDataSet& lista, int registro, const std::string& campo) {
    if (campo != kCampoCor && campo != kCampoDicaCor) return std::nullopt;
    auto texto = [&](const char* f) { return Trim(DBGrid::RecordValue(lista, registro, f).AsString()); };
    // The stored cipher text may be made of control characters only: not trimmed.
    const bool sem_senha = DBGrid::RecordValue(lista, registro, "SENHA").AsString().empty();
    const std::string cor_perfil = texto("COR_PERFIL");
    if (campo == kCampoDicaCor) {
        if (sem_senha) return "Senha não foi definida";
        return cor_perfil.empty() ? "Sem perfil definido" : texto("PERFIL");
    }
    if (sem_senha) return CorCss(0x808080);
    const auto rgb = cor_perfil.empty() ? std::nullopt : CorDoTexto(cor_perfil);
    return CorCss(rgb.value_or(0xF0F0F0));
}

}  // namespace

// The constructor looks up the login box by the field name "NOME" given here, so renaming that
// entry also means changing EditDoCampo's callers. The layout origin repeats the text of
// kOrigemUsuarios, and the two must stay equal for the list and its print window to share layouts.
const CadastroInfo kCadastroUsuarios{
    .nome = "frmUsuarios",
    .caption = ".: Cadastro de Usuários",
    .acao = std::string(kAcaoUsuarios),
    .classe = &Classe<TUsuario>(),
    .registro = [](Session& s) -> ClientDataSet& { return *dm(s).cdsUsuario; },
    .chave = "CODIGO",
    .descricao = "NOME",
    .titulo_detalhes = "Dados do Usuário",
    .campos = {{"NOME", "Login", 200, true},
               {"NOMECOMPLETO", "Nome", 360},
               {"DE_CARGO", "Cargo/Observação", 360},
               {"CPF", "CPF", 140},
               {"EMAIL", "Email", 300}},
    .rotulo_pesquisa = "Login",
    .colunas = {{"CODIGO", "Código", 70, 18}, {"NOME", "Login", 120, 35}, {"NOMECOMPLETO", "Nome", 0, 0},
                {"PERFIL", "Perfil", 140, 40}, {"DE_CARGO", "Cargo", 160, 40}},
    .obrigatorios = {{"NOME", "O Login do usuário é obrigatório!"}, {"NOMECOMPLETO", "O Nome do usuário é obrigatório!"}},
    .pergunta_exclusao = "Deseja excluir o usuário ",
    .arquivo_impressao = "Listagem dos Usuários",
    .titulo_listagem = "Relação de Usuários",
    .insere_com_tag10 = false,
    .linhas_grid = 16,
    .msg_alterar = "Impossível alterar registro!",
    .msg_excluir = "Impossivel excluir este registro!",
    .origem_layout = "LIS_USUARIOS",
    // The filter box narrows the loaded list in place.
    .pagina_no_banco = false,
};

TfrmUsuarios::TfrmUsuarios(Session& s)
    : TfrmCadastroUsuario(s, kCadastroUsuarios), m_perfis(std::make_unique<ClientDataSet>("cdsLisPerf")) {
    Tdm& d = dm(s);
    // The details, then the permission pages below them; wide enough for a
    // profile's whole name in its box.
    TamanhoJanela(Width() + 60, Height() + 150);
    btnBloquear = UniPanel1->Add<Button>("Bloquear Senha");
    btnBloquear->SetName("btnBloquear");
    btnBloquear->SetHint("Força o usuário a trocar sua senha no próximo login");
    btnBloquear->SetBounds(369, 6, 110, 26);
    btnBloquear->OnClick.Connect(this, &TfrmUsuarios::btnBloquearClick);

    // Search box and login box both force lower case, so what is typed in one matches what is
    // typed in the other.
    edNome->SetCharCase(CharCase::Lower);
    edNome->SetWidth(300);
    edNome->SetAnchors(akLeft | akTop);  // "Mostrar" stands beside it
    auto* mostrar = tsVisualizar->Add<Label>("Mostrar");
    mostrar->SetName("lblFiltro");
    mostrar->SetBounds(316, 8, 140, 16);
    cbFiltro = tsVisualizar->Add<ComboBox>();
    cbFiltro->SetName("cbFiltro");
    cbFiltro->SetTag(3);
    cbFiltro->SetItems({"Todos", "Usuários Ativos", "Usuários", "Perfis"});
    cbFiltro->SetItemIndex(0, Fire::No);
    cbFiltro->SetBounds(316, 26, 140, 24);
    cbFiltro->OnChange.Connect(this, &TfrmUsuarios::cbFiltroChange);

    DBEdit* login = EditDoCampo("NOME");
    login->SetCharCase(CharCase::Lower);
    login->OnExit.Connect(this, &TfrmUsuarios::dbeNOMEExit);
    pnDetalhes->SetWidth(360 + 24);
    pnDetalhes->SetAnchors(akLeft | akTop);
    // The second column of the details: activity, password and profile.
    auto* extra = tsCadastro->Add<Panel>();
    extra->SetName("pnSenha");
    extra->SetBounds(400, 8, 236, 268);
    chAtivo = extra->Add<CheckBox>("Ativo");
    chAtivo->SetName("chAtivo");
    chAtivo->SetBounds(8, 8, 120, 20);
    chAtivo->OnClick.Connect(this, &TfrmUsuarios::chAtivoClick);
    auto rotulo = [&](const char* nome, const char* texto, int topo) {
        auto* l = extra->Add<Label>(texto);
        l->SetName(nome);
        l->SetBounds(8, topo, 220, 16);
        return l;
    };
    auto senha = [&](const char* nome, int topo) {
        auto* e = extra->Add<Edit>();
        e->SetName(nome);
        e->SetPassword(true);
        e->SetBounds(8, topo, 220, 24);
        return e;
    };
    lblSenha = rotulo("lblSenha", "Senha", 34);
    edSenha = senha("edSenha", 52);
    lblConfirma = rotulo("lblConfirma", "Confirmação", 80);
    edConfirma = senha("edConfirma", 98);
    rotulo("lblPerfil", "Perfil (Opcional)", 130);
    // The source is tied to m_perfis while that is still empty; UsuariosFormShow fills it at
    // showing time.
    m_ds_perfis = std::make_unique<fw::data::DataSource>(m_perfis.get());
    dblCD_PERFIL = extra->Add<DBLookupComboBox>();
    dblCD_PERFIL->SetName("dblCD_PERFIL");
    dblCD_PERFIL->SetDataSource(dsRegistro.get());
    dblCD_PERFIL->SetDataField("CD_PERFIL");
    dblCD_PERFIL->SetListSource(m_ds_perfis.get());
    // The user row keeps the profile's CODIGO in CD_PERFIL, while the box shows the profile's
    // NOME.
    dblCD_PERFIL->SetKeyField("CODIGO");
    dblCD_PERFIL->SetListField("NOME");
    dblCD_PERFIL->SetBounds(8, 148, 190, 24);
    dblCD_PERFIL->OnChange.Connect(this, &TfrmUsuarios::dblCD_PERFILChange);
    btnRemoverPerfil = extra->Add<Button>("X");
    btnRemoverPerfil->SetName("btnRemoverPerfil");
    btnRemoverPerfil->SetTag(55);
    btnRemoverPerfil->SetHint("Remover o perfil");
    btnRemoverPerfil->SetBounds(202, 148, 26, 24);
    btnRemoverPerfil->OnClick.Connect(this, &TfrmUsuarios::btnRemoverPerfilClick);
    chPublicarRel = extra->Add<DBCheckBox>("Habilitar publicação de relatórios para o Controle Interno");
    chPublicarRel->SetName("chPERMITE_PUBLICAR_REL");
    chPublicarRel->SetDataSource(dsRegistro.get());
    chPublicarRel->SetDataField("PERMITE_PUBLICAR_REL");
    chPublicarRel->SetBounds(8, 182, 220, 48);

    // The colour square before the columns, its tooltip's text hidden after them.
    std::vector<GridColumn> colunas = dbgLista->Columns();
    // Neither column has a stored value: CorDoUsuario supplies both through OnCellText, which is
    // why they cannot be sorted. The hint of the first is read from the second, so the hidden
    // column has to stay in the grid.
    GridColumn cor{kCampoCor, " ", 20};
    cor.swatch = true;
    cor.read_only = true;
    cor.sortable = false;
    cor.hint_field = kCampoDicaCor;
    GridColumn dica{kCampoDicaCor, " ", 0};
    dica.visible = false;
    dica.sortable = false;
    colunas.insert(colunas.begin(), std::move(cor));
    colunas.push_back(std::move(dica));
    dbgLista->SetColumns(std::move(colunas));
    dbgLista->OnCellText = &CorDoUsuario;

    pgcPermissoes = tsCadastro->Add<PageControl>();
    pgcPermissoes->SetName("pgcPermissoes");
    // Below the details (8 + 280), down to the page's bottom.
    pgcPermissoes->SetBounds(8, 296, 568, tsCadastro->Height() - 296 - 8);
    pgcPermissoes->SetAnchors(akLeft | akTop | akRight | akBottom);
    auto pagina = [&](const char* nome, const char* titulo) {
        TabSheet* t = pgcPermissoes->AddPage(titulo);
        t->SetName(nome);
        t->SetBounds(0, 0, 564, pgcPermissoes->Height() - 28);
        return t;
    };
    tsUnidades = pagina("tsUnidades", " Unidades Acessíveis ");
    tsPermissoes = pagina("tsPermissoes", " Permissões ");
    tsVinculos = pagina("tsVinculos", "Vínculos");
    tsCertificado = pagina("tsCertificado", "Certificação Digital (AI)");
    tsHorarioTrabalho = pagina("tsHorarioTrabalho", "Horário de Trabalho");
    // The units and rights editors build themselves on their tab pages, so the pages must exist
    // first.
    unidades = std::make_unique<TUnidadesUsuario>(*tsUnidades);
    editor = std::make_unique<TEditorPermissoes>(*tsPermissoes);
    CriaVinculos();
    CriaHorario();

    m_ds_cert = std::make_unique<fw::data::DataSource>(d.cdsUser_Cert);
    int topo = 8;
    // `topo` is captured by reference and moves down 30 with each call. Five calls take it from 8
    // to 158, which is where the upload and remove buttons land; another field pushes them down by
    // itself.
    auto campo_cert = [&](const char* campo, const char* texto) {
        auto* l = tsCertificado->Add<Label>(texto);
        l->SetName(std::string("lbl") + campo);
        l->SetBounds(8, topo, 120, 16);
        auto* e = tsCertificado->Add<DBEdit>();
        e->SetName(std::string("dbe") + campo);
        e->SetTag(1);
        // The certificate's data is shown for reading; its values come from the uploaded file in
        // CarregaCertificado.
        e->SetReadOnly(true);
        e->SetCharCase(CharCase::Upper);
        e->SetDataSource(m_ds_cert.get());
        e->SetDataField(campo);
        e->SetBounds(130, topo - 4, 420, 24);
        topo += 30;
        return e;
    };
    dbeCR_NOME_RAZAO = campo_cert("CR_NOME_RAZAO", "Titular");
    campo_cert("CR_SERIAL", "Serial");
    dbeCR_CPF_CNPJ = campo_cert("CR_CPF_CNPJ", "CPF/CNPJ");
    dbeCR_VENCIMENTO = campo_cert("CR_VENCIMENTO", "Validade");
    dbeCR_CERTIFICADORA = campo_cert("CR_CERTIFICADORA", "Certificadora");
    uplArquivo = tsCertificado->Add<FileUpload>("Selecione o Certificado");
    uplArquivo->SetName("btnLocalizarCertificado");
    uplArquivo->SetTag(55);
    uplArquivo->SetAccept(".pfx,.p12");
    uplArquivo->SetBounds(8, topo, 200, 26);
    uplArquivo->OnCompleted.Connect(this, &TfrmUsuarios::uplArquivoCompleted);
    btnLimpaCertificado = tsCertificado->Add<Button>("Remover");
    btnLimpaCertificado->SetName("btnLimpaCertificado");
    btnLimpaCertificado->SetTag(55);
    btnLimpaCertificado->SetBounds(216, topo, 100, 26);
    btnLimpaCertificado->OnClick.Connect(this, &TfrmUsuarios::btnLimpaCertificadoClick);
    OnShow.Connect(this, &TfrmUsuarios::UsuariosFormShow);
}

// C++ destroys a class's own members before its base, so the data sources created here would be
// gone while controls held by the form still pointed at them. The links are cut first.
TfrmUsuarios::~TfrmUsuarios() {
    dblCD_PERFIL->SetDataSource(nullptr);
    dblCD_PERFIL->SetListSource(nullptr);
    // Looks at direct children, which is where the bound controls of these three pages are placed.
    // One nested in a panel would be missed, as would those on pnSenha, so the profile box and the
    // publishing tick are released by name.
    for (Component* pagina : std::initializer_list<Component*>{tsCertificado, tsVinculos, tsHorarioTrabalho})
        for (Component* c : pagina->Children())
            if (auto* e = dynamic_cast<fw::web::DataBound*>(c)) e->SetDataSource(nullptr);
    chPublicarRel->SetDataSource(nullptr);
}

// Creates an edit bound to the user record and named "dbe" plus the field; the caller may rename
// it afterwards. Add it straight to a page the destructor walks, or its data source is not
// released.
DBEdit* TfrmUsuarios::EditDeDado(Component& pai, const std::string& campo, int x, int y, int largura, int tag) {
    auto* e = pai.Add<DBEdit>();
    e->SetName("dbe" + campo);
    e->SetTag(tag);
    e->SetCharCase(CharCase::Upper);
    e->SetDataSource(dsRegistro.get());
    e->SetDataField(campo);
    e->SetBounds(x, y, largura, 24);
    return e;
}

void TfrmUsuarios::CriaVinculos() {
    // Code, search button and the name beside it, one row each.
    struct Linha {
        const char* rotulo_nome;
        const char* rotulo;
        const char* campo;
        const char* edit;
        const char* botao;
        const char* nome;
    };
    const Linha linhas[] = {
        {"lblVinculoAmbulatorio", "Profissional Vinculado", "CD_MEDICO", "dbeCD_MEDICO", "btnBuscaProfissional",
         "MEDICO"},
        {"lblVinculoLaboratorio", "Profissional Laboratório", "CD_PROF", "dbeCD_PROF", "btnBuscaProfLaboratorio",
         "PROFISSIONAL"},
        {"lblVinculoRadiologia", "Profissional Radiologia", "CD_RX_PROF", "dbeCD_PROF_RX", "btnBusca_Profissional_Rx",
         "PROFISSIONAL_RX"},
    };
    std::vector<Component*> controles;
    int topo = 8;
    for (const Linha& l : linhas) {
        auto* r = tsVinculos->Add<Label>(l.rotulo);
        r->SetName(l.rotulo_nome);
        r->SetBounds(8, topo, 300, 16);
        DBEdit* codigo = EditDeDado(*tsVinculos, l.campo, 8, topo + 18, 90);
        // Replaces the name EditDeDado gave, because the radiology edit is called dbeCD_PROF_RX
        // while its field is CD_RX_PROF.
        codigo->SetName(l.edit);
        auto* b = tsVinculos->Add<Button>("...");
        b->SetName(l.botao);
        b->SetTag(55);
        b->SetHint("Pesquisar");
        b->SetBounds(102, topo + 18, 28, 24);
        DBEdit* nome = EditDeDado(*tsVinculos, l.nome, 134, topo + 18, 400, 1);
        nome->SetReadOnly(true);
        // Four controls per row, in this order, make the fixed indexes below work: row n starts at
        // 4n, so its code is 4n+1 and its button 4n+2. The radiology row, n = 2, has its code at 9
        // and its button at 10. Changing the order of rows or controls means changing those
        // indexes.
        controles.insert(controles.end(), {r, codigo, b, nome});
        topo += 50;
    }
    // The first eight are the rows of the linked and the laboratory professional. UsuariosFormShow
    // hides them outside the main module, while the radiology row stays.
    m_vinculos_principal.assign(controles.begin(), controles.begin() + 8);
    dbeCD_MEDICO = static_cast<DBEdit*>(controles[1]);
    dbeCD_PROF_RX = static_cast<DBEdit*>(controles[9]);
    dbeCD_MEDICO->OnExit.Connect(this, &TfrmUsuarios::dbeCD_MEDICOExit);
    dbeCD_PROF_RX->OnExit.Connect(this, &TfrmUsuarios::dbeCD_PROF_RXExit);
    static_cast<Button*>(controles[2])->OnClick.Connect(this, &TfrmUsuarios::btnBuscaProfissionalClick);
    static_cast<Button*>(controles[6])->OnClick.Connect(this, &TfrmUsuarios::btnBuscaProfLaboratorioClick);
    static_cast<Button*>(controles[10])->OnClick.Connect(this, &TfrmUsuarios::btnBusca_Profissional_RxClick);
    auto* liberar = tsVinculos->Add<DBCheckBox>(" Liberar filtros por profissional");
    liberar->SetName("chFLG_LIBERAR_RELATORIOS");
    liberar->SetDataSource(dsRegistro.get());
    liberar->SetDataField("FLG_LIBERAR_RELATORIOS");
    liberar->SetBounds(8, topo + 4, 300, 20);
}

void TfrmUsuarios::CriaHorario() {
    auto* intervalo = tsHorarioTrabalho->Add<Label>("Intervalo de Horário de Trabalho ");
    intervalo->SetName("lblIntervalo");
    intervalo->SetBounds(8, 8, 300, 16);
    int x = 8;
    // Each pair takes 130 across: "De" has its label at 8 and its box at 44, "Até" at 138 and 174.
    for (const auto& [campo, rotulo] : {std::pair{"HORA_DE", "De: "}, std::pair{"HORA_ATE", "Até: "}}) {
        auto* l = tsHorarioTrabalho->Add<Label>(rotulo);
        l->SetName(std::string("lbl") + campo);
        l->SetBounds(x, 34, 34, 16);
        DBEdit* e = EditDeDado(*tsHorarioTrabalho, campo, x + 36, 30, 70);
        e->SetEditMask("99:99");
        x += 130;
    }
    auto* dias = tsHorarioTrabalho->Add<Label>("Dias da Semana ");
    dias->SetName("lblDias");
    dias->SetBounds(8, 70, 300, 16);
    const std::pair<const char*, const char*> kDias[] = {
        {"FLG_SEG", "Segunda-Feira"}, {"FLG_TER", "Terça-Feira"}, {"FLG_QUA", "Quarta-Feira"},
        {"FLG_QUI", "Quinta-Feira"},  {"FLG_SEX", "Sexta-Feira"}, {"FLG_SAB", "Sábado"},
        {"FLG_DOM", "Domingo"}};
    int i = 0;
    for (const auto& [campo, rotulo] : kDias) {
        auto* c = tsHorarioTrabalho->Add<DBCheckBox>(rotulo);
        c->SetName(std::string("ch") + campo);
        c->SetDataSource(dsRegistro.get());
        c->SetDataField(campo);
        c->SetBounds(8 + (i % 4) * 130, 92 + (i / 4) * 26, 126, 20);
        ++i;
    }
}

// More than looks: ValidaCampos skips the password checks while edSenha is hidden, so hiding the
// boxes also lifts the demand for a password.
void TfrmUsuarios::MostraSenha(bool visivel) {
    for (Component* c : std::initializer_list<Component*>{lblSenha, edSenha, lblConfirma, edConfirma}) c->SetVisible(visivel);
}

// Fits the window to the module at each showing, then loads what its lists need: units, rights and
// the profiles for the lookup. Outside the main module the units page, the active tick and the
// password boxes disappear.
void TfrmUsuarios::UsuariosFormShow() {
    Tdm& d = dm();
    pgcPermissoes->SetActivePage(tsUnidades, Fire::No);
    const bool principal = Principal();
    for (Component* c : std::initializer_list<Component*>{btnIncluir, btnExcluir, chAtivo}) c->SetVisible(principal);
    OrganizaBotoes(*this);  // the buttons left close up
    tsUnidades->SetTabVisible(principal);
    // The units page was made active above; once its tab is hidden another page has to take its
    // place.
    if (!principal) pgcPermissoes->SetActivePage(tsPermissoes, Fire::No);
    MostraSenha(principal);
    for (Component* c : m_vinculos_principal) c->SetVisible(principal);
    unidades->ConstroiLista(d);
    if (Menu && Acoes) editor->ConstroiLista(*Menu, *Acoes);
    TUniClientDataSet& runner = *d.cdsGet_Data;
    runner.Close();
    runner.Params().Clear();
    runner.SetCommandText(Classe<TUsuario>().Get_SQL(TipoBanco, 6));
    runner.OpenSetDataTo(*m_perfis);
    // The insert button was shown or hidden by Principal() above, so this loads the list at once
    // outside the main module, while the main module waits for the user to search.
    if (!btnIncluir->Visible()) btnPesquisaClick();
    DesabilitaEdicao(*this);
    // Set without firing, so that cbFiltroChange does not run on the list during the showing.
    cbFiltro->SetItemIndex(0, Fire::No);
}

// ---- List ----------------------------------------------------------------------------

void TfrmUsuarios::Pesquisa(const std::string& texto) {
    // Three ways to list: this module picks a statement by the "Mostrar" item, and elsewhere a
    // search text or its absence decides. Whichever ran is also kept in vPesquisa for the print
    // window.
    const std::string busca = Trim(texto);
    const TClasse_Base& c = Classe<TUsuario>();
    // The combo may have no item chosen, index -1, which would read outside kSqlFiltro. Clamped,
    // it becomes 0 and picks statement 7, while item 3 picks statement 17.
    const int indice = std::clamp(cbFiltro->ItemIndex(), 0, 3);
    // Declared outside the branches because vPesquisa is made from it at the end: a search for
    // "ana" turns :NOME into the literal '%ana%'. A new named parameter in these statements needs
    // its own replacement there, or the print would run with it unfilled.
    std::string sql;
    if (Modulo == "TOLV") {
        sql = c.Get_SQL(TipoBanco, kSqlFiltro[indice]);
        AbreLista(sql, [&](fw::data::Params& p) {
            p.Set("NOME", Value("%" + busca + "%"));
            p.Set("OPCAO", Value(std::string(kAcessoModulo)));
        });
    } else if (!busca.empty()) {
        // The condition is glued onto the statement's text, so statement 3 has to end inside its
        // WHERE clause; the branch below needs statement 0 to have no WHERE and nothing after its
        // tables.
        sql = c.Get_SQL(TipoBanco, 3) + " AND U.CODIGO > 0";
        AbreLista(sql, [&](fw::data::Params& p) { p.Set("NOME", Value("%" + busca + "%")); });
    } else {
        sql = c.Get_SQL(TipoBanco, 0) + " WHERE U.CODIGO > 0";
        AbreLista(sql, nullptr);
    }
    // The print gets the search as one text: the values go in quoted.
    vPesquisa = SubstituiTodos(SubstituiTodos(Trim(sql), ":NOME", SqlLiteral("%" + busca + "%")), ":OPCAO",
                               SqlLiteral(kAcessoModulo));
}

void TfrmUsuarios::cbFiltroChange() {
    if (!cdsLista->Active()) return;
    const int indice = cbFiltro->ItemIndex();
    // With no item chosen the filter already in force is kept.
    if (indice < 0 || indice > 3) return;
    // The loaded list is narrowed in place: all, active users, users, profiles.
    cdsLista->SetFilter([indice](ClientDataSet& ds) {
        // Columns are looked up with FindField, so a list without them does not fail: without
        // FLG_PERFIL a row counts as a user, and without SENHA it is not active.
        const fw::data::Field* f = ds.FindField("FLG_PERFIL");
        const bool perfil = f && f->AsString() == "S";
        const fw::data::Field* senha = ds.FindField("SENHA");
        switch (indice) {
            // Active means a SENHA that is not null, the same state AntesDeGravar writes when a
            // user is switched off. Profiles are left out even if they hold a value there.
            case 1: return !perfil && senha && !senha->IsNull();
            case 2: return !perfil;
            case 3: return perfil;
            default: return true;
        }
    });
    // The first item shows the whole list, so the filter is simply switched off.
    cdsLista->SetFiltered(indice != 0);
}

// Loads the record, then brings the parts that are not data-bound into line with it: tick,
// password boxes, units and rights. An empty record leaves them untouched.
void TfrmUsuarios::MostraRegistro(const Value& chave) {
    TfrmCadastro::CarregaRegistro(chave);
    Tdm& d = dm();
    ClientDataSet& r = Registro();
    if (r.IsEmpty()) return;
    const int codigo = int(r.FieldByName("CODIGO").AsInteger());
    const std::string senha = r.FieldByName("SENHA").AsString();
    // The tick has no field of its own; it is derived from the stored password. Set without
    // firing, it does not run chAtivoClick, so the boxes are shown or hidden by the next call.
    chAtivo->SetChecked(!Trim(senha).empty(), Fire::No);
    MostraSenha(chAtivo->Checked() && Principal());
    unidades->MostraMarcas(d, codigo);
    const std::string perfil = Trim(r.FieldByName("CD_PERFIL").AsString());
    // With a profile, the rights loaded are the profile's: user 40 with CD_PERFIL "7" loads the
    // ticks of 7, and without one those of 40. The rights page is then hidden for a profiled user,
    // since the ticks are not his to change.
    editor->MostraMarcas(d, perfil.empty() ? codigo : TextoParaInteiro(perfil), Modulo);
    tsPermissoes->SetTabVisible(perfil.empty());
    // The stored password stays on the server: the boxes start empty.
    m_senha_atual = senha.empty() ? "" : Cifra().CriptoBinToText(senha);
    // Empty boxes mean "unchanged": ValidaCampos lets them pass and AntesDeGravar falls back on
    // m_senha_atual.
    edSenha->SetText("", Fire::No);
    edConfirma->SetText("", Fire::No);
}

void TfrmUsuarios::NovoRegistro(ClientDataSet&) {
    Tdm& d = dm();
    TUniClientDataSet& runner = *d.cdsGet_Data;
    runner.Close();
    runner.Params().Clear();
    // A new user has no code to look up, so this statement takes no parameter; EdicaoIniciada uses
    // statement 2 with the user's CODIGO for an existing one.
    runner.SetCommandText(Classe<TUsuario_certificado>().Get_SQL(TipoBanco, 1));
    runner.OpenSetDataTo(*d.cdsUser_Cert);
    // Must be cleared, as AntesDeGravar uses it when the password box is empty, and the new user
    // would get the password of the record shown before.
    m_senha_atual.clear();
    edSenha->SetText("", Fire::No);
    edConfirma->SetText("", Fire::No);
    // Ticks left by the last record would otherwise be written under the new user's code on
    // saving.
    editor->MarcaTodas(false);
    unidades->MarcaTodas(false);
    tsPermissoes->SetTabVisible(true);
    pgcPermissoes->SetVisible(true);
    LiberaSenha();
}

void TfrmUsuarios::LiberaSenha() {
    // Not data-bound, so the edit state does not reach them by itself.
    for (Component* c : std::initializer_list<Component*>{chAtivo, edSenha, edConfirma}) c->SetEnabled(true);
}

void TfrmUsuarios::EdicaoIniciada(bool inclusao) {
    TfrmCadastroUsuario::EdicaoIniciada(inclusao);
    // An insertion needs nothing more: NovoRegistro unlocks the password controls and opens the
    // certificate dataset itself.
    if (inclusao) return;
    LiberaSenha();
    Tdm& d = dm();
    TUniClientDataSet& runner = *d.cdsGet_Data;
    runner.Close();
    runner.Params().Clear();
    runner.SetCommandText(Classe<TUsuario_certificado>().Get_SQL(TipoBanco, 2));
    // The certificate is read when editing starts, not when the record is shown, so cdsUser_Cert
    // belongs to the user under edit from here on.
    runner.Params().Set("CD_USUARIO", Registro().FieldByName("CODIGO").Value());
    runner.OpenSetDataTo(*d.cdsUser_Cert);
}

void TfrmUsuarios::chAtivoClick() { MostraSenha(chAtivo->Checked() && Principal()); }

void TfrmUsuarios::dblCD_PERFILChange() {
    tsPermissoes->SetTabVisible(Trim(dblCD_PERFIL->Text()).empty());
    // The page control goes when both tabs are hidden. Outside the main module the units tab is
    // hidden, so choosing a profile there hides the whole control, with the links, certificate and
    // hours pages in it.
    pgcPermissoes->SetVisible(tsUnidades->TabVisible() || tsPermissoes->TabVisible());
}

void TfrmUsuarios::btnRemoverPerfilClick() {
    ClientDataSet& r = Registro();
    // The button is unbound, so it checks for itself that the record is being edited before it
    // writes the field.
    if (r.State() != DataSetState::Edit && r.State() != DataSetState::Insert) return;
    r.FieldByName("CD_PERFIL").Clear();
    // Without a profile the user's own rights count again, so their page is brought back, along
    // with the page control that choosing a profile may have hidden.
    tsPermissoes->SetTabVisible(true);
    pgcPermissoes->SetVisible(true);
}

// Makes a blanked code null, the value for "no professional linked". Outside an edit or insertion
// the field is left alone.
void TfrmUsuarios::LimpaSeVazio(DBEdit& edit, const char* campo) {
    ClientDataSet& r = Registro();
    if (r.State() != DataSetState::Edit && r.State() != DataSetState::Insert) return;
    if (Trim(edit.Text()).empty()) r.FieldByName(campo).Clear();
}

void TfrmUsuarios::dbeCD_MEDICOExit() { LimpaSeVazio(*dbeCD_MEDICO, "CD_MEDICO"); }
void TfrmUsuarios::dbeCD_PROF_RXExit() { LimpaSeVazio(*dbeCD_PROF_RX, "CD_RX_PROF"); }

void TfrmUsuarios::btnBuscaProfissionalClick() {
    // This search carries a filter on FLG_ATIVO, while the laboratory and radiology searches below
    // pass none.
    PesquisaSimples_Campo_Filtro("Profissional/Prestador", "CADMEDICO", "CD_MEDICO", "NOME", "(FLG_ATIVO='T')",
                                 Registro().FieldByName("CD_MEDICO"));
}

void TfrmUsuarios::btnBuscaProfLaboratorioClick() {
    PesquisaSimples_Campo("Profissionais de laboratório", "EX_PROFISSIONAIS", "CD_PROF", "NM_PROF",
                          Registro().FieldByName("CD_PROF"));
}

void TfrmUsuarios::btnBusca_Profissional_RxClick() {
    PesquisaSimples_Campo("Profissionais de radiologia", "RX_PROFISSIONAL", "CD_RX_PROF", "DE_RX_PROF",
                          Registro().FieldByName("CD_RX_PROF"));
}

// Checks the login as the user leaves the box. Spaces are refused for any record, but the search
// for a namesake is made for new ones, as an existing user would find himself. A refused login is
// emptied and gets the focus back.
void TfrmUsuarios::dbeNOMEExit() {
    DBEdit* login = EditDoCampo("NOME");
    const std::string texto = login->Text();
    if (texto.find(' ') != std::string::npos) {
        MostraMensagem("O login do Usuário não pode conter espaços!", icInformacao);
        login->SetText("");
        login->SetFocus();
        return;
    }
    if (!RegistroNovo(Registro()) || texto.empty()) return;
    ClientDataSet& aux = *dm().cdsAux;
    aux.Close();
    aux.SetCommandText(Classe<TUsuario>().Get_SQL(TipoBanco, 3));
    // The same statement serves the list search with "%" around the text; without them the whole
    // login has to match.
    aux.Params() = fw::data::Params{{"NOME", Value(Trim(texto))}};
    aux.Open();
    const bool existe = !aux.IsEmpty();
    // The answer is kept first and the shared cdsAux closed before a message is shown.
    aux.Close();
    if (existe) {
        MostraMensagem("Já existe um usuário com o mesmo nome!", icAlerta);
        login->SetText("");
        login->SetFocus();
    }
}

// ---- Save ------------------------------------------------------------------------------

bool TfrmUsuarios::ValidaCampos() {
    // The required fields come first. Then the password is judged, and last the rule that nobody
    // may take away his own access to this window.
    if (!TfrmCadastro::ValidaCampos()) return false;
    ClientDataSet& r = Registro();
    const bool inserindo = RegistroNovo(r);
    // An existing active user whose boxes are left empty keeps his password.
    const bool mantem = !inserindo && !m_senha_atual.empty() && edSenha->Text().empty() && edConfirma->Text().empty();
    // A new active user with empty boxes is refused, while an existing one who has a password
    // passes. Filling just one box ends the "keeps his password" case, so the other is then
    // demanded. Hidden boxes or an unticked "Ativo" skip these checks.
    if (edSenha->Visible() && chAtivo->Checked() && !mantem) {
        auto recusa = [&](const char* texto, Edit* foco) {
            MostraMensagem(texto, icAlerta);
            foco->SetFocus();
            return false;
        };
        if (Trim(edSenha->Text()).empty()) return recusa("A Senha é obrigatória !", edSenha);
        if (Trim(edConfirma->Text()).empty()) return recusa("A Confirmação da Senha é obrigatório !", edConfirma);
        // Compared as typed, blanks included, so "abc" and "abc " count as different.
        if (edSenha->Text() != edConfirma->Text())
            return recusa("A Senha e a Confirmação da Senha são diferentes. Por favor redigite !", edSenha);
    }
    const std::string perfil = Trim(r.FieldByName("CD_PERFIL").AsString());
    const int codigo = int(r.FieldByName("CODIGO").AsInteger());
    // His own ticks, or a profile whose rights leave the users window out.
    const bool retira = perfil.empty() ? RetiraProprioAcesso(*editor, codigo)
                                       : PerfilRetiraProprioAcesso(codigo, TextoParaInteiro(perfil));
    // A record still being inserted cannot be the current user's own, so the answer matters for
    // existing ones.
    if (!inserindo && retira) {
        MostraMensagem(kSemAutoRemocao, icAlerta);
        return false;
    }
    return true;
}

// Settles SENHA just before the row is saved. A typed password wins over the current one; a new or
// active user gets it encoded, and an existing inactive one gets null. Unticking "Ativo" on a user
// with a password thus clears SENHA.
void TfrmUsuarios::AntesDeGravar(ClientDataSet& r) {
    const bool inserindo = RegistroNovo(r);
    const std::string senha = edSenha->Text().empty() ? m_senha_atual : edSenha->Text();
    // The tick is hidden outside the main module, so there the user stays as he was: active if he
    // had a password.
    const bool ativo = Principal() ? chAtivo->Checked() : !m_senha_atual.empty();
    if (inserindo || ativo) {
        r.FieldByName("SENHA").SetAsString(Cifra().TextToCriptoBin(senha));
        // Kept in plain form for RegistroSalvo, which needs it after the save; the other branch
        // empties it so that an earlier user's password is not passed on.
        m_senha_salva = senha;
    } else {
        r.FieldByName("SENHA").Clear();
        m_senha_salva.clear();
    }
    // A save from this window also takes back the "T" that btnBloquearClick sets to force a
    // password change.
    r.FieldByName("FLG_VERIFICAR_SENHA").SetAsString("N");
    // Repeated here for a save that comes before the edit's exit handler has run.
    if (Trim(dbeCD_MEDICO->Text()).empty()) r.FieldByName("CD_MEDICO").Clear();
}

// Writes ticks and pending edits into their datasets and returns those to be saved, the user's row
// first. For a user with a profile it also saves on its own account, before the caller does.
std::vector<ClientDataSet*> TfrmUsuarios::DadosParaSalvar() {
    Tdm& d = dm();
    ClientDataSet& r = Registro();
    const int codigo = int(r.FieldByName("CODIGO").AsInteger());
    const bool com_perfil = !Trim(r.FieldByName("CD_PERFIL").AsString()).empty();
    editor->GravaMarcas(d, codigo, Modulo);
    if (com_perfil) {
        // A user with a profile keeps no rights of his own. They go first, on
        // their own: once his row is saved with the profile, the save's own
        // clean-up of profiled users' rows would leave these deletions nothing
        // to delete.
        ClientDataSet& perm = *d.cdsUsuPerm;
        // Drops the ticks GravaMarcas has just written, so that only the stored rows are left to
        // delete. With three stored rights and two new ticks, three deletions remain.
        perm.CancelUpdates();
        perm.First();
        while (!perm.IsEmpty()) perm.Delete();
        // Zero means saved. On a refusal the deletions are undone, so they are not sent again with
        // the list returned below.
        if (perm.ChangeCount() > 0 && SalvarDados(d, {&perm}) != 0) perm.CancelUpdates();
    }
    unidades->GravaMarcas(d, codigo);
    // A certificate row still being edited is posted first, so its last changes go along with the
    // save.
    PostaDataSet(*d.cdsUser_Cert);
    std::vector<ClientDataSet*> dados = {&r, d.cdsUsuUnid, d.cdsUsuPerm};
    // The certificate dataset may not have been opened yet, and a closed one has nothing to save.
    if (d.cdsUser_Cert->Active()) dados.push_back(d.cdsUser_Cert);
    return dados;
}

void TfrmUsuarios::RegistroSalvo() {
    TfrmCadastroUsuario::RegistroSalvo();
    // The document-flow service learns the password of a linked user, once
    // his own rows are saved; its failure is told, not hidden.
    ClientDataSet& r = Registro();
    const std::string id = Trim(r.FieldByName("ID_CALDRIX").AsString());
    // Needs a linked id, a password and the service switched on. m_senha_salva also holds an
    // unchanged password, so the service is told again on each save of a linked active user.
    if (id.empty() || m_senha_salva.empty() || !TCaldrixConfig::GetInstance().Ativo()) return;
    bool ok = false;
    // The user's rows are already stored, so an exception must not make the save look failed; it
    // is logged, `ok` stays false and the message below tells the user.
    try {
        ok = TCaldrix::New()->AlterarSenha(m_senha_salva, TextoParaInteiro(id));
    } catch (const std::exception& e) {
        spdlog::warn("troca de senha no serviço de documentos: {}", e.what());
    }
    if (!ok)
        MostraMensagem("O usuário foi salvo, mas não foi possível alterar a sua senha no serviço de documentos.",
                       icAlerta);
}

// ---- Other buttons ---------------------------------------------------------------------

std::string TfrmUsuarios::PerguntaExclusao() const {
    return Info().pergunta_exclusao + Registro().FieldByName("NOMECOMPLETO").AsString() + " ?";
}

// Outside the main module the refusal is silent, as its delete button is hidden anyway. The main
// module still refuses the user who is logged in, so he cannot remove himself.
bool TfrmUsuarios::PodeExcluir() {
    if (!Principal()) return false;
    if (Registro().FieldByName("CODIGO").AsInteger() == TextoParaInteiro(uMM().US_CODIGO)) {
        MostraMensagem("Você não pode excluir o seu próprio usuário!", icAlerta);
        return false;
    }
    return true;
}

// Marks the selected user to change his password at the next login. It works from the list,
// without opening an edit, so it loads, changes and saves the record itself.
void TfrmUsuarios::btnBloquearClick() {
    if (!cdsLista->Active() || cdsLista->IsEmpty()) return;
    if (!PermiteOperacao(Info().acao, OperacaoCadastro::Alterar)) return;
    // The record's dataset is shared by the session, and loading another user into it would throw
    // away an edit under way in this or another window.
    const auto estado = Registro().State();
    if (estado == DataSetState::Edit || estado == DataSetState::Insert) {
        MostraMensagem(kEdicaoEmOutraJanela, icAlerta);
        return;
    }
    // A user without a password has none to change. A profile row passes this test even with a
    // null SENHA.
    if (cdsLista->FieldByName("FLG_PERFIL").AsString() != "S" && cdsLista->FieldByName("SENHA").IsNull()) {
        MostraMensagem("Este usuário encontra-se inativo. Não será possível alterar suas permissões!", icAlerta);
        return;
    }
    if (ConfirmaMensagem("Deseja realmente forçar a troca de senha desse usuário?", mtConfirmation, mbYes | mbNo, 0) !=
        mrYes)
        return;
    // The list row supplies just the key; the change is made on the full record loaded from it.
    CarregaRegistro(cdsLista->FieldByName("CODIGO").Value());
    ClientDataSet& r = Registro();
    r.Edit();
    r.FieldByName("FLG_VERIFICAR_SENHA").SetAsString("T");
    r.Post();
    // Refused (told already), the mark is not left pending for a later edit
    // of the user to store unasked.
    try {
        if (SalvarDados(dm(), {&r}) != 0) r.CancelUpdates();
    } catch (...) {
        // Covers a save that throws as well as one that answers nonzero; the exception still goes
        // on to the caller.
        r.CancelUpdates();
        throw;
    }
}

void TfrmUsuarios::Imprime() {
    if (!cdsLista->Active() || cdsLista->IsEmpty()) {
        MostraMensagem("Nada a imprimir", icInformacao);
        return;
    }
    TfimpUsuarios& f = GetSession().FormInstance<TfimpUsuarios>();
    // Set before showing, as the print window reads it when one of its buttons is clicked. The
    // statement is the one kept by the last Pesquisa.
    f._SQL = vPesquisa;
    f.ShowModal();
}

// ---- Certificate ------------------------------------------------------------------------

void TfrmUsuarios::uplArquivoCompleted(const std::string& Nome, const std::string& Caminho) {
    // The uploaded file is read where the upload left it and removed after.
    struct Remove {
        std::string caminho;
        ~Remove() {
            // The error_code form does not throw on a failed removal, which matters in a
            // destructor. It runs on leaving the handler, also after a cancelled password or an
            // exception.
            std::error_code ec;
            std::filesystem::remove(caminho, ec);
        }
    } remove{Caminho};
    (void)Nome;
    CarregaCertificado(Caminho);
}

// Asks for the password, opens the certificate with it and copies what it says into the user's
// certificate row. Nothing in the row changes until the file has been read successfully.
void TfrmUsuarios::CarregaCertificado(const std::string& arquivo) {
    if (Trim(arquivo).empty()) return;
    TfrmInputSenhaCertificado& senha_form = GetSession().FormInstance<TfrmInputSenhaCertificado>();
    const int resultado = senha_form.ShowModal();
    // Taken before the box is emptied on the next line. Cancelling gives an empty text, so it ends
    // in the same message as confirming without a password.
    const std::string senha = resultado == mrOk ? senha_form.edSenha->Text() : "";
    senha_form.edSenha->SetText("", Fire::No);  // the password is not kept
    if (senha.empty()) {
        MostraMensagem("Senha inválida, operação cancelada!", icErro);
        return;
    }
    // Binary mode keeps the bytes as uploaded; text mode could change line endings on some
    // platforms and spoil the certificate.
    std::ifstream in(arquivo, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string conteudo = bytes.str();
    const LeituraCertificado l = LeCertificado(conteudo, senha);
    if (!l.dados) {
        MostraMensagem("Arquivo do certificado está inválido ou a senha não está correta, tente novamente.", icErro);
        return;
    }
    ClientDataSet& cert = *dm().cdsUser_Cert;
    EditaDataSet(cert);
    // The owner is filled in for a new row; a certificate replacing another keeps the row's owner.
    if (cert.FieldByName("CD_USUARIO").IsNull()) cert.FieldByName("CD_USUARIO").SetValue(Registro().FieldByName("CODIGO").Value());
    cert.FieldByName("CR_TIPO").SetAsString(std::to_string(l.dados->tipo));
    cert.FieldByName("CR_ID").SetAsString(l.dados->thumbprint);
    cert.FieldByName("CR_CERTIFICADORA").SetAsString(l.dados->certificadora);
    cert.FieldByName("CR_VENCIMENTO").SetAsString(l.dados->vencimento);
    cert.FieldByName("CR_SERIAL").SetAsString(l.dados->serial);
    cert.FieldByName("CR_NOME_RAZAO").SetAsString(l.dados->razao_social);
    cert.FieldByName("CR_CPF_CNPJ").SetAsString(l.dados->cpf_cnpj);
    // The whole file goes into the row as uploaded, still under its own password, which is not
    // written to any field here.
    cert.FieldByName("CR_ARQUIVO").SetValue(Value(fw::data::Bytes(conteudo.begin(), conteudo.end())));
    // Post keeps the row in the dataset; it reaches the database with the user's own save, through
    // DadosParaSalvar.
    cert.Post();
}

void TfrmUsuarios::btnLimpaCertificadoClick() {
    ClientDataSet& cert = *dm().cdsUser_Cert;
    // The deletion too waits for the user's save. With no dataset open or no certificate, the
    // button does nothing.
    if (cert.Active() && !cert.IsEmpty()) cert.Delete();
}

// The form is looked up per session, so two sessions do not share its controls or the password
// text it holds.
TfrmUsuarios& frmUsuarios(Session& s) { return s.FormInstance<TfrmUsuarios>(); }
TfrmUsuarios& frmUsuarios() { return frmUsuarios(SessaoAtual()); }

}  // namespace tolv
