#include "core/preferencias.h"

#include <cctype>

#include "core/classes_usuario.h"
#include "core/dm_principal.h"
#include "core/salvar_dados.h"
#include "framework/util/text.h"

namespace tolv {

TPreferencias::TPreferencias(Tdm& dm) : m_dm(dm) {
    // Default update mode (every written column in the row condition), no
    // key rule: the rows are found by user, screen and option.
    cdsPreferencia = dm.AdicionaTabela("Preferencia", "USUARIO_PREFERENCIA", Classe<TUsuario_preferencia>(),
                                       dm.Conexao, {}, {}, false)
                         .first;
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
    } catch (...) {
        cdsPreferencia->Close();
        throw;
    }
    cdsPreferencia->Close();
    return erros;
}

void TPreferencias::FechaPreferencias() { cdsPreferencia->Close(); }

}  // namespace tolv
