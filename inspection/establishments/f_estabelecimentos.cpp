/*
 * Searches, edits and merges establishments on top of the generic registry form. Constant
 * descriptions tell the base class which datasets, columns and detail grids to use, and the class
 * adds the search boxes, the edit tabs and its own checks. A search goes from the boxes through
 * Criterios to MontaPesquisaEstabelecimento, which returns either a command with bound values or
 * an error, and Pesquisa opens the list or shows the message. Lookups borrow the session's shared
 * cdsGet_Data runner and take what they need before another query uses it. Small state fields stop
 * event handlers from repeating a message or closing the list when the code itself changes a box.
 */
#include "inspection/establishments/f_estabelecimentos.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>

#include <fmt/format.h>

#include "common/check_digits.h"
#include "common/dataset_helpers.h"
#include "common/f_pesquisa_simples.h"
#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "common/prepara_formulario.h"
#include "common/sql_helpers.h"
#include "common/text_helpers.h"
#include "common/valida_campo_lookup.h"
#include "core/classe_base.h"
#include "core/dm_principal.h"
#include "framework/data/firebird/database.h"
#include "framework/report/report.h"
#include "inspection/classes/classes_zq_codigos.h"
#include "inspection/classes/classes_zq_estabelecimento.h"
#include "inspection/dm_tolv_sessao.h"
#include "inspection/establishments/estabelecimento_ligacoes.h"
#include "inspection/flags_estabelecimento.h"
#include "inspection/pickers/f_pesq_bairro.h"
#include "inspection/pickers/f_pesq_logradouro.h"
#include "inspection/pickers/f_pesquisa_cnae.h"
#include "inspection/pickers/f_pesquisa_estabelecimento.h"
#include "inspection/registries/f_responsaveis.h"
#include "reports/listagem_cadastro.h"
#include "reports/sessao_relatorio.h"
#include "shell/permissoes_pagina.h"

namespace tolv {

using namespace fw::web;
using fw::data::ClientDataSet;
using fw::data::DataSetState;
using fw::data::DataSource;
using fw::data::Field;
using fw::data::Value;

// One constant description serves all sessions, so it holds no dataset: `registro` is a function
// that finds the calling session's own. The names in `colunas` must exist in the result of
// kSelectLista, COMPLEXIDADE included, which is computed there.
const CadastroInfo kCadastroEstabelecimento{
    .nome = "frmEstabelecimento",
    .caption = ".: Cadastro de Estabelecimentos",
    .acao = "acEstabelecimento",
    .classe = &Classe<TZq_estabelecimento>(),
    .registro = [](Session& s) -> ClientDataSet& { return *dmTolv(s).cdsEstab; },
    .chave = "CD_ESTABELECIMENTO",
    .descricao = "NOME_FANTASIA",
    .rotulo_pesquisa = "Nome/Nome Fantasia",
    // Short columns as wide as their content; the names and the address share the rest.
    .colunas = {{"CD_ESTABELECIMENTO", "Matrícula", 76, 20},
                {"NOME_FANTASIA", "Nome/Nome Fantasia", 0, 70},
                {"DT_CADASTRO", "Cadastro", 84},
                {"FLG_ISENTO", "Isento", 56, 0, true},
                {"FLG_CADASTRO", "Exige Cadastro", 104, 0, true},
                {"FLG_LICENCA", "Exige Licença", 98, 0, true},
                {"RAZAO_SOCIAL", "Razão Social", 0, 70},
                {"COMPLEXIDADE", "Complexidade", 100},
                {"ENDERECO", "Endereço", 0},
                {"NUMERO", "Número", 64},
                {"TEL", "Telefone", 112, 30}},
    .pergunta_exclusao = "Deseja excluir o estabelecimento ",
    .colunas_listagem = {{"CD_ESTABELECIMENTO", "Código", 0, 20},
                         {"NOME_FANTASIA", "Nome/Nome Fantasia"},
                         {"RAZAO_SOCIAL", "Razão Social"},
                         {"TEL", "Telefone", 0, 32}},
    .arquivo_impressao = "Estabelecimentos",
    .titulo_listagem = "Relação de Estabelecimentos",
    .insere_com_tag10 = false,
    .linhas_grid = 9,
    .origem_layout = "LISESTAB",
};

// The rows belong to the establishment through CD_ESTABELECIMENTO, and a CNAE may appear once in
// each. UnificaEstabelecimentos relies on the same pair when it decides which activities to move.
// The description and complexity are filled by AtividadeCnaeChange from the code.
const DetalheInfo kDetalheAtividades{
    .nome = "EstCna",
    .classe = &Classe<TZq_estab_cnae>(),
    .provedor = [](Session& s) -> TProvedor& { return *dmTolv(s).dspEstCna; },
    .mestre = {"CD_ESTABELECIMENTO"},
    .titulo = "     Atividades Econômicas realizadas pelo Estabelecimento",
    .colunas = {{"CD_CNAE", "CNAE", 90, false, "9999-9/99"},
                {"CN_DESCRI", "Descrição", 0, true},
                {"CN_COMPLE", "Cpx", 40, true},
                {"CD_CEVS", "CEVS", 190, false, "999999999-999-999999-9-9"},
                {"DT_VALIDADE", "Validade", 90, false, "99/99/9999"}},
    .unicos = {"CD_CNAE"},
    .rotulo_busca = "[F2] - CNAE",
};

// A person is listed once per establishment; the merge compares the same CD_RESPONSAVEL before
// moving a row.
const DetalheInfo kDetalheTecnicos{
    .nome = "EstRes",
    .classe = &Classe<TZq_estab_responsavel>(),
    .provedor = [](Session& s) -> TProvedor& { return *dmTolv(s).dspEstRes; },
    .mestre = {"CD_ESTABELECIMENTO"},
    .titulo = "     Técnicos e/ou Responsáveis pelo Estabelecimento",
    .colunas = {{"CD_RESPONSAVEL", "Técnico", 90}, {"NOME", "Nome", 0, true}},
    .unicos = {"CD_RESPONSAVEL"},
    .rotulo_busca = "[F2] - Técnico",
};

namespace {

// Width of the edit tabs. The widest boxes start at 8 and are 540 wide, so they end at 548, inside
// it.
constexpr int kLarguraPagina = 560;

// Ends without a WHERE and with a space, so that conditions can be appended directly. FLG_ATIVO
// has no grid column but must stay selected, because CorDaLinha greys the inactive rows by it. A
// complexity other than A, M or B, null included, reads NENHUMA.
constexpr const char* kSelectLista =
    "SELECT CD_ESTABELECIMENTO, NOME_FANTASIA, RAZAO_SOCIAL, DT_CADASTRO, ENDERECO, NUMERO, TEL, FLG_ISENTO, "
    "FLG_LICENCA, FLG_CADASTRO, FLG_ATIVO, CASE WHEN FLG_COMPLEXIDADE = 'A' THEN 'ALTA'      WHEN "
    "FLG_COMPLEXIDADE = 'M' THEN 'MÉDIA'      WHEN FLG_COMPLEXIDADE = 'B' THEN 'BÁSICA'      ELSE 'NENHUMA' END AS "
    "COMPLEXIDADE FROM ZQ_ESTABELECIMENTO ";

constexpr const char* kMatriculaInvalida = "A matrícula deve ser um número!";
// Also serves as a marker: Pesquisa compares the returned error with this text to decide which box
// gets the focus.
constexpr const char* kDataInvalida = "Data inválida!";
constexpr const char* kSelecione = "Primeiro selecione um estabelecimento!";
constexpr const char* kAjudaUnificar =
    "Para realizar a unificação de estabelecimentos, você precisa escolher dois cadastros!\r\r\r"
    "Siga os seguintes passos para realizar a operação: \r\r"
    "1) Clique sobre o cadastro que será excluído do sistema. \r\r"
    "2) Segure a tecla CTRL apertada e clique sobre o estabelecimento que substituirá o excluído.\r\r"
    "3) Clique no botão Unificar.";

//! Nothing typed but the mask's own characters.
bool EmBranco(std::string_view texto) {
    // The character is unsigned because std::isalnum takes no negative values. Bytes from 0x80 up
    // belong to accented letters in UTF-8 and count as typed text. An empty date mask such as "  /
    // /" is blank; "1 /  /" is not.
    for (unsigned char c : texto)
        if (std::isalnum(c) || c >= 0x80) return false;
    return true;
}

//! Empty (only the mask's characters) or with right check digits, read in
//! its normal form: the 11 digits of a CPF, the 14 characters of a CNPJ.
bool DocumentoValido(std::string_view texto, bool cnpj) {
    // Neither document is mandatory, so a blank box passes. Otherwise the length is tested first,
    // and the check-digit functions see nothing but text of the right size: a CPF of 10 digits
    // fails without reaching ValidaCPF.
    if (EmBranco(texto)) return true;
    const std::string normal = cnpj ? SoCaracteresCNPJ(texto) : SoNumeros(texto);
    return normal.size() == (cnpj ? 14u : 11u) && (cnpj ? ValidaCNPJ(normal) : ValidaCPF(normal));
}

//! An activity that needs no licence (CN_LICFSN 0) carries no CEVS.
bool AtividadeIsenta(const Value& licenca) { return !licenca.IsNull() && licenca.AsInteger() == 0; }

//! A text of digits that fits the key column, or nothing.
std::optional<int64_t> Numero(std::string_view texto) {
    // Nine digits at most, so the largest value, 999999999, still fits a 32-bit integer.
    if (texto.empty() || texto.size() > 9) return std::nullopt;
    int64_t n = 0;
    auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), n);
    // The whole text must have been read: "12a" stops at the letter and is refused.
    // std::from_chars does accept a leading minus, so "-5" parses and is turned away by the sign
    // test.
    if (erro != std::errc() || fim != texto.data() + texto.size() || n < 0) return std::nullopt;
    return n;
}

