/*
 * Builds the layouts of seven reports as plain data. Each Desenho function creates a Folha, which
 * fixes the page and the printable width W, calls Cabecalho for the page header, then fills a
 * detail band, with or without a group header above it, with captions and fields placed in
 * millimetres. Fim adds the footer and moves everything out as one Layout. Bands wait in a vector
 * of their own while groups go straight into the layout, so a reference to either must be finished
 * with before the next one of its kind is added.
 */
#include "inspection/reports/desenhos_relatorios.h"

#include <string>
#include <utility>
#include <vector>

namespace tolv {

namespace rep = fw::report;

namespace {

constexpr double kMargem = 6.35;
constexpr double kCorpo = 8;  //!< points of the rows' texts

rep::Font Fonte(double tamanho, bool negrito = false) {
    rep::Font f;
    f.size = tamanho;
    f.bold = negrito;
    return f;
}

rep::Component Caixa(rep::ComponentKind kind, std::string nome, double x, double y, double w, double h) {
    rep::Component c;
    c.kind = kind;
    c.name = std::move(nome);
    c.left = x;
    c.top = y;
    c.width = w;
    c.height = h;
    c.font = Fonte(kCorpo);
    return c;
}

//! Draws the bands of one report, in millimetres of the printable width.
class Folha {
public:
    // titulo is copied into the layout's name first and moved into m_titulo last; the other way
    // round the layout would get an emptied name. m_titulo waits there until Cabecalho prints it.
    explicit Folha(std::string titulo) {
        m_layout.name = titulo;
        m_layout.pipeline = "Rel";
        m_layout.device_type = "Screen";
        m_layout.page.paper = rep::PaperKind::Letter;
        m_layout.page.margin_top = m_layout.page.margin_bottom = m_layout.page.margin_left =
            m_layout.page.margin_right = kMargem;
        // Read only after paper and margins are set, since they decide the width that later
        // positions are computed from.
        W = m_layout.page.PrintableWidth();
        m_titulo = std::move(titulo);
    }

    double W = 0;  //!< printable width

    static void Rotulo(rep::Band& b, std::string nome, std::string texto, double x, double y, double w,
                       bool negrito = true) {
        rep::Component c = Caixa(rep::ComponentKind::Label, std::move(nome), x, y, w, 4);
        c.text = std::move(texto);
        c.font = Fonte(kCorpo, negrito);
        b.components.push_back(std::move(c));
    }
    //! A field of the rows; `quebra` wraps a long text in its box and lets the band grow.
    static rep::Component& Campo(rep::Band& b, std::string campo, double x, double y, double w, bool quebra = false,
                                 std::string formato = {}) {
        // The component's name takes a copy of campo here; campo itself is moved into the field
        // below, so this order must stay. For DT_VISITA the name is dbtDT_VISITA.
        rep::Component c = Caixa(quebra ? rep::ComponentKind::DBMemo : rep::ComponentKind::DBText, "dbt" + campo, x,
                                 y, w, 4);
        c.field = std::move(campo);
        c.display_format = std::move(formato);
        // Wrap and stretch go together: wrapped lines beyond the 4 mm box would have no room if
        // the box could not grow.
        c.word_wrap = quebra;
        c.stretch = quebra;
        b.components.push_back(std::move(c));
        // Good for adjusting the field at once; the next component added to the band may move it
        // and leave the reference dangling.
        return b.components.back();
    }
    //! "Rótulo:" and its field on one line: the label `lw` wide, the field the rest of `w`.
    static void Par(rep::Band& b, std::string rotulo, std::string campo, double x, double y, double lw, double w,
                    bool quebra = false) {
        // The label is named from campo before campo is moved into the field. With x 0, lw 10 and
        // w 30, as for the visit date, the label covers 0 to 10 and the field 10 to 30.
        Rotulo(b, "lbl" + campo, std::move(rotulo), x, y, lw);
        Campo(b, std::move(campo), x + lw, y, w - lw, quebra);
    }
    void Regua(rep::Band& b, std::string nome, double y, rep::LineStyle estilo = rep::LineStyle::Solid) const {
        rep::Component c = Caixa(rep::ComponentKind::Line, std::move(nome), 0, y, W, 0.5);
        c.line_style = estilo;
        b.components.push_back(std::move(c));
    }

