#pragma once
// Brazilian taxpayer numbers: the check digits of a CPF (11 digits) and of a
// CNPJ (14 characters), and the punctuated form of either.
//
// A CNPJ may be numeric or alphanumeric: its first twelve characters are
// digits or upper-case letters, each worth its character code minus 48, and
// its last two are the numeric check digits.

#include <string>
#include <string_view>

namespace tolv {

//! Input masks of the document boxes ("*" takes a digit or a letter). Every
//! place of a CNPJ takes any of them, so nothing typed is dropped unseen: a
//! letter among the check digits is told as an invalid CNPJ instead.
inline constexpr std::string_view kMascaraCPF = "999.999.999-99";
inline constexpr std::string_view kMascaraCNPJ = "**.***.***/****-**";

//! True when characters 10 and 11 are the check digits of the first nine,
//! which must be digits and not all equal; characters after the eleventh
//! are ignored. Never throws.
bool ValidaCPF(std::string_view CPF);

//! True when characters 13 and 14 are the check digits of the first twelve
//! (digits or upper-case letters); characters after the fourteenth are
//! ignored. Never throws.
bool ValidaCNPJ(std::string_view CNPJ);

//! The digits and letters of a typed CNPJ, letters in upper case: what
//! ValidaCNPJ is given for a box whose text carries the mask's punctuation.
std::string SoCaracteresCNPJ(std::string_view texto);

//! "999.999.999-99" for 11 digits, "99.999.999/9999-99" for a CNPJ of 14
//! characters (letters upper-cased); a blank text comes back as it is, any
//! other text as given.
std::string FormataCPFCNPJ(std::string_view Documento);

//! The two check digits (0..9 each) of the first 9 (CPF) or 12 (CNPJ)
//! characters of `base`, each worth its code minus 48 (modulus 11).
struct DigitosVerificadores {
    int dv1;
    int dv2;
};
DigitosVerificadores CalculaDigitos(std::string_view base, bool cnpj);

}  // namespace tolv