//! "dd/mm/yyyy" as a date, or nothing.
std::optional<fw::data::Date> DataDoTexto(std::string_view texto) {
    // The extra %c detects text after the year: "01/02/2024x" converts four items and is refused,
    // while a complete date converts exactly three. An empty mask converts none. ValidDate then
    // rejects days that do not exist, such as 31/02.
    int d = 0, m = 0, a = 0;
    char fim = 0;
    if (std::sscanf(std::string(texto).c_str(), "%d/%d/%d%c", &d, &m, &a, &fim) != 3) return std::nullopt;
    if (!ValidDate(a, m, d)) return std::nullopt;
    return fw::data::Date::FromYmd(a, m, d);
}

Label* Rotulo(Component* pai, const std::string& texto, int x, int y, int largura = 200) {
    auto* l = pai->Add<Label>(texto);
    l->SetBounds(x, y, largura, 16);
    return l;
}

//! Inactive rows in grey on white; the others in black on alternating backgrounds.
GridRowStyle CorDaLinha(const ClientDataSet& lista, int registro) {
    // A list without FLG_ATIVO gets the plain striping, because FindField may return null. The
    // value is read by row number, so the dataset's current record does not move while the grid is
    // painted.
    const Field* ativo = lista.FindField("FLG_ATIVO");
    // The grey of inactive rows is dark enough to read on the selected row too.
    if (ativo && lista.ValueAt(registro, ativo->Index()).AsString() == "N") return {"rgb(88,88,88)", "#ffffff"};
    // Counted among all rows, so that pages alternate alike.
    const int linha = (lista.Window() ? lista.Window()->first : 0) + registro;
    // With a window starting at row 8, its record 1 counts as row 9 and gets the lighter shade,
    // just as it would in the unpaged list.
    return {"#000000", linha % 2 ? "#f0f0f0" : "#d8dee0"};
}

}  // namespace

// Works on the criteria alone, without touching the form. Typed values are bound as parameters;
// the text added to the command comes from constants. On bad input `erro` is set and the command
// is left unfinished, so the caller must test it before using `sql`. A name "BAR" with situation 1
// gives WHERE (NOME_FANTASIA STARTING WITH :NOME) AND (FLG_ATIVO = 'S'), then the order.
ComandoPesquisaEstab MontaPesquisaEstabelecimento(const CriteriosEstabelecimento& c) {
    ComandoPesquisaEstab r;
    r.sql = kSelectLista;
    const std::string matricula = Trim(c.matricula);
    // A matrícula identifies one establishment, so it stands alone: the other criteria are not
    // even read, and no ordering is needed.
    if (!matricula.empty()) {
        const auto numero = Numero(matricula);
        if (!numero) {
            r.erro = kMatriculaInvalida;
            return r;
        }
        r.sql += "WHERE (CD_ESTABELECIMENTO = :MATRICULA) ";
        r.params.Set("MATRICULA", Value(*numero));
        return r;
    }
    bool primeira = true;
    // The first condition opens the WHERE and later ones join with AND, so any criterion may be
    // missing without the others knowing.
    auto condicao = [&](const std::string& texto) {
        r.sql += (primeira ? " WHERE " : " AND ") + texto;
        primeira = false;
    };
    const std::string nome = Trim(c.nome);
    if (!nome.empty()) {
        // A prefix test the name index serves; a bound LIKE pattern would
        // read the whole table in name order.
        condicao("(NOME_FANTASIA STARTING WITH :NOME) ");
        r.params.Set("NOME", Value(nome));
        // Besides the bound value, the column and the prefix are returned separately; Pesquisa
        // hands them on to AbreLista.
        r.prefixo = {"NOME_FANTASIA", nome};
    }
    const std::string cadastro = Trim(c.cadastro);
    // 30/12/1899 is day zero of the Delphi date scale, so a picker that holds no date is treated
    // as no criterion and not as a search for that day.
    if (!cadastro.empty() && cadastro != "30/12/1899") {
        const auto data = DataDoTexto(cadastro);
        if (!data) {
            r.erro = kDataInvalida;
            return r;
        }
        condicao("(DT_CADASTRO = :CADASTRO) ");
        r.params.Set("CADASTRO", Value(*data));
    }
    // The positions in these three tables are the item positions of the combos made in
    // CriaPesquisa, so both must change together. Item 0, "Todas", adds nothing, and the range
    // tests below also keep out -1, the index of a combo without a selection.
    static constexpr const char* kCondicoes[] = {"", "(FLG_ISENTO = 'S') ", "(FLG_LICENCA = 'S') ",
                                                 "(FLG_CADASTRO = 'S') "};
    static constexpr const char* kComplexidades[] = {"", "(FLG_COMPLEXIDADE = 'A') ", "(FLG_COMPLEXIDADE = 'M') ",
                                                     "(FLG_COMPLEXIDADE = 'B') "};
    static constexpr const char* kSituacoes[] = {"", "(FLG_ATIVO = 'S') ", "(FLG_ATIVO = 'N') "};
    if (c.condicao > 0 && c.condicao < 4) condicao(kCondicoes[c.condicao]);
    if (c.complexidade > 0 && c.complexidade < 4) condicao(kComplexidades[c.complexidade]);
    if (c.situacao > 0 && c.situacao < 3) condicao(kSituacoes[c.situacao]);
    // A document is stored with its mask or without it: both forms are found.
    auto documento = [&](const char* coluna, const std::string& normal, std::string mascarado) {
        // For the CPF column this gives (CPF IN (:CPF, :CPF_SEM_MASCARA)), with the masked form in
        // the first parameter and the bare one in the second.
        const std::string sem = std::string(coluna) + "_SEM_MASCARA";
        condicao(std::string("(") + coluna + " IN (:" + coluna + ", :" + sem + ")) ");
        r.params.Set(coluna, Value(std::move(mascarado)));
        r.params.Set(sem, Value(normal));
    };
    if (!EmBranco(c.cpf)) {
        const std::string normal = SoNumeros(c.cpf);
        // A complete number is given its standard mask. An incomplete one is searched as typed; it
        // still becomes a condition, so it narrows the search and is not silently ignored.
        documento("CPF", normal, normal.size() == 11 ? FormataCPFCNPJ(normal) : Trim(c.cpf));
    }
    if (!EmBranco(c.cnpj)) {
        const std::string normal = SoCaracteresCNPJ(c.cnpj);
        // A CNPJ may contain letters, so the text searched as typed is put in capitals first.
        documento("CNPJ", normal, normal.size() == 14 ? FormataCPFCNPJ(normal) : Utf8Upper(Trim(c.cnpj)));
    }
    r.sql += " ORDER BY NOME_FANTASIA";
    return r;
}

// ---- Construction --------------------------------------------------------------------------

