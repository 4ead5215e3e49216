#include "core/ordem_lista.h"

#include <optional>

namespace tolv {

using fw::data::FieldDef;
using fw::data::FieldType;

namespace {

// Numbers moved into 16 digits whatever their sign, so that their texts
// sort as they do.
constexpr const char* kDesloca = " + 5000000000000000)";

bool TextoDeTabela(const FieldDef& f) {
    return (f.type == FieldType::String || f.type == FieldType::FixedChar) && !f.origin_table.empty();
}

//! A text the statement computes (no table's column).
bool TextoCalculado(const FieldDef& f) {
    return (f.type == FieldType::String || f.type == FieldType::FixedChar) && f.origin_table.empty();
}

bool Numero(const FieldDef& f) {
    return f.type == FieldType::SmallInt || f.type == FieldType::Integer || f.type == FieldType::LargeInt ||
           f.type == FieldType::Decimal;
}

//! A term's value as a text that sorts as the value does: null below
//! anything, trailing blanks left out (as comparisons leave them). Dates
//! and numbers are written in WIN1252 ("2026-12-14"), which the collation
//! takes.
std::optional<std::string> Parte(const std::string& x, const FieldDef& f) {
    std::string valor;
    if (TextoDeTabela(f)) valor = "TRIM(TRAILING FROM " + x + ")";
    else if (TextoCalculado(f))
        // May come in the connection's UTF8, which WIN_PTBR does not collate.
        valor = "TRIM(TRAILING FROM CAST(" + x + " AS VARCHAR(" + std::to_string(f.size > 0 ? f.size : 8191) +
                ") CHARACTER SET WIN1252))";
    else if (f.type == FieldType::Date || f.type == FieldType::Time || f.type == FieldType::Timestamp)
        valor = "CAST(" + x + " AS VARCHAR(24) CHARACTER SET WIN1252)";
    else if (Numero(f)) valor = "CAST((" + x + kDesloca + " AS VARCHAR(40) CHARACTER SET WIN1252)";
    else return std::nullopt;
    return "IIF(" + x + " IS NULL, ASCII_CHAR(1), ASCII_CHAR(2) || " + valor + ")";
}

//! The key, never null, last in the text.
std::optional<std::string> ParteDaChave(const std::string& x, const FieldDef& f) {
    if (Numero(f)) return "(" + x + kDesloca;
    if (f.type == FieldType::String || f.type == FieldType::FixedChar) return x;
    return std::nullopt;
}

}  // namespace

std::string OrdemDeTexto(const std::string& expressao, const FieldDef& campo) {
    if (campo.type != FieldType::String && campo.type != FieldType::FixedChar) return expressao;
    if (!campo.origin_table.empty()) return expressao + " COLLATE WIN_PTBR";
    // An expression's text may come in the connection's UTF8, which WIN_PTBR
    // does not collate: compared in Unicode, where every WIN1252 text fits.
    const int tamanho = campo.size > 0 ? campo.size : 8191;
    return "CAST(" + expressao + " AS VARCHAR(" + std::to_string(tamanho) +
           ") CHARACTER SET UTF8) COLLATE UNICODE_CI_AI";
}

OrdemLista MontaOrdem(const std::vector<TermoOrdem>& termos, const TermoOrdem& chave) {
    OrdemLista r;
    r.crescente = termos.empty() ? chave.crescente : termos.front().crescente;
    bool um_sentido = true;
    bool desempatado = false;
    std::vector<std::string> partes;
    bool em_texto = chave.campo != nullptr;
    for (const TermoOrdem& t : termos) {
        um_sentido = um_sentido && t.crescente == r.crescente;
        const std::string termo = t.campo ? OrdemDeTexto(t.expressao, *t.campo) : t.expressao;
        r.termos += (r.termos.empty() ? "" : ", ") + termo + (t.crescente ? "" : " DESC");
        // The key as stored tells every row apart; compared as a text it may not.
        if (t.expressao == chave.expressao && termo == t.expressao) {
            desempatado = true;
            break;
        }
        const auto parte = t.campo ? Parte(t.expressao, *t.campo) : std::nullopt;
        em_texto = em_texto && parte.has_value();
        r.calculada = r.calculada || (t.campo && TextoCalculado(*t.campo));
        if (parte) partes.push_back(*parte);
    }
    if (!desempatado) {
        // Ties follow the key in the terms' one direction; with mixed ones, ascending.
        const bool crescente = !um_sentido || r.crescente;
        r.termos += (r.termos.empty() ? "" : ", ") + chave.expressao + (crescente ? "" : " DESC");
    }
    if (!um_sentido || !em_texto) return r;
    if (partes.empty()) {
        r.texto = chave.expressao;  // the key alone: its own index
        r.pela_chave = true;
        return r;
    }
    const auto parte_chave = ParteDaChave(chave.expressao, *chave.campo);
    if (!parte_chave) return r;
    std::string texto;
    for (const std::string& p : partes) texto += p + " || ASCII_CHAR(1) || ";
    r.texto = "(" + texto + *parte_chave + ") COLLATE WIN_PTBR";
    return r;
}

}  // namespace tolv
