/*
 * Shows a finished PDF in a browser frame and drives its hidden printing. Arquivo, Relatorio and
 * the form's Tag must be set before the form is shown; UniFormShow then decides which buttons are
 * visible and loads the frame through UrlArquivo. With Tag 1 the browser is also told to print,
 * and its "AfterPrint" event goes from the frame's HandleClientEvent through OnAjaxEvent to the
 * form, which closes itself.
 */
#include "reports/f_impressao.h"

#include <stdexcept>

#include "shell/main_module.h"

namespace tolv {

namespace fs = std::filesystem;
using namespace fw::web;

// The name accepted here is the one HandleClientEvent turns into OnAjaxEvent, so the two must be
// changed together.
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
    // The frame is created further down; the lambda reads the member only at the click, when it
    // has been set.
    btnImprimir->OnClick.Connect([this] { fmeRelatorio->Print(); });
    btnSalvar = pnRodape->Add<MenuBar>();
    btnSalvar->SetName("btnSalvar");
    btnSalvar->SetBounds(8, 9, 110, 28);
    pmnExportar = btnSalvar->AddItem("Exportar");
    pmnExportar->SetName("pmnExportar");
    SalvarparaDOC1 = pmnExportar->AddItem(".DOC (Word)");
    SalvarparaDOC1->SetName("SalvarparaDOC1");
    SalvarparaDOC1->OnClick.Connect(this, &TfrmImpressao::SalvarparaDOC1Click);
    SalvarparaXLS1 = pmnExportar->AddItem(".XLS (Excel)");
    SalvarparaXLS1->SetName("SalvarparaXLS1");
    SalvarparaXLS1->OnClick.Connect(this, &TfrmImpressao::SalvarparaXLS1Click);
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
    btnSair->SetAbandons(true);  // the preview's only way out
    btnSair->OnClick.Connect(this, &TfrmImpressao::btnSairClick);

    fmeRelatorio = Add<TUniURLFrameRelatorio>();
    fmeRelatorio->SetName("fmeRelatorio");
    fmeRelatorio->SetAlign(Align::Client);
    fmeRelatorio->OnAjaxEvent.Connect(this, &TfrmImpressao::fmeRelatorioAjaxEvent);

    OnShow.Connect(this, &TfrmImpressao::UniFormShow);
    // Closing frees the form, so a pointer to it must not be used afterwards.
    OnClose.Connect([](CloseAction& a) { a = CloseAction::Free; });
}

std::string TfrmImpressao::UrlArquivo(const fs::path& arquivo) {
    // Both paths are resolved before they are compared, so a link or ".." that leads out of the
    // folder is noticed. Only direct children pass, because the URL is made from the bare file
    // name and would lose a subfolder.
    const fs::path pasta = fs::weakly_canonical(GetSession().CacheFolder());
    const fs::path real = fs::weakly_canonical(arquivo);
    if (real.parent_path() != pasta || !fs::is_regular_file(real))
        throw std::runtime_error("O arquivo não pertence a esta sessão: " + arquivo.filename().string());
    return GetSession().FileUrl(real.filename().string());
}

void TfrmImpressao::UniFormShow() {
    // Reset on each showing; otherwise UniFormAfterShow would return at once and a second showing
    // would keep the earlier file.
    JaPassouPeloAfterShow = false;
    SalvarparaDOC1->SetVisible(Relatorio != nullptr);
    SalvarparaXLS1->SetVisible(Relatorio != nullptr);
    // Nothing in the module turns the integration on, so the send stays hidden.
    btnFluxo->SetVisible(uMM(GetSession())._IntegradoCaldrix);
    UniFormAfterShow();
}

void TfrmImpressao::UniFormAfterShow() {
    if (JaPassouPeloAfterShow) return;
    // The frame gets its file before the print behaviour is attached to it.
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
    // A click on the footer runs this too. The address passes through empty, so setting the same
    // file again is still a change of value.
    fmeRelatorio->SetUrl("");
    fmeRelatorio->SetUrl(UrlArquivo(Arquivo) + "#zoom=100");
    fmeRelatorio->SetVisible(true);
}

void TfrmImpressao::btnSairClick() { Close(); }

void TfrmImpressao::btnFluxoClick() {}

// For {12345678-9ABC-DEF0-1234-56789ABCDEF0} the result is 2468ACE02468ACE0. Braces and hyphens
// are optional; a shorter text gives a shorter code, and an empty one an empty code.
std::string GeraCodigoOrigem(std::string_view guid) {
    std::string hex;
    for (char c : guid)
        if (c != '{' && c != '-' && c != '}') hex += c;
    std::string out;
    for (size_t i = 1; i < hex.size() && i < 32; i += 2) out += hex[i];
    return out;
}

}  // namespace tolv
