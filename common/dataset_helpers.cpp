/*
 * Moves client datasets in and out of editing, looks for repeated values, and runs statements on
 * the session's database with failures turned into a plain false. A look into the database's
 * catalogue guards the counting of references, since the table asked about may not exist there.
 */
#include "common/dataset_helpers.h"

#include <spdlog/spdlog.h>

#include "core/dm_principal.h"
#include "framework/data/client_dataset.h"
#include "framework/data/firebird/database.h"
#include "framework/data/firebird/error_text.h"

namespace tolv {

using fw::data::ClientDataSet;
using fw::data::DataSetState;

void EditaDataSet(ClientDataSet& DataSet) {
    if (DataSet.State() != DataSetState::Edit && DataSet.State() != DataSetState::Insert) DataSet.Edit();
}

void PostaDataSet(ClientDataSet& DataSet) {
    if (DataSet.State() == DataSetState::Edit || DataSet.State() == DataSetState::Insert) DataSet.Post();
}

bool RegistroNovo(const ClientDataSet& DataSet) {
    return DataSet.Active() && DataSet.GetUpdateStatus() == fw::data::UpdateStatus::Inserted;
}

bool ValorDuplicado(const ClientDataSet& DataSet, std::string_view Campo, const fw::data::Value& Valor) {
    // A clone without index or filter, so "first" means the natural order.
    ClientDataSet clone;
    clone.SetData(DataSet.Data());
    // The search moves only the clone's cursor; the caller's dataset stays on its record, whose
    // number is then compared with the one found.
    clone.First();
    if (!clone.Locate(Campo, Valor)) return false;
    return clone.RecNo() != DataSet.RecNo();
}

bool ExecutaSQL(Tdm& dm, const std::string& SQL) {
    try {
        dm.ExecutarComando(SQL);
        return true;
    } catch (const std::exception& e) {
        // The error's text goes only to the debug log; the caller learns no more than that the
        // statement failed.
        spdlog::debug("ExecutaSQL: {}", fw::data::fb::ErrorText(e));
        return false;
    }
}

bool ExecutaListaSQL(Tdm& dm, const std::vector<std::string>& Comandos) {
    for (const auto& c : Comandos)
        if (!ExecutaSQL(dm, c)) return false;
    return true;
}

bool TemColuna(fw::data::fb::Attachment& att, fw::data::fb::Transaction& tr, std::string_view Tabela,
               std::string_view Coluna) {
    fw::data::Params p;
    // Firebird keeps unquoted identifiers in upper case in its catalogue, and this comparison is
    // exact, so both names have to be passed in upper case.
    p.Set("TABELA", fw::data::Value(std::string(Tabela)));
    p.Set("COLUNA", fw::data::Value(std::string(Coluna)));
    return !fw::data::fb::Query(att, tr,
                                "SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :TABELA AND "
                                "RDB$FIELD_NAME = :COLUNA",
                                p)
                .rows.empty();
}

std::string ReferenciasUnificacao(Tdm& dm, std::string_view Tabela, std::string_view Campo, std::string_view Codigo) {
    {
        // The block ends the check's transaction object before the count below starts.
        fw::data::fb::Attachment& att = dm.Conexao.Banco();
        auto tr = att.StartTransaction();
        if (!TemColuna(att, tr, Tabela, Campo)) return {};
    }
    return dm.UnificarPegaReferencias(Tabela, Campo, Codigo);
}

}  // namespace tolv
