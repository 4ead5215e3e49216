// The photo page of the visit record: the pictures attached to the list's
// current visit, added by upload and removed one by one, applied when the
// user goes back to the visits (or before the next upload).
#include <spdlog/spdlog.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/arquivos_cache.h"
#include "common/dataset_helpers.h"
#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "common/prepara_formulario.h"
#include "common/text_helpers.h"
#include "common/trata_erro.h"
#include "core/classe_base.h"
#include "core/classes_anexo.h"
#include "core/dm_principal.h"
#include "core/salvar_dados.h"
#include "framework/data/firebird/error_text.h"
#include "inspection/dm_tolv_sessao.h"
#include "inspection/visits/f_visitas.h"

namespace tolv {

using namespace fw::web;
using fw::data::ClientDataSet;
using fw::data::Value;

namespace {

constexpr const char* kFormatoInvalido =
    "O formato do arquivo escolhido não é suportado! \rEscolha arquivos JPG, JPEG ou PNG.";

// A row still being edited or inserted is not yet a posted change, so looking at ChangeCount alone
// would miss it.
bool Editando(const ClientDataSet& d) {
    return d.State() == fw::data::DataSetState::Edit || d.State() == fw::data::DataSetState::Insert;
}

}  // namespace

// Runs two queries in a fixed order: the first fills `anexos`, and its ID_ANEXO keys then select
// the contents for the second. Both runners are shared by the session, so each is closed and given
// its own command and parameters before opening.
void CarregaFotosVisita(Tdm& d, ClientDataSet& anexos, ClientDataSet& fotos_visita, const Value& unidade,
                        const Value& visita) {
    TUniClientDataSet& runner = *d.cdsGet_Data;
    runner.Close();
    runner.SetCommandText(Classe<TDocumento_anexo>().Get_SQL(TipoBanco, 13));
    // The visit's code is kept as text by the attachment's statement.
    runner.Params() = fw::data::Params{{"CD_UNIDADE", Value(unidade.AsInteger())}, {"CD_VISITA", Value(visita.AsString())}};
    runner.OpenSetDataTo(anexos);
    // The keys are integers of our own rows, so the list is written into the statement.
    std::string ids;
    for (anexos.First(); !anexos.Eof(); anexos.Next()) {
        if (!ids.empty()) ids += ", ";
        ids += std::to_string(anexos.FieldByName("ID_ANEXO").AsInteger());
    }
    // The loop left the cursor at the end; this puts it back on the first attachment.
    anexos.First();
    // A visit without attachments still needs a valid list in the statement. The second query runs
    // all the same, so `fotos_visita` is opened too instead of keeping the previous visit's
    // pictures.
    if (ids.empty()) ids = "0";
    std::string sql = Classe<TAnexos>().Get_SQL(TipoBanco, 3);
    // Nine is the length of ":ID_ANEXO". With keys 12 and 15 the marker becomes "12, 15". The
    // statement must contain the marker, since `replace` throws when `find` returns npos.
    sql.replace(sql.find(":ID_ANEXO"), 9, ids);
    TUniClientDataSet& fotos = *d.cdsGet_Foto;
    fotos.Close();
    fotos.Params().Clear();
    fotos.SetCommandText(sql);
    fotos.OpenSetDataTo(fotos_visita);
}

void TfrmVisitas::CriaFotos() {
    btnAnexar = UniPanel1->Add<Button>("Anexar");
    btnAnexar->SetName("btnAnexar");
    btnAnexar->SetBounds(369, 6, 88, 26);
    btnAnexar->SetTabOrder(4);
    btnAnexar->OnClick.Connect(this, &TfrmVisitas::btnAnexarClick);

    tsFotos = pgcPrincipal->AddPage("   Imagens   ");
    tsFotos->SetName("tsFotos");
    // The page has no visible tab; btnAnexarClick opens it after loading the photos.
    tsFotos->SetTabVisible(false);
    auto* titulo = tsFotos->Add<Label>("Imagens Anexadas à Visita");
    titulo->SetName("lblFotos");
    titulo->SetBounds(8, 6, 300, 18);
    auto rotulo = [&](const char* nome, const char* texto, int esquerda) {
        auto* l = tsFotos->Add<Label>(texto);
        l->SetName(nome);
        l->SetBounds(esquerda, 28, 200, 16);
    };
    auto caixa = [&](const char* nome, int esquerda, int largura) {
        auto* e = tsFotos->Add<Edit>();
        e->SetName(nome);
        e->SetTag(1);  // read-only in every state
        e->SetReadOnly(true);
        e->SetBounds(esquerda, 46, largura, 24);
        return e;
    };
    rotulo("lblFotoVisita", "Código da Visita", 8);
    edFotoVisita = caixa("edFotoVisita", 8, 100);
    rotulo("lblFotoEstab", "Estabelecimento", 116);
    edFotoEstab = caixa("edFotoEstab", 116, 400);

    btnVoltarVisitas = tsFotos->Add<Button>("Voltar para Visitas");
    btnVoltarVisitas->SetName("btnVoltarVisitas");
    btnVoltarVisitas->SetTag(1);
    btnVoltarVisitas->SetBounds(8, 80, 150, 28);
    btnVoltarVisitas->OnClick.Connect(this, &TfrmVisitas::btnVoltarVisitasClick);
    btnAdicionarImagem = tsFotos->Add<FileUpload>("Adicionar Imagem");
    btnAdicionarImagem->SetName("btnAdicionarImagem");
    btnAdicionarImagem->SetBounds(164, 80, 150, 28);
    // This only narrows what the browser offers; FotoRecebida checks the extension and the content
    // again.
    btnAdicionarImagem->SetAccept(".jpg,.jpeg,.png");
    btnAdicionarImagem->SetMaxSize(5'120'000);
    btnAdicionarImagem->OnCompleted.Connect(this, &TfrmVisitas::FotoRecebida);
    btnRemoverImagem = tsFotos->Add<Button>("Remover Selecionada");
    btnRemoverImagem->SetName("btnRemoverImagem");
    btnRemoverImagem->SetTag(55);  // live while the page is open
    btnRemoverImagem->SetBounds(320, 80, 150, 28);
    btnRemoverImagem->OnClick.Connect(this, &TfrmVisitas::btnRemoverImagemClick);

    // The shapes and first values of the session's attachment datasets; saved through their providers.
    cdsFotoAnexo = std::make_unique<ClientDataSet>("cdsFotoAnexo");
    cdsFotoImagem = std::make_unique<ClientDataSet>("cdsFotoImagem");
    cdsFotoAnexo->BeforeOpen = [](ClientDataSet& a) {
        TClasse_Base::AddFields(a);
        Classe<TDocumento_anexo>().SetFieldsProperties(a);
    };
    cdsFotoAnexo->OnNewRecord = [](ClientDataSet& a) {
        // A temporary key (0, -1, ...) that the provider replaces at the save.
        a.FieldByName("ID_ANEXO").SetValue(Value(int64_t{-a.RecordCount()}));
        // The date is set only when the dataset has that column.
        if (fw::data::Field* f = a.FindField("DT_ANEXOU")) f->SetValue(Value(fw::data::Timestamp::Now().date));
    };
    cdsFotoImagem->BeforeOpen = [](ClientDataSet& i) {
        TClasse_Base::AddFields(i);
        Classe<TAnexos>().SetFieldsProperties(i);
    };
    // The grid, the viewer and both check boxes follow the pictures' dataset. The descriptions in
    // cdsFotoAnexo have no control of their own, so code has to keep the two in step through
    // ID_ANEXO.
    dsImagem = std::make_unique<fw::data::DataSource>(cdsFotoImagem.get());
    dbgFotos = tsFotos->Add<DBGrid>();
    dbgFotos->SetName("dbgFotos");
    dbgFotos->SetTag(88);
    dbgFotos->SetBounds(8, 116, 170, 300);
    dbgFotos->SetPageSize(2);  // as many pictures as the grid shows without scrolling
    // Each photo small in its row, through the session's own file addresses.
    GridColumn& anexo = dbgFotos->AddColumn("ANEXO", "Anexo", 140);
    anexo.picture_height = 90;
    anexo.sortable = false;
    dbgFotos->OnCellText = [this](const ClientDataSet& fotos, int registro,
                                  const std::string& campo) -> std::optional<std::string> {
        if (campo != "ANEXO") return std::nullopt;
        // The grid asks for a cell by record number, so the bytes are read from that record and
        // not from the current row.
        return UrlImagemCache(GetSession(), DBGrid::RecordValue(fotos, registro, campo).AsBytes());
    };
    dbgFotos->SetDataSource(dsImagem.get());
    imgFoto = tsFotos->Add<Image>();
    imgFoto->SetName("imgFoto");
    imgFoto->SetBounds(186, 116, 540, 300);
    chkAjustar = tsFotos->Add<DBCheckBox>("Ajustar");
    chkCentralizar = tsFotos->Add<DBCheckBox>("Centralizar");
    int esquerda = 186;
    for (auto [c, nome, campo] : {std::tuple{chkAjustar, "chkAjustar", "AJUSTAR"},
                                  std::tuple{chkCentralizar, "chkCentralizar", "CENTRALIZAR"}}) {
        c->SetName(nome);
        // MostraFoto compares with the same "S" to stretch or centre the picture.
        c->SetValues("S", "N");
        c->SetDataSource(dsImagem.get());
        c->SetDataField(campo);
        c->SetBounds(esquerda, 424, 110, 20);
        esquerda += 120;
    }
    // The viewer follows the current photo and its two boxes at once.
    m_fotoObservada = dsImagem->Subscribe([this](fw::data::DataEvent, fw::data::Field*) { MostraFoto(); });
}

void TfrmVisitas::MostraFoto() {
    // Nothing is drawn while another page is active. This is why btnAnexarClick calls this method
    // again after turning the page, although CarregaFotos has already called it.
    if (pgcPrincipal->ActivePage() != tsFotos) return;
    const ClientDataSet& img = *cdsFotoImagem;
    // With no photo the viewer is given empty bytes, which clears the picture shown before.
    const bool tem = img.Active() && !img.IsEmpty();
    imgFoto->SetPicture(tem ? img.FieldByName("ANEXO").AsBytes() : std::vector<uint8_t>{});
    imgFoto->SetStretch(tem && img.FieldByName("AJUSTAR").AsString() == "S");
    imgFoto->SetCenter(tem && img.FieldByName("CENTRALIZAR").AsString() == "S");
}

void TfrmVisitas::CarregaFotos() {
    try {
        CarregaFotosVisita(dm(), *cdsFotoAnexo, *cdsFotoImagem, cdsLista->FieldByName("CD_UNIDADE").Value(),
                           cdsLista->FieldByName("CD_VISITA").Value());
    } catch (const SessionEnded&) {
        // Caught ahead of the general handler so that the end of the session is not taken for an
        // unreadable photo.
        throw;
    } catch (const std::exception& e) {
        // A photo that cannot be read is left out (the grid shows what was
        // loaded); a database away is the user's to know.
        if (ConexaoPerdida(e)) throw;
        spdlog::debug("fotos da visita: {}", fw::data::fb::ErrorText(e));
    }
    // Also reached after a tolerated read error, so the viewer matches whatever was loaded.
    MostraFoto();
}

void TfrmVisitas::GravaFotos() {
    Tdm& d = dm();
    ClientDataSet& anexos = *cdsFotoAnexo;
    ClientDataSet& fotos = *cdsFotoImagem;
    // Open rows are posted before the count below, so that a box just ticked is among the changes
    // to save.
    PostaDataSet(anexos);
    PostaDataSet(fotos);
    const bool pendente = (anexos.Active() && anexos.ChangeCount() > 0) || (fotos.Active() && fotos.ChangeCount() > 0);
    if (!pendente) return;
    // The rows were loaded through the runners, so the providers that write them are attached
    // here, just before the save. Both datasets go into the same SalvarDados call, the
    // descriptions ahead of the pictures that refer to them.
    anexos.SetProvider(d.dspAnexo);
    fotos.SetProvider(d.dspImagem);
    SalvarDados(d, {&anexos, &fotos});
}

bool TfrmVisitas::FotosPendentes() const {
    for (const ClientDataSet* d : {cdsFotoAnexo.get(), cdsFotoImagem.get()})
        if (d->Active() && (Editando(*d) || d->ChangeCount() > 0)) return true;
    return false;
}

bool TfrmVisitas::HasUnsavedChanges() const { return TfrmCadastroDetalhe::HasUnsavedChanges() || FotosPendentes(); }

void TfrmVisitas::DescartaAlteracoes() {
    TfrmCadastroDetalhe::DescartaAlteracoes();
    for (ClientDataSet* d : {cdsFotoAnexo.get(), cdsFotoImagem.get()}) {
        // Until the photo page is first used, these datasets are not open and there is nothing to
        // undo.
        if (!d->Active()) continue;
        // Cancel drops the row still in edit; CancelUpdates then reverts the changes already
        // posted.
        if (Editando(*d)) d->Cancel();
        d->CancelUpdates();
    }
    // The photos' changes are dropped on whichever page is active, but the page is turned only
    // when the photos are the one showing.
    if (pgcPrincipal->ActivePage() != tsFotos) return;
    DesabilitaEdicao(*this);
    VoltaDasFotos();
}

void TfrmVisitas::btnAnexarClick() {
    // Both the record and the list need a row: the photos are keyed by the unit and visit of the
    // list's current row.
    if (!Registro().Active() || Registro().IsEmpty() || !cdsLista->Active() || cdsLista->IsEmpty()) {
        MostraMensagem("Nenhum registro foi selecionado!", icInformacao);
        return;
    }
    // Read before the page turns: a database away leaves the visits shown.
    CarregaFotos();
    edFotoVisita->SetText(cdsLista->FieldByName("CD_VISITA").AsString(), Fire::No);
    edFotoEstab->SetText(cdsLista->FieldByName("NOME_FANTASIA").AsString(), Fire::No);
    pgcPrincipal->SetActivePage(tsFotos, Fire::No);
    // With the tabs and the navigation bar hidden, the user cannot move the list to another visit
    // while photos are being added to its current row.
    pgcPrincipal->SetTabsVisible(false);
    pnNavegar->SetVisible(false);
    MostraFoto();
    HabilitaEdicao(*this);
    // Photos are saved by GravaFotos and not through the record's own buttons, so Salvar and
    // Cancelar are switched off once HabilitaEdicao has run.
    btnSalvar->SetEnabled(false);
    btnCancelar->SetEnabled(false);
}

void TfrmVisitas::FotoRecebida(const std::string& nome, const std::string& caminho) {
    ClientDataSet& anexos = *cdsFotoAnexo;
    ClientDataSet& fotos = *cdsFotoImagem;
    try {
        // Earlier changes are applied first because the reload below would replace them. If this
        // save fails, the new upload is given up and the pending changes stay in the datasets.
        GravaFotos();
    } catch (const SessionEnded&) {
        throw;
    } catch (const std::exception& e) {
        TrataErro(e);
        return;
    }
    CarregaFotos();
    // Emptied first, so that a failed upload does not leave the path of the previous photo behind.
    _ArquivoUpload.clear();
    std::vector<uint8_t> bytes;
    try {
        // `nome` is already a plain name: the copy stays inside the session's own folder.
        const std::filesystem::path copia = GetSession().CacheFolder() / nome;
        // The upload is moved, not copied, so nothing remains at `caminho`. An exception here or
        // in the reading below ends in the upload message, before any row is appended.
        std::filesystem::rename(caminho, copia);
        _ArquivoUpload = copia.string();
        std::ifstream in(copia, std::ios::binary);
        if (!in) throw std::runtime_error("arquivo não encontrado");
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    } catch (const std::exception& e) {
        spdlog::warn("Upload de foto da visita: {}", e.what());
        MostraMensagem("Erro ao efetuar o upload.", icErro);
        return;
    }
    // The new rows take their unit and visit from the list's current row, the same pair
    // CarregaFotos reads by.
    anexos.Append();
    anexos.FieldByName("CD_UNIDADE").SetValue(cdsLista->FieldByName("CD_UNIDADE").Value());
    anexos.FieldByName("CD_VISITA").SetValue(cdsLista->FieldByName("CD_VISITA").Value());
    fotos.Append();
    // Extension and content must both pass. "foto.jpg" gives ".JPG" and is accepted if its bytes
    // are JPEG or PNG; a PDF renamed to "foto.png" is refused, and so is a JPEG named "foto.gif".
    const std::string ext = Utf8Upper(std::filesystem::path(_ArquivoUpload).extension().string());
    const std::string tipo = ContentType(bytes);
    const bool imagem = (ext == ".JPG" || ext == ".JPEG" || ext == ".PNG") &&
                        (tipo == "image/jpeg" || tipo == "image/png");
    if (!imagem) {
        // Both appended rows are withdrawn, so a refused file leaves no pending change.
        fotos.Cancel();
        anexos.Cancel();
        std::error_code ec;
        std::filesystem::remove(_ArquivoUpload, ec);  // a refused file is not kept
        _ArquivoUpload.clear();
        MostraMensagem(kFormatoInvalido, icErro);
        MostraFoto();
        return;
    }
    anexos.FieldByName("FLAG_DIGITAL").SetAsString("I");
    // The description is posted first because the picture copies its temporary ID_ANEXO, the only
    // link between the two rows. Both stay pending until the next upload or the return to the
    // visits.
    anexos.Post();
    fotos.FieldByName("ID_ANEXO").SetValue(anexos.FieldByName("ID_ANEXO").Value());
    fotos.FieldByName("ANEXO").SetAsBytes(bytes);
    fotos.Post();
    MostraFoto();
}

void TfrmVisitas::btnRemoverImagemClick() {
    ClientDataSet& anexos = *cdsFotoAnexo;
    ClientDataSet& fotos = *cdsFotoImagem;
    if (!fotos.Active() || fotos.IsEmpty()) return;
    // An open edit, such as a box just ticked, is dropped before the row is removed.
    if (Editando(fotos)) fotos.Cancel();
    // The key is read before any deletion, while the cursor is still on the chosen photo.
    const Value id = fotos.FieldByName("ID_ANEXO").Value();
    if (anexos.Active() && (anexos.First(), anexos.Locate("ID_ANEXO", id))) {
        // Description and picture are deleted together, but only in the datasets; the database
        // changes when GravaFotos runs.
        anexos.Delete();
        fotos.Delete();
    } else {
        // No description to go with it: the picture alone is cleared.
        fotos.Edit();
        // The row itself stays, with empty contents.
        fotos.FieldByName("ANEXO").Clear();
        fotos.Post();
    }
    MostraFoto();
}

void TfrmVisitas::btnVoltarVisitasClick() {
    DesabilitaEdicao(*this);
    try {
        // When nothing is pending this returns without a save, so just looking at the photos
        // writes nothing.
        GravaFotos();
    } catch (const SessionEnded&) {
        throw;
    } catch (const std::exception& e) {
        TrataErro(e);
    }
    VoltaDasFotos();
}

// Reverses the page changes of btnAnexarClick. It neither saves nor discards photos, so callers
// deal with pending changes and end the edit state beforehand.
void TfrmVisitas::VoltaDasFotos() {
    pgcPrincipal->SetTabsVisible(true);
    pgcPrincipal->SetActivePage(tsVisualizar, Fire::No);
    // The navigation bar comes back only when the list has rows to move through.
    pnNavegar->SetVisible(cdsLista->Active() && !cdsLista->IsEmpty());
}

}  // namespace tolv