TfrmEstabelecimento::TfrmEstabelecimento(Session& s) : TfrmCadastroDetalhe(s, kCadastroEstabelecimento) {
    // These two must exist before CriaOutras, which builds data sources on them. They stay empty
    // until EstabFormShow loads them.
    cdsLisNat = std::make_unique<ClientDataSet>("cdsLisNat");
    cdsLisEsf = std::make_unique<ClientDataSet>("cdsLisEsf");
    CriaPesquisa();

    // The edit page: a header, then four tabs.
    pnDetalhes->SetAlign(Align::Client);
    auto* topo = pnDetalhes->Add<Panel>();
    topo->SetName("pnCabecalho");
    topo->SetAlign(Align::Top);
    topo->SetHeight(32);
    Rotulo(topo, "Cadastrado:", 8, 8, 70);
    dbeDT_CADASTRO = topo->Add<DBEdit>();
    dbeDT_CADASTRO->SetName("dbeDT_CADASTRO");
    dbeDT_CADASTRO->SetTag(1);
    dbeDT_CADASTRO->SetBounds(80, 4, 90, 24);
    Rotulo(topo, "Matrícula:", 190, 8, 70);
    dbeCD_ESTABELECIMENTO = topo->Add<DBEdit>();
    dbeCD_ESTABELECIMENTO->SetName("dbeCD_ESTABELECIMENTO");
    dbeCD_ESTABELECIMENTO->SetTag(1);
    dbeCD_ESTABELECIMENTO->SetBounds(262, 4, 90, 24);
    for (DBEdit* e : {dbeDT_CADASTRO, dbeCD_ESTABELECIMENTO}) {
        e->SetDataSource(dsRegistro.get());
        e->SetReadOnly(true);
    }
    dbeDT_CADASTRO->SetDataField("DT_CADASTRO");
    dbeCD_ESTABELECIMENTO->SetDataField("CD_ESTABELECIMENTO");

    pgcEstab = pnDetalhes->Add<PageControl>();
    pgcEstab->SetName("pgcEstab");
    pgcEstab->SetAlign(Align::Client);
    auto aba = [&](const char* nome, const char* legenda) {
        TabSheet* t = pgcEstab->AddPage(legenda);
        t->SetName(nome);
        t->SetBounds(0, 0, kLarguraPagina, 320);
        return t;
    };
    tsDados = aba("tsDados", "Dados do Estabelecimento");
    tsAtividades = aba("tsAtividades", "Atividades Econômicas");
    tsTecnicos = aba("tsTecnicos", "Técnicos/Responsáveis");
    tsOutras = aba("tsOutras", "Outras Informações");
    CriaDados();
    CriaOutras();

    gAtividades = &AdicionaDetalhe(kDetalheAtividades, tsAtividades);
    gTecnicos = &AdicionaDetalhe(kDetalheTecnicos, tsTecnicos);
    // Borrowed pointers: the detail grids own these datasets. They are kept because the handlers
    // of this form use them often.
    cdsEstCna = gAtividades->cds.get();
    cdsEstRes = gTecnicos->cds.get();
    gAtividades->Busca = [this](GradeDetalhe& g) { BuscaCNAE(g); };
    gAtividades->ValidaLinha = [this](GradeDetalhe&, ClientDataSet& linha) { ValidaAtividade(linha); };
    // The handler is attached when the grid reports its dataset open, since a field must exist
    // before it can be given one. From then on each change of the CNAE, typed or picked, passes
    // through AtividadeCnaeChange.
    gAtividades->Aberto = [this](GradeDetalhe& g) {
        g.cds->FieldByName("CD_CNAE").OnChange = [this](Field& f) { AtividadeCnaeChange(f); };
    };
    // An exempt activity's CEVS and validity are locked in its row.
    gAtividades->dbg->OnCellLocked = [](const ClientDataSet& ds, int registro, const std::string& campo) {
        // CN_LICFSN is read from the row being asked about, not from the current one, so locked
        // and open rows can stand side by side. A row without a CNAE yet has no value there and
        // stays open.
        return (campo == "CD_CEVS" || campo == "DT_VALIDADE") &&
               AtividadeIsenta(DBGrid::RecordValue(ds, registro, "CN_LICFSN"));
    };
    gTecnicos->Busca = [this](GradeDetalhe& g) { BuscaTecnico(g); };
    gTecnicos->Aberto = [this](GradeDetalhe& g) {
        g.cds->FieldByName("CD_RESPONSAVEL").OnChange = [this](Field& f) { TecnicoChange(f); };
    };

    // The top bar's own buttons.
    btnAnexos = UniPanel1->Add<Button>("Anexos");
    btnAnexos->SetName("btnAnexos");
    // The top buttons stand 91 apart, each placed from the one before it. EstabFormShow closes the
    // gaps that hidden ones leave.
    btnAnexos->SetBounds(btnImprimir->Left() + 91, btnImprimir->Top(), btnImprimir->Width(), btnImprimir->Height());
    btnAnexos->SetTabOrder(4);
    btnAnexos->OnClick.Connect(this, &TfrmEstabelecimento::btnAnexosClick);
    btnUnificar = UniPanel1->Add<Button>("Unificar");
    btnUnificar->SetName("btnUnificar");
    btnUnificar->SetBounds(btnAnexos->Left() + 91, btnImprimir->Top(), btnImprimir->Width(), btnImprimir->Height());
    btnUnificar->SetTabOrder(5);
    btnUnificar->OnClick.Connect(this, &TfrmEstabelecimento::btnUnificarClick);

    // "Imprimir" prints the listing; the documents and the listing's layout have buttons of their own.
    auto botao = [&](const char* nome, const char* legenda, Component* depois, int ordem) {
        auto* b = UniPanel1->Add<Button>(legenda);
        b->SetName(nome);
        b->SetBounds(depois->Left() + 91, btnImprimir->Top(), btnImprimir->Width(), btnImprimir->Height());
        b->SetTabOrder(ordem);
        return b;
    };
    btnDocumentos = botao("btnDocumentos", "Documentos", btnUnificar, 6);
    btnLayout = botao("btnLayout", "Layout", btnDocumentos, 7);
    btnDocumentos->OnClick.Connect(this, &TfrmEstabelecimento::mnDocumentosClick);
    btnLayout->OnClick.Connect(this, &TfrmEstabelecimento::mnLayoutClick);
    // The window is as wide as its top bar, so a narrow screen scrolls to every button.
    TamanhoJanela(btnLayout->Left() + btnLayout->Width() + 5, Height());

    OnShow.Connect(this, &TfrmEstabelecimento::EstabFormShow);
}

// The data sources are members of this class and are gone before the base class destroys the
// controls, so each bound control is detached first. A control newly bound to dsRegistro belongs
// in this list too.
TfrmEstabelecimento::~TfrmEstabelecimento() {
    for (DataBound* c : std::initializer_list<DataBound*>{
             dbeDT_CADASTRO, dbeCD_ESTABELECIMENTO, cmbTipo, ckAtivo, ckMEI, dbeNOME_FANTASIA, dbeRAZAO_SOCIAL, dbeCPF,
             dbeCNPJ, dbeCD_LOGRADOURO, dbeENDERECO, dbeNUMERO, dbeCOMPLEMENTO, dbeCD_BAIRRO, dbeBAIRRO,
             dbeCD_MUNICIPIO, dbeMUNICIPIO, dbeUF, dbeCEP, dbeEMAIL, dbeTEL, cmbNatureza, cmbEsfera, dbeVL_TAXA,
             cmbControle, cmbMatriz, cmbPiscina, cmbAlbergante, ckIsento, ckLicenca, ckCadastro})
        c->SetDataSource(nullptr);
    // The lists these two combos show hang on the sources in m_listas, which are destroyed in the
    // same way.
    cmbNatureza->SetListSource(nullptr);
    cmbEsfera->SetListSource(nullptr);
}

