/*
 * Runs a session's database work: three connections, runner datasets for ad hoc queries, pairs of
 * dataset and provider for the tables written, key drawing and audit rows. The constructor wires
 * these together; a main connect then reads the server versions, opens the log connection and, the
 * first time, attaches the error hooks. While a save is open in uMM.TD, direct commands and key
 * draws join it; otherwise they commit a transaction of their own. Photo writes follow the main
 * save through uMM.TDFoto, while audit rows are committed at once on the log connection.
 */
#include "core/dm_principal.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <tuple>

#include "core/classe_rdbdatabase.h"
#include "core/classe_relatorio.h"
#include "core/classes_anexo.h"
#include "core/classes_endereco.h"
#include "core/change_principal.h"
#include "core/classes_registro.h"
#include "core/host_info.h"
#include "core/key_counter.h"
#include "core/sql_literal.h"
#include "core/valores_delta.h"
#include "framework/data/firebird/error_text.h"
#include "framework/data/firebird/outages.h"
#include "framework/util/text.h"

namespace tolv {

namespace fb = fw::data::fb;
using fw::data::ClientDataSet;
using fw::data::DataPacket;
using fw::data::Field;
using fw::data::Params;
using fw::data::UpdateKind;
using fw::data::Value;

namespace {

//! Trimmed of blanks and control characters (bytes up to the space).
std::string TrimText(std::string_view text) {
    // The bytes are compared as unsigned: where char is signed, the bytes of accented UTF-8
    // letters are negative and would be trimmed as blanks.
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    return std::string(text.substr(b, e - b));
}

//! The first `n` characters of a UTF-8 text.
std::string FirstChars(std::string_view text, size_t n) {
    size_t pos = 0, count = 0;
    while (pos < text.size() && count < n) {
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        // The lead byte tells how long the character is. In "ção" pos goes 0, 2, 4, 5, so three
        // characters take five bytes, and a cut at two characters falls at byte 4, not inside a
        // letter.
        pos += c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        ++count;
    }
    // A text that ends in the middle of a character can push pos past its end; the minimum keeps
    // the length within the text.
    return std::string(text.substr(0, std::min(pos, text.size())));
}

// Only ASCII letters are folded, which is enough for component names.
bool SameName(std::string_view a, std::string_view b) { return fw::util::AsciiUpper(a) == fw::util::AsciiUpper(b); }

// OpenSetDataTo asks this to decide whether a destination keeps its provider name.
bool IsGenericProvider(std::string_view name) {
    for (auto g : kProvedoresGenericos)
        if (SameName(g, name)) return true;
    return false;
}

//! A plain number as the database reads it: sign, digits, a decimal point.
bool IsPlainNumber(std::string_view text) {
    // A digit is required, so "", "-" and "." are refused; "1e3", "1,5" and "1.2.3" fail at the
    // first character that does not fit. " -12.5 " passes, as the blanks around it are trimmed
    // first.
    const std::string t = TrimText(text);
    size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(t[i]))) digits = true;
        else if (t[i] == '.' && !point) point = true;
        else return false;
    }
    return digits;
}

//! Key columns of a table, as the audit row lists them.
constexpr std::string_view kQrPK =
    "SELECT \r\n"
    "C.RDB$RELATION_NAME AS TABELA, \r\n"
    "I.RDB$FIELD_NAME AS CAMPO,\r\n"
    "I.RDB$FIELD_POSITION AS POSICAO, \r\n"
    "F.RDB$FIELD_TYPE AS TIPO,\r\n"
    "T.RDB$TYPE_NAME AS TIPO_NOME, \r\n"
    "F.RDB$FIELD_LENGTH AS TAMANHO\r\n"
    "FROM RDB$INDEX_SEGMENTS I\r\n"
    "INNER JOIN RDB$RELATION_CONSTRAINTS C ON C.RDB$INDEX_NAME = I.RDB$INDEX_NAME AND C.RDB$RELATION_NAME = :TABELA "
    "AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'\r\n"
    "LEFT JOIN RDB$RELATION_FIELDS R ON R.RDB$RELATION_NAME  = C.RDB$RELATION_NAME AND R.RDB$FIELD_NAME = "
    "I.RDB$FIELD_NAME\r\n"
    "LEFT JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME= R.RDB$FIELD_SOURCE\r\n"
    "LEFT JOIN RDB$TYPES T ON T.RDB$TYPE = F.RDB$FIELD_TYPE AND T.RDB$FIELD_NAME = 'RDB$FIELD_TYPE'";

constexpr std::string_view kQrLog = "INSERT INTO LOG (USUARIO, ACAO, TABELA, LOG) \r\nVALUES (:USUARIO, :ACAO, :TABELA, :LOG)";

// The last line gets its line break too, so the stored text ends in CR LF.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

//! Runs a query in `tr`, or in a read-only transaction of its own.
DataPacket QueryIn(fb::Attachment& att, fb::Transaction* tr, std::string_view sql, const Params& params = {}) {
    // A transaction passed in is used but not ended here; committing or undoing it stays with its
    // owner.
    if (tr) return fb::Query(att, *tr, sql, params);
    auto own = att.StartTransaction({.read_only = true});
    DataPacket p = fb::Query(att, own, sql, params);
    own.Commit();
    return p;
}

}  // namespace

// These words are what Log_SQL stores in the ACAO column, so changing one separates new audit rows
// from those already written. The views point to string literals and stay valid. A new action
// needs a case here, or it is logged with an empty word.
std::string_view PalavraAcao(TAcao acao) {
    switch (acao) {
    case TAcao::acIncluiu: return "INCLUIU";
    case TAcao::acAlterou: return "ALTEROU";
    case TAcao::acExcluiu: return "EXCLUIU";
    case TAcao::acExecutou: return "EXECUTOU";
    case TAcao::acEntrou: return "ENTROU";
    case TAcao::acSaiu: return "SAIU";
    case TAcao::acSQL: return "SQL";
    case TAcao::acErro: return "ERRO";
    case TAcao::acMsg: return "MSG";
    }
    return {};
}

// ---- TUniClientDataSet ---------------------------------------------------------------

void TUniClientDataSet::OpenSetDataTo(ClientDataSet& Destino) {
    try {
        Close();
        Open();
        Destino.Close();
        if (!Destino.ProviderName().empty() && !IsGenericProvider(Destino.ProviderName())) Destino.SetProviderName("");
        // Moved, not copied: the runner closes anyway, and a list may hold thousands of rows.
        Destino.SetData(TakeData());
    } catch (const std::exception&) {
        // One more time, as a connection dropped by the server comes back on reopening.
        Close();
        // A failure on this second try is not caught and reaches the caller.
        Open();
        Destino.Close();
        Destino.SetData(TakeData());
    }
}

// ---- TProvedor -------------------------------------------------------------------------

TProvedor::TProvedor(std::string name, ConexaoBanco& cnx, fb::Transaction* save, const fb::Transaction* junta_a)
    : DataSetProvider(std::move(name)), m_cnx(cnx), m_save(save), m_junta_a(junta_a) {
    // Starting values: Prepare sets the attachment and the transaction again before each operation
    // below.
    SetAttachment(&cnx.Attachment());
    SetTransaction(save);
}

// Points the provider at the connection's present attachment and at the save transaction. It runs
// before each operation because a reconnection may have happened since the last one.
void TProvedor::Prepare(bool writing) {
    fb::Attachment& att = m_cnx.Banco();
    SetAttachment(&att);
    // Starts the second save transaction on the first write made while the main save is open. For
    // the photo provider, m_save is uMM.TDFoto and m_junta_a is uMM.TD: with TD active and TDFoto
    // not, TDFoto begins here. Reads pass false and so do not start it, and a provider without
    // m_junta_a leaves its transaction as it finds it.
    if (writing && m_save && m_junta_a && m_junta_a->Active() && !m_save->Active()) *m_save = m_cnx.IniciaGravacao();
    SetTransaction(m_save);
}

// The four overrides share one shape: Prepare, then the base class's work, and on failure the
// connection is shown the exception before it goes on to the caller with its type unchanged.
// Prepare sits inside the try so that a failure to connect takes the same path.
DataPacket TProvedor::GetData(const std::string& command_text, const Params& params) {
    try {
        Prepare(false);
        return DataSetProvider::GetData(command_text, params);
    } catch (...) {
        m_cnx.FechaSePerdida(std::current_exception());
        throw;
    }
}

