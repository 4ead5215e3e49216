#pragma once
// Layout packages: one report layout carried out of the module to be
// changed and brought back. A password-protected 7z archive of bare file
// names: one data packet per dataset behind the report's pipelines, the
// pipeline list "<REPORT>PIPE.XML", the header "CABREL.XML" (FORMNAME,
// REPORTNAME, REPORTTITLE) and the layout "<REPORT>.RTM". The report
// object writes and reads them (Rel_SalvarLayoutArquivo,
// Rel_CarregarLayoutArquivo); the layout manager imports them.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/data/client_dataset.h"
#include "framework/data/value.h"
#include "framework/report/dataset_pipeline.h"

namespace fw::report {
class Report;
}

namespace tolv {

//! The header member of every package.
inline constexpr std::string_view kCabecalhoPacote = "CABREL.XML";
//! The largest package the manager takes, as the upload allows it.
inline constexpr uintmax_t kTamanhoMaximoPacote = 5'120'000;
//! The most its members may take once unpacked (a layout and its data
//! descriptions are far smaller; anything above is refused unopened).
inline constexpr uintmax_t kTamanhoMaximoDescompactado = 64ull * 1024 * 1024;

//! The report's name as a package gives it (REPORTNAME, and its member
//! names upper-cased): the report component's name, "RELATORIO" for a
//! report without one. The export and the import both take it from here.
std::string NomeRelatorioPacote(const fw::report::Report& relatorio);

//! "Report-hhmmss.zzz.7z" for a time of day.
std::string NomePacote(const fw::data::Time& agora);

//! The header of a package.
struct CabecalhoPacote {
    std::string FORMNAME;     //!< origin, or the screen's name
    std::string REPORTNAME;   //!< the report's name as written
    std::string REPORTTITLE;
};
void GravaCabecalho(const CabecalhoPacote& c, const std::filesystem::path& arquivo);
//! The header's first row; throws when the file is not a header.
CabecalhoPacote LeCabecalho(const std::filesystem::path& arquivo);

//! The file of a folder whose name is `nome` with letters in any case;
//! nullopt when none. Only names listed in the folder are matched, so a
//! name read from a package never leads out of it.
std::optional<std::filesystem::path> ArquivoNaPasta(const std::filesystem::path& pasta, std::string_view nome);

//! What a package read back holds: one dataset and pipeline per listed
//! pipeline, kept alive as long as this object.
struct PacoteLayout {
    struct Pipeline {
        std::string nome;     //!< NAMEPIPELINE
        std::string usuario;  //!< USERPIPELINE, the name layouts use
        std::unique_ptr<fw::data::ClientDataSet> dados;
        std::unique_ptr<fw::report::DataSetPipeline> pipeline;
    };
    std::vector<Pipeline> pipelines;
    //! Binds every pipeline to the report under its user name.
    void Liga(fw::report::Report& relatorio) const;
};

}  // namespace tolv