void TfrmEstabelecimento::CriaPesquisa() {
    // Matrícula and its picker, then the template's name box, on the first row.
    lblPesquisa->SetCaption("Nome/Nome Fantasia");
    Rotulo(tsVisualizar, "Matrícula", 8, 8, 80);
    edEstabelecimento = tsVisualizar->Add<Edit>();
    edEstabelecimento->SetName("edEstabelecimento");
    edEstabelecimento->SetTag(3);
    edEstabelecimento->SetBounds(8, 26, 70, 24);
    // Leaving the box searches, and so does Enter, through the same handler. A change of the text
    // closes the list beforehand, so old rows never stand beside a new matrícula.
    edEstabelecimento->OnExit.Connect(this, &TfrmEstabelecimento::edEstabelecimentoExit);
    edEstabelecimento->OnChange.Connect(this, &TfrmEstabelecimento::edEstabelecimentoChange);
    edEstabelecimento->OnKeyDown.Connect([this](int Key) {
        if (Key == kKeyEnter) edEstabelecimentoExit();
    });
    btnBuscaAvancada = tsVisualizar->Add<Button>();
    btnBuscaAvancada->SetName("btnBuscaAvancada");
    btnBuscaAvancada->SetIcon("search");
    btnBuscaAvancada->SetHint("Busca Avançada");
    btnBuscaAvancada->SetTag(88);
    btnBuscaAvancada->SetBounds(80, 25, 26, 26);
    btnBuscaAvancada->OnClick.Connect(this, &TfrmEstabelecimento::btnBuscaAvancadaClick);
    lblPesquisa->SetBounds(112, 8, 200, 16);
    edNome->SetBounds(112, 26, 250, 24);
    // Anchored left and top so that the name box keeps its width; stretching with the window, it
    // would run over the date beside it.
    edNome->SetAnchors(akLeft | akTop);
    Rotulo(tsVisualizar, "Cadastro", 368, 8, 80);
    edCadastro = tsVisualizar->Add<DateTimePicker>();
    edCadastro->SetName("edCadastro");
    edCadastro->SetTag(3);
    edCadastro->SetBounds(368, 26, 100, 24);
    btnPesquisa->SetBounds(474, 25, 98, 26);
    btnPesquisa->SetAnchors(akLeft | akTop);

    // Documents and the three conditions on the second row.
    Rotulo(tsVisualizar, "CPF", 8, 54, 80);
    edCPF = tsVisualizar->Add<Edit>();
    edCPF->SetName("edCPF");
    edCPF->SetTag(3);
    edCPF->SetEditMask(std::string(kMascaraCPF));
    edCPF->SetBounds(8, 72, 110, 24);
    Rotulo(tsVisualizar, "CNPJ", 124, 54, 80);
    edCNPJ = tsVisualizar->Add<Edit>();
    edCNPJ->SetName("edCNPJ");
    edCNPJ->SetTag(3);
    edCNPJ->SetCharCase(CharCase::Upper);
    edCNPJ->SetEditMask(std::string(kMascaraCNPJ));
    edCNPJ->SetBounds(124, 72, 140, 24);
    // The order of `itens` matters: the search reads the item's position, not its text. Starting
    // on item 0 means that no restriction applies until the user picks one.
    auto combo = [&](const char* nome, const char* rotulo, std::vector<std::string> itens, int x, int largura) {
        Rotulo(tsVisualizar, rotulo, x, 54, largura);
        auto* c = tsVisualizar->Add<ComboBox>();
        c->SetName(nome);
        c->SetTag(3);
        c->SetStyle(ComboStyle::DropDownList);
        c->SetItems(std::move(itens));
        c->SetItemIndex(0, Fire::No);
        c->SetBounds(x, 72, largura, 24);
        return c;
    };
    cmbCondicao = combo("cmbCondicao", "Condição", {"Todas", "Isento", "Exige Licença", "Exige Cadastro"}, 270, 110);
    cmbComplex = combo("cmbComplex", "Complexidade", {"Todas", "Alta", "Média", "Baixa"}, 386, 90);
    cmbSituacao = combo("cmbSituacao", "Situação", {"Todas", "Ativo", "Inativo"}, 482, 90);

    // The matrícula rules every other criterion out: typing another one is a
    // search by that one, so the box no longer shows a matrícula it would not use.
    for (Edit* e : {edNome, edCPF, edCNPJ}) e->OnChange.Connect(this, &TfrmEstabelecimento::OutroCriterio);
    edCadastro->OnChange.Connect(this, &TfrmEstabelecimento::OutroCriterio);
    for (ComboBox* c : {cmbCondicao, cmbComplex, cmbSituacao}) c->OnChange.Connect(this, &TfrmEstabelecimento::OutroCriterio);

    dbgLista->SetPageSize(8);
    // The 25 * 8 in the height follows the eight rows of the page size above, for a total of 280.
    // A different page size needs the same number here.
    dbgLista->SetBounds(8, 104, kLarguraPagina + 4, 60 + 25 * 8 + 20);
    // Merging needs this: btnUnificarClick expects exactly two selected rows.
    dbgLista->SetMultiSelect(true);
    dbgLista->OnRowStyle = &CorDaLinha;
}

void TfrmEstabelecimento::CriaDados() {
    DataSource* fonte = dsRegistro.get();
    // `y` is the caption's position and the box goes 18 below it, so the CPF given 136 stands at
    // 154. A null caption is for the name boxes beside a code box, which share its label.
    auto edit = [&](const char* campo, const char* rotulo, int x, int y, int largura) {
        if (rotulo) Rotulo(tsDados, rotulo, x, y, largura + 40);
        auto* e = tsDados->Add<DBEdit>();
        e->SetName(std::string("dbe") + campo);
        e->SetDataSource(fonte);
        e->SetDataField(campo);
        e->SetCharCase(CharCase::Upper);
        e->SetBounds(x, y + 18, largura, 24);
        return e;
    };
    // Goes 2 to the right of its box. For the street that is 8 + 70 + 2 = 80, ending at 106, which
    // is why the name beside it can start at 112.
    auto lupa = [&](const char* nome, DBEdit* ao_lado) {
        auto* b = tsDados->Add<Button>();
        b->SetName(nome);
        b->SetIcon("search");
        b->SetBounds(ao_lado->Left() + ao_lado->Width() + 2, ao_lado->Top(), 26, 24);
        return b;
    };

    Rotulo(tsDados, "Tipo", 8, 4, 100);
    cmbTipo = tsDados->Add<TUniQuorvantDBComboBox>();
    cmbTipo->SetName("cmbTipo");
    cmbTipo->SetItems({"PESSOA JURÍDICA", "PESSOA FÍSICA"});
    // Each stored letter belongs to the item at the same position above. MostraPorTipo tests these
    // letters, so they are more than display values.
    cmbTipo->SetValues({"J", "F"});
    cmbTipo->SetDataSource(fonte);
    cmbTipo->SetDataField("FLG_FISICA_JURIDICA");
    cmbTipo->SetBounds(8, 22, 170, 24);
    cmbTipo->OnChange.Connect(this, &TfrmEstabelecimento::cmbTipoChange);
    ckAtivo = tsDados->Add<DBCheckBox>("Ativo");
    ckAtivo->SetName("ckAtivo");
    ckAtivo->SetBounds(196, 24, 70, 22);
    ckMEI = tsDados->Add<DBCheckBox>("MEI");
    ckMEI->SetName("ckMEI");
    ckMEI->SetBounds(270, 24, 70, 22);
    for (auto [c, campo] : {std::pair{ckAtivo, "FLG_ATIVO"}, std::pair{ckMEI, "FLG_MEI"}}) {
        c->SetValues("S", "N");
        c->SetDataSource(fonte);
        c->SetDataField(campo);
    }

    dbeNOME_FANTASIA = edit("NOME_FANTASIA", "Nome/Nome Fantasia", 8, 48, 540);
    dbeRAZAO_SOCIAL = edit("RAZAO_SOCIAL", "Razão Social", 8, 92, 540);
    dbeCPF = edit("CPF", "CPF", 8, 136, 120);
    dbeCPF->SetEditMask(std::string(kMascaraCPF));
    dbeCNPJ = edit("CNPJ", "CNPJ", 140, 136, 150);
    dbeCNPJ->SetEditMask(std::string(kMascaraCNPJ));  // letters too: alphanumeric CNPJs
    btnBuscaSERPRO = tsDados->Add<Button>();
    btnBuscaSERPRO->SetName("btnBuscaSERPRO");
    btnBuscaSERPRO->SetIcon("search");
    btnBuscaSERPRO->SetHint("Buscar na Base Nacional do SERPRO - Requer conexão com internet");
    // Placed by hand beside the CNPJ, on the 154 line that the box gets from its caption at 136.
    // It stays hidden until MostraPorTipo finds a new record of a legal entity.
    btnBuscaSERPRO->SetBounds(294, 154, 26, 24);
    btnBuscaSERPRO->SetVisible(false);
    btnBuscaSERPRO->OnClick.Connect(this, &TfrmEstabelecimento::btnBuscaSERPROClick);

    dbeCD_LOGRADOURO = edit("CD_LOGRADOURO", "Logradouro", 8, 180, 70);
    // Named "btnBusca...": the lookups are live while editing, like every other one.
    btnLogradouro = lupa("btnBuscaLogradouro", dbeCD_LOGRADOURO);
    dbeENDERECO = edit("ENDERECO", nullptr, 112, 180, 330);
    dbeNUMERO = edit("NUMERO", "Número", 448, 180, 100);
    dbeCOMPLEMENTO = edit("COMPLEMENTO", "Complemento", 8, 224, 150);
    dbeCD_BAIRRO = edit("CD_BAIRRO", "Bairro", 166, 224, 60);
    btnBairro = lupa("btnBuscaBairro", dbeCD_BAIRRO);
    dbeBAIRRO = edit("BAIRRO", nullptr, 258, 224, 290);
    dbeCD_MUNICIPIO = edit("CD_MUNICIPIO", "Município", 8, 268, 70);
    btnMunicipio = lupa("btnBuscaMunicipio", dbeCD_MUNICIPIO);
    dbeMUNICIPIO = edit("MUNICIPIO", nullptr, 112, 268, 200);
    dbeUF = edit("UF", nullptr, 316, 268, 36);
    dbeCEP = edit("CEP", "CEP", 360, 268, 90);
    dbeCEP->SetEditMask("99.999-999");
    dbeEMAIL = edit("EMAIL", "Email", 8, 312, 300);
    // Undoes the capitals that the helper sets on each box it makes.
    dbeEMAIL->SetCharCase(CharCase::Lower);
    dbeTEL = edit("TEL", "Telefone", 316, 312, 130);
    // The shapes a phone is stored in, so the box shows it as it is: 10 digits
    // "(35) 3821-1234", 11 digits "(35)98821-1234", and the older "(035)3821-1234".
    dbeTEL->SetEditMask("(99) 9999-9999|(99)99999-9999|(999)9999-9999");
    for (DBEdit* e : {dbeENDERECO, dbeBAIRRO, dbeMUNICIPIO, dbeUF}) e->SetTag(1);  // filled by the lookups
    tsDados->SetHeight(360);

    btnLogradouro->OnClick.Connect(this, &TfrmEstabelecimento::btnLogradouroClick);
    btnBairro->OnClick.Connect(this, &TfrmEstabelecimento::btnBairroClick);
    btnMunicipio->OnClick.Connect(this, &TfrmEstabelecimento::btnMunicipioClick);
    dbeTEL->OnExit.Connect(this, &TfrmEstabelecimento::dbeTELExit);
    // Leaving a code box sends it at once, so its lookup fills the names then.
    for (DBEdit* codigo : {dbeCD_LOGRADOURO, dbeCD_BAIRRO, dbeCD_MUNICIPIO}) codigo->OnExit.Connect([] {});
    dbeCNPJ->OnExit.Connect(this, &TfrmEstabelecimento::dbeCNPJExit);
    dbeCPF->OnExit.Connect(this, &TfrmEstabelecimento::dbeCPFExit);
}

