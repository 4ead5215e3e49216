#include "reports/f_impressao.h"

#include <stdexcept>

namespace tolv {

namespace fs = std::filesystem;
using namespace fw::web;

bool TUniURLFrameRelatorio::AcceptsEvent(std::string_view event) const {
    return event == "AfterPrint" || UrlFrame::AcceptsEvent(event);
}

void TUniURLFrameRelatorio::HandleClientEvent(std::string_view event, const Json& params) {
    if (event == "AfterPrint")
        OnAjaxEvent(std::string(event));
    else
        UrlFrame::HandleClientEvent(event, params);
}

TfrmImpressao::TfrmImpressao(Session& s) : Form(s) {
    SetName("frmImpressao");
    SetCaption("Visualizar Relatório");
    SetBorderStyle(BorderStyle::Single);
    SetCloseButton(false);
    SetColor(0xFFFFFF);
    SetPage(true);  // maximised

    pnRodape = Add<Panel>();
    pnRodape->SetName("pnRodape");
    pnRodape->SetAlign(Align::Bottom);
    pnRodape->SetHeight(44);
    pnRodape->OnClick.Connect(this, &TfrmImpressao::pnRodapeClick);
    UniPanel12 = pnRodape->Add<Panel>();
    UniPanel12->SetName("UniPanel12");
    UniPanel12->SetAlign(Align::Top);
    UniPanel12->SetHeight(3);
    UniPanel12->SetColor(0x00808C);

    btnImprimir = pnRodape->Add<Button>("Imprimir");
    btnImprimir->SetName("btnImprimir");
    btnImprimir->SetVisible(false);
    btnImprimir->SetScreenMask("Imprimindo...");
    btnImprimir->OnClick.Connect([this] { fmeRelatorio->Print(); });
    // The export formats are not offered by this engine: the entry stays, as a no-op.
    btnSalvar = pnRodape->Add<Button>("Exportar");
    btnSalvar->SetName("btnSalvar");
    btnSalvar->SetBounds(8, 9, 110, 28);
    btnSalvar->SetVisible(false);
    btnFluxo = pnRodape->Add<Button>("Enviar Caldrix");
    btnFluxo->SetName("btnFluxo");
    btnFluxo->SetBounds(126, 9, 130, 28);
    btnFluxo->SetVisible(false);
    btnFluxo->OnClick.Connect(this, &TfrmImpressao::btnFluxoClick);

    UniPanel2 = pnRodape->Add<Panel>();
    UniPanel2->SetName("UniPanel2");
    UniPanel2->SetAlign(Align::Right);
    UniPanel2->SetWidth(120);
    btnSair = UniPanel2->Add<Button>("Sair");
    btnSair->SetName("btnSair");
    btnSair->SetBounds(8, 9, 100, 28);
    btnSair->OnClick.Connect(this, &TfrmImpressao::btnSairClick);

    fmeRelatorio = Add<TUniURLFrameRelatorio>();
    fmeRelatorio->SetName("fmeRelatorio");
    fmeRelatorio->SetAlign(Align::Client);
    fmeRelatorio->OnAjaxEvent.Connect(this, &TfrmImpressao::fmeRelatorioAjaxEvent);

    OnShow.Connect(this, &TfrmImpressao::UniFormShow);
    OnClose.Connect([](CloseAction& a) { a = CloseAction::Free; });
}

std::string TfrmImpressao::UrlArquivo(const fs::path& arquivo) {
    const fs::path pasta = fs::weakly_canonical(GetSession().CacheFolder());
    const fs::path real = fs::weakly_canonical(arquivo);
    if (real.parent_path() != pasta || !fs::is_regular_file(real))
        throw std::runtime_error("O arquivo não pertence a esta sessão: " + arquivo.filename().string());
    return GetSession().FileUrl(real.filename().string());
}

void TfrmImpressao::UniFormShow() {
    JaPassouPeloAfterShow = false;
    btnSalvar->SetVisible(Relatorio != nullptr);
    btnFluxo->SetVisible(false);  // the document-flow service is never integrated here
    UniFormAfterShow();
}

void TfrmImpressao::UniFormAfterShow() {
    if (JaPassouPeloAfterShow) return;
    pnRodapeClick();
    if (Tag() == 1) {
        // Printed hidden: the browser prints the frame once the PDF is in and
        // reports "AfterPrint" some seconds after its print dialog returns.
        GetSession().Behaviour("imprimeRelatorio", fmeRelatorio->Id(), {{"delay", 6000}});
    }
    JaPassouPeloAfterShow = true;
}

void TfrmImpressao::fmeRelatorioAjaxEvent(std::string EventName) {
    if (EventName == "AfterPrint") Close();
}

void TfrmImpressao::pnRodapeClick() {
    fmeRelatorio->SetUrl("");
    fmeRelatorio->SetUrl(UrlArquivo(Arquivo) + "#zoom=100");
    fmeRelatorio->SetVisible(true);
}

void TfrmImpressao::btnSairClick() { Close(); }

void TfrmImpressao::btnFluxoClick() {}

}  // namespace tolv
