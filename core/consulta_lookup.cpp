/*
 * Checks a typed code against its table and fills the fields that depend on it.
 * DefineCodigoDigitado stores the text only if the field can hold it; ConsultaLookup then builds a
 * query with one parameter per key column, runs it on the caller's cdsValidacao and copies the
 * first row to the receiving fields. A blank code clears those fields, and an unknown one clears
 * the code as well. A code the column could never hold counts as unknown, while other database
 * errors reach the caller.
 */
#include "core/consulta_lookup.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include <spdlog/spdlog.h>

#include "core/sql_literal.h"
#include "framework/data/client_dataset.h"
#include "framework/data/field.h"
#include "framework/data/firebird/database.h"
#include "framework/data/firebird/error_text.h"

namespace tolv {

using fw::data::ClientDataSet;
using fw::data::Field;
using fw::data::Value;

namespace {

bool Espaco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Aparado(std::string_view t) {
    while (!t.empty() && Espaco(t.front())) t.remove_prefix(1);
    while (!t.empty() && Espaco(t.back())) t.remove_suffix(1);
    return std::string(t);
}

//! The key value of a column: a whole number for type "I" (none when the
//! text is not one), else the text as typed.
bool ValorChave(const Field& f, bool inteiro, Value& out) {
    // Null and empty text are treated alike: a valid empty key for text, no key for a number.
    const std::string texto = f.IsNull() ? std::string() : f.AsString();
    if (!inteiro) {
        out = Value(texto);
        return true;
    }
    const std::string t = Aparado(texto);
    int64_t n = 0;
    const char* fim = t.data() + t.size();
    // from_chars does not accept a leading plus, so it is skipped: "+12" gives 12. "12a" stops
    // before the end and is refused, as is a number beyond 64 bits.
    auto [p, ec] = std::from_chars(t.data() + (!t.empty() && t[0] == '+' ? 1 : 0), fim, n);
    if (t.empty() || ec != std::errc() || p != fim) return false;
    out = Value(n);
    return true;
}

//! The length of a UTF-8 text in characters.
size_t Caracteres(std::string_view t) {
    // Counts the bytes that do not continue a character: "ção" has 5 bytes but 3 characters.
    return size_t(std::count_if(t.begin(), t.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool Cabe(const Field& f, std::string_view texto) {
    using fw::data::FieldType;
    const FieldType tipo = f.DataType();
    if (tipo == FieldType::SmallInt || tipo == FieldType::Integer || tipo == FieldType::LargeInt) {
        const std::string t = Aparado(texto);
        const bool sinal = !t.empty() && (t[0] == '-' || t[0] == '+');
        // An empty text or a lone sign also leaves here, so t[0] exists below.
        if (t.size() == size_t(sinal) || !std::all_of(t.begin() + sinal, t.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return true;  // no whole number: the field's own conversion answers it
        int64_t n = 0;
        const auto [p, ec] = std::from_chars(t.data() + (t[0] == '+' ? 1 : 0), t.data() + t.size(), n);
        // Only digits are left at this point, so an error means the number exceeds 64 bits.
        if (ec != std::errc()) return false;
        // Example: "40000" is refused for a SmallInt, whose maximum is 32767, and accepted for an
        // Integer.
        if (tipo == FieldType::SmallInt) return n >= INT16_MIN && n <= INT16_MAX;
        if (tipo == FieldType::Integer) return n >= INT32_MIN && n <= INT32_MAX;
        return true;
    }
    // A size of 0 is taken as no limit.
    if (fw::data::IsTextType(tipo) && f.Size() > 0) return Caracteres(Aparado(texto)) <= size_t(f.Size());
    return true;
}

void Define(ClientDataSet& ds, const std::string& campo, const Value& valor) {
    // Empty or unknown names are skipped without error, so a blank entry in the receiving list
    // ignores that column.
    if (campo.empty()) return;
    if (Field* f = ds.FindField(campo)) f->SetValue(valor);
}

}  // namespace

// Keeps positions: "A,,B" gives three names, the middle one empty. An empty text gives one empty
// name, so the result is never empty.
std::vector<std::string> ListaNomes(std::string_view texto) {
    std::vector<std::string> out;
    size_t inicio = 0;
    for (;;) {
        const size_t virgula = texto.find(',', inicio);
        out.push_back(Aparado(texto.substr(inicio, virgula == std::string_view::npos ? std::string_view::npos
                                                                                        : virgula - inicio)));
        if (virgula == std::string_view::npos) return out;
        inicio = virgula + 1;
    }
}

bool CodigoImpossivel(const fw::data::fb::DatabaseError& e) {
    // 22003: a number beyond the column's range.
    return e.IsUnstorableText() || e.SqlState() == "22003";
}

bool DefineCodigoDigitado(Field& Campo, std::string_view texto) {
    if (Cabe(Campo, texto)) {
        Campo.SetAsString(texto);
        return true;
    }
    // Cleared so that the previous code does not remain beside a refused entry.
    Campo.Clear();
    return false;
}

ResultadoLookup ConsultaLookup(ClientDataSet& cdsValidacao, const ArgumentosLookup& args, Field& Campo) {
    ClientDataSet& ds = Campo.DataSet();
    // Without receiving names, the values go to fields named like the looked-up columns.
    const auto recebe = ListaNomes(args.campo_recebe.empty() ? args.campo_lookup : args.campo_recebe);
    auto limpa = [&] {
        for (const auto& r : recebe) Define(ds, r, Value());
    };
    if (Campo.IsNull() || Campo.AsString().empty()) {
        limpa();
        return ResultadoLookup::Limpo;
    }

    // The key condition: one bound parameter per key column.
    const bool lista = args.campo_pk.find(',') != std::string_view::npos;
    const auto chaves = ListaNomes(args.campo_pk);
    std::string condicao;
    fw::data::Params params;
    bool valido = true;
    for (size_t i = 0; i < chaves.size(); ++i) {
        // Types go by position; with tipo_pk "I" and two keys, the second is compared as text.
        const bool inteiro = i < args.tipo_pk.size() && args.tipo_pk[i] == 'I';
        // For several keys each value comes from the field named like its key column. A single key
        // comes from Campo, whose name may differ from the column's.
        const Field* origem = lista ? ds.FindField(chaves[i]) : &Campo;
        Value v;
        if (!origem || !ValorChave(*origem, inteiro, v)) valido = false;
        const std::string nome = "K" + std::to_string(i);
        if (i) condicao += " AND ";
        // Two keys A and B give a condition on A with :K0 and on B with :K1; the values never
        // enter the SQL text.
        condicao += SqlIdentifier(chaves[i]) + " = :" + nome;
        params.Set(nome, std::move(v));
    }

    std::vector<Value> valores;
    if (valido) {
        cdsValidacao.Close();
        cdsValidacao.SetCommandText("SELECT " + std::string(args.campo_lookup) + " FROM " +
                                    SqlIdentifier(args.tabela) + " WHERE " + condicao);
        cdsValidacao.Params() = std::move(params);
        try {
            cdsValidacao.Open();
        } catch (const fw::data::fb::DatabaseError& e) {
            // Rethrown before any field is written, so a lost connection does not erase what the
            // user typed.
            if (!CodigoImpossivel(e)) throw;
            spdlog::debug("código que a coluna não comporta: {}", fw::data::fb::ErrorText(e));
        }
        if (cdsValidacao.Active() && !cdsValidacao.IsEmpty()) {
            if (recebe.size() > 1) {
                // Pairs columns and receivers by position and stops at the shorter of the two.
                for (size_t i = 0; i < recebe.size() && static_cast<int>(i) < cdsValidacao.FieldCount(); ++i)
                    valores.push_back(cdsValidacao.Fields(static_cast<int>(i)).GetValue());
            } else {
                const Field* col = cdsValidacao.FindField(Aparado(args.campo_lookup));
                // Falls back to the first column when campo_lookup is not the name of a single
                // result column.
                valores.push_back(col ? col->GetValue() : cdsValidacao.Fields(0).GetValue());
            }
        }
        // Closed before the receivers are written, so handlers set off by those writes find it
        // closed.
        cdsValidacao.Close();
    }
    // Tests for a row, not for content: a row whose column is null still adds one value and counts
    // as found.
    if (!valores.empty()) {
        for (size_t i = 0; i < valores.size(); ++i) Define(ds, recebe[i], valores[i]);
        return ResultadoLookup::Encontrado;
    }
    limpa();
    Campo.SetValue(Value());  // its own handler then takes the blank path, silently
    return ResultadoLookup::NaoEncontrado;
}

}  // namespace tolv
