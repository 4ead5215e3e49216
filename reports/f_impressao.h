#pragma once
// The preview page: the PDF just written into the session's cache folder,
// shown by the browser's own PDF viewer in a frame that fills the page. It
// prints by itself, hidden, only a report whose device type is the printer,
// and closes when the browser reports the print done ("AfterPrint").
//
// It shows only files of its own session's cache folder: anything else is
// refused before a URL is made.

#include <filesystem>
#include <string>
#include <string_view>

#include "framework/web/controls.h"
#include "framework/web/components/media.h"
#include "framework/report/report.h"

namespace tolv {

//! The frame of the preview: a URL frame that also hears "AfterPrint".
class TUniURLFrameRelatorio : public fw::web::UrlFrame {
public:
    fw::web::Event<std::string> OnAjaxEvent;  //!< the event's name

    bool AcceptsEvent(std::string_view event) const override;
    void HandleClientEvent(std::string_view event, const fw::web::Json& params) override;
};

class TfrmImpressao : public fw::web::Form {
public:
    explicit TfrmImpressao(fw::web::Session& s);

    //! The URL under which this session's browser reads `arquivo`; throws
    //! when the file is not directly in the session's cache folder.
    std::string UrlArquivo(const std::filesystem::path& arquivo);

    TUniURLFrameRelatorio* fmeRelatorio;
    fw::web::Panel* pnRodape;
    fw::web::Panel* UniPanel12;  //!< teal rule on top of the footer
    fw::web::Panel* UniPanel2;   //!< right-hand part of the footer
    fw::web::Button* btnImprimir;
    fw::web::MenuBar* btnSalvar;          //!< "Exportar"
    fw::web::MenuItem* pmnExportar;
    fw::web::MenuItem* SalvarparaDOC1;    //!< ".DOC (Word)"
    fw::web::MenuItem* SalvarparaXLS1;    //!< ".XLS (Excel)"
    fw::web::Button* btnFluxo;            //!< shown only with the document-flow service integrated
    fw::web::Button* btnSair;

    const fw::report::Report* Relatorio = nullptr;  //!< the rendered report
    std::string Arquivo;                            //!< full path of the PDF
    bool JaPassouPeloAfterShow = false;
    bool Visualizar = false;                        //!< nothing reads it

    void UniFormShow();
    void UniFormAfterShow();
    void fmeRelatorioAjaxEvent(std::string EventName);
    void pnRodapeClick();
    void btnSairClick();
    void btnFluxoClick();
    //! The export entries offer no format of this engine: they do nothing.
    void SalvarparaDOC1Click() {}
    void SalvarparaXLS1Click() {}
};

//! A 16-character origin code from a GUID's text: its 32 hex digits, the
//! characters at positions 2, 4, ..., 32.
std::string GeraCodigoOrigem(std::string_view guid);

}  // namespace tolv
