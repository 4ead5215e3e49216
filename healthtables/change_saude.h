#pragma once
// The field handlers of the main data module's datasets of the wider health
// system that run the wider tables' statements: patient numbers checked
// against open hospital stays, agreements and their plans, procedures of an
// agreement's price tables and stock items. They extend the core's
// TChange_principal, whose handlers stay reachable through this one.

#include <string_view>

#include "core/change_principal.h"

namespace tolv {
class TdmSaude;
}

namespace tolv::saude {

struct TChange_principal : tolv::TChange_principal {
    static const ArgumentosLookup NMATRICULA;       //!< CADSOCIAL, the patient's data
    static const ArgumentosLookup CD_CONVENIO_PAC;  //!< CONVENIOS, name and demands
    static const ArgumentosLookup ID_PROCED_TABELA; //!< PROCEDIMENTO

    //! The patient's lookup; then a patient still in hospital is refused
    //! (outside the stay dataset itself).
    static void NMATRICULA_OnChange(Tdm& dm, fw::data::Field& Sender);
    //! The patient's data for a new stay: refused while in hospital, and a
    //! discharge of three days or less asks `Confirma` before going on.
    static void NMATRICULA_CONVENIO_OnChange(TdmSaude& s, fw::data::Field& Sender);
    //! The agreement's lookup; an agreement of a single plan fills the plan.
    static void CD_CONVENIO_PAC_OnChange(TdmSaude& s, fw::data::Field& Sender);
    //! The procedure's lookup; a procedure of none of the agreement's price
    //! tables is refused.
    static void ID_PROCED_TABELA_OnChange(Tdm& dm, fw::data::Field& Sender);
    //! A stock item with the current unit's prices: its name and unit.
    static void CADPRO_MOnChange(Tdm& dm, fw::data::Field& Sender);
    //! A stock item for continuous use: inactive or unknown items are refused.
    static void CADPRO_USO_OnChange(Tdm& dm, fw::data::Field& Sender);
    //! The same for the patient's continuous-use list (cdsPacUso).
    static void CADPRO_PACUSO_OnChange(TdmSaude& s, fw::data::Field& Sender);
};

}  // namespace tolv::saude
