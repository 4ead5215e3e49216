#include "core/lista_paginada.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>
#include <utility>

#include <spdlog/spdlog.h>

#include "core/consulta_runner.h"
#include "core/contagens_compartilhadas.h"
#include "framework/data/data_provider.h"
#include "framework/data/firebird/error_text.h"
#include "framework/data/firebird/sql_text.h"
#include "framework/data/table_changes.h"

namespace tolv {

using fw::data::DataPacket;
using fw::data::DataWindow;
using fw::data::Value;

namespace {

constexpr std::string_view kDe = "TV_LINHA_DE";
constexpr std::string_view kAte = "TV_LINHA_ATE";
constexpr std::string_view kChave = "TV_CHAVE";
constexpr std::string_view kMarco = "TV_MARCO";
constexpr std::string_view kPrefixo = "TV_PREFIXO";
constexpr std::string_view kTextoDeOrdem = "TV_ORDEM";
// A search of no more rows than this has its pages sorted by the database:
// along an index the rows its condition leaves out are read too, one by one.
constexpr int kPoucasLinhas = 500;
constexpr size_t kMarcos = 8;
// Statements whose plans a list keeps (each search's criteria may make another).
constexpr size_t kPlanos = 32;
// The program's own writes are seen at once (TableChanges); those of other
// programs on the same database, at a page move this long after the count.
constexpr std::chrono::seconds kContagemValida{10};
// A list takes another session's count only this fresh: a burst of
// sessions asking the same at once counts it once, and other programs'
// writes wait no longer to be seen than a user's own second look.
constexpr std::chrono::seconds kContagemAlheiaValida{2};
// Triggers, views and keys change seldom: read again after this long.
constexpr std::chrono::seconds kRelacoesValidas{60};

// User relations, and what makes a write to one change another's rows:
// R name; V view, its table; C master, detail of a key that cascades; T a
// table with triggers; P a procedure (its rows may come from any table).
constexpr const char* kRelacoes =
    "SELECT 'R', TRIM(RDB$RELATION_NAME), '' FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
    "UNION ALL SELECT 'V', TRIM(RDB$VIEW_NAME), TRIM(RDB$RELATION_NAME) FROM RDB$VIEW_RELATIONS "
    "UNION ALL SELECT 'C', TRIM(M.RDB$RELATION_NAME), TRIM(D.RDB$RELATION_NAME) FROM RDB$REF_CONSTRAINTS K "
    "JOIN RDB$RELATION_CONSTRAINTS M ON M.RDB$CONSTRAINT_NAME = K.RDB$CONST_NAME_UQ "
    "JOIN RDB$RELATION_CONSTRAINTS D ON D.RDB$CONSTRAINT_NAME = K.RDB$CONSTRAINT_NAME "
    "WHERE K.RDB$UPDATE_RULE NOT IN ('RESTRICT', 'NO ACTION') OR K.RDB$DELETE_RULE NOT IN ('RESTRICT', 'NO ACTION') "
    "UNION ALL SELECT DISTINCT 'T', TRIM(RDB$RELATION_NAME), '' FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME IS NOT NULL "
    "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0 "
    "UNION ALL SELECT 'P', TRIM(RDB$PROCEDURE_NAME), '' FROM RDB$PROCEDURES";

//! A column name as a quoted identifier of the derived table.
std::string Coluna(std::string_view nome) {
    std::string r = "TV_L.\"";
    for (char c : nome) r += c == '"' ? std::string("\"\"") : std::string(1, c);
    return r + "\"";
}

bool MesmoNome(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

int IndiceDe(const DataPacket& p, std::string_view campo) {
    for (size_t i = 0; i < p.fields.size(); ++i)
        if (MesmoNome(p.fields[i].name, campo)) return int(i);
    return -1;
}

}  // namespace

struct ListaPaginada::Relacoes {
    std::set<std::string> relacoes, procedimentos;
    std::multimap<std::string, std::string> bases;   //!< view → its tables
    std::multimap<std::string, std::string> mestres; //!< detail → master whose writes cascade to it
    std::vector<std::string> com_gatilhos;
};

namespace {

//! Calls `em(i)` at each position of `sql` outside quotes and parentheses.
template <class F>
void NoTopo(std::string_view sql, F&& em) {
    int nivel = 0;
    bool aspas = false;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'') aspas = !aspas;
        if (aspas) continue;
        if (c == '(') ++nivel;
        if (c == ')') --nivel;
        if (nivel == 0) em(i);
    }
}

//! The pieces of a list between its commas outside quotes and parentheses.
std::vector<std::string_view> PorVirgulas(std::string_view lista) {
    std::vector<std::string_view> pecas;
    size_t ini = 0;
    NoTopo(lista, [&](size_t i) {
        if (lista[i] != ',') return;
        pecas.push_back(lista.substr(ini, i - ini));
        ini = i + 1;
    });
    pecas.push_back(lista.substr(ini));
    return pecas;
}

//! The word `w` (upper case) stands at `i`, apart from its neighbours.
bool PalavraEm(std::string_view sql, size_t i, std::string_view w) {
    if (i + w.size() > sql.size()) return false;
    for (size_t k = 0; k < w.size(); ++k)
        if (std::toupper(static_cast<unsigned char>(sql[i + k])) != w[k]) return false;
    const bool antes = i == 0 || std::isspace(static_cast<unsigned char>(sql[i - 1])) || sql[i - 1] == ')';
    const bool depois = i + w.size() == sql.size() || std::isspace(static_cast<unsigned char>(sql[i + w.size()]));
    return antes && depois;
}

std::string_view Apara(std::string_view s) {
    const auto ini = s.find_first_not_of(" \t\r\n");
    if (ini == std::string_view::npos) return {};
    return s.substr(ini, s.find_last_not_of(" \t\r\n") - ini + 1);
}

//! The select list of a SELECT: what its columns are depends on it alone.
std::string_view ListaDeColunas(std::string_view sql) {
    size_t de = std::string_view::npos;
    NoTopo(sql, [&](size_t i) {
        if (de == std::string_view::npos && PalavraEm(sql, i, "FROM")) de = i;
    });
    return sql.substr(0, de);
}

bool Identificador(std::string_view s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; });
}

