/*
 * Prints a dataset, with the columns of a grid or with all its fields, as a PDF listing.
 * ImprimeGrid drives the work: ColunasListagemGrade chooses the columns and their widths,
 * MontaListagemGrade places them in millimetres on a layout, and the report renders that layout
 * over the dataset. Layout and data meet only through the pipeline name "ppDados", which must be
 * the same in the data components and in BindPipeline. The dataset is the caller's own, so its
 * current record is put back after rendering, also when that fails.
 */
#include "common/imprime_grid.h"

#include <algorithm>
#include <cctype>

#include "common/mensagens.h"
#include "common/text_helpers.h"
#include "framework/report/dataset_pipeline.h"
#include "framework/report/report.h"
#include "framework/web/session.h"

namespace tolv {

namespace rep = fw::report;
using fw::data::FieldType;

namespace {

constexpr double kLargura = 215.9;  // Letter
constexpr double kAltura = 279.4;
constexpr double kVao = 3;          // between columns

bool Inteiro(FieldType t) { return t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::LargeInt; }
bool Flutuante(FieldType t) { return t == FieldType::Float || t == FieldType::Decimal; }

//! The width a text takes in Arial of that size (an estimate: half an em per character).
double LarguraTexto(std::string_view texto, double pontos) {
    size_t letras = 0;
    // UTF-8 continuation bytes (10xxxxxx) are not counted, so an accented letter counts once.
    for (unsigned char c : texto) letras += (c & 0xC0) != 0x80;
    // Ten characters at 8 points take 40 points, which is 14.1 mm, and the 1 mm of slack makes
    // 15.1.
    return letras * pontos * 0.5 * 25.4 / 72.0 + 1;
}

rep::Component Texto(rep::ComponentKind kind, std::string nome, double left, double top, double width, double height,
                     double pontos, bool negrito = false) {
    rep::Component c;
    c.kind = kind;
    c.name = std::move(nome);
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
    c.font.name = "Arial";
    c.font.size = pontos;
    c.font.bold = negrito;
    return c;
}

rep::Component Linha(std::string nome, double top, double width) {
    rep::Component c;
    c.kind = rep::ComponentKind::Line;
    c.name = std::move(nome);
    c.top = top;
    c.width = width;
    c.height = 0.25;
    return c;
}

}  // namespace

std::vector<ColunaListagemGrade> ColunasListagemGrade(const fw::data::ClientDataSet& ds, const fw::web::Grid* Grid) {
    std::vector<ColunaListagemGrade> out;
    if (Grid) {
        for (const auto& c : Grid->Columns()) {
            if (!c.visible || c.swatch || c.picture_height > 0) continue;  // nothing a listing can print as text
            const fw::data::Field* f = ds.FindField(c.field);
            ColunaListagemGrade col{.titulo = c.title.empty() && f ? f->DisplayLabel() : c.title, .campo = c.field};
            // A column whose field the dataset lacks stays in the listing, treated as text.
            col.tipo = f ? f->DataType() : FieldType::String;
            // The grid's width number is taken as millimetres without conversion and held between
            // 0 and 40: 25 stays 25, 120 becomes 40. Integer columns get 8 whatever the grid says.
            col.largura = Inteiro(col.tipo) ? 8 : std::min(40, std::max(c.width, 0));
            col.avanco = col.largura;
            out.push_back(std::move(col));
        }
        return out;
    }
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const fw::data::Field& f = ds.Fields(i);
        ColunaListagemGrade col{.titulo = f.DisplayLabel(), .campo = f.Name(), .tipo = f.DataType()};
        // Without a display width the field's size counts, but at least 10.
        const int largura = f.DisplayWidth() > 0 ? f.DisplayWidth() : std::max(f.Size(), 10);
        // Two millimetres per character, up to 40: a width of 12 gives 24, one of 30 gives 40.
        col.largura = Inteiro(col.tipo) ? 8 : std::min(40, 2 * largura);
        // A title longer than the field widens the advance only, not the text: a text field 5 wide
        // titled "Quantidade" keeps 10 mm of text but advances 20. The title's length is in bytes,
        // so an accented letter counts twice.
        col.avanco = largura < int(col.titulo.size()) ? 2.0 * col.titulo.size() : col.largura;
        out.push_back(std::move(col));
    }
    return out;
}

