#pragma once
// Saving several client datasets in one transaction of the main database:
// all of them or none, with the datasets put back exactly as they were when
// anything fails.

#include <initializer_list>
#include <variant>
#include <vector>

#include "framework/data/data_packet.h"
#include "framework/data/firebird/database.h"

namespace fw::data {
class ClientDataSet;
}

namespace tolv {

class Tdm;

//! The commit of a save that only deleted rows was sent and could not be
//! confirmed (CommitUnknown): the rows may be gone or still there.
class ExclusaoIncerta : public fw::data::fb::DatabaseError {
public:
    explicit ExclusaoIncerta(const fw::data::fb::DatabaseError& e) : DatabaseError(e) {}
};

//! Applies the open datasets in order inside the session's save transaction
//! (begun unless one is open), stopping at the first that reports errors.
//! Returns the number of failed records: 0 means everything was committed;
//! otherwise the transaction was rolled back and every dataset holds again
//! what it held before the call, pending changes included. An exception
//! from an apply also rolls back and restores, then reaches the caller; a
//! commit not confirmed of a save that only deleted is an ExclusaoIncerta.
int SalvarDados(Tdm& dm, const std::vector<fw::data::ClientDataSet*>& DataSets);
inline int SalvarDados(Tdm& dm, std::initializer_list<fw::data::ClientDataSet*> DataSets) {
    return SalvarDados(dm, std::vector<fw::data::ClientDataSet*>(DataSets));
}

//! Applies every dataset (all records tried); commits when nothing failed,
//! else rolls back, restoring nothing. Returns the first dataset's data when
//! `RetornaDados`, else the number of failed records. A closed dataset raises.
std::variant<int, fw::data::DataPacket> SalvarDadosRetorno(Tdm& dm, const std::vector<fw::data::ClientDataSet*>& DataSets,
                                                           bool RetornaDados);

}  // namespace tolv
