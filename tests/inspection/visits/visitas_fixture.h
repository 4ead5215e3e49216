#pragma once
// A test session of the module working in health unit 2 (the demo's
// inspection unit), with helpers to write schedule entries.

#include <string>

#include "common/modulos_sessao.h"
#include "common/trata_erro.h"
#include "tests/inspection/forms/cadastro_fixture.h"

namespace tolv {

class VisitasTest : public CadastroTest {
protected:
    VisitasTest() {
        // Errors reach the user as the program's server module shows them.
        s.App().OnException = [](fw::web::Session&, std::exception_ptr e) { TrataErro(e); };
        s.Run([] { dm().CarregaUnidade(2); });
    }

    //! A schedule entry; `dia` as 'YYYY-MM-DD'.
    void Agenda(int codigo, int unidade, const std::string& dia, const std::string& agente,
                const std::string& flag = "N", const std::string& estab = "138") {
        ExecMain("INSERT INTO ZQ_AGENDA_VISITA (CD_AGENDA, CD_UNIDADE, CD_ESTABELECIMENTO, CD_AGENTE, CD_ORIGEM_VISITA, "
                 "DT_VISITA, HR_VISITA, RELATO, FLAG_OK) VALUES (" + std::to_string(codigo) + ", " +
                 std::to_string(unidade) + ", " + estab + ", '" + agente + "', 2, '" + dia +
                 "', '09:30:00', 'Relato do agendamento " + std::to_string(codigo) + "', " +
                 (flag.empty() ? std::string("NULL") : "'" + flag + "'") + ")");
    }
    int64_t Conta(const std::string& sql) { return QueryMain(sql).rows.at(0).at(0).AsInteger(); }
};

}  // namespace tolv
