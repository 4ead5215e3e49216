#pragma once
// The phonetic key of a person's name in Brazilian Portuguese spelling, as
// stored in NOME_FONETICO: accents folded, the particles DA, DAS, DE, DI,
// DO, DOS and E removed, doubled letters reduced, letters that sound alike
// written alike, blanks and H dropped. Stored keys must come out the same
// forever, so every rule, odd ones included, is part of the format.

#include <string>
#include <string_view>

namespace tolv {

//! The key of a UTF-8 name (up to a NUL character). `SemFinal` leaves out a
//! last C, G, P, Q, S, W or Z. "%" is kept, so an SQL pattern can be keyed
//! too. Empty when nothing of the name counts.
std::string GeraFonetica(std::string_view Nome, bool SemFinal);

}  // namespace tolv
