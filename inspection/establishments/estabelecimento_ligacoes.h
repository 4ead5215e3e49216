#pragma once
// The forms the establishment registry opens from its buttons: the company
// lookup by CNPJ, the documents and registration sheet, and the
// attachments. Each shows its form modally; the registry has done its own
// checks and hands over the establishment chosen.

#include "framework/data/data_packet.h"
#include "framework/data/value.h"
#include "framework/web/session.h"

namespace tolv {

class TfrmEstabelecimento;

//! "Buscar na Base Nacional": fills the establishment being inserted.
void MostraImportacaoCnpj(TfrmEstabelecimento& frm);
//! Whether the company lookup has a service to ask (its button is offered only then).
bool PesquisaCnpjLigada(fw::web::Session& s);
//! "Documentos e Ficha Cadastral" for the establishment `codigo`.
void MostraDocumentos(TfrmEstabelecimento& frm, const fw::data::Value& codigo);
//! "Anexos" of the establishment `codigo`, whose row (statement 2) is `estab`.
void MostraAnexos(TfrmEstabelecimento& frm, const fw::data::Value& codigo, const fw::data::DataPacket& estab);

}  // namespace tolv
