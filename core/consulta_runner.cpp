/*
 * Opens a statement on a shared runner, copies its rows into a packet and closes the runner before
 * returning them.
 */
#include "core/consulta_runner.h"

namespace tolv {

fw::data::DataPacket Consulta(fw::data::ClientDataSet& runner, const std::string& sql,
                              const fw::data::Params& params) {
    runner.Close();
    runner.SetCommandText(sql);
    runner.Params() = params;
    runner.Open();
    fw::data::DataPacket p = runner.ToPacket();
    runner.Close();
    return p;
}

}  // namespace tolv