void TfrmEstabelecimento::CriaOutras() {
    DataSource* fonte = dsRegistro.get();
    auto lista = [&](const char* nome, const char* rotulo, const char* campo, ClientDataSet& dados, const char* chave,
                     const char* mostra, int y) {
        Rotulo(tsOutras, rotulo, 8, y, 300);
        auto* c = tsOutras->Add<DBLookupComboBox>();
        c->SetName(nome);
        c->SetDataSource(fonte);
        c->SetDataField(campo);
        // The vector may move its pointers as it grows, but the data sources themselves stay where
        // they are, so the raw pointer given to the combo remains good. Each combo gets a source
        // of its own.
        m_listas.push_back(std::make_unique<DataSource>(&dados));
        c->SetListSource(m_listas.back().get());
        c->SetKeyField(chave);
        c->SetListField(mostra);
        c->SetBounds(8, y + 18, 540, 24);
        return c;
    };
    cmbNatureza = lista("cmbNatureza", "Natureza Jurídica", "CD_NATUREZA_JURIDICA", *cdsLisNat, "NJ_CODIGO",
                        "NJ_DESCRI", 4);
    cmbEsfera = lista("cmbEsfera", "Esfera Administrativa", "CD_ESFERA_ADMINISTRATIVA", *cdsLisEsf, "EF_CODIGO",
                      "EF_DESCRI", 48);
    Rotulo(tsOutras, "Valor Taxa/Multa", 8, 92, 150);
    dbeVL_TAXA = tsOutras->Add<DBNumberEdit>();
    dbeVL_TAXA->SetName("dbeVL_TAXA");
    dbeVL_TAXA->SetDecimals(2);
    dbeVL_TAXA->SetDataSource(fonte);
    dbeVL_TAXA->SetDataField("VL_TAXA");
    dbeVL_TAXA->SetBounds(8, 110, 130, 24);
    // `itens` and `codigos` run in parallel: choosing the item at one position stores the code at
    // the same position. Albergante, for instance, stores E and Albergado stores O. Reordering one
    // list alone would change the meaning of stored records.
    auto valores = [&](const char* nome, const char* rotulo, const char* campo, std::vector<std::string> itens,
                       std::vector<std::string> codigos, int x, int y) {
        Rotulo(tsOutras, rotulo, x, y, 260);
        auto* c = tsOutras->Add<TUniQuorvantDBComboBox>();
        c->SetName(nome);
        c->SetItems(std::move(itens));
        c->SetValues(std::move(codigos));
        c->SetDataSource(fonte);
        c->SetDataField(campo);
        c->SetBounds(x, y + 18, 260, 24);
        return c;
    };
    cmbControle = valores("cmbControle", "Produtos de Controle Especial", "FLG_POSSUI_CONTROLE",
                          {"Possui", "Não Possui"}, {"S", "N"}, 8, 136);
    cmbMatriz = valores("cmbMatriz", "Classificação", "FLG_MATRIZ_FILIAL", {"Matriz/Mantenedora", "Filial/Mantida"},
                        {"M", "F"}, 288, 136);
    cmbPiscina = valores("cmbPiscina", "Piscina de Uso Coletivo", "FLG_POSSUI_PISCINA", {"Possui", "Não Possui"},
                         {"S", "N"}, 8, 180);
    cmbAlbergante = valores("cmbAlbergante", "Caracterização", "FLG_ALBERGANTE_ALBERGADO",
                            {"Albergante", "Albergado"}, {"E", "O"}, 288, 180);
    Rotulo(tsOutras, "Situação (calculado automaticamente pelas Atividades Econômicas informadas)", 8, 228, 540);
    // These boxes show results derived from the activities, so they are read-only. The merge
    // recalculates the same flags once the activities have moved.
    auto derivado = [&](const char* nome, const char* legenda, const char* campo, int x) {
        auto* c = tsOutras->Add<DBCheckBox>(legenda);
        c->SetName(nome);
        c->SetValues("S", "N");
        c->SetDataSource(fonte);
        c->SetDataField(campo);
        c->SetReadOnly(true);
        c->SetTag(66);  // never changed by hand
        c->SetBounds(x, 248, 140, 22);
        return c;
    };
    ckIsento = derivado("ckIsento", "Isento", "FLG_ISENTO", 8);
    ckLicenca = derivado("ckLicenca", "Exige Licença", "FLG_LICENCA", 150);
    ckCadastro = derivado("ckCadastro", "Exige Cadastro", "FLG_CADASTRO", 300);
}

TfrmEstabelecimento& frmEstabelecimento(Session& s) { return s.FormInstance<TfrmEstabelecimento>(); }
TfrmEstabelecimento& frmEstabelecimento() { return frmEstabelecimento(SessaoAtual()); }

// ---- Show and search ------------------------------------------------------------------------

void TfrmEstabelecimento::EstabFormShow() {
    // After the template's show: the data tab first, the lookup lists loaded.
    pgcEstab->SetActivePage(tsDados, Fire::No);
    // These commands take no parameters, so whatever the last user of the runner left is cleared.
    // The rows are copied to `destino`, which lets the second list use the same runner at once.
    auto carrega = [this](const TClasse_Base& classe, ClientDataSet& destino) {
        TUniClientDataSet& runner = *dm().cdsGet_Data;
        runner.Close();
        runner.Params().Clear();
        runner.SetCommandText(classe.Get_SQL(TipoBanco, 0));
        runner.OpenSetDataTo(destino);
    };
    // Loaded on each show, so changes in these two tables appear the next time the form opens.
    carrega(Classe<TZq_tbesea>(), *cdsLisEsf);
    carrega(Classe<TZq_tbesnj>(), *cdsLisNat);
    // A merge deletes an establishment: only for those who may delete.
    btnUnificar->SetVisible(btnExcluir->Visible());
    OrganizaBotoes(*this);  // the buttons left close up
}

// The raw contents of the boxes, untrimmed and unchecked; MontaPesquisaEstabelecimento decides
// what counts as empty or wrong.
CriteriosEstabelecimento TfrmEstabelecimento::Criterios() const {
    return {.matricula = edEstabelecimento->Text(),
            .nome = edNome->Text(),
            .cadastro = edCadastro->Text(),
            .condicao = cmbCondicao->ItemIndex(),
            .complexidade = cmbComplex->ItemIndex(),
            .situacao = cmbSituacao->ItemIndex(),
            .cpf = edCPF->Text(),
            .cnpj = edCNPJ->Text()};
}

// Fire::No is essential: a change event here would reach OutroCriterio, which would wipe the very
// matrícula that is being searched.
void TfrmEstabelecimento::LimpaCriterios() {
    edNome->SetText("", Fire::No);
    edCadastro->Clear(Fire::No);
    edCPF->SetText("", Fire::No);
    edCNPJ->SetText("", Fire::No);
}