std::vector<fw::data::FieldDef> TProvedor::GetFieldDefs(const std::string& command_text, const Params& params) {
    try {
        Prepare(false);
        return DataSetProvider::GetFieldDefs(command_text, params);
    } catch (...) {
        m_cnx.FechaSePerdida(std::current_exception());
        throw;
    }
}

std::string TProvedor::GetPlan(const std::string& command_text) {
    try {
        Prepare(false);
        return DataSetProvider::GetPlan(command_text);
    } catch (...) {
        m_cnx.FechaSePerdida(std::current_exception());
        throw;
    }
}

// The one override that prepares for writing, so it is here that a joined save transaction may
// begin.
fw::data::ApplyResult TProvedor::ApplyUpdates(ClientDataSet& delta, int max_errors) {
    try {
        Prepare(true);
        return DataSetProvider::ApplyUpdates(delta, max_errors);
    } catch (...) {
        m_cnx.FechaSePerdida(std::current_exception());
        throw;
    }
}

// ---- Tdm -------------------------------------------------------------------------------

Tdm::Tdm(DadosSessao& sessao, AcessoBancos acesso)
    : DataModule("dm"), uMM(sessao), Conexao("Conexao"), CnxLog("CnxLog"), CnxFoto("CnxFoto") {
    uMM._Continua = false;
    uMM._Auxiliar = false;

    // The main and photo connections share one login; the log connection has its own.
    Conexao.Params().user = acesso.usuario;
    Conexao.Params().password = acesso.senha;
    CnxFoto.Params().user = acesso.usuario;
    CnxFoto.Params().password = acesso.senha;
    CnxLog.Params().user = acesso.usuario_log;
    CnxLog.Params().password = acesso.senha_log;
    // One view of the servers for the three: a click that found the main
    // database's server silent does not wait for it again on the log's.
    // Their calls in one click share one limit, the longer of the two.
    const auto espera = acesso.tempo_conexao > 0 && acesso.tempo_comando > 0
                            ? std::chrono::seconds(std::max(acesso.tempo_conexao, acesso.tempo_comando))
                            : std::chrono::seconds(0);
    // With 10 seconds to connect and 30 per command, espera is 30 seconds; if either is zero it is
    // zero. Without acesso.acao the pointer stays null, which AcaoLonga tests for.
    auto perdas = acesso.acao ? std::make_shared<fb::Outages>(acesso.acao, espera, acesso.respostas) : nullptr;
    for (ConexaoBanco* c : {&Conexao, &CnxLog, &CnxFoto}) {
        c->Params().connect_timeout_seconds = acesso.tempo_conexao;
        c->Params().statement_timeout_seconds = acesso.tempo_comando;
        c->Params().outages = perdas;
        c->UsaPool(acesso.pool);
        c->UsaEstado(acesso.estado);
    }
    // The path is read from uMM at connect time, not copied in the constructor, because the
    // session data is filled at login. The version texts are cleared first so that a failed
    // connect does not leave those of an earlier one.
    Conexao.BeforeConnect = [this](ConexaoBanco& c) {
        uMM._GravaLog = true;
        uMM.FB_Versao_Conexao.clear();
        uMM.FB_Versao_Banco.clear();
        c.Params().database = uMM.CAM_BANCO;
    };
    Conexao.AfterConnect = [this](ConexaoBanco&) { ConexaoAfterConnect(); };
    CnxLog.BeforeConnect = [this](ConexaoBanco& c) { c.Params().database = uMM.CAM_LOG; };
    CnxFoto.BeforeConnect = [this](ConexaoBanco& c) { c.Params().database = uMM.CAM_FOTOS; };

    // Runners.
    dspGet_Data = AddProvider<TProvedor>("dspGet_Data", Conexao, &uMM.TD);
    dspGet_Values = AddProvider<TProvedor>("dspGet_Values", Conexao, &uMM.TD);
    dspAux = AddProvider<TProvedor>("dspAux", Conexao, &uMM.TD);
    dspAux2 = AddProvider<TProvedor>("dspAux2", Conexao, &uMM.TD);
    // The extra argument ties photo writes to the main save: Prepare starts TDFoto once TD is
    // active.
    dspGet_Foto = AddProvider<TProvedor>("dspGet_Foto", CnxFoto, &uMM.TDFoto, &uMM.TD);
    // No save transaction is given, so reads of the log stay out of the session's save.
    dspGet_Log = AddProvider<TProvedor>("dspGet_Log", CnxLog, nullptr);
    cdsGet_Data = AddDataSet<TUniClientDataSet>("cdsGet_Data");
    cdsGet_Data->SetProviderName("dspGet_Data");
    cdsGet_Values = AddRunner("cdsGet_Values", "dspGet_Values");
    cdsAux = AddRunner("cdsAux", "dspAux");
    // Shares dspAux with cdsAux but is a dataset of its own, so a field lookup does not replace
    // rows that someone is reading in cdsAux.
    cdsValidacao = AddRunner("cdsValidacao", "dspAux");
    cdsAux2 = AddRunner("cdsAux2", "dspAux2");
    cdsGet_Log = AddRunner("cdsGet_Log", "dspGet_Log");
    cdsRetorno = AddDataSet("cdsRetorno");
    cdsGet_Foto = AddDataSet<TUniClientDataSet>("cdsGet_Foto");
    cdsGet_Foto->SetProviderName("dspGet_Foto");
    // These runners are given a different statement from one use to the next. Field definitions,
    // indexes or a sort field left from the last statement may name columns the new one lacks, so
    // they are dropped before each open.
    for (ClientDataSet* ds : {cdsAux, cdsAux2, cdsGet_Log}) {
        ds->BeforeOpen = [](ClientDataSet& d) {
            d.ClearFieldDefs();
            d.ClearIndexDefs();
            d.SetIndexFieldNames("");
        };
    }
    // The photo database is connected only while a photo query is open (or a save uses it).
    cdsGet_Foto->BeforeOpen = [this](ClientDataSet&) { CnxFoto.Open(); };
    // While TDFoto is active the connection has to stay open, as that transaction lives on it.
    cdsGet_Foto->AfterClose = [this](ClientDataSet&) {
        if (!uMM.TDFoto.Active()) CnxFoto.Close();
    };

    // Tables written by this module's screens.
    std::tie(cdsBairro, dspBairro) = AdicionaTabela("Bairro", "REGIAO", Classe<TRegiao>(), Conexao);
    std::tie(cdsLogradouro, dspLogradouro) = AdicionaTabela(
        "Logradouro", "RUAS", Classe<TRuas>(), Conexao, [this](ClientDataSet& delta, UpdateKind kind) {
            // Only an inserted street whose key is 0, the placeholder set in OnNewRecord, draws a
            // key. One that already carries a number keeps it, and a null key is left as it is.
            if (kind != UpdateKind::Insert) return;
            Field& f = delta.FieldByName("CD_LOGRADOURO");
            if (!f.Value().IsNull() && f.Value().AsInteger() == 0) f.SetNewValue(GeraIdentificador(*this, "RUAS"));
        });
    // A new district takes its real key at once, as five digits; a new street holds 0 until it is applied.
    cdsBairro->OnNewRecord = [this](ClientDataSet& ds) {
        // Key 42 becomes "00042". Outside a save the draw is committed at once, so a district that
        // is started and then cancelled leaves a gap in the numbering.
        ds.FieldByName("CD_BAIRRO").SetAsString(fmt::format("{:05d}", GeraIdentificador(*this, "REGIAO")));
    };
    cdsLogradouro->OnNewRecord = [](ClientDataSet& ds) {
        if (Field* f = ds.FindField("CD_LOGRADOURO")) f->SetValue(Value(int64_t{0}));
    };
    std::tie(cdsMunicipio, dspMunicipio) = AdicionaTabela("Municipio", "CADMUN", Classe<TCadmun>(), Conexao);
    std::tie(cdsTipAnex, dspTipAnex) = AdicionaTabela(
        "TipAnex", "TIPO_ANEXO", Classe<TTipo_anexo>(), Conexao, [this](ClientDataSet& delta, UpdateKind kind) {
            // Unlike the street rule, this does not look at the present key: an inserted row gets
            // a drawn one whatever it held.
            if (kind == UpdateKind::Insert)
                delta.FieldByName("ID_TIPO_ANEXO").SetNewValue(GeraIdentificador(*this, "TIPO_ANEXO"));
        });
    // Street types: opened by no screen of this module, kept for the family's.
    std::tie(cdsTipLogr, dspTipLogr) = AdicionaTabela(
        "TipLogr", "TIPOLOGR", Classe<TTipologr>(), Conexao, [this](ClientDataSet& delta, UpdateKind kind) {
            if (kind == UpdateKind::Insert)
                delta.FieldByName("CD_TIPOLOGR").SetNewValue(GeraIdentificador(*this, "TIPOLOGR"));
        });
    cdsTipLogr->OnNewRecord = [](ClientDataSet& ds) {
        if (Field* f = ds.FindField("CD_TIPOLOGR")) f->SetValue(Value(int64_t{0}));
    };
    // The key is drawn when the insert is applied; until then it holds 0.
    cdsTipAnex->OnNewRecord = [](ClientDataSet& ds) {
        if (Field* f = ds.FindField("ID_TIPO_ANEXO")) f->SetValue(Value(int64_t{0}));
    };
    std::tie(cdsAnexo, dspAnexo) = AdicionaTabela(
        "Anexo", "DOCUMENTO_ANEXO", Classe<TDocumento_anexo>(), Conexao, [this](ClientDataSet& delta, UpdateKind kind) {
            // A key of 0 or below is temporary, and a null counts as 0; an insert with a positive
            // key keeps it. The drawn key is kept twice, in the map under its temporary key and in
            // the provider's tag as the latest one. Two new documents holding 0 and -1 that draw
            // 501 and 502 leave the map {0: 501, -1: 502} and the tag 502.
            Field& f = delta.FieldByName("ID_ANEXO");
            const int64_t temporaria = f.Value().IsNull() ? 0 : f.Value().AsInteger();
            if (kind != UpdateKind::Insert || temporaria > 0) return;
            const int key = GeraIdentificador(*this, "DOCUMENTO_ANEXO");
            dspAnexo->SetTag(key);
            m_chaves_anexo[temporaria] = key;
            f.SetNewValue(key);
        });
    // Temporary keys start near 0 again in the next save, so pairs left from the last one would
    // match the wrong documents. The images rule reads this map, so documents have to be applied
    // before their contents.
    dspAnexo->BeforeApplyUpdates = [this](fw::data::DataSetProvider&) { m_chaves_anexo.clear(); };
    std::tie(cdsImagem, dspImagem) = AdicionaTabela(
        "Imagem", "ANEXOS", Classe<TAnexos>(), CnxFoto, [this](ClientDataSet& delta, UpdateKind kind) {
            Field& f = delta.FieldByName("ID_ANEXO");
            const int64_t temporaria = f.Value().IsNull() ? 0 : f.Value().AsInteger();
            if (kind != UpdateKind::Insert || temporaria > 0) return;
            // Each content row takes the key drawn for its own document.
            const auto it = m_chaves_anexo.find(temporaria);
            // A temporary key without a pair in the map takes the last key drawn for a document.
            f.SetNewValue(it != m_chaves_anexo.end() ? it->second : dspAnexo->Tag());
        });

    // Attachments: a new document holds a temporary key (0, -1, -2 ...) that
    // the provider replaces; its content row takes the document's key.
    cdsAnexo->BeforeOpen = [](ClientDataSet& d) {
        TClasse_Base::AddFields(d);
        Classe<TDocumento_anexo>().SetFieldsProperties(d);
    };
    // With no documents loaded the new one holds 0, with two it holds -2. Both are below 1, which
    // the provider's rule above takes as temporary.
    cdsAnexo->OnNewRecord = [](ClientDataSet& d) {
        // The record being inserted is not counted yet.
        d.FieldByName("ID_ANEXO").SetValue(Value(int64_t{-d.RecordCount()}));
        if (Field* f = d.FindField("DT_ANEXOU")) f->SetValue(Value(fw::data::Timestamp::Now().date));
    };
    cdsImagem->BeforeOpen = [](ClientDataSet& d) {
        TClasse_Base::AddFields(d);
        Classe<TAnexos>().SetFieldsProperties(d);
    };
    cdsImagem->OnNewRecord = [this](ClientDataSet& d) {
        // The content row takes the key of the document under the cursor, temporary or real, so
        // cdsAnexo must stand on the right document when a content row is added. If it is closed
        // or its key is null, the field is left null.
        const Value id = cdsAnexo->Active() ? cdsAnexo->FieldByName("ID_ANEXO").Value() : Value();
        d.FieldByName("ID_ANEXO").SetValue(id.IsNull() ? Value() : Value(id.AsInteger()));
    };
    // Tag 1: moving along the contents puts their document into edit.
    cdsImagem->AfterScroll = [this](ClientDataSet& d) {
        // Without an open document dataset or a content row there is no key to follow, so the move
        // has no effect.
        if (d.Tag() != 1 || !cdsAnexo->Active() || d.IsEmpty()) return;
        cdsAnexo->First();
        cdsAnexo->Locate("ID_ANEXO", d.FieldByName("ID_ANEXO").Value());
        cdsAnexo->Edit();
    };

    CriaDadosRelatorio();
    TChange_principal::Liga(*this);

    // The hooks from here on get working defaults, so the code that calls them runs without a
    // screen. A later assignment replaces them.
    MostraMensagem = [](std::string_view texto, int) { spdlog::info("Mensagem: {}", texto); };
    // Only a code not found brings up a message; a blank code just clears the receiving fields.
    // MostraMensagem is looked up when the lookup runs, so one assigned after this constructor is
    // the one used.
    ValidaCampoLookup = [this](const ArgumentosLookup& args, Field& campo) {
        if (ConsultaLookup(*cdsValidacao, args, campo) == ResultadoLookup::NaoEncontrado && MostraMensagem)
            MostraMensagem(args.msg_erro, 0);
    };
    // AtribuiEventosDspCds walks this list, so a further module has to be returned here to get its
    // error hooks in that pass.
    ModulosDaSessao = [this] { return std::vector<fw::data::DataModule*>{this}; };
    // Without a session to tell, a refused record is only the log's, where
    // dspUpdateError put it.
    TrataErroAtualizacao = [](const std::string&, const ClientDataSet*) {};
    TrataErroPost = [](const std::string& m) { spdlog::warn("Erro ao gravar registro: {}", m); };
}

