#pragma once
// The inspection agents registry (AGENTES): agents are scheduled for visits,
// record them and are credited with production. Their code is two
// characters: a typed code is cut or left-padded with zeros to two, and a
// new agent saved with "00" draws the next number of the table's counter.
// The lookups that pick an agent open it with Tag 10 to add one.

#include "inspection/forms/f_cadastro.h"

namespace tolv {

extern const CadastroInfo kCadastroAgentes;

class TfrmAgentes : public TfrmCadastro {
public:
    explicit TfrmAgentes(fw::web::Session& s) : TfrmCadastro(s, kCadastroAgentes) {}

protected:
    //! Cancelar on a list row without a code loads nothing.
    fw::data::Value ChaveAoCancelar(const fw::data::Value& chave) const override;
    //! The code in its two-character form ("7" is "07").
    void AntesDeGravar(fw::data::ClientDataSet& registro) override;
};

//! The session's instance.
TfrmAgentes& frmAgentes();
TfrmAgentes& frmAgentes(fw::web::Session& s);

}  // namespace tolv
