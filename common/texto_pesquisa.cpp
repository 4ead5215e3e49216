#include "common/texto_pesquisa.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "core/dm_principal.h"
#include "framework/data/field_def.h"
#include "framework/data/firebird/error_text.h"
#include "framework/web/components/edit.h"
#include "framework/web/session.h"

namespace tolv {

namespace {

//! Bytes of the UTF-8 character that starts at `c`.
size_t TamanhoCaractere(unsigned char c) {
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

bool Especial(char c) { return c == '%' || c == '_' || c == '\\'; }

}  // namespace

int TamanhoColuna(Tdm& d, const std::string& coluna, const std::string& origem) {
    // Only described: the statement is prepared, never run.
    const auto defs = d.dspGet_Data->GetFieldDefs("SELECT FIRST 0 " + coluna + " " + origem, {});
    if (defs.empty() || !fw::data::IsTextType(defs.front().type)) return 0;
    return defs.front().size;
}

void LimitaCaixaPesquisa(fw::web::Edit& caixa, Tdm& d, const std::string& coluna, const std::string& origem) {
    int tamanho = 0;
    try {
        tamanho = TamanhoColuna(d, coluna, origem);
    } catch (const fw::web::SessionEnded&) {
        throw;
    } catch (const std::exception& e) {
        // The search itself will say what is wrong with the statement.
        spdlog::warn("Tamanho de {} não lido: {}", coluna, fw::data::fb::ErrorText(e));
    }
    caixa.SetMaxLength(tamanho);
}

std::string PadraoPesquisa(std::string_view texto, bool contendo, bool escapa, int tamanho) {
    std::string corpo;
    int caracteres = 0;
    // Room left for the text's own characters (escapes count as characters too).
    int livre = tamanho > 0 ? tamanho - (contendo ? 2 : 1) : -1;
    bool cortado = false;
    for (size_t i = 0; i < texto.size(); ++caracteres) {
        const size_t n = std::min(TamanhoCaractere(static_cast<unsigned char>(texto[i])), texto.size() - i);
        const bool escapar = escapa && n == 1 && Especial(texto[i]);
        const int custo = escapar ? 2 : 1;
        if (livre >= 0 && !cortado) {
            if (livre < custo) cortado = true;
            else livre -= custo;
        }
        if (!cortado) {
            if (escapar) corpo += '\\';
            corpo.append(texto.substr(i, n));
        }
        i += n;
    }
    // A text that fills the column, with nothing to escape, can only be a
    // whole value: matched as it is, the pattern fits and finds no more.
    if (cortado && caracteres == tamanho && (!escapa || texto.find_first_of("%_\\") == std::string_view::npos))
        return std::string(texto);
    return (contendo ? "%" : "") + corpo + "%";
}

std::optional<std::string> PadraoComecaCom(std::string_view texto, int tamanho) {
    int caracteres = 0;
    for (size_t i = 0; i < texto.size(); ++caracteres)
        i += std::min(TamanhoCaractere(static_cast<unsigned char>(texto[i])), texto.size() - i);
    if (tamanho > 0 && caracteres > tamanho) return std::nullopt;
    return PadraoPesquisa(texto, false, true, tamanho);
}

std::string PrefixoDoPadrao(std::string_view padrao, bool escapa) {
    std::string r;
    for (size_t i = 0; i < padrao.size(); ++i) {
        const char c = padrao[i];
        if (escapa && c == '\\' && i + 1 < padrao.size()) r += padrao[++i];
        else if (c == '%' || c == '_') break;
        else r += c;
    }
    return r;
}

}  // namespace tolv
