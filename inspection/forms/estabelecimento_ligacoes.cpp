#include "inspection/forms/estabelecimento_ligacoes.h"

namespace tolv {

// Until those forms exist the buttons open nothing.
void MostraImportacaoCnpj(TfrmEstabelecimento&) {}
void MostraDocumentos(TfrmEstabelecimento&, const fw::data::Value&) {}
void MostraAnexos(TfrmEstabelecimento&, const fw::data::Value&, const fw::data::DataPacket&) {}

}  // namespace tolv
