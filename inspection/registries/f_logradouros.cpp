/*
 * Runs the streets registry (table RUAS): filtered list, edit page, postcode lookup, change of
 * code and merge. An insertion starts at dbeSIGEP; leaving it runs BuscaCEP, which fills the open
 * record and may remember a district the register lacks. AntesDeGravar then draws that district's
 * code and DadosParaSalvar puts it before the street in the same save, while DescartaBairroNovo
 * drops it when the insertion is given up. FLG_SIGEP rules later changes: "C" refuses editing,
 * deletion and replacement in a merge, "P" locks postcode and municipality. Code change and merge
 * bypass the datasets and run SQL in one transaction each.
 */
#include "inspection/registries/f_logradouros.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "common/cliente_http.h"
#include "common/dataset_helpers.h"
#include "common/dm_lista_sessao.h"
#include "common/f_pesquisa_simples.h"
#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "common/text_helpers.h"
#include "common/trata_erro.h"
#include "common/valida_campo_lookup.h"
#include "core/classe_base.h"
#include "core/classes_endereco.h"
#include "core/dm_lista.h"
#include "core/dm_principal.h"
#include "framework/data/firebird/database.h"
#include "framework/data/firebird/error_text.h"
#include "framework/web/components/text_case.h"
#include "inspection/pickers/f_pesq_bairro.h"
#include "inspection/registries/f_municipios.h"
#include "shell/main_module.h"
#include "shell/permissoes_pagina.h"
#include "shell/server_module.h"