// Creates the report, signature, unit, client and logo datasets without loading rows. The unit
// pair is filled through cdsUA(), the client and logo through CarregaCliente and CarregaLogo.
void Tdm::CriaDadosRelatorio() {
    std::tie(cdsRelatorio, dspRelatorio) = AdicionaTabela("Relatorio", "RELATORIO", Classe<TRelatorio>(), Conexao);
    cdsRelatorio->AfterOpen = [](ClientDataSet& d) { d.SetIndexFieldNames("DESCRICAO"); };

    cdsLayout = AddDataSet("cdsLayout");
    cdsLayout->BeforeOpen = [](ClientDataSet& d) {
        TClasse_Base::AddFields(d);
        Classe<TRelatorio>().SetFieldsProperties(d);
    };
    cdsLista = AddDataSet("cdsLista");
    cdsAssinatura = AddDataSet("cdsAssinatura");
    {
        using fw::data::FieldDef;
        using fw::data::FieldType;
        // The company code plus five columns for each of three signature positions makes 16
        // columns, named like NOME_ESQUERDA or CPF_CENTRO.
        std::vector<FieldDef> defs = {FieldDef{.name = "COD_EMPRESA", .type = FieldType::Integer}};
        for (const char* lado : {"ESQUERDA", "CENTRO", "DIREITA"}) {
            const std::string l(lado);
            defs.push_back(FieldDef{.name = "FAZ_" + l, .type = FieldType::String, .size = 1});
            defs.push_back(FieldDef{.name = "NOME_" + l, .type = FieldType::String, .size = 70});
            defs.push_back(FieldDef{.name = "CARGO_" + l, .type = FieldType::String, .size = 60});
            defs.push_back(FieldDef{.name = "CPF_" + l, .type = FieldType::String, .size = 18});
            defs.push_back(FieldDef{.name = "TIPO_" + l, .type = FieldType::String, .size = 30});
        }
        cdsAssinatura->SetFieldDefs(std::move(defs));
    }

    m_ua = AddDataSet("cdsUA");
    m_ua_serv = AddDataSet("cdsUA_Serv");
    // OnCalcFields below fetches the five calculated columns by name, so they must be declared
    // before it runs.
    m_ua->BeforeOpen = [](ClientDataSet& d) {
        TClasse_Base::AddFields(d);
        Classe<TCaduni>().SetFieldsProperties(d);
        TClasse_Base::AddFieldsCalculated(d, "CAB1", fw::data::FieldType::String, 200);
        TClasse_Base::AddFieldsCalculated(d, "CAB2", fw::data::FieldType::String, 200);
        TClasse_Base::AddFieldsCalculated(d, "CAB3", fw::data::FieldType::String, 200);
        TClasse_Base::AddFieldsCalculated(d, "CAB4", fw::data::FieldType::String, 300);
        TClasse_Base::AddFieldsCalculated(d, "CAB_OPERACIONAL", fw::data::FieldType::String, 200);
    };
    // Opening the unit also loads its services for the same code, which keeps the two datasets on
    // one unit. cdsUA_Serv relies on this.
    m_ua->AfterOpen = [this](ClientDataSet& d) {
        CopiaConsulta(*m_ua_serv, Classe<TCaduni_serv_class>().Get_SQL(TipoBanco, 3),
                      {{"CD_UNIDADE", Value(d.FieldByName("CD_UNIDADE").AsInteger())}});
    };
    m_ua->OnCalcFields = [](ClientDataSet& d) {
        // Each piece as the dataset shows it, joined without trimming.
        auto t = [&d](std::string_view campo) {
            // A column the query does not bring gives an empty piece instead of stopping the
            // calculation.
            const Field* f = d.FindField(campo);
            return f ? f->DisplayText() : std::string();
        };
        // Separators stay even when a piece is empty: "RUA A", "10", no complement and "CENTRO"
        // give "RUA A, 10   - CENTRO".
        d.FieldByName("CAB1").SetValue(Value(t("LOGRADOURO") + ", " + t("NUMERO") + "  " + t("COMPLEMENTO") + " - " +
                                             t("BAIRRO")));
        d.FieldByName("CAB2").SetValue(Value(t("MUNICIPIO") + "-" + t("UF") + "  CEP: " + t("CEP")));
        d.FieldByName("CAB3").SetValue(Value("CNPJ: " + t("CGC") + "  Fone: " + t("TEL")));
        d.FieldByName("CAB4").SetValue(Value(t("LOGRADOURO") + ", " + t("NUMERO") + "  " + t("COMPLEMENTO") + "  " +
                                             t("BAIRRO") + " " + t("MUNICIPIO") + "-" + t("ESTADO") + "  CEP: " +
                                             t("CEP") + "  CNPJ: " + t("CGC") + "  Fone: " + t("TEL")));
        d.FieldByName("CAB_OPERACIONAL").SetValue(Value(t("NOMEFANTASIA") + " / " + t("MUNICIPIO") + "-" + t("UF")));
    };

    cdsCliente = AddDataSet("cdsCliente");
    dspLogo = AddProvider<TProvedor>("dspLogo", Conexao, &uMM.TD);
    cdsLogo = AddRunner("cdsLogo", "dspLogo");
    cdsLogo->SetCommandText("select BRASAO from DADOSMUNICIPIOS");
}