//! The expression of the result column `nome` in a plain SELECT's list
//! ("EXPR AS NOME", "NOME" or "T.NOME"); empty when it cannot be told (a
//! union, DISTINCT, FIRST, a quoted name, no such column).
std::string ExpressaoDaColuna(std::string_view sql, std::string_view nome) {
    bool simples = true;
    NoTopo(sql, [&](size_t i) { simples = simples && !PalavraEm(sql, i, "UNION"); });
    std::string_view lista = Apara(ListaDeColunas(sql));
    if (!simples || lista.size() < 7 || !MesmoNome(lista.substr(0, 6), "SELECT")) return {};
    lista = Apara(lista.substr(6));
    for (std::string_view w : {"DISTINCT", "FIRST", "SKIP", "ALL"})
        if (PalavraEm(lista, 0, w)) return {};
    for (std::string_view item : PorVirgulas(lista)) {
        item = Apara(item);
        const auto espaco = item.find_last_of(" \t\r\n");
        std::string_view expressao = item;
        std::string_view nome_do_item = item.substr(item.find('.') == std::string_view::npos ? 0 : item.find('.') + 1);
        if (espaco != std::string_view::npos) {
            std::string_view antes = Apara(item.substr(0, espaco));
            const auto espaco_as = antes.find_last_of(" \t\r\n");
            if (espaco_as == std::string_view::npos || !MesmoNome(antes.substr(espaco_as + 1), "AS")) continue;
            expressao = Apara(antes.substr(0, espaco_as));
            nome_do_item = item.substr(espaco + 1);
        }
        if (Identificador(nome_do_item) && MesmoNome(nome_do_item, nome)) return std::string(expressao);
    }
    return {};
}

}  // namespace

std::pair<std::string, std::string> SeparaOrdem(std::string_view sql) {
    size_t corte = std::string_view::npos;
    NoTopo(sql, [&](size_t i) {
        if (!PalavraEm(sql, i, "ORDER")) return;
        size_t j = i + 5;
        while (j < sql.size() && std::isspace(static_cast<unsigned char>(sql[j]))) ++j;
        if (PalavraEm(sql, j, "BY")) corte = i;
    });
    if (corte == std::string_view::npos) return {std::string(sql), {}};
    std::string_view resto = sql.substr(corte + 5);
    resto.remove_prefix(resto.find_first_not_of(" \t\r\n"));
    resto.remove_prefix(2);
    return {std::string(sql.substr(0, corte)), std::string(Apara(resto))};
}

ListaPaginada::ListaPaginada(fw::data::ClientDataSet& lista, Executor executor, std::string chave, Relogio relogio)
    : m_lista(lista), m_executor(std::move(executor)), m_chave(std::move(chave)), m_relogio(std::move(relogio)) {
    m_lista.OnWindowWanted = [this](int primeira, int linhas) { Pagina(primeira, linhas); };
    m_lista.OnWindowStep = [this](int passo, int linhas) { Passo(passo, linhas); };
    m_lista.OnWindowSort = [this](const std::string& campo, bool crescente) { Ordena(campo, crescente); };
}

ListaPaginada::~ListaPaginada() {
    m_lista.OnWindowWanted = nullptr;
    m_lista.OnWindowStep = nullptr;
    m_lista.OnWindowSort = nullptr;
}

bool ListaPaginada::Aberta() const { return m_aberta && m_lista.Active() && m_lista.Window().has_value(); }

const fw::data::FieldDef* ListaPaginada::Campo(std::string_view nome) {
    const std::string_view lista = ListaDeColunas(m_consulta);
    if (m_campos.empty() || m_campos_de != lista) {
        m_campos = Consulta(m_executor(), "SELECT FIRST 0 * FROM (" + m_consulta + ") TV_L", m_params).fields;
        m_campos_de = lista;
    }
    const auto it = std::find_if(m_campos.begin(), m_campos.end(),
                                 [&](const fw::data::FieldDef& f) { return MesmoNome(f.name, nome); });
    return it == m_campos.end() ? nullptr : &*it;
}

std::vector<std::pair<std::string, bool>> ListaPaginada::OrdemPropria() {
    std::vector<std::pair<std::string, bool>> termos;
    for (std::string_view parte : PorVirgulas(m_ordem_propria)) {
        parte = Apara(parte);
        bool crescente = true;
        const auto espaco = parte.find_last_of(" \t\r\n");
        if (espaco != std::string_view::npos) {
            const std::string_view direcao = parte.substr(espaco + 1);
            if (!MesmoNome(direcao, "ASC") && !MesmoNome(direcao, "DESC")) return {};
            crescente = MesmoNome(direcao, "ASC");
            parte = Apara(parte.substr(0, espaco));
        }
        // A column, maybe of a table of the statement, that names one column
        // of the result and no other's origin (U.NOME beside M.NOME AS MEDICO
        // might be either).
        const auto ponto = parte.find('.');
        const std::string_view nome = ponto == std::string_view::npos ? parte : parte.substr(ponto + 1);
        if (!Identificador(nome) || (ponto != std::string_view::npos && !Identificador(parte.substr(0, ponto)))) return {};
        if (!Campo(nome)) return {};
        for (const fw::data::FieldDef& f : m_campos)
            if (!MesmoNome(f.name, nome) && MesmoNome(f.origin_field, nome)) return {};
        termos.emplace_back(std::string(nome), crescente);
    }
    return termos;
}

