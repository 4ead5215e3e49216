/*
 * Gives the server module, by type, the shell's data module and its main page.
 */
#include "shell/programa.h"

#include "shell/dm_conexao.h"
#include "shell/main_form.h"
#include "shell/server_module.h"

namespace tolv {

void RegistraShell(TUniServerModule& servidor) {
    servidor.RegistraModulo<TdmConexao>();
    servidor.RegistraFormularioPrincipal<TMainForm>();
}

}  // namespace tolv
