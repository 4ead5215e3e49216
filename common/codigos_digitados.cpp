/*
 * Keeps non-numeric text away from numeric lookups: CodigoNumerico accepts or refuses it, and
 * BuscaDescricaoNumerica hands only blank or numeric codes to BuscaDescricao.
 */
#include "common/codigos_digitados.h"

#include <charconv>
#include <string>

#include "common/mensagens.h"
#include "common/text_helpers.h"
#include "common/valida_campo_lookup.h"
#include "framework/web/components/edit.h"

namespace tolv {

bool CodigoNumerico(std::string_view texto, int64_t& codigo) {
    const std::string t = Trim(texto);
    const size_t digitos = t.size() - (!t.empty() && t[0] == '-' ? 1 : 0);
    // Eighteen digits always fit an int64_t; nineteen may not, its maximum being
    // 9223372036854775807. Leading zeros count too.
    if (digitos == 0 || digitos > 18) return false;
    int64_t v = 0;
    const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), v);
    // from_chars stops at the first foreign character, so "12a" yields 12 and only the end test
    // refuses it; codigo stays untouched then.
    if (erro != std::errc() || fim != t.data() + t.size()) return false;
    codigo = v;
    return true;
}

void BuscaDescricaoNumerica(std::string_view Tabela, std::string_view Chave, std::string_view Campo,
                            fw::web::Edit& EditCodigo, fw::web::Edit* EditDescricao, std::string_view MsgErro) {
    int64_t codigo = 0;
    if (!Trim(EditCodigo.Text()).empty() && !CodigoNumerico(EditCodigo.Text(), codigo)) {
        EditCodigo.SetText("");
        if (EditDescricao) EditDescricao->SetText("");
        if (!Trim(MsgErro).empty()) MostraMensagem(MsgErro, icInformacao);
        return;
    }
    BuscaDescricao(Tabela, Chave, Campo, EditCodigo, EditDescricao, MsgErro);
}

}  // namespace tolv
