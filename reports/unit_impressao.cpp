/*
 * Shows a report file in a frame and offers it for printing, saving or conversion. The constructor
 * reduces the address to a file name in the session's cache folder, and the save items work from
 * that name. A conversion derives the destination name, runs the external converter and sends the
 * file it wrote from the same folder. PDF skips the converter, TXT may reuse an earlier result,
 * and HTML may be packed together with its images.
 */
#include "reports/unit_impressao.h"

#include <filesystem>

#include "common/arquivos_7z.h"
#include "common/mensagens.h"
#include "common/text_helpers.h"
#include "shell/main_module.h"
#include "shell/server_module.h"

namespace tolv {

using namespace fw::web;
namespace fs = std::filesystem;

TUniFormImpressao::TUniFormImpressao(Session& s, const std::string& _URL) : Form(s) {
    SetName("UniFormImpressao");
    SetCaption("Visualizar Relatório");
    SetWidth(900);
    SetHeight(640);
    // Only a plain name inside the session's own folder.
    _ARQUIVO = SafeBaseName(UltimoTrechoURL(_URL));
    _ARQUIVO_PATH = (s.CacheFolder() / _ARQUIVO).string();
    PastaConversor = PastaModulo();

    pnRodape = Add<Panel>();
    pnRodape->SetName("pnRodape");
    pnRodape->SetAlign(Align::Bottom);
    pnRodape->SetHeight(44);
    BitImprimir = pnRodape->Add<Button>("Imprimir    ");
    BitImprimir->SetName("BitImprimir");
    BitImprimir->SetBounds(8, 8, 100, 28);
    // UniURLFrame1 is created further down; the handler reads the member at click time, so the
    // order does no harm.
    BitImprimir->OnClick.Connect([this] { UniURLFrame1->Print(); });
    bntSave = pnRodape->Add<MenuBar>();
    bntSave->SetName("bntSave");
    bntSave->SetBounds(116, 8, 140, 28);
    UniPopupMenu1 = bntSave->AddItem("Salvar Arquivo");
    UniPopupMenu1->SetName("UniPopupMenu1");
    // Ties together the object name, the caption and the handler of one save item, so a new format
    // needs one more call here and its click method.
    auto item = [&](const char* nome, const char* caption, void (TUniFormImpressao::*h)()) {
        MenuItem* i = UniPopupMenu1->AddItem(caption);
        i->SetName(nome);
        i->OnClick.Connect(this, h);
        return i;
    };
    SalvarparaPDF1 = item("SalvarparaPDF1", "Salvar para .PDF", &TUniFormImpressao::SalvarparaPDF1Click);
    SalvarparaDOC1 = item("SalvarparaDOC1", "Salvar para .DOC", &TUniFormImpressao::SalvarparaDOC1Click);
    SalvarparaXLS1 = item("SalvarparaXLS1", "Salvar para .XLS", &TUniFormImpressao::SalvarparaXLS1Click);
    SalvarparaTXT1 = item("SalvarparaTXT1", "Salvar para .TXT", &TUniFormImpressao::SalvarparaTXT1Click);
    SalvarparaHTML1 = item("SalvarparaHTML1", "Salvar para .HTML", &TUniFormImpressao::SalvarparaHTML1Click);
    btnSair = pnRodape->Add<Button>("Sair");
    btnSair->SetName("btnSair");
    btnSair->SetBounds(790, 8, 96, 28);
    btnSair->SetAbandons(true);  // a way out like the window's ×
    btnSair->OnClick.Connect(this, &TUniFormImpressao::btnSairClick);

    UniURLFrame1 = Add<UrlFrame>();
    UniURLFrame1->SetName("UniURLFrame1");
    UniURLFrame1->SetAlign(Align::Client);
    UniURLFrame1->SetUrl(_URL);
}

void TUniFormImpressao::btnSairClick() { Close(); }

// Only the last component of `arquivo` is used to build the address, so the file must already lie
// in the session's cache folder; `nome` is just what the download is called.
void TUniFormImpressao::Envia(const std::string& arquivo, const std::string& nome) {
    GetSession().Download(GetSession().FileUrl(fs::path(arquivo).filename().string(), true), nome);
}

std::string TUniFormImpressao::NomeConvertido(const std::string& extensao) {
    // A name without ".pdf" would give the source itself as destination,
    // which the conversion deletes first.
    const size_t p = _ARQUIVO.find(".pdf");
    if (p == std::string::npos) {
        MostraMensagem("Só um relatório em PDF pode ser convertido.", icAlerta);
        return {};
    }
    std::string n = _ARQUIVO;
    // Replaces the four characters of the first ".pdf": "rel12.pdf" with ".doc" gives "rel12.doc".
    // The search is case-sensitive, so a name ending in ".PDF" gets the message above.
    n.replace(p, 4, extensao);
    return n;
}

void TUniFormImpressao::ConverteArquivo(const std::string& Origem, const std::string& Destino, std::string& Resultado,
                                        _movex Tipo) {
    std::error_code ec;
    // An old result must not pass for the new one. The error code keeps a missing file, the usual
    // case, from raising.
    fs::remove(Destino, ec);
    // Doubles each backslash: in `C:\a` the one at position 2 becomes two, and the search resumes
    // at 4, past both, so the inserted one is not doubled again.
    auto dobra = [](std::string t) {
        for (size_t p = t.find('\\'); p != std::string::npos; p = t.find('\\', p + 2)) t.insert(p, 1, '\\');
        return t;
    };
    const nlohmann::ordered_json parametros = {
        {"ArqOrigem", dobra(Origem)}, {"ArqDestino", dobra(Destino)}, {"Tipo", TclRep::getTipo(Tipo)},
        {"ArqPFX", ""},   {"SenhaPFX", ""},   {"Sistema", "VOREVO"},
        {"Usuario", uMM(GetSession()).US_CODIGO}, {"Protocolo", ""}, {"Nomes", ""},
        {"ArqBrasao", ""}, {"QRCODE", ""}};
    // The ordered object is dumped and parsed again to hand over a plain json value.
    TclRep::getMovex(dobra(PastaConversor), nlohmann::json::parse(parametros.dump()), Resultado, true);
}

void TUniFormImpressao::ConverteEnvia(_movex tipo, const std::string& extensao) {
    const std::string n = NomeConvertido(extensao);
    if (n.empty()) return;
    const std::string c = GetSession().CacheFolder().string() + "/";
    std::string resultado;
    ConverteArquivo(c + _ARQUIVO, c + n, resultado, tipo);
    // Any other answer of the converter ends here, with no download and no message from this
    // method.
    if (resultado == "OK") Envia(c + n, "download-" + n);
}

void TUniFormImpressao::SalvarparaPDF1Click() {
    // The source goes out unconverted and under a generic name: "rel12.pdf" is downloaded as
    // "download.pdf".
    Envia(_ARQUIVO_PATH, "download" + fs::path(_ARQUIVO_PATH).extension().string());
}

void TUniFormImpressao::SalvarparaDOC1Click() { ConverteEnvia(_movex::DOC, ".doc"); }

void TUniFormImpressao::SalvarparaXLS1Click() { ConverteEnvia(_movex::XLS, ".xls"); }

void TUniFormImpressao::SalvarparaTXT1Click() {
    const std::string n = NomeConvertido(".txt");
    if (n.empty()) return;
    const std::string c = GetSession().CacheFolder().string() + "/";
    std::error_code ec;
    // A text already converted is sent again without calling the converter. What decides the
    // sending is the file on disk, not the converter's answer.
    if (!fs::exists(c + n, ec)) {
        std::string resultado;
        ConverteArquivo(c + _ARQUIVO, c + n, resultado, _movex::TXT);
    }
    // A conversion that wrote nothing sends nothing (not a missing file).
    if (fs::is_regular_file(c + n, ec)) Envia(c + n, "download-" + n);
}

void TUniFormImpressao::SalvarparaHTML1Click() {
    const std::string n = NomeConvertido(".html");
    if (n.empty()) return;
    const std::string c = GetSession().CacheFolder().string() + "/";
    std::string resultado;
    ConverteArquivo(c + _ARQUIVO, c + n, resultado, _movex::HTML);
    if (resultado != "OK") return;
    std::string imagens = n, zip = n;
    // For "rel12.html" the image folder is "rel12_images" and the archive "rel12.zip".
    // NomeConvertido put ".html" into the name, so find cannot fail here.
    imagens.replace(imagens.find(".html"), 5, "_images");
    zip.replace(zip.find(".html"), 5, ".zip");
    std::error_code ec;
    // When there is an image folder the page and the folder travel in one archive, since a
    // download carries a single file; without one the page goes alone.
    if (fs::is_directory(c + imagens, ec)) {
        CompactaItens7z({c + n, c + imagens}, c + zip);
        Envia(c + zip, "download-" + zip);
    } else {
        Envia(c + n, "download-" + n);
    }
}

}  // namespace tolv