    //! Page header: coat of arms, municipality lines, rules and the title.
    void Cabecalho() {
        // The 31 mm hold the crest and address lines down to 20, a rule at 22, the title from 23
        // to 29 and the closing rule at 30. Moving one part down means moving the rest and raising
        // the height.
        rep::Band b{rep::BandKind::PageHeader, "ppHeaderBand1", 31};
        rep::Component brasao = Caixa(rep::ComponentKind::DBImage, "imgBrasao", 0, 0, 20, 20);
        brasao.pipeline = "Cab";
        brasao.field = "BRASAO";
        brasao.picture_stretch = true;
        brasao.center = true;
        b.components.push_back(std::move(brasao));
        const double x = 24, w = W - x;
        // Campo sets no pipeline, so each municipality field names Cab itself; the layout's own
        // pipeline is Rel, which carries the report's rows.
        auto cab = [&](std::string campo, double cx, double y, double cw, double tamanho) {
            rep::Component& c = Campo(b, std::move(campo), cx, y, cw);
            c.pipeline = "Cab";
            c.font = Fonte(tamanho, true);
            // 14 points are about 4.9 mm, too tall for the usual 4 mm box; 8 points are about 2.8
            // mm and fit.
            c.height = tamanho > 10 ? 7 : 4;
        };
        cab("CLIENTE", x, 0, w, 14);
        cab("ENDERECO", x, 8, w, 8);
        cab("MUNICIPIO", x, 12, 80, 8);
        cab("ESTADO", x + 81, 12, 20, 8);
        Rotulo(b, "lblCEP", "CEP:", x, 16, 8);
        cab("CEP", x + 8, 16, 40, 8);
        Regua(b, "lnCabecalho", 22);
        rep::Component titulo = Caixa(rep::ComponentKind::Label, "lblTitulo", 0, 23, W, 6);
        titulo.text = m_titulo;
        titulo.font = Fonte(11, true);
        titulo.align = rep::TextAlign::Center;
        b.components.push_back(std::move(titulo));
        Regua(b, "lnTitulo", 30);
        m_bandas.push_back(std::move(b));
    }

    //! Page footer: maker's line, "<prefixo>" date and time, page number when asked.
    void Rodape(const char* prefixo, bool pagina) {
        // The three boxes share the width as 40, 35 and 25 percent, so they meet without overlap;
        // without a page number the last quarter stays blank.
        rep::Band b{rep::BandKind::PageFooter, "ppFooterBand1", 8};
        Regua(b, "lnRodape", 1);
        rep::Component empresa = Caixa(rep::ComponentKind::Label, "lblEmpresa", 0, 2.5, W * 0.4, 4);
        empresa.text = "Tolvarinda - Vigilância Sanitária";
        empresa.font = Fonte(7);
        b.components.push_back(std::move(empresa));
        rep::Component data = Caixa(rep::ComponentKind::SystemVariable, "sysImpresso", W * 0.4, 2.5, W * 0.35, 4);
        data.text = std::string(prefixo) + "{datetime}";
        data.display_format = "dd/mm/yyyy hh:nn:ss";
        data.align = rep::TextAlign::Center;
        data.font = Fonte(7);
        b.components.push_back(std::move(data));
        if (pagina) {
            rep::Component p = Caixa(rep::ComponentKind::SystemVariable, "sysPagina", W * 0.75, 2.5, W * 0.25, 4);
            p.text = "Página {page} de {pages}";
            p.align = rep::TextAlign::Right;
            p.font = Fonte(7);
            b.components.push_back(std::move(p));
        }
        m_bandas.push_back(std::move(b));
    }

    // Points into m_bandas: adding another band, the footer in Fim included, may move it, so fill
    // it before calling Fim.
    rep::Band& Detalhe(double altura, std::string nome = "ppDetailBand1") {
        m_bandas.push_back(rep::Band{rep::BandKind::Detail, std::move(nome), altura});
        return m_bandas.back();
    }
    // Puts the group into the layout itself, so the reference survives a later Detalhe but not
    // surely another Grupo. The footer band always exists, with height 0 unless rodape is given.
    rep::Group& Grupo(std::string campo, double cabecalho, double rodape = 0) {
        rep::Group g;
        g.name = "grp" + campo;
        g.field = std::move(campo);
        // A group running over a page prints its header again, so the column heads in it show on
        // the new page too.
        g.reprint_header = true;
        g.header = rep::Band{rep::BandKind::GroupHeader, g.name + "Cab", cabecalho};
        g.header.keep_together = true;
        g.footer = rep::Band{rep::BandKind::GroupFooter, g.name + "Rod", rodape};
        m_layout.groups.push_back(std::move(g));
        return m_layout.groups.back();
    }

