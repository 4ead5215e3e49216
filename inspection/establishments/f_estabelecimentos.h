#pragma once
// The establishment registry (ZQ_ESTABELECIMENTO): companies and persons
// under sanitary inspection, with their address and classification, the
// economic activities they carry out (CNAE, with the CEVS number and its
// validity) and their technicians. The master is edited in dmTolv.cdsEstab,
// the activities and technicians in the form's detail grids; the three are
// saved in one transaction, the activities' provider recomputing the
// derived flags. The list is searched on several criteria at once, all of
// them bound as parameters.

#include <string>

#include "common/controles_quorvant.h"
#include "framework/data/value.h"
#include "inspection/forms/f_cadastro_detalhe.h"

namespace fw::data::fb {
class Attachment;
}

namespace tolv {

extern const CadastroInfo kCadastroEstabelecimento;
extern const DetalheInfo kDetalheAtividades;
extern const DetalheInfo kDetalheTecnicos;

//! What the list page searches by.
struct CriteriosEstabelecimento {
    std::string matricula;  //!< a number; alone it rules out every other criterion
    std::string nome;       //!< start of NOME_FANTASIA
    std::string cadastro;   //!< "dd/mm/yyyy"; empty or "30/12/1899": any date
    int condicao = 0;       //!< 0 all, 1 exempt, 2 licence, 3 registration
    int complexidade = 0;   //!< 0 all, 1 high, 2 medium, 3 basic
    int situacao = 0;       //!< 0 all, 1 active, 2 inactive
    std::string cpf;        //!< as stored, with its mask
    std::string cnpj;
};

//! The list statement of `c` with its parameters, or a message when a
//! criterion cannot be searched ("Data inválida!", a matrícula that is no number).
struct ComandoPesquisaEstab {
    std::string sql;
    fw::data::Params params;
    std::string erro;
    PrefixoPesquisa prefixo;  //!< the name typed, which every row's name starts with
};
ComandoPesquisaEstab MontaPesquisaEstabelecimento(const CriteriosEstabelecimento& c);

//! Folds establishment `origem` into `destino` in one transaction: its
//! schedule entries, production, requests and visits go to `destino`, its
//! activities and technicians too unless `destino` has them already (the
//! rest are deleted), the derived flags of `destino` follow its activities
//! as they now are, and `origem` is deleted. Tables this database lacks are
//! passed over. Either all of it is done or, on an error (thrown), none.
void UnificaEstabelecimentos(fw::data::fb::Attachment& att, int64_t origem, int64_t destino);

class TfrmEstabelecimento : public TfrmCadastroDetalhe {
public:
    explicit TfrmEstabelecimento(fw::web::Session& s);
    ~TfrmEstabelecimento() override;

    // ---- List page ----
    fw::web::Edit* edEstabelecimento;   //!< "Matrícula"
    fw::web::Button* btnBuscaAvancada;  //!< the establishment picker
    fw::web::DateTimePicker* edCadastro;
    fw::web::Edit* edCPF;
    fw::web::Edit* edCNPJ;
    fw::web::ComboBox* cmbCondicao;
    fw::web::ComboBox* cmbComplex;
    fw::web::ComboBox* cmbSituacao;
    fw::web::Button* btnAnexos;
    fw::web::Button* btnUnificar;
    fw::web::Button* btnDocumentos;     //!< "Documentos e Ficha Cadastral"
    fw::web::Button* btnLayout;         //!< the listing's layouts

    // ---- Edit page ----
    fw::web::PageControl* pgcEstab;
    fw::web::TabSheet* tsDados;         //!< "Dados do Estabelecimento"
    fw::web::TabSheet* tsAtividades;    //!< "Atividades Econômicas"
    fw::web::TabSheet* tsTecnicos;      //!< "Técnicos/Responsáveis"
    fw::web::TabSheet* tsOutras;        //!< "Outras Informações"
    fw::web::DBEdit* dbeDT_CADASTRO;    //!< "Cadastrado:"
    fw::web::DBEdit* dbeCD_ESTABELECIMENTO;  //!< "Matrícula:"
    TUniQuorvantDBComboBox* cmbTipo;    //!< FLG_FISICA_JURIDICA
    fw::web::DBCheckBox* ckAtivo;
    fw::web::DBCheckBox* ckMEI;
    fw::web::DBEdit* dbeNOME_FANTASIA;
    fw::web::DBEdit* dbeRAZAO_SOCIAL;
    fw::web::DBEdit* dbeCPF;
    fw::web::DBEdit* dbeCNPJ;
    fw::web::Button* btnBuscaSERPRO;    //!< company lookup by CNPJ; hidden unless a company is being inserted
    fw::web::DBEdit* dbeCD_LOGRADOURO;
    fw::web::Button* btnLogradouro;     //!< "btnBuscaLogradouro": live while editing
    fw::web::DBEdit* dbeENDERECO;
    fw::web::DBEdit* dbeNUMERO;
    fw::web::DBEdit* dbeCOMPLEMENTO;
    fw::web::DBEdit* dbeCD_BAIRRO;
    fw::web::Button* btnBairro;
    fw::web::DBEdit* dbeBAIRRO;
    fw::web::DBEdit* dbeCD_MUNICIPIO;
    fw::web::Button* btnMunicipio;
    fw::web::DBEdit* dbeMUNICIPIO;
    fw::web::DBEdit* dbeUF;
    fw::web::DBEdit* dbeCEP;
    fw::web::DBEdit* dbeEMAIL;
    fw::web::DBEdit* dbeTEL;
    fw::web::DBLookupComboBox* cmbNatureza;  //!< CD_NATUREZA_JURIDICA
    fw::web::DBLookupComboBox* cmbEsfera;    //!< CD_ESFERA_ADMINISTRATIVA
    fw::web::DBNumberEdit* dbeVL_TAXA;
    TUniQuorvantDBComboBox* cmbControle;     //!< FLG_POSSUI_CONTROLE
    TUniQuorvantDBComboBox* cmbMatriz;       //!< FLG_MATRIZ_FILIAL
    TUniQuorvantDBComboBox* cmbPiscina;      //!< FLG_POSSUI_PISCINA
    TUniQuorvantDBComboBox* cmbAlbergante;   //!< FLG_ALBERGANTE_ALBERGADO
    fw::web::DBCheckBox* ckIsento;           //!< derived: read-only
    fw::web::DBCheckBox* ckLicenca;
    fw::web::DBCheckBox* ckCadastro;

