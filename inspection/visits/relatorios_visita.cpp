/*
 * Builds two A4 report layouts in code, component by component, and turns conclusion and risk
 * codes into printable words. A cursor object writes into one band at a time: it places components
 * at its current height, and the caller moves it down between rows. The layouts hold no data, just
 * the pipeline, field and variable names that tie them to it. Both start with the same header and
 * establishment block; then the form adds blanks for handwriting and the receipt adds bound
 * fields. A cursor holds its band by reference, so it is finished with before the layout gains
 * another band or group.
 */
#include "inspection/visits/relatorios_visita.h"

#include <array>

namespace tolv {

namespace rep = fw::report;

namespace {

// Columns that run to the right margin take what is left of this width: a field starting at 46
// gets 197.3 - 46 = 151.3.
constexpr double kLargura = 197.3;  // A4 less the margins
// Height of a text row and the default step of Desce, so rows spaced by the default touch without
// overlapping. It does not follow the font: the title at size 12 also gets 5.
constexpr double kLinha = 5;

rep::Font Fonte(double tamanho, bool negrito = false) {
    rep::Font f;
    f.size = tamanho;
    f.bold = negrito;
    return f;
}

//! Builds a band's components from the top down.
class Banda {
public:
    // The cursor starts at 0 even when the band already has components. To append to a filled
    // band, first call Desce with the band's height.
    explicit Banda(rep::Band& b) : m_b(b) {}