namespace tolv {

using namespace fw::web;
using fw::data::ClientDataSet;
using fw::data::DataSetState;
using fw::data::Value;
namespace fb = fw::data::fb;

// A field with an empty caption has its label hidden by the constructor, as it sits beside the
// field it completes. The .acao name is also the right that Permite checks for inserting, changing
// a code and merging.
const CadastroInfo kCadastroLogradouros{
    .nome = "frmLogradouros",
    .caption = ".: Cadastro de Logradouros",
    .acao = "acCadLogradouro",
    .classe = &Classe<TRuas>(),
    .registro = [](Session& s) -> ClientDataSet& { return *dm(s).cdsLogradouro; },
    .chave = "CD_LOGRADOURO",
    .descricao = "NOME",
    .titulo_detalhes = "Dados do Logradouro",
    .campos = {{"CD_LOGRADOURO", "Código", 90, true},
               {"CEP", "CEP", 90},
               {"NOME", "Nome", 330},
               {"NR_INI", "Nº De", 70},
               {"NR_FIM", "Nº Até", 70},
               {"CD_MUNICIPIO", "Município", 80},
               {"MUNICIPIO", "", 280},
               {"UF", "", 40},
               {"CD_BAIRRO", "Bairro", 60},
               {"BAIRRO", "", 300},
               {"SEGMENTO", "Segmento/Área", 40},
               {"AREA", "", 60}},
    .rotulo_pesquisa = "Nome (Contendo)",
    .colunas = {{"CD_LOGRADOURO", "Código", 70, 18},
                {"TIPO", "Tipo", 70, 20},
                {"NOME", "Nome", 200},
                {"BAIRRO", "Bairro", 130, 45},
                {"CEP", "CEP", 75},
                {"MUNICIPIO", "Município", 120},
                {"UF", "UF", 35},
                {"NR_INI", "Nº de", 55},
                {"NR_FIM", "Nº até", 55},
                {"SEGMENTO", "Segto.", 50},
                {"AREA", "Área", 50}},
    .pergunta_exclusao = "Deseja excluir o logradouro ",
    .colunas_listagem = {{"CD_LOGRADOURO", "Código", 0, 18},
                         {"TIPO", "Tipo", 0, 22},
                         {"NOME", "Nome"},
                         {"BAIRRO", "Bairro", 0, 50}},
    .arquivo_impressao = "Listagem_logradouros",
    .titulo_listagem = "Relação de Logradouros",
    .linhas_grid = 16,
    .msg_alterar = "Impossível alterar registro!",
    .msg_excluir = "Impossivel excluir este registro!",
    // A refused save keeps what was typed; Cancelar closes.
    .fecha_com_tag = true,
    .origem_layout = "LIS_RUAS",
};

namespace {

constexpr const char* kCepObrigatorio = "O CEP do logradouro é obrigatório !";
constexpr const char* kNomeObrigatorio = "O nome do logradouro é obrigatório !";
constexpr const char* kCodigoInvalido = "Código Inválido!";
// Ends in line breaks because ValidaCampos appends the name of the street found.
constexpr const char* kRuaExistente = "Já existe rua com esse código!\r\r";
constexpr const char* kImportadoAlterar = "Este logradouro foi importado via ws dos correios e não pode ser alterado!";
constexpr const char* kImportadoExcluir = "Este logradouro foi importado via ws dos correios e não pode ser excluído!";
constexpr const char* kCepDesligado =
    "A consulta de CEP não está configurada ([Servicos] Cep). Informe o endereço do logradouro manualmente.";
// Used both when the service gives no usable reply and when filling the record from a good reply
// fails.
constexpr const char* kCepFalhou =
    "Não foi possível consultar o CEP agora. Informe o endereço do logradouro manualmente.";

//! Tables of the family whose rows name a street, with its address columns.
constexpr const char* kTabelasLogradouro[] = {"CADSOCIAL", "DOMICILIO", "ZQ_ESTABELECIMENTO"};

constexpr int kLargura = 720;
// The second filter row has its edits at 56 + 18 = 74 with height 24, so it ends at 98; the grid
// starts 8 below.
constexpr int kTopoGrid = 106;

bool CepVazio(const std::string& cep) {
    // The edit mask 99999-999 can leave its bare hyphen when nothing was typed, so "-" counts as
    // empty too.
    const std::string t = Trim(cep);
    return t.empty() || t == "-";
}

//! A whole number that fits a street code (INTEGER, above 0).
std::optional<int64_t> CodigoLogradouro(std::string_view texto) {
    const std::string t = Trim(texto);
    int64_t n = 0;
    // from_chars stops at the first character that is no digit, so the end is checked too: " 120 "
    // gives 120, while "12A", "0" and a blank text give no code.
    const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (t.empty() || erro != std::errc() || fim != t.data() + t.size() || n <= 0 || n > 2147483647) return std::nullopt;
    return n;
}

//! The user may do `op` with streets, by the registry's own rights check
//! (no rights row means he may); a refusal is also told to him.
bool Permite(OperacaoCadastro op) {
    if (PermiteOperacao(kCadastroLogradouros.acao, op)) return true;
    MostraMensagem("Você não tem permissão para esta operação!", icAlerta);
    return false;
}

//! The columns of a table, in their order.
std::vector<std::string> Colunas(fb::Attachment& att, fb::Transaction& tr, std::string_view tabela) {
    fw::data::Params p;
    p.Set("TABELA", Value(std::string(tabela)));
    // Asks Firebird's own catalogue, where TRIM removes the padding of the names. The table name
    // must be given in capitals, as the catalogue stores it for unquoted names.
    const auto linhas = fb::Query(att, tr,
                                  "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                                  ":TABELA ORDER BY RDB$FIELD_POSITION",
                                  p)
                            .rows;
    std::vector<std::string> out;
    for (const auto& l : linhas) out.push_back(l[0].AsString());
    return out;
}

}  // namespace

// Has three outcomes that BuscaCEP tells apart: no value when the reply is not recognised, an
// empty RespostaCEP when the service answers "erro:true", and a filled one otherwise.
std::optional<RespostaCEP> LeRespostaCEP(std::string_view resposta) {
    const std::string texto = Trim(resposta);
    if (texto == "erro:true") return RespostaCEP{};
    // A reply of the service starts with its postcode field.
    if (!Utf8Upper(RemoveAcentos(texto)).starts_with("CEP:")) return std::nullopt;
    // An empty municipality code is accepted and "3550308" passes, but a letter, a hyphen or an
    // eighth digit in it makes the whole reply unrecognised.
    RespostaCEP r{RetornaCampoCEP(1, texto), RetornaCampoCEP(2, texto), RetornaCampoCEP(3, texto),
                  RetornaCampoCEP(4, texto)};
    // The municipality is its IBGE code, seven digits.
    if (!r.ibge.empty() && (SoNumeros(r.ibge) != r.ibge || r.ibge.size() > 7)) return std::nullopt;
    return r;
}

TfrmLogradouros::TfrmLogradouros(Session& s) : TfrmCadastro(s, kCadastroLogradouros) {
    TamanhoJanela(kLargura, Height());
    // While ServicoCep is empty, BuscaCEP sends no request and asks for the address by hand.
    if (const TUniServerModule* servidor = uMM(s).Servidor) ServicoCep = servidor->Config().postcode_service;

    // ---- Edit page: the template's edits in rows ----
    auto coloca = [&](const char* campo, int esquerda, int topo) {
        // Places a template edit and its label together: topo is the label's, the edit goes 18
        // lower. For CEP at (110, 8) the label sits at 8 and the edit at 26.
        DBEdit* e = EditDoCampo(campo);
        e->SetBounds(esquerda, topo + 18, e->Width(), 24);
        if (Component* rotulo = FindComponent(std::string("lbl") + campo)) {
            rotulo->SetBounds(esquerda, topo, std::max(e->Width(), 90), 16);
            rotulo->SetVisible(!static_cast<Label*>(rotulo)->Caption().empty());
        }
        return e;
    };
    coloca("CD_LOGRADOURO", 12, 8);
    lblCodigo = static_cast<Label*>(FindComponent("lblCD_LOGRADOURO"));
    coloca("CEP", 110, 8)->SetEditMask("99999-999");
    lblCEP = static_cast<Label*>(FindComponent("lblCEP"));
    coloca("NOME", 12, 56);
    coloca("NR_INI", 350, 56);
    coloca("NR_FIM", 428, 56);
    DBEdit* municipio = coloca("CD_MUNICIPIO", 12, 104);
    DBEdit* bairro = coloca("CD_BAIRRO", 12, 152);
    coloca("SEGMENTO", 12, 200);
    coloca("AREA", 58, 200);
    for (const char* campo : {"MUNICIPIO", "UF", "BAIRRO"}) EditDoCampo(campo)->SetTag(1);  // read only
    btnBuscaMunicipio = pnDetalhes->Add<Button>();
    btnBuscaMunicipio->SetName("btnBuscaMunicipio");
    btnBuscaMunicipio->SetIcon("search");
    // Positions follow the edit just placed: with the municipality code 80 wide at 12, the button
    // starts at 12 + 80 + 2 = 94 and the name at 124.
    btnBuscaMunicipio->SetBounds(municipio->Left() + municipio->Width() + 2, municipio->Top(), 26, 24);
    btnBuscaMunicipio->OnClick.Connect(this, &TfrmLogradouros::btnBuscaMunicipioClick);
    coloca("MUNICIPIO", btnBuscaMunicipio->Left() + 30, 104);
    coloca("UF", btnBuscaMunicipio->Left() + 30 + 284, 104);
    btnBuscaBairro = pnDetalhes->Add<Button>();
    btnBuscaBairro->SetName("btnBuscaBairro");
    btnBuscaBairro->SetIcon("search");
    btnBuscaBairro->SetBounds(bairro->Left() + bairro->Width() + 2, bairro->Top(), 26, 24);
    btnBuscaBairro->OnClick.Connect(this, &TfrmLogradouros::btnBuscaBairroClick);
    coloca("BAIRRO", btnBuscaBairro->Left() + 30, 152);

    // The two other postcode edits sit in the code's place.
    auto cep = [&](const char* nome) {
        // These edits take the exact place of the code edit (12, 8 + 18 = 26) and are bound to the
        // same CEP field as the template's edit. Whichever is visible therefore edits the same
        // value. They start hidden; the layout methods choose which one shows.
        auto* e = pnDetalhes->Add<DBEdit>();
        e->SetName(nome);
        e->SetDataSource(dsRegistro.get());
        e->SetDataField("CEP");
        e->SetEditMask("99999-999");
        e->SetBounds(12, 26, 90, 24);
        e->SetVisible(false);
        return e;
    };
    dbeSIGEP = cep("dbeSIGEP");
    // Only this postcode edit starts the lookup; dbeCEP_Inclusao has no exit handler, so a
    // postcode can be typed there without a request.
    dbeSIGEP->OnExit.Connect(this, &TfrmLogradouros::dbeSIGEPExit);
    dbeCEP_Inclusao = cep("dbeCEP_Inclusao");

    lblTipo = pnDetalhes->Add<Label>("Tipo");
    lblTipo->SetName("lblTipo");
    lblTipo->SetBounds(210, 8, 120, 16);
    dblCD_TIPOLOGR = pnDetalhes->Add<DBLookupComboBox>();
    dblCD_TIPOLOGR->SetName("dblCD_TIPOLOGR");
    dblCD_TIPOLOGR->SetListSource(&dmLista(s).dsLisTipLogr);  // street types, loaded at show
    dblCD_TIPOLOGR->SetKeyField("CD_TIPOLOGR");
    dblCD_TIPOLOGR->SetListField("TIPO");
    dblCD_TIPOLOGR->SetDataSource(dsRegistro.get());
    dblCD_TIPOLOGR->SetDataField("CD_TIPOLOGR");
    dblCD_TIPOLOGR->SetBounds(210, 26, 150, 24);
    pnDetalhes->SetHeight(290);  // its title bar takes a row above the fields

    EditDoCampo("SEGMENTO")->OnExit.Connect(this, &TfrmLogradouros::dbeSEGMENTOExit);
    EditDoCampo("AREA")->OnExit.Connect(this, &TfrmLogradouros::dbeAREAExit);

    // ---- List page: filters in two rows above the grid ----
    auto filtro = [&](const char* nome, const char* rotulo, int esquerda, int topo, int largura) {
        auto* l = tsVisualizar->Add<Label>(rotulo);
        // Skips the "ed" prefix, so "edCodigo" gets the label "lblCodigo"; a filter's name must
        // begin with two such letters.
        l->SetName(std::string("lbl") + (nome + 2));
        l->SetBounds(esquerda, topo, largura + 30, 16);
        auto* e = tsVisualizar->Add<Edit>();
        e->SetName(nome);
        e->SetTag(3);
        e->SetCharCase(CharCase::Upper);
        e->SetBounds(esquerda, topo + 18, largura, 24);
        // Keys pressed in a filter go to the name box's handler, so all the filters react to the
        // keyboard alike.
        e->OnKeyDown.Connect([this](int Key) { edNomeKeyDown(Key); });
        return e;
    };
    auto busca = [&](const char* nome, Edit* e) {
        auto* b = tsVisualizar->Add<Button>();
        b->SetName(nome);
        b->SetIcon("search");
        b->SetBounds(e->Left() + e->Width() + 2, e->Top(), 26, 24);
        return b;
    };
    edCodigo = filtro("edCodigo", "Código", 8, 8, 80);
    edCodigo->OnExit.Connect(this, &TfrmLogradouros::edCodigoExit);
    edTipo = filtro("edTipo", "Tipo", 96, 8, 50);
    btnPesq_Tipo = busca("btnPesq_Tipo", edTipo);
    btnPesq_Tipo->OnClick.Connect(this, &TfrmLogradouros::btnPesq_TipoClick);
    lblPesquisa->SetBounds(184, 8, 300, 16);
    // The name takes what is left of its row: 720 - 184 - 126 = 410, ending at 594, before the
    // search button at 608.
    edNome->SetBounds(184, 26, kLargura - 184 - 126, 24);
    edBairro = filtro("edBairro", "Bairro", 8, 56, 80);
    edBairro->OnExit.Connect(this, &TfrmLogradouros::edBairroExit);
    btnPesq_Bairro = busca("btnPesq_Bairro", edBairro);
    btnPesq_Bairro->OnClick.Connect(this, &TfrmLogradouros::btnPesq_BairroClick);
    edMunicipio = filtro("edMunicipio", "Município", 124, 56, 90);
    btnPesq_Municipio = busca("btnPesq_Municipio", edMunicipio);
    btnPesq_Municipio->OnClick.Connect(this, &TfrmLogradouros::btnPesq_MunicipioClick);
    btnPesquisa->SetBounds(kLargura - 112, 25, 100, 26);
    dbgLista->SetBounds(8, kTopoGrid, kLargura - 20, 400 - kTopoGrid - 8);
    // Merging needs two selected rows, see btnUnificarClick.
    dbgLista->SetMultiSelect(true);

    btnUnificar = UniPanel1->Add<Button>("Unificar");
    btnUnificar->SetName("btnUnificar");
    btnUnificar->SetBounds(btnImprimir->Left() + 91, btnImprimir->Top(), btnImprimir->Width(), btnImprimir->Height());
    btnUnificar->SetTabOrder(4);
    btnUnificar->OnClick.Connect(this, &TfrmLogradouros::btnUnificarClick);
    btnTroca = UniPanel1->Add<Button>("Trocar Código");
    btnTroca->SetName("btnTroca");
    btnTroca->SetBounds(btnUnificar->Left() + 91, btnImprimir->Top(), 110, btnImprimir->Height());
    btnTroca->SetTabOrder(5);
    btnTroca->OnClick.Connect(this, &TfrmLogradouros::btnTrocaClick);

    // Changing and deleting refuse the streets the postcode service gave first.
    btnAlterar->OnClick.Set(this, &TfrmLogradouros::btnAlterarClick);
    // Both handlers call the TfrmCadastro method themselves once their own checks have passed.
    btnExcluir->OnClick.Set(this, &TfrmLogradouros::btnExcluirClick);
    OnShow.Connect(this, &TfrmLogradouros::Mostrado);
}

TfrmLogradouros::~TfrmLogradouros() {
    // The edits and the combo were bound here by hand, so they are unbound here, before the base
    // class destroys dsRegistro.
    for (DataBound* c : std::initializer_list<DataBound*>{dbeSIGEP, dbeCEP_Inclusao, dblCD_TIPOLOGR})
        c->SetDataSource(nullptr);
    // The list of street types belongs to the session's module, not to this form, so the combo
    // must also leave it.
    dblCD_TIPOLOGR->SetListSource(nullptr);
}

void TfrmLogradouros::Mostrado() {
    // Done at each show, so street types registered since the last time appear in the combo.
    TUniClientDataSet& runner = *dm().cdsGet_Data;
    runner.Close();
    runner.Params().Clear();
    runner.SetCommandText(Classe<TTipologr>().Get_SQL(TipoBanco, 0));
    runner.OpenSetDataTo(*dmLista(GetSession()).cdsLisTipLogr);
    // Opened to add one street, the list is out of the way.
    tsVisualizar->SetTabVisible(Tag() != 10);
}

// ---- Layouts ---------------------------------------------------------------------------

void TfrmLogradouros::LayoutInclusao() {
    // While inserting, the code's place holds the postcode edit, so its label is renamed and the
    // real code and postcode edits are hidden. LayoutConsulta undoes all of this and has to run
    // before a record is shown or changed.
    lblCodigo->SetCaption("CEP");
    lblCEP->SetVisible(false);
    EditDoCampo("CEP")->SetVisible(false);
    EditDoCampo("CD_LOGRADOURO")->SetVisible(false);
    dbeCEP_Inclusao->SetVisible(false);
    dbeSIGEP->SetVisible(true);
}

void TfrmLogradouros::LayoutConsulta() {
    lblCodigo->SetCaption("Código");
    lblCEP->SetVisible(true);
    EditDoCampo("CEP")->SetVisible(true);
    dbeSIGEP->SetVisible(false);
    dbeCEP_Inclusao->SetVisible(false);
    DBEdit* codigo = EditDoCampo("CD_LOGRADOURO");
    codigo->SetVisible(true);
    // The code is not edited on this page: other tables name the street by it, and btnTrocaClick
    // changes it together with those rows.
    codigo->SetEnabled(false);
}

// An edit and its lookup button are switched together; otherwise a locked field could still be
// filled through the button.
void TfrmLogradouros::HabilitaEndereco(bool bairro, bool municipio) {
    EditDoCampo("CD_BAIRRO")->SetEnabled(bairro);
    btnBuscaBairro->SetEnabled(bairro);
    EditDoCampo("CD_MUNICIPIO")->SetEnabled(municipio);
    btnBuscaMunicipio->SetEnabled(municipio);
}

// ---- List ------------------------------------------------------------------------------

bool TfrmLogradouros::LeCodigo(Edit* edit, const std::string& texto, int64_t& codigo) {
    // On a bad code the user is told, codigo is left untouched and false is returned. The edit may
    // be null when the text did not come from one, as in btnTrocaClick.
    const auto c = CodigoLogradouro(texto);
    if (c) {
        codigo = *c;
        return true;
    }
    MostraMensagem(kCodigoInvalido, icInformacao);
    if (edit) edit->SetFocus();
    return false;
}

// A remembered district is created only if the street still has no district code and still shows
// the name the service gave. If the user picked another one meanwhile, nothing is created.
void TfrmLogradouros::AntesDeGravar(ClientDataSet& r) {
    // The district the postcode named, still the street's: drawn now, saved with it.
    if (m_bairro_novo && Trim(r.FieldByName("CD_BAIRRO").AsString()).empty() &&
        r.FieldByName("BAIRRO").AsString() == m_bairro_novo->nome) {
        const std::string codigo = dm().NovoBairro(m_bairro_novo->nome, m_bairro_novo->municipio);
        // Forgotten once drawn, so a second attempt after a refused save does not draw another
        // code; m_bairro_gravar keeps the drawn one in the save.
        m_bairro_novo.reset();
        m_bairro_gravar = true;
        // Set without its lookup, which would not find it before the save.
        struct SemConsulta {
            // Must stay declared before consulta, whose initialiser takes the handler out of this
            // field.
            fw::data::Field& campo;
            fw::data::Hook<void(fw::data::Field&)> consulta = std::move(campo.OnChange);
            // Gives the field its handler back at the end of the block, even when setting the code
            // throws.
            ~SemConsulta() { campo.OnChange = std::move(consulta); }
        } sem_consulta{r.FieldByName("CD_BAIRRO")};
        sem_consulta.campo.SetAsString(codigo);
    }
    // No district or municipality is null, never an empty code that names no row.
    for (const char* campo : {"CD_BAIRRO", "CD_MUNICIPIO"}) {
        fw::data::Field& f = r.FieldByName(campo);
        if (!f.IsNull() && Trim(f.AsString()).empty()) f.Clear();
    }
}

// A code identifies one street, so when it is given the other filters are ignored; otherwise they
// add up. Type 81 with the name "flores" gives WHERE (R.CD_TIPOLOGR = 81) AND (R.NOME LIKE
// '%FLORES%'), with both values passed as parameters. An invalid code or type leaves the list as
// it was.
void TfrmLogradouros::Pesquisa(const std::string& texto) {
    std::string sql = Classe<TRuas>().Get_SQL(TipoBanco, 0);
    fw::data::Params p;
    std::string nome;
    if (!Trim(edCodigo->Text()).empty()) {
        int64_t codigo = 0;
        if (!LeCodigo(edCodigo, edCodigo->Text(), codigo)) return;
        sql += " WHERE (R.CD_LOGRADOURO = :CD_LOGRADOURO)";
        p.Set("CD_LOGRADOURO", Value(codigo));
    } else {
        if (!Trim(edTipo->Text()).empty()) {
            int64_t tipo = 0;
            if (!LeCodigo(edTipo, edTipo->Text(), tipo)) return;
            // This is the first condition that can be added, so WHERE is written out; the later
            // ones let RetornaWhereAnd choose between WHERE and AND from the text so far.
            sql += " WHERE (R.CD_TIPOLOGR = :CD_TIPOLOGR)  ";
            p.Set("CD_TIPOLOGR", Value(tipo));
        }
        if (!Trim(texto).empty()) {
            nome = Utf8Upper(Trim(texto));
            sql += RetornaWhereAnd(sql) + "(R.NOME LIKE :NOME) ";
            p.Set("NOME", Value("%" + nome + "%"));
        }
        if (const std::string b = Trim(edBairro->Text()); !b.empty()) {
            sql += RetornaWhereAnd(sql) + "(R.CD_BAIRRO = :CD_BAIRRO) ";
            p.Set("CD_BAIRRO", Value(b));
        }
        if (const std::string m = Trim(edMunicipio->Text()); !m.empty()) {
            sql += RetornaWhereAnd(sql) + "(R.CD_MUNICIPIO = :CD_MUNICIPIO) ";
            p.Set("CD_MUNICIPIO", Value(m));
        }
    }
    // AbreLista offers its own parameters to the callback, and p, built along with the SQL text,
    // replaces them whole.
    AbreLista(sql, [&](fw::data::Params& destino) { destino = p; }, nome.empty() ? std::string() : "NOME", nome);
}

void TfrmLogradouros::CarregaRegistro(const Value& chave) {
    TfrmCadastro::CarregaRegistro(chave);
    // Brings the code and postcode edits back after an insertion that was not saved.
    LayoutConsulta();
}

void TfrmLogradouros::edCodigoExit() {
    if (Trim(edCodigo->Text()).empty()) return;
    // The other filters would be ignored beside a code, so they are emptied to show what was
    // searched. Fire::No keeps their change events quiet.
    for (Edit* e : {edTipo, edNome, edBairro, edMunicipio}) e->SetText("", Fire::No);
    btnPesquisaClick();
}

void TfrmLogradouros::edBairroExit() {
    const std::string t = Trim(edBairro->Text());
    // Only shorter texts need padding; five characters or more are taken as typed.
    if (t.empty() || t.size() >= 5) return;
    int64_t n = -1;
    const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (erro != std::errc() || fim != t.data() + t.size() || n < 0) {
        MostraMensagem(kCodigoInvalido, icInformacao);
        edBairro->SetText("", Fire::No);
        edBairro->SetFocus();
        return;
    }
    // District codes are text of five digits and the search compares them for equality, so "12"
    // has to become "00012" to be found.
    edBairro->SetText(fmt::format("{:05d}", n), Fire::No);
}

void TfrmLogradouros::btnPesq_TipoClick() {
    PesquisaSimples_Edit("Tipo de Logradouro", "TIPOLOGR", "CD_TIPOLOGR", "TIPO", *edTipo);
}

void TfrmLogradouros::btnPesq_MunicipioClick() {
    PesquisaSimples_Edit("Municípios", "CADMUN", "CD_MUNICIPIO", "MUNICIPIO", *edMunicipio);
}

void TfrmLogradouros::btnPesq_BairroClick() {
    TfrmPesq_Bairro& pesquisa = frmPesq_Bairro(GetSession());
    // A filter only picks an existing district, so "Novo" is hidden here. btnBuscaBairroClick
    // shows it again; each caller sets it before opening the picker.
    pesquisa.btnNovo->SetVisible(false);
    if (pesquisa.ShowModal() != mrOk || !pesquisa.cdsPesquisa->Active() || pesquisa.cdsPesquisa->IsEmpty()) return;
    edBairro->SetText(pesquisa.cdsPesquisa->FieldByName("CD_BAIRRO").AsString(), Fire::No);
    // The district's municipality is filled in too, replacing one typed before, so the two filters
    // cannot contradict each other.
    edMunicipio->SetText(pesquisa.cdsPesquisa->FieldByName("CD_MUNICIPIO").AsString(), Fire::No);
}

// ---- Insertion and the postcode lookup -------------------------------------------------

void TfrmLogradouros::NovoRegistro(ClientDataSet&) {
    // A new street starts from its postcode.
    DescartaBairroNovo();
    // The code and postcode edits give way to dbeSIGEP, which FocoInclusao focuses.
    LayoutInclusao();
}

// The pair is returned only while cdsBairro really holds a pending change; in all other cases the
// template's own list is used.
std::vector<ClientDataSet*> TfrmLogradouros::DadosParaSalvar() {
    // The new district first: the street names it.
    if (m_bairro_gravar && dm().cdsBairro->Active() && dm().cdsBairro->ChangeCount() > 0)
        return {dm().cdsBairro, &Registro()};
    return TfrmCadastro::DadosParaSalvar();
}

void TfrmLogradouros::FechaRegistro() {
    // Closing the record ends the insertion, so a district remembered or drawn for it must not
    // outlive it.
    DescartaBairroNovo();
    TfrmCadastro::FechaRegistro();
}

void TfrmLogradouros::DescartaBairroNovo() {
    // Two states are dropped: a district only remembered, and one already drawn and pending in
    // cdsBairro. The pending one must go because the districts registry saves through the same
    // dataset and could write it later. After a successful save m_bairro_gravar is false, and the
    // dataset is left alone.
    m_bairro_novo.reset();
    // A district drawn for a save that failed goes with the street it was for.
    if (m_bairro_gravar && dm().cdsBairro->Active() && dm().cdsBairro->ChangeCount() > 0) dm().cdsBairro->Close();
    m_bairro_gravar = false;
}

Component* TfrmLogradouros::FocoInclusao() const { return dbeSIGEP; }

Component* TfrmLogradouros::FocoAlteracao() const { return EditDoCampo("NOME"); }

void TfrmLogradouros::dbeSIGEPExit() {
    ClientDataSet& r = Registro();
    // The lookup fills a new street only; leaving the edit in any other state does nothing.
    if (r.State() != DataSetState::Insert) return;
    if (!CepVazio(dbeSIGEP->Text())) BuscaCEP(dbeSIGEP->Text());
    // The focus goes to the name with or without a lookup, so an empty postcode does not hold the
    // user here.
    EditDoCampo("NOME")->SetFocus();
}

// Fills the open record from the postcode service. Every failure ends the same way: the address
// fields are unlocked and the user is asked to type the address, so an unreachable service does
// not prevent an insertion.
void TfrmLogradouros::BuscaCEP(const std::string& cep) {
    ClientDataSet& r = Registro();
    DescartaBairroNovo();  // a new postcode names its own district
    if (ServicoCep.empty()) {
        MostraMensagem(kCepDesligado, icInformacao);
        HabilitaEndereco(true, true);
        return;
    }
    ShowMask("Aguarde... ");
    struct Mascara {
        Form& f;
        // The destructor removes the mask on every way out, whether return or exception.
        ~Mascara() { f.HideMask(); }
    } mascara{*this};
    std::optional<RespostaCEP> resposta;
    const std::string digitos = SoNumeros(cep);
    try {
        // Trailing slashes are cut so that the path is joined with exactly one, as in
        // /ws/01001000/piped/.
        std::string base = ServicoCep;
        while (!base.empty() && base.back() == '/') base.pop_back();
        // The request is bounded in time by TempoLimiteCepMs and in size by 64 * 1024 = 65536
        // bytes, as the user waits behind the mask.
        const RespostaHttp http =
            HttpGet({.url = base + "/ws/" + digitos + "/piped/", .tempo_limite_ms = TempoLimiteCepMs,
                     .tamanho_maximo = 64 * 1024});
        // A status other than 200 leaves resposta without a value, which leads to the same manual
        // entry as a connection error.
        if (http.status == 200) resposta = LeRespostaCEP(http.corpo);
        if (!resposta) spdlog::info("CEP {}: resposta {} não reconhecida", digitos, http.status);
    } catch (const ErroHttp& e) {
        spdlog::info("CEP {}: {}", digitos, e.what());
    }
    if (!resposta) {
        // The service failed: what was typed stays, the address is entered by hand.
        HabilitaEndereco(true, true);
        MostraMensagem(kCepFalhou, icAlerta);
        return;
    }
    try {
        r.FieldByName("CEP").SetAsString(resposta->cep);
        r.FieldByName("NOME").SetAsString(resposta->logradouro);
        // The district of that name is taken; one the register lacks is
        // written with the street, in the save the user confirms, and none
        // for a municipality the register lacks (its handler tells him so).
        const std::string bairro = dm().RetornaBairro(resposta->bairro, resposta->ibge, false);
        r.FieldByName("CD_BAIRRO").SetAsString(bairro);
        // Setting the district runs its change handler, which may already have brought a
        // municipality; the service's code is used only when there is none.
        if (Trim(r.FieldByName("CD_MUNICIPIO").AsString()).empty())
            r.FieldByName("CD_MUNICIPIO").SetAsString(resposta->ibge);
        // A district is remembered only if the service named one, the register lacks it and the
        // municipality in the record is the service's. The last test reads the field back, after
        // its change handler has run.
        if (bairro.empty() && !Trim(resposta->bairro).empty() && !resposta->ibge.empty() &&
            r.FieldByName("CD_MUNICIPIO").AsString() == resposta->ibge) {
            m_bairro_novo = BairroNovo{resposta->bairro, resposta->ibge};
            // AntesDeGravar compares this text with the remembered name, so the two must be set to
            // the same value.
            r.FieldByName("BAIRRO").SetAsString(resposta->bairro);
        }
        // Starts as "P" and becomes "C" below only when postcode and street name both came and the
        // postcode makes a valid code.
        r.FieldByName("FLG_SIGEP").SetAsString("P");
        const std::string cep_lido = Trim(r.FieldByName("CEP").AsString());
        if (!cep_lido.empty() && !Trim(r.FieldByName("NOME").AsString()).empty()) {
            // A street the service knows whole is keyed by its postcode.
            const auto codigo = CodigoLogradouro(SoNumeros(cep_lido));
            if (codigo) {
                // "01001-000" is reduced to 01001000 and read as the number 1001000, which becomes
                // the street's code. ValidaCampos later checks that no street has it yet.
                r.FieldByName("CD_LOGRADOURO").SetValue(Value(*codigo));
                r.FieldByName("FLG_SIGEP").SetAsString("C");
            }
        }
        // Only a name beginning with "AVENIDA" gets type 8; any other name, and an empty one, gets
        // 81. dblCD_TIPOLOGR is bound to the same field and shows the result.
        r.FieldByName("CD_TIPOLOGR").SetValue(
            Value(int64_t{r.FieldByName("NOME").AsString().starts_with("AVENIDA") ? 8 : 81}));
        const bool tem_cep = !CepVazio(r.FieldByName("CEP").AsString());
        // An empty reply has just cleared the CEP field. The plain postcode edit then takes over,
        // so the user can type the postcode without starting another lookup on leaving it.
        dbeSIGEP->SetVisible(tem_cep);
        dbeCEP_Inclusao->SetVisible(!tem_cep);
        // The municipality is locked, and the district stays open only while no code was found for
        // it.
        HabilitaEndereco(Trim(r.FieldByName("CD_BAIRRO").AsString()).empty(), false);
    } catch (const SessionEnded&) {
        // An ended session is not a lookup failure and must pass on without a message about the
        // postcode.
        throw;
    } catch (const std::exception& e) {
        spdlog::info("CEP {}: {}", digitos, fw::data::fb::ErrorText(e));
        // The record may be partly filled at this point, so all the address fields are opened for
        // the user to complete.
        HabilitaEndereco(true, true);
        TrataErroComo(e, kCepFalhou, icAlerta);
    }
}

// Checks a short number when its edit is left and stores it padded with zeros: segment "7" becomes
// "07" and area "35" becomes "0035".
void TfrmLogradouros::FormataNumero(const char* campo, int digitos, const char* mensagem) {
    ClientDataSet& r = Registro();
    // Leaving the edit while the record is only being viewed must not write to it.
    if (r.State() != DataSetState::Edit && r.State() != DataSetState::Insert) return;
    DBEdit* e = EditDoCampo(campo);
    const std::string t = Trim(e->Text());
    if (t.empty()) return;
    int64_t n = -1;
    const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), n);
    // The largest number that fits: 99 for two digits, otherwise 9999, so the stored text never
    // exceeds its width.
    const int64_t limite = digitos == 2 ? 99 : 9999;
    if (erro != std::errc() || fim != t.data() + t.size() || n < 0 || n > limite) {
        MostraMensagem(mensagem, icAlerta);
        // Both the field and the text on screen are emptied, so the refused value cannot be saved.
        r.FieldByName(campo).Clear();
        e->SetText("", Fire::No);
        e->SetFocus();
        return;
    }
    r.FieldByName(campo).SetAsString(fmt::format("{:0{}d}", n, digitos));
}

