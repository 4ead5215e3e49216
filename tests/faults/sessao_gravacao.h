#pragma once
// One session's data modules outside a web session, as the shell makes them
// for each browser tab, and the save the fault tests repeat: a new
// establishment with its activities and technicians in one SalvarDados.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/database_files.h"
#include "core/dm_principal.h"
#include "framework/data/client_dataset.h"
#include "inspection/u_dm_tolvarinda.h"

namespace tolv::faults {

//! Activities (ZQ_TBCNAE) and technicians (ZQ_RESPONSAVEIS) of the demo data
//! every saved establishment gets.
inline constexpr const char* kAtividades[] = {"4711-3/02", "4723-7/00", "4712-1/00"};
inline constexpr int kTecnicos[] = {1, 2};
//! Name prefix of the establishments these tests save.
inline constexpr const char* kPrefixo = "FALHA ";

class SessaoGravacao {
public:
    SessaoGravacao(const DatabasePaths& paths, std::string login);
    ~SessaoGravacao();

    //! Saves a new establishment `nome` with every activity and technician
    //! in one save and returns its key. Throws when the save raises or
    //! reports failed records (with the first error reported).
    int64_t NovoEstabelecimento(const std::string& nome) {
        Prepara(nome);
        return Salva();
    }
    //! The two halves: the form filled (cdsEstab and its detail grids)...
    void Prepara(const std::string& nome);
    //! ...and saved in one SalvarDados.
    int64_t Salva();

    Tdm& dm() { return *m_dm; }
    TdmTolv& tolv() { return *m_tolv; }
    //! Update errors the session reported, in order.
    const std::vector<std::string>& Erros() const { return m_erros; }

private:
    DadosSessao m_dados;
    std::unique_ptr<Tdm> m_dm;
    std::unique_ptr<TdmTolv> m_tolv;
    fw::data::ClientDataSet m_atividades{"cdsEstCna"};  //!< the form's activity grid
    fw::data::ClientDataSet m_tecnicos{"cdsEstRes"};    //!< the form's technician grid
    std::vector<std::string> m_erros;
};

}  // namespace tolv::faults
