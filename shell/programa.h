#pragma once
// What the shell registers with the server module: the hand-over's data
// module and the main page.

namespace tolv {

class TUniServerModule;

//! Registers TdmConexao and TMainForm.
void RegistraShell(TUniServerModule& servidor);

}  // namespace tolv
