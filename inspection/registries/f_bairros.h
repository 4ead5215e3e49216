#pragma once
// The districts registry (REGIAO, saved through the main data module's
// cdsBairro): a new district shows its five-digit code at once; each belongs
// to a municipality picked through the municipality lookup, whose "Novo"
// opens the municipalities registry. The list is searched by name and
// municipality ("Todos", "Nenhum" or one that has districts). "Unificar"
// folds one district into another: every row of the family's tables that
// names the replaced district is given the kept one, and the replaced one
// is deleted.

#include <vector>

#include "inspection/forms/f_cadastro.h"

namespace tolv {

extern const CadastroInfo kCadastroBairros;

class TfrmBairros : public TfrmCadastro {
public:
    explicit TfrmBairros(fw::web::Session& s);
    ~TfrmBairros() override;

    fw::web::Button* btnUnificar;
    fw::web::Button* btnBuscaNaturalidade;  //!< municipality lookup beside dbeCD_MUNICIPIO
    fw::web::Label* lblMunicipios;
    fw::web::ComboBox* cbPesqMunicipios;  //!< "Todos", "Nenhum", then the municipalities with districts
    std::vector<int64_t> codigos_municipios;  //!< of each item: 0 all, -1 none, else CD_MUNICIPIO

    void cbPesqMunicipiosChange();
    void dbeCD_BAIRROExit();
    void btnBuscaNaturalidadeClick();
    void btnUnificarClick();
    //! Fills cbPesqMunicipios and selects "Todos".
    void PreencheMunicipios();

protected:
    void Pesquisa(const std::string& texto) override;
    fw::web::Component* FocoInclusao() const override;
    void RegistroSalvo() override;

private:
    void Mostrado();
};

//! The session's districts registry.
TfrmBairros& frmBairros();
TfrmBairros& frmBairros(fw::web::Session& s);

}  // namespace tolv