void ListaPaginada::PreparaOrdem() {
    m_base = m_consulta;
    m_marcos.clear();
    m_vista.reset();
    m_leitura = Leitura::Ordenada;
    m_indice_de_volta = false;
    m_ordem_do_prefixo = false;
    m_ordenacao = {};
    std::vector<std::pair<std::string, bool>> nomes;
    if (m_ordem) {
        nomes.push_back(*m_ordem);
    } else if (!m_ordem_propria.empty() && (nomes = OrdemPropria()).empty()) {
        m_leitura = Leitura::Propria;
        return;
    }
    m_ordem_do_prefixo = nomes.size() == 1 && !m_prefixo.campo.empty() && MesmoNome(nomes.front().first, m_prefixo.campo);
    std::vector<TermoOrdem> termos;
    for (const auto& [nome, crescente] : nomes) {
        const fw::data::FieldDef* f = Campo(nome);
        termos.push_back({Coluna(f ? f->name : nome), f, crescente});
    }
    const fw::data::FieldDef* chave = Campo(m_chave);
    m_ordenacao = MontaOrdem(termos, {Coluna(chave ? chave->name : m_chave), chave, true});
    if (m_ordenacao.calculada && !m_ordenacao.texto.empty()) OrdemNaConsulta(nomes);
}

void ListaPaginada::OrdemNaConsulta(const std::vector<std::pair<std::string, bool>>& nomes) {
    m_ordenacao.texto.clear();
    std::vector<TermoOrdem> termos;
    for (const auto& [nome, crescente] : nomes) {
        std::string expressao = ExpressaoDaColuna(m_consulta, nome);
        if (expressao.empty()) return;
        termos.push_back({std::move(expressao), Campo(nome), crescente});
    }
    const std::string chave = ExpressaoDaColuna(m_consulta, m_chave);
    if (chave.empty()) return;
    const OrdemLista na_consulta = MontaOrdem(termos, {chave, Campo(m_chave), true});
    if (na_consulta.texto.empty()) return;
    const size_t de = ListaDeColunas(m_consulta).size();
    m_base = m_consulta.substr(0, de) + ", " + na_consulta.texto + " AS " + std::string(kTextoDeOrdem) + " " +
             m_consulta.substr(de);
    m_ordenacao.texto = Coluna(kTextoDeOrdem);
}

void ListaPaginada::PreparaPrefixo() {
    m_filtro_prefixo.clear();
    m_conta_sem_prefixo = false;
    const fw::data::FieldDef* campo = m_prefixo.texto.empty() ? nullptr : Campo(m_prefixo.campo);
    const fw::data::FieldDef* chave = Campo(m_chave);
    if (!campo || !chave || (campo->type != fw::data::FieldType::String && campo->type != fw::data::FieldType::FixedChar))
        return;
    const OrdemLista o = MontaOrdem({{Coluna(campo->name), campo, true}}, {Coluna(chave->name), chave, true});
    if (o.texto.empty()) return;
    // Asked only where an index answers it: elsewhere it is one more test per row.
    const std::string sem = Plano("SELECT COUNT(*) FROM " + Filtrado());
    m_filtro_prefixo = o.texto + " STARTING WITH :" + std::string(kPrefixo);
    if (Plano("SELECT COUNT(*) FROM " + Filtrado()) == sem) {
        m_filtro_prefixo.clear();
        return;
    }
    // It keeps the rows the search's own condition keeps: where that
    // condition has an index of its own, the count asks it alone rather than
    // two indexes at once (a count at every page move, to stay exact).
    m_conta_sem_prefixo = sem.find(" INDEX (") != std::string::npos && sem.find("NATURAL") == std::string::npos;
}

std::string ListaPaginada::Plano(const std::string& sql) {
    // A plan follows the statement's text, not its parameters. Asked at each
    // search, each question could be a prepare (half of them of statements
    // the search never runs, which also pushed others out of the
    // attachment's cache of prepared statements).
    if (const auto it = m_planos.find(sql); it != m_planos.end()) return it->second;
    fw::data::DataProvider* provedor = m_executor().Provider();
    std::string plano = provedor ? provedor->GetPlan(sql) : std::string();
    if (m_planos.size() >= kPlanos) m_planos.clear();
    return m_planos.emplace(sql, std::move(plano)).first->second;
}

bool ListaPaginada::AndaPeloIndice(const std::string& sql) {
    const std::string plano = Plano(sql);
    // The main query's plan is the last line; its rows come in the order
    // asked when it navigates an index and sorts nothing.
    const size_t linha = plano.rfind("PLAN ");
    if (linha == std::string::npos) return false;
    const std::string_view principal = std::string_view(plano).substr(linha);
    return principal.find(" ORDER ") != std::string_view::npos && principal.find("SORT") == std::string_view::npos;
}

std::string ListaPaginada::IndiceDaOrdem(const fw::data::FieldDef& campo, bool crescente) {
    const fw::data::FieldDef* chave = Campo(m_chave);
    if (!chave || campo.origin_table.empty() || campo.origin_table != chave->origin_table) return {};
    const OrdemLista o = MontaOrdem({{campo.origin_field, &campo, true}}, {chave->origin_field, chave, true});
    if (o.texto.empty()) return {};
    // Identifiers of 31 characters at most, as every server takes them.
    std::string nome = "IX_" + campo.origin_table.substr(0, 12) + (crescente ? "_O_" : "_OD_") +
                       (o.pela_chave ? std::string("CHAVE") : campo.origin_field);
    nome.resize(std::min<size_t>(nome.size(), 31));
    return std::string("CREATE ") + (crescente ? "" : "DESCENDING ") + "INDEX " + nome + " ON " + campo.origin_table +
           (o.pela_chave ? " (" + o.texto + ")" : " COMPUTED BY (" + o.texto + ")");
}

std::vector<std::string> ListaPaginada::IndicesEmFalta(const std::vector<std::string>& campos) {
    std::vector<std::string> r;
    if (!m_aberta) return r;
    std::vector<std::string> nomes = campos;
    nomes.push_back(m_chave);
    const fw::data::FieldDef* chave = Campo(m_chave);
    for (const std::string& nome : nomes) {
        const fw::data::FieldDef* f = Campo(nome);
        if (!f || !chave) continue;
        const OrdemLista o = MontaOrdem({{Coluna(f->name), f, true}}, {Coluna(chave->name), chave, true});
        if (o.texto.empty()) continue;
        for (bool crescente : {true, false}) {
            const std::string indice = IndiceDaOrdem(*f, crescente);
            if (indice.empty() || std::find(r.begin(), r.end(), indice) != r.end()) continue;
            const std::string le = "SELECT TV_L.* FROM (" + m_consulta + ") TV_L ORDER BY " + o.texto +
                                   (crescente ? "" : " DESC") + " ROWS 1 TO 2";
            if (!AndaPeloIndice(le)) r.push_back(indice);
        }
    }
    return r;
}

