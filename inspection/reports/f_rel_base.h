#pragma once
// What the seven report parameter forms share: a modal dialog that builds
// its report's statement from the criteria typed, runs it into `cdsRel`
// (pipeline "Rel"), prints the origin's stored default layout, or the
// dialog's own design-time layout when the origin has none, and shows the
// PDF in the preview; "Layout" loads the data and opens the layout manager
// of the origin. A dialog adds its criteria controls and its statement.
//
// What the user typed never goes into the statement text: codes are checked
// (numbers where the column is a number) and bound as parameters.
//
//   class TfrmRel_Visitas_Realizadas : public TfrmRelBase {
//       std::optional<std::string> MontaSQL(fw::data::Params& p) override;
//   };

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/data/client_dataset.h"
#include "framework/data/params.h"
#include "framework/report/dataset_pipeline.h"
#include "framework/report/report.h"
#include "framework/web/controls.h"

namespace tolv {

//! How one parameter form differs from the others.
struct InfoRelatorio {
    std::string nome;              //!< "frmRel_Visitas_Realizadas"
    std::string caption;           //!< ".: Relação de Visitas Realizadas"
    std::string origem;            //!< "ZQ_VIS_REA"
    std::string titulo;            //!< print title: "Rel_Visitas_Realizadas"
    std::string nome_gerenciador;  //!< title given to the layout manager
    int largura = 560;
    int altura = 300;
    bool mascara = true;           //!< "Aguarde ..." while printing
    bool fecha_apos_imprimir = true;
    bool prepara = true;           //!< prepared at show (keys, looks, date masks)
};

class TfrmRelBase : public fw::web::Form {
public:
    TfrmRelBase(fw::web::Session& s, InfoRelatorio info, fw::report::Layout desenho);
    ~TfrmRelBase() override;

    const InfoRelatorio& Info() const { return m_info; }

    //! The report's statement for the criteria typed, its values bound in
    //! `params`; nullopt when a criterion stops it (the message was shown).
    virtual std::optional<std::string> MontaSQL(fw::data::Params& params) = 0;

    void UniFormShow();
    void btnImprimirClick();
    void btnLayoutClick();
    void btnSairClick();

    fw::data::ClientDataSet cdsRel{"cdsRel"};  //!< Tag: 0 print, 1 layout mode
    fw::report::DataSetPipeline ppRel{cdsRel};   //!< "Rel"
    std::unique_ptr<fw::report::DataSetPipeline> ppCab;  //!< "Cab", the municipality header
    fw::report::Report repRel;
    fw::web::Panel* pnBotoes;
    fw::web::Button* btnImprimir;
    fw::web::Button* btnLayout;
    fw::web::Button* btnSair;

    // Criteria the dialogs share; null where a dialog has none.
    fw::web::Edit* edData1 = nullptr;
    fw::web::Edit* edData2 = nullptr;
    fw::web::Edit* edEstabelecimento = nullptr;
    fw::web::Edit* lblEstabelecimento = nullptr;
    fw::web::Button* btnBusca_Estab = nullptr;
    fw::web::Edit* edOrigem = nullptr;
    fw::web::Edit* lblOrigem = nullptr;
    fw::web::Button* btnBusca_Origem = nullptr;
    fw::web::Edit* edAgente = nullptr;
    fw::web::Edit* lblAgente = nullptr;
    fw::web::Button* btnBusca_Agente = nullptr;
    fw::web::Edit* edProcedimento = nullptr;
    fw::web::Edit* lblProcedimento = nullptr;
    fw::web::Button* btnBusca_Procedimento = nullptr;
    fw::web::Edit* edCnae = nullptr;
    fw::web::Edit* DeCnae = nullptr;
    fw::web::Button* btnBusca_CNAE = nullptr;

    void edEstabelecimentoExit();
    void edOrigemExit();
    void edAgenteExit();
    void edProcedimentoExit();
    void edCnaeExit();
    void btnBusca_EstabClick();
    void btnBusca_OrigemClick();
    void btnBusca_AgenteClick();
    void btnBusca_ProcedimentoClick();
    void btnBusca_CNAEClick();

    //! The design-time layout, kept at show and put back whenever the origin has no default.
    const fw::report::Layout& Modelo() const { return m_modelo; }

protected:
    //! Before the result is copied into cdsRel (a local order, say).
    virtual void AntesDeAbrir() {}
    //! Printing only, with rows: what the dialog fills in before the layout loads.
    virtual void PreparaImpressao() {}
    //! After the layout to print is in repRel.
    virtual void AposCarregarLayout() {}
    //! Extra preparation at show, after the template copy.
    virtual void AoMostrar() {}

    // The shared criteria, each on one row at `top`.
    void CriaPeriodo(int top);
    void CriaEstabelecimento(int top);
    void CriaOrigem(int top);
    void CriaAgente(int top);
    void CriaProcedimento(int top);
    void CriaCnae(int top);

    //! The period both dates must give, as "(<coluna> BETWEEN :DATA1 AND
    //! :DATA2)" joined to `where`; "Informe o período para pesquisa!" when a
    //! date is blank. False when it stopped (message shown).
    bool PeriodoObrigatorio(std::string& where, fw::data::Params& params, const std::string& coluna, int icone_invalida);
    //! The typed establishment, origin and agent of the visit dialogs, in that order.
    bool CodigosVisita(std::string& where, fw::data::Params& params);

    //! CD_UNIDADE of the session's current unit.
    int64_t Unidade() const;

    // Criteria controls, laid out from the top of the dialog.
    fw::web::Label* Rotulo(const std::string& texto, int left, int top, int width = 120);
    //! A code or text box taking at most `tamanho` characters (0: no limit).
    fw::web::Edit* Campo(const std::string& nome, int left, int top, int width, int tamanho = 0);
    //! A date edit (dd/mm/yyyy).
    fw::web::Edit* CampoData(const std::string& nome, int left, int top);
    //! A read-only description box beside a code edit.
    fw::web::Edit* Descricao(const std::string& nome, int left, int top, int width);
    //! A search button without tab stop.
    fw::web::Button* Busca(const std::string& nome, int left, int top);
    fw::web::ComboBox* Lista(const std::string& nome, int left, int top, int width, std::vector<std::string> itens,
                             int escolhido);

    //! The trimmed code as a whole number; nullopt (message shown, focus on
    //! the edit) when it is not one. A blank code gives 0 and `vazio`.
    std::optional<int64_t> CodigoNumerico(fw::web::Edit& edit, const std::string& rotulo, bool& vazio);
    //! Both date texts parsed; shows `icone` "Data inválida!" and focuses
    //! edData1 when either does not parse.
    bool LePeriodo(fw::web::Edit& d1, fw::web::Edit& d2, int icone, fw::data::Date& ini, fw::data::Date& fim);

private:
    InfoRelatorio m_info;
    fw::report::Layout m_modelo;  //!< the design-time template copy
};

//! First day of the current month and today, as dd/mm/yyyy.
std::string PrimeiroDiaDoMes();
std::string Hoje();

}  // namespace tolv
