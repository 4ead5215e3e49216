#pragma once
// A statement run on one of the main data module's runner datasets, which
// is always left closed afterwards so the next caller finds it free.

#include <string>
#include <utility>

#include "framework/data/client_dataset.h"

namespace tolv {

//! The rows of `sql` with its parameters.
fw::data::DataPacket Consulta(fw::data::ClientDataSet& runner, const std::string& sql,
                              const fw::data::Params& params);

//! Runs `sql` and hands the open runner to `ler`; closed after, also when `ler` throws.
template <class F>
void Consulta(fw::data::ClientDataSet& runner, const std::string& sql, fw::data::Params params, F&& ler) {
    runner.Close();
    runner.SetCommandText(sql);
    runner.Params() = std::move(params);
    runner.Open();
    try {
        ler(runner);
    } catch (...) {
        runner.Close();
        throw;
    }
    runner.Close();
}

}  // namespace tolv