    // Leaves the cursor where it is, so a label and its field share one top until the caller calls
    // Desce. The returned component takes settings that have no parameter here, such as align.
    rep::Component& Rotulo(std::string nome, std::string texto, double esquerda, double largura, bool negrito = true,
                           double tamanho = 9) {
        rep::Component c;
        c.kind = rep::ComponentKind::Label;
        c.name = std::move(nome);
        c.text = std::move(texto);
        c.left = esquerda;
        c.top = m_topo;
        c.width = largura;
        c.height = kLinha;
        c.font = Fonte(tamanho, negrito);
        return Poe(std::move(c));
    }
    // `memo` switches kind, stretching and word wrap together. The height set here is then just
    // the starting one: the band height kept by Poe does not count the growth.
    rep::Component& Campo(std::string nome, std::string pipeline, std::string campo, double esquerda, double largura,
                          bool memo = false) {
        rep::Component c;
        c.kind = memo ? rep::ComponentKind::DBMemo : rep::ComponentKind::DBText;
        c.name = std::move(nome);
        c.pipeline = std::move(pipeline);
        c.field = std::move(campo);
        c.left = esquerda;
        c.top = m_topo;
        c.width = largura;
        c.height = kLinha;
        c.stretch = memo;
        c.word_wrap = memo;
        c.font = Fonte(9);
        return Poe(std::move(c));
    }
    // Carries no text and no pipeline: the name is the sole link to the code that supplies the
    // value, so it must match the kVar constants of the header.
    rep::Component& Variavel(std::string nome, double esquerda, double largura) {
        rep::Component c;
        c.kind = rep::ComponentKind::Variable;
        c.name = std::move(nome);
        c.left = esquerda;
        c.top = m_topo;
        c.width = largura;
        c.height = kLinha;
        c.font = Fonte(9);
        return Poe(std::move(c));
    }
    //! A sub-report listing one field of a pipeline, one line per row.
    void Lista(std::string nome, std::string pipeline, std::string campo) {
        rep::Component s;
        s.kind = rep::ComponentKind::SubReport;
        s.name = std::move(nome);
        // Copied rather than moved, because the field inside the nested band needs the same
        // pipeline name.
        s.pipeline = pipeline;
        s.left = 0;
        s.top = m_topo;
        s.width = kLargura;
        s.height = kLinha;
        rep::Band detalhe;
        detalhe.kind = rep::BandKind::Detail;
        detalhe.name = s.name + "Detalhe";
        detalhe.height = kLinha;
        // A second cursor, starting at 0 in the sub-report's own detail band; the outer cursor is
        // not affected.
        Banda d(detalhe);
        // The list's name goes into the field's name to tell lists apart: "subProc" with PR_DESCRI
        // gives "dbtsubProcPR_DESCRI".
        d.Campo("dbt" + s.name + campo, pipeline, campo, 8, kLargura - 8);
        // The band moves only once its field is placed, since `d` writes through a reference to
        // `detalhe`. Do not use `d` after this.
        s.bands.push_back(std::move(detalhe));
        Poe(std::move(s));
    }
    // Draws 1 below the cursor and ends 3 below it. From 30, the line is at 31 and the next row at
    // 33, while Poe still reserves a full row and makes the band at least 35 high.
    void Regua() {
        rep::Component c;
        c.kind = rep::ComponentKind::Line;
        // The count of components already in the band serves as a number, so two rules in one band
        // get different names.
        c.name = "linha" + std::to_string(m_b.components.size());
        c.top = m_topo + 1;
        c.width = kLargura;
        c.height = 0.5;
        Poe(std::move(c));
        Desce(3);
    }
    // The band height only grows here, so a step after the last component stays as blank space at
    // the band's end.
    void Desce(double mm = kLinha) {
        m_topo += mm;
        m_b.height = std::max(m_b.height, m_topo);
    }

private:
    // Every component added through the cursor passes here, which keeps the band at least one row
    // taller than the cursor. Use the returned reference at once, before another push_back can
    // move the elements.
    rep::Component& Poe(rep::Component c) {
        m_b.components.push_back(std::move(c));
        m_b.height = std::max(m_b.height, m_topo + kLinha);
        return m_b.components.back();
    }
    rep::Band& m_b;
    double m_topo = 0;
};

// The height of 1 is only a start; the cursor raises it as components are placed.
rep::Band& NovaBanda(rep::Layout& l, rep::BandKind tipo, std::string nome) {
    return l.AddBand(tipo, std::move(nome), 1);
}

//! Title and municipality header, from the pipeline `cab`.
void Cabecalho(rep::Layout& l, const std::string& cab) {
    rep::Band& b = NovaBanda(l, rep::BandKind::Title, "Titulo");
    Banda t(b);
    rep::Component brasao;
    brasao.kind = rep::ComponentKind::DBImage;
    brasao.name = "imgBrasao";
    brasao.pipeline = cab;
    brasao.field = "BRASAO";
    brasao.width = 20;
    brasao.height = 20;
    brasao.picture_stretch = true;
    // Added without the cursor, so its height of 20 does not enlarge the band. The five fields
    // beside it do: the last one starts at 16 and ends at 21.
    b.components.push_back(brasao);
    for (const char* campo : {"CLIENTE", "ENDERECO", "MUNICIPIO", "ESTADO", "CEP"}) {
        t.Campo(std::string("dbt") + campo, cab, campo, 24, 120);
        t.Desce(4);
    }
    t.Desce(2);
    t.Rotulo("lblTitulo", "Procedimentos em Tolvarinda Sanitária", 0, kLargura, true, 12).align = rep::TextAlign::Center;
    t.Desce(8);
    t.Regua();
}

//! The establishment block, shared by both prints.
void Estabelecimento(Banda& b) {
    // Moves the caller's cursor down 81 in total: 6 for the heading and 15 rows of 5. Whatever the
    // caller places next starts there.
    b.Rotulo("lblEstabelecimento", "Estabelecimento:", 0, 60, true, 10);
    b.Desce(6);
    const std::array<std::pair<const char*, const char*>, 15> campos{{{"Código:", "CD_ESTABELECIMENTO"},
                                                                      {"Nome/Nome Fantasia:", "NOME_FANTASIA"},
                                                                      {"Razão Social:", "RAZAO_SOCIAL"},
                                                                      {"CNPJ:", "CNPJ"},
                                                                      {"CPF:", "CPF"},
                                                                      {"Logradouro:", "ENDERECO"},
                                                                      {"Número: ", "NUMERO"},
                                                                      {"Complemento:", "COMPLEMENTO"},
                                                                      {"Bairro:", "BAIRRO"},
                                                                      {"CEP:", "CEP"},
                                                                      {"Municipio:", "MUNICIPIO"},
                                                                      {"UF:", "UF"},
                                                                      {"Telefone:", "TEL"},
                                                                      {"Fax:", "FAX"},
                                                                      {"Email:", "EMAIL"}}};
    for (const auto& [rotulo, campo] : campos) {
        // The "Estab" in the names keeps these fields apart from the header's, which also has
        // ENDERECO, MUNICIPIO and CEP.
        b.Rotulo(std::string("lblEstab") + campo, rotulo, 4, 40);
        b.Campo(std::string("dbtEstab") + campo, "Estab", campo, 46, kLargura - 46);
        b.Desce();
    }
}

}  // namespace

std::string TextoConclusao(const fw::data::Value& codigo) {
    static const char* const textos[] = {"SATISFATÓRIA", "SATISFATÓRIA COM RESTRIÇÕES", "INSATISFATÓRIA",
                                         "INSATISFATÓRIA COM INTERDIÇÃO PARCIAL", "INSATISFATÓRIA COM INTERDIÇÃO TOTAL"};
    // Null becomes 0, which lies outside the accepted codes and so shares their fallback text.
    const int64_t c = codigo.IsNull() ? 0 : codigo.AsInteger();
    // The range test comes before the indexing and keeps it in bounds: code 5 reads textos[4]. A
    // new text needs the upper limit raised with it.
    return c >= 1 && c <= 5 ? textos[c - 1] : "NÃO INFORMADO";
}

// Works like TextoConclusao with its own table: 1 reads the first entry, while null, 0 and 4 all
// give the fallback.
std::string TextoRisco(const fw::data::Value& codigo) {
    static const char* const textos[] = {"ELEVADO", "MODERADO", "BAIXO"};
    const int64_t c = codigo.IsNull() ? 0 : codigo.AsInteger();
    return c >= 1 && c <= 3 ? textos[c - 1] : "NÃO INFORMADO";
}

rep::Layout LayoutFormularioVisita() {
    rep::Layout l;
    l.name = "VISFORM";
    l.page.paper = rep::PaperKind::A4;
    Cabecalho(l, "CabMunicipio");
    {
        // The purposes list prints below the band that holds it.
        Banda t(*l.FindBand(rep::BandKind::Title));
        // The header has already filled this band up to 35, and a new cursor starts at 0. Without
        // this step the establishment block would print over the header.
        t.Desce(l.FindBand(rep::BandKind::Title)->height);
        Estabelecimento(t);
        t.Rotulo("lblAlteracoes", "Alterações:", 4, 40);
        t.Desce(8);
        t.Regua();
        t.Rotulo("lblCaracterizacao", "Caracterização do Procedimento:", 0, 100, true, 10);
        t.Desce(6);
        t.Rotulo("lblFinalidades", "Finalidade(s):", 4, 60);
        // Must stay the last item of the title band. What follows goes into the summary band, so
        // that it prints after the list.
        t.Lista("subFinalidade", "Finalidade", "FI_DESCRI");
    }
    rep::Band& corpo = NovaBanda(l, rep::BandKind::Summary, "Corpo");
    Banda b(corpo);
    b.Rotulo("lblPeriodo", "Período de Execução:", 4, 50);
    b.Rotulo("lblPeriodoLinhas", "____/____/________ a ____/____/________", 56, 100, false);
    b.Desce(7);
    b.Rotulo("lblExecutados", "Procedimentos Executados:", 4, 80);
    b.Desce();
    for (const char* item : {"[   ] Inspeção Sanitária", "[   ] Coleta de Amostra"}) {
        // The item's text is part of the component's name, so rewording an item also renames its
        // component.
        b.Rotulo(std::string("lbl") + item, item, 8, 120, false);
        b.Desce();
    }
    b.Rotulo("lblEducacao", "[   ] Educação/Comunicação", 8, 120, false);
    b.Desce();
    // The item's second line, under its text (past the box).
    b.Rotulo("lblEducacao2", "em Tolvarinda Sanitária", 13.5, 114, false);
    b.Desce();
    b.Rotulo("lblOutro", "[   ] Outro", 8, 60, false);
    b.Desce(7);
    for (const char* titulo : {"Relatório:", "Objetivo dos Procedimentos:", "Pessoas contactadas:",
                               "Relato da situação encontrada no local:", "Providências Tomadas:",
                               "Considerações Finais:", "Conclusão do Procedimento:"}) {
        b.Rotulo(std::string("lbl") + titulo, titulo, 4, 120);
        // Each heading takes 5 of the 14, which leaves 9 blank for writing. The seven headings use
        // 98 in all.
        b.Desce(14);
    }
    b.Rotulo("lblSituacao", "Situação Conclusiva do Local", 4, 120);
    b.Desce();
    for (const char* item : {"[   ] Não se aplica", "[   ] Satisfatório", "[   ] Satisfatório com restrições",
                             "[   ] Insatisfatório", "[   ] Insatisfatório com interdição parcial",
                             "[   ] Insatisfatório com interdição total"}) {
        // The prefixes "lblSit" and "lblRis" are needed because "[   ] Não se aplica" is in both
        // lists and would otherwise give the same name twice.
        b.Rotulo(std::string("lblSit") + item, item, 8, 120, false);
        b.Desce();
    }
    b.Desce(2);
    b.Rotulo("lblRisco", "Condições de risco do estabelecimento", 4, 120);
    b.Desce();
    for (const char* item : {"[   ] Não se aplica", "[   ] Elevado", "[   ] Moderado", "[   ] Baixo"}) {
        b.Rotulo(std::string("lblRis") + item, item, 8, 120, false);
        b.Desce();
    }
    b.Desce(2);
    b.Rotulo("lblPrazo", "Número de dias para adequação do estabelecimento:", 4, 110);
    b.Rotulo("lblPrazoDias", " ________ dias", 116, 40, false);
    // Leaves room to sign above the two captions. They start at 221, which makes the band 226
    // high.
    b.Desce(20);
    b.Rotulo("lblAssinaturaAgente", "Agente", 20, 60, false).align = rep::TextAlign::Center;
    b.Rotulo("lblAssinaturaResponsavel", "Responsável", 118, 60, false).align = rep::TextAlign::Center;
    return l;
}

rep::Layout LayoutComprovanteVisita() {
    rep::Layout l;
    l.name = "COMPVIS";
    l.pipeline = "Visita";  // one row: the visit printed
    l.page.paper = rep::PaperKind::A4;
    Cabecalho(l, "Cab");
    // A list prints below the band that holds it, so each section that ends
    // in a list has a band of its own: group headers, the detail, a footer.
    auto grupo = [&](const char* nome) -> rep::Group& {
        rep::Group g;
        g.name = nome;
        // All groups break on the visit's code, and the pipeline has one row, so each opens and
        // closes once. They serve as extra bands in a fixed order, not as real grouping.
        g.field = "CD_VISITA";
        g.header.name = std::string(nome) + "Cabecalho";
        g.header.height = 1;
        g.footer.name = std::string(nome) + "Rodape";
        // Starts at 0 because two of the four footers are never filled and should take no space.
        g.footer.height = 0;
        l.groups.push_back(std::move(g));
        // The reference is good until the next group is pushed. That is why each section below
        // fills its band inside its own block.
        return l.groups.back();
    };
    // A memo that stretches moves nothing below it in its band, so each memo
    // ends its band; the rest of its section follows in the next one.
    {
        // First group created, hence the outermost: its header opens the receipt and its footer
        // closes it. The order of the calls to `grupo` is the order in which the sections print.
        Banda b(grupo("gVisita").header);
        Estabelecimento(b);
        b.Regua();
        b.Rotulo("lblVisita", "Visita:", 0, 60, true, 10);
        b.Desce(6);
        const std::array<std::pair<const char*, const char*>, 4> campos{
            {{"Data:", "DT_VISITA"}, {"Hora:", "HR_VISITA"}, {"Origem/Motivo:", "OR_DESCRI"}, {"Agente:", "AGENTE"}}};
        for (const auto& [rotulo, campo] : campos) {
            b.Rotulo(std::string("lblVis") + campo, rotulo, 4, 40);
            b.Campo(std::string("dbtVis") + campo, "Visita", campo, 46, kLargura - 46);
            b.Desce();
        }
        b.Rotulo("lblRelato", "Situação constatada:", 4, 40);
        b.Campo("dbmRELATO", "Visita", "RELATO", 46, kLargura - 46, true);
    }
    {
        Banda b(grupo("gCompartilhada").header);
        b.Rotulo("lblCompartilhada", "Visita Compartilhada: ", 4, 40);
        b.Variavel(kVarCompartilhada, 46, 30);
        b.Desce();
        b.Rotulo("lblAcompanhantes", "Agentes Acompanhantes:  ", 4, 60);
        b.Desce();
        b.Lista("subVisProf", "VisProf", "AGENTE");
    }
    {
        Banda b(grupo("gFinalidade").header);
        b.Regua();
        b.Rotulo("lblFinalidades", "Finalidade(s) da Visita:", 0, 80, true, 10);
        b.Desce(6);
        b.Lista("subFinalidade", "Finalidade", "FI_DESCRI");
    }
    {
        Banda b(grupo("gProc").header);
        b.Rotulo("lblProcedimentos", "Procedimento(s) realizado(s):", 0, 80, true, 10);
        b.Desce(6);
        b.Lista("subProc", "Proc", "PR_DESCRI");
    }
    {
        Banda b(NovaBanda(l, rep::BandKind::Detail, "Detalhe"));
        b.Rotulo("lblProvidencias", "Providência(s) tomada(s):", 0, 80, true, 10);
        b.Desce(6);
        b.Lista("subProv", "Prov", "PV_DESCRI");
    }
    {
        // Relies on gProc being the last group added. Another group created after it would receive
        // the conclusion instead.
        Banda b(l.groups.back().footer);  // gProc's
        b.Rotulo("lblConclusaoTexto", "Conclusão:", 4, 40);
        b.Campo("dbmCONSIDERACOES", "Visita", "CONSIDERACOES", 46, kLargura - 46, true);
    }
    // Printed last, in the footer of the visit's group: there the visit's row
    // is still the current one (a summary comes after the last row).
    Banda b(l.groups.front().footer);  // gVisita's
    b.Regua();
    b.Rotulo("lblConsideracoes", "Considerações finais", 0, 80, true, 10);
    b.Desce(6);
    b.Rotulo("lblSituacao", "Situação Conclusiva do Local:", 4, 70);
    b.Variavel(kVarConclusao, 76, 120);
    b.Desce();
    b.Rotulo("lblRisco", "Condições de risco do estabelecimento:", 4, 70);
    b.Variavel(kVarRisco, 76, 120);
    b.Desce();
    b.Rotulo("lblPrazo", "Número de dias para adequação do estabelecimento:", 4, 90);
    b.Campo("dbtPRAZO_ADEQUACAO", "Visita", "PRAZO_ADEQUACAO", 96, 30);
    b.Desce();
    return l;
}

}  // namespace tolv