// The text passed in by the base class is ignored, because the search reads its boxes itself.
void TfrmEstabelecimento::Pesquisa(const std::string&) {
    const ComandoPesquisaEstab c = MontaPesquisaEstabelecimento(Criterios());
    if (!c.erro.empty()) {
        // Remembered before the message is shown: the message takes the focus from the box, and
        // edEstabelecimentoExit would otherwise search and refuse the same text again.
        if (c.erro != kDataInvalida) m_matricula_recusada = Trim(edEstabelecimento->Text());
        MostraMensagem(c.erro, icAlerta);
        (c.erro == kDataInvalida ? static_cast<Component*>(edCadastro) : edEstabelecimento)->SetFocus();
        return;
    }
    // A search by matrícula ignored the other boxes, so they are emptied to match what the list
    // shows. This waits until the number has been accepted; after a refusal they keep their
    // contents.
    if (!Trim(edEstabelecimento->Text()).empty()) LimpaCriterios();
    AbreLista(c.sql, [&](fw::data::Params& p) { p = c.params; }, {}, {}, c.prefixo);
}

void TfrmEstabelecimento::edEstabelecimentoExit() {
    const std::string matricula = Trim(edEstabelecimento->Text());
    // A matrícula already refused is not refused again as the focus leaves
    // the box for the message about it.
    if (matricula.empty() || matricula == m_matricula_recusada) return;
    btnPesquisaClick();
}

// Empties the matrícula without treating it as an edit: with m_mesmo_texto set,
// edEstabelecimentoChange leaves the current list open while the user types another criterion.
void TfrmEstabelecimento::OutroCriterio() {
    if (Trim(edEstabelecimento->Text()).empty()) return;
    m_mesmo_texto = true;
    edEstabelecimento->SetText("", Fire::No);
    m_mesmo_texto = false;
}

void TfrmEstabelecimento::edEstabelecimentoChange() {
    // Done before the test below, so any change of the text, even one made by the code, allows a
    // later wrong number to be reported.
    m_matricula_recusada.clear();
    if (m_mesmo_texto) return;
    // The rows shown belong to the previous matrícula, so the list and its navigation go until the
    // next search.
    cdsLista->Close();
    pnNavegar->SetVisible(false);
}

void TfrmEstabelecimento::btnBuscaAvancadaClick() {
    TfrmPesq_Estabelecimento& p = frmPesq_Estabelecimento(GetSession());
    if (p.ShowModal() == mrOk && !p.cdsPesquisa->IsEmpty()) {
        // Set without Fire::No on purpose: the change closes the old list. With the focus in the
        // box, leaving it then runs the search for the chosen establishment.
        edEstabelecimento->SetText(p.cdsPesquisa->FieldByName("CD_ESTABELECIMENTO").AsString());
        edEstabelecimento->SetFocus();
    }
}

// ---- Record ----------------------------------------------------------------------------------

void TfrmEstabelecimento::CarregaRegistro(const Value& chave) {
    // The base class loads the record first, because MostraPorTipo reads the person type from it.
    TfrmCadastroDetalhe::CarregaRegistro(chave);
    MostraPorTipo();
}

void TfrmEstabelecimento::EdicaoIniciada(bool) {
    m_documento_recusado.clear();  // each edit is told its own wrong numbers
    pgcEstab->SetActivePage(tsDados);
    MostraPorTipo();
}

// Adapts the data tab to the person type. An inserted record counts as an empty dataset, so its
// state is tested as well. Without a record the type is an empty text, which leaves MEI visible
// and hides the national search. That search needs a legal entity, a new record and the option
// switched on, and the option is looked up last, when the rest already holds.
void TfrmEstabelecimento::MostraPorTipo() {
    const ClientDataSet& r = Registro();
    const bool ativo = r.Active() && (!r.IsEmpty() || r.State() == DataSetState::Insert);
    const std::string tipo = ativo ? r.FieldByName("FLG_FISICA_JURIDICA").AsString() : std::string();
    ckMEI->SetVisible(tipo != "F");
    btnBuscaSERPRO->SetVisible(ativo && tipo == "J" && r.State() == DataSetState::Insert &&
                               PesquisaCnpjLigada(GetSession()));
}

void TfrmEstabelecimento::cmbTipoChange() { MostraPorTipo(); }

// The tab comes first, since a control on a hidden page cannot take the focus.
void TfrmEstabelecimento::FocaDados(Component* c) {
    pgcEstab->SetActivePage(tsDados);
    if (c) c->SetFocus();
}

bool TfrmEstabelecimento::ValidaCampos() {
    const ClientDataSet& r = Registro();
    // Checked in this order, stopping at the first failure, so the user gets one message at a
    // time. A missing address sends the focus to the street code and not to the address box,
    // because the address is filled in by that code's lookup.
    const struct {
        const char* campo;
        const char* mensagem;
        Component* foco;
    } regras[] = {
        {"NOME_FANTASIA", "O nome do estabelecimento é obrigatório!", dbeNOME_FANTASIA},
        {"ENDERECO", "O endereço do estabelecimento é obrigatório!", dbeCD_LOGRADOURO},
        {"NUMERO", "O número do endereço do estabelecimento é obrigatório!", dbeNUMERO},
        {"CD_BAIRRO", "O bairro do estabelecimento é obrigatório!", dbeCD_BAIRRO},
        {"CD_MUNICIPIO", "O município do estabelecimento é obrigatório!", dbeCD_MUNICIPIO},
    };
    for (const auto& regra : regras) {
        // Trimmed, so a value of spaces alone counts as missing.
        if (!Trim(r.FieldByName(regra.campo).AsString()).empty()) continue;
        MostraMensagem(regra.mensagem, icAlerta);
        FocaDados(regra.foco);
        return false;
    }
    // Leaving the box only warns; the save itself refuses a wrong check digit.
    if (!DocumentoValido(r.FieldByName("CPF").AsString(), false)) {
        MostraMensagem("CPF inválido! Verifique.", icErro);
        FocaDados(dbeCPF);
        return false;
    }
    if (!DocumentoValido(r.FieldByName("CNPJ").AsString(), true)) {
        MostraMensagem("CNPJ inválido! Verifique.", icErro);
        FocaDados(dbeCNPJ);
        return false;
    }
    return true;
}

// Puts the saved key in the matrícula box without an event, so the search that follows finds this
// record. The flag and Fire::No together keep the open list from being closed on the way.
void TfrmEstabelecimento::PreparaBuscaDoSalvo(const Value& chave, const Value&) {
    m_mesmo_texto = true;
    edEstabelecimento->SetText(chave.AsString(), Fire::No);
    m_mesmo_texto = false;
}

void TfrmEstabelecimento::LocalizaSalvo(const Value& chave, const Value&) {
    if (LocalizaNaLista(chave)) return;
    // Not among the rows of the criteria: the saved one alone.
    m_mesmo_texto = true;
    // With a matrícula in the box, the search drops the other criteria, so the record appears even
    // if it no longer meets them. A record renamed from BAR to CAFE during a search for "BAR" is
    // such a case.
    edEstabelecimento->SetText(chave.AsString(), Fire::No);
    m_mesmo_texto = false;
    btnPesquisaClick();
}

void TfrmEstabelecimento::FechaRegistro() {
    TfrmCadastroDetalhe::FechaRegistro();
    btnBuscaSERPRO->SetVisible(false);
}

// ---- Activities and technicians --------------------------------------------------------------

void TfrmEstabelecimento::AtividadeCnaeChange(Field& campo) {
    ClientDataSet& linha = *cdsEstCna;
    // An empty code ends here without a query or a message, which BuscaCNAE relies on when its
    // picker has no rows.
    const std::string codigo = Trim(campo.AsString());
    if (codigo.empty()) return;
    TUniClientDataSet& runner = *dm().cdsGet_Data;
    runner.Close();
    runner.Params().Clear();
    runner.SetCommandText("SELECT CN_DESCRI, CN_LICFSN, CN_COMPLE FROM ZQ_TBCNAE WHERE CN_CODIGO = :CODIGO");
    runner.Params().Set("CODIGO", Value(codigo));
    runner.Open();
    // Kept in a variable because the runner is closed before the answer is used. It is shared, and
    // what follows may show messages or run other code.
    const bool achou = !runner.IsEmpty();
    if (achou)
        for (const char* c : {"CN_DESCRI", "CN_LICFSN", "CN_COMPLE"})
            linha.FieldByName(c).SetValue(runner.FieldByName(c).Value());
    runner.Close();
    if (!achou) {
        // The code is refused with a message, and the description, licence and complexity are not
        // filled from a CNAE that does not exist.
        gAtividades->RecusaCodigo(campo, "Atividade (CNAE) não existe!", icAlerta);
    } else if (AtividadeIsenta(linha.FieldByName("CN_LICFSN").Value())) {
        // Its CEVS cells lock: what was typed there goes, and the user is told.
        Field& cevs = linha.FieldByName("CD_CEVS");
        Field& validade = linha.FieldByName("DT_VALIDADE");
        // Worked out before the fields are cleared, so the user is told only when something was
        // really lost. EmBranco is used because a masked CEVS may hold nothing but its separators.
        const bool tinha = !EmBranco(cevs.AsString()) || !validade.IsNull();
        cevs.Clear();
        validade.Clear();
        if (tinha)
            MostraMensagem("Esta atividade é isenta e não tem CEVS: o CEVS e a validade digitados foram apagados.",
                           icInformacao);
    }
    gAtividades->dbg->SetFocus();
}

