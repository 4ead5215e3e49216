#pragma once
// The municipalities registry (CADMUN, saved through the main data module's
// cdsMunicipio): the IBGE code is typed and stored as typed; the list is
// searched by name and state. The district and street registries open it
// from their municipality lookups with Tag 10; Cancelar then closes it, and
// a refused save keeps it open.

#include "inspection/forms/f_cadastro.h"

namespace tolv {

extern const CadastroInfo kCadastroMunicipios;

class TfrmMunicipios : public TfrmCadastro {
public:
    explicit TfrmMunicipios(fw::web::Session& s);
    ~TfrmMunicipios() override;

    fw::web::Label* lblUF;
    fw::web::Edit* edUF;  //!< state, Tag 3: "S" lists every state beginning with S

    void edUFKeyDown(int Key);

protected:
    void Pesquisa(const std::string& texto) override;
    fw::web::Component* FocoInclusao() const override;
};

//! The parameter UF of the search: the state trimmed and upper-cased, then
//! "%" after a single letter, or "%%" for a blank one.
std::string ParametroUF(const std::string& uf);

//! The session's municipalities registry.
TfrmMunicipios& frmMunicipios();
TfrmMunicipios& frmMunicipios(fw::web::Session& s);

}  // namespace tolv