void ListaPaginada::EscolheLeitura() {
    m_ordena = false;
    if (m_leitura == Leitura::Propria || m_ordenacao.texto.empty()) return;
    m_leitura = Leitura::PeloTexto;
    // Many rows in the key's order or another walk the index when the
    // database has it, and so do the rows of a search by the start of the
    // column they are in the order of: the index reads those rows alone.
    const bool faixa = m_ordem_do_prefixo && !m_filtro_prefixo.empty();
    if ((m_ordenacao.pela_chave || m_total > kPoucasLinhas || faixa) &&
        AndaPeloIndice(ComandoDoTrecho(true, false, false))) {
        m_indice_de_volta = AndaPeloIndice(ComandoDoTrecho(false, false, false));
        return;
    }
    if (m_total > kPoucasLinhas) {
        // A database made before the index: the log says which would read them.
        const fw::data::FieldDef* f = Campo(m_ordem ? m_ordem->first : m_chave);
        const std::string indice = f ? IndiceDaOrdem(*f, m_ordem ? m_ordem->second : m_ordenacao.crescente) : "";
        if (!indice.empty()) spdlog::warn("lista de {} linhas ordenada sem índice; falta: {}", m_total, indice);
    }
    // The database sorts the rows found after those shown, either way.
    m_ordena = true;
    m_indice_de_volta = true;
}

std::string ListaPaginada::Filtrado(const std::string& condicao) const {
    std::string onde = m_filtro_prefixo;
    if (!condicao.empty()) onde += (onde.empty() ? "" : " AND ") + condicao;
    return "(" + m_base + ") TV_L" + (onde.empty() ? "" : " WHERE " + onde);
}

fw::data::Params ListaPaginada::ParametrosBase() const {
    fw::data::Params p = m_params;
    if (!m_filtro_prefixo.empty()) p.Set(kPrefixo, Value("\x02" + m_prefixo.texto));
    return p;
}

std::string ListaPaginada::Comando(bool paginado) {
    // Read whole, the rows are sorted: along the index each would be read apart.
    const std::string ordem = m_leitura == Leitura::PeloTexto
                                  ? OrdemDoTexto(true) + (m_ordenacao.crescente ? "" : " DESC")
                                  : m_ordenacao.termos;
    std::string sql = m_leitura == Leitura::Propria ? m_base + " ORDER BY " + m_ordem_propria
                                                    : "SELECT * FROM " + Filtrado() + " ORDER BY " + ordem;
    if (paginado) sql += " ROWS :" + std::string(kDe) + " TO :" + std::string(kAte);
    return sql;
}

std::string ListaPaginada::ComandoDoTrecho(bool frente, bool com_marco, bool inclusive) const {
    const bool sobe = frente == m_ordenacao.crescente;
    const std::string& texto = m_ordenacao.texto;
    std::string condicao;
    if (com_marco)
        condicao = texto + (sobe ? (inclusive ? " >= :" : " > :") : (inclusive ? " <= :" : " < :")) + std::string(kMarco);
    // Computed inside the statement, the text is among its columns already.
    const std::string colunas = m_base == m_consulta ? "TV_L.*, " + texto + " AS " + std::string(kTextoDeOrdem) : "TV_L.*";
    return "SELECT " + colunas + " FROM " + Filtrado(condicao) + " ORDER BY " + OrdemDoTexto(m_ordena) +
           (sobe ? "" : " DESC") + " ROWS :" + std::string(kDe) + " TO :" + std::string(kAte);
}

std::string ListaPaginada::OrdemDoTexto(bool ordena) const {
    // Sorted, the text is no longer its index's expression (which would walk
    // every row of the table to find the few the search keeps); joined to
    // nothing it keeps its collation. The key alone is a number.
    return ordena && !m_ordenacao.pela_chave ? m_ordenacao.texto + " || ''" : m_ordenacao.texto;
}

std::shared_ptr<const ListaPaginada::Relacoes> ListaPaginada::RelacoesDoBanco() {
    auto le = [this] {
        auto r = std::make_shared<Relacoes>();
        Consulta(m_executor(), kRelacoes, {}, [&](fw::data::ClientDataSet& d) {
            for (; !d.Eof(); d.Next()) {
                const std::string tipo = d.Fields(0).AsString(), nome = d.Fields(1).AsString(),
                                  outra = d.Fields(2).AsString();
                if (tipo == "R") r->relacoes.insert(nome);
                else if (tipo == "V") r->bases.emplace(nome, outra);
                else if (tipo == "C") r->mestres.emplace(outra, nome);
                else if (tipo == "T") r->com_gatilhos.push_back(nome);
                else if (tipo == "P") r->procedimentos.insert(nome);
            }
        });
        return std::shared_ptr<const Relacoes>(std::move(r));
    };
    const fw::data::DataProvider* provedor = m_executor().Provider();
    const std::string banco = provedor ? provedor->Database() : std::string();
    if (banco.empty()) return m_relacoes ? m_relacoes : le();
    // Process-wide: every session's lists read the same few databases.
    struct Lidas {
        std::shared_ptr<const Relacoes> relacoes;
        std::chrono::steady_clock::time_point quando;
    };
    static std::mutex mutex;
    static std::map<std::string, Lidas> por_banco;
    const auto agora = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(mutex);
        if (const auto it = por_banco.find(banco); it != por_banco.end() && agora - it->second.quando < kRelacoesValidas)
            return it->second.relacoes;
    }
    auto lidas = le();
    std::lock_guard lock(mutex);
    por_banco[banco] = {lidas, agora};
    return lidas;
}