    GradeDetalhe* gAtividades;   //!< cdsEstCna, dbgEstCna
    GradeDetalhe* gTecnicos;     //!< cdsEstRes, dbgEstRes
    fw::data::ClientDataSet* cdsEstCna;
    fw::data::ClientDataSet* cdsEstRes;
    std::unique_ptr<fw::data::ClientDataSet> cdsLisNat;  //!< ZQ_TBESNJ
    std::unique_ptr<fw::data::ClientDataSet> cdsLisEsf;  //!< ZQ_TBESEA

    // ---- Handlers ----
    void EstabFormShow();
    void edEstabelecimentoExit();
    void edEstabelecimentoChange();
    //! Another criterion typed or chosen: the matrícula box is cleared.
    void OutroCriterio();
    void btnBuscaAvancadaClick();
    void cmbTipoChange();
    void dbeCNPJExit();
    void dbeCPFExit();
    void dbeTELExit();
    void btnLogradouroClick();
    void btnBairroClick();
    void btnMunicipioClick();
    void btnUnificarClick();
    void btnAnexosClick();
    void btnBuscaSERPROClick();
    void mnDocumentosClick();
    void mnLayoutClick();
    //! The CNAE picker into the current activity row.
    void BuscaCNAE(GradeDetalhe& g);
    //! The technicians lookup (its "Novo" opens the technicians registry).
    void BuscaTecnico(GradeDetalhe& g);

    //! The criteria as the list page holds them.
    CriteriosEstabelecimento Criterios() const;

protected:
    void Pesquisa(const std::string& texto) override;
    void CarregaRegistro(const fw::data::Value& chave) override;
    bool ValidaCampos() override;
    fw::web::Component* FocoInclusao() const override { return dbeNOME_FANTASIA; }
    fw::web::Component* FocoAlteracao() const override { return cmbTipo; }
    void PreparaBuscaDoSalvo(const fw::data::Value& chave, const fw::data::Value& descricao) override;
    void LocalizaSalvo(const fw::data::Value& chave, const fw::data::Value& descricao) override;
    void FechaRegistro() override;
    void EdicaoIniciada(bool inclusao) override;

private:
    void CriaPesquisa();
    void CriaDados();
    void CriaOutras();
    //! "MEI" for companies only; the CNPJ lookup for a company being inserted.
    void MostraPorTipo();
    //! Clears the name, date, CPF and CNPJ boxes (a search by matrícula).
    void LimpaCriterios();
    void AtividadeCnaeChange(fw::data::Field& campo);
    void TecnicoChange(fw::data::Field& campo);
    void ValidaAtividade(fw::data::ClientDataSet& linha);
    //! A focus moves to a control of the data tab after a refused save.
    void FocaDados(fw::web::Component* c);
    //! The CNPJ or CPF box left: a wrong number is told once, the focus back in the box.
    void ConfereDocumento(fw::web::DBEdit& caixa, bool cnpj, const char* mensagem);

    std::vector<std::unique_ptr<fw::data::DataSource>> m_listas;  //!< of the lookup combos
    bool m_mesmo_texto = false;  //!< edEstabelecimento's text set by the form itself
    std::string m_matricula_recusada;  //!< the matrícula the last search refused
    std::string m_documento_recusado;  //!< the CNPJ or CPF last told wrong on leaving its box
};

//! The session's establishment registry.
TfrmEstabelecimento& frmEstabelecimento();
TfrmEstabelecimento& frmEstabelecimento(fw::web::Session& s);

}  // namespace tolv