void TfrmLogradouros::dbeSEGMENTOExit() { FormataNumero("SEGMENTO", 2, "Código inválido para segmentos!"); }
void TfrmLogradouros::dbeAREAExit() { FormataNumero("AREA", 4, "Código inválido para áreas!"); }

void TfrmLogradouros::btnBuscaMunicipioClick() {
    EditDoCampo("CD_MUNICIPIO")->SetFocus();
    // The lookup also receives the municipalities form, so a missing municipality can be
    // registered from there.
    const ClasseFormulario municipios = ClasseDe<TfrmMunicipios>("TfrmMunicipios");
    PesquisaSimples_Campo_Novo("Municípios", "CADMUN", "CD_MUNICIPIO", "MUNICIPIO",
                               Registro().FieldByName("CD_MUNICIPIO"), &municipios);
}

void TfrmLogradouros::btnBuscaBairroClick() {
    TfrmPesq_Bairro& pesquisa = frmPesq_Bairro(GetSession());
    pesquisa.btnNovo->SetVisible(true);
    // Leaving the picker without a choice keeps the street's present district.
    if (pesquisa.ShowModal() != mrOk || !pesquisa.cdsPesquisa->Active() || pesquisa.cdsPesquisa->IsEmpty()) return;
    ClientDataSet& r = Registro();
    if (!r.Active()) return;
    // The record must be in an editing state before a field is set.
    EditaDataSet(r);
    r.FieldByName("CD_BAIRRO").SetValue(pesquisa.cdsPesquisa->FieldByName("CD_BAIRRO").Value());
}