std::vector<std::string> ListaPaginada::TabelasDe(const std::string& sql) {
    using fw::data::kAnyTable;
    try {
        m_relacoes = RelacoesDoBanco();
    } catch (const std::exception& e) {
        // Not told: every write the program commits counts again.
        spdlog::warn("lista: relações do banco não lidas ({}); conta de novo a cada gravação",
                     fw::data::fb::ErrorText(e));
        return {kAnyTable};
    }
    const Relacoes& r = *m_relacoes;
    std::set<std::string> tabelas;
    std::vector<std::string> novas;
    for (std::string& nome : fw::data::fb::NamesIn(sql)) {
        if (r.procedimentos.count(nome)) return {kAnyTable};
        if (r.relacoes.count(nome) && tabelas.insert(nome).second) novas.push_back(std::move(nome));
    }
    while (!novas.empty()) {
        const std::string t = std::move(novas.back());
        novas.pop_back();
        for (const auto* m : {&r.bases, &r.mestres})
            for (auto [it, fim] = m->equal_range(t); it != fim; ++it)
                if (tabelas.insert(it->second).second) novas.push_back(it->second);
    }
    tabelas.insert(r.com_gatilhos.begin(), r.com_gatilhos.end());
    return {tabelas.begin(), tabelas.end()};
}

int ListaPaginada::Conta() {
    const uint64_t escritas = fw::data::TableChanges::Of(m_tabelas);
    const auto quando = m_relogio();
    const std::string sql =
        m_conta_sem_prefixo ? "SELECT COUNT(*) FROM (" + m_base + ") TV_L" : "SELECT COUNT(*) FROM " + Filtrado();
    const fw::data::Params params = m_conta_sem_prefixo ? m_params : ParametrosBase();
    // Another session's count of the same search since the last write serves as well.
    const fw::data::DataProvider* provedor = m_executor().Provider();
    const std::string banco = provedor && provedor->ReadsOnlyCommitted() ? provedor->Database() : std::string();
    if (!banco.empty())
        if (const auto c = ContagensCompartilhadas::Le(banco, sql, params, escritas, quando - kContagemAlheiaValida)) {
            m_escritas = c->escritas;
            m_contada = c->quando;
            return c->total;
        }
    int total = 0;
    Consulta(m_executor(), sql, params,
             [&](fw::data::ClientDataSet& r) { total = r.IsEmpty() ? 0 : int(r.Fields(0).AsInteger()); });
    m_escritas = escritas;
    m_contada = quando;
    if (!banco.empty()) ContagensCompartilhadas::Guarda(banco, sql, params, {total, escritas, quando});
    return total;
}

bool ListaPaginada::Reconta() {
    const bool escritas = fw::data::TableChanges::Of(m_tabelas) != m_escritas;
    if (!escritas && m_relogio() - m_contada < kContagemValida) return false;
    const int total = Conta();
    // Counted for its age alone and the same: the places stand.
    if (total == m_total && !escritas) return true;
    m_total = total;
    m_marcos.clear();
    if (m_vista) m_vista->lugar_certo = false;
    return true;
}

int ListaPaginada::ContaAlem(const Value& texto, bool depois) {
    fw::data::Params p = ParametrosBase();
    p.Set(kMarco, texto);
    const bool abaixo = m_ordenacao.crescente != depois;
    int n = 0;
    Consulta(m_executor(),
             "SELECT COUNT(*) FROM " + Filtrado(m_ordenacao.texto + (abaixo ? " < :" : " > :") + std::string(kMarco)), p,
             [&](fw::data::ClientDataSet& r) { n = r.IsEmpty() ? 0 : int(r.Fields(0).AsInteger()); });
    return n;
}

int ListaPaginada::LugarContado(const DataPacket& p, int estimada) {
    const int coluna = IndiceDe(p, kTextoDeOrdem);
    if (coluna < 0 || p.rows.empty()) return std::max(estimada, 0);
    const int linhas = int(p.rows.size());
    // From the end by the count just taken: the rows walked are the fewer.
    if (2 * estimada + linhas > m_total)
        return std::max(m_total - ContaAlem(p.rows.back()[size_t(coluna)], true) - linhas, 0);
    return ContaAlem(p.rows.front()[size_t(coluna)], false);
}

DataPacket ListaPaginada::Le(int& primeira, int linhas, const Marco* ancora, int passo) {
    if (m_leitura == Leitura::PeloTexto) return LePeloTexto(primeira, linhas, ancora, passo);
    fw::data::Params p = ParametrosBase();
    p.Set(kDe, Value(int64_t{primeira} + 1));
    p.Set(kAte, Value(int64_t{primeira} + linhas));
    return Consulta(m_executor(), Comando(true), p);
}

DataPacket ListaPaginada::Trecho(bool frente, const Value* texto, bool inclusive, int pulo, int linhas) {
    fw::data::Params p = ParametrosBase();
    if (texto) p.Set(kMarco, *texto);
    p.Set(kDe, Value(int64_t{pulo} + 1));
    p.Set(kAte, Value(int64_t{pulo} + linhas));
    DataPacket r = Consulta(m_executor(), ComandoDoTrecho(frente, texto != nullptr, inclusive), p);
    if (!frente) std::reverse(r.rows.begin(), r.rows.end());
    return r;
}

DataPacket ListaPaginada::LePeloTexto(int& primeira, int linhas, const Marco* ancora, int passo) {
    DataPacket p;
    m_lugar_incerto = false;
    if (ancora && (ancora->posicao == primeira || m_indice_de_volta))
        p = LeEmVolta(primeira, linhas, *ancora);
    else if (!LeDaVista(primeira, linhas, passo, p))
        p = LeDoMaisPerto(primeira, linhas);
    GuardaMarcos(p, primeira);
    return p;
}

