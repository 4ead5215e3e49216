#pragma once
// The main data module's part for the wider health system: the providers
// and client datasets of the family's other modules' tables (registered on
// the session's Tdm under their own names, so they are the module's
// components like any other) and the services only those modules call:
// validations against the procedure table, the patient register, the
// professionals' lotations and the billing calendar, and the call history
// of the waiting-room panels. No screen of this module reaches them.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/dm_funcoes_grid.h"
#include "core/dm_principal.h"

namespace tolv {

class TdmSaude {
public:
    //! Registers the wider system's providers and datasets on `dm` (once per session).
    explicit TdmSaude(Tdm& dm);
    TdmSaude(const TdmSaude&) = delete;
    TdmSaude& operator=(const TdmSaude&) = delete;

    Tdm& dm;
    //! Asks a yes/no question (a screen gives its dialog); none: the answer is no.
    std::function<bool(std::string_view pergunta)> Confirma;
    //! The plans of the agreement last looked up on a patient (CD_CONVENIO_PAC_OnChange).
    fw::data::DataPacket PlanosDoConvenio;

    // ---- Services ------------------------------------------------------------------
    //! Appends one call to CHAMADAS (key drawn when it is applied); only the
    //! digits of `Senha` are kept. With a message the call is also marked not yet called.
    void Atualiza_Historico_Chamadas(int Unidade, int Ficha, std::string_view Senha, std::string_view Origem,
                                     std::string_view Chamou, std::string_view Mensagem);
    void Atualiza_Historico_Chamadas(int Unidade, int Ficha, std::string_view Senha, std::string_view Origem,
                                     std::string_view Chamou);
    //! Whether the unit already has billing for the competence holding `Data`
    //! ("DD/MM/YYYY" or "YYYY-MM-DD").
    bool Verifica_Competencia_Fechada(std::string_view Unidade, std::string_view Data);
    //! Whether the professional is lotated in the unit with the specialty (a
    //! blank professional passes); refused with an error message.
    bool Validar_Lotacao(std::string_view Unidade, std::string_view Medico, std::string_view Especialidade);
    //! Whether the patient is active and alive (blank passes); each failing
    //! condition shows its alert.
    bool Validar_Paciente_Ativo(std::string_view Matricula);
    //! Whether the procedure may be recorded for this patient, professional
    //! and the current unit; the first failing rule shows its message.
    bool Validar_Procedimento(std::string_view Cbo, std::string_view Procedimento, std::string_view Idade,
                              std::string_view Sexo, std::string_view Cns_Profissional, std::string_view Cid,
                              std::string_view Carater_Atend, std::string_view Matricula);

    //! The user's right of kind `vTipo` on option `vOpcao` of this module:
    //! "VIS" and "BLQ" ask whether the option's row exists, any other kind
    //! (INC, ALT, EXC...) whether that column of the row is "S". A user
    //! without rows in the module (or code 0) may do everything but "BLQ".
    bool VerificaPermissaoBotao(std::string_view vOpcao, int vUsuario_Codigo, std::string_view vTipo);

    //! Gives a form's grid the user's stored column layout through a grid
    //! module kept until SalvaConfigGrid; any failure leaves the grid as designed.
    void CarregaConfigGrid(fw::web::Form& Formulario, fw::web::DBGrid& Grid_Org, std::string_view Tela);
    //! Stores the grid's layout and lets the grid module go; without a
    //! module loaded, or once the grid's form was released, it does nothing.
    void SalvaConfigGrid();
    std::unique_ptr<TdmFuncoesGrid> _dm_FuncUniDBGrid;