// Asks the provider directly instead of opening cdsGet_Data, so a caller that has that runner open
// keeps its rows. The destination is closed only once the new rows are in hand; if the second try
// fails too, its old contents remain and the exception reaches the caller.
void Tdm::CopiaConsulta(ClientDataSet& destino, const std::string& sql, const Params& params) {
    DataPacket dados;
    try {
        dados = dspGet_Data->GetData(sql, params);
    } catch (const std::exception&) {
        // One more time, as a connection dropped by the server comes back on reopening.
        dados = dspGet_Data->GetData(sql, params);
    }
    destino.Close();
    destino.SetData(std::move(dados));
}

// Remembers the chosen unit and reads just its name and CNES. The full datasets are closed so that
// cdsUA() loads them again for the new code, when someone asks for them. For a code with no row,
// escolhida stays true while encontrada is not set, so the two have to be tested separately.
void Tdm::CarregaUnidade(int CD_UNIDADE) {
    m_ua->Close();
    m_ua_serv->Close();
    // Assigning a whole new value puts the members not named here back to their defaults, which
    // drops the name and CNES of the unit chosen before.
    m_unidade = {.escolhida = true, .codigo = CD_UNIDADE};
    // The row itself waits for its first reader (reports, the unit's rules).
    ClientDataSet linha("cdsUA");
    CopiaConsulta(linha, "SELECT NOMEFANTASIA, CNES FROM CADUNI WHERE CD_UNIDADE = :CD_UNIDADE",
                  {{"CD_UNIDADE", Value(CD_UNIDADE)}});
    if (linha.IsEmpty()) return;
    m_unidade.encontrada = true;
    m_unidade.nome = linha.FieldByName("NOMEFANTASIA").AsString();
    m_unidade.cnes = linha.FieldByName("CNES").AsString();
}

// Loads the unit on the first call after CarregaUnidade; later calls return the dataset already
// open. Before a unit is chosen nothing is loaded, so a caller has to allow for a closed dataset.
ClientDataSet* Tdm::cdsUA() {
    if (m_unidade.escolhida && !m_ua->Active())
        CopiaConsulta(*m_ua, Classe<TCaduni>().Get_SQL(TipoBanco, 2), {{"CD_UNIDADE", Value(m_unidade.codigo)}});
    return m_ua;
}

ClientDataSet* Tdm::cdsUA_Serv() {
    // Called for its effect: when it opens m_ua, the AfterOpen handler fills the services dataset.
    cdsUA();
    return m_ua_serv;
}

void Tdm::AcaoLonga() {
    // The pointer is null when the constructor was given no acesso.acao. The three connections
    // share one object, so telling it through Conexao covers the log and photo connections too.
    if (const auto& perdas = Conexao.Params().outages) perdas->LongWork();
}

void Tdm::CarregaCliente() {
    // Loaded once and kept: a later change to the table does not show until the dataset is closed
    // and this is called again.
    if (cdsCliente->Active()) return;
    cdsGet_Data->Close();
    cdsGet_Data->SetCommandText(Classe<TDadosMunicipios>().Get_SQL(TipoBanco, 1));
    cdsGet_Data->OpenSetDataTo(*cdsCliente);
}

void Tdm::CarregaLogo() {
    if (!cdsLogo->Active()) cdsLogo->Open();
}

// The destructor's body runs before the members are destroyed, so the connections still exist
// while the two rollbacks run.
Tdm::~Tdm() {
    // A save left open by a failure must not outlive its connection.
    if (uMM.TDFoto.Active()) uMM.TDFoto.Rollback();
    if (uMM.TD.Active()) uMM.TD.Rollback();
}

ClientDataSet* Tdm::AddRunner(const std::string& name, const std::string& provider) {
    ClientDataSet* ds = AddDataSet(name);
    ds->SetProviderName(provider);
    return ds;
}

// The tolv:: qualifier is needed because this member hides the free function of the same name. The
// pair comes back as dataset, then provider, the order in which the callers' std::tie expects it.
std::pair<ClientDataSet*, TProvedor*> Tdm::AdicionaTabela(const std::string& nome, const std::string& tabela,
                                                          const TClasse_Base& classe, ConexaoBanco& cnx,
                                                          RegraRegistro antes, RegraRegistro depois, bool so_chave,
                                                          ClientDataSet* cds) {
    const ParTabela par = tolv::AdicionaTabela(
        *this, *this, cnx,
        {.nome = nome, .tabela = tabela, .classe = classe, .antes = std::move(antes), .depois = std::move(depois),
         .so_chave = so_chave},
        cds);
    return {par.cds, par.dsp};
}

