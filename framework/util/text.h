#pragma once
// Small text operations on UTF-8 strings that many layers need.

#include <string>
#include <string_view>

namespace fw::util {

//! ASCII letters upper-cased; every other byte (UTF-8 sequences included) kept,
//! whatever the process locale says.
std::string AsciiUpper(std::string_view text);

//! The key Portuguese readers sort a text by: letters upper-cased and the
//! accented Latin-1 letters (UTF-8) without their accents ("Ç" as "C", "É"
//! as "E"), so that accents and case do not split the alphabet.
std::string PortugueseSortKey(std::string_view text);

//! Without leading and trailing white space (space, tab, CR, LF, VT, FF).
std::string TrimBlanks(std::string_view text);

//! A message of several lines on one: breaks become single spaces, no blank at the end.
std::string OneLine(std::string_view text);

}  // namespace fw::util