// Runs on a row before it is accepted. An exempt activity is cleaned of CEVS and validity and
// passes. The others need both: the first one missing is reported, and Abort refuses the row. An
// activity whose licence value is null is not exempt and is checked as well.
void TfrmEstabelecimento::ValidaAtividade(ClientDataSet& linha) {
    if (AtividadeIsenta(linha.FieldByName("CN_LICFSN").Value())) {
        // Exempt activities carry no CEVS (their cells take none).
        linha.FieldByName("CD_CEVS").Clear();
        linha.FieldByName("DT_VALIDADE").Clear();
        return;
    }
    if (Trim(linha.FieldByName("CD_CEVS").AsString()).empty()) {
        MostraMensagemSimples("Esta atividade exige um CEVS!", icAlerta);
        fw::data::Abort();
    }
    const std::string validade = Trim(linha.FieldByName("DT_VALIDADE").AsString());
    // "/  /" is what is left of an empty date mask, "  /  /    ", once the spaces at its ends are
    // trimmed.
    if (validade.empty() || validade == "/  /") {
        MostraMensagemSimples("Informe a validade do CEVS!", icAlerta);
        fw::data::Abort();
    }
}

// Handles a changed code in the technicians grid: the code is looked up in ZQ_RESPONSAVEIS, and
// the focus returns to the grid so that typing can go on.
void TfrmEstabelecimento::TecnicoChange(Field& campo) {
    ValidaCampoLookup("ZQ_RESPONSAVEIS", "CD_RESPONSAVEL", "NOME", "NOME", "Técnico/Responsável não encontrado!", "S",
                      campo, "S");
    gTecnicos->dbg->SetFocus();
}

void TfrmEstabelecimento::BuscaCNAE(GradeDetalhe& g) {
    TfrmPesq_CNAE& p = frmPesq_CNAE(GetSession());
    if (p.ShowModal() != mrOk) return;
    // An empty result gives an empty code, which looks nothing up.
    const std::string codigo = p.cdsPesquisa->IsEmpty() ? std::string() : p.cdsPesquisa->FieldByName("CN_CODIGO").AsString();
    ClientDataSet& linha = *g.cds;
    // A row already being inserted or edited stays as it is; the dataset is put in edit mode only
    // when it is just browsing.
    if (linha.State() == DataSetState::Browse) linha.Edit();
    // Setting the field triggers AtividadeCnaeChange, which fills the description and applies the
    // exemption rules, so a picked code is treated exactly like a typed one.
    linha.FieldByName("CD_CNAE").SetAsString(codigo);
}

void TfrmEstabelecimento::BuscaTecnico(GradeDetalhe& g) {
    const ClasseFormulario tecnicos = ClasseDe<TfrmResponsaveis>("TfrmResponsaveis");
    // The picker receives the field itself, so a code stored in it passes through TecnicoChange
    // like a typed one.
    PesquisaSimples_Campo_Novo("Técnicos e Responsáveis", "ZQ_RESPONSAVEIS", "CD_RESPONSAVEL", "NOME",
                               g.cds->FieldByName("CD_RESPONSAVEL"), &tecnicos);
}

// ---- Address lookups ---------------------------------------------------------------------------

void TfrmEstabelecimento::btnLogradouroClick() {
    dbeCD_LOGRADOURO->SetFocus();
    TfrmPesq_Logradouro& p = frmPesq_Logradouro(GetSession());
    if (p.ShowModal() == mrOk && !p.cdsPesquisa->IsEmpty()) {
        ClientDataSet& r = Registro();
        // The record must be in edit mode before its fields are written, and the user may have
        // opened the picker without changing anything yet.
        EditaDataSet(r);
        // A street carries its district and municipality, so the three codes are taken together
        // and stay consistent with each other.
        for (const char* c : {"CD_LOGRADOURO", "CD_BAIRRO", "CD_MUNICIPIO"})
            r.FieldByName(c).SetValue(p.cdsPesquisa->FieldByName(c).Value());
    }
    // Released after both outcomes, and after the last read from its dataset, because `p` must not
    // be used from here on.
    GetSession().ReleaseForm(p);
}

void TfrmEstabelecimento::btnBairroClick() {
    dbeCD_BAIRRO->SetFocus();
    TfrmPesq_Bairro& p = frmPesq_Bairro(GetSession());
    if (p.ShowModal() == mrOk && !p.cdsPesquisa->IsEmpty()) {
        ClientDataSet& r = Registro();
        EditaDataSet(r);
        // The municipality comes with the district, so the two cannot disagree after a pick. The
        // street code is left as it was.
        for (const char* c : {"CD_BAIRRO", "CD_MUNICIPIO"}) r.FieldByName(c).SetValue(p.cdsPesquisa->FieldByName(c).Value());
    }
    GetSession().ReleaseForm(p);
}

void TfrmEstabelecimento::btnMunicipioClick() {
    dbeCD_MUNICIPIO->SetFocus();
    PesquisaSimples_Campo("Municípios", "CADMUN", "CD_MUNICIPIO", "MUNICIPIO", Registro().FieldByName("CD_MUNICIPIO"));
}

// ---- Document boxes ----------------------------------------------------------------------------

// A wrong number is told once: leaving the box again with it (for
// "Cancelar", or once told, for "Salvar", which refuses it itself) goes on.
void TfrmEstabelecimento::ConfereDocumento(DBEdit& caixa, bool cnpj, const char* mensagem) {
    const std::string texto = caixa.Text();
    if (DocumentoValido(texto, cnpj) || texto == m_documento_recusado) return;
    // Stored before the message and the focus change, since either can make the box lose the focus
    // again and bring control back here. Both boxes share this memory, and EdicaoIniciada clears
    // it, so a new edit gets its warning afresh.
    m_documento_recusado = texto;
    MostraMensagem(mensagem, icErro);
    caixa.SetFocus();
}

void TfrmEstabelecimento::dbeCNPJExit() { ConfereDocumento(*dbeCNPJ, true, "CNPJ inválido! Verifique."); }

void TfrmEstabelecimento::dbeCPFExit() { ConfereDocumento(*dbeCPF, false, "CPF inválido! Verifique."); }

void TfrmEstabelecimento::dbeTELExit() {
    ClientDataSet& r = Registro();
    // A new record being typed is the dataset's only row, and counts as empty.
    if (!r.Active() || (r.IsEmpty() && r.State() != DataSetState::Insert)) return;
    Field& tel = r.FieldByName("TEL");
    const size_t digitos = SoNumeros(tel.AsString()).size();
    // One to seven digits cannot be a telephone number and are discarded: "(35) 3821" has six and
    // is cleared, "3821-1234" has eight and stays. A box without digits needs no clearing.
    if (digitos >= 1 && digitos <= 7) {
        EditaDataSet(r);
        tel.Clear();
    }
    // The box is rewritten from the field, so after a clear it does not go on showing the
    // discarded digits.
    AtribuiTextoJS(*dbeTEL, tel.DisplayText());
}

// ---- Other buttons ------------------------------------------------------------------------------

void TfrmEstabelecimento::btnAnexosClick() {
    if (!cdsLista->Active() || cdsLista->IsEmpty()) {
        MostraMensagem(kSelecione, icInformacao);
        return;
    }
    const Value codigo = cdsLista->FieldByName("CD_ESTABELECIMENTO").Value();
    TUniClientDataSet& runner = *dm().cdsGet_Data;
    runner.Close();
    runner.Params().Clear();
    // The list holds just the columns of its own query, so the full record is read again for the
    // attachments window.
    runner.SetCommandText(Classe<TZq_estabelecimento>().Get_SQL(TipoBanco, 2));
    runner.Params().Set("CD_ESTABELECIMENTO", codigo);
    runner.Open();
    // Taken before the runner is closed, since the window receives the record as data and not as
    // an open query.
    const fw::data::DataPacket estab = runner.Data();
    runner.Close();
    MostraAnexos(*this, codigo, estab);
}

void TfrmEstabelecimento::btnBuscaSERPROClick() { MostraImportacaoCnpj(*this); }

void TfrmEstabelecimento::mnDocumentosClick() {
    if (!cdsLista->Active() || cdsLista->IsEmpty()) return;
    MostraDocumentos(*this, cdsLista->FieldByName("CD_ESTABELECIMENTO").Value());
}

