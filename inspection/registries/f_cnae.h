#pragma once
// The economic activities registry (ZQ_TBCNAE): the CNAE codes that
// establishments carry, each with the inspection's classification, its
// complexity and what it requires of the establishment (nothing, a licence
// or a registration). The code is typed by the user and is the key; the
// subgroup is typed or picked from its lookup and shows its description.
// Changing an activity leaves the establishments' derived flags alone until
// their own activities are saved again.

#include "common/controles_quorvant.h"
#include "inspection/forms/f_cadastro.h"

namespace tolv {

extern const CadastroInfo kCadastroCNAE;

class TfrmCNAE : public TfrmCadastro {
public:
    explicit TfrmCNAE(fw::web::Session& s);
    ~TfrmCNAE() override;

    //! The subgroup lookup (works in the edit state only).
    void btnBusca_SubgrupoClick();

    fw::web::Button* btnBusca_Subgrupo;
    fw::web::DBEdit* dbeSG_DESCRI;            //!< Tag 1: read-only
    fw::web::Label* lblCN_COMPLE;
    TUniQuorvantDBComboBox* dbcCN_COMPLE;     //!< 0 "N/C", 1 "Básica", 2 "Média", 3 "Alta"
    fw::web::Label* lblCN_LICFSN;
    TUniQuorvantDBComboBox* dbcCN_LICFSN;     //!< 0 "Isento", 1 "Licença", 2 "Cadastro"
    fw::web::Label* lblCN_ORIENT;
    fw::web::DBMemo* dbmCN_ORIENT;            //!< "Observações"

protected:
    //! Cancelar on a list row without a code loads nothing.
    fw::data::Value ChaveAoCancelar(const fw::data::Value& chave) const override;
    //! A new activity is "N/C" and "Isento".
    void NovoRegistro(fw::data::ClientDataSet& registro) override;
    //! The code cannot change: the complexity takes the focus.
    fw::web::Component* FocoAlteracao() const override;
};

//! The session's instance.
TfrmCNAE& frmCNAE();
TfrmCNAE& frmCNAE(fw::web::Session& s);

}  // namespace tolv
