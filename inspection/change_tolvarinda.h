#pragma once
// Field handlers of the inspection data module's client datasets: a code
// typed into a field is looked up in its table and the description columns
// of the row found are copied into the record; a code not found is cleared
// and reported. The module's AfterOpen events attach them by field name
// each time a dataset opens (a copy into it included).

#include <string_view>

#include "core/consulta_lookup.h"

namespace fw::data {
class Field;
}

namespace tolv {

class TdmTolv;

//! The lookup without screen (ConsultaLookup on the main data module's
//! cdsValidacao): a code not found shows `msg_erro` (alert icon) through the
//! module's message hook.
void ConsultaCampo(TdmTolv& modulo, const ArgumentosLookup& args, fw::data::Field& Campo);

class TChange_tolvarinda {
public:
    static const ArgumentosLookup CD_LOGRADOURO;       //!< RUAS
    static const ArgumentosLookup CD_BAIRRO;           //!< REGIAO
    static const ArgumentosLookup CD_MUNICIPIO;        //!< CADMUN
    static const ArgumentosLookup CD_ORIGEM_VISITA;    //!< ZQ_TBVIOR
    static const ArgumentosLookup CD_ESPEC;            //!< ESPECIALIDADES
    static const ArgumentosLookup CD_PROCED;           //!< CADPROCED
    static const ArgumentosLookup SG_CODIGO;           //!< ZQ_TBCNSG
    static const ArgumentosLookup CD_ESTABELECIMENTO;  //!< ZQ_ESTABELECIMENTO
    static const ArgumentosLookup PR_CODIGO;           //!< ZQ_TBPROC (attached to CD_PROCEDIMENTO)
    static const ArgumentosLookup CD_AGENTE;           //!< AGENTES

    //! On CD_SERVICO and CD_CLASS: with both filled, DE_CLASS of the service
    //! classification, or cleared with "Código do Serviço/Classificação inválido!".
    static void CD_SERV_CLASS_OnChange(TdmTolv& modulo, fw::data::Field& Sender);

    //! Gives the module's client datasets, at each open, their field handlers.
    static void Liga(TdmTolv& modulo);
};

}  // namespace tolv
