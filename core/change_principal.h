#pragma once
// Field handlers of the main data module's client datasets: phone, diagnosis
// code, number and yes/no texts normalised as they are typed (set-text
// handlers, which store the value themselves), the body-mass index kept up
// to date, and the district, municipality and professional codes looked up
// through the module's field lookup. The module's AfterOpen events attach
// them by field name each time a dataset opens.

#include <string_view>

#include "core/consulta_lookup.h"

namespace fw::data {
class Field;
}

namespace tolv {

class Tdm;

class TChange_principal {
public:
    // ---- Set-text handlers ----------------------------------------------------
    //! The empty phone masks clear the field; 8 to 11 digits are formatted
    //! "(00) 1234-5678", "(00)12345-6789", "(35) 1234-5678", "(35)91234-5678";
    //! any other count is stored as typed.
    static void CorrigeTELEFONE(fw::data::Field& Sender, std::string_view Text);
    //! "a00" -> "A00.", "a001" -> "A00.1"; anything else upper-cased; blank clears.
    static void CorrigeCID(fw::data::Field& Sender, std::string_view Text);
    //! A whole number zero-padded to two (three) digits; blank or not a number clears.
    static void Corrige00(fw::data::Field& Sender, std::string_view Text);
    static void Corrige000(fw::data::Field& Sender, std::string_view Text);
    //! Upper-cased; blank clears.
    static void SetMaiusculo(fw::data::Field& Sender, std::string_view Text);
    //! "S" or "N" (any case) stored upper-cased; anything else is refused
    //! with a message and clears the field.
    static void VerificaSN(Tdm& dm, fw::data::Field& Sender, std::string_view Text);
    //! On PESO and ESTATURA: stores the typed text and recomputes IMC; a
    //! height without a decimal comma is in centimetres. Never fails.
    static void CalculaIMC(fw::data::Field& Sender, std::string_view Text);

    // ---- Lookups --------------------------------------------------------------
    static const ArgumentosLookup CD_BAIRRO;     //!< REGIAO
    static const ArgumentosLookup CD_MUNICIPIO;  //!< CADMUN
    static const ArgumentosLookup CD_LOGRADOURO; //!< RUAS
    static const ArgumentosLookup CD_MEDICO;     //!< CADMEDICO, into MEDICO
    static const ArgumentosLookup CD_PROF;       //!< EX_PROFISSIONAIS (laboratory)
    static const ArgumentosLookup CD_PROF_RX;    //!< RX_PROFISSIONAL (radiology)

    //! A district code of fewer than five characters is first rewritten
    //! zero-padded to five digits (which looks it up); a code that is not a
    //! number fails with the conversion error.
    static void CD_BAIRRO_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void CD_MUNICIPIO_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void CD_MEDICO_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void CD_PROF_OnChange(Tdm& dm, fw::data::Field& Sender);
    static void CD_PROF_RX_OnChange(Tdm& dm, fw::data::Field& Sender);

    //! Gives the module's districts, streets and users datasets, at each
    //! open, their field handlers (the users dataset once it exists).
    static void Liga(Tdm& dm);
};

}  // namespace tolv