    // Last call on a Folha: the footer joins the other bands, then bands and layout are moved out
    // and the sheet is spent.
    rep::Layout Fim(std::string_view, const char* prefixo, bool pagina) {
        Rodape(prefixo, pagina);
        m_layout.bands = std::move(m_bandas);
        return std::move(m_layout);
    }

private:
    rep::Layout m_layout;
    std::string m_titulo;
    std::vector<rep::Band> m_bandas;  //!< kept apart: adding a band may move the others
};

constexpr const char* kImpresso = "Impresso em ";
constexpr const char* kEmitido = "Emitido em ";

//! The column heads of a row of fields, with a dotted rule below.
struct Coluna {
    const char* titulo;
    const char* campo;
    // In each table here the shares add up to 1, so the columns fill the width; 0.08, 0.11, 0.33,
    // 0.28, 0.12 and 0.08 for the production by agent. Changing one share means balancing another.
    double largura;  //!< share of the printable width
    bool quebra = false;
    rep::TextAlign alinha = rep::TextAlign::Left;
    const char* formato = "";
};

// Places head and field with the same x, width and alignment, the heads in one band and the fields
// in another. On a width of 200 a share of 0.08 gives a 15 mm box and moves x on by 16, the
// missing 1 mm being the gap before the next column.
void Colunas(Folha& f, rep::Band& titulos, double y, rep::Band& linha, const std::vector<Coluna>& colunas) {
    double x = 0;
    for (const Coluna& c : colunas) {
        const double w = f.W * c.largura - 1;
        Folha::Rotulo(titulos, std::string("lblCol") + c.campo, c.titulo, x, y, w);
        titulos.components.back().align = c.alinha;
        rep::Component& v = Folha::Campo(linha, c.campo, x, 0.5, w, c.quebra, c.formato);
        v.align = c.alinha;
        x += f.W * c.largura;
    }
    f.Regua(titulos, "lnColunas", y + 4.5, rep::LineStyle::Dotted);
}

}  // namespace

rep::Layout DesenhoVisitasRealizadas() {
    Folha f("Relação de Visitas Realizadas");
    f.Cabecalho();
    const double W = f.W;
    rep::Band& d = f.Detalhe(27);
    // Moves a visit that does not fit whole to the next page instead of splitting its lines.
    d.keep_together = true;
    Folha::Par(d, "Data:", "DT_VISITA", 0, 1, 10, 30);
    Folha::Par(d, "Hora:", "HR_VISITA", 32, 1, 10, 25);
    Folha::Par(d, "Estabelecimento:", "NOME_FANTASIA", 60, 1, 26, W - 60);
    Folha::Par(d, "Origem/Motivo:", "OR_DESCRI", 0, 6, 24, W * 0.55);
    // Starts 2 mm after the box on its left, which ends at W * 0.55, and takes exactly the rest:
    // on a width of 200 it runs from 112 to 200.
    Folha::Par(d, "Agente:", "AGENTE", W * 0.55 + 2, 6, 13, W * 0.45 - 2);
    Folha::Par(d, "Situação Conclusiva do Local:", "SITUACAO_CONCLUI", 0, 11, 46, W);
    Folha::Par(d, "Condições de risco do estabelecimento:", "CONDICAO_RISCO", 0, 16, 60, W);
    Folha::Par(d, "Número de dias para adequação do estabelecimento:", "PRAZO_ADEQUACAO", 0, 21, 78, 110);
    f.Regua(d, "lnVisita", 26, rep::LineStyle::Dotted);
    return f.Fim("", kImpresso, true);
}

rep::Layout DesenhoVisitasAgendadas() {
    Folha f("Relação de Visitas Agendadas");
    f.Cabecalho();
    const double W = f.W;
    rep::Band& d = f.Detalhe(32);
    d.keep_together = true;
    Folha::Par(d, "Data:", "DT_VISITA", 0, 1, 10, 30);
    Folha::Par(d, "Hora:", "HR_VISITA", 32, 1, 10, 25);
    Folha::Par(d, "Estabelecimento:", "NOME_FANTASIA", 60, 1, 26, W - 60);
    Folha::Par(d, "Origem/Motivo:", "OR_DESCRI", 0, 6, 24, W * 0.55);
    Folha::Par(d, "Agente:", "AGENTE", W * 0.55 + 2, 6, 13, W * 0.45 - 2);
    Folha::Par(d, "Endereço:", "ENDERECO", 0, 11, 16, W * 0.5);
    Folha::Par(d, "Número: ", "NUMERO", W * 0.5 + 2, 11, 14, 28);
    Folha::Par(d, "Complemento:", "COMPLEMENTO", W * 0.5 + 32, 11, 21, W * 0.5 - 32);
    Folha::Par(d, "Bairro:", "BAIRRO", 0, 16, 12, W * 0.5);
    Folha::Par(d, "CEP:", "CEP", W * 0.5 + 2, 16, 8, 34);
    Folha::Par(d, "Telefone:", "TEL", 0, 21, 16, 50);
    Folha::Par(d, "Fax:", "FAX", 54, 21, 8, 46);
    Folha::Par(d, "Realizada:", "REALIZOU", 0, 26, 17, 24);
    Folha::Campo(d, "REALIZOU_DATA", 26, 26, 22);
    Folha::Campo(d, "REALIZOU_HORA", 50, 26, 20);
    f.Regua(d, "lnVisita", 31, rep::LineStyle::Dotted);
    return f.Fim("", kImpresso, true);
}

rep::Layout DesenhoProducaoAgente() {
    Folha f(".: Produção por Agente");
    f.Cabecalho();
    // Built apart because Colunas fills the group header and the row band in one pass; it joins
    // the sheet further down.
    rep::Band linha{rep::BandKind::Detail, "ppDetailBand1", 5};
    rep::Group& g = f.Grupo("CD_AGENTE", 13);
    Folha::Par(g.header, "Agente:", "AGENTE", 0, 1, 13, f.W * 0.7);
    Folha::Par(g.header, "Código:", "CD_AGENTE", f.W * 0.7 + 2, 1, 13, 30);
    Colunas(f, g.header, 7, linha,
            {{"Visita:", "CD_VISITA", 0.08},
             {"Data:", "DATA", 0.11},
             {"Estabelecimento:", "NOME_FANTASIA", 0.33},
             {"Procedimento:", "PR_DESCRI", 0.28},
             {"BPA:", "CD_PROCED", 0.12},
             {"Quant.", "QTD", 0.08, false, rep::TextAlign::Right}});
    // The assignment replaces the new band whole, name and height included, so the values given to
    // linha are the ones that count.
    f.Detalhe(5) = std::move(linha);
    return f.Fim("", kImpresso, true);
}

rep::Layout DesenhoProducaoGeral() {
    Folha f(".: Relatório de Produção ");
    f.Cabecalho();
    rep::Band linha{rep::BandKind::Detail, "ppDetailBand2", 5};
    rep::Group& g = f.Grupo("CD_PROCEDIMENTO", 13);
    Folha::Par(g.header, "Procedimento:", "PR_DESCRI", 0, 1, 22, f.W * 0.55);
    Folha::Par(g.header, "Cód. SUS", "CD_PROCED", f.W * 0.55 + 2, 1, 15, 36);
    Folha::Rotulo(g.header, "lblTotal", "Total:", f.W * 0.82, 1, 12);
    rep::Component total;
    total.kind = rep::ComponentKind::DBCalc;
    total.name = "calcTotal";
    total.field = "QTD";
    total.calc = rep::CalcKind::Sum;
    // Ties the sum to the group, so it restarts at each procedure: rows of 3 and 4 show 7, and a
    // next procedure with one row of 5 shows 5 and not 12.
    total.reset_group = g.name;
    total.look_ahead = true;  // printed in the header, known only at the group's end
    total.left = f.W * 0.82 + 12;
    total.top = 1;
    total.width = f.W * 0.18 - 12;
    total.height = 4;
    total.font = Fonte(kCorpo, true);
    total.align = rep::TextAlign::Right;
    g.header.components.push_back(std::move(total));
    Colunas(f, g.header, 7, linha,
            {{"Agente:", "AGENTE", 0.3},
             {"Data:", "DATA", 0.14},
             {"Estabelecimento:", "NOME_FANTASIA", 0.44},
             {"Quant.", "QTD", 0.12, false, rep::TextAlign::Right}});
    f.Detalhe(5, "ppDetailBand2") = std::move(linha);
    return f.Fim("", kImpresso, true);
}

rep::Layout DesenhoAtividadeEstabelecimento() {
    Folha f("Relação das Atividades Econômicas por Estabelecimento");
    f.Cabecalho();
    const double W = f.W;
    rep::Band linha{rep::BandKind::Detail, "ppDetailBand1", 5};
    rep::Group& g = f.Grupo("CD_ESTABELECIMENTO", 18);
    Folha::Rotulo(g.header, "lblEstabelecimento", "Estabelecimento:", 0, 1, 26);
    Folha::Campo(g.header, "CD_ESTABELECIMENTO", 26, 1, 16);
    Folha::Campo(g.header, "NOME_FANTASIA", 43, 1, W - 43);
    Folha::Rotulo(g.header, "lblExigencias", "Exigências:", 0, 6, 20);
    Folha::Par(g.header, "Isento", "FLG_ISENTO", 22, 6, 12, 20);
    Folha::Par(g.header, "Licença:", "FLG_LICENCA", 46, 6, 15, 22);
    Folha::Par(g.header, "Cadastro:", "FLG_CADASTRO", 72, 6, 16, 22);
    Colunas(f, g.header, 12, linha,
            {{"Atividade", "CD_CNAE", 0.12},
             {"Descricao", "CN_DESCRI", 0.58, true},
             {"CEVS", "CD_CEVS", 0.18},
             {"Validade:", "DT_VALIDADE", 0.12}});
    f.Detalhe(5) = std::move(linha);
    return f.Fim("", kImpresso, true);
}

rep::Layout DesenhoEstabelecimentos() {
    Folha f("Relatório de Estabelecimentos");
    f.Cabecalho();
    const double W = f.W;
    rep::Band linha{rep::BandKind::Detail, "ppDetailBand1", 5};
    // The group breaks when the establishment code changes, so the rows have to arrive with each
    // establishment's activities next to each other.
    rep::Group& g = f.Grupo("CD_ESTABELECIMENTO", 28);
    rep::Band& h = g.header;
    Folha::Par(h, "Matrícula: ", "CD_ESTABELECIMENTO", 0, 1, 17, 40);
    Folha::Par(h, "Nome/Nome Fantasia: ", "NOME_FANTASIA", 42, 1, 33, W - 42);
    Folha::Par(h, "Cadastro: ", "DT_CADASTRO", 0, 6, 17, 40);
    Folha::Par(h, "Documento: ", "CNPJ", 42, 6, 19, 60);
    Folha::Par(h, "Tipo: ", "TIPO", 104, 6, 10, W - 104);
    Folha::Par(h, "Esfera Administrativa:", "EF_DESCRI", 0, 11, 36, W * 0.5);
    Folha::Par(h, "Natureza Jurídica:", "NJ_DESCRI", W * 0.5 + 2, 11, 30, W * 0.5 - 2);
    Folha::Rotulo(h, "lblAtividades", "Atividades", 0, 18, 40);
    f.Regua(h, "lnAtividades", 23, rep::LineStyle::Dotted);
    Folha::Campo(linha, "CD_CNAE", 4, 0.5, 22);
    Folha::Campo(linha, "DE_CNAE", 28, 0.5, W - 28, true);
    f.Detalhe(5) = std::move(linha);
    return f.Fim("", kEmitido, false);
}

rep::Layout DesenhoEstabelecimentosVisitas() {
    Folha f("Relatório de Estabelecimentos por Visitas");
    f.Cabecalho();
    const double W = f.W;
    // The visit count comes ready in the row as QTDE_VISITAS, so nothing is summed here and no
    // group is needed.
    rep::Band& d = f.Detalhe(12);
    d.keep_together = true;
    Folha::Par(d, "Matrícula: ", "CD_ESTABELECIMENTO", 0, 1, 17, 40);
    Folha::Par(d, "Nome/Nome Fantasia: ", "NOME_FANTASIA", 42, 1, 33, W - 42);
    Folha::Par(d, "Documento: ", "DOCUMENTO", 0, 6, 19, 62);
    Folha::Par(d, "Tipo: ", "TIPO", 64, 6, 10, 60);
    Folha::Par(d, "Qtde Visitas ", "QTDE_VISITAS", W - 50, 6, 22, 50);
    f.Regua(d, "lnEstabelecimento", 11, rep::LineStyle::Dotted);
    return f.Fim("", kEmitido, false);
}

}  // namespace tolv
