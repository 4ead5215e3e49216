#pragma once
// One attached document of an establishment: its type, remark and content
// (a JPEG or PNG picture or a PDF, uploaded or taken with the camera). The
// description row lives in dm.cdsAnexo (main database) and the content row
// in dm.cdsImagem (photo database); the caller loads or appends them, shows
// this form modally and reloads its list afterwards. "Salvar" applies both
// in one save, so that a failure keeps neither, and closes the form once
// they are stored; a refused save leaves it open as it was.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/client_dataset.h"
#include "framework/data/data_source.h"
#include "framework/report/report.h"
#include "framework/web/controls.h"

namespace tolv {

class TfrmAnexar_Documento : public fw::web::Form {
public:
    static constexpr int kTamanhoMaximo = 5'120'000;  //!< bytes of one file

    explicit TfrmAnexar_Documento(fw::web::Session& s);
    ~TfrmAnexar_Documento() override;

    //! Not blank: the form opens on the PDF page (set by the list form).
    std::string PDF;
    //! The uploaded copy in the session's cache folder.
    std::string _ArquivoUpload;

    //! A file came in (the upload's event, also reachable by tests).
    void ArquivoRecebido(const std::string& nome, const std::string& caminho);
    void btnWebCamClick();
    void btnExcluirFotoClick();
    void btnNovoTipoClick();
    void btnImprimirClick();
    void btnSalvarClick();
    //! The stretching and centring of the picture, from the two boxes.
    void AplicaAjustes();
    //! Content, type or remark changed and not saved (never when only viewed).
    bool HasUnsavedChanges() const override;

    fw::web::Panel* pnDados;
    fw::web::GroupBox* grpDetalhes;       //!< "Detalhes do Documento"
    fw::web::DBLookupComboBox* cbTipo;    //!< ID_TIPO_ANEXO
    fw::web::Button* btnNovoTipo;
    fw::web::DBMemo* mmObservacao;        //!< OBSERVACAO
    fw::web::Panel* pnOpcoes;
    fw::web::FileUpload* btnArquivo;
    fw::web::Button* btnWebCam;
    fw::web::CheckBox* chkAjustar;
    fw::web::CheckBox* chkCentralizar;
    fw::web::Button* btnExcluirFoto;      //!< removes the content
    fw::web::PageControl* pcConteudo;
    fw::web::TabSheet* tsImagem;
    fw::web::Image* imgAnexo;
    fw::web::TabSheet* tsPDF;
    fw::web::UrlFrame* frmPDF;
    fw::web::Panel* pnBotoes;
    fw::web::Button* btnImprimir;         //!< "Imprimir Documento"
    fw::web::Button* btnSalvar;
    fw::web::Button* btnCancelar;

    //! The attachment types offered (every row of TIPO_ANEXO): the session's dmLista.cdsLisTipAnex.
    fw::data::ClientDataSet* cdsTipos;

private:
    void UniFormShow();
    void CarregaTipos();
    //! The content row's bytes (empty when there is none).
    std::vector<uint8_t> Conteudo() const;
    //! Puts the content row into edit, or appends it tied to the description.
    void EditaConteudo();
    //! Writes the content into the cache folder and shows it on its page.
    void MostraConteudo();
    void MostraPDF(const std::string& arquivo);
    void AtualizaImprimir();
    //! A file of the session's cache folder, by a fresh name.
    std::string CopiaNoCache(const std::vector<uint8_t>& bytes, const std::string& extensao);

    //! The type and remark on screen, as one text.
    std::string Detalhes() const;

    std::unique_ptr<fw::data::DataSource> dsAnexo;
    std::string m_detalhes;  //!< Detalhes() when the form was shown
    fw::report::Report repImagem;  //!< one picture on an A4 page
};

}  // namespace tolv
