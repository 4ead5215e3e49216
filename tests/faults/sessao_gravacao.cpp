/*
 * Builds one session's data modules and repeats the form's save on them. Prepara fills the master
 * dataset and the two detail grids with pending rows, and Salva hands all three to one SalvarDados
 * call. Errors reported by the callbacks collect in m_erros, from which Salva takes the text it
 * throws.
 */
#include "tests/faults/sessao_gravacao.h"

#include <stdexcept>

#include "core/classe_base.h"
#include "core/salvar_dados.h"
#include "inspection/classes/classes_zq_estabelecimento.h"

namespace tolv::faults {

using fw::data::ClientDataSet;
using fw::data::Params;

SessaoGravacao::SessaoGravacao(const DatabasePaths& paths, std::string login) {
    m_dados.CAM_BANCO = paths.main;
    m_dados.CAM_LOG = paths.log;
    m_dados.CAM_FOTOS = paths.photo;
    m_dados.US_LOGIN = std::move(login);
    // The paths and login are filled in first, because the module is built from m_dados.
    m_dm = std::make_unique<Tdm>(m_dados);
    // The callbacks capture this, so the object must stay at its address while the modules live.
    m_dm->TrataErroAtualizacao = [this](const std::string& m, const fw::data::ClientDataSet*) { m_erros.push_back(m); };
    m_tolv = std::make_unique<TdmTolv>(*m_dm);
    m_tolv->MostraMensagem = [this](std::string_view t, int) { m_erros.emplace_back(t); };
    m_tolv->UnidadeAtual = [] { return fw::data::Value(7); };
    m_dm->ModulosDaSessao = [this] { return std::vector<fw::data::DataModule*>{m_dm.get(), m_tolv.get()}; };
}

SessaoGravacao::~SessaoGravacao() = default;

void SessaoGravacao::Prepara(const std::string& nome) {
    // Filled from the table classes' statements, as the establishment form does.
    auto carrega = [this](ClientDataSet& alvo, const TClasse_Base& cls, Params params = {}) {
        // The same query component loads all three datasets in turn, so it is closed before its
        // statement changes.
        m_dm->cdsGet_Data->Close();
        m_dm->cdsGet_Data->SetCommandText(cls.Get_SQL(TipoBanco, 1));
        m_dm->cdsGet_Data->Params() = std::move(params);
        m_dm->cdsGet_Data->OpenSetDataTo(alvo);
    };
    auto& estab = *m_tolv->cdsEstab;
    carrega(estab, Classe<TZq_estabelecimento>());
    estab.Append();
    estab.FieldByName("NOME_FANTASIA").SetAsString(nome);
    estab.FieldByName("RAZAO_SOCIAL").SetAsString(nome + " LTDA");
    estab.Post();

    ClientDataSet& ativ = m_atividades;
    ClientDataSet& resp = m_tecnicos;
    carrega(ativ, Classe<TZq_estab_cnae>());
    // Each grid gets the session's provider for its own table; tests hook that provider to act in
    // the middle of a save.
    ativ.SetProvider(m_tolv->dspEstCna);
    carrega(resp, Classe<TZq_estab_responsavel>());
    resp.SetProvider(m_tolv->dspEstRes);
    for (const char* cnae : kAtividades) {
        ativ.Append();
        ativ.FieldByName("CD_ESTABELECIMENTO").SetAsInteger(0);  // the master's key of this save
        ativ.FieldByName("CD_CNAE").SetAsString(cnae);
        ativ.Post();
    }
    for (int tecnico : kTecnicos) {
        resp.Append();
        resp.FieldByName("CD_ESTABELECIMENTO").SetAsInteger(0);
        resp.FieldByName("CD_RESPONSAVEL").SetAsInteger(tecnico);
        resp.Post();
    }
}

int64_t SessaoGravacao::Salva() {
    auto& estab = *m_tolv->cdsEstab;
    // m_erros keeps the errors of earlier saves, so its size marks where this one's begin: with 2
    // old entries, the exception quotes m_erros[2].
    const size_t erros_antes = m_erros.size();
    if (SalvarDados(*m_dm, {&estab, &m_atividades, &m_tecnicos}) != 0)
        throw std::runtime_error("save of " + estab.FieldByName("NOME_FANTASIA").AsString() + " failed: " +
                                 (m_erros.size() > erros_antes ? m_erros[erros_antes] : std::string("(no message)")));
    // Read only after a result of 0, from the row that was saved.
    return estab.FieldByName("CD_ESTABELECIMENTO").AsInteger();
}

}  // namespace tolv::faults
