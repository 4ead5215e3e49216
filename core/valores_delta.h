#pragma once
// Texts and values of the fields of an update delta, as the provider
// events and the audit rows read them.

#include <string>

#include "framework/data/field.h"

namespace tolv {

//! Text of the new value when not null, else of the old value, else "".
std::string _NewValueString(const fw::data::Field& Campo);
//! Text of the old value; "" when it is null.
std::string _OldValueString(const fw::data::Field& Campo);
//! The new value when assigned and not null, else the old value.
fw::data::Value _NewOrOldValue(const fw::data::Field& Campo);

//! A value as the audit rows write it: "Em branco" for nothing, integers
//! plain, numbers with two decimals and a point, dates day first, binary
//! contents as a size placeholder (never the bytes).
std::string ValorParaTexto(fw::data::FieldType Tipo, const fw::data::Value& Valor);

}  // namespace tolv