// Adds the tables of users, permissions, units and certificates, with classes supplied by the
// caller. On insert the user rule draws the code and leaves it in cdsUsuario's tag, where the
// rules of the permission and unit rows pick it up. Users therefore have to be applied before
// those details.
void Tdm::AdicionaTabelasUsuario(const ClassesUsuario& classes) {
    // The statement's text is taken now and copied into the rule, which runs long after this call;
    // holding on to the classes argument would tie the rule to an object the caller may have
    // dropped.
    const std::string limpeza = classes.permissao.Get_SQL(TipoBanco, 9);
    // Users bound to a profile keep no permission rows of their own; a
    // failure here is not the save's.
    auto limpa_perfis = [this, limpeza](ClientDataSet&, UpdateKind) {
        try {
            // Joins the open save when there is one, so the cleanup is committed or undone
            // together with it.
            ExecutarComando(limpeza);
        } catch (const std::exception& e) {
            spdlog::debug("Limpeza de permissões de perfil: {}", fw::data::fb::ErrorText(e));
        }
    };
    std::tie(cdsUsuario, dspUsuario) = AdicionaTabela(
        "Usuario", "USUARIOS", classes.usuario, Conexao,
        [this](ClientDataSet& delta, UpdateKind kind) {
            // Any change other than an insert resets the tag, so a code drawn for an earlier user
            // is not handed to these details.
            if (kind != UpdateKind::Insert) {
                cdsUsuario->SetTag(0);
                return;
            }
            // If 57 is drawn, the user row is written with 57 and the tag becomes 57; permission
            // and unit rows still holding 0 then receive 57 from codigo_do_usuario.
            const int codigo = GeraIdentificador(*this, "USUARIOS");
            delta.FieldByName("CODIGO").SetNewValue(codigo);
            cdsUsuario->SetTag(codigo);
        },
        limpa_perfis);
    // Detail rows of a new user carry code 0 until the user's code is known.
    auto codigo_do_usuario = [this](ClientDataSet* detalhe) {
        // The test for 0 reads the detail dataset at its cursor, while the new code is written to
        // the delta row being applied. The dataset's pointer is copied into the rule, since the
        // rule outlives this call.
        return [this, detalhe](ClientDataSet& delta, UpdateKind) {
            const Field* cursor = detalhe->FindField("CODIGO");
            if (cursor && !cursor->IsNull() && cursor->AsInteger() == 0)
                delta.FieldByName("CODIGO").SetNewValue(cdsUsuario->Tag());
        };
    };
    // Both datasets are created ahead of their tables because the rules need the pointers first.
    // They are then passed as the last argument, which is why the returned dataset is ignored.
    ClientDataSet* perm = AddDataSet("cdsUsuPerm");
    ClientDataSet* unid = AddDataSet("cdsUsuUnid");
    std::tie(std::ignore, dspUsuPerm) = AdicionaTabela("UsuPerm", "PERMISSAO", classes.permissao, Conexao,
                                                       codigo_do_usuario(perm), limpa_perfis, true, perm);
    std::tie(std::ignore, dspUsuUnid) = AdicionaTabela("UsuUnid", "USUARIO_UNIDADE", classes.unidade, Conexao,
                                                       codigo_do_usuario(unid), limpa_perfis, true, unid);
    cdsUsuPerm = perm;
    cdsUsuUnid = unid;
    std::tie(cdsUser_Cert, dspUser_cert) =
        AdicionaTabela("User_cert", "USUARIO_CERTIFICADO", classes.certificado, Conexao, {}, {}, false);
    cdsUser_Cert->SetName("cdsUser_Cert");
    // Its stored provider name has always named no component; a copy from a
    // runner clears it and the save then finds dspUser_cert by the naming rule.
    cdsUser_Cert->SetProviderName("dsUser_cert");
    // A certificate belongs to the user being edited.
    cdsUser_Cert->OnNewRecord = [this](ClientDataSet& ds) {
        // Either field may be absent, or the user dataset closed; the certificate then starts
        // without a user code.
        Field* usuario = ds.FindField("CD_USUARIO");
        const Field* codigo = cdsUsuario->Active() ? cdsUsuario->FindField("CODIGO") : nullptr;
        if (usuario && codigo) usuario->SetValue(codigo->Value());
    };

    // A new user holds code 0 until its save draws the real one.
    cdsUsuario->OnNewRecord = [](ClientDataSet& ds) {
        if (Field* f = ds.FindField("CODIGO")) f->SetValue(Value(int64_t{0}));
        // The hours start as null, which is not the same as a time of 00:00.
        for (const char* campo : {"HORA_DE", "HORA_ATE"})
            if (Field* f = ds.FindField(campo)) f->Clear();
    };
    // Called again because the user datasets did not exist yet when the constructor called it.
    TChange_principal::Liga(*this);
}

// ---- Connections -----------------------------------------------------------------------

void Tdm::ConexaoAfterConnect() {
    // Runs after each main connect, so the texts follow the server in use even after a
    // reconnection.
    uMM.FB_Versao_Conexao = TrimText(VersaoFirebirdConexao());
    uMM.FB_Versao_Banco = TrimText(VersaoFirebirdBanco());
    CnxLog.Open();
    // The hooks stay on the datasets and providers across reconnections, so one pass is enough.
    // Tables added later are wired through AtribuiEventosSeLigado.
    if (!m_atribuiu_eventos) AtribuiEventosDspCds();
}

std::string Tdm::VersaoFirebirdConexao() { return Conexao.Banco().ServerVersion(); }

std::string Tdm::VersaoFirebirdBanco() { return NomeVersaoODS(Conexao.Banco().OdsVersion()); }

// The match is exact: "12.0" gives "FireBird 3.0", while a number outside the table, such as
// "13.0", comes back as "FireBird OSD 13.0".
std::string Tdm::NomeVersaoODS(std::string_view ods) {
    static constexpr std::pair<std::string_view, std::string_view> kNomes[] = {
        {"10.0", "FireBird 1.0"}, {"10.1", "FireBird 1.5"}, {"11.0", "FireBird 2.0"},
        {"11.1", "FireBird 2.1"}, {"11.2", "FireBird 2.5"}, {"12.0", "FireBird 3.0"}};
    for (const auto& [v, nome] : kNomes)
        if (v == ods) return std::string(nome);
    return "FireBird OSD " + std::string(ods);
}

// Compares addresses, because a save transaction may only be used on the connection it was started
// on. The log connection and a save that is not active give null, on which QueryIn starts a
// transaction of its own.
fb::Transaction* Tdm::SaveDe(ConexaoBanco& cnx) {
    if (&cnx == &Conexao && uMM.TD.Active()) return &uMM.TD;
    if (&cnx == &CnxFoto && uMM.TDFoto.Active()) return &uMM.TDFoto;
    return nullptr;
}

// ---- Direct commands and small services --------------------------------------------------

void Tdm::ExecutarComando(const std::string& Comando) { ExecutarComando(Comando, {}); }

void Tdm::ExecutarComando(const std::string& Comando, const Params& Parametros) {
    fb::Attachment& att = Conexao.Banco();
    // Inside an open save the command is neither committed nor undone here; it stands or falls
    // with the save and sees its uncommitted rows. Outside one it is committed before returning.
    if (uMM.TD.Active()) {
        fb::Execute(att, uMM.TD, Comando, Parametros);
        return;
    }
    auto tr = att.StartTransaction();
    fb::Execute(att, tr, Comando, Parametros);
    tr.Commit();
}

void Tdm::qrXML(std::string_view NOME) {
    Params p;
    p.Set("NOME", Value(std::string(NOME)));
    ExecutarComando("delete from XMLFORFILES where NOMEARQUIVO =:NOME", p);
}

std::string Tdm::UnificarMontaMensagem(std::string_view Cadastro) {
    return "Para realizar a unificação de " + std::string(Cadastro) +
           ", será necessário escolher dois cadastros!\r\r\rSiga os seguintes passos para realizar a operação: \r\r"
           "1) Primeiro clique sobre o cadastro que será excluído do sistema. \r\r"
           "2) Segurando a tecla CTRL apertada, clique sobre o cadastro que substituirá o excluído.\r\r"
           "3) Clique no botão Unificar.";
}

std::string Tdm::UnificarMontaConfirmacao(std::string_view CodAntigo, std::string_view DescAntigo,
                                          std::string_view CodNovo, std::string_view DescNovo) {
    // The first pair is the record that gets replaced, the second the one that stays; swapping the
    // arguments would ask the user to confirm the opposite. Code 12 with CENTRO appears as
    // "12-CENTRO".
    return fmt::format(
        "Substituir o cadastro: \r\r{}-{}\r\rPelo: \r\r{}-{}\r\r\rAtenção, pois esta alteração não poderá ser "
        "desfeita!\r\rDeseja continuar?",
        CodAntigo, DescAntigo, CodNovo, DescNovo);
}

