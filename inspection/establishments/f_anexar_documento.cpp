/*
 * Edits one attachment held in two session datasets: cdsAnexo has the type, remark and
 * FLAG_DIGITAL, cdsImagem has the bytes. An upload or a camera picture goes into the content row
 * first and is then displayed from a file in the session's cache folder. Those edits stay in the
 * datasets until btnSalvarClick passes both to SalvarDados in one call. Stored content is
 * displayed according to its bytes, whereas printing also looks at FLAG_DIGITAL, so whatever
 * replaces the content must set that flag too.
 */
#include "inspection/establishments/f_anexar_documento.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <fstream>
#include <iterator>

#include "common/arquivos_cache.h"
#include "common/cadastro_novo.h"
#include "common/dataset_helpers.h"
#include "common/dm_imagens.h"
#include "common/dm_lista_sessao.h"
#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "common/prepara_formulario.h"
#include "common/text_helpers.h"
#include "core/classe_base.h"
#include "core/classes_anexo.h"
#include "core/dm_principal.h"
#include "core/salvar_dados.h"
#include "inspection/establishments/f_webcam.h"
#include "inspection/registries/f_tipo_anexo.h"
#include "reports/sessao_relatorio.h"

namespace tolv {

using namespace fw::web;
using fw::data::ClientDataSet;
using fw::data::DataSetState;

namespace {

constexpr const char* kFormatoInvalido =
    "O formato do arquivo escolhido não é suportado! \rEscolha arquivos JPG, JPEG, PNG ou PDF.";

bool Editando(const ClientDataSet& ds) {
    return ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert;
}

// Works byte by byte; the cast matters because toupper is undefined for negative values, which the
// bytes of accented letters can be where char is signed.
std::string Maiusculas(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Reads the whole file into memory and throws if it cannot be opened. The error carries only the
// file name, so the folder does not end up in the log.
std::vector<uint8_t> LeArquivo(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("arquivo não encontrado: " + p.filename().string());
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

//! What a file is taken as: by its name's extension and by its bytes, both.
enum class Tipo { Imagem, Pdf, Recusado };
// Extension and content must agree on picture or PDF, but not on the picture format. For example,
// "foto.png" holding JPEG bytes is taken as Imagem, while "foto.jpg" holding a PDF is Recusado.
// Upper-casing first makes ".Pdf" and ".pdf" equal.
Tipo TipoDoArquivo(const std::string& nome, const std::vector<uint8_t>& bytes) {
    const std::string ext = Maiusculas(std::filesystem::path(nome).extension().string());
    const std::string conteudo = ContentType(bytes);
    if ((ext == ".JPG" || ext == ".JPEG" || ext == ".PNG") && (conteudo == "image/jpeg" || conteudo == "image/png"))
        return Tipo::Imagem;
    if (ext == ".PDF" && conteudo == "application/pdf") return Tipo::Pdf;
    return Tipo::Recusado;
}

//! One picture on an A4 page, keeping its proportions.
fw::report::Layout LayoutImagem() {
    fw::report::Layout l;
    l.name = "Anexos";
    l.page.paper = fw::report::PaperKind::A4;
    // The band has to hold the whole picture box: top 2.646 plus height 261.409 ends at 264.055,
    // just inside 264.5. Enlarging the box means enlarging the band as well.
    fw::report::Band& b = l.AddBand(fw::report::BandKind::PageHeader, "Cabecalho", 264.5);
    fw::report::Component img;
    img.kind = fw::report::ComponentKind::Image;
    // btnImprimirClick finds the component by this name, so the two must change together.
    img.name = "RBIMAGE";
    img.left = 6.879;
    img.top = 2.646;
    img.width = 182.563;
    img.height = 261.409;
    img.picture_stretch = true;
    img.keep_aspect = true;
    b.components.push_back(std::move(img));
    return l;
}

}  // namespace

TfrmAnexar_Documento::TfrmAnexar_Documento(Session& s) : Form(s), repImagem(LayoutImagem()) {
    SetName("frmAnexar_Documento");
    SetCaption(".: Anexando documentos");
    SetBounds(0, 0, 780, 600);
    SetBorderStyle(BorderStyle::Single);
    Tdm& d = dm(s);
    // Created before the controls below, which are bound to it through its raw pointer.
    dsAnexo = std::make_unique<fw::data::DataSource>(d.cdsAnexo);
    // This list is shared through the session's dmLista, not owned by the form; reloading it here
    // changes it for its other users too.
    cdsTipos = dmLista(s).cdsLisTipAnex;

    pnDados = Add<Panel>();
    pnDados->SetName("pnDados");
    pnDados->SetAlign(Align::Top);
    pnDados->SetHeight(126);
    grpDetalhes = pnDados->Add<GroupBox>("Detalhes do Documento");
    grpDetalhes->SetName("grpDetalhes");
    grpDetalhes->SetAlign(Align::Client);
    auto* lblTipo = grpDetalhes->Add<Label>("Tipo de Documento");
    lblTipo->SetName("lblTipo");
    lblTipo->SetBounds(10, 20, 200, 16);
    cbTipo = grpDetalhes->Add<DBLookupComboBox>();
    cbTipo->SetName("cbTipo");
    cbTipo->SetBounds(10, 38, 300, 26);
    cbTipo->SetListSource(&dmLista(s).dsLisTipAnex);
    cbTipo->SetKeyField("ID_TIPO_ANEXO");
    cbTipo->SetListField("DE_TIPO_ANEXO");
    cbTipo->SetDataSource(dsAnexo.get());
    cbTipo->SetDataField("ID_TIPO_ANEXO");
    btnNovoTipo = grpDetalhes->Add<Button>("");
    btnNovoTipo->SetName("btnNovoTipo");
    btnNovoTipo->SetHint("Novo tipo de documento");
    btnNovoTipo->SetIcon(dmImg().UniImageIcon16.Icone(1));
    btnNovoTipo->SetBounds(314, 38, 28, 26);
    btnNovoTipo->OnClick.Connect(this, &TfrmAnexar_Documento::btnNovoTipoClick);
    auto* lblObs = grpDetalhes->Add<Label>("Observação");
    lblObs->SetName("lblObservacao");
    lblObs->SetBounds(352, 20, 200, 16);
    mmObservacao = grpDetalhes->Add<DBMemo>();
    mmObservacao->SetName("mmObservacao");
    mmObservacao->SetBounds(352, 38, 400, 60);
    mmObservacao->SetDataSource(dsAnexo.get());
    mmObservacao->SetDataField("OBSERVACAO");

    pnOpcoes = Add<Panel>();
    pnOpcoes->SetName("pnOpcoes");
    pnOpcoes->SetAlign(Align::Top);
    pnOpcoes->SetHeight(42);
    btnArquivo = pnOpcoes->Add<FileUpload>("Arquivo");
    btnArquivo->SetName("btnArquivo");
    btnArquivo->SetBounds(8, 6, 100, 30);
    btnArquivo->SetAccept(".jpg,.jpeg,.png,.pdf");
    // ArquivoRecebido checks the size again on the bytes it has read, so the limit does not rest
    // on the upload control alone.
    btnArquivo->SetMaxSize(kTamanhoMaximo);
    btnArquivo->OnCompleted.Connect(this, &TfrmAnexar_Documento::ArquivoRecebido);
    btnWebCam = pnOpcoes->Add<Button>("WebCam");
    btnWebCam->SetName("btnWebCam");
    btnWebCam->SetBounds(114, 6, 100, 30);
    btnWebCam->OnClick.Connect(this, &TfrmAnexar_Documento::btnWebCamClick);
    chkAjustar = pnOpcoes->Add<CheckBox>("Ajustar");
    chkAjustar->SetName("chkAjustar");
    chkAjustar->SetBounds(230, 12, 90, 20);
    chkAjustar->OnClick.Connect(this, &TfrmAnexar_Documento::AplicaAjustes);
    chkCentralizar = pnOpcoes->Add<CheckBox>("Centralizar");
    chkCentralizar->SetName("chkCentralizar");
    chkCentralizar->SetBounds(324, 12, 110, 20);
    chkCentralizar->OnClick.Connect(this, &TfrmAnexar_Documento::AplicaAjustes);
    btnExcluirFoto = pnOpcoes->Add<Button>("Excluir");
    btnExcluirFoto->SetName("btnExcluirFoto");
    btnExcluirFoto->SetBounds(440, 6, 100, 30);
    btnExcluirFoto->OnClick.Connect(this, &TfrmAnexar_Documento::btnExcluirFotoClick);

    pnBotoes = Add<Panel>();
    pnBotoes->SetName("pnBotoes");
    pnBotoes->SetAlign(Align::Bottom);
    pnBotoes->SetHeight(45);
    btnImprimir = pnBotoes->Add<Button>("Imprimir Documento");
    btnImprimir->SetName("btnImprimir");
    btnImprimir->SetBounds(8, 6, 160, 33);
    btnImprimir->OnClick.Connect(this, &TfrmAnexar_Documento::btnImprimirClick);
    btnSalvar = pnBotoes->Add<Button>("Salvar");
    btnSalvar->SetName("btnSalvar");
    btnSalvar->SetBounds(548, 6, 110, 33);
    btnSalvar->SetIcon(dmImg().UniImageIcon16.Icone(25));
    btnSalvar->SetScreenMask("Aguarde ...");
    btnSalvar->OnClick.Connect(this, &TfrmAnexar_Documento::btnSalvarClick);
    btnCancelar = pnBotoes->Add<Button>("Cancelar");
    btnCancelar->SetName("btnCancelar");
    btnCancelar->SetBounds(664, 6, 110, 33);
    btnCancelar->SetIcon(dmImg().UniImageIcon16.Icone(6));
    btnCancelar->SetModalResult(mrCancel);

    pcConteudo = Add<PageControl>();
    pcConteudo->SetName("pcConteudo");
    pcConteudo->SetAlign(Align::Client);
    tsImagem = pcConteudo->AddPage("          Imagem          ");
    tsImagem->SetName("tsImagem");
    imgAnexo = tsImagem->Add<Image>();
    imgAnexo->SetName("imgAnexo");
    imgAnexo->SetAlign(Align::Client);
    imgAnexo->SetStretch(false);
    imgAnexo->SetCenter(false);
    tsPDF = pcConteudo->AddPage("          PDF          ");
    tsPDF->SetName("tsPDF");
    frmPDF = tsPDF->Add<UrlFrame>();
    frmPDF->SetName("frmPDF");
    frmPDF->SetAlign(Align::Client);

    OnShow.Connect(this, &TfrmAnexar_Documento::UniFormShow);
    // A refusal already given by another handler stands, and the short circuit then skips the
    // discard question.
    OnCloseQuery.Connect([this](bool& pode) { pode = pode && ConfirmaDescarte(*this); });
}

// The controls belong to the base form and are destroyed after this class's members, dsAnexo among
// them. Unbinding here keeps them from reaching a data source that is already gone during their
// own destruction.
TfrmAnexar_Documento::~TfrmAnexar_Documento() {
    cbTipo->SetDataSource(nullptr);
    cbTipo->SetListSource(nullptr);
    mmObservacao->SetDataSource(nullptr);
}

// Borrows the main module's general-purpose query dataset: it is closed before its command
// changes, and parameters left by an earlier statement are cleared. The result moves into
// cdsTipos, ordered by description. It runs on show and again after the type registry was opened.
void TfrmAnexar_Documento::CarregaTipos() {
    Tdm& d = dm(GetSession());
    d.cdsGet_Data->Close();
    d.cdsGet_Data->SetCommandText(Classe<TTipo_anexo>().Get_SQL(TipoBanco, 0));
    d.cdsGet_Data->Params().Clear();
    d.cdsGet_Data->OpenSetDataTo(*cdsTipos);
    cdsTipos->SetIndexFieldNames("DE_TIPO_ANEXO");
}

// A non-blank PDF forces the PDF page whatever the content is. Otherwise the picture page is
// selected before MostraConteudo, which may still switch to the PDF page when the stored bytes
// turn out to be a PDF.
void TfrmAnexar_Documento::UniFormShow() {
    PreparaFormulario(*this, "", true);
    CarregaTipos();
    // The code chooses the page from the content, so the user gets no tabs to switch with.
    pcConteudo->SetTabsVisible(false);
    if (!Trim(PDF).empty()) {
        MostraConteudo();
        tsPDF->SetVisible(true);
        pcConteudo->SetActivePage(tsPDF, Fire::No);
        btnImprimir->SetVisible(false);
    } else {
        btnImprimir->SetVisible(true);
        pcConteudo->SetActivePage(tsImagem, Fire::No);
        MostraConteudo();
    }
    AplicaAjustes();
    // Taken last, as the baseline HasUnsavedChanges compares with.
    m_detalhes = Detalhes();
}

// The line break keeps the two parts apart: type 3 with no remark gives "3\n", while no type with
// remark "3" gives "\n3". An inactive or empty dataset gives an empty text.
std::string TfrmAnexar_Documento::Detalhes() const {
    const ClientDataSet& anexo = *dm(GetSession()).cdsAnexo;
    if (!anexo.Active() || anexo.IsEmpty()) return {};
    return anexo.FieldByName("ID_TIPO_ANEXO").AsString() + '\n' + anexo.FieldByName("OBSERVACAO").AsString();
}

// With Salvar hidden the form is only a viewer and reports nothing. Content counts as changed
// while its row is being edited or has changes not yet applied. Type and remark are compared as
// text instead, so a description row merely put into edit or freshly appended does not count.
bool TfrmAnexar_Documento::HasUnsavedChanges() const {
    if (!btnSalvar->Visible()) return false;
    const ClientDataSet& img = *dm(GetSession()).cdsImagem;
    if (img.Active() && (Editando(img) || img.ChangeCount() > 0)) return true;
    return Detalhes() != m_detalhes;
}

std::vector<uint8_t> TfrmAnexar_Documento::Conteudo() const {
    const ClientDataSet& img = *dm(GetSession()).cdsImagem;
    if (!img.Active() || img.IsEmpty()) return {};
    return img.FieldByName("ANEXO").AsBytes();
}

// Builds the name from the time of day down to the millisecond: 09:05:07.042 with ".pdf" gives
// "Anexo-090507.042.pdf". The bytes go to a new name rather than over the file currently
// displayed.
std::string TfrmAnexar_Documento::CopiaNoCache(const std::vector<uint8_t>& bytes, const std::string& extensao) {
    int h = 0, m = 0, seg = 0, ms = 0;
    fw::data::Timestamp::Now().time.ToHms(h, m, seg, ms);
    return GravaCache(GetSession(), bytes, fmt::format("Anexo-{:02}{:02}{:02}.{:03}{}", h, m, seg, ms, extensao));
}

// Expects a file name within the session's cache folder, not a full path; both callers have put
// the file there first.
void TfrmAnexar_Documento::MostraPDF(const std::string& arquivo) {
    pcConteudo->SetActivePage(tsPDF, Fire::No);
    btnImprimir->SetVisible(false);
    frmPDF->SetVisible(true);
    frmPDF->SetUrl(GetSession().FileUrl(arquivo));
}

// Chooses the view from the bytes themselves, so it needs neither the original file name nor
// FLAG_DIGITAL. Empty content blanks both views without changing page. Content of an unknown type
// only blanks the picture.
void TfrmAnexar_Documento::MostraConteudo() {
    const std::vector<uint8_t> bytes = Conteudo();
    const std::string tipo = ContentType(bytes);
    if (bytes.empty()) {
        imgAnexo->SetUrl("");
        frmPDF->SetVisible(false);
    } else if (tipo == "application/pdf") {
        MostraPDF(CopiaNoCache(bytes, ".pdf"));
    } else if (tipo == "image/jpeg" || tipo == "image/png") {
        imgAnexo->SetUrl(GetSession().FileUrl(CopiaNoCache(bytes, tipo == "image/png" ? ".png" : ".jpg")));
    } else {
        imgAnexo->SetUrl("");
    }
    // Comes last because it reads the active page, which MostraPDF may just have changed.
    AtualizaImprimir();
}

void TfrmAnexar_Documento::AtualizaImprimir() {
    btnImprimir->SetEnabled(pcConteudo->ActivePage() == tsImagem && !Conteudo().empty());
}

void TfrmAnexar_Documento::AplicaAjustes() {
    imgAnexo->SetStretch(chkAjustar->Checked());
    imgAnexo->SetCenter(chkCentralizar->Checked());
}

// Leaves the content row ready for its ANEXO field to be set; the caller posts it. A row already
// in edit or insert is left as it is, so calling this twice does not append a second row.
void TfrmAnexar_Documento::EditaConteudo() {
    Tdm& d = dm(GetSession());
    ClientDataSet& img = *d.cdsImagem;
    if (Editando(img)) return;
    if (img.IsEmpty()) {
        img.Append();
        // A new content row belongs to the description on screen.
        img.FieldByName("ID_ANEXO").SetValue(d.cdsAnexo->FieldByName("ID_ANEXO").Value());
    } else {
        img.Edit();
    }
}

void TfrmAnexar_Documento::ArquivoRecebido(const std::string& nome, const std::string& caminho) {
    pcConteudo->SetActivePage(tsImagem, Fire::No);
    // Cleared up front so that a failed or refused upload does not leave the path of an earlier
    // one.
    _ArquivoUpload.clear();
    std::error_code ec;
    std::vector<uint8_t> bytes;
    try {
        bytes = LeArquivo(caminho);
    } catch (const std::exception& e) {
        spdlog::warn("Upload de anexo: {}", e.what());
        std::filesystem::remove(caminho, ec);
        MostraMensagem("Erro ao efetuar o upload.", icErro);
        return;
    }
    const Tipo tipo = TipoDoArquivo(nome, bytes);
    // A file of exactly 5,120,000 bytes still passes; one byte more is refused. Nothing in the
    // datasets has been touched at this point.
    if (tipo == Tipo::Recusado || bytes.size() > size_t(kTamanhoMaximo)) {
        // Not kept, not even until the session ends; the attachment keeps what it had.
        std::filesystem::remove(caminho, ec);
        MostraMensagem(kFormatoInvalido, icErro);
        return;
    }
    // `nome` is already a plain name: the copy stays inside the session's own folder.
    const std::filesystem::path copia = GetSession().CacheFolder() / nome;
    // The error_code form reports failure without throwing, so the temporary file can be removed
    // and the user told. The bytes were read beforehand and are what gets stored, so the moved
    // file is not read again here.
    std::filesystem::rename(caminho, copia, ec);
    if (ec) {
        spdlog::warn("Upload de anexo: {}", ec.message());
        std::filesystem::remove(caminho, ec);
        MostraMensagem("Erro ao efetuar o upload.", icErro);
        return;
    }
    _ArquivoUpload = copia.string();
    Tdm& d = dm(GetSession());
    EditaDataSet(*d.cdsAnexo);
    // "P" marks a PDF and "I" a picture; btnImprimirClick relies on the "P".
    d.cdsAnexo->FieldByName("FLAG_DIGITAL").SetAsString(tipo == Tipo::Pdf ? "P" : "I");
    // Must follow a valid description row, since a newly appended content row copies its ID_ANEXO.
    EditaConteudo();
    d.cdsImagem->FieldByName("ANEXO").SetAsBytes(bytes);
    d.cdsImagem->Post();
    // A PDF is shown straight from the copy just moved into the cache folder, while a picture goes
    // through MostraConteudo, which writes another copy under a fresh name.
    if (tipo == Tipo::Pdf) {
        MostraPDF(std::filesystem::path(_ArquivoUpload).filename().string());
        AtualizaImprimir();
    } else {
        MostraConteudo();
    }
}

void TfrmAnexar_Documento::btnWebCamClick() {
    Session& s = GetSession();
    TfrmWebCam& cam = s.CreateForm<TfrmWebCam>();
    int resultado = mrNone;
    std::filesystem::path arquivo;
    try {
        resultado = cam.ShowModal();
        // The path is copied out while the camera form still exists; it is released right after,
        // before the result is looked at.
        arquivo = cam.Arquivo();
    } catch (...) {
        s.ReleaseForm(cam);
        throw;
    }
    s.ReleaseForm(cam);
    if (resultado != mrOk) return;
    const std::vector<uint8_t> bytes = LeArquivo(arquivo);
    Tdm& d = dm(s);
    EditaConteudo();
    d.cdsImagem->FieldByName("ANEXO").SetAsBytes(bytes);
    EditaDataSet(*d.cdsAnexo);
    d.cdsAnexo->FieldByName("FLAG_DIGITAL").SetAsString("I");
    d.cdsImagem->Post();
    d.cdsAnexo->Post();
    pcConteudo->SetActivePage(tsImagem, Fire::No);
    MostraConteudo();
}

// Blanks the ANEXO field but keeps the row. Stored data is not affected until Salvar, where
// btnSalvarClick finds the content empty and deletes both the content and the description row.
void TfrmAnexar_Documento::btnExcluirFotoClick() {
    ClientDataSet& img = *dm(GetSession()).cdsImagem;
    if (!img.Active() || img.IsEmpty()) return;
    if (!Editando(img)) {
        img.Edit();
        img.FieldByName("ANEXO").Clear();
        img.Post();
    }
    frmPDF->SetVisible(false);
    MostraConteudo();
}

void TfrmAnexar_Documento::btnNovoTipoClick() {
    TfrmTipo_Anexo& tipos = frmTipo_Anexo(GetSession());
    if (tipos.Showing()) {
        MostraMensagem("O Cadastro de Tipos de Documento Anexo já está aberto. Feche-o e tente novamente!", icInformacao);
        return;
    }
    AbreCadastroNovo(tipos);
    // Reloads the list so that a type added in the registry can be chosen at once.
    CarregaTipos();
}

void TfrmAnexar_Documento::btnImprimirClick() {
    Tdm& d = dm(GetSession());
    // Only pictures go through the report, whose layout holds a single image box; a PDF is left to
    // its own viewer page.
    if (d.cdsAnexo->FieldByName("FLAG_DIGITAL").AsString() == "P") return;
    const std::vector<uint8_t> bytes = Conteudo();
    if (bytes.empty()) return;
    // The report object lives as long as the form, so each print overwrites the picture left by
    // the previous one.
    for (fw::report::Band& b : repImagem.GetLayout().bands)
        for (fw::report::Component& c : b.components)
            if (c.name == "RBIMAGE") {
                c.picture.assign(bytes.begin(), bytes.end());
                c.visible = true;
            }
    GerarRelatorioImpressao("Anexos", repImagem);
}

void TfrmAnexar_Documento::btnSalvarClick() {
    Tdm& d = dm(GetSession());
    ClientDataSet& anexo = *d.cdsAnexo;
    ClientDataSet& img = *d.cdsImagem;
    // A missing type stops the save before anything is posted or deleted, and focus goes to the
    // box that needs filling.
    if (Editando(anexo) && anexo.FieldByName("ID_TIPO_ANEXO").IsNull()) {
        MostraMensagem("Informe o tipo do documento anexo!", icInformacao);
        cbTipo->SetFocus();
        return;
    }
    PostaDataSet(anexo);
    // Tested after the description was posted, so that the row is at rest when it has to be
    // deleted.
    if (Conteudo().empty()) {
        // An attachment without content is not kept.
        if (img.Active() && !img.IsEmpty()) {
            // A pending edit is dropped first, as the row is about to be deleted anyway.
            if (Editando(img)) img.Cancel();
            img.Delete();
        }
        if (anexo.Active() && !anexo.IsEmpty()) anexo.Delete();
    } else if (!Editando(img)) {
        // Records the two display boxes with the content as "S" or "N"; this puts the row in edit
        // and posts it again, so it joins the save below.
        img.Edit();
        img.FieldByName("CENTRALIZAR").SetAsString(chkCentralizar->Checked() ? "S" : "N");
        img.FieldByName("AJUSTAR").SetAsString(chkAjustar->Checked() ? "S" : "N");
        img.Post();
    }
    // Closed once stored: a refused save (another user's save of the same
    // attachment, a connection lost) keeps the window with what it holds,
    // the note and the file chosen, for another Salvar or Cancelar.
    if (SalvarDados(d, {&anexo, &img}) == 0) Close();
}

}  // namespace tolv
