#pragma once
// What the two establishment reports share: the establishment, its type
// (person, company, MEI), its activity, legal nature and administrative
// sphere, the last two listed from their tables as "07-DESCRIPTION".

#include "inspection/reports/f_rel_base.h"

namespace tolv {

class TfrmRelEstabelecimentoBase : public TfrmRelBase {
public:
    using TfrmRelBase::TfrmRelBase;

    fw::web::ComboBox* cmbTipo = nullptr;      //!< "TODOS", "PESSOA FÍSICA", "PESSOA JURÍDICA", "MEI"
    fw::web::ComboBox* cmbNatureza = nullptr;  //!< "TODOS", then the legal natures
    fw::web::ComboBox* cmbEsfera = nullptr;    //!< "TODOS", then the administrative spheres
    fw::data::ClientDataSet cdsAux{"cdsAux"};

protected:
    void CriaTipo(int top);
    void CriaNaturezaEsfera(int top);
    //! Fills the sphere and legal-nature lists; "TODOS" chosen.
    void PreencheCombos();
    //! The type, activity, legal nature and sphere chosen, each joined with
    //! RetornaWhereAnd; `cnae_antes` puts the activity before the complexity
    //! the caller adds, as the two reports order them.
    void FiltroTipo(std::string& where) const;
    void FiltroCnae(std::string& where, fw::data::Params& params) const;
    void FiltroNaturezaEsfera(std::string& where, fw::data::Params& params) const;
    //! The typed establishment code: false when it is not a number (message shown).
    bool FiltroEstabelecimento(std::string& where, fw::data::Params& params);

private:
    std::vector<int64_t> m_naturezas;  //!< code of each entry after "TODOS"
    std::vector<int64_t> m_esferas;
};

}  // namespace tolv
