#pragma once
// Small moves of client datasets between states, and statements run on the
// session's main database without a dataset.

#include <string>
#include <string_view>
#include <vector>

#include "framework/data/value.h"

namespace fw::data {
class ClientDataSet;
}
namespace fw::data::fb {
class Attachment;
class Transaction;
}

namespace tolv {

class Tdm;

//! Edit unless the dataset is already editing or inserting.
void EditaDataSet(fw::data::ClientDataSet& DataSet);
//! Post when the dataset is editing or inserting; otherwise nothing.
void PostaDataSet(fw::data::ClientDataSet& DataSet);
//! The current record is a new one: being inserted, or posted and not yet
//! stored (a refused save's, put back in edit).
bool RegistroNovo(const fw::data::ClientDataSet& DataSet);
//! Whether the first record holding `Valor` in `Campo` (natural order,
//! exact comparison) is another record than the current one.
bool ValorDuplicado(const fw::data::ClientDataSet& DataSet, std::string_view Campo, const fw::data::Value& Valor);

//! Runs one statement on the main database (inside an open save, else
//! committed at once); false on any error.
bool ExecutaSQL(Tdm& dm, const std::string& SQL);
//! The same for several statements, in order; false at the first error,
//! the statements already run staying run.
bool ExecutaListaSQL(Tdm& dm, const std::vector<std::string>& Comandos);

//! Whether the database has table `Tabela` with column `Coluna`: the
//! family's tables of other modules may be missing from it.
bool TemColuna(fw::data::fb::Attachment& att, fw::data::fb::Transaction& tr, std::string_view Tabela,
               std::string_view Coluna);
//! The merges' count of the rows of `Tabela` that name `Codigo` through
//! `Campo` (" com N referência(s)"), empty when none, and also when the
//! database lacks that table or column of another module.
std::string ReferenciasUnificacao(Tdm& dm, std::string_view Tabela, std::string_view Campo, std::string_view Codigo);

}  // namespace tolv
