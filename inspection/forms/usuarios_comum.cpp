/*
 * Compares the ticks now in the rights editor with the rights the logged user lives by.
 */
#include "inspection/forms/usuarios_comum.h"

#include "common/modulos_sessao.h"
#include "common/text_helpers.h"
#include "shell/editor_permissoes.h"
#include "shell/main_module.h"
#include "shell/permissoes.h"

namespace tolv {

bool RetiraProprioAcesso(const TEditorPermissoes& editor, int titular) {
    const int logado = TextoParaInteiro(uMM().US_CODIGO);
    // The ticks can touch him only when `titular` is the holder LeTitularEfetivo finds for him.
    if (logado <= 0 || LeTitularEfetivo(dm(), logado) != titular) return false;
    auto& lista = const_cast<TEditorPermissoes&>(editor).Lista();
    if (!lista.Active()) return false;
    bool alguma = false;
    for (int r = 1; r <= lista.RecordCount(); ++r)
        alguma = alguma || lista.ValueAt(r, lista.FieldByName("PERMISSAO").Index()).AsString() == "S";
    // With some other action ticked and kAcaoUsuarios not granted, this is true.
    return alguma && !editor.Concede(kAcaoUsuarios);
}

}  // namespace tolv