// ---- Save, change, deletion ------------------------------------------------------------

bool TfrmLogradouros::ValidaCampos() {
    ClientDataSet& r = Registro();
    if (CepVazio(r.FieldByName("CEP").AsString())) {
        MostraMensagem(kCepObrigatorio, icAlerta);
        // The three postcode edits share one field and the layout decides which is shown, so the
        // focus goes to the first visible one.
        for (DBEdit* e : {dbeSIGEP, dbeCEP_Inclusao, EditDoCampo("CEP")})
            if (e->Visible()) {
                e->SetFocus();
                break;
            }
        return false;
    }
    if (Trim(r.FieldByName("NOME").AsString()).empty()) {
        MostraMensagem(kNomeObrigatorio, icAlerta);
        EditDoCampo("NOME")->SetFocus();
        return false;
    }
    // A street keyed by its postcode may be there already (saved before, or
    // by another user since the lookup).
    const int64_t codigo = r.FieldByName("CD_LOGRADOURO").AsInteger();
    // Only a new street is checked, as a saved one would find itself. A code of 0 means none was
    // taken from a postcode, so there is nothing to compare.
    if (RegistroNovo(r) && codigo != 0) {
        TUniClientDataSet& runner = *dm().cdsGet_Data;
        runner.Close();
        runner.Params().Clear();
        runner.SetCommandText("SELECT NOME FROM RUAS WHERE CD_LOGRADOURO = :CD_LOGRADOURO");
        runner.Params().Set("CD_LOGRADOURO", Value(codigo));
        runner.Open();
        const bool existe = !runner.IsEmpty();
        // The name is read before the runner closes, since its fields hold the row only while it
        // is open.
        const std::string existente = existe ? runner.FieldByName("NOME").AsString() : std::string();
        runner.Close();
        if (existe) {
            MostraMensagem(kRuaExistente + existente, icAlerta);
            return false;
        }
    }
    return true;
}