bool ListaPaginada::LeDaVista(int& primeira, int linhas, int passo, DataPacket& p) {
    if (!m_vista || m_vista->linhas == 0) return false;
    const PaginaLida& v = *m_vista;
    // A page jumped to is read from the rows in view only when it is theirs
    // or its place next to them is known; the first page is the list's start.
    if (passo == 0 && (primeira == 0 || !v.lugar_certo) && primeira != v.primeira) return false;
    const bool seguinte = passo > 0 || (passo == 0 && primeira == v.primeira + v.linhas);
    const bool anterior = passo < 0 || (passo == 0 && primeira + linhas == v.primeira);
    // One row more than the page tells whether any follow it.
    auto segue = [&] {
        const bool mais = int(p.rows.size()) > linhas;
        if (mais) p.rows.pop_back();
        return mais;
    };
    if (seguinte) {
        p = Trecho(true, &v.ultimo, false, 0, linhas + 1);
        const bool depois = segue();
        if (!p.rows.empty()) primeira = LugarLido(p, v.primeira + v.linhas, v.lugar_certo, true, depois);
        // The end is the last page a new search shows, unless it would pass
        // over rows after those seen.
        const int ultima = std::max(m_total - 1, 0) / linhas * linhas;
        if (p.rows.empty() || (!depois && primeira > ultima)) {
            primeira = ultima;
            return false;
        }
    } else if (anterior) {
        if (!m_indice_de_volta) {
            // Read forward up to those rows, from wherever they now are: the
            // first page holds only the rows before them.
            const int antes = v.lugar_certo ? v.primeira : ContaAlem(v.primeiro, false);
            primeira = std::max(antes - linhas, 0);
            if (antes >= linhas) return false;
            p = Trecho(true, nullptr, false, 0, antes > 0 ? antes : linhas);
            return true;
        }
        // The rows before those in view, and one more: none, the list starts there.
        p = Trecho(false, &v.primeiro, false, 0, linhas + 1);
        if (int(p.rows.size()) > linhas) {
            p.rows.erase(p.rows.begin());
            primeira = LugarLido(p, v.primeira - linhas, v.lugar_certo, true, true);
        } else {
            // The first page: the rows before those in view, fewer than a page
            // (the rows in view themselves when none came before).
            if (p.rows.empty()) p = Trecho(true, nullptr, false, 0, linhas);
            primeira = 0;
        }
    } else if (primeira == v.primeira) {
        // The same rows again (one of them changed), from the first of them.
        p = Trecho(true, &v.primeiro, true, 0, linhas + 1);
        const bool depois = segue();
        const bool antes = v.primeira > 0 && (v.lugar_certo || !Trecho(false, &v.primeiro, false, 0, 1).rows.empty());
        primeira = LugarLido(p, v.primeira, v.lugar_certo, antes, depois);
    } else {
        return false;
    }
    return true;
}

int ListaPaginada::LugarLido(const DataPacket& p, int estimada, bool certa, bool antes, bool depois) {
    const int n = int(p.rows.size());
    // The list's start or its end (by the count just taken) is a known place.
    if (!antes) return 0;
    if (!depois) return std::max(m_total - n, 1);
    if (certa && estimada >= 1 && estimada + n < m_total) return estimada;
    // Rows others added or deleted before these moved them by an unknown
    // number: counted once, the pages read from these rows on know theirs.
    // A move that counted all the rows counts no more of them unless few lie
    // on the shorter side: the page stays near its old place, inside the
    // pager's pages, without a range, and the next move places it.
    const int ultima = std::max((m_total + m_linhas - 1) / m_linhas - 1, 0);
    const int ate = (ultima - 1) * m_linhas;
    if (!m_recontada || std::min(estimada, m_total - estimada) <= kPoucasLinhas || ate < 1)
        return LugarContado(p, estimada);
    m_lugar_incerto = true;
    return std::clamp(estimada, 1, ate);
}

DataPacket ListaPaginada::LeEmVolta(int primeira, int linhas, const Marco& marco) {
    const int antes = marco.posicao - primeira;
    DataPacket p = Trecho(true, &marco.texto, true, 0, linhas - antes);
    if (antes > 0) {
        DataPacket a = Trecho(false, &marco.texto, false, 0, antes);
        p.rows.insert(p.rows.begin(), std::make_move_iterator(a.rows.begin()), std::make_move_iterator(a.rows.end()));
    }
    return p;
}

DataPacket ListaPaginada::LeDoMaisPerto(int primeira, int linhas) {
    // The way that walks the fewest rows: from the start, from the end, or
    // from a row whose place is known, forward or backward.
    enum class De { Inicio, Fim, Antes, Depois, Dentro };
    De de = De::Inicio;
    const Marco* marco = nullptr;
    long custo = long(primeira) + linhas;
    auto considera = [&](long c, De d, const Marco* m) {
        if (c < custo) custo = c, de = d, marco = m;
    };
    if (m_indice_de_volta && primeira < m_total) considera(std::max<long>(m_total - primeira, linhas), De::Fim, nullptr);
    for (const Marco& m : m_marcos) {
        if (m.posicao < primeira) considera(long(primeira) - m.posicao - 1 + linhas, De::Antes, &m);
        else if (m.posicao >= primeira + linhas) {
            if (m_indice_de_volta) considera(long(m.posicao) - primeira, De::Depois, &m);
        } else if (m.posicao == primeira || m_indice_de_volta) {
            considera(linhas, De::Dentro, &m);
        }
    }
    switch (de) {
        case De::Inicio:
            return Trecho(true, nullptr, false, primeira, linhas);
        case De::Fim: {
            const int fim = std::min(primeira + linhas, m_total);
            return Trecho(false, nullptr, false, m_total - fim, fim - primeira);
        }
        case De::Antes:
            return Trecho(true, &marco->texto, false, primeira - marco->posicao - 1, linhas);
        case De::Depois:
            return Trecho(false, &marco->texto, false, marco->posicao - primeira - linhas, linhas);
        case De::Dentro:
            return LeEmVolta(primeira, linhas, *marco);
    }
    return {};
}

void ListaPaginada::Marca(int posicao, Value texto) {
    std::erase_if(m_marcos, [&](const Marco& m) { return m.posicao == posicao; });
    m_marcos.push_back({posicao, std::move(texto)});
    if (m_marcos.size() > kMarcos) m_marcos.erase(m_marcos.begin());
}

