/*
 * Shows reports stored in the report server's database and settles which stored layout name a
 * screen should use. A report is found by its number or by key, login and protocol; its document
 * is written into the session's folder and opened in a viewer, its messages follow, and the row is
 * then marked as seen. Statements for that database open a connection of their own, while the
 * layout lookup runs on the data module's shared query. Lookups that find nothing end quietly or
 * with "-1" instead of an exception.
 */
#include "reports/rota_servidor_relatorios.h"

#include <spdlog/spdlog.h>

#include <charconv>
#include <fstream>

#include "common/mensagens.h"
#include "core/dm_principal.h"
#include "framework/data/firebird/database.h"
#include "framework/data/firebird/error_text.h"
#include "framework/util/ini_file.h"
#include "framework/web/components/media.h"
#include "framework/web/session.h"
#include "reports/u_sel_srv_layout.h"
#include "reports/unit_impressao.h"

namespace tolv {

namespace fb = fw::data::fb;
using fw::data::DataPacket;
using fw::data::Params;
using fw::data::Value;

namespace {

// An empty text counts as blank too, since the search then finds no other character.
bool Branco(std::string_view t) { return t.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// Looks at the first row only. A missing column, an empty result and a null all give "", so use
// Coluna where the difference matters. The column name must match exactly, case included.
std::string Texto(const DataPacket& p, std::string_view coluna) {
    for (size_t i = 0; i < p.fields.size(); ++i)
        if (p.fields[i].name == coluna && !p.rows.empty() && !p.rows[0][i].IsNull()) return p.rows[0][i].AsString();
    return {};
}

// Points into `p`, so the result is valid only while that packet lives and is unchanged. Null
// pointer means no such column or no row; a database null comes back as a Value that is null.
const Value* Coluna(const DataPacket& p, std::string_view coluna) {
    for (size_t i = 0; i < p.fields.size(); ++i)
        if (p.fields[i].name == coluna && !p.rows.empty()) return &p.rows[0][i];
    return nullptr;
}

//! A report's number: digits only (it is bound, never pasted).
std::optional<int64_t> Numero(std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    int64_t n = 0;
    // The whole text must be consumed: " 42 " gives 42 after trimming, "42a" stops at the "a" and
    // is refused, and a number too large for 64 bits is reported through `ec`.
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (t.empty() || ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
    return n;
}

}  // namespace

TRotaServidorRelatorios::TRotaServidorRelatorios(fw::web::Session& s, Tdm& dm, std::string pasta_arquivos,
                                                 std::string senha_admin)
    : m_sessao(s), m_dm(dm), m_pasta_arquivos(std::move(pasta_arquivos)), m_senha_admin(std::move(senha_admin)) {}

// The file is read on each call, so a changed database setting applies from the next connection
// on.
std::string TRotaServidorRelatorios::BancoREP() const {
    std::string pasta = m_pasta_arquivos;
    if (!pasta.empty() && pasta.back() != '/' && pasta.back() != '\\') pasta += '/';
    return fw::util::IniFile::Load(pasta + "config.ini").Get("ConREP", "DataBase");
}

// Connection and transaction last for this one query. `tr` is declared after `att` and is
// therefore destroyed first, and the returned packet holds the rows after both are gone.
DataPacket TRotaServidorRelatorios::ConsultaREP(const std::string& sql, const Params& params) {
    auto att = fb::Attachment::Connect({.database = BancoREP(), .user = "SYSDBA", .password = m_senha_admin});
    auto tr = att.StartTransaction();
    return fb::Query(att, tr, sql, params);
}

bool TRotaServidorRelatorios::ExecDiretoREP(const std::string& Comando, const Params& Parametros) {
    try {
        auto att = fb::Attachment::Connect({.database = BancoREP(), .user = "SYSDBA", .password = m_senha_admin});
        auto tr = att.StartTransaction();
        // The inner block undoes the transaction while the connection is still open; the outer one
        // turns any standard exception, a failed connect included, into false.
        try {
            fb::Execute(att, tr, Comando, Parametros);
            tr.Commit();
        } catch (...) {
            tr.Rollback();
            throw;
        }
        return true;
    } catch (const std::exception& e) {
        // The caller is not told; the log keeps why.
        spdlog::warn("Comando do servidor de relatórios ignorado ({})", fw::data::fb::ErrorText(e));
        return false;
    }
}

std::optional<int64_t> TRotaServidorRelatorios::IdRelatorio(std::string_view Chave, std::string_view Login,
                                                            std::string_view Protocolo) {
    // Four combinations are accepted: key alone, all three, login alone, and login with protocol.
    // Any other, such as key and login without protocol, gives no number and no query is run.
    const bool chave = !Chave.empty(), login = !Login.empty(), protocolo = !Protocolo.empty();
    std::string sql;
    if (chave && !login && !protocolo)
        sql = "SELECT ID_RPT COD FROM REPORTS WHERE CHAVE_RPT = :CHAVE";
    else if (chave && login && protocolo)
        sql = "SELECT MAX(ID_RPT) COD FROM REPORTS WHERE CHAVE_RPT = :CHAVE AND LOGIN_RPT = :LOGIN AND "
              "PROTOCOLO_RPT = :PROTOCOLO";
    else if (!chave && login && !protocolo)
        sql = "SELECT MAX(ID_RPT) COD FROM REPORTS WHERE LOGIN_RPT = :LOGIN";
    else if (!chave && login && protocolo)
        sql = "SELECT MAX(ID_RPT) COD FROM REPORTS WHERE LOGIN_RPT = :LOGIN AND PROTOCOLO_RPT = :PROTOCOLO";
    else
        return std::nullopt;
    // The same flags chose the statement, so exactly the parameters it names are set.
    Params p;
    if (chave) p.Set("CHAVE", Value(std::string(Chave)));
    if (login) p.Set("LOGIN", Value(std::string(Login)));
    if (protocolo) p.Set("PROTOCOLO", Value(std::string(Protocolo)));
    const DataPacket r = ConsultaREP(sql, p);
    const Value* cod = Coluna(r, "COD");
    // MAX over no matching rows still returns one row holding null, so the null test is what
    // detects "not found" there.
    if (!cod || cod->IsNull()) return std::nullopt;
    return cod->AsInteger();
}

void TRotaServidorRelatorios::MostraSRVRelatorio(std::string_view ID, std::string_view Chave, std::string_view Login,
                                                 std::string_view Protocolo) {
    // A given `ID` takes precedence over the other three. One that is not a number ends the call
    // without a message and does not fall back to them.
    const std::optional<int64_t> id = ID.empty() ? IdRelatorio(Chave, Login, Protocolo) : Numero(ID);
    if (!id) return;
    const DataPacket r = ConsultaREP(
        "SELECT RELATORIO_RPT, ARQUIVO_RPT, ERRO_RPT, ALERTA_RPT FROM REPORTS WHERE ID_RPT = :ID", {{"ID", Value(*id)}});
    const Value* relatorio = Coluna(r, "RELATORIO_RPT");
    if (relatorio && !relatorio->IsNull()) {
        // Only a plain name inside the session's own folder.
        const std::string nome = fw::web::SafeBaseName(Texto(r, "ARQUIVO_RPT"));
        const fw::data::Bytes conteudo = relatorio->AsBytes();
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the viewer gets its address.
        std::ofstream(m_sessao.CacheFolder() / nome, std::ios::binary)
            .write(reinterpret_cast<const char*>(conteudo.data()), static_cast<std::streamsize>(conteudo.size()));
        auto& visor = m_sessao.CreateForm<TUniFormImpressao>(m_sessao.FileUrl(nome));
        // The viewer frees itself on closing, so it is not released here, unlike the dialog in
        // getSRVLayout.
        visor.SetFreeOnClose(true);
        visor.ShowModal();
    }
    // Independent of the document: a row without one can still carry an error, an alert or both,
    // shown one after the other.
    if (const std::string erro = Texto(r, "ERRO_RPT"); !Branco(erro)) MostraAlerta("ERRO", erro, 0, 500, mtError);
    if (const std::string alerta = Texto(r, "ALERTA_RPT"); !Branco(alerta))
        MostraAlerta("ALERTA", alerta, 0, 500, mtWarning);
    // Comes last, so an exception while showing leaves the row unmarked. The result is ignored: a
    // failed update is only logged.
    ExecDiretoREP("UPDATE REPORTS SET NOTIFICOU_RPT = 'S', VISUALIZOU_RPT = 'S'WHERE COD_EMP_RPT = 1 AND ID_RPT = :ID",
                  {{"ID", Value(*id)}});
}

std::string TRotaServidorRelatorios::getSRVLayout(std::string_view NomeLayout, std::string_view NomeOrigem) {
    Params p{{"ORIGEM", Value(std::string(NomeOrigem))}};
    std::string sql;
    // A blank name asks for the origin's default layout instead of a named one.
    if (!Branco(NomeLayout)) {
        sql = "SELECT * FROM RELATORIO WHERE NOME = :NOME  AND ORIGEM = :ORIGEM";
        p.Set("NOME", Value(std::string(NomeLayout)));
    } else {
        sql = "SELECT * FROM RELATORIO   WHERE ORIGEM = :ORIGEM  AND FLG_PADRAO = 'S'";
    }
    auto& r = *m_dm.cdsGet_Values;
    r.Close();
    r.SetCommandText(sql);
    // Replaces the whole parameter set, so nothing from an earlier use of the shared query
    // remains.
    r.Params() = p;
    r.Open();
    // The rows are copied out so the shared query can be closed before a dialog may keep the user
    // waiting.
    const DataPacket linhas = r.ToPacket();
    r.Close();
    if (linhas.rows.size() == 1) return Texto(linhas, "NOME");
    if (linhas.rows.empty()) return "-1";
    // Several: the user picks one of the report server's layouts, named by its description.
    auto& dialogo = m_sessao.CreateForm<TfSelSRVLayout>();
    dialogo._FORMRELATORIO = std::string(NomeLayout);
    // The choice is read from the form after it closes, so it must not free itself; ReleaseForm
    // does that below.
    dialogo.SetFreeOnClose(false);
    dialogo.ShowModal();
    // Stays "-1", the same answer as for no layout at all, when the dialog closes with its dataset
    // inactive or empty.
    std::string escolhido = "-1";
    if (dialogo.cdsItem.Active() && !dialogo.cdsItem.IsEmpty())
        escolhido = dialogo.cdsItem.FieldByName("DESCR_RLT").AsString();
    m_sessao.ReleaseForm(dialogo);
    return escolhido;
}

}  // namespace tolv
