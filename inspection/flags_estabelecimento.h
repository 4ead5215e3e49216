#pragma once
// Derived establishment flags: complexity, licence, registration and
// exemption follow from the establishment's activities (ZQ_ESTAB_CNAE and
// the requirement and complexity of each CNAE code). Recomputed after every
// activity row a save applies, in that save's transaction.

#include <cstdint>
#include <optional>
#include <string>

#include "framework/data/firebird/database.h"

namespace fw::data {
class ClientDataSet;
}

namespace tolv {

//! The flags of one establishment as stored ('S' or none for the last three).
struct FlagsEstabelecimento {
    char complexidade = 'N';  //!< 'A' high, 'M' medium, 'B' basic, 'N' none
    bool licenca = false;
    bool cadastro = false;
    bool isento = true;
};

//! Recomputes the flags of establishment `CD_ESTABELECIMENTO` from its
//! activities as `tr` sees them, then re-derives FLG_ISENTO of every
//! establishment from its own licence and registration flags. Rows are
//! written only where a value changes, so concurrent saves of other
//! establishments do not contend for rows they leave as they are. Any
//! failing statement throws: the caller's save fails and is rolled back
//! rather than keeping stale flags. Returns the establishment's flags.
FlagsEstabelecimento RecalculaFlagsEstabelecimento(fw::data::fb::Attachment& att, fw::data::fb::Transaction& tr,
                                                   int64_t CD_ESTABELECIMENTO);

//! The same for the establishment of an applied activity row of a delta
//! (its new CD_ESTABELECIMENTO, or the old one for a deletion).
FlagsEstabelecimento RecalculaFlagsEstabelecimento(fw::data::fb::Attachment& att, fw::data::fb::Transaction& tr,
                                                   const fw::data::ClientDataSet& delta);

}  // namespace tolv