void ListaPaginada::GuardaMarcos(DataPacket& p, int primeira) {
    const int coluna = IndiceDe(p, kTextoDeOrdem);
    m_lido = {primeira, 0, {}, {}, 0, !m_lugar_incerto};
    if (coluna >= 0 && !p.rows.empty()) {
        m_lido = {primeira, int(p.rows.size()), p.rows.front()[size_t(coluna)], p.rows.back()[size_t(coluna)], 0,
                  !m_lugar_incerto};
        if (!m_lugar_incerto) {
            Marca(primeira, m_lido.primeiro);
            Marca(primeira + m_lido.linhas - 1, m_lido.ultimo);
        }
    }
    TiraTextoDeOrdem(p);
}

void ListaPaginada::TiraTextoDeOrdem(DataPacket& p) {
    const int coluna = IndiceDe(p, kTextoDeOrdem);
    if (coluna < 0) return;
    p.fields.erase(p.fields.begin() + coluna);
    for (fw::data::Row& r : p.rows) r.erase(r.begin() + coluna);
}

void ListaPaginada::Abre(const std::string& sql, fw::data::Params params, int linhas, const std::string& ordem,
                         PrefixoPesquisa prefixo, int linha) {
    m_aberta = false;
    if (!ordem.empty()) m_ordem = std::make_pair(ordem, true);
    std::tie(m_consulta, m_ordem_propria) = SeparaOrdem(sql);
    m_base = m_consulta;
    m_params = std::move(params);
    m_prefixo = std::move(prefixo);
    m_linhas = std::max(1, linhas);
    m_tabelas = TabelasDe(m_consulta);
    PreparaPrefixo();
    PreparaOrdem();
    // An order of texts is counted first: a search of a few rows is sorted
    // at once, where the index would read the rows its condition leaves out;
    // so is one opened past its first page, whose place the count bounds.
    // Otherwise the first page comes before the count, and a search that
    // fits in it is counted by it.
    const bool conta_antes = (!m_ordenacao.texto.empty() && !m_ordenacao.pela_chave) || linha > 0;
    if (conta_antes) m_total = Conta();
    EscolheLeitura();
    if (linha > 0) {
        m_aberta = true;
        linha = std::min(linha, std::max(m_total - 1, 0));
        Mostra(linha / m_linhas * m_linhas, m_linhas, linha, nullptr, false);
        return;
    }
    int primeira = 0;
    DataPacket p = Le(primeira, m_linhas);
    if (!conta_antes) m_total = int(p.rows.size()) < m_linhas ? int(p.rows.size()) : Conta();
    m_aberta = true;
    Mostra(primeira, std::move(p));
}

void ListaPaginada::Mostra(int primeira, int linhas, int posicao, const Marco* ancora, bool conta, int passo) {
    m_linhas = std::max(1, linhas);
    m_recontada = conta && Reconta();
    auto ultima = [&] { return m_total > 0 ? (m_total - 1) / m_linhas * m_linhas : 0; };
    if (passo == 0) {
        primeira = std::max(primeira, 0);
        if (primeira >= m_total) primeira = ultima();
    }
    DataPacket p = Le(primeira, m_linhas, ancora, passo);
    if (p.rows.empty() && primeira > 0) {
        // Rows went away since the count: counted again, the last page.
        m_total = Conta();
        primeira = std::min(primeira, ultima());
        p = Le(primeira, m_linhas);
    }
    m_recontada = false;
    Mostra(primeira, std::move(p), posicao);
}

void ListaPaginada::Mostra(int primeira, DataPacket p, int posicao) {
    m_total = std::max(m_total, primeira + int(p.rows.size()));
    if (m_leitura == Leitura::PeloTexto && m_lido.primeira == primeira) {
        m_vista = m_lido;
        m_vista->total = m_total;
    } else {
        m_vista.reset();
    }
    const bool exata = !m_vista || m_vista->lugar_certo;
    const int linhas_lidas = int(p.rows.size());
    m_lista.SetData(std::move(p), DataWindow{primeira, m_total, exata});
    if (posicao > primeira && linhas_lidas > 0) m_lista.SetRecNo(std::min(posicao - primeira, linhas_lidas - 1) + 1);
}

int ListaPaginada::Posicao() const {
    if (!m_lista.Active() || m_lista.IsEmpty()) return -1;
    return (m_lista.Window() ? m_lista.Window()->first : 0) + m_lista.RecNo() - 1;
}

void ListaPaginada::Pagina(int primeira, int linhas) {
    if (!Aberta()) return;
    const int atual = Posicao();
    const int n = std::max(1, linhas);
    Mostra(primeira, n, atual >= primeira && atual < primeira + n ? atual : -1);
}

void ListaPaginada::Passo(int passo, int linhas) {
    if (!Aberta()) return;
    const int n = std::max(1, linhas);
    if (m_leitura == Leitura::PeloTexto && m_vista && m_vista->linhas > 0) {
        Mostra(passo > 0 ? m_vista->primeira + m_vista->linhas : m_vista->primeira - n, n, -1, nullptr, true, passo);
        return;
    }
    // Read by row numbers: the page of that number.
    const int primeira = m_lista.Window()->first;
    Pagina(passo > 0 ? primeira + m_lista.RecordCount() : std::max(primeira - n, 0), n);
}

void ListaPaginada::Ordena(const std::string& campo, bool crescente) {
    if (!Aberta()) return;
    const fw::data::Field* f = m_lista.FindField(campo);
    if (!f) return;
    m_ordem = std::make_pair(f->Name(), crescente);
    PreparaOrdem();
    EscolheLeitura();
    Mostra(0, m_linhas, -1);
}