void TfrmLogradouros::RegistroSalvo() {
    // The district went in with the street, so there is nothing left for DescartaBairroNovo to
    // throw away.
    m_bairro_gravar = false;
    LayoutConsulta();
}

std::string TfrmLogradouros::FlagSigepDaLista() const {
    if (!cdsLista->Active() || cdsLista->IsEmpty()) return {};
    const fw::data::Field* f = cdsLista->FindField("FLG_SIGEP");
    // A list without the FLG_SIGEP column gives an empty flag, which reads as not imported.
    return f ? Trim(f->AsString()) : std::string();
}

void TfrmLogradouros::btnAlterarClick() {
    ClientDataSet& r = Registro();
    if (!r.Active() || r.IsEmpty()) {
        MostraMensagem("Nenhum registro foi selecionado!", icInformacao);
        return;
    }
    // Checked before the template starts the edit, so an imported street never enters the editing
    // state.
    if (Trim(r.FieldByName("FLG_SIGEP").AsString()) == "C") {
        MostraMensagem(kImportadoAlterar, icAlerta);
        return;
    }
    // Loads the row selected in the list again, so the edit starts from what the database holds
    // now.
    if (cdsLista->Active() && !cdsLista->IsEmpty()) CarregaRegistro(cdsLista->FieldByName("CD_LOGRADOURO").Value());
    TfrmCadastro::btnAlterarClick();
    // The template may refuse the change; the layout is then left as it is.
    if (r.State() != DataSetState::Edit) return;
    LayoutConsulta();
    // A street partly known to the postcode service keeps its postcode and municipality.
    const bool cep_livre = Trim(r.FieldByName("FLG_SIGEP").AsString()) != "P";
    // With "P" the postcode and the municipality came from the service and stay locked; name,
    // numbers and district can still be corrected.
    EditDoCampo("CEP")->SetEnabled(cep_livre);
    HabilitaEndereco(true, cep_livre);
}

