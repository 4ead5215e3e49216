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

    // ---- Lookups of the wider system's codes ------------------------------------------
    // Each looks the changed code up through the module's field lookup and
    // copies the row's descriptions into the record, or clears them (and the
    // code) with its message.
    static void CD_CBO_OnChange(Tdm& dm, fw::data::Field& Sender);  //!< only a field CD_CBO of 6+ characters
    static void CD_CBO_PROFISSAO_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void CD_NACIONALIDADE_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void CD_ETNIA_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void MUNNASCTO_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void CD_UNIDADE_CADASTRO_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void CD_UNIDADE_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void CD_LOGRADOURO_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void CARGO_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void CD_APLICACAO_MOnChange(Tdm& dm, fw::data::Field& Sender);
    static void CD_AUDITOR_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void CD_MEDICO_SADT_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void NMATRICULA_Xalpa_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void CD_CONVENIO_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void CD_PLANO_OnChange(Tdm& dm, fw::data::Field& Sender);  //!< by CD_CONVENIO and CD_PLANO
    static void CD_SERVICO_MOnChange(Tdm& dm, fw::data::Field& Sender);
    static void CD_TIPOPREST_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void CD_TIPOUNI_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void CD_CARATER_INTERNA_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void CD_CBOR_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void CD_CNAER_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void CD_CLINICA_ESPEC_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void CD_ESPEC_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void CD_UNIDADE_ESTOQUE_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void CD_UNIDADE_INTERNA_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void ID_ENCA_STATUS_INICIAL_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void ID_ENCA_STATUS_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void ID_STATUS_GUIA_AGENDADA_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void ID_STATUS_GUIA_AGEND_EXC_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void ID_STATUS_GUIA_RESULTADO_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void CD_PNI_VACINA_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void CD_FABRICANTE_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void CD_COMUNIT_OnChange(Tdm& dm, fw::data::Field& Sender);
    //! Another medicine for continuous use: the stock item of cdsPacUso is
    //! cleared first; a null code looks nothing up.
    static void CD_MEDICAMENTO_PACUSO_OnChange(TdmSaude& s, fw::data::Field& Sender);
    //! A postcode that is no valid one, or one of another municipality, is
    //! refused with its message; the field is cleared and the operation aborted.
    static void CEP_OnChange(Tdm& dm, fw::data::Field& Sender);
    //! Attached to the unit's shift; does nothing.
    static void CD_TURNO_OnChange(Tdm& dm, fw::data::Field& Sender);
};

}  // namespace tolv::saude
