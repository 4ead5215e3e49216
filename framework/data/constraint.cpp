/*
 * Evaluates a condition while parsing it, by recursive descent and without building a tree.
 * SatisfiesConstraint hands a non-blank text to Leitor, whose methods run from the loosest binding
 * to the tightest: Ou, E, Nao, Primario, Operando. They share the read position m_p, which only
 * moves forward, and fetch field values through the callback as they meet the names.
 */
#include "framework/data/constraint.h"

#include <cctype>
#include <optional>
#include <vector>

#include "framework/util/text.h"

namespace fw::data {

namespace {

// Three-valued logic: nullopt is unknown.
using Logico = std::optional<bool>;

class Leitor {
public:
    Leitor(std::string_view texto, const std::function<Value(std::string_view)>& campo) : m_t(texto), m_campo(campo) {}

    Logico Tudo() {
        Logico r = Ou();
        Espacos();
        // The whole text must be used up: "A = 1 B" evaluates the comparison and then fails on B.
        if (m_p != m_t.size()) Falha("texto a mais");
        return r;
    }

private:
    [[noreturn]] void Falha(const char* o_que) const {
        throw std::invalid_argument(std::string("restrição ilegível (") + o_que + "): " + std::string(m_t));
    }
    void Espacos() {
        while (m_p < m_t.size() && std::isspace(static_cast<unsigned char>(m_t[m_p]))) ++m_p;
    }
    //! The next word, if it is `palavra` (any letter case), taken.
    bool Palavra(std::string_view palavra) {
        Espacos();
        if (m_t.size() - m_p < palavra.size()) return false;
        // `palavra` must be given in upper case, since only the text is converted.
        if (util::AsciiUpper(m_t.substr(m_p, palavra.size())) != palavra) return false;
        const size_t fim = m_p + palavra.size();
        // The word must end here, so a name such as ORDEM is not read as OR followed by DEM.
        if (fim < m_t.size() && (std::isalnum(static_cast<unsigned char>(m_t[fim])) || m_t[fim] == '_')) return false;
        m_p = fim;
        return true;
    }
    bool Sinal(std::string_view s) {
        Espacos();
        if (m_t.substr(m_p, s.size()) != s) return false;
        m_p += s.size();
        return true;
    }

    Logico Ou() {
        Logico r = E();
        while (Palavra("OR")) {
            // The right side is read even when the left already decides, because reading is what
            // moves m_p past it.
            const Logico b = E();
            // True outweighs unknown: unknown OR true is true, unknown OR false stays unknown.
            if (r == true || b == true) r = true;
            else if (!r || !b) r = std::nullopt;
            else r = false;
        }
        return r;
    }
    Logico E() {
        Logico r = Nao();
        while (Palavra("AND")) {
            const Logico b = Nao();
            // The mirror of OR: unknown AND false is false, unknown AND true stays unknown.
            if (r == false || b == false) r = false;
            else if (!r || !b) r = std::nullopt;
            else r = true;
        }
        return r;
    }
    Logico Nao() {
        if (Palavra("NOT")) {
            // NOT binds looser than a comparison, so NOT A = 1 negates the whole of A = 1; the
            // recursion allows NOT NOT.
            const Logico r = Nao();
            return r ? Logico(!*r) : std::nullopt;
        }
        return Primario();
    }
    Logico Primario() {
        if (Sinal("(")) {
            const Logico r = Ou();
            if (!Sinal(")")) Falha("falta )");
            return r;
        }
        const Value a = Operando();
        if (Palavra("IS")) {
            const bool nao = Palavra("NOT");
            if (!Palavra("NULL")) Falha("IS sem NULL");
            return a.IsNull() != nao;
        }
        // Two-character signs come first; otherwise "<=" would be taken as "<" and the "=" left
        // over would fail as an operand.
        static constexpr std::string_view kOps[] = {"<>", "<=", ">=", "!=", "=", "<", ">"};
        std::string_view op;
        for (std::string_view o : kOps)
            if (Sinal(o)) {
                op = o;
                break;
            }
        if (op.empty()) Falha("falta a comparação");
        const Value b = Operando();
        // Checked only after both operands are read. Even A = NULL is unknown; IS NULL is the way
        // to test for null.
        if (a.IsNull() || b.IsNull()) return std::nullopt;
        const auto c = Compara(a, b);
        if (op == "=") return c == 0;
        if (op == "<>" || op == "!=") return c != 0;
        if (op == "<") return c < 0;
        if (op == ">") return c > 0;
        if (op == "<=") return c <= 0;
        return c >= 0;
    }
    static int Compara(const Value& a, const Value& b) {
        const bool texto_a = a.Type() == ValueType::Text, texto_b = b.Type() == ValueType::Text;
        // One text operand makes it a text comparison, where '10' sorts before '9'; otherwise both
        // sides compare as doubles.
        if (texto_a || texto_b) {
            const std::string x = a.AsString(), y = b.AsString();
            return x < y ? -1 : x == y ? 0 : 1;
        }
        const double x = a.AsFloat(), y = b.AsFloat();
        return x < y ? -1 : x == y ? 0 : 1;
    }
    Value Operando() {
        Espacos();
        if (m_p >= m_t.size()) Falha("fim inesperado");
        const char c = m_t[m_p];
        if (c == '\'') {
            std::string s;
            for (++m_p;; ++m_p) {
                if (m_p >= m_t.size()) Falha("texto sem fim");
                if (m_t[m_p] == '\'') {
                    // A doubled quote stands for one: 'a''b' gives a'b. The first is skipped here,
                    // the second by the loop's own step.
                    if (m_p + 1 < m_t.size() && m_t[m_p + 1] == '\'') {
                        s += '\'';
                        ++m_p;
                        continue;
                    }
                    ++m_p;
                    return Value(std::move(s));
                }
                s += m_t[m_p];
            }
        }
        const size_t ini = m_p;
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.') {
            ++m_p;
            while (m_p < m_t.size() && (std::isdigit(static_cast<unsigned char>(m_t[m_p])) || m_t[m_p] == '.')) ++m_p;
            // A lone "-" or a number out of range makes std::stod throw; Falha turns either into
            // the std::invalid_argument the header promises.
            try {
                return Value(std::stod(std::string(m_t.substr(ini, m_p - ini))));
            } catch (const std::exception&) {
                Falha("número");
            }
        }
        while (m_p < m_t.size() && (std::isalnum(static_cast<unsigned char>(m_t[m_p])) || m_t[m_p] == '_')) ++m_p;
        if (m_p == ini) Falha("operando");
        // The callback gets the name in upper case, as a view that is valid only during the call.
        const std::string nome = util::AsciiUpper(m_t.substr(ini, m_p - ini));
        if (nome == "NULL") return Value();
        return m_campo(nome);
    }

    std::string_view m_t;
    const std::function<Value(std::string_view)>& m_campo;
    size_t m_p = 0;
};

}  // namespace

bool SatisfiesConstraint(std::string_view condicao, const std::function<Value(std::string_view campo)>& campo) {
    if (util::TrimBlanks(condicao).empty()) return true;
    // An unknown result has no value and so differs from false, which lets the record through.
    return Leitor(condicao, campo).Tudo() != false;
}

}  // namespace fw::data