std::string Tdm::UnificarPegaReferencias(std::string_view Tabela, std::string_view Campo, std::string_view Codigo) {
    // The names reach the statement text, so they must be a column of a table of this database.
    const std::string tabela = fw::util::AsciiUpper(TrimText(Tabela));
    // Unquoted names are stored in upper case in the system tables, so both names are folded
    // before they are compared there.
    const std::string campo = fw::util::AsciiUpper(TrimText(Campo));
    cdsGet_Data->Close();
    cdsGet_Data->Params().Clear();
    // A bound parameter can stand for a value but not for a table or column name. The names are
    // therefore checked in the system tables as values first, and the second statement is built
    // only if the column was found.
    cdsGet_Data->SetCommandText(
        "SELECT COUNT(*) AS TOTAL FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :TABELA AND RDB$FIELD_NAME = :CAMPO");
    cdsGet_Data->Params().Set("TABELA", Value(tabela));
    cdsGet_Data->Params().Set("CAMPO", Value(campo));
    cdsGet_Data->Open();
    // COUNT without GROUP BY gives one row even when nothing matches, so TOTAL can be read without
    // testing for an empty result.
    const bool existe = cdsGet_Data->FieldByName("TOTAL").AsInteger() > 0;
    cdsGet_Data->Close();
    if (!existe) throw std::runtime_error(fmt::format("Coluna {}.{} não encontrada no banco de dados", Tabela, Campo));
    // TABELA and CAMPO belong to the first statement only; they are removed before CODIGO is set
    // for the second.
    cdsGet_Data->Params().Clear();
    cdsGet_Data->SetCommandText(fmt::format("SELECT COUNT({0}) AS TOTAL FROM {1} WHERE {0} = :CODIGO",
                                            SqlIdentifier(campo), SqlIdentifier(tabela)));
    cdsGet_Data->Params().Set("CODIGO", Value(std::string(Codigo)));
    cdsGet_Data->Open();
    const int64_t total = cdsGet_Data->FieldByName("TOTAL").AsInteger();
    cdsGet_Data->Close();
    // The text starts with a blank so it can be put straight after a sentence: 3 rows give " com 3
    // referência(s)", and none gives an empty text that leaves the sentence as it was.
    return total == 0 ? std::string() : fmt::format(" com {} referência(s)", total);
}

std::string Tdm::FiltroSQL(std::string_view Comando) {
    // The result ends ready for a condition: "SELECT * FROM RUAS" gets " WHERE " added, and a
    // command that already has a WHERE, in upper or lower case, gets " AND ".
    return std::string(Comando) + (fw::util::AsciiUpper(Comando).find("WHERE") != std::string::npos ? " AND " : " WHERE ");
}