void ListaPaginada::VaiPara(int posicao) {
    if (!Aberta() || m_total == 0) return;
    posicao = std::clamp(posicao, 0, m_total - 1);
    const int primeira = m_lista.Window()->first;
    const int linhas = m_lista.RecordCount();
    if (posicao >= primeira && posicao < primeira + linhas) {
        m_lista.SetRecNo(posicao - primeira + 1);
        return;
    }
    if (m_vista && linhas > 0 && (posicao == primeira - 1 || posicao == primeira + linhas)) {
        // The row next to those shown: the page before or after them, read
        // from them (rows added or deleted since may have moved the places).
        const bool antes = posicao < primeira;
        const Value vizinha = m_lista.ValueAt(antes ? 1 : linhas, m_lista.FieldByName(m_chave).Index());
        Passo(antes ? -1 : 1, m_linhas);
        // The page may hold that row still (the list's end, its last page).
        const bool tem = m_lista.Locate(m_chave, vizinha);
        if (antes) tem ? m_lista.Prior() : m_lista.Last();
        else tem ? m_lista.Next() : m_lista.First();
        return;
    }
    Mostra(posicao / m_linhas * m_linhas, m_linhas, posicao);
}

bool ListaPaginada::Listada(const Value& chave) {
    if (!Aberta()) return false;
    if (m_lista.Locate(m_chave, chave)) return true;
    fw::data::Params p = ParametrosBase();
    p.Set(kChave, chave);
    bool listada = false;
    Consulta(m_executor(), "SELECT COUNT(*) FROM " + Filtrado(Coluna(m_chave) + " = :" + std::string(kChave)), p,
             [&](fw::data::ClientDataSet& r) { listada = !r.IsEmpty() && r.Fields(0).AsInteger() > 0; });
    return listada;
}

int ListaPaginada::PosicaoDa(const Value& chave, Value* texto_da_linha) {
    fw::data::Params p = ParametrosBase();
    p.Set(kChave, chave);
    const std::string da_chave = Coluna(m_chave) + " = :" + std::string(kChave);
    int posicao = -1;
    if (!m_ordenacao.texto.empty()) {  // (a computed text's only along its index)
        // The rows before it are those below its order's text: counted along
        // the index, or read once without it; the row's text marks its place.
        bool listada = false;
        Value texto;
        Consulta(m_executor(), "SELECT " + m_ordenacao.texto + " FROM " + Filtrado(da_chave), p,
                 [&](fw::data::ClientDataSet& r) {
                     listada = !r.IsEmpty();
                     if (listada) texto = r.Fields(0).Value();
                 });
        if (!listada) return -1;
        posicao = ContaAlem(texto, false);
        if (texto_da_linha) *texto_da_linha = texto;
        Marca(posicao, std::move(texto));
    } else if (!Listada(chave)) {
        return -1;
    } else if (m_leitura == Leitura::Propria) {
        // The statement's own order names its own tables: only the whole
        // result tells where a row falls in it.
        const DataPacket todas = Tudo();
        const int coluna = IndiceDe(todas, m_chave);
        if (coluna < 0) return -1;
        const auto it = std::find_if(todas.rows.begin(), todas.rows.end(),
                                     [&](const fw::data::Row& r) { return r[size_t(coluna)] == chave; });
        if (it == todas.rows.end()) return -1;
        m_total = std::max(m_total, int(todas.rows.size()));
        return int(it - todas.rows.begin());
    } else {
        // Numbered by the database in the list's order: one number comes back.
        Consulta(m_executor(),
                 "SELECT TV_N.TV_LINHA FROM (SELECT " + Coluna(m_chave) + " AS TV_CHAVE, ROW_NUMBER() OVER (ORDER BY " +
                     m_ordenacao.termos + ") AS TV_LINHA FROM " + Filtrado() + ") TV_N WHERE TV_N.TV_CHAVE = :" +
                     std::string(kChave),
                 p, [&](fw::data::ClientDataSet& r) {
                     if (!r.IsEmpty()) posicao = int(r.Fields(0).AsInteger()) - 1;
                 });
    }
    if (posicao >= m_total) m_total = posicao + 1;
    return posicao;
}

bool ListaPaginada::Localiza(const Value& chave) {
    if (!Aberta()) return false;
    if (m_lista.Locate(m_chave, chave)) return true;
    // A row the search leaves out (a record saved outside its criteria) is
    // told by its key alone; a listed one is on another page.
    Value texto;
    const int posicao = PosicaoDa(chave, &texto);
    if (posicao < 0) return false;
    if (m_leitura == Leitura::PeloTexto && !texto.IsNull()) {
        // Its page read around it: the places of the page in view may have
        // moved since it was read (rows other sessions added or deleted).
        const Marco ancora{posicao, std::move(texto)};
        Mostra(posicao / m_linhas * m_linhas, m_linhas, posicao, &ancora);
    } else {
        VaiPara(posicao);
    }
    return m_lista.Locate(m_chave, chave);
}

void ListaPaginada::Atualiza() {
    if (!Aberta()) return;
    Mostra(m_lista.Window()->first, m_linhas, m_lista.Window()->first + std::max(m_lista.RecNo() - 1, 0), nullptr, false);
}

void ListaPaginada::Primeiro() { VaiPara(0); }
void ListaPaginada::Anterior() { VaiPara(std::max(Posicao() - 1, 0)); }
void ListaPaginada::Proximo() { VaiPara(Posicao() + 1); }
void ListaPaginada::Ultimo() { VaiPara(m_total - 1); }

Value ListaPaginada::Valor(int linha, std::string_view campo) {
    if (!Aberta()) return {};
    const int primeira = m_lista.Window()->first;
    if (linha >= primeira && linha < primeira + m_lista.RecordCount()) {
        const fw::data::Field* f = m_lista.FindField(campo);
        return f ? m_lista.ValueAt(linha - primeira + 1, f->Index()) : Value();
    }
    if (linha < 0) return {};
    int l = linha;
    const DataPacket p = Le(l, 1);
    const int coluna = IndiceDe(p, campo);
    return p.rows.empty() || coluna < 0 ? Value() : p.rows.front()[size_t(coluna)];
}

DataPacket ListaPaginada::Tudo() {
    if (!m_aberta) return {};
    DataPacket p = Consulta(m_executor(), Comando(false), ParametrosBase());
    TiraTextoDeOrdem(p);
    return p;
}

}  // namespace tolv