rep::Layout MontaListagemGrade(const std::vector<ColunaListagemGrade>& colunas, std::string_view Municipio,
                               std::string_view Subtitulo, int TamanhoFonte) {
    const double pt = TamanhoFonte;
    const double linha = 5;
    double total = 0;
    // The sum takes in memo columns and the gap after the last column, and serves only to choose
    // the orientation.
    for (const auto& c : colunas) total += c.avanco + kVao;

    rep::Layout layout;
    layout.name = "Relatorio";
    layout.pipeline = "ppDados";
    layout.page.paper = rep::PaperKind::Letter;
    // Portrait holds up to 200.9 mm. Beyond that the sheet is turned, which leaves 264.4 mm per
    // row, and columns that still do not fit wrap to further rows.
    layout.page.orientation = kLargura - 15 >= total ? rep::Orientation::Portrait : rep::Orientation::Landscape;
    const double papel = layout.page.orientation == rep::Orientation::Portrait ? kLargura : kAltura;
    const double util = papel - 15;

    // Header: municipality, subtitle, page and moment, the column titles.
    rep::Band& cab = layout.AddBand(rep::BandKind::PageHeader, "Cabecalho", 30);
    cab.components.push_back(Texto(rep::ComponentKind::Label, "lblMunicipio", 0, 5, util - 45, 5, 10));
    cab.components.back().text = std::string(Municipio);
    cab.components.push_back(Texto(rep::ComponentKind::Label, "lblSubtitulo", 0, 10, util - 45, 5, 10));
    cab.components.back().text = std::string(Subtitulo);
    cab.components.push_back(Texto(rep::ComponentKind::SystemVariable, "sysPagina", util - 40, 5, 40, 5, pt));
    cab.components.back().text = "Página {page} de {pages}";
    cab.components.push_back(Texto(rep::ComponentKind::SystemVariable, "sysDataHora", util - 40, 10, 40, 5, pt));
    cab.components.back().text = "{datetime}";
    double y = 20, x = 0;
    for (size_t i = 0; i < colunas.size(); ++i) {
        const auto& c = colunas[i];
        const bool memo = c.tipo == FieldType::Memo;
        // The test for x > 0 keeps a column wider than the paper from leaving an empty row before
        // it. A memo title has a row to itself, so it breaks the row before it here and the one
        // after it below. The band grows with each new row, or the titles would run out of it.
        if ((x > 0 && x + c.avanco > util) || (memo && x > 0)) {
            y += linha;
            x = 0;
            cab.height += linha;
        }
        rep::Component t = Texto(rep::ComponentKind::Label, "lblCol" + std::to_string(i), x, y, std::max(c.avanco, 8.0),
                                 linha - 0.5, pt, true);
        t.text = c.titulo;
        t.align = Inteiro(c.tipo) || Flutuante(c.tipo) ? rep::TextAlign::Right : rep::TextAlign::Left;
        cab.components.push_back(std::move(t));
        if (memo) {
            y += linha;
            x = 0;
            cab.height += linha;
        } else {
            x += c.avanco + kVao;
        }
    }
    // The rule can be placed only now, since the wrapped titles have settled the band's height.
    cab.components.push_back(Linha("lnCabecalho", cab.height - 0.25, util));

    // Detail: one data text per column, memos left out, wrapped to the paper.
    rep::Band& det = layout.AddBand(rep::BandKind::Detail, "Detalhe", 5);
    y = 0.5;
    x = 0;
    for (size_t i = 0; i < colunas.size(); ++i) {
        const auto& c = colunas[i];
        if (c.tipo == FieldType::Memo) continue;
        // Same test and same advance as for the titles, so as long as no column is a memo or wider
        // than the paper, each value falls in the row and at the offset of its title.
        if (x > 0 && x + c.avanco > util) {
            y += linha;
            x = 0;
            det.height += linha;
        }
        rep::Component d = Texto(rep::ComponentKind::DBText, "dbt" + std::to_string(i), x, y, std::max(c.largura, 8.0),
                                 linha - 0.5, pt);
        d.pipeline = "ppDados";
        d.field = c.campo;
        // As the text width stops at 40, only a long title can bring the advance past the paper. A
        // title of 150 bytes advances 300 mm on landscape paper: 300 / 294.4 gives 1, plus 1 makes
        // two extra lines, or 10 mm more height. The component already has its top, so moving y
        // affects only the columns after it, and the large advance sends the next of them to a new
        // row.
        if (c.avanco > util) {
            d.width = util;
            d.word_wrap = true;
            const int extra = int(c.avanco / (papel + 15)) + 1;
            d.height += linha * extra;
            det.height += linha * extra;
            y += linha * extra;
        }
        if (Inteiro(c.tipo) || Flutuante(c.tipo)) d.align = rep::TextAlign::Right;
        if (Flutuante(c.tipo)) d.display_format = "#,##0.00";
        det.components.push_back(std::move(d));
        x += c.avanco + kVao;
    }

    // Footer: a rule and the maker's line.
    rep::Band& rod = layout.AddBand(rep::BandKind::PageFooter, "Rodape", 10);
    rod.components.push_back(Linha("lnRodape", 1, util));
    rod.components.push_back(Texto(rep::ComponentKind::Label, "lblSistema", util - 40, 3, 40, 5, pt));
    rod.components.back().text = "Tolvarinda - Vigilância Sanitária";

    // Summary: the record count, then a total of every float column.
    rep::Band& sum = layout.AddBand(rep::BandKind::Summary, "Sumario", 10);
    sum.components.push_back(Linha("lnSumario", 0, util));
    const std::string rotulo = "Total Geral: ";
    const double lr = LarguraTexto(rotulo, pt);
    sum.components.push_back(Texto(rep::ComponentKind::Label, "lblTotalGeral", 1, 2, lr, linha, pt, true));
    sum.components.back().text = rotulo;
    // The count needs a field to refer to and takes that of the first column; with no columns
    // there is no count.
    if (!colunas.empty()) {
        rep::Component conta = Texto(rep::ComponentKind::DBCalc, "calcQuantidade", 1 + lr + 1, 2, 20, linha, pt, true);
        conta.calc = rep::CalcKind::Count;
        conta.pipeline = "ppDados";
        conta.field = colunas.front().campo;
        conta.align = rep::TextAlign::Right;
        sum.components.push_back(std::move(conta));
    }
    // The first total starts 5 mm after the count's 20 mm box; that space stays reserved even when
    // there is no count.
    x = 1 + lr + 1 + 20 + 5;
    y = 2;
    for (size_t i = 0; i < colunas.size(); ++i) {
        const auto& c = colunas[i];
        if (!Flutuante(c.tipo)) continue;
        const std::string texto = "   Total (" + Trim(c.titulo) + "): ";
        const double lt = LarguraTexto(texto, pt);
        // Besides its label, a total needs 0.5 mm of gap, 28 mm for the sum and 5 mm before the
        // next one, 33.5 in all, taken as 34. A total that does not fit starts a new row at 1 mm
        // and makes the band one line taller.
        if (x + lt + 34 > util) {
            sum.height += linha;
            y += linha;
            x = 1;
        }
        rep::Component l = Texto(rep::ComponentKind::Label, "lblTotal" + std::to_string(i), x, y, lt, linha, pt, true);
        l.text = texto;
        sum.components.push_back(std::move(l));
        rep::Component s = Texto(rep::ComponentKind::DBCalc, "calcTotal" + std::to_string(i), x + lt + 0.5, y, 28, linha, pt, true);
        s.calc = rep::CalcKind::Sum;
        s.pipeline = "ppDados";
        s.field = c.campo;
        s.align = rep::TextAlign::Right;
        s.display_format = "#,##0.00";
        sum.components.push_back(std::move(s));
        x += lt + 0.5 + 28 + 5;
    }
    return layout;
}