// Adds one condition to a filter: a list when the value has a comma, LIKE when a single value has
// a percent sign, equality otherwise. The first condition brings " WHERE", later ones " AND". With
// field CD_UNIDADE, type "N", no current filter and "1, 2", the result is " WHERE (CD_UNIDADE IN
// (1,2))". A blank value leaves the current filter as it is. Campo enters the text as given, so it
// must come from code.
std::string Tdm::MontaFiltro(std::string_view Campo, std::string_view TipoCampo, std::string_view Filtro_Atual,
                             std::string_view Filtro_Adicionar) {
    if (TrimText(Filtro_Adicionar).empty()) return std::string(Filtro_Atual);
    const std::string tipo = fw::util::AsciiUpper(TipoCampo);
    // Types "I" and "N" are found in the text, "S" is not. The test for an empty type is needed
    // because find() reports an empty text as found at position 0, which would make it numeric.
    const bool numerico = !tipo.empty() && std::string_view("I-N").find(tipo) != std::string_view::npos;
    const std::string campo(Campo);
    // A value that is not a plain number is quoted even in a numeric filter,
    // so typed text never becomes SQL.
    auto numero = [](std::string_view v) { return IsPlainNumber(v) ? TrimText(v) : SqlLiteral(TrimText(v)); };
    std::string condicao;
    if (Filtro_Adicionar.find(',') != std::string_view::npos) {
        // In a text list only the two ends of the whole list are trimmed, so a blank after an
        // inner comma stays part of its item. Numeric items are trimmed one by one in numero.
        const std::string valor = numerico ? std::string(Filtro_Adicionar) : TrimText(Filtro_Adicionar);
        std::string lista;
        size_t start = 0;
        for (;;) {
            const size_t comma = valor.find(',', start);
            const std::string_view item = std::string_view(valor).substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            if (!lista.empty()) lista += ",";
            lista += numerico ? numero(item) : SqlLiteral(item);
            // The test comes after the item is added, so the piece behind the last comma is
            // included before the loop ends.
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        condicao = " (" + campo + " IN (" + lista + "))";
    } else {
        const std::string valor = numerico ? numero(Filtro_Adicionar) : SqlLiteral(TrimText(Filtro_Adicionar));
        // A numeric filter works with a wildcard as well: "12%" is not a plain number, so numero
        // quotes it and the condition becomes a LIKE on that text.
        const bool like = Filtro_Adicionar.find('%') != std::string_view::npos;
        condicao = " (" + campo + (like ? " LIKE " : " = ") + valor + ")";
    }
    return Filtro_Atual.empty() ? " WHERE" + condicao : std::string(Filtro_Atual) + " AND" + condicao;
}

void Tdm::PreencheCombo(const DataPacket& data, std::string_view campo, std::vector<std::string>& itens) {
    itens.clear();
    ClientDataSet temp;
    temp.LoadPacket(data);
    // Looked up once, outside the loop: the field reads from the row the cursor is on, so each
    // Next changes what AsString gives. The temporary dataset keeps the cursor away from the
    // caller's data.
    Field& f = temp.FieldByName(campo);
    for (temp.First(); !temp.Eof(); temp.Next()) itens.push_back(f.AsString());
}

fw::data::Timestamp Tdm::DataBanco() {
    cdsGet_Values->Close();
    cdsGet_Values->SetCommandText(Classe<TRdbdatabase>().Get_SQL(TipoBanco, 9));
    cdsGet_Values->Open();
    // Takes the database's date; if the statement gives no row, the clock of the machine running
    // the program is used instead.
    const fw::data::Timestamp ts =
        cdsGet_Values->IsEmpty() ? fw::data::Timestamp::Now() : cdsGet_Values->FieldByName("DATA").AsDateTime();
    cdsGet_Values->Close();
    return ts;
}

fw::data::Timestamp Tdm::DataHoraBanco(std::string_view Tipo) {
    cdsGet_Values->Close();
    cdsGet_Values->SetCommandText(Classe<TRdbdatabase>().Get_SQL(TipoBanco, 10));
    cdsGet_Values->Open();
    fw::data::Timestamp ts = fw::data::Timestamp::Now();
    // The columns are read by position: 0 the date, 1 the time, 2 both. "D" gives the date with an
    // empty time and "H" the time on day zero, so neither result should be used as a full moment.
    // The letters must be upper case; another value leaves the local clock's time in ts.
    if (Tipo == "D") ts = fw::data::Timestamp{cdsGet_Values->Fields(0).AsDate(), {}};
    else if (Tipo == "H") ts = fw::data::Timestamp{fw::data::Date{0}, cdsGet_Values->Fields(1).GetValue().AsTime()};
    else if (Tipo == "DH") ts = cdsGet_Values->Fields(2).AsDateTime();
    cdsGet_Values->Close();
    return ts;
}

std::string Tdm::DataHoraBanco2() {
    cdsGet_Data->Close();
    cdsGet_Data->SetCommandText("SELECT CURRENT_TIMESTAMP AS DTBANCO FROM RDB$DATABASE");
    cdsGet_Data->Open();
    const auto ts = cdsGet_Data->FieldByName("DTBANCO").AsDateTime();
    cdsGet_Data->Close();
    return fw::data::FormatDate(ts.date) + " " + fw::data::FormatTime(ts.time);
}

// ---- Event wiring and error hooks ---------------------------------------------------------

bool Tdm::ModuloLigado(const fw::data::DataModule& m) {
    const std::string nome = fw::util::AsciiUpper(m.Name());
    // Modules with another name are passed over by the wiring below and keep whatever handlers
    // they have. Letter case does not matter.
    return nome == "DM" || nome == "DMTOLV";
}

void Tdm::AtribuiEventosDspCds() {
    for (fw::data::DataModule* m : ModulosDaSessao()) {
        if (!ModuloLigado(*m)) continue;
        AtribuiEventosProvider(*m);
        AtribuiEventosCDS(*m);
    }
    // From here on AtribuiEventosSeLigado wires new tables itself; until then it leaves them for
    // the pass above.
    m_atribuiu_eventos = true;
}

void Tdm::AtribuiEventosProvider(fw::data::DataModule& Objeto) {
    for (const auto& p : Objeto.Providers()) AtribuiEventos(*p);
}

// Datasets without a provider name are skipped, which leaves out the ones that are filled only in
// memory. With formulario set, a form's own BeforeApplyUpdates is left alone.
void Tdm::AtribuiEventosCDS(fw::data::DataModule& Objeto, bool formulario) {
    for (const auto& ds : Objeto.DataSets())
        if (!ds->ProviderName().empty()) AtribuiEventos(*ds, formulario);
}

void Tdm::AtribuiEventos(fw::data::DataSetProvider& dsp) {
    dsp.OnUpdateError = [this](fw::data::DataSetProvider& s, ClientDataSet& d, const fw::data::UpdateError& e,
                               UpdateKind k, fw::data::ResolverResponse& r) { dspUpdateError(s, d, e, k, r); };
}

// Assigning replaces a handler already present, so a module that needs its own must set it after
// this pass.
void Tdm::AtribuiEventos(ClientDataSet& ds, bool formulario) {
    ds.OnPostError = [this](ClientDataSet& d, const std::exception& e, fw::data::DataAction& a) {
        cdsPostError(d, e, a);
    };
    ds.OnReconcileError = [this](ClientDataSet& d, const fw::data::ReconcileError& e, UpdateKind k,
                                 fw::data::ReconcileAction& a) { cdsReconcileError(d, e, k, a); };
    if (!formulario) ds.BeforeApplyUpdates = [this](ClientDataSet& d) { cdsBeforeApplyUpdates(d); };
}

// A table added before the first main connect returns here unwired and gets its hooks in
// AtribuiEventosDspCds; one added afterwards is wired at once. Either pointer may be null when
// there is just a dataset or just a provider.
void Tdm::AtribuiEventosSeLigado(fw::data::DataModule& dono, fw::data::DataSetProvider* dsp, ClientDataSet* cds) {
    if (!m_atribuiu_eventos || !ModuloLigado(dono)) return;
    if (dsp) AtribuiEventos(*dsp);
    if (cds && !cds->ProviderName().empty()) AtribuiEventos(*cds);
}

void Tdm::dspUpdateError(fw::data::DataSetProvider& Sender, ClientDataSet& Delta, const fw::data::UpdateError& E, UpdateKind,
                         fw::data::ResolverResponse&) {
    // This reading of the error goes to the program's log; the hook at the end receives E.what()
    // unchanged.
    const std::string causa = fw::data::fb::ErrorText(E.ErrorCode(), E.what());
    // The cast gives null for a provider that is not a TProvedor, which then follows the ordinary
    // path. A provider marked ErrosSoNoLog stops here, so the screen is not told.
    if (const auto* p = dynamic_cast<const TProvedor*>(&Sender); p && p->ErrosSoNoLog()) {
        spdlog::warn("{}: registro não gravado: {}", Sender.Name(), causa);
        return;
    }
    // The database's refusal (a key taken, a reference, a row another user
    // changed) is a warning, this line the only one of it; a rule of the
    // module's own (a schedule entry another user took) is logged as what
    // it says.
    if (E.ErrorCode() != 0 || E.what() == fw::data::kRowChanged)
        spdlog::warn("{}: gravação recusada pelo banco: {}", Sender.Name(), causa);
    else
        spdlog::info("{}: registro não gravado: {}", Sender.Name(), causa);
    if (TrataErroAtualizacao) TrataErroAtualizacao(E.what(), &Delta);
}

void Tdm::cdsPostError(ClientDataSet&, const std::exception& E, fw::data::DataAction&) {
    if (TrataErroPost) TrataErroPost(E.what());
}

void Tdm::cdsReconcileError(ClientDataSet&, const fw::data::ReconcileError&, UpdateKind UpdateKind,
                            fw::data::ReconcileAction& Action) {
    Action = UpdateKind == fw::data::UpdateKind::Delete ? fw::data::ReconcileAction::Cancel
                                                        : fw::data::ReconcileAction::Correct;
}

void Tdm::cdsBeforeApplyUpdates(ClientDataSet& Sender) {
    // A dataset that names its provider needs no search. The rest finds one by the naming rule:
    // cdsUser_Cert is folded to CDSUSER_CERT and becomes dspUSER_CERT, so the resolver has to
    // match without regard to case. If no provider answers, the dataset is left unchanged.
    if (!Sender.ProviderName().empty()) return;
    std::string nome = fw::util::AsciiUpper(Sender.Name());
    const size_t at = nome.find("CDS");
    if (at == std::string::npos) return;
    nome.replace(at, 3, "dsp");
    if (!Sender.ProviderResolver) return;
    if (fw::data::DataProvider* p = Sender.ProviderResolver(nome)) Sender.SetProvider(p);
}

// ---- Audit log --------------------------------------------------------------------------

void Tdm::GravaLog(const Value& usuario, std::string_view acao, const Value& tabela, const std::string& texto) {
    // LOG.USUARIO holds 100 characters (db/log.sql): a longer name, as a
    // hand-over may give, is cut there rather than the row lost.
    constexpr size_t kColunaUsuario = 100;
    // A null user is kept as null instead of being turned into an empty text.
    const Value quem = usuario.IsNull() ? usuario : Value(FirstChars(usuario.AsString(), kColunaUsuario));
    fb::Attachment& att = CnxLog.Banco();
    // The row has a transaction of its own on the log connection and is committed at once, so it
    // remains even if the save it describes is undone later.
    auto tr = att.StartTransaction();
    fb::Execute(att, tr, kQrLog,
                {{"USUARIO", quem}, {"ACAO", std::string(acao)}, {"TABELA", tabela}, {"LOG", texto}});
    tr.Commit();
}

const std::vector<std::string>& Tdm::ChavesDoLog(ConexaoBanco& banco, const std::string& tabela) {
    // A table's key does not change while the program runs: asked once per
    // database, not in every save's span while the unit's counter is held.
    auto chave = std::make_pair(banco.Params().database, tabela);
    // The database path is part of the key because tables of the same name may exist in the main
    // and photo databases. An empty answer is kept too, so a name without a key is not asked for
    // again.
    if (const auto it = m_chaves_log.find(chave); it != m_chaves_log.end()) return it->second;
    // The query joins the connection's open save if there is one; otherwise QueryIn uses a short
    // read-only transaction.
    const DataPacket pk = QueryIn(banco.Banco(), SaveDe(banco), kQrPK, {{"TABELA", tabela}});
    size_t campo = 0;
    for (size_t i = 0; i < pk.fields.size(); ++i)
        if (pk.fields[i].name == "CAMPO") campo = i;
    std::vector<std::string> campos;
    // System tables hold names in fixed-width columns padded with blanks; untrimmed, a name would
    // not match the field in the dataset.
    for (const auto& row : pk.rows) campos.push_back(TrimText(row[campo].AsString()));
    return m_chaves_log.emplace(std::move(chave), std::move(campos)).first->second;
}

// Writes one audit row for one record: a line with its key, a header for the kind of change and a
// line for each field worth telling. It reads old and new values of the current record, so it must
// be called while _DataSet stands on the change. The argument chaves names the connection whose
// system tables hold the table's key; null means the main one.
void Tdm::Log(std::string_view _Usuario, std::string_view _Tabela, ClientDataSet& _DataSet, UpdateKind _UpdateKind,
              ConexaoBanco* chaves) {
    const std::string T = fw::util::AsciiUpper(TrimText(_Tabela));
    ConexaoBanco& banco = chaves ? *chaves : Conexao;
    std::vector<std::string> lines;

    const std::vector<std::string>& campos = ChavesDoLog(banco, T);
    // Also the case of a table that exists without a primary key. The audit row is still written,
    // with this line in place of the key values.
    if (campos.empty()) {
        lines.push_back("Tabela não existe... Erro no processo de LOG");
    } else {
        std::vector<Field*> keys;
        // The dataset must carry all key columns, even those the screen does not show.
        for (const auto& campo : campos) keys.push_back(&_DataSet.FieldByName(campo));
        std::string line;
        if (_UpdateKind != UpdateKind::Insert) {
            line = "Old PK:";
            for (Field* k : keys) line += " " + k->Name() + "=" + ValorParaTexto(k->DataType(), k->OldValue());
        }
        // The first key column decides for the whole key, and campos is not empty here, so keys[0]
        // exists. An update that leaves the key alone gives just "Old PK: ID=5"; one that moves it
        // to 6 adds " -> New PK: ID=6". An insert has the second part only.
        if (_UpdateKind != UpdateKind::Delete && keys[0]->IsAssigned() && !keys[0]->NewValue().IsNull()) {
            line += " -> New PK:";
            for (Field* k : keys) line += " " + k->Name() + "=" + ValorParaTexto(k->DataType(), k->NewValue());
        }
        lines.push_back(line);
    }

    std::string_view acao;
    std::string header;
    switch (_UpdateKind) {
    case UpdateKind::Insert: acao = "INCLUIU"; header = "---[ Registro Incluído (Web)]---"; break;
    case UpdateKind::Modify: acao = "ALTEROU"; header = "---[ Campo(s) Alterado(s) (Web)]---"; break;
    case UpdateKind::Delete: acao = "EXCLUIU"; header = "---[ Registro Excluído (Web)]---"; break;
    }
    lines.insert(lines.end(), {"", header, ""});

    // Null and empty count alike as no content. Binary values are tested by their length, without
    // turning a photo or file into text.
    auto has_text = [](const Value& v) {
        if (v.IsNull()) return false;
        if (v.Type() == fw::data::ValueType::Bytes) return !v.Get<fw::data::Bytes>().empty();
        return !v.AsString().empty();
    };
    for (int i = 0; i < _DataSet.FieldCount(); ++i) {
        Field& f = _DataSet.Fields(i);
        switch (_UpdateKind) {
        case UpdateKind::Insert:
            if (f.IsAssigned() && has_text(f.NewValue()))
                lines.push_back(f.Name() + "=" + ValorParaTexto(f.DataType(), f.NewValue()));
            break;
        case UpdateKind::Delete:
            if (has_text(f.OldValue())) lines.push_back(f.Name() + "=" + ValorParaTexto(f.DataType(), f.OldValue()));
            break;
        case UpdateKind::Modify:
            // A field that was not assigned did not change and is left out. One emptied by the
            // change still gets a line, with its old value and the word Apagou in place of the new
            // one.
            if (!f.IsAssigned()) break;
            if (has_text(f.NewValue()))
                lines.push_back(f.Name() + " -> Old=" + ValorParaTexto(f.DataType(), f.OldValue()) +
                                " -> New=" + ValorParaTexto(f.DataType(), f.NewValue()));
            else
                lines.push_back(f.Name() + " -> Old=" + ValorParaTexto(f.DataType(), f.OldValue()) + " -> New=Apagou");
            break;
        }
    }
    // The name is cut to 30 characters here, below GravaLog's own limit of 100. Log_SQL passes it
    // whole and relies on that limit.
    GravaLog(Value(FirstChars(_Usuario, 30)), acao, Value(T), JoinLines(lines));
}

void Tdm::Log_SQL(std::string_view _Usuario, std::string_view _Log, TAcao _Acao) {
    // The statement or message belongs to no single table, so the TABELA column is null.
    GravaLog(Value(std::string(_Usuario)), PalavraAcao(_Acao), Value(), std::string(_Log) + " (Web)");
}

void Tdm::Log_SQL_Simples(std::string_view _Usuario, std::string_view _Log) { Log_SQL(_Usuario, _Log, TAcao::acSQL); }

// Entering a module is stored as MSG; the word ENTROU is left to Log_Login, so the two can be told
// apart in the audit table.
void Tdm::Log_Login_Modulo(std::string_view, std::string_view _Usuario, std::string_view _Modulo,
                           std::string_view _Unidade_Codigo, std::string_view _Unidade_Nome) {
    Log_SQL(_Usuario,
            "ENTROU NO MÓDULO " + std::string(_Modulo) + " (Web) -> " + std::string(_Unidade_Codigo) + "-" +
                std::string(_Unidade_Nome),
            TAcao::acMsg);
}

void Tdm::Log_Logout_Modulo(std::string_view, std::string_view _Usuario, std::string_view _Modulo,
                            std::string_view _Unidade_Codigo, std::string_view _Unidade_Nome) {
    Log_SQL(_Usuario,
            "SAIU DO MÓDULO " + std::string(_Modulo) + " (Web) -> " + std::string(_Unidade_Codigo) + "-" +
                std::string(_Unidade_Nome),
            TAcao::acMsg);
}

namespace {

std::vector<std::string> HostLines() {
    return {"Computador utilizado (Web): " + NomeComputador() + " (" + IPLocal() + ")",
            "Usuário do Windows: " + NomeUsuarioWindows()};
}

}  // namespace

void Tdm::Log_Login(std::string_view _Usuario) {
    GravaLog(Value(FirstChars(_Usuario, 30)), "ENTROU", Value(), JoinLines(HostLines()));
}

void Tdm::Log_Login_Erro(std::string_view _Usuario) {
    auto lines = HostLines();
    // The name as typed is kept whole in the text, since the USUARIO column below holds just its
    // first 30 characters. The action ACESSO is not among PalavraAcao's words and sets refused
    // logins apart from accepted ones.
    lines.push_back("Tentativa de acesso com usuário '" + std::string(_Usuario) + "' não cadastrado ou senha inválida.");
    GravaLog(Value(FirstChars(_Usuario, 30)), "ACESSO", Value(), JoinLines(lines));
}

void Tdm::Log_Logout(std::string_view _Usuario) {
    // Unlike the other audit calls, a failure is swallowed here, so a user can leave while the log
    // database is down.
    try {
        GravaLog(Value(FirstChars(_Usuario, 30)), "SAIU", Value(), "(Web)");
    } catch (const std::exception& e) {
        spdlog::debug("Log_Logout: {}", fw::data::fb::ErrorText(e));
    }
}

void Tdm::Log_Mensagem(std::string_view _Usuario, std::string_view _Mensagem) {
    auto lines = HostLines();
    lines.push_back("");
    lines.push_back("Mensagem: " + std::string(_Mensagem));
    GravaLog(Value(std::string(_Usuario)), "MSG", Value(), JoinLines(lines));
}

void Tdm::Log_Sessao(std::string_view, std::string_view, const fw::data::Timestamp&, int) {}

void Tdm::Log_Erro_Local(std::string_view vMsg) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // The file goes beside the executable; if the link cannot be read, the current directory is
    // used instead.
    const auto folder = ec ? std::filesystem::current_path() : exe.parent_path();
    std::ofstream out(folder / "ExceptLog.txt", std::ios::app);
    const auto now = fw::data::Timestamp::Now();
    out << "Data/Hora: " << fw::data::FormatDate(now.date) << " " << fw::data::FormatTime(now.time) << " " << vMsg
        << "\n";
    // A file that could not be opened leaves the stream in a failed state, in which the writes
    // above do nothing, so this one test covers both opening and writing.
    if (!out) throw std::runtime_error("I/O error writing ExceptLog.txt");
}

// ---- Key counter on the session's connection ----------------------------------------------

int GeraIdentificador(Tdm& dm, std::string_view Tabela) {
    // The connection is obtained in a step of its own, so only failures to get it are translated
    // here. An unreachable server keeps its own exception type for callers that treat an outage
    // differently; other failures become KeyCounterError.
    fb::Attachment* att = nullptr;
    try {
        att = &dm.Conexao.Banco();
    } catch (const fb::DatabaseError& e) {
        if (e.IsUnreachable()) throw;
        throw KeyCounterError(fb::ErrorText(e));
    } catch (const std::exception& e) {
        throw KeyCounterError(fb::ErrorText(e));
    }
    // In an open save the key is drawn in the save's transaction, so both are committed or undone
    // together. Outside one the draw is committed before the key is returned, and the number stays
    // used even if the record is not saved.
    if (dm.uMM.TD.Active()) return GeraIdentificador(*att, dm.uMM.TD, Tabela);
    auto tr = dm.Conexao.IniciaGravacao();
    const int key = GeraIdentificador(*att, tr, Tabela);
    tr.Commit();
    return key;
}

}  // namespace tolv
