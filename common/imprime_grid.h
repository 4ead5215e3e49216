#pragma once
// The on-the-fly listing of a grid (or of every field of a dataset): the
// municipality and a subtitle on top, the column titles and one line per
// record, wrapped to the paper, a record count and a total per float column.

#include <string>
#include <string_view>
#include <vector>

#include "framework/data/data_source.h"
#include "framework/report/layout.h"
#include "framework/web/components/grid.h"

namespace tolv {

//! One column of the listing.
struct ColunaListagemGrade {
    std::string titulo;
    std::string campo;
    fw::data::FieldType tipo = fw::data::FieldType::String;
    double largura = 0;  //!< text width (mm)
    double avanco = 0;   //!< advance (mm), before the 3 mm gap
};

//! The most columns a listing takes.
inline constexpr size_t kMaxColunasListagem = 250;

//! The columns of a grid's visible columns, or of every field of `ds` when
//! there is no grid.
std::vector<ColunaListagemGrade> ColunasListagemGrade(const fw::data::ClientDataSet& ds, const fw::web::Grid* Grid);

//! The listing's layout over the pipeline "ppDados": portrait unless the
//! columns need more than the paper's width less 15 mm.
fw::report::Layout MontaListagemGrade(const std::vector<ColunaListagemGrade>& colunas, std::string_view Municipio,
                                      std::string_view Subtitulo, int TamanhoFonte);

//! Prints the listing of `Fonte` (with the grid's columns when given) to a
//! PDF of the session's folder and opens it in the browser. More than 250
//! columns: a message and nothing printed. Returns the PDF's path, empty
//! when nothing was printed.
std::string ImprimeGrid(fw::data::DataSource& Fonte, const fw::web::Grid* Grid, std::string_view Municipio,
                        std::string_view Subtitulo, int TamanhoFonte, std::string_view Nome);

}  // namespace tolv
