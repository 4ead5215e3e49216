/*
 * Loads stored or file-based layouts into a screen's report, renders the report to PDF, and writes
 * and reads layout packages. Layouts kept in the database come through LeLayout, which works on
 * two datasets shared with the rest of the data module. Four session pipelines are built once over
 * the data module's datasets; a print lends them to the report, and a package lists those its
 * layout reads. Printing turns failures into messages, except an ended session or a lost
 * connection, which go on to the caller. m_eventos holds a report's hooks while its layout is
 * swapped or written out.
 */
#include "reports/report_class.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <stdexcept>

#include "common/arquivos_7z.h"
#include "common/text_helpers.h"
#include "common/trata_erro.h"
#include "core/classe_relatorio.h"
#include "core/dm_principal.h"
#include "framework/data/data_packet_xml.h"
#include "framework/data/firebird/error_text.h"
#include "framework/report/dataset_pipeline.h"
#include "framework/util/text.h"
#include "framework/web/session.h"
#include "reports/f_relatorios.h"
#include "reports/motivos_relatorio.h"

namespace tolv {

namespace rep = fw::report;
using fw::data::Value;

namespace {

// Without a current session the text goes to the log and the icon is dropped, so the default
// handlers also work outside a web request.
void Mensagem(const std::string& texto, fw::web::MessageIcon icone) {
    if (fw::web::Session* s = fw::web::Session::Current())
        s->ShowMessage(texto, icone);
    else
        spdlog::warn("{}", texto);
}

// The texts end up in log lines and in the exception raised by Rel_CarregarLayoutNome. With no
// default branch, a compiler can point out an enumerator that was added but not named here; the
// final return covers values outside the enum.
const char* NomeStatus(rep::LoadStatus s) {
    switch (s) {
    case rep::LoadStatus::Ok: return "ok";
    case rep::LoadStatus::Foreign: return "formato desconhecido";
    case rep::LoadStatus::Corrupt: return "layout corrompido";
    case rep::LoadStatus::NewerVersion: return "versão mais nova do sistema";
    }
    return "";
}

}  // namespace

std::string MensagemErroImpressao(std::string_view erro) {
    return "Não foi possível gerar a impressão do documento!\n\nErro: " + std::string(erro);
}

// For example, "Ficha: Dr. José" at 09:05:07.042 loses its colon and dot, then gets underscores
// and loses the accent, giving "Ficha_Dr_Jose_090507.042". The milliseconds keep two quick prints
// of one title apart.
std::string NomeArquivoImpressao(std::string_view ARQUIVONOME, const fw::data::Timestamp& quando) {
    std::string nome;
    for (char c : Trim(ARQUIVONOME))
        if (c != '.' && c != ':') nome += c;
    // Trimmed again before blanks become underscores: "Ficha ." is "Ficha " once the dot is gone,
    // and would otherwise end in a stray "_".
    nome = Trim(nome);
    for (char& c : nome)
        if (c == ' ') c = '_';
    nome = Trim(RemoveAcentos(nome));
    int h = 0, m = 0, s = 0, ms = 0;
    quando.time.ToHms(h, m, s, ms);
    return nome + fmt::format("_{:02}{:02}{:02}.{:03}", h, m, s, ms);
}

// Keeps a reference to the data module, and the pipelines work on its datasets, so `dm` must
// outlive this object. The handlers set here are defaults that the owner may replace.
TReportClass::TReportClass(std::string Caminho, Tdm& dm) : m_path(std::move(Caminho)), m_dm(dm) {
    // File names are simply appended to m_path, so the delimiter must be there. An empty path
    // stays empty, which makes those names relative instead of rooted at "/".
    if (!m_path.empty() && m_path.back() != '/') m_path += '/';
    ppCabMun = std::make_unique<rep::DataSetPipeline>(*dm.cdsCliente);
    ppCabUni = std::make_unique<rep::DataSetPipeline>(*dm.cdsUA());
    ppLogo = std::make_unique<rep::DataSetPipeline>(*dm.cdsLogo);
    ppLista = std::make_unique<rep::DataSetPipeline>(*dm.cdsLista);
    MostraErro = [](const std::string& t) { Mensagem(t, fw::web::MessageIcon::Error); };
    MostraAviso = [](const std::string& t) { Mensagem(t, fw::web::MessageIcon::Information); };
    MostraAlerta = [](const std::string& t) { Mensagem(t, fw::web::MessageIcon::Warning); };
    Agora = [] { return fw::data::Timestamp::Now(); };
    // The link is built from the bare file name, while `nome` is what the browser is told to save
    // it as. Without a session nothing is sent.
    EnviaArquivo = [](const std::filesystem::path& arquivo, const std::string& nome) {
        if (fw::web::Session* s = fw::web::Session::Current())
            s->Download(s->FileUrl(arquivo.filename().string(), true), nome);
    };
}

// Defined here because the header only forward-declares DataSetPipeline, and unique_ptr needs the
// complete type to delete it.
TReportClass::~TReportClass() = default;

// Gives nullopt when no row matches, which callers treat as "no such layout"; with several rows
// the first one counts.
std::optional<std::string> TReportClass::LeLayout(int numero, std::string_view parametro, std::string_view valor) {
    auto& runner = *m_dm.cdsGet_Data;
    // The runner is shared, so whatever an earlier caller left open is closed before the statement
    // is replaced.
    runner.Close();
    runner.SetCommandText(Classe<TRelatorio>().Get_SQL(TipoBanco, numero));
    runner.Params().Set(parametro, Value(std::string(valor)));
    runner.OpenSetDataTo(*m_dm.cdsLayout);
    std::optional<std::string> blob;
    if (m_dm.cdsLayout->RecordCount() > 0) {
        m_dm.cdsLayout->First();
        blob = m_dm.cdsLayout->FieldByName("LAYOUT").AsString();
    }
    // The blob has been copied into a string by now, so closing the shared dataset does not affect
    // the result.
    m_dm.cdsLayout->Close();
    return blob;
}

bool TReportClass::Rel_CarregarLayoutPadrao(rep::Report& RELATORIO, std::string_view ORIGEM) {
    try {
        // Taken before the load, because the screen's own choice has to be set again once the
        // stored layout has replaced the current one.
        const std::string pipeline = RELATORIO.MainPipeline();
        const auto blob = LeLayout(5, "ORIGEM", ORIGEM);
        if (!blob) return false;
        const rep::LoadResult r = RELATORIO.LoadFrom(*blob);
        if (!r.Ok()) {
            // The screen prints its own layout; the row is left for the layout manager.
            spdlog::warn("layout padrão da origem {} não pôde ser lido ({}): {}", ORIGEM, NomeStatus(r.status),
                         r.message);
            return false;
        }
        RELATORIO.SetMainPipeline(pipeline);
        return true;
    } catch (const std::exception& e) {
        // Database errors end as false too, so the caller needs a single test to fall back to its
        // design-time layout.
        spdlog::warn("layout padrão da origem {}: {}", ORIGEM, fw::data::fb::ErrorText(e));
        return false;
    }
}

// Stricter than the default-layout load: database errors and unreadable blobs reach the caller,
// and the main pipeline is not set back afterwards. A missing name returns silently, so the caller
// cannot tell it from a successful load.
void TReportClass::Rel_CarregarLayoutNome(rep::Report& RELATORIO, std::string_view NOME) {
    const auto blob = LeLayout(2, "NOME", NOME);
    if (!blob) return;
    const rep::LoadResult r = RELATORIO.LoadFrom(*blob);
    if (!r.Ok())
        throw std::runtime_error(fmt::format("O layout \"{}\" não pôde ser lido ({}).", NOME, NomeStatus(r.status)));
}

// The form receives raw pointers to both reports and to the owning screen, so these must stay
// alive until ShowModal returns.
void TReportClass::Rel_AbrirGerenciadorLayout(std::string_view ORIGEM, rep::Report& RELATORIO, rep::Report& ORIGINAL,
                                              std::string_view NOME, fw::web::Form* FORMULARIO) {
    fw::web::Session* s = fw::web::Session::Current();
    if (!s) return;
    TfrmRelatorios& f = s->CreateForm<TfrmRelatorios>();
    f._FormRelatorio = FORMULARIO;
    f._Origem = std::string(ORIGEM);
    f._Relatorio = &RELATORIO;
    f._Original = &ORIGINAL;
    f._Nome = std::string(NOME);
    f._DescricaoRelatorio = std::string(NOME);
    // The form is released on both ways out; an exception is passed on only after the release.
    try {
        f.ShowModal();
    } catch (...) {
        s->ReleaseForm(f);
        throw;
    }
    s->ReleaseForm(f);
}

// `usuario` is the key by which layouts find a pipeline, `nome` is what a package records as its
// name. The pointers are borrowed from the members and are also compared by address in
// Rel_SalvarLayoutArquivo.
std::vector<TReportClass::PipelineSessao> TReportClass::PipelinesSessao() const {
    return {{"CabMunicipio", "ppCabMun", ppCabMun.get()},
            {"CabUnidade", "ppCabUni", ppCabUni.get()},
            {"Logotipo", "ppLogo", ppLogo.get()},
            {"Lista", "ppLista", ppLista.get()}};
}

void TReportClass::LigaPipelinesSessao(rep::Report& RELATORIO) {
    // A name the screen has bound itself wins. The bindings remain after the print, which is why
    // the package writer has to tell session pipelines from the screen's own.
    for (const PipelineSessao& p : PipelinesSessao())
        if (!RELATORIO.Pipelines().contains(std::string_view(p.usuario))) RELATORIO.BindPipeline(p.usuario, *p.pipeline);
}

void TReportClass::Rel_GerarRelatorioImpressao(std::string_view ARQUIVONOME, rep::Report& RELATORIO,
                                               std::string_view, std::string_view) {
    m_dm.AcaoLonga();
    m_dm.CarregaCliente();
    m_dm.cdsUA();  // the unit's header is read by its first print
    try {
        // Read once, so the time in the file name and the time printed on the pages agree.
        const fw::data::Timestamp agora = Agora();
        const std::filesystem::path arquivo = m_path + NomeArquivoImpressao(ARQUIVONOME, agora) + ".pdf";

        // A reference to the report's own layout: the paper fitting below changes the report
        // itself and is still in effect after the print.
        rep::Layout& layout = RELATORIO.GetLayout();
        // Laid out again for the paper it prints on: A4, or its own custom size.
        rep::FitToPaper(layout, layout.page.paper == rep::PaperKind::Custom ? rep::PaperKind::Custom : rep::PaperKind::A4);
        LigaPipelinesSessao(RELATORIO);

        rep::RenderOptions opcoes;
        opcoes.formats = rep::FormatSettings::Brazil();
        opcoes.print_time = agora;
        opcoes.title = "Impressão";
        opcoes.author = std::string(kAutorPdf);
        RELATORIO.RenderPdf(arquivo, opcoes);  // written under a temporary name, renamed when complete
        // Reached only when rendering has succeeded, so a failed print leaves the previous file
        // name in place.
        m_ultimo = arquivo;

        // The comparison ignores case, so "Printer" and "printer" both set the flag. `dados`
        // points at the caller's report and is meant for use during the preview call.
        DadosImpressao dados{arquivo, &RELATORIO, fw::util::AsciiUpper(layout.device_type) == "PRINTER"};
        // Runs inside the try block, so an exception from the preview is also reported as a failed
        // print.
        if (MostraImpressao) MostraImpressao(dados);
    } catch (const fw::web::SessionEnded&) {
        // Must come before the general handler, which would otherwise try to show a message in a
        // session that has ended.
        throw;
    } catch (const std::exception& e) {
        // A lost connection concerns more than this print, so it is left to the caller instead of
        // being shown as a print error.
        if (ConexaoPerdida(e)) throw;
        spdlog::warn("impressão de \"{}\" falhou: {}", ARQUIVONOME, fw::data::fb::ErrorText(e));
        MostraErro(MensagemErroImpressao(MotivoImpressao(e)));
    }
}

std::string TReportClass::Rel_AtribuiMetodosLayout(rep::Report& RELATORIO, std::string_view NomeRelatorio,
                                                   const std::filesystem::path& ARQUIVO) {
    // Hooks stay bound by name across the load; what the store adds is the
    // band hooks by position and only the events each kind of component takes.
    m_eventos.Salvar(RELATORIO, false);
    // An unreadable file drops the saved hooks rather than restoring them, and the empty result
    // tells the caller that nothing was written.
    if (!RELATORIO.LoadFromFile(ARQUIVO).Ok()) {
        m_eventos.Limpa();
        return {};
    }
    m_eventos.Restaurar(RELATORIO);
    // The name depends only on the report: "Lista" gives "LISTA_NEW.RTM", and a later call for the
    // same report writes to the same file.
    const std::string novo = m_path + fw::util::AsciiUpper(NomeRelatorio) + "_NEW.RTM";
    rep::SaveLayoutFile(RELATORIO.GetLayout(), novo);
    return novo;
}

namespace {

//! The user names of the pipelines a layout reads, sub-reports included.
std::set<std::string, std::less<>> PipelinesUsadas(const rep::Layout& l) {
    std::set<std::string, std::less<>> out;
    // Empty names are skipped, and the set reduces a pipeline read by many components to one
    // entry.
    if (!l.pipeline.empty()) out.insert(l.pipeline);
    for (const rep::Component* c : l.AllComponents())
        if (!c->pipeline.empty()) out.insert(c->pipeline);
    return out;
}

//! A pipeline that is not over a dataset, read row by row into one.
fw::data::DataPacket PacoteDoPipeline(rep::Pipeline& p) {
    fw::data::DataPacket pacote;
    // This list fixes the column order: value i of every row below belongs to campos[i].
    const std::vector<std::string> campos = p.FieldNames();
    p.BeginRender();
    try {
        for (p.First(); !p.Eof(); p.Next()) {
            fw::data::Row linha;
            for (const std::string& c : campos) linha.push_back(p.FieldValue(c));
            pacote.rows.push_back(std::move(linha));
        }
    } catch (...) {
        // EndRender has to answer BeginRender on the failing path as well, before the exception
        // goes on.
        p.EndRender();
        throw;
    }
    p.EndRender();
    // A column takes its type from its first non-null value: null, null, integer 7 gives LargeInt.
    // With no rows or only nulls it stays a String of size 255.
    for (size_t i = 0; i < campos.size(); ++i) {
        fw::data::FieldDef d{.name = campos[i], .type = fw::data::FieldType::String, .size = 255};
        for (const fw::data::Row& r : pacote.rows) {
            if (r[i].IsNull()) continue;
            switch (r[i].Type()) {
            case fw::data::ValueType::Integer: d.type = fw::data::FieldType::LargeInt; break;
            case fw::data::ValueType::Decimal:
                d.type = fw::data::FieldType::Decimal;
                d.scale = r[i].Get<fw::data::Decimal>().scale;
                break;
            case fw::data::ValueType::Float: d.type = fw::data::FieldType::Float; break;
            case fw::data::ValueType::Date: d.type = fw::data::FieldType::Date; break;
            case fw::data::ValueType::Time: d.type = fw::data::FieldType::Time; break;
            case fw::data::ValueType::Timestamp: d.type = fw::data::FieldType::Timestamp; break;
            case fw::data::ValueType::Boolean: d.type = fw::data::FieldType::Boolean; break;
            case fw::data::ValueType::Bytes: d.type = fw::data::FieldType::Blob; break;
            default: break;
            }
            // Leaves the row loop, not the switch: one non-null value settles the type.
            break;
        }
        if (d.type != fw::data::FieldType::String) d.size = 0;
        pacote.fields.push_back(std::move(d));
    }
    return pacote;
}

//! Puts the report's hooks back however the writing between ends.
struct EventosLimpos {
    TEventosRelatorio& eventos;
    rep::Report& relatorio;
    EventosLimpos(TEventosRelatorio& e, rep::Report& r) : eventos(e), relatorio(r) { eventos.Salvar(relatorio, true); }
    // Runs when the scope ends, also when writing the layout throws, so the screen does not lose
    // its hooks.
    ~EventosLimpos() { eventos.Restaurar(relatorio); }
};

}  // namespace

std::filesystem::path TReportClass::Rel_SalvarLayoutArquivo(rep::Report& RELATORIO, std::string_view TITULO,
                                                            std::string_view FORMULARIONOME) {
    namespace fs = std::filesystem;
    using fw::data::FieldType;
    // Named before any file is written, so the package carries the moment the export started.
    const std::string pacote = NomePacote(Agora().time);
    // The designer is given the headers as a print would read them, also
    // before the session's first print.
    m_dm.CarregaCliente();
    m_dm.cdsUA();
    const std::string relatorio = NomeRelatorioPacote(RELATORIO);
    const std::string RELATORIO_M = fw::util::AsciiUpper(relatorio);
    std::vector<std::string> arquivos;
    std::set<std::string> escritos;  // dataset files already written

    fw::data::ClientDataSet pipes("cdsPipelines");
    for (const char* n : {"NAMEPIPELINE", "USERPIPELINE", "DATASET", "NAMEFORM", "TYPEFORM"})
        pipes.AddFieldDef({.name = n, .type = FieldType::String, .size = 50});
    pipes.CreateDataSet();
    pipes.SetIndexFieldNames("NAMEPIPELINE;DATASET");

    // Removes duplicates on two levels. The same pipeline and dataset pair is listed once, and a
    // dataset shared by several pipelines is written once: two pipelines over cdsItens give two
    // rows but one CDSITENS.XML.
    auto lista = [&](const std::string& usuario, const std::string& nome, rep::Pipeline& p, bool segunda,
                     const std::string& dono, const std::string& tipo_dono) {
        auto* dp = dynamic_cast<rep::DataSetPipeline*>(&p);
        // A pipeline without a dataset, or over an unnamed one, gets a name made from its user
        // name: "Itens" becomes "cdsItens". Reading the package back finds the file by this name
        // in upper case.
        std::string dataset = dp && !dp->DataSet().Name().empty() ? dp->DataSet().Name() : "cds" + usuario;
        const std::string NOME = fw::util::AsciiUpper(nome), DATASET = fw::util::AsciiUpper(dataset);
        if (pipes.Locate("NAMEPIPELINE;DATASET", {Value(NOME), Value(DATASET)})) return;
        pipes.AppendRecord({Value(NOME), Value(usuario), Value(DATASET), Value(dono), Value(tipo_dono)});
        if (!escritos.insert(DATASET).second) return;
        const std::string arquivo = m_path + DATASET + ".XML";
        if (!dp) {
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before the packing reads it.
            std::ofstream(arquivo, std::ios::binary) << fw::data::DataPacketToXml(PacoteDoPipeline(p));
        } else {
            // The first field stands for the whole dataset in the test below. Fields(0) is
            // evaluated only when there is a field, since a count of zero already decides it.
            const fw::data::ClientDataSet& ds = dp->DataSet();
            // Persistent fields: the designer needs their definitions only;
            // fields made at open, and the coat of arms, go with their rows.
            bool com_linhas = ds.FieldCount() == 0 || (segunda && DATASET == "CDSLOGO") || !ds.Fields(0).Persistent();
            fw::data::SaveDataSetXml(ds, arquivo, com_linhas);
        }
        arquivos.push_back(arquivo);
    };

    // The screen's own pipelines, then the session's ones its layout reads.
    const std::vector<PipelineSessao> sessao = PipelinesSessao();
    // Compares addresses, not names: an earlier print may have bound session pipelines to the
    // report, while a screen may bind its own pipeline under a name such as "Lista".
    auto da_sessao = [&](const rep::Pipeline* p) {
        return std::any_of(sessao.begin(), sessao.end(), [&](const PipelineSessao& s) { return s.pipeline == p; });
    };
    for (const auto& [usuario, p] : RELATORIO.Pipelines())
        if (p && !da_sessao(p)) lista(usuario, "pp" + usuario, *p, false, "", "");
    // The session's pipelines belong to the data module. Their rows name it as owner only when it
    // is not the very form being exported; otherwise the owner columns stay empty.
    const bool outro_dono = fw::util::AsciiUpper(m_dm.Name()) != fw::util::AsciiUpper(FORMULARIONOME);
    for (const std::string& usuario : PipelinesUsadas(RELATORIO.GetLayout())) {
        const auto ligado = RELATORIO.Pipelines().find(usuario);
        // The screen has its own pipeline under this name, and the loop above has already listed
        // it.
        if (ligado != RELATORIO.Pipelines().end() && ligado->second && !da_sessao(ligado->second)) continue;
        for (const PipelineSessao& s : sessao)
            if (usuario == s.usuario)
                lista(s.usuario, s.nome, *s.pipeline, true, outro_dono ? m_dm.Name() : "", outro_dono ? "TDATAMODULE" : "");
    }

    const std::string lista_pipes = m_path + RELATORIO_M + "PIPE.XML";
    fw::data::SaveDataSetXml(pipes, lista_pipes);
    arquivos.push_back(lista_pipes);
    const std::string cabecalho = m_path + std::string(kCabecalhoPacote);
    GravaCabecalho({std::string(FORMULARIONOME), relatorio, std::string(TITULO)}, cabecalho);
    arquivos.push_back(cabecalho);
    const std::string modelo = m_path + RELATORIO_M + ".RTM";
    {
        // The inner block ends the guard right after the layout is written, so the hooks are back
        // before packing and sending begin.
        EventosLimpos limpos(m_eventos, RELATORIO);
        rep::SaveLayoutFile(RELATORIO.GetLayout(), modelo);
    }
    arquivos.push_back(modelo);

    const fs::path destino = m_path + pacote;
    if (!CompactaArquivos7z(arquivos, destino.string(), true)) {
        MostraErro("Não foi possível gerar o pacote do layout.");
        return {};
    }
    if (EnviaArquivo) EnviaArquivo(destino, pacote);
    return destino;
}

std::string TReportClass::Rel_CarregarLayoutArquivo(PacoteLayout& FORMULARIO, const std::filesystem::path& ARQUIVO,
                                                    std::string_view TIPO) {
    namespace fs = std::filesystem;
    // Fixed folder, also used when `TIPO` is not "N": the members must then already be there, and
    // `ARQUIVO` is not read.
    const fs::path pasta = fs::path(m_path) / "TEMPREL";
    fs::create_directories(pasta);
    if (TIPO == "N" && !DescompactaArquivo7z(ARQUIVO.string(), pasta.string(), true)) return {};

    auto membro = [&](const std::string& nome) {
        const auto p = ArquivoNaPasta(pasta, nome);
        if (!p) throw std::runtime_error("O pacote não tem o arquivo " + nome + ".");
        return *p;
    };
    // The header comes first because its report name leads to the other members: "Ficha" means
    // FICHAPIPE.XML and FICHA.RTM.
    const CabecalhoPacote cab = LeCabecalho(membro(std::string(kCabecalhoPacote)));
    const std::string RELATORIO_M = fw::util::AsciiUpper(cab.REPORTNAME);
    fw::data::ClientDataSet pipes("cdsPipelines");
    fw::data::LoadDataSetXml(pipes, membro(RELATORIO_M + "PIPE.XML"));
    // Filled locally and handed over only when every dataset has loaded, so an exception halfway
    // leaves `FORMULARIO` unchanged.
    PacoteLayout lido;
    for (pipes.First(); !pipes.Eof(); pipes.Next()) {
        PacoteLayout::Pipeline p;
        p.nome = pipes.FieldByName("NAMEPIPELINE").AsString();
        p.usuario = pipes.FieldByName("USERPIPELINE").AsString();
        const std::string dataset = pipes.FieldByName("DATASET").AsString();
        // Held by unique_ptr so its address stays the same when `p` is moved into the vector; the
        // pipeline made below works on that object.
        p.dados = std::make_unique<fw::data::ClientDataSet>(dataset);
        fw::data::LoadDataSetXml(*p.dados, membro(dataset + ".XML"));
        p.pipeline = std::make_unique<rep::DataSetPipeline>(*p.dados);
        lido.pipelines.push_back(std::move(p));
    }
    // Appended, so pipelines from an earlier package stay in `FORMULARIO`.
    for (auto& p : lido.pipelines) FORMULARIO.pipelines.push_back(std::move(p));
    const auto modelo = ArquivoNaPasta(pasta, RELATORIO_M + ".RTM");
    return (modelo ? *modelo : pasta / (RELATORIO_M + ".RTM")).string();
}

}  // namespace tolv