std::string ImprimeGrid(fw::data::DataSource& Fonte, const fw::web::Grid* Grid, std::string_view Municipio,
                        std::string_view Subtitulo, int TamanhoFonte, std::string_view Nome) {
    fw::data::ClientDataSet* ds = Fonte.DataSet();
    if (!ds) return {};
    const auto colunas = ColunasListagemGrade(*ds, Grid);
    // Checked before anything is laid out or rendered; exactly 250 columns still print.
    if (colunas.size() > kMaxColunasListagem) {
        MostraMensagem("Relatório com quantidade de Campos superior ao Limite de 250.<br><br>Elimine alguns campos.",
                       icInformacao);
        return {};
    }
    fw::web::Session* s = fw::web::Session::Current();
    // The PDF goes to the session's folder and is opened through the session, so without one there
    // is nothing to do.
    if (!s) return {};
    rep::Report relatorio(MontaListagemGrade(colunas, Municipio, Subtitulo, TamanhoFonte));
    rep::DataSetPipeline dados(*ds);
    relatorio.BindPipeline("ppDados", dados);
    // Zero stands for no bookmark: a closed or empty dataset has no record to return to.
    const auto marca = ds->Active() && !ds->IsEmpty() ? ds->GetBookmark() : 0;
    std::string nome;
    // Dropping everything that is not a letter or digit also drops dots and path separators, so
    // the file stays directly in the cache folder: "Lista 01/24" becomes "Lista0124.pdf". Names
    // that differ only in dropped characters share one file.
    for (char c : Nome)
        if (std::isalnum(static_cast<unsigned char>(c))) nome += c;
    const std::string arquivo_nome = (nome.empty() ? std::string("Listagem") : nome) + ".pdf";
    const auto arquivo = s->CacheFolder() / arquivo_nome;
    try {
        // The document title is the subtitle, or the unfiltered Nome when the subtitle is empty.
        relatorio.RenderPdf(arquivo, {.title = std::string(Subtitulo.empty() ? Nome : Subtitulo)});
    } catch (...) {
        // The record is restored before the exception goes on, so that the caller does not find
        // the dataset on another one.
        if (marca && ds->BookmarkValid(marca)) ds->GotoBookmark(marca);
        throw;
    }
    if (marca && ds->BookmarkValid(marca)) ds->GotoBookmark(marca);
    s->OpenUrl(s->FileUrl(arquivo_nome));
    return arquivo.string();
}

}  // namespace tolv
