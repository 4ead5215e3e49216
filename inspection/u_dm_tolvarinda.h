#pragma once
// The inspection data module: one provider per inspection table the module
// writes and a client dataset per master table. The inspection forms edit
// their master records in its client datasets and hand their detail
// datasets to its providers when they save. The providers write inside the
// save's transaction, draw new keys from the key counter, give a new
// master's key to the detail rows of the same save, write one audit row per
// applied row and, for the activities of an establishment, recompute the
// establishment's derived flags. One per session (`dmTolv`).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "framework/data/client_dataset.h"
#include "inspection/change_tolvarinda.h"
#include "framework/data/data_module.h"

namespace tolv {

//! A visit's save refused because its schedule entry is gone or was launched by another user.
inline constexpr const char* kAgendamentoIndisponivel =
    "Este agendamento foi excluído ou já teve sua visita lançada por outro usuário.\rA visita não foi gravada.";

class Tdm;
class TProvedor;

class TdmTolv : public fw::data::DataModule {
public:
    //! Built on the session's main data module. When the session's data
    //! modules were already wired (its first connect came before this
    //! module), this module wires itself the same way.
    explicit TdmTolv(Tdm& dm);

    Tdm& dm;  //!< the session's main data module

    // ---- Master tables: provider and client dataset ------------------------
    fw::data::ClientDataSet* cdsAgente;        TProvedor* dspAgente;        //!< AGENTES
    fw::data::ClientDataSet* cdsEstab;         TProvedor* dspEstab;         //!< ZQ_ESTABELECIMENTO
    fw::data::ClientDataSet* cdsResponsavel;   TProvedor* dspResponsavel;   //!< ZQ_RESPONSAVEIS
    fw::data::ClientDataSet* cdsProcedimento;  TProvedor* dspProcedimento;  //!< ZQ_TBPROC
    fw::data::ClientDataSet* cdsProvidencia;   TProvedor* dspProvidencia;   //!< ZQ_TBPROV
    fw::data::ClientDataSet* cdsOrigem;        TProvedor* dspOrigem;        //!< ZQ_TBVIOR
    fw::data::ClientDataSet* cdsFinalidade;    TProvedor* dspFinalidade;    //!< ZQ_TBVIFI
    fw::data::ClientDataSet* cdsCNAE;          TProvedor* dspCNAE;          //!< ZQ_TBCNAE
    fw::data::ClientDataSet* cdsProd;          TProvedor* dspProd;          //!< ZQ_PRODUCAO
    fw::data::ClientDataSet* cdsVisita;        TProvedor* dspVisita;        //!< ZQ_VISITAS
    fw::data::ClientDataSet* cdsAgenda;        TProvedor* dspAgenda;        //!< ZQ_AGENDA_VISITA

    // ---- Detail tables: the forms' own datasets are applied through these --
    TProvedor* dspVisProv;  //!< ZQ_VISITA_PROVIDENCIA
    TProvedor* dspVisFin;   //!< ZQ_VISITA_FINALIDADE
    TProvedor* dspVisProd;  //!< ZQ_PRODUCAO (the visit's production)
    TProvedor* dspVisProf;  //!< ZQ_VISITAS_PROF
    TProvedor* dspEstCna;   //!< ZQ_ESTAB_CNAE; recomputes the derived flags
    TProvedor* dspEstRes;   //!< ZQ_ESTAB_RESPONSAVEL
    TProvedor* dspAgeFin;   //!< ZQ_AGENDA_FINALIDADE

    // ---- What the shell gives the module -------------------------------------
    //! Shows a message box (text, icon code); by default only logged.
    std::function<void(std::string_view texto, int icone)> MostraMensagem;
    //! The current health unit's CD_UNIDADE (null when none is chosen); by
    //! default the main data module's chosen unit.
    std::function<fw::data::Value()> UnidadeAtual;
    //! The field lookup the field handlers run; by default ConsultaCampo,
    //! which the shell may replace by its own (focus, grid refresh).
    std::function<void(const ArgumentosLookup& args, fw::data::Field& Campo)> ValidaCampoLookup;

    //! The message of a new establishment whose document is registered.
    static std::string MensagemDuplicado(std::string_view nome_fantasia);
    //! Icon code of that message.
    static constexpr int kIconeDuplicado = 3;

private:
    //! Key of the last master inserted through a provider, and the save it
    //! was drawn in: a detail row carrying 0 takes it only in that save.
    struct ChaveMestre {
        int chave = 0;
        int64_t transacao = -1;
    };

    void AdicionaTabelas();
    void AdicionaEventosCds();

    //! Throws outside a save: rows of `tabela` are written only within one.
    void DentroDaGravacao(std::string_view tabela) const;
    //! The open save's transaction number; throws outside a save.
    int64_t TransacaoDaGravacao(std::string_view tabela);
    //! A new visit's schedule entry, claimed in the visit's save; throws
    //! when another user deleted or launched it meanwhile.
    void ReservaAgendamento(fw::data::ClientDataSet& delta);
    //! Draws `contador` until the key is free in `tabela` (the other key
    //! columns fixed by `outras`): typed or imported keys never collide.
    //! `formata` turns the counter's number into the key (default: the number).
    fw::data::Value ChaveLivre(std::string_view contador, const std::string& tabela, const std::string& coluna,
                               const fw::data::Params& outras = {},
                               const std::function<fw::data::Value(int)>& formata = {});
    //! Keeps a new master's key in its slot and the provider's Tag.
    void GuardaMestre(ChaveMestre& m, TProvedor* dsp, const fw::data::Value& chave);
    //! A detail row's master key column: 0 becomes the key its master got in this save.
    void ChaveDoMestre(fw::data::ClientDataSet& delta, std::string_view coluna, const ChaveMestre& m,
                       std::string_view tabela_mestre);
    //! An integer key column equal to 0 gets the next free key of `contador`.
    void ChaveSeZero(fw::data::ClientDataSet& delta, const std::string& coluna, std::string_view contador,
                     const std::string& tabela, const fw::data::Params& outras = {});

    void cdsEstabBeforePost(fw::data::ClientDataSet& ds);

    ChaveMestre m_estab;   //!< dspEstab.Tag and its save
    ChaveMestre m_visita;  //!< dspVisita.Tag and its save
    ChaveMestre m_agenda;  //!< dspAgenda.Tag and its save
};

}  // namespace tolv
