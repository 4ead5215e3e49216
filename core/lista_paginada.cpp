#include "core/lista_paginada.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "core/consulta_runner.h"

namespace tolv {

using fw::data::DataPacket;
using fw::data::DataWindow;
using fw::data::Value;

namespace {

constexpr std::string_view kDe = "TV_LINHA_DE";
constexpr std::string_view kAte = "TV_LINHA_ATE";
constexpr std::string_view kChave = "TV_CHAVE";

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

}  // namespace

std::string OrdemDeTexto(const std::string& expressao, const fw::data::FieldDef& campo) {
    if (campo.type != fw::data::FieldType::String && campo.type != fw::data::FieldType::FixedChar) return expressao;
    if (!campo.origin_table.empty()) return expressao + " COLLATE WIN_PTBR";
    // An expression's text may come in the connection's UTF8, which WIN_PTBR
    // does not collate: compared in Unicode, where every WIN1252 text fits.
    const int tamanho = campo.size > 0 ? campo.size : 8191;
    return "CAST(" + expressao + " AS VARCHAR(" + std::to_string(tamanho) +
           ") CHARACTER SET UTF8) COLLATE UNICODE_CI_AI";
}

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

ListaPaginada::ListaPaginada(fw::data::ClientDataSet& lista, Executor executor, std::string chave)
    : m_lista(lista), m_executor(std::move(executor)), m_chave(std::move(chave)) {
    m_lista.OnWindowWanted = [this](int primeira, int linhas) { Pagina(primeira, linhas); };
    m_lista.OnWindowSort = [this](const std::string& campo, bool crescente) { Ordena(campo, crescente); };
}

ListaPaginada::~ListaPaginada() {
    m_lista.OnWindowWanted = nullptr;
    m_lista.OnWindowSort = nullptr;
}

bool ListaPaginada::Aberta() const { return m_aberta && m_lista.Active() && m_lista.Window().has_value(); }

const fw::data::FieldDef* ListaPaginada::Campo(std::string_view nome) {
    const std::string_view lista = ListaDeColunas(m_base);
    if (m_campos.empty() || m_campos_de != lista) {
        m_campos = Consulta(m_executor(), "SELECT FIRST 0 * FROM (" + m_base + ") TV_L", m_params).fields;
        m_campos_de = lista;
    }
    const auto it = std::find_if(m_campos.begin(), m_campos.end(),
                                 [&](const fw::data::FieldDef& f) { return MesmoNome(f.name, nome); });
    return it == m_campos.end() ? nullptr : &*it;
}

std::vector<std::pair<std::string, bool>> ListaPaginada::OrdemPropria() {
    std::vector<std::string_view> partes;
    const std::string_view o = m_ordem_propria;
    size_t ini = 0;
    NoTopo(o, [&](size_t i) {
        if (o[i] != ',') return;
        partes.push_back(o.substr(ini, i - ini));
        ini = i + 1;
    });
    partes.push_back(o.substr(ini));
    std::vector<std::pair<std::string, bool>> termos;
    for (std::string_view parte : partes) {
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

std::string ListaPaginada::OrdemDaTabela() {
    std::vector<std::pair<std::string, bool>> termos;
    if (m_ordem) termos.push_back(*m_ordem);
    else if (!m_ordem_propria.empty() && (termos = OrdemPropria()).empty()) return {};
    std::string r;
    bool desempata = false;
    for (const auto& [nome, crescente] : termos) {
        const fw::data::FieldDef* f = Campo(nome);
        const std::string termo = f ? OrdemDeTexto(Coluna(nome), *f) : Coluna(nome);
        r += (r.empty() ? "" : ", ") + termo + (crescente ? "" : " DESC");
        // The key as stored tells every row apart; compared as a text it may not.
        desempata = desempata || (MesmoNome(nome, m_chave) && termo == Coluna(nome));
    }
    if (!desempata) r += (r.empty() ? "" : ", ") + Coluna(m_chave);
    return r;
}

std::string ListaPaginada::Comando(bool paginado) {
    const std::string ordem = OrdemDaTabela();
    std::string sql = ordem.empty() ? m_base + " ORDER BY " + m_ordem_propria
                                    : "SELECT * FROM (" + m_base + ") TV_L ORDER BY " + ordem;
    if (paginado) sql += " ROWS :" + std::string(kDe) + " TO :" + std::string(kAte);
    return sql;
}

int ListaPaginada::Conta() {
    int total = 0;
    Consulta(m_executor(), "SELECT COUNT(*) FROM (" + m_base + ") TV_L", m_params,
             [&](fw::data::ClientDataSet& r) { total = r.IsEmpty() ? 0 : int(r.Fields(0).AsInteger()); });
    return total;
}

DataPacket ListaPaginada::Le(int primeira, int linhas) {
    fw::data::Params p = m_params;
    p.Set(kDe, Value(int64_t{primeira} + 1));
    p.Set(kAte, Value(int64_t{primeira} + linhas));
    return Consulta(m_executor(), Comando(true), p);
}

void ListaPaginada::Abre(const std::string& sql, fw::data::Params params, int linhas, const std::string& ordem) {
    m_aberta = false;
    if (!ordem.empty()) m_ordem = std::make_pair(ordem, true);
    std::tie(m_base, m_ordem_propria) = SeparaOrdem(sql);
    m_params = std::move(params);
    m_linhas = std::max(1, linhas);
    // The first page before the count: a search that fits in it is counted
    // by it. Its rows are found by one pass over the table either way (a
    // search's rows are seldom dense in the key's order), so the count, a
    // second pass, is run only when there may be more.
    DataPacket p = Le(0, m_linhas);
    m_total = int(p.rows.size()) < m_linhas ? int(p.rows.size()) : Conta();
    m_aberta = true;
    Mostra(0, std::move(p));
}

void ListaPaginada::Mostra(int primeira, int linhas, int linha) {
    m_linhas = std::max(1, linhas);
    auto ultima = [&] { return m_total > 0 ? (m_total - 1) / m_linhas * m_linhas : 0; };
    primeira = std::max(primeira, 0);
    if (primeira >= m_total) primeira = ultima();
    DataPacket p = Le(primeira, m_linhas);
    if (p.rows.empty() && primeira > 0) {
        // Rows went away since the count: counted again, the last page.
        m_total = Conta();
        primeira = std::min(primeira, ultima());
        p = Le(primeira, m_linhas);
    }
    Mostra(primeira, std::move(p), linha);
}

void ListaPaginada::Mostra(int primeira, DataPacket p, int linha) {
    m_total = std::max(m_total, primeira + int(p.rows.size()));
    const int linhas_lidas = int(p.rows.size());
    m_lista.SetData(std::move(p), DataWindow{primeira, m_total});
    if (linha > 0 && linhas_lidas > 0) m_lista.SetRecNo(std::min(linha, linhas_lidas - 1) + 1);
}

int ListaPaginada::Posicao() const {
    if (!m_lista.Active() || m_lista.IsEmpty()) return -1;
    return (m_lista.Window() ? m_lista.Window()->first : 0) + m_lista.RecNo() - 1;
}

void ListaPaginada::Pagina(int primeira, int linhas) {
    if (!Aberta()) return;
    const int atual = Posicao();
    const int n = std::max(1, linhas);
    Mostra(primeira, n, atual >= primeira && atual < primeira + n ? atual - primeira : 0);
}

void ListaPaginada::Ordena(const std::string& campo, bool crescente) {
    if (!Aberta()) return;
    const fw::data::Field* f = m_lista.FindField(campo);
    if (!f) return;
    m_ordem = std::make_pair(f->Name(), crescente);
    Mostra(0, m_linhas, 0);
}

void ListaPaginada::VaiPara(int posicao) {
    if (!Aberta() || m_total == 0) return;
    posicao = std::clamp(posicao, 0, m_total - 1);
    const int primeira = m_lista.Window()->first;
    if (posicao >= primeira && posicao < primeira + m_lista.RecordCount()) {
        m_lista.SetRecNo(posicao - primeira + 1);
        return;
    }
    Mostra(posicao / m_linhas * m_linhas, m_linhas, posicao % m_linhas);
}

bool ListaPaginada::Listada(const Value& chave) {
    if (!Aberta()) return false;
    if (m_lista.Locate(m_chave, chave)) return true;
    fw::data::Params p = m_params;
    p.Set(kChave, chave);
    bool listada = false;
    Consulta(m_executor(),
             "SELECT COUNT(*) FROM (" + m_base + ") TV_L WHERE " + Coluna(m_chave) + " = :" + std::string(kChave), p,
             [&](fw::data::ClientDataSet& r) { listada = !r.IsEmpty() && r.Fields(0).AsInteger() > 0; });
    return listada;
}

int ListaPaginada::PosicaoDa(const Value& chave) {
    const std::string ordem = OrdemDaTabela();
    if (ordem.empty()) {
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
    }
    // Numbered by the database in the list's order: one number comes back.
    fw::data::Params p = m_params;
    p.Set(kChave, chave);
    int posicao = -1;
    Consulta(m_executor(),
             "SELECT TV_N.TV_LINHA FROM (SELECT " + Coluna(m_chave) + " AS TV_CHAVE, ROW_NUMBER() OVER (ORDER BY " +
                 ordem + ") AS TV_LINHA FROM (" + m_base + ") TV_L) TV_N WHERE TV_N.TV_CHAVE = :" + std::string(kChave),
             p, [&](fw::data::ClientDataSet& r) {
                 if (!r.IsEmpty()) posicao = int(r.Fields(0).AsInteger()) - 1;
             });
    if (posicao >= m_total) m_total = posicao + 1;
    return posicao;
}

bool ListaPaginada::Localiza(const Value& chave) {
    if (!Aberta()) return false;
    if (m_lista.Locate(m_chave, chave)) return true;
    // A row the search leaves out (a record saved outside its criteria) is
    // told by its key alone; a listed one is on another page.
    if (!Listada(chave)) return false;
    const int posicao = PosicaoDa(chave);
    if (posicao < 0) return false;
    VaiPara(posicao);
    return m_lista.Locate(m_chave, chave);
}

void ListaPaginada::Atualiza() {
    if (!Aberta()) return;
    Mostra(m_lista.Window()->first, m_linhas, std::max(m_lista.RecNo() - 1, 0));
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
    const DataPacket p = Le(linha, 1);
    const int coluna = IndiceDe(p, campo);
    return p.rows.empty() || coluna < 0 ? Value() : p.rows.front()[size_t(coluna)];
}

DataPacket ListaPaginada::Tudo() {
    if (!m_aberta) return {};
    return Consulta(m_executor(), Comando(false), m_params);
}

}  // namespace tolv