void TfrmEstabelecimento::mnLayoutClick() {
    if (cdsLista->Active()) {
        // This is the dataset of the session's data module, not the form's list of the same name.
        // It is given the whole result, not just the page on screen. Without an open search it is
        // left alone.
        dm().cdsLista->Close();
        dm().cdsLista->SetData(ListaInteira());
    }
    // A copy, so naming the pipeline here does not alter the form's own listing design.
    fw::report::ListingDesign desenho = Listagem().layout;
    desenho.list_pipeline = "Lista";
    fw::report::Report relatorio;
    fw::report::Report original;
    relatorio.SetName("repListagem");
    relatorio.SetLayout(fw::report::BuildListingLayout(desenho));
    // Built a second time from the same design, so the layout manager has an untouched original
    // beside the report that it may change.
    original.SetLayout(fw::report::BuildListingLayout(desenho));
    AbrirGerenciadorLayout("LISESTAB", "Listagem", relatorio, original, *this);
}

// Moves what belongs to `origem` over to `destino` and deletes `origem`. The two must differ,
// which the caller checks: with equal codes no activity would count as movable, the deletes would
// remove them, and the establishment itself would go last. Everything runs in one transaction that
// is committed at the very end, so a failing statement leaves nothing committed.
void UnificaEstabelecimentos(fw::data::fb::Attachment& att, int64_t origem, int64_t destino) {
    namespace fb = fw::data::fb;
    // Moved, or dropped when the kept establishment has the same one.
    static constexpr const char* kComandos[][2] = {
        {"ZQ_AGENDA_VISITA", "UPDATE ZQ_AGENDA_VISITA SET CD_ESTABELECIMENTO = :T WHERE CD_ESTABELECIMENTO = :S"},
        {"ZQ_ESTAB_CNAE",
         "UPDATE ZQ_ESTAB_CNAE A SET CD_ESTABELECIMENTO = :T WHERE CD_ESTABELECIMENTO = :S AND NOT EXISTS (SELECT * "
         "FROM ZQ_ESTAB_CNAE WHERE CD_ESTABELECIMENTO = :T AND CD_CNAE=A.CD_CNAE)"},
        {"ZQ_ESTAB_CNAE", "DELETE FROM ZQ_ESTAB_CNAE WHERE CD_ESTABELECIMENTO = :S"},
        {"ZQ_ESTAB_RESPONSAVEL",
         "UPDATE ZQ_ESTAB_RESPONSAVEL A SET CD_ESTABELECIMENTO = :T WHERE CD_ESTABELECIMENTO = :S AND NOT EXISTS "
         "(SELECT * FROM ZQ_ESTAB_RESPONSAVEL WHERE CD_ESTABELECIMENTO = :T AND CD_RESPONSAVEL=A.CD_RESPONSAVEL)"},
        {"ZQ_ESTAB_RESPONSAVEL", "DELETE FROM ZQ_ESTAB_RESPONSAVEL WHERE CD_ESTABELECIMENTO = :S"},
        {"ZQ_PRODUCAO", "UPDATE ZQ_PRODUCAO SET CD_ESTABELECIMENTO = :T WHERE CD_ESTABELECIMENTO = :S"},
        {"ZQ_SOLICITACOES", "UPDATE ZQ_SOLICITACOES SET CD_ESTABELECIMENTO = :T WHERE CD_ESTABELECIMENTO = :S"},
        {"ZQ_VISITAS", "UPDATE ZQ_VISITAS SET CD_ESTABELECIMENTO = :T WHERE CD_ESTABELECIMENTO = :S"},
        // Its documents go with it: left behind they would name an establishment that is gone.
        {"DOCUMENTO_ANEXO", "UPDATE DOCUMENTO_ANEXO SET CD_ESTABELECIMENTO = :T WHERE CD_ESTABELECIMENTO = :S"},
    };
    // The order of the commands matters where a table appears twice: the update moves the rows
    // that `destino` lacks, and the delete removes the duplicates left behind. With activities A
    // and B on one side and B and C on the other, A moves, the old B is deleted, and the kept
    // establishment ends with A, B and C. Reversed, A would be lost.
    auto tr = att.StartTransaction();
    fw::data::Params p;
    p.Set("S", Value(origem));
    p.Set("T", Value(destino));
    for (const auto& [tabela, sql] : kComandos) {
        // A database without one of these tables, or without this column in it, skips the command
        // and can still merge.
        if (!TemColuna(att, tr, tabela, "CD_ESTABELECIMENTO")) continue;
        // A statement that names only :S gets only :S.
        fw::data::Params so_origem;
        so_origem.Set("S", Value(origem));
        fb::Execute(att, tr, sql, std::string_view(sql).find(":T") == std::string_view::npos ? so_origem : p);
    }
    // The kept establishment's flags follow the activities it now has.
    RecalculaFlagsEstabelecimento(att, tr, destino);
    // Deleted last, when the commands above have left none of their rows pointing to it. The flags
    // were recalculated just before, after the activities had moved.
    fw::data::Params apaga;
    apaga.Set("S", Value(origem));
    fb::Execute(att, tr, "DELETE FROM ZQ_ESTABELECIMENTO WHERE CD_ESTABELECIMENTO = :S", apaga);
    tr.Commit();
}

void TfrmEstabelecimento::btnUnificarClick() {
    // Hiding the button for users who may not delete is a matter of display; the permission is
    // tested again where the work starts.
    if (!PermiteOperacao(Info().acao, OperacaoCadastro::Excluir)) return;
    // The condition below tests the count first, so positions 0 and 1 exist by the time they are
    // read. The codes are compared as well, because two rows could stand for the same
    // establishment.
    const std::vector<int> selecionadas = dbgLista->SelectedRows();
    const int atual = LinhaAtual();
    auto codigo = [&](int linha) { return ValorDaLinha(linha, "CD_ESTABELECIMENTO").AsInteger(); };
    // The establishment kept is the row clicked last, which must be one of two different ones.
    if (selecionadas.size() != 2 || std::find(selecionadas.begin(), selecionadas.end(), atual) == selecionadas.end() ||
        codigo(selecionadas[0]) == codigo(selecionadas[1])) {
        MostraMensagem(kAjudaUnificar, icInformacao);
        return;
    }
    // Adds the number of production records to the name, to help the user see whether the right
    // one is about to be replaced. It uses cdsAux and closes it again, so it can be called for
    // both rows in turn.
    auto descricao = [&](int linha, int64_t cod) {
        ClientDataSet& runner = *dm().cdsAux;
        runner.Close();
        runner.Params().Clear();
        runner.SetCommandText("SELECT COUNT(CD_ESTABELECIMENTO) FROM ZQ_PRODUCAO WHERE CD_ESTABELECIMENTO = :CODIGO");
        runner.Params().Set("CODIGO", Value(cod));
        runner.Open();
        const int64_t total = runner.IsEmpty() ? 0 : runner.Fields(0).AsInteger();
        runner.Close();
        return fmt::format("{} com {} referência(s)", ValorDaLinha(linha, "NOME_FANTASIA").AsString(), total);
    };
    const int64_t destino = codigo(atual);
    // The source is the selected row whose code is not the kept one. With rows 3 and 5 selected,
    // codes 120 and 87, and row 5 clicked last, 87 is kept and row 3, code 120, is merged into it.
    const int linha_origem = codigo(selecionadas[0]) != destino ? selecionadas[0] : selecionadas[1];
    const int64_t origem = codigo(linha_origem);
    const std::string desc_destino = descricao(atual, destino);
    const std::string desc_origem = descricao(linha_origem, origem);
    const std::string pergunta =
        fmt::format("Deseja realmente substituir o estabelecimento: \r\r{}-{}\r\rPelo: \r\r{}-{}\r\r\r"
                    "Atenção, pois esta alteração não terá como ser desfeita!\r\rConfirma mesmo assim?",
                    origem, desc_origem, destino, desc_destino);
    // Any answer but Yes, closing the question included, leaves both establishments alone.
    if (ConfirmaMensagem(pergunta, mtConfirmation, mbYes | mbNo, 0) != mrYes) return;
    try {
        UnificaEstabelecimentos(dm().Conexao.Banco(), origem, destino);
    } catch (const fw::data::fb::DatabaseError&) {
        // Nothing changed; the session's error translation says why, over the list as it is.
        dbgLista->SetSelectedRows({});
        btnPesquisaClick();
        throw;
    }
    MostraMensagem("Unificação realizada com sucesso!", icInformacao);
    // The selection is a set of row numbers, and after the new search the same numbers may belong
    // to other establishments, so it is cleared first.
    dbgLista->SetSelectedRows({});
    btnPesquisaClick();
}

}  // namespace tolv
