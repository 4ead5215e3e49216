#pragma once
// The viewer of a report the family's report server wrote: the file in a
// frame, printed by the browser, and saved as PDF or converted by the PDF
// converter into DOC, XLS, TXT or HTML and sent as a download. Reached by
// no screen of the module.

#include <string>

#include "framework/web/components/media.h"
#include "framework/web/controls.h"
#include "reports/cl_srv_reports.h"

namespace tolv {

class TUniFormImpressao : public fw::web::Form {
public:
    //! `_URL`: the address of the report's file in the session's cache folder.
    TUniFormImpressao(fw::web::Session& s, const std::string& _URL);

    fw::web::UrlFrame* UniURLFrame1;
    fw::web::Panel* pnRodape;
    fw::web::Button* BitImprimir;
    fw::web::MenuBar* bntSave;
    fw::web::MenuItem* UniPopupMenu1;
    fw::web::MenuItem* SalvarparaPDF1;
    fw::web::MenuItem* SalvarparaDOC1;
    fw::web::MenuItem* SalvarparaXLS1;
    fw::web::MenuItem* SalvarparaTXT1;
    fw::web::MenuItem* SalvarparaHTML1;
    fw::web::Button* btnSair;

    void SalvarparaPDF1Click();
    void SalvarparaDOC1Click();
    void SalvarparaXLS1Click();
    void SalvarparaTXT1Click();
    void SalvarparaHTML1Click();
    void btnSairClick();

    const std::string& Arquivo() const { return _ARQUIVO; }

    //! The converter's folder; the program's own folder by default.
    std::string PastaConversor;

private:
    //! One conversion: Destino removed first, then the converter called and waited for.
    void ConverteArquivo(const std::string& Origem, const std::string& Destino, std::string& Resultado, _movex Tipo);
    //! `_ARQUIVO` with its ".pdf" replaced; empty (message shown) when it has none.
    std::string NomeConvertido(const std::string& extensao);
    //! Sends a file of the cache folder under a name.
    void Envia(const std::string& arquivo, const std::string& nome);
    //! Converts and, when the converter said "OK", sends the result.
    void ConverteEnvia(_movex tipo, const std::string& extensao);

    std::string _ARQUIVO;       //!< the report's file name
    std::string _ARQUIVO_PATH;  //!< its full path in the cache folder
};

}  // namespace tolv
