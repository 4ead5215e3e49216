#pragma once
// The session's main data module with the wider system's part, over copies
// of databases made once for the whole test binary (making them is the slow
// part; copying three files is not).

#include "healthtables/dm_saude.h"
#include "tests/core/dm_fixture.h"

namespace tolv {

//! The databases every test of the binary starts from, made on first use.
inline const testing::TestDatabases& BasesModelo() {
    static const testing::TestDatabases modelo(false);
    return modelo;
}

class SaudeDmTest : public DmTest {
protected:
    SaudeDmTest() : DmTest(BasesModelo()), saude(*dm) {}
    TdmSaude saude;
};

}  // namespace tolv
