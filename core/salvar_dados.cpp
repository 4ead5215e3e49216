#include "core/salvar_dados.h"

#include <algorithm>
#include <optional>

#include <spdlog/spdlog.h>

#include "core/dm_principal.h"
#include "framework/data/firebird/error_text.h"

namespace tolv {

using fw::data::ClientDataSet;
using fw::data::DataPacket;

namespace {

void BeginSave(Tdm& dm) {
    if (!dm.uMM.TD.Active()) dm.uMM.TD = dm.Conexao.IniciaGravacao();
}

//! Never raises: a rollback that fails (its connection lost) leaves the
//! transaction ended all the same, and the engine drops what it held.
void RollbackSave(Tdm& dm) {
    for (auto* tr : {&dm.uMM.TDFoto, &dm.uMM.TD}) {
        try {
            tr->Rollback();
        } catch (const fw::data::fb::DatabaseError& e) {
            // Its connection lost, the server drops the transaction itself:
            // the loss was told when it was found.
            if (e.IsConnectionLost())
                spdlog::debug("desfazer a gravação: {}", fw::data::fb::ErrorText(e));
            else
                spdlog::warn("desfazer a gravação: {}", fw::data::fb::ErrorText(e));
        } catch (const std::exception& e) {
            spdlog::warn("desfazer a gravação: {}", fw::data::fb::ErrorText(e));
        }
    }
}

//! After a failed save: a connection found lost is closed, so the next save
//! connects again.
void FechaPerdidas(Tdm& dm, std::exception_ptr e) {
    for (auto* cnx : {&dm.Conexao, &dm.CnxFoto, &dm.CnxLog}) cnx->FechaSePerdida(e);
}

void CommitSave(Tdm& dm) {
    try {
        // A save on both databases (a document and its content) commits in
        // two phases, so that a failure leaves neither row behind.
        if (dm.uMM.TD.Active() && dm.uMM.TDFoto.Active()) {
            dm.uMM.TDFoto.Prepare();
            dm.uMM.TD.Prepare();
        }
        if (dm.uMM.TD.Active()) dm.uMM.TD.Commit();
        if (dm.uMM.TDFoto.Active()) dm.uMM.TDFoto.Commit();
    } catch (...) {
        RollbackSave(dm);
        FechaPerdidas(dm, std::current_exception());
        throw;
    }
}

//! Every pending change of the open datasets (one at least) is a deletion.
bool SoExclusoes(const std::vector<ClientDataSet*>& DataSets) {
    bool alguma = false;
    for (ClientDataSet* ds : DataSets) {
        if (!ds->Active()) continue;
        const auto delta = ds->Delta();
        for (delta->First(); !delta->Eof(); delta->Next()) {
            if (delta->CurrentUpdateKind() != fw::data::UpdateKind::Delete) return false;
            alguma = true;
        }
    }
    return alguma;
}

//! What a dataset held: its data with pending changes, and where it stood.
struct Snapshot {
    DataPacket data;
    int recno = 0;
};

}  // namespace

int SalvarDados(Tdm& dm, const std::vector<ClientDataSet*>& DataSets) {
    std::vector<std::optional<Snapshot>> snapshots;
    for (ClientDataSet* ds : DataSets) {
        if (!ds->Active()) {
            snapshots.emplace_back();
            continue;
        }
        ds->CheckBrowseMode();  // a row still in edit or insert is posted first
        snapshots.push_back(Snapshot{ds->Data(), ds->RecNo()});
    }
    auto restore = [&] {
        for (size_t i = 0; i < DataSets.size(); ++i) {
            if (!snapshots[i]) continue;
            DataSets[i]->SetData(snapshots[i]->data);
            if (snapshots[i]->recno > 0 && snapshots[i]->recno <= DataSets[i]->RecordCount())
                DataSets[i]->SetRecNo(snapshots[i]->recno);
        }
    };

    // Nothing pending (a preference set to the value it had): no transaction,
    // whose start and commit would each be a synchronous page write (forced
    // writes).
    const bool pendente = std::any_of(DataSets.begin(), DataSets.end(),
                                      [](ClientDataSet* ds) { return ds->Active() && ds->ChangeCount() > 0; });
    int errors = 0;
    try {
        if (pendente) BeginSave(dm);
        for (ClientDataSet* ds : DataSets) {
            if (!ds->Active()) continue;
            errors += ds->ApplyUpdates(0);
            if (errors > 0) break;
        }
    } catch (...) {
        // No transaction may stay open for the next save, and the screen must
        // not show as saved what was rolled back.
        RollbackSave(dm);
        restore();
        FechaPerdidas(dm, std::current_exception());
        throw;
    }
    if (errors == 0) {
        try {
            CommitSave(dm);
        } catch (const fw::data::fb::DatabaseError& e) {
            restore();  // rolled back after all: the changes are pending again
            // Told as a deletion: the user asked for one.
            if (e.CommitUnknown() && SoExclusoes(DataSets)) throw ExclusaoIncerta(e);
            throw;
        } catch (...) {
            restore();
            throw;
        }
    } else {
        restore();
        RollbackSave(dm);
    }
    return errors;
}

std::variant<int, DataPacket> SalvarDadosRetorno(Tdm& dm, const std::vector<ClientDataSet*>& DataSets,
                                                 bool RetornaDados) {
    int errors = 0;
    try {
        BeginSave(dm);
        for (ClientDataSet* ds : DataSets) errors += ds->ApplyUpdates(-1);
    } catch (...) {
        RollbackSave(dm);
        FechaPerdidas(dm, std::current_exception());
        throw;
    }
    if (errors == 0) CommitSave(dm);
    else RollbackSave(dm);
    if (RetornaDados && !DataSets.empty()) return DataSets.front()->Data();
    return errors;
}

}  // namespace tolv
