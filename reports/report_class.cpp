#include "reports/report_class.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <cctype>
#include <stdexcept>

#include "common/text_helpers.h"
#include "core/classe_relatorio.h"
#include "core/dm_principal.h"
#include "framework/report/dataset_pipeline.h"
#include "framework/web/session.h"
#include "reports/f_relatorios.h"
#include "framework/util/text.h"

namespace tolv {

namespace rep = fw::report;
using fw::data::Value;

namespace {

void Mensagem(const std::string& texto, fw::web::MessageIcon icone) {
    if (fw::web::Session* s = fw::web::Session::Current())
        s->ShowMessage(texto, icone);
    else
        spdlog::warn("{}", texto);
}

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

std::string NomeArquivoImpressao(std::string_view ARQUIVONOME, const fw::data::Timestamp& quando) {
    std::string nome;
    for (char c : Trim(ARQUIVONOME))
        if (c != '.' && c != ':') nome += c;
    nome = Trim(nome);
    for (char& c : nome)
        if (c == ' ') c = '_';
    nome = Trim(RemoveAcentos(nome));
    int h = 0, m = 0, s = 0, ms = 0;
    quando.time.ToHms(h, m, s, ms);
    return nome + fmt::format("_{:02}{:02}{:02}.{:03}", h, m, s, ms);
}

TReportClass::TReportClass(std::string Caminho, Tdm& dm) : m_path(std::move(Caminho)), m_dm(dm) {
    if (!m_path.empty() && m_path.back() != '/') m_path += '/';
    ppCabMun = std::make_unique<rep::DataSetPipeline>(*dm.cdsCliente);
    ppCabUni = std::make_unique<rep::DataSetPipeline>(*dm.cdsUA);
    ppLogo = std::make_unique<rep::DataSetPipeline>(*dm.cdsLogo);
    ppLista = std::make_unique<rep::DataSetPipeline>(*dm.cdsLista);
    MostraErro = [](const std::string& t) { Mensagem(t, fw::web::MessageIcon::Error); };
    MostraAviso = [](const std::string& t) { Mensagem(t, fw::web::MessageIcon::Information); };
    MostraAlerta = [](const std::string& t) { Mensagem(t, fw::web::MessageIcon::Warning); };
    Agora = [] { return fw::data::Timestamp::Now(); };
}

TReportClass::~TReportClass() = default;

std::optional<std::string> TReportClass::LeLayout(int numero, std::string_view parametro, std::string_view valor) {
    auto& runner = *m_dm.cdsGet_Data;
    runner.Close();
    runner.SetCommandText(Classe<TRelatorio>().Get_SQL(TipoBanco, numero));
    runner.Params().Set(parametro, Value(std::string(valor)));
    runner.OpenSetDataTo(*m_dm.cdsLayout);
    std::optional<std::string> blob;
    if (m_dm.cdsLayout->RecordCount() > 0) {
        m_dm.cdsLayout->First();
        blob = m_dm.cdsLayout->FieldByName("LAYOUT").AsString();
    }
    m_dm.cdsLayout->Close();
    return blob;
}

bool TReportClass::Rel_CarregarLayoutPadrao(rep::Report& RELATORIO, std::string_view ORIGEM) {
    try {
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
        spdlog::warn("layout padrão da origem {}: {}", ORIGEM, e.what());
        return false;
    }
}

void TReportClass::Rel_CarregarLayoutNome(rep::Report& RELATORIO, std::string_view NOME) {
    const auto blob = LeLayout(2, "NOME", NOME);
    if (!blob) return;
    const rep::LoadResult r = RELATORIO.LoadFrom(*blob);
    if (!r.Ok())
        throw std::runtime_error(fmt::format("O layout \"{}\" não pôde ser lido ({}).", NOME, NomeStatus(r.status)));
}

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
    try {
        f.ShowModal();
    } catch (...) {
        s->ReleaseForm(f);
        throw;
    }
    s->ReleaseForm(f);
}

void TReportClass::LigaPipelinesSessao(rep::Report& RELATORIO) {
    const std::pair<const char*, rep::DataSetPipeline*> sessao[] = {
        {"CabMunicipio", ppCabMun.get()}, {"CabUnidade", ppCabUni.get()}, {"Logotipo", ppLogo.get()},
        {"Lista", ppLista.get()}};
    for (const auto& [nome, pipeline] : sessao)
        if (!RELATORIO.Pipelines().contains(std::string_view(nome))) RELATORIO.BindPipeline(nome, *pipeline);
}

void TReportClass::Rel_GerarRelatorioImpressao(std::string_view ARQUIVONOME, rep::Report& RELATORIO,
                                               std::string_view, std::string_view) {
    m_dm.CarregaCliente();
    try {
        const fw::data::Timestamp agora = Agora();
        const std::filesystem::path arquivo = m_path + NomeArquivoImpressao(ARQUIVONOME, agora) + ".pdf";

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
        m_ultimo = arquivo;

        DadosImpressao dados{arquivo, &RELATORIO, fw::util::AsciiUpper(layout.device_type) == "PRINTER"};
        if (MostraImpressao) MostraImpressao(dados);
    } catch (const fw::web::SessionEnded&) {
        throw;
    } catch (const std::exception& e) {
        MostraErro(MensagemErroImpressao(e.what()));
    }
}

std::string TReportClass::Rel_AtribuiMetodosLayout(rep::Report& RELATORIO, std::string_view NomeRelatorio,
                                                   const std::filesystem::path& ARQUIVO) {
    // Hooks and pipelines belong to the report, not to its layout: loading
    // the file replaces the design only, so nothing has to be saved first.
    if (!RELATORIO.LoadFromFile(ARQUIVO).Ok()) return {};
    const std::string novo = m_path + fw::util::AsciiUpper(NomeRelatorio) + "_NEW.RTM";
    rep::SaveLayoutFile(RELATORIO.GetLayout(), novo);
    return novo;
}

}  // namespace tolv
