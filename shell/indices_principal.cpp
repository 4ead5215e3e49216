/*
 * Compares the indexes a script defines with those a Firebird database holds, and mends the
 * difference. IndicesDoScript splits the script with Comandos and parses each CREATE INDEX;
 * IndicesErrados reads the system tables and judges each expected index through MesmaDefinicao;
 * CorrigeIndices turns each finding into one or two statements. Findings point into the caller's
 * list of expected indexes, so that list must stay alive and unmoved while they are used. Indexes
 * the database has under other names are not touched.
 */
#include "shell/indices_principal.h"

#include <spdlog/spdlog.h>

#include <cctype>
#include <map>
#include <regex>

#include "framework/data/firebird/error_text.h"
#include "framework/util/text.h"

namespace tolv {

namespace fb = fw::data::fb;

namespace {

// Tells where a blank matters: two of these characters side by side would merge into one word. The
// cast is needed because isalnum is undefined for a negative char.
bool Palavra(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

//! The statements of a script, comments taken out, each trimmed.
std::vector<std::string> Comandos(std::string_view script) {
    std::vector<std::string> out;
    std::string atual;
    bool aspas = false;
    for (size_t i = 0; i < script.size(); ++i) {
        const char c = script[i];
        // Inside a literal, semicolons and comment marks are plain text. A doubled quote ends the
        // literal and its second half reopens it, so both are kept.
        if (aspas) {
            atual += c;
            aspas = c != '\'';
        } else if (c == '\'') {
            atual += c;
            aspas = true;
        } else if (script.substr(i, 2) == "/*") {
            const size_t fim = script.find("*/", i + 2);
            // A block comment becomes one blank, so the words on either side stay apart; an
            // unclosed one swallows the rest of the script. The loop's own step moves past the
            // closing mark.
            i = fim == std::string_view::npos ? script.size() : fim + 1;
            atual += ' ';
        } else if (script.substr(i, 2) == "--") {
            const size_t fim = script.find('\n', i);
            i = fim == std::string_view::npos ? script.size() : fim;
            atual += '\n';
        } else if (c == ';') {
            out.push_back(fw::util::TrimBlanks(atual));
            atual.clear();
        } else {
            atual += c;
        }
    }
    // The last statement may lack its semicolon.
    if (const std::string resto = fw::util::TrimBlanks(atual); !resto.empty()) out.push_back(resto);
    return out;
}

//! An expression as the engine compares it: blanks only between words,
//! upper case outside quotes, without parentheses around the whole.
std::string Normalizada(std::string_view e) {
    // For example, "( upper (nome) )" becomes "(UPPER(NOME))" and then "UPPER(NOME)", while a run
    // of blanks between two words shrinks to one.
    std::string out;
    bool aspas = false, branco = false;
    for (const char c : e) {
        if (aspas) {
            out += c;
            aspas = c != '\'';
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            branco = true;
            continue;
        }
        if (branco && !out.empty() && Palavra(out.back()) && Palavra(c)) out += ' ';
        branco = false;
        aspas = c == '\'';
        out += char(std::toupper(static_cast<unsigned char>(c)));
    }
    // "(x)" is x, but "(a) || (b)" is not "a) || (b".
    const auto envolve = [](const std::string& s) {
        // Counts depth outside quotes: if it returns to 0 before the last character, the first and
        // last parentheses are not a pair.
        if (s.size() < 2 || s.front() != '(' || s.back() != ')') return false;
        int nivel = 0;
        bool q = false;
        for (size_t i = 0; i < s.size(); ++i) {
            if (q) {
                q = s[i] != '\'';
            } else if (s[i] == '\'') {
                q = true;
            } else if (s[i] == '(') {
                ++nivel;
            } else if (s[i] == ')' && --nivel == 0 && i + 1 < s.size()) {
                return false;
            }
        }
        return true;
    };
    while (envolve(out)) out = out.substr(1, out.size() - 2);
    return out;
}

struct IndiceDoBanco {
    std::string tabela;
    bool descendente = false, unico = false, inativo = false;
    std::vector<std::string> colunas;
    std::string expressao;
};

// The inativo flag plays no part here; IndicesErrados tests it only once the definition agrees.
// Column order counts: (A, B) is not (B, A).
bool MesmaDefinicao(const IndiceEsperado& e, const IndiceDoBanco& b) {
    if (e.tabela != b.tabela || e.descendente != b.descendente || e.unico != b.unico) return false;
    if (!e.colunas.empty()) return b.expressao.empty() && e.colunas == b.colunas;
    return b.colunas.empty() && Normalizada(e.expressao) == Normalizada(b.expressao);
}

}  // namespace

std::vector<IndiceEsperado> IndicesDoScript(std::string_view script) {
    // Groups: 1 UNIQUE, 2 direction, 3 index, 4 table, 5 the rest. The rest is matched with [\s\S]
    // because a dot does not match a line break.
    static const std::regex kCria(
        R"(^CREATE\s+(UNIQUE\s+)?(?:(ASC|ASCENDING|DESC|DESCENDING)\s+)?INDEX\s+([A-Za-z0-9_$]+)\s+ON\s+([A-Za-z0-9_$]+)\s*([\s\S]*)$)",
        std::regex::icase);
    static const std::regex kComputado(R"(^COMPUTED(?:\s+BY)?\s*([\s\S]*)$)", std::regex::icase);
    static const std::regex kColunas(R"(^\(([\s\S]*)\)$)");
    std::vector<IndiceEsperado> out;
    for (const std::string& comando : Comandos(script)) {
        std::smatch m;
        if (!std::regex_match(comando, m, kCria)) continue;
        IndiceEsperado i;
        i.unico = m[1].matched;
        // ASC and no direction both mean ascending; only DESC and DESCENDING begin with D.
        i.descendente = m[2].matched && std::toupper(static_cast<unsigned char>(m[2].str()[0])) == 'D';
        i.nome = fw::util::AsciiUpper(m[3].str());
        i.tabela = fw::util::AsciiUpper(m[4].str());
        i.comando = comando;
        const std::string resto = m[5].str();
        std::smatch r;
        if (std::regex_match(resto, r, kComputado)) {
            i.expressao = r[1].str();
        } else if (std::regex_match(resto, r, kColunas)) {
            const std::string lista = r[1].str();
            // For "a, b" the first pass takes "A" and sets p to 2; the second finds no comma,
            // takes "B" up to 4 and sets p to 5, which ends the loop.
            for (size_t p = 0; p <= lista.size();) {
                const size_t virgula = std::min(lista.find(',', p), lista.size());
                i.colunas.push_back(fw::util::AsciiUpper(fw::util::TrimBlanks(lista.substr(p, virgula - p))));
                p = virgula + 1;
            }
        } else {
            continue;
        }
        out.push_back(std::move(i));
    }
    return out;
}

std::string IndiceErrado::Descricao() const {
    switch (falta) {
        case Falta::Inativo: return esperado->nome + " (inativo)";
        case Falta::Diferente: return esperado->nome + " (outra definição)";
        case Falta::Ausente: break;
    }
    return esperado->nome;
}

std::vector<IndiceErrado> IndicesErrados(fb::Attachment& att, std::span<const IndiceEsperado> esperados) {
    std::vector<IndiceErrado> out;
    if (esperados.empty()) return out;
    auto tr = att.StartTransaction({.read_only = true});
    std::map<std::string, IndiceDoBanco> banco;
    // Names in the system tables can be padded with blanks, hence TRIM; a null type or flag counts
    // as 0, which reads as ascending, not unique and active.
    for (const auto& r : fb::Query(att, tr,
                                   "SELECT TRIM(RDB$INDEX_NAME), TRIM(RDB$RELATION_NAME), COALESCE(RDB$INDEX_TYPE, 0), "
                                   "COALESCE(RDB$UNIQUE_FLAG, 0), COALESCE(RDB$INDEX_INACTIVE, 0), RDB$EXPRESSION_SOURCE "
                                   "FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")
                            .rows) {
        IndiceDoBanco& i = banco[r[0].AsString()];
        i.tabela = r[1].AsString();
        i.descendente = r[2].AsInteger() == 1;
        i.unico = r[3].AsInteger() == 1;
        i.inativo = r[4].AsInteger() == 1;
        if (!r[5].IsNull()) i.expressao = r[5].AsString();
    }
    // Ordered by position because the column lists are compared in order; segments of system
    // indexes find no entry in banco and are dropped.
    for (const auto& r : fb::Query(att, tr,
                                   "SELECT TRIM(RDB$INDEX_NAME), TRIM(RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS "
                                   "ORDER BY RDB$INDEX_NAME, RDB$FIELD_POSITION")
                            .rows)
        if (const auto it = banco.find(r[0].AsString()); it != banco.end()) it->second.colunas.push_back(r[1].AsString());
    // Definition is checked before activity: an inactive index with another definition is
    // Diferente, so it is rebuilt and not merely activated.
    for (const IndiceEsperado& e : esperados) {
        const auto it = banco.find(e.nome);
        if (it == banco.end()) out.push_back({&e, IndiceErrado::Falta::Ausente});
        else if (!MesmaDefinicao(e, it->second)) out.push_back({&e, IndiceErrado::Falta::Diferente});
        else if (it->second.inativo) out.push_back({&e, IndiceErrado::Falta::Inativo});
    }
    return out;
}

CorrecaoIndices CorrigeIndices(fb::Attachment& att, std::span<const IndiceEsperado> esperados) {
    CorrecaoIndices feito;
    for (const IndiceErrado& i : IndicesErrados(att, esperados)) {
        const IndiceEsperado& e = *i.esperado;
        // Ausente gives the CREATE alone, Inativo the ALTER alone, Diferente the DROP and then the
        // CREATE.
        std::vector<std::string> comandos;
        if (i.falta == IndiceErrado::Falta::Inativo) comandos.push_back("ALTER INDEX " + e.nome + " ACTIVE");
        if (i.falta == IndiceErrado::Falta::Diferente) comandos.push_back("DROP INDEX " + e.nome);
        if (i.falta != IndiceErrado::Falta::Inativo) comandos.push_back(e.comando);
        try {
            // Each committed before the next: the drop frees the name.
            for (const std::string& c : comandos) {
                auto tr = att.StartTransaction();
                fb::Execute(att, tr, c);
                tr.Commit();
            }
            // Counted once per index, after its last commit; feitos and falhas together give the
            // number of findings.
            ++feito.feitos;
            spdlog::info("índice {} {} em {}", e.nome,
                         i.falta == IndiceErrado::Falta::Inativo    ? "ativado"
                         : i.falta == IndiceErrado::Falta::Diferente ? "refeito como db/main_sort_indexes.sql o define"
                                                                     : "criado",
                         e.tabela);
        } catch (const fb::DatabaseError& erro) {
            ++feito.falhas;
            spdlog::error("índice {} em {} não foi {}: {}", e.nome, e.tabela,
                          i.falta == IndiceErrado::Falta::Inativo ? "ativado" : "criado", fb::ErrorText(erro));
        }
    }
    return feito;
}

}  // namespace tolv
