/*
 * Manages the stored layouts of one report origin: choosing the default, copying, renaming,
 * deleting, editing as text, previewing, and exporting or importing as a package. The list lives
 * in the session's cdsRelatorio dataset, which AtualizaLista fills for _Origem; the handlers
 * change rows there, send them with Salva and then usually reload. Reloads and loops move the
 * cursor, so a handler that needs its row again remembers the NOME key and uses Locate. Export,
 * import and preview load layouts into the report the screen handed over in _Relatorio, so they
 * change that object.
 */
#include "reports/f_relatorios.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/arquivos_7z.h"

#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "common/text_helpers.h"
#include "core/classe_relatorio.h"
#include "core/dm_principal.h"
#include "core/salvar_dados.h"
#include "framework/data/firebird/error_text.h"
#include "framework/util/text.h"
#include "reports/f_upload_layout.h"
#include "reports/motivos_relatorio.h"
#include "reports/pacote_layout.h"
#include "reports/sessao_relatorio.h"

namespace tolv {

using namespace fw::web;
using fw::data::Value;

namespace {

// Marks a cancelled prompt once Copiar1Click has folded the optional name into a plain string, so
// it must differ from any name a user would type.
constexpr const char* kCancelado = "####Cancelado$$$$";

}  // namespace

// Only the letters a to z change, so accented ones stay as typed: "Ação" becomes "AçãO". Origins
// are stored and queried through this function, and both sides must keep using it or the rows no
// longer match.
std::string MaiusculasAZ(std::string_view texto) {
    std::string out(texto);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The key is the name followed by second, minute, hour and the fixed date, cut to 20 characters.
// "Nota Fiscal" at 14:05:09 gives "NOTA_FISCAL090514189". A name of 20 characters or more pushes
// the time out completely, so the same name gives the same key each time; NomeLivre deals with
// such repeats.
std::string GeraNomeLayout(std::string_view nome, const fw::data::Time& agora) {
    int h = 0, m = 0, s = 0, ms = 0;
    agora.ToHms(h, m, s, ms);
    // The time of a time value carries the zero date: 30/12/1899.
    std::string t = RemoveAcentos(nome) + fmt::format("{:02}{:02}{:02}18991230", s, m, h);
    // Only the first space becomes an underscore; later ones stay in the key.
    if (const size_t b = t.find(' '); b != std::string::npos) t[b] = '_';
    if (t.size() > 20) t.resize(20);
    return fw::util::AsciiUpper(t);
}

TfrmRelatorios::TfrmRelatorios(Session& s) : Form(s) {
    SetName("frmRelatorios");
    SetCaption(".: Gerenciador de Relatórios");
    SetBorderStyle(BorderStyle::Single);
    SetWidth(560);
    SetHeight(420);

    pnTopo = Add<Panel>();
    pnTopo->SetName("pnTopo");
    pnTopo->SetAlign(Align::Top);
    pnTopo->SetHeight(44);
    btnPadrao = pnTopo->Add<Button>("Padrão");
    btnPadrao->SetName("btnPadrao");
    btnPadrao->SetBounds(8, 8, 90, 28);
    btnPadrao->OnClick.Connect(this, &TfrmRelatorios::btnPadraoClick);
    btnOriginal = pnTopo->Add<Button>("Original");
    btnOriginal->SetName("btnOriginal");
    btnOriginal->SetBounds(104, 8, 90, 28);
    btnOriginal->OnClick.Connect(this, &TfrmRelatorios::btnOriginalClick);
    btnOpcoes = pnTopo->Add<MenuBar>();
    btnOpcoes->SetName("btnOpcoes");
    btnOpcoes->SetBounds(200, 8, 120, 28);
    mnOpcoes = btnOpcoes->AddItem("Opções");
    mnOpcoes->SetName("mnOpcoes");
    auto item = [&](const char* nome, const char* caption, void (TfrmRelatorios::*h)()) {
        MenuItem* i = mnOpcoes->AddItem(caption);
        i->SetName(nome);
        i->OnClick.Connect(this, h);
        return i;
    };
    SalvaremArquivo1 = item("SalvaremArquivo1", "Exportar layout para alterações", &TfrmRelatorios::SalvaremArquivo1Click);
    CarregardeArquivo1 = item("CarregardeArquivo1", "Importar layout alterado", &TfrmRelatorios::CarregardeArquivo1Click);
    Renomeart1 = item("Renomeart1", "Renomear", &TfrmRelatorios::Renomeart1Click);
    Copiar1 = item("Copiar1", "Copiar", &TfrmRelatorios::Copiar1Click);
    Excluir1 = item("Excluir1", "Excluir", &TfrmRelatorios::Excluir1Click);
    EditarTexto1 = item("EditarTexto1", "Editar texto do layout", &TfrmRelatorios::EditarTexto1Click);
    Visualizar1 = item("Visualizar1", "Visualizar em PDF", &TfrmRelatorios::Visualizar1Click);

    lblSelecione = Add<Label>("Selecione o modelo abaixo");
    lblSelecione->SetName("lblSelecione");
    lblSelecione->SetAlign(Align::Top);
    lblSelecione->SetHeight(22);

    pnRodape = Add<Panel>();
    pnRodape->SetName("pnRodape");
    pnRodape->SetAlign(Align::Bottom);
    pnRodape->SetHeight(44);
    btnSair = pnRodape->Add<Button>("Sair");
    btnSair->SetName("btnSair");
    btnSair->SetBounds(450, 8, 90, 28);
    btnSair->SetAbandons(true);  // a way out like the window's ×
    btnSair->OnClick.Connect(this, &TfrmRelatorios::btnSairClick);

    dsRelatorio = std::make_unique<fw::data::DataSource>(dm(s).cdsRelatorio);
    dbgModelos = Add<DBGrid>();
    dbgModelos->SetName("dbgModelos");
    dbgModelos->SetAlign(Align::Client);
    dbgModelos->SetReadOnly(true);
    dbgModelos->SetLoadMask("Carregando dados ...");
    dbgModelos->AddColumn("DESCRICAO", "Descrição", 420);
    dbgModelos->AddColumn("FLG_IMP", "Padrão", 80);
    dbgModelos->SetDataSource(dsRelatorio.get());

    OnShow.Connect(this, &TfrmRelatorios::UniFormShow);
}

// The members of this class, dsRelatorio among them, are destroyed before the base form that holds
// the controls. Detaching the grid here keeps it from pointing at a data source that is gone.
TfrmRelatorios::~TfrmRelatorios() { dbgModelos->SetDataSource(nullptr); }

void TfrmRelatorios::UniFormShow() {
    AtualizaLista();
    dm(GetSession()).cdsRelatorio->First();
}

// cdsGet_Data is a shared query dataset that NomeLivre uses as well, so each use closes it, sets
// its own command text and clears the parameters left by the last one. The rows end up in
// cdsRelatorio, and callers that care about the selected row must locate it again afterwards.
void TfrmRelatorios::AtualizaLista() {
    Tdm& d = dm(GetSession());
    d.cdsGet_Data->Close();
    d.cdsGet_Data->SetCommandText(Classe<TRelatorio>().Get_SQL(TipoBanco, 3));
    d.cdsGet_Data->Params().Clear();
    d.cdsGet_Data->Params().Set("ORIGEM", Value(MaiusculasAZ(_Origem)));
    d.cdsGet_Data->OpenSetDataTo(*d.cdsRelatorio);
}

bool TfrmRelatorios::ListaVazia() const {
    const auto& c = *dm(GetSession()).cdsRelatorio;
    // A list that was never opened counts as empty, and Active is tested first so that IsEmpty is
    // not asked of a closed dataset.
    return !c.Active() || c.IsEmpty();
}

// The callers take zero as saved and any other value as a failure.
int TfrmRelatorios::Salva() { return SalvarDados(dm(GetSession()), {dm(GetSession()).cdsRelatorio}); }

// Asks again until the user gives a name that is not blank, or cancels, which returns nullopt. The
// text comes back as typed, with any outer blanks, so a caller that needs it trimmed must do that
// itself.
std::optional<std::string> TfrmRelatorios::PedeNome(const std::string& rotulo, const std::string& invalido) {
    for (;;) {
        const std::optional<std::string> r = GetSession().InputBox("Gerenciador de Relatórios", rotulo, "", true);
        if (!r) return std::nullopt;
        if (!Trim(*r).empty()) return r;
        MostraMensagem(invalido, icInformacao);
    }
}

// Tries the generated key first and then adds 1, 2, 3 and so on until the query finds no row with
// it.
std::string TfrmRelatorios::NomeLivre(const std::string& nome) {
    Tdm& d = dm(GetSession());
    std::string chave = GeraNomeLayout(nome, fw::data::Timestamp::Now().time);
    const std::string base = chave;
    for (int n = 1;; ++n) {
        // A fresh dataset for each try, so rows found for the last key cannot make the next one
        // look taken.
        fw::data::ClientDataSet achou;
        d.cdsGet_Data->Close();
        d.cdsGet_Data->SetCommandText(Classe<TRelatorio>().Get_SQL(TipoBanco, 2));
        d.cdsGet_Data->Params().Clear();
        d.cdsGet_Data->Params().Set("NOME", Value(chave));
        d.cdsGet_Data->OpenSetDataTo(achou);
        const bool livre = achou.IsEmpty();
        if (livre) return chave;
        const std::string sufixo = std::to_string(n);
        // The number is put on the base, not on the last try, and the base is shortened to keep 20
        // characters: "NOTA_FISCAL090514189" is followed by "NOTA_FISCAL090514181", and from 10 on
        // two characters give way.
        chave = base.substr(0, std::min(base.size(), 20 - sufixo.size())) + sufixo;
    }
}

void TfrmRelatorios::btnPadraoClick() {
    if (ListaVazia()) {
        MostraMensagem("Nenhum relatório para ser alterado!", icInformacao);
        return;
    }
    auto& c = *dm(GetSession()).cdsRelatorio;
    const std::string escolhido = c.FieldByName("NOME").AsString();
    // One default per origin: the chosen layout only.
    c.DisableControls();
    for (c.First(); !c.Eof(); c.Next()) {
        const std::string flag = c.FieldByName("NOME").AsString() == escolhido ? "S" : "N";
        // Rows that already have the right flag are not edited, so moving the default from one
        // layout to another normally changes two rows. A blank flag differs from "N" and is filled
        // in.
        if (c.FieldByName("FLG_PADRAO").AsString() == flag) continue;
        c.Edit();
        c.FieldByName("FLG_PADRAO").SetAsString(flag);
        c.Post();
    }
    // The loop has left the cursor at the end, so the chosen row is found again before the grid is
    // switched back on; the reload below calls for the same.
    c.Locate("NOME", Value(escolhido));
    c.EnableControls();
    if (Salva() == 0) AtualizaLista();
    c.Locate("NOME", Value(escolhido));
}

void TfrmRelatorios::btnOriginalClick() {
    if (ListaVazia()) {
        MostraMensagem("Nenhum relatório para ser alterado!", icInformacao);
        return;
    }
    if (ConfirmaMensagem("Deseja realmente restaurar o modelo Original ?") != mrYes) return;
    auto& c = *dm(GetSession()).cdsRelatorio;
    c.DisableControls();
    // No layout is removed here. Each row just loses its default mark, which leaves the origin
    // without a stored default; a blank flag is written as "N" too.
    for (c.First(); !c.Eof(); c.Next()) {
        if (c.FieldByName("FLG_PADRAO").AsString() == "N") continue;
        c.Edit();
        c.FieldByName("FLG_PADRAO").SetAsString("N");
        c.Post();
    }
    c.EnableControls();
    if (Salva() == 0) MostraNotificacao("Modelo Original restaurado com sucesso!", 0, 3000);
    AtualizaLista();
}

void TfrmRelatorios::Copiar1Click() {
    if (ListaVazia()) {
        MostraMensagem("Selecione um Relatório", icInformacao);
        return;
    }
    auto& c = *dm(GetSession()).cdsRelatorio;
    // Taken before the prompt and before Append, after which the fields belong to the new row.
    const Value layout = c.FieldByName("LAYOUT").GetValue();
    const std::string nome = PedeNome("Nome do Modelo:", "Nome de relatório inválido").value_or(kCancelado);
    if (nome == kCancelado) {
        if (c.State() != fw::data::DataSetState::Browse) c.Cancel();
        MostraMensagem("Você clicou em \"Cancelar\". O Relatório não foi salvo", icInformacao);
        return;
    }
    // The key comes from the trimmed name and is settled before Append, since NomeLivre runs
    // queries of its own.
    const std::string chave = NomeLivre(Trim(nome));
    c.Append();
    c.FieldByName("ORIGEM").SetAsString(MaiusculasAZ(_Origem));
    c.FieldByName("DESCRICAO").SetAsString(MaiusculasAZ(nome));
    c.FieldByName("NOME").SetAsString(chave);
    c.FieldByName("LAYOUT").SetValue(layout);
    // The copy does not inherit the default mark, which would otherwise give the origin two
    // defaults.
    c.FieldByName("FLG_PADRAO").SetAsString("N");
    c.Post();
    if (Salva() == 0) MostraNotificacao("Layout copiado com Sucesso!", 0, 3000);
    AtualizaLista();
}

void TfrmRelatorios::Renomeart1Click() {
    if (ListaVazia()) {
        MostraMensagem("Selecione um relatório.", icInformacao);
        return;
    }
    auto& c = *dm(GetSession()).cdsRelatorio;
    // Renaming changes DESCRICAO only. The NOME key stays, so it can be used to find the row again
    // throughout this method.
    const std::string chave = c.FieldByName("NOME").AsString();
    const std::optional<std::string> r =
        GetSession().InputBox("Gerenciador de Relatórios", "Novo nome do relatório:", "", true);
    if (!r) return;
    // Unlike in PedeNome, a blank name ends the operation and is not asked for again.
    if (Trim(*r).empty()) {
        MostraMensagem("Nome de relatório inválido.", icInformacao);
        return;
    }
    if (c.Locate("DESCRICAO", Value(*r))) {
        // The search that found the other layout has moved the cursor onto it, so the selection is
        // put back before the messages appear.
        c.Locate("NOME", Value(chave));
        MostraMensagem("O nome escolhido (" + *r + "), já foi utilizado, escolha outro nome para o layout.",
                       icInformacao);
        MostraNotificacao("Operação cancelada.", 1, 5000);
        return;
    }
    // The chosen layout, even when another one has the same description.
    c.Locate("NOME", Value(chave));
    c.Edit();
    c.FieldByName("DESCRICAO").SetAsString(MaiusculasAZ(Trim(*r)));
    c.Post();
    if (Salva() == 0) MostraNotificacao("Layout renomeado com sucesso.", 0, 3000);
    AtualizaLista();
    c.Locate("NOME", Value(chave));
}

void TfrmRelatorios::Excluir1Click() {
    if (ListaVazia()) {
        MostraMensagem("Selecione um Relatório", icInformacao);
        return;
    }
    auto& c = *dm(GetSession()).cdsRelatorio;
    if (ConfirmaMensagem("Deseja realmente excluir o Modelo: " + c.FieldByName("DESCRICAO").AsString() + " ?") !=
        mrYes)
        return;
    c.Delete();
    if (Salva() == 0) {
        MostraNotificacao("Modelo removido com sucesso!", 0, 3000);
        AtualizaLista();
    }
}

void TfrmRelatorios::btnSairClick() { Close(); }

// The log gets the loader's own message, while the user is shown the text MotivoLayout makes of
// the result.
void TfrmRelatorios::LayoutIlegivel(const fw::report::LoadResult& r) {
    spdlog::warn("Layout de {} ilegível: {}", _Origem, r.message);
    MostraMensagem("O layout não pôde ser lido.\n\n" + MotivoLayout(r), icErro);
}

void TfrmRelatorios::SalvaremArquivo1Click() {
    if (!_Relatorio) return;
    std::string forma;
    if (!ListaVazia()) {
        auto& c = *dm(GetSession()).cdsRelatorio;
        // The selected layout replaces the one in the screen's report, and the package is then
        // made from that report. A layout that cannot be read therefore stops the export.
        const fw::report::LoadResult r = _Relatorio->LoadFrom(c.FieldByName("LAYOUT").AsString());
        if (!r.Ok()) {
            LayoutIlegivel(r);
            return;
        }
        // The import accepts either the origin or the screen's name as the FORMNAME of a package,
        // which covers the names chosen in both branches.
        forma = c.FieldByName("ORIGEM").AsString();
    } else {
        // The report as the screen holds it (its design-time layout), under
        // the screen's name; the origin when no screen was given.
        forma = _FormRelatorio ? _FormRelatorio->Name() : _Origem;
    }
    try {
        REL(GetSession()).Rel_SalvarLayoutArquivo(*_Relatorio, _DescricaoRelatorio, forma);
    } catch (const fw::web::SessionEnded&) {
        // Caught ahead of the general handler, so that an ended session is not reported to the
        // user as a packaging failure.
        throw;
    } catch (const std::exception& e) {
        spdlog::warn("Exportação do layout de {}: {}", _Origem, fw::data::fb::ErrorText(e));
        MostraMensagem("Não foi possível gerar o pacote do layout.", icErro);
    }
}

// Returns the path of the uploaded file, or an empty string after a cancel, a failure or an upload
// without a file. _Arq7z and _DestUpload are cleared at the start and set only on success, so they
// never describe an earlier upload.
std::string TfrmRelatorios::RecebePacote() {
    _DestUpload.clear();
    _Arq7z.clear();
    TfrmUploadLayout& up = GetSession().CreateForm<TfrmUploadLayout>();
    int resultado = mrCancel;
    try {
        resultado = up.ShowModal();
    } catch (const fw::web::SessionEnded&) {
        GetSession().ReleaseForm(up);
        throw;
    } catch (const std::exception& e) {
        GetSession().ReleaseForm(up);
        spdlog::warn("Upload de layout: {}", fw::data::fb::ErrorText(e));
        MostraMensagem("Erro ao efetuar o upload.", icErro);
        return {};
    }
    // Copied out before the form is released, because up must not be touched after that.
    const std::string arquivo = up.Arquivo;
    GetSession().ReleaseForm(up);
    if (resultado != mrOk || arquivo.empty()) return {};
    _Arq7z = arquivo;
    // The folder of the uploaded file, with a closing slash; the import unpacks into a subfolder
    // of it.
    _DestUpload = std::filesystem::path(arquivo).parent_path().string() + "/";
    return arquivo;
}

// Gives the reason for refusing a package, or nullopt when it may be unpacked. The decision rests
// on the file's size and its member list alone, so it has to run before anything is written to
// disk.
std::optional<std::string> TfrmRelatorios::MotivoRecusa(const std::string& pacote) {
    std::error_code ec;
    // When the size cannot be read, file_size returns the largest uintmax_t value, so such a file
    // is refused here with the same message.
    if (std::filesystem::file_size(pacote, ec) > kTamanhoMaximoPacote)
        return "O arquivo é maior que o permitido (5.120.000 bytes).";
    std::string erro;
    const auto membros = ListaArquivo7z(pacote, true, &erro);
    if (!membros) return erro;
    uintmax_t total = 0;
    for (const MembroArquivo7z& m : *membros) {
        // A package holds bare file names only: nothing in folders, no links.
        if (m.pasta || m.especial || m.nome.find_first_of("/\\") != std::string::npos || m.nome == ".." ||
            m.nome.empty())
            return "O pacote tem um item que não é um arquivo simples: \"" + m.nome + "\".";
        // Sizes are added up over the members, so many small files are refused just as one big
        // file is.
        total += m.tamanho;
    }
    if (total > kTamanhoMaximoDescompactado) return "O conteúdo do pacote é grande demais para um layout.";
    return std::nullopt;
}

void TfrmRelatorios::CarregardeArquivo1Click() {
    if (!_Relatorio) return;
    bool substituir = false;
    if (!ListaVazia()) {
        const int r = MostraDialogo("Carregar Layout", "Deseja substituir o relatório selecionado ou adicionar um novo?",
                                    {TBotaoDialogo::Sim, TBotaoDialogo::Nao, TBotaoDialogo::Cancelar},
                                    {"Substituir", "Novo", "Cancelar"}, 3);
        // Only "Substituir" and "Novo" go on; any other answer ends the import. With an empty list
        // there is nothing to replace, so the question is left out and a new layout is added.
        if (r == mrYes) substituir = true;
        else if (r != mrNo) return;
    }
    auto& c = *dm(GetSession()).cdsRelatorio;
    // Kept by key: the list may be reloaded while the upload waits.
    const std::string escolhido = substituir ? c.FieldByName("NOME").AsString() : std::string();
    const std::string pacote = RecebePacote();
    if (pacote.empty()) return;

    // Unpacked into a folder of its own, emptied first, so nothing of an
    // earlier package is taken for part of this one.
    const std::filesystem::path pasta = std::filesystem::path(_DestUpload) / "KVBREL";
    std::error_code ec;
    std::filesystem::remove_all(pasta, ec);
    std::filesystem::create_directories(pasta, ec);
    std::string erro;
    // The check comes first, and a refused package is not unpacked. A failed unpacking that gives
    // no reason gets a general one, because the empty text in erro is what counts as success
    // below.
    if (const auto recusa = MotivoRecusa(pacote)) erro = *recusa;
    else if (!DescompactaArquivo7z(pacote, pasta.string(), true, &erro) && erro.empty())
        erro = "Não foi possível descompactar o arquivo.";
    if (!erro.empty()) {
        MostraMensagem("Erro ao importar o modelo!!!\n\n" + erro, icInformacao);
        return;
    }
    const auto arquivo_cab = ArquivoNaPasta(pasta, kCabecalhoPacote);
    CabecalhoPacote cab;
    try {
        // Thrown inside the try so that a missing header ends in the same message as an unreadable
        // one.
        if (!arquivo_cab) throw std::runtime_error("sem cabeçalho");
        cab = LeCabecalho(*arquivo_cab);
    } catch (const std::exception& e) {
        spdlog::warn("Importação de layout: {}", e.what());
        MostraMensagem("Erro ao importar modelo!!!", icInformacao);
        return;
    }
    const std::string forma = fw::util::AsciiUpper(cab.FORMNAME);
    const bool do_formulario = _FormRelatorio && forma == fw::util::AsciiUpper(_FormRelatorio->Name());
    // Both names in the header must fit: the form name has to be the origin or the calling screen,
    // and the report name has to be that of the loaded report. Case is ignored, so "rptNota"
    // matches "RPTNOTA".
    if ((forma != fw::util::AsciiUpper(_Origem) && !do_formulario) ||
        fw::util::AsciiUpper(cab.REPORTNAME) != fw::util::AsciiUpper(NomeRelatorioPacote(*_Relatorio))) {
        MostraMensagem("Layout não pertence a este Relatório!!!", icAlerta);
        return;
    }
    // The model file is looked for under the report name from the header: "rptNota" leads to
    // "RPTNOTA.RTM".
    const auto modelo = ArquivoNaPasta(pasta, fw::util::AsciiUpper(cab.REPORTNAME) + ".RTM");
    if (!modelo) return;

    std::string novo_nome;
    if (!substituir) {
        const std::optional<std::string> r =
            GetSession().InputBox("Gerenciador de Relatórios", "Informe um nome para o Modelo:", "", true);
        // A blank name is treated as a cancel, and at this point the list has not been changed.
        if (!r || Trim(*r).empty()) {
            MostraMensagem("Operação cancelada pelo usuário!!!", icInformacao);
            return;
        }
        novo_nome = *r;
    }
    std::string salvo;
    try {
        salvo = REL(GetSession()).Rel_AtribuiMetodosLayout(*_Relatorio, NomeRelatorioPacote(*_Relatorio), *modelo);
    } catch (const fw::web::SessionEnded&) {
        throw;
    } catch (const std::exception& e) {
        spdlog::warn("Importação do layout de {}: {}", _Origem, fw::data::fb::ErrorText(e));
    }
    // An exception above leaves salvo empty, so both ways of failing meet here and the stored
    // layouts stay untouched.
    if (salvo.empty()) {
        MostraMensagem(substituir ? "Erro ao carregar o modelo!!!" : "Erro ao importar modelo!!!", icInformacao);
        return;
    }
    std::string layout;
    {
        // What gets stored is the file named by the call above, not the model from the package.
        // Binary mode keeps its bytes and line ends as they are, and the block closes the stream
        // before the row is written.
        std::ifstream in(salvo, std::ios::binary);
        std::ostringstream t;
        t << in.rdbuf();
        layout = t.str();
    }
    if (substituir) {
        // The cursor may have moved during the upload and the prompts, so the row is found by its
        // key. If that layout is no longer in the list, nothing is overwritten.
        if (!c.Locate("NOME", Value(escolhido))) {
            MostraMensagem("Erro ao carregar o modelo!!!", icInformacao);
            return;
        }
        c.Edit();
        // Only the layout text is replaced; the description, the key and the default mark stay.
        c.FieldByName("LAYOUT").SetAsString(layout);
        c.Post();
        if (Salva() != 0) {
            MostraMensagem("Erro ao carregar o modelo!!!", icInformacao);
            return;
        }
        MostraMensagem("Layout importado com sucesso!!!", icInformacao);
        AtualizaLista();
        c.Locate("NOME", Value(escolhido));
        return;
    }
    const std::string chave = NomeLivre(Trim(novo_nome));
    c.Append();
    c.FieldByName("DESCRICAO").SetAsString(MaiusculasAZ(novo_nome));
    c.FieldByName("ORIGEM").SetAsString(MaiusculasAZ(_Origem));
    c.FieldByName("NOME").SetAsString(chave);
    // An imported layout starts without the default mark and must be chosen with btnPadrao to
    // become the default.
    c.FieldByName("FLG_PADRAO").SetAsString("N");
    c.FieldByName("LAYOUT").SetAsString(layout);
    c.Post();
    if (Salva() != 0) {
        MostraMensagem("Erro ao importar modelo!!!", icInformacao);
        return;
    }
    MostraMensagem("Modelo importado com Sucesso!!!", icInformacao);
    AtualizaLista();
    c.Locate("NOME", Value(chave));
}

void TfrmRelatorios::EditarTexto1Click() {
    if (ListaVazia()) {
        MostraMensagem("Selecione um Relatório", icInformacao);
        return;
    }
    auto& c = *dm(GetSession()).cdsRelatorio;
    const std::string chave = c.FieldByName("NOME").AsString();
    std::string texto = c.FieldByName("LAYOUT").AsString();
    // A readable layout is shown as SaveLayout writes it. One that cannot be read is shown as
    // stored, so it can still be repaired by hand.
    if (const fw::report::LoadResult r = fw::report::LoadLayout(texto); r.Ok())
        texto = fw::report::SaveLayout(r.layout);
    for (;;) {
        const std::optional<std::string> novo =
            GetSession().InputBox("Layout " + c.FieldByName("DESCRICAO").AsString(), "Texto do layout:", texto, true);
        // Cancelling or leaving the text unchanged ends the edit without writing anything.
        if (!novo || *novo == texto) return;
        const fw::report::LoadResult r = fw::report::LoadLayout(*novo);
        if (!r.Ok()) {
            spdlog::info("Texto de layout recusado ({}): {}", _Origem, r.message);
            MostraMensagem("O texto não é um layout válido.\n\n" + MotivoLayout(r), icErro);
            // The next prompt starts from the refused text, so the user's typing is not lost;
            // confirming it again without a change ends the edit.
            texto = *novo;
            continue;
        }
        c.Locate("NOME", Value(chave));
        c.Edit();
        // The parsed layout is written out again, so the stored text can differ in form from what
        // was typed.
        c.FieldByName("LAYOUT").SetAsString(fw::report::SaveLayout(r.layout));
        c.Post();
        if (Salva() == 0) MostraNotificacao("Layout alterado com sucesso.", 0, 3000);
        AtualizaLista();
        c.Locate("NOME", Value(chave));
        return;
    }
}

void TfrmRelatorios::Visualizar1Click() {
    if (ListaVazia() || !_Relatorio) {
        MostraMensagem("Selecione um Relatório", icInformacao);
        return;
    }
    auto& c = *dm(GetSession()).cdsRelatorio;
    // The selected layout stays in the screen's report after the preview; nothing here puts the
    // earlier one back.
    const fw::report::LoadResult r = _Relatorio->LoadFrom(c.FieldByName("LAYOUT").AsString());
    if (!r.Ok()) {
        LayoutIlegivel(r);
        return;
    }
    // The origin serves as the name when the screen gave no description.
    GerarRelatorioImpressao(_DescricaoRelatorio.empty() ? _Origem : _DescricaoRelatorio, *_Relatorio);
}

}  // namespace tolv
