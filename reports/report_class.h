#pragma once
// The session's report object: the one door through which screens reach the
// stored layouts of RELATORIO and print. It loads the default layout of a
// report origin (or a layout by name) into a screen's report, renders the
// report to a PDF in the session's cache folder and shows it in the preview.
//
// A screen's report keeps its pipelines and code hooks when another layout
// is loaded: hooks are bound by component name at render time, so the
// screen's computed texts and values apply to whatever layout is printed.
//
//   if (!CarregarLayoutPadrao(repLista, "LISESTAB"))
//       repLista.SetLayout(m_template);          // the design-time layout
//   GerarRelatorioImpressao("Estabelecimentos", repLista);

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/data/value.h"
#include "framework/report/report.h"
#include "reports/eventos_relatorio.h"
#include "reports/pacote_layout.h"

namespace fw::report {
class DataSetPipeline;
}
namespace fw::web {
class Form;
}

namespace tolv {

class Tdm;

//! What the preview page is given of one print.
struct DadosImpressao {
    std::filesystem::path Arquivo;        //!< full path of the PDF in the session's cache folder
    const fw::report::Report* Relatorio;  //!< the rendered report
    bool Imprimir = false;                //!< the report's device type is the printer
};

//! The maker's line written into every PDF's properties and listing footers.
inline constexpr std::string_view kAutorPdf = "Tolvarinda Sistemas de Saúde";

//! "Não foi possível gerar a impressão do documento!" and the reason (MotivoImpressao).
std::string MensagemErroImpressao(std::string_view erro);

//! The file name (without folder and extension) a print title gives at a
//! moment: blanks to "_", no ".", no ":", no accents, then "_hhmmss.zzz".
std::string NomeArquivoImpressao(std::string_view ARQUIVONOME, const fw::data::Timestamp& quando);

class TReportClass {
public:
    //! `Caminho`: the session's cache folder, where every file is written.
    TReportClass(std::string Caminho, Tdm& dm);
    ~TReportClass();
    TReportClass(const TReportClass&) = delete;
    TReportClass& operator=(const TReportClass&) = delete;

    //! The working folder, ending with a path delimiter.
    const std::string& Path() const { return m_path; }

    //! Loads the default stored layout of `ORIGEM` (FLG_PADRAO 'S') and puts
    //! the report's main pipeline back. False when the origin has none or
    //! anything fails (a foreign or broken blob included): the report is then
    //! left as it was.
    bool Rel_CarregarLayoutPadrao(fw::report::Report& RELATORIO, std::string_view ORIGEM);
    //! Loads the stored layout named `NOME`; none of that name changes
    //! nothing. A blob that is not a readable layout raises, the report kept.
    void Rel_CarregarLayoutNome(fw::report::Report& RELATORIO, std::string_view NOME);
    //! The layout manager of an origin, shown modally in the running session
    //! (nothing without one); `FORMULARIO` is the screen that owns the report.
    void Rel_AbrirGerenciadorLayout(std::string_view ORIGEM, fw::report::Report& RELATORIO,
                                    fw::report::Report& ORIGINAL, std::string_view NOME,
                                    fw::web::Form* FORMULARIO = nullptr);
    //! Renders the report to "<cache>/<name>.pdf" on A4 (custom paper kept)
    //! and shows it in the preview. A failure shows its message and returns;
    //! no half-written file is left. Before it, the municipality header is
    //! loaded when closed (a failure there reaches the caller).
    void Rel_GerarRelatorioImpressao(std::string_view ARQUIVONOME, fw::report::Report& RELATORIO,
                                     std::string_view TituloRelatorio = {}, std::string_view Parametros = {});
    //! Loads a layout file into the screen's report, keeping its pipelines
    //! and its hooks (band hooks by the band's position), and writes the
    //! result to Path + upper(NomeRelatorio) + "_NEW.RTM"; returns that file
    //! name, or "" when the file is not a readable layout.
    std::string Rel_AtribuiMetodosLayout(fw::report::Report& RELATORIO, std::string_view NomeRelatorio,
                                         const std::filesystem::path& ARQUIVO);

    //! Writes the layout package of the report as it stands into Path: a
    //! data description per dataset behind its pipelines (the screen's, then
    //! the session's ones its layout uses), the pipeline list, the header
    //! and the layout, packed with the archive password; then hands it to
    //! EnviaArquivo. Returns the package, or an empty path when it could not
    //! be packed (the message was shown). Other failures raise.
    std::filesystem::path Rel_SalvarLayoutArquivo(fw::report::Report& RELATORIO, std::string_view TITULO,
                                                  std::string_view FORMULARIONOME);
    //! Reads a package back: unpacked into Path + "TEMPREL/" when `TIPO` is
    //! "N" (else its members already lie there), one dataset and pipeline
    //! per listed pipeline made in `FORMULARIO`. Returns the layout file,
    //! or "" when unpacking fails (nothing made). A missing or unreadable
    //! member raises.
    std::string Rel_CarregarLayoutArquivo(PacoteLayout& FORMULARIO, const std::filesystem::path& ARQUIVO,
                                          std::string_view TIPO);

    //! Binds the session's header pipelines ("CabMunicipio", "CabUnidade",
    //! "Logotipo", "Lista") under every name the report has not bound itself.
    void LigaPipelinesSessao(fw::report::Report& RELATORIO);

    //! Shows the preview and waits until it closes; set by the session.
    std::function<void(const DadosImpressao&)> MostraImpressao;
    //! Shows an error message (error icon); by default the running session's message box.
    std::function<void(const std::string&)> MostraErro;
    //! Shows an information message; by default the running session's message box.
    std::function<void(const std::string&)> MostraAviso;
    //! Shows an alert (warning icon); by default the running session's message box.
    std::function<void(const std::string&)> MostraAlerta;
    //! The moment that names files and is printed; the local clock by default.
    std::function<fw::data::Timestamp()> Agora;
    //! Sends a file of the cache folder to the browser as a download under a
    //! name; by default through the running session.
    std::function<void(const std::filesystem::path&, const std::string&)> EnviaArquivo;

    //! The screen hooks kept while another layout is loaded.
    TEventosRelatorio& Eventos() { return m_eventos; }

    //! The file of the last print that was written, empty before any.
    const std::filesystem::path& UltimoArquivo() const { return m_ultimo; }

private:
    //! A pipeline the session binds for every report.
    struct PipelineSessao {
        const char* usuario;   //!< the name layouts use
        const char* nome;      //!< its own name
        fw::report::DataSetPipeline* pipeline;
    };
    std::vector<PipelineSessao> PipelinesSessao() const;

    //! Runs statement `numero` of TRelatorio with one parameter into
    //! dm.cdsLayout; the LAYOUT blob when a row came back.
    std::optional<std::string> LeLayout(int numero, std::string_view parametro, std::string_view valor);

    std::string m_path;                                  //!< cache folder with a trailing delimiter
    Tdm& m_dm;
    std::unique_ptr<fw::report::DataSetPipeline> ppCabMun;  //!< "CabMunicipio" over dm.cdsCliente
    std::unique_ptr<fw::report::DataSetPipeline> ppCabUni;  //!< "CabUnidade" over dm.cdsUA
    std::unique_ptr<fw::report::DataSetPipeline> ppLogo;    //!< "Logotipo" over dm.cdsLogo
    std::unique_ptr<fw::report::DataSetPipeline> ppLista;   //!< "Lista" over dm.cdsLista
    std::filesystem::path m_ultimo;                      //!< last PDF written
    TEventosRelatorio m_eventos;
};

}  // namespace tolv
