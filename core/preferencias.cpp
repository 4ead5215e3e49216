#include "core/preferencias.h"

#include <spdlog/spdlog.h>

#include <cctype>

#include "core/classes_usuario.h"
#include "core/dm_principal.h"
#include "core/salvar_dados.h"
#include "framework/data/firebird/error_text.h"
#include "framework/util/text.h"

namespace tolv {

namespace fb = fw::data::fb;
using fw::data::ClientDataSet;
using fw::data::UpdateKind;

namespace {

//! One statement for a new row and a stored one: two tabs of the same user
//! writing a screen's first preference at once meet no key violation.
constexpr const char* kGravaPreferencia =
    "UPDATE OR INSERT INTO USUARIO_PREFERENCIA (CD_USUARIO, TELA, OPCAO, VALOR) "
    "VALUES (:CD_USUARIO, :TELA, :OPCAO, :VALOR) MATCHING (CD_USUARIO, TELA, OPCAO)";

//! Tries of the statement: a row that another session inserted and
//! committed while this one waited for it is updated by the next try.
constexpr int kTentativas = 3;

//! The value a delta record holds for `campo` (the stored one when unchanged).
fw::data::Value Atual(ClientDataSet& delta, const char* campo) {
    const fw::data::Field& f = delta.FieldByName(campo);
    return f.IsAssigned() ? f.Value() : f.OldValue();
}

}  // namespace

TPreferencias::TPreferencias(Tdm& dm) : m_dm(dm) {
    // Default update mode (every written column in the row condition), no
    // key rule: the rows are found by user, screen and option.
    auto [cds, dsp] = dm.AdicionaTabela("Preferencia", "USUARIO_PREFERENCIA", Classe<TUsuario_preferencia>(),
                                        dm.Conexao, {}, {}, false);
    cdsPreferencia = cds;
    dsp->SetErrosSoNoLog(true);
    auto flags = dsp->BeforeUpdateRecord;
    dsp->BeforeUpdateRecord = [this, flags](fw::data::DataSetProvider& s, ClientDataSet& delta, UpdateKind kind,
                                            bool& aplicado) {
        flags(s, delta, kind, aplicado);
        if (kind == UpdateKind::Delete) return;
        const fw::data::Params p{{"CD_USUARIO", Atual(delta, "CD_USUARIO")}, {"TELA", Atual(delta, "TELA")},
                                 {"OPCAO", Atual(delta, "OPCAO")}, {"VALOR", Atual(delta, "VALOR")}};
        for (int tentativa = 1;; ++tentativa) {
            try {
                m_dm.ExecutarComando(kGravaPreferencia, p);
                break;
            } catch (const fb::DatabaseError& e) {
                if (tentativa == kTentativas || !(e.IsUniqueViolation() || e.IsLockConflict())) throw;
            }
        }
        aplicado = true;  // the audit row follows as for any record
    };
}

void TPreferencias::CarregaPreferencias(int Usuario, std::string_view Tela) {
    auto& runner = *m_dm.cdsGet_Data;
    runner.Close();
    runner.SetCommandText(Classe<TUsuario_preferencia>().Get_SQL(TipoBanco, 2));
    runner.Params() = {{"CD_USUARIO", Usuario}, {"TELA", std::string(Tela)}};
    runner.OpenSetDataTo(*cdsPreferencia);
}

std::string TPreferencias::GetPreferencia(std::string_view Opcao, std::string_view Padrao) const {
    if (cdsPreferencia->Locate("OPCAO", fw::util::AsciiUpper(Opcao))) return cdsPreferencia->FieldByName("VALOR").AsString();
    return std::string(Padrao);
}

void TPreferencias::SetPreferencia(std::string_view Opcao, std::string_view Valor, std::string_view Tela, int Usuario) {
    auto& cds = *cdsPreferencia;
    cds.First();
    if (cds.Locate("OPCAO", fw::util::AsciiUpper(Opcao))) {
        cds.Edit();
    } else {
        cds.Append();
        cds.FieldByName("CD_USUARIO").SetAsInteger(Usuario);
        cds.FieldByName("TELA").SetAsString(fw::util::AsciiUpper(Tela));
        cds.FieldByName("OPCAO").SetAsString(fw::util::AsciiUpper(Opcao));
    }
    cds.FieldByName("VALOR").SetAsString(std::string(Valor));
    cds.Post();
}

int TPreferencias::GravaPreferencias() {
    int erros = 0;
    try {
        erros = SalvarDados(m_dm, {cdsPreferencia});
    } catch (const std::exception& e) {
        // A convenience: not keeping it (the database away too) never stands
        // in the user's way.
        spdlog::warn("preferências não gravadas: {}", fw::data::fb::ErrorText(e));
        erros = 1;
    }
    cdsPreferencia->Close();
    return erros;
}

void TPreferencias::FechaPreferencias() { cdsPreferencia->Close(); }

}  // namespace tolv
