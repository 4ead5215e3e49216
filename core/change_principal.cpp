/*
 * Normalises text typed into dataset fields and starts the code lookups. The set-text handlers
 * receive the raw text and store the final value through Sender themselves, so a path that stores
 * nothing leaves the field unchanged. The OnChange handlers run after a value is in the field and
 * pass it, with one of the constant lookup definitions, to the data module's ValidaCampoLookup.
 * Liga ties the two ends together: it hooks the AfterOpen event of the datasets, and each open
 * then attaches the OnChange handlers by field name. The text helpers at the top are shared by
 * both kinds of handler.
 */
#include "core/change_principal.h"

#include <charconv>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "core/dm_principal.h"
#include "framework/data/client_dataset.h"
#include "framework/data/field.h"
#include "framework/util/text.h"

namespace tolv {

using fw::data::ClientDataSet;
using fw::data::Field;
using fw::data::Value;

namespace {

constexpr int kIconeInformacao = 2;

bool Espaco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The result is a view into the caller's text, so that text must outlive it; text of blanks alone
// gives an empty view.
std::string_view Aparado(std::string_view t) {
    while (!t.empty() && Espaco(t.front())) t.remove_prefix(1);
    while (!t.empty() && Espaco(t.back())) t.remove_suffix(1);
    return t;
}

std::string Digitos(std::string_view t) {
    std::string out;
    for (char c : t)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

//! The trimmed text as a whole number.
bool Inteiro(std::string_view texto, int64_t& n) {
    const std::string_view t = Aparado(texto);
    // std::from_chars accepts a minus sign but no plus sign, so a leading plus is skipped by hand.
    const char* ini = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
    const char* fim = t.data() + t.size();
    auto [p, ec] = std::from_chars(ini, fim, n);
    // Requiring the parse to reach the end refuses "12a", and the error code refuses a number too
    // large for 64 bits.
    return !t.empty() && ec == std::errc() && p == fim;
}

//! A number typed with a decimal comma ("1,75", "70"); throws otherwise.
double Numero(std::string_view texto) {
    std::string t(Aparado(texto));
    for (char& c : t) {
        // A point is refused before commas become points; otherwise "1.75" would pass as if typed
        // "1,75".
        if (c == '.') throw fw::data::ConversionError("'" + t + "' não é um número válido");
        if (c == ',') c = '.';
    }
    double v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || p != t.data() + t.size())
        throw fw::data::ConversionError("'" + std::string(Aparado(texto)) + "' não é um número válido");
    return v;
}

//! `n` zero-padded to `digitos` digits (a minus sign kept in front).
std::string Zeros(int64_t n, int digitos) {
    // The sign is added outside the padding, so the width counts digits alone: -5 with two digits
    // gives "-05", and 123 stays "123".
    return n < 0 ? "-" + fmt::format("{:0{}d}", -n, digitos) : fmt::format("{:0{}d}", n, digitos);
}

// Shared body of Corrige00 and Corrige000. The text is parsed and written again, so zeros already
// typed do not add up: "007" with two digits becomes "07".
void CorrigeZeros(Field& Sender, std::string_view Text, int digitos) {
    int64_t n = 0;
    if (Aparado(Text).empty() || !Inteiro(Text, n)) {
        Sender.Clear();
        return;
    }
    Sender.SetAsString(Zeros(n, digitos));
}

}  // namespace

// ---- Set-text handlers ----------------------------------------------------------

void TChange_principal::CorrigeTELEFONE(Field& Sender, std::string_view Text) {
    // Trimming comes first because an unfilled mask can carry trailing blanks, which would defeat
    // the exact comparison.
    const std::string_view t = Aparado(Text);
    if (t == "(  )     -" || t == "(  )") {
        Sender.Clear();
        return;
    }
    // The count is taken on digits alone, so a number that is already formatted gets the same
    // layout again. "35912345678" has 11 digits and becomes "(35)91234-5678"; with 8 or 9 digits
    // the area code is filled in as 00.
    const std::string d = Digitos(Text);
    switch (d.size()) {
        case 8: Sender.SetAsString("(00) " + d.substr(0, 4) + "-" + d.substr(4)); break;
        case 9: Sender.SetAsString("(00)" + d.substr(0, 5) + "-" + d.substr(5)); break;
        case 10: Sender.SetAsString("(" + d.substr(0, 2) + ") " + d.substr(2, 4) + "-" + d.substr(6)); break;
        case 11: Sender.SetAsString("(" + d.substr(0, 2) + ")" + d.substr(2, 5) + "-" + d.substr(7)); break;
        default: Sender.SetAsString(Text);
    }
}

void TChange_principal::CorrigeCID(Field& Sender, std::string_view Text) {
    if (Aparado(Text).empty()) {
        Sender.Clear();
        return;
    }
    const std::string t = fw::util::AsciiUpper(Text);
    // The point belongs after the third character. A four-character text that already has it
    // there, such as "A00.", falls to the last branch and is not given a second one.
    if (t.size() == 3)
        Sender.SetAsString(t + ".");
    else if (t.size() == 4 && t[3] != '.')
        Sender.SetAsString(t.substr(0, 3) + "." + t.substr(3));
    else
        Sender.SetAsString(t);
}

void TChange_principal::Corrige00(Field& Sender, std::string_view Text) { CorrigeZeros(Sender, Text, 2); }
void TChange_principal::Corrige000(Field& Sender, std::string_view Text) { CorrigeZeros(Sender, Text, 3); }

void TChange_principal::SetMaiusculo(Field& Sender, std::string_view Text) {
    if (Aparado(Text).empty())
        Sender.Clear();
    else
        Sender.SetAsString(fw::util::AsciiUpper(Text));
}

void TChange_principal::VerificaSN(Tdm& dm, Field& Sender, std::string_view Text) {
    static constexpr std::string_view kMensagem = "Informe \"S\" ou \"N\" !";
    if (Aparado(Text).empty()) {
        Sender.Clear();
        return;
    }
    const std::string maiusculo = fw::util::AsciiUpper(Text);
    if (std::string_view("SN").find(Aparado(maiusculo)) == std::string_view::npos) {
        if (dm.MostraMensagem) dm.MostraMensagem(kMensagem, kIconeInformacao);
        Sender.Clear();
        return;
    }
    // The field itself may refuse the value. The same message is then shown, but unlike the branch
    // above nothing is cleared here.
    try {
        Sender.SetAsString(maiusculo);
    } catch (const std::exception&) {
        if (dm.MostraMensagem) dm.MostraMensagem(kMensagem, kIconeInformacao);
    }
}

void TChange_principal::CalculaIMC(Field& Sender, std::string_view Text) {
    if (Text.empty()) return;
    try {
        ClientDataSet& ds = Sender.DataSet();
        const bool peso = Sender.Name() == "PESO";
        const bool estatura = Sender.Name() == "ESTATURA";
        // The field being edited does not hold the new text yet, so its number comes from Text and
        // the other one from the record. Both are read before anything is stored, so a parse error
        // leaves the record untouched.
        const double p = peso ? Numero(Text) : ds.FieldByName("PESO").AsFloat();
        double h = estatura ? Numero(Text) : ds.FieldByName("ESTATURA").AsFloat();
        if (h == std::floor(h)) h /= 100;  // written without a decimal comma: centimetres
        Sender.SetAsString(Text);
        Field& imc = ds.FieldByName("IMC");
        // Zero or negative measures give no index, which also avoids dividing by zero. With 70 and
        // "175" the height becomes 1.75 and the index 70 / 3.0625, about 22.86.
        if (p <= 0 || h <= 0)
            imc.Clear();
        else
            imc.SetAsString(fw::data::FormatNumber(p / (h * h), "0.00"));
    } catch (const std::exception&) {
        // A weight or height that is not a number leaves the record as it was.
    }
}

// ---- Lookups ----------------------------------------------------------------------

const ArgumentosLookup TChange_principal::CD_BAIRRO{"REGIAO", "CD_BAIRRO", "DESCRICAO,CD_MUNICIPIO", "BAIRRO,CD_MUNICIPIO",
                                                    "Bairro não encontrado!"};
const ArgumentosLookup TChange_principal::CD_MUNICIPIO{"CADMUN", "CD_MUNICIPIO", "MUNICIPIO,UF", "",
                                                       "Município não encontrado!"};
const ArgumentosLookup TChange_principal::CD_LOGRADOURO{"RUAS", "CD_LOGRADOURO", "NOME,CD_BAIRRO", "ENDERECO,CD_BAIRRO",
                                                        "Logradouro não encontrado!"};
const ArgumentosLookup TChange_principal::CD_MEDICO{"CADMEDICO", "CD_MEDICO", "NOME", "MEDICO",
                                                    "Profissional não encontrado!", "S", true};
// NM_PROF is listed twice to match the two receiving fields.
const ArgumentosLookup TChange_principal::CD_PROF{"EX_PROFISSIONAIS", "CD_PROF", "NM_PROF,NM_PROF", "NM_PROF,PROFISSIONAL",
                                                  "Profissional de laboratório não encontrado!", "I", true};
const ArgumentosLookup TChange_principal::CD_PROF_RX{"RX_PROFISSIONAL", "CD_RX_PROF", "DE_RX_PROF,DE_RX_PROF",
                                                     "DE_RX_PROF,PROFISSIONAL_RX",
                                                     "Profissional de radiologia não encontrado!", "I", true};

void TChange_principal::CD_BAIRRO_OnChange(Tdm& dm, Field& Sender) {
    const std::string texto = Sender.IsNull() ? std::string() : Sender.AsString();
    const std::string_view t = Aparado(texto);
    // Typing "12" stores "00012". The padded text has at least five characters, so the nested run
    // goes past this branch to the lookup, and the return below keeps the outer run from looking
    // the code up a second time.
    if (!t.empty() && t.size() < 5) {
        int64_t n = 0;
        if (!Inteiro(t, n)) throw fw::data::ConversionError("'" + std::string(t) + "' não é um número inteiro válido");
        Sender.SetAsString(Zeros(n, 5));  // runs this handler again, which looks the code up
        return;
    }
    dm.ValidaCampoLookup(CD_BAIRRO, Sender);
}

void TChange_principal::CD_MUNICIPIO_OnChange(Tdm& dm, Field& Sender) { dm.ValidaCampoLookup(CD_MUNICIPIO, Sender); }
void TChange_principal::CD_MEDICO_OnChange(Tdm& dm, Field& Sender) { dm.ValidaCampoLookup(CD_MEDICO, Sender); }
void TChange_principal::CD_PROF_OnChange(Tdm& dm, Field& Sender) { dm.ValidaCampoLookup(CD_PROF, Sender); }
void TChange_principal::CD_PROF_RX_OnChange(Tdm& dm, Field& Sender) { dm.ValidaCampoLookup(CD_PROF_RX, Sender); }

// The stored handlers keep a pointer to dm, so the module must outlive their use. A dataset that
// is still null is skipped, and Liga has to run again after it is created for its handlers to be
// attached.
void TChange_principal::Liga(Tdm& dm) {
    Tdm* m = &dm;
    using Handler = void (*)(Tdm&, Field&);
    struct Ligacao {
        const char* campo;
        Handler handler;
    };
    auto liga = [m](ClientDataSet* cds, std::vector<Ligacao> ligacoes) {
        if (!cds) return;
        // The list is captured by value because the event fires long after this call has returned.
        // Assigning AfterOpen replaces a handler set earlier on the same dataset.
        cds->AfterOpen = [m, ligacoes](ClientDataSet& ds) {
            for (const auto& l : ligacoes)
                if (Field* f = ds.FindField(l.campo)) f->OnChange = [m, h = l.handler](Field& s) { h(*m, s); };
        };
    };
    liga(dm.cdsBairro, {{"CD_MUNICIPIO", &CD_MUNICIPIO_OnChange}});
    liga(dm.cdsLogradouro, {{"CD_BAIRRO", &CD_BAIRRO_OnChange}, {"CD_MUNICIPIO", &CD_MUNICIPIO_OnChange}});
    liga(dm.cdsUsuario,
         {{"CD_MEDICO", &CD_MEDICO_OnChange}, {"CD_PROF", &CD_PROF_OnChange}, {"CD_RX_PROF", &CD_PROF_RX_OnChange}});
}

}  // namespace tolv
