#pragma once
// A registry opened from a lookup's "Novo" to insert one record.

namespace fw::web {
class Form;
}

namespace tolv {

//! Shows the registry modally with Tag 10 (it starts an insertion and
//! closes once Salvar stored it) and waits for it; afterwards, however it closed,
//! the registry is back to Tag 0, so the menu opens it in its normal state.
void AbreCadastroNovo(fw::web::Form& Cadastro);

}  // namespace tolv
