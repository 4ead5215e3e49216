#pragma once
// The design-time layouts of the visit prints: the blank visit form the
// agent fills in on site (origin "VISFORM", pipelines "Estab" and
// "Finalidade") and the visit receipt (origin "COMPVIS", pipelines
// "Visita", "Estab", "Finalidade", "Proc", "VisProf", "Prov", "Cab" and
// "Imagem"), and the receipt's texts for conclusion and risk.

#include <string>

#include "framework/data/value.h"
#include "framework/report/layout.h"

namespace tolv {

fw::report::Layout LayoutFormularioVisita();
fw::report::Layout LayoutComprovanteVisita();

//! Variables of the receipt that its screen fills: the conclusion and risk texts.
inline constexpr const char* kVarConclusao = "varConclusao";
inline constexpr const char* kVarRisco = "varRisco";
//! The shared-visit answer ("Sim"/"Não") of the receipt.
inline constexpr const char* kVarCompartilhada = "varCompartilhada";

//! "SATISFATÓRIA" ... for codes 1 to 5, "NÃO INFORMADO" for null or any other.
std::string TextoConclusao(const fw::data::Value& codigo);
//! "ELEVADO", "MODERADO", "BAIXO" for 1 to 3, "NÃO INFORMADO" otherwise.
std::string TextoRisco(const fw::data::Value& codigo);

}  // namespace tolv