    // ---- Datasets and providers ------------------------------------------------------
    fw::data::ClientDataSet* cdsPaciente;     TProvedor* dspPaciente;     //!< CADSOCIAL, patients
    fw::data::ClientDataSet* cdsFlutuante;    TProvedor* dspFlutuante;    //!< CADSOCIAL, floating citizens
    fw::data::ClientDataSet* cdsPacUni;       TProvedor* dspPacUni;       //!< CADSOCIAL_CADUNI
    fw::data::ClientDataSet* cdsPacUso;       TProvedor* dspPacUso;       //!< CADSOCIAL_CONTINUO
    fw::data::ClientDataSet* cdsPacFields;    TProvedor* dspPacFields;    //!< CADSOCIAL_OBRIGATORIOS
    fw::data::ClientDataSet* cdsPacFot;       TProvedor* dspPacFot;       //!< FOTOS (photo database)
    fw::data::ClientDataSet* cdsPais;         TProvedor* dspPais;         //!< NACIONALIDADE
    fw::data::ClientDataSet* cdsFamilia;      TProvedor* dspFamilia;      //!< DOMICILIO
    fw::data::ClientDataSet* cdsProfissional; TProvedor* dspProfissional; //!< CADMEDICO
    fw::data::ClientDataSet* cdsProfUni;      TProvedor* dspProfUni;      //!< UNIDADE_PROF
    fw::data::ClientDataSet* cdsUniPsf;       TProvedor* dspUniPSF;       //!< CADUNI_PSF
    fw::data::ClientDataSet* cdsEntidade;     TProvedor* dspEntidade;     //!< TELEFONES_UTEIS
    fw::data::ClientDataSet* cdsOutMed;       TProvedor* dspOutMed;       //!< CADEST_OUTROS
    fw::data::ClientDataSet* cdsFornecedor;   TProvedor* dspFornecedor;   //!< DESFOR
    fw::data::ClientDataSet* cdsMPre;         TProvedor* dspMPre;         //!< PRESCRICAO_MODELO
    fw::data::ClientDataSet* cdsItMPre;       TProvedor* dspItMPre;       //!< PRESCRICAO_MODELO_ITEM
    fw::data::ClientDataSet* cdsCampo;        TProvedor* dspCampo;        //!< CAMPO_CUSTOMIZADO
    fw::data::ClientDataSet* cdsDesenho;      TProvedor* dspDesenho;      //!< DESENHO_CAMPO_CUSTOMIZADO
    fw::data::ClientDataSet* cdsQuest;        TProvedor* dspQuest;        //!< QUESTIONARIO
    fw::data::ClientDataSet* cdsChamadas;     TProvedor* dspChamadas;     //!< CHAMADAS
    fw::data::ClientDataSet* cdsTiposSenhas;  TProvedor* dspTiposSenhas;  //!< SENHAS_TOTEM
    fw::data::ClientDataSet* cdsRecEnv;       TProvedor* dspRecEnv;       //!< RECADO, sent
    fw::data::ClientDataSet* cdsRecRec;       TProvedor* dspRecRec;       //!< RECADO, received
    fw::data::ClientDataSet* cdsNotifica;     TProvedor* dspNotifica;     //!< NOTIFICACAO
    fw::data::ClientDataSet* cdsAndroid;      TProvedor* dspAndroid;      //!< ARQUIVOS_ANDROID
    fw::data::ClientDataSet* cdsEncPDF;       TProvedor* dspEncPDF;       //!< ENCAMINHAMENTO_PDF
    fw::data::ClientDataSet* cdsUnidade;      TProvedor* dspUnidade;      //!< CADUNI
    fw::data::ClientDataSet* cdsInstituicao;  TProvedor* dspInstituicao;  //!< DADOSMUNICIPIOS, the settings row
    // Datasets that the other modules fill and apply through a provider of their choice.
    fw::data::ClientDataSet* cdsProfEspec;    //!< UNIDADE_PROF_ESPEC, a professional's lotations
    fw::data::ClientDataSet* cdsValidaPSF;    //!< CADUNI_PSF, a unit's family-health areas
    // Providers without a dataset of their own.
    TProvedor* dspUniHab;       //!< CADUNI_HABILITACAO
    TProvedor* dspUniINE;       //!< CADUNI_INE
    TProvedor* dspProfConv;     //!< MEDICO_CONVENIO
    TProvedor* dspProfEspec;    //!< UNIDADE_PROF_ESPEC
    TProvedor* dspProfLota;     //!< UNIDADE_PROF_ESPEC
    TProvedor* dspProfProc;     //!< MEDICO_PROCED
    TProvedor* dspProfProConv;  //!< MEDICO_PROCED_CONVENIO
    TProvedor* dspUniServ;      //!< CADUNI_SERV_CLASS

    //! The column type of a custom field: "S" VARCHAR(length), "I" INTEGER,
    //! "D" DATE, "T" TIME, anything else VARCHAR(20).
    static std::string TipoColuna(std::string_view FlagTipo, int64_t Tamanho);

private:
    //! The loaded grid, found again by its number: its form may be released
    //! before the save, and this module outlives it.
    fw::web::Session* m_sessao_grid = nullptr;
    uint32_t m_id_grid = 0;

    void GravaChamada(int Unidade, int Ficha, std::string_view Senha, std::string_view Origem, std::string_view Chamou,
                      std::optional<std::string_view> Mensagem);
    void AdicionaTabelas();
    //! The datasets' record rules (new records, changes, posts).
    void RegrasDosDados();
    //! The datasets' fields, display properties and field handlers, set as they open.
    void PreparaCampos();
    //! The lotation checks before a lotation is posted (aborts with a message).
    void LotacaoAntesDeGravar(fw::data::ClientDataSet& ds);
    //! The patient's family-health, plan, revision and phonetic-name rules before a post.
    void PacienteAntesDeGravar(fw::data::ClientDataSet& ds);
    //! The column change of a custom field after its row is written.
    void AlteraColunaCampo(fw::data::ClientDataSet& delta, fw::data::UpdateKind kind);
    void NumeraPaciente(fw::data::ClientDataSet& delta, fw::data::UpdateKind kind);
    void DepoisPaciente(fw::data::ClientDataSet& delta, fw::data::UpdateKind kind);
    //! Runs a statement of the save whose failure must not stop the record.
    bool ExecutaIgnorandoErro(const std::string& sql, const fw::data::Params& params = {});
};

}  // namespace tolv