void TfrmLogradouros::btnExcluirClick() {
    ClientDataSet& r = Registro();
    if (!r.Active() || r.IsEmpty()) {
        MostraMensagem("Nenhum registro foi selecionado!", icInformacao);
        return;
    }
    // The mark on the list row or on the loaded record is enough to refuse.
    if (FlagSigepDaLista() == "C" || Trim(r.FieldByName("FLG_SIGEP").AsString()) == "C") {
        MostraMensagem(kImportadoExcluir, icAlerta);
        return;
    }
    TfrmCadastro::btnExcluirClick();
}

// ---- Code change and merge -------------------------------------------------------------

void TfrmLogradouros::btnTrocaClick() {
    // Works on the row selected in the list, not on the record of the edit page.
    if (!cdsLista->Active() || cdsLista->IsEmpty()) return;
    if (!Permite(OperacaoCadastro::Alterar)) return;
    const int64_t antigo = cdsLista->FieldByName("CD_LOGRADOURO").AsInteger();
    const std::string resposta = CaixaEntradaTexto("Informe o novo código do logradouro", "Código");
    // An empty answer, as from a cancelled box, ends without a message.
    if (Trim(resposta).empty()) return;
    int64_t novo = 0;
    if (!LeCodigo(nullptr, resposta, novo)) return;
    {
        TUniClientDataSet& runner = *dm().cdsGet_Data;
        runner.Close();
        runner.Params().Clear();
        runner.SetCommandText(Classe<TRuas>().Get_SQL(TipoBanco, 2));
        runner.Params().Set("CD_LOGRADOURO", Value(novo));
        runner.Open();
        const bool existe = !runner.IsEmpty();
        runner.Close();
        // The street's present code counts as existing too, so typing it again also ends here.
        if (existe) {
            MostraMensagem("Já existe um logradouro com esse código!", icErro);
            return;
        }
    }
    // All or nothing: the street under its new code with every column it
    // had, every row that named it re-pointed, the old code gone.
    try {
        fb::Attachment& att = dm().Conexao.Banco();
        auto tr = att.StartTransaction();
        fw::data::Params p;
        p.Set("NOVO", Value(novo));
        p.Set("ANTIGO", Value(antigo));
        std::string colunas, valores;
        // The column list is read from the database, so every column is carried over without being
        // named here. With NOME and CEP the command reads INSERT INTO RUAS (CD_LOGRADOURO, NOME,
        // CEP) SELECT CAST(:NOVO AS INTEGER), NOME, CEP. Both lists are built in one pass, which
        // keeps their order equal.
        for (const std::string& c : Colunas(att, tr, "RUAS")) {
            if (c == "CD_LOGRADOURO") continue;
            colunas += ", " + c;
            valores += ", " + c;
        }
        // The new street is inserted first, so the rows changed next have one to point to. The
        // CAST gives the parameter a type, which Firebird cannot infer in a select list.
        fb::Execute(att, tr,
                    "INSERT INTO RUAS (CD_LOGRADOURO" + colunas + ") SELECT CAST(:NOVO AS INTEGER)" + valores +
                        " FROM RUAS WHERE CD_LOGRADOURO = :ANTIGO",
                    p);
        for (const char* tabela : kTabelasLogradouro) {
            // A table without the column has nothing to re-point and is skipped; the UPDATE would
            // fail on it and undo the whole change.
            if (!TemColuna(att, tr, tabela, "CD_LOGRADOURO")) continue;
            fb::Execute(att, tr,
                        fmt::format("UPDATE {} SET CD_LOGRADOURO = :NOVO WHERE CD_LOGRADOURO = :ANTIGO", tabela), p);
        }
        fw::data::Params apaga;
        apaga.Set("ANTIGO", Value(antigo));
        // Deleted last, when the listed tables no longer name the old code. It has its own
        // parameters because this command knows only ANTIGO.
        fb::Execute(att, tr, "DELETE FROM RUAS WHERE CD_LOGRADOURO = :ANTIGO", apaga);
        tr.Commit();
    } catch (const fb::DatabaseError&) {
        // tr has already gone out of scope uncommitted, so the list is reloaded with what the
        // database still holds, and the error is passed on.
        btnPesquisaClick();
        throw;
    }
    btnPesquisaClick();
}

