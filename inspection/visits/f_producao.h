#pragma once
// The agents' daily production (ZQ_PRODUCAO): each entry says an agent
// carried out an inspection procedure on a date, a number of times,
// optionally at an establishment. Entries made by the visit record carry
// the visit's code and are listed, changed and deleted here like any other.

#include "inspection/forms/barra_pesquisa.h"
#include "inspection/forms/f_cadastro.h"

namespace tolv {

extern const CadastroInfo kCadastroProducao;

class TfrmProducao : public TfrmCadastro, public FiltroVisitas {
public:
    explicit TfrmProducao(fw::web::Session& s);
    ~TfrmProducao() override;

    // Search bar: edNumero, edData1, edData2, edEstab, btnEstab, edAgente, btnAgente (FiltroVisitas).
    fw::web::Button* btnLayout;

    // ---- Edit page ----
    fw::web::DBEdit* dbeCD_VISITA;
    fw::web::DBDateTimePicker* dtpDATA;
    fw::web::DBEdit* dbeCD_ESTABELECIMENTO;
    fw::web::Button* btnBuscaEstab;
    fw::web::DBEdit* dbeNOME_FANTASIA;
    fw::web::DBEdit* dbeCD_AGENTE;
    fw::web::Button* btnBuscaAgente;
    fw::web::DBEdit* dbeAGENTE;
    fw::web::DBEdit* dbeCD_PROCEDIMENTO;
    fw::web::Button* btnBuscaProcedimento;
    fw::web::DBEdit* dbePR_DESCRI;
    fw::web::DBEdit* dbeCD_PROCED;
    fw::web::DBEdit* dbeQTD;

    // ---- Handlers ----
    void UniFormShowProducao();
    void edNumeroKeyDown(int Key);
    void btnEstabClick();
    void btnAgenteClick();
    void btnBuscaEstabClick();
    void btnBuscaAgenteClick();
    void btnBuscaProcedimentoClick();
    void btnLayoutClick();

protected:
    void Pesquisa(const std::string& texto) override;
    void CarregaRegistro(const fw::data::Value& chave) override;
    bool ValidaCampos() override;
    void AntesDeGravar(fw::data::ClientDataSet& registro) override;
    void PreparaBuscaDoSalvo(const fw::data::Value& chave, const fw::data::Value& descricao) override;
    fw::web::Component* FocoInclusao() const override;
    fw::web::Component* FocoAlteracao() const override;

private:
    void CriaPesquisa();
    void CriaEdicaoProducao();
};

//! The session's instance.
TfrmProducao& frmProducao();
TfrmProducao& frmProducao(fw::web::Session& s);

}  // namespace tolv