void TfrmLogradouros::btnUnificarClick() {
    const std::vector<int> selecionadas = dbgLista->SelectedRows();
    // Selecting rows does not say which street survives; the current row decides it.
    const int atual = LinhaAtual();
    // The street kept is the row clicked last, which must be one of the two.
    if (selecionadas.size() != 2 || std::find(selecionadas.begin(), selecionadas.end(), atual) == selecionadas.end()) {
        MostraMensagem(Tdm::UnificarMontaMensagem("LOGRADOUROS"), icInformacao);
        return;
    }
    auto valor = [&](int linha, const char* campo) { return ValorDaLinha(linha, campo); };
    const int64_t novo = valor(atual, "CD_LOGRADOURO").AsInteger();
    // Takes the selected row whose code differs from the kept one. With codes 50 and 81 selected
    // and 81 clicked last, novo is 81 and antigo 50. If both rows carry the same code the second
    // is taken, and the next check refuses the merge.
    const int linha_antiga = valor(selecionadas[0], "CD_LOGRADOURO").AsInteger() != novo ? selecionadas[0]
                                                                                          : selecionadas[1];
    const int64_t antigo = valor(linha_antiga, "CD_LOGRADOURO").AsInteger();
    if (antigo == novo) {
        MostraMensagem(Tdm::UnificarMontaMensagem("LOGRADOUROS"), icInformacao);
        return;
    }
    // Only the replaced street is checked; an imported one may be the one kept.
    if (Trim(valor(linha_antiga, "FLG_SIGEP").AsString()) == "C") {
        MostraMensagem(fmt::format("O logradouro {} foi importado via ws dos correios! \r\rEle não pode ser unificado!",
                                   antigo),
                       icErro);
        return;
    }
    // A merge deletes a street, so it asks for the right to delete, while btnTrocaClick asks for
    // the right to change.
    if (!Permite(OperacaoCadastro::Excluir)) return;
    auto referencias = [&](int64_t codigo) {
        return ReferenciasUnificacao(dm(), "CADSOCIAL", "CD_LOGRADOURO", std::to_string(codigo));
    };
    const std::string desc_novo = valor(atual, "NOME").AsString() + referencias(novo);
    const std::string desc_antigo = valor(linha_antiga, "NOME").AsString() + referencias(antigo);
    // Any answer but Yes leaves both streets as they are.
    if (ConfirmaMensagem(Tdm::UnificarMontaConfirmacao(std::to_string(antigo), desc_antigo, std::to_string(novo),
                                                       desc_novo),
                         mtConfirmation, mbYes | mbNo, 0) != mrYes)
        return;

    // The kept street's address, for the rows that name the replaced one:
    // its name always, postcode, district and municipality when they hold digits.
    std::vector<std::pair<std::string, Value>> endereco{{"ENDERECO", valor(atual, "NOME")}};
    // A postcode of "-" holds no digits and is left out, so the re-pointed rows keep the value
    // they had.
    for (const char* campo : {"CEP", "CD_BAIRRO", "CD_MUNICIPIO"})
        if (!SoNumeros(valor(atual, campo).AsString()).empty()) endereco.emplace_back(campo, valor(atual, campo));

    // All or nothing: a half-done merge would leave people at a street that is gone.
    try {
        fb::Attachment& att = dm().Conexao.Banco();
        auto tr = att.StartTransaction();
        for (const char* tabela : kTabelasLogradouro) {
            if (!TemColuna(att, tr, tabela, "CD_LOGRADOURO")) continue;
            fw::data::Params p;
            p.Set("NOVO", Value(novo));
            p.Set("ANTIGO", Value(antigo));
            std::string sets;
            for (const auto& [coluna, v] : endereco) {
                // The address columns differ from table to table, so each is looked up before use,
                // and its parameter is set only when the command names it.
                if (!TemColuna(att, tr, tabela, coluna)) continue;
                sets += coluna + " = :" + coluna + ", ";
                p.Set(coluna, v);
            }
            // Each entry of sets ends in a comma, and CD_LOGRADOURO always follows, so the command
            // is valid with any number of address columns, even none. With two it reads ENDERECO =
            // :ENDERECO, CEP = :CEP, CD_LOGRADOURO = :NOVO.
            fb::Execute(att, tr,
                        fmt::format("UPDATE {} SET {}CD_LOGRADOURO = :NOVO WHERE CD_LOGRADOURO = :ANTIGO", tabela,
                                    sets),
                        p);
        }
        fw::data::Params apaga;
        apaga.Set("ANTIGO", Value(antigo));
        // Comes after the updates, so no row in the tables handled above still names the street
        // when it goes.
        fb::Execute(att, tr, "DELETE FROM RUAS WHERE CD_LOGRADOURO = :ANTIGO", apaga);
        tr.Commit();
    } catch (const fb::DatabaseError&) {
        // The selection is kept as row numbers, which could mean other streets once the list is
        // reloaded, so it is emptied first.
        dbgLista->SetSelectedRows({});
        btnPesquisaClick();
        throw;
    }
    dbgLista->SetSelectedRows({});
    btnPesquisaClick();
    MostraMensagem("Logradouro unificado\r\rLogradouro: " + desc_antigo + "\r\rSubstituído pelo: " + desc_novo,
                   icInformacao);
}

// Offers the insertion check outside this file, where Permite itself cannot be reached; a refusal
// is shown to the user here, so the caller need not do it.
bool PermiteIncluirLogradouro() { return Permite(OperacaoCadastro::Incluir); }

TfrmLogradouros& frmLogradouros(Session& s) { return s.FormInstance<TfrmLogradouros>(); }
TfrmLogradouros& frmLogradouros() { return frmLogradouros(SessaoAtual()); }

}  // namespace tolv
