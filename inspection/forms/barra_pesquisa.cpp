/*
 * Builds a one-row filter bar on a list page and later turns what its boxes hold into query
 * conditions. CriaFiltroVisitas hides the registry's name box and keeps the new controls in a
 * FiltroVisitas, which AplicaFiltroVisitas reads when a search runs. Conditions are appended as "
 * AND (...)", so the query passed in must already end inside a WHERE clause. What the user types
 * goes in as bound parameters; only the column names, given by the caller, become part of the SQL
 * text.
 */
#include "inspection/forms/barra_pesquisa.h"

#include "common/codigos_digitados.h"
#include "common/mensagens.h"
#include "common/text_helpers.h"
#include "framework/data/value.h"
#include "inspection/forms/f_cadastro.h"

namespace tolv {

using namespace fw::web;

Label* BarraPesquisa::Rotulo(const char* nome, const char* texto, int esquerda) {
    auto* l = m_pagina.Add<Label>(texto);
    l->SetName(nome);
    l->SetBounds(esquerda, 8, 120, 16);
    return l;
}

Edit* BarraPesquisa::Caixa(const char* nome, int esquerda, int largura) {
    auto* e = m_pagina.Add<Edit>();
    e->SetName(nome);
    e->SetTag(3);
    e->SetCharCase(CharCase::Upper);
    e->SetBounds(esquerda, 26, largura, 24);
    return e;
}

DateTimePicker* BarraPesquisa::Data(const char* nome, int esquerda) {
    auto* d = m_pagina.Add<DateTimePicker>();
    d->SetName(nome);
    d->SetTag(3);
    d->SetBounds(esquerda, 26, 110, 24);
    return d;
}

Button* BarraPesquisa::Busca(const char* nome, int esquerda) {
    auto* b = m_pagina.Add<Button>();
    b->SetName(nome);
    b->SetIcon("search");
    b->SetBounds(esquerda, 25, 26, 26);
    return b;
}

void PeriodoHoje(DateTimePicker& de, DateTimePicker& ate) {
    int a, m, d;
    fw::data::Timestamp::Now().date.ToYmd(a, m, d);
    de.SetDate(a, m, d, Fire::No);
    ate.SetDate(a, m, d, Fire::No);
}

void CriaFiltroVisitas(TfrmCadastro& form, FiltroVisitas& f) {
    for (Component* c : std::initializer_list<Component*>{form.lblPesquisa, form.edNome}) c->SetVisible(false);
    BarraPesquisa barra(*form.tsVisualizar);
    barra.Rotulo("lblNumero", "Código", 8);
    f.edNumero = barra.Caixa("edNumero", 8, 70);
    barra.Rotulo("lblData1", "Período de", 84);
    f.edData1 = barra.Data("edData1", 84);
    barra.Rotulo("lblData2", "Até", 198);
    f.edData2 = barra.Data("edData2", 198);
    barra.Rotulo("lblEstab", "Estabelecimento", 314);
    f.edEstab = barra.Caixa("edEstab", 314, 70);
    f.btnEstab = barra.Busca("btnEstab", 388);
    f.btnEstab->SetHint("Localizar Estabelecimento");
    barra.Rotulo("lblAgente", "Agente", 420);
    f.edAgente = barra.Caixa("edAgente", 420, 50);
    f.btnAgente = barra.Busca("btnAgente", 474);
    f.btnAgente->SetHint("Localizar Agente");
    // The registry anchors this button to the right edge. Here it follows the last filter, so it
    // is anchored left and top instead and stays beside the agent box when the page gets wider.
    form.btnPesquisa->SetBounds(510, 25, 100, 26);
    form.btnPesquisa->SetAnchors(akLeft | akTop);
}

namespace {

//! "V.CD_VISITA" is bound as CD_VISITA.
std::string Parametro(std::string_view coluna) {
    // A column given without a prefix keeps its whole name.
    const auto ponto = coluna.find('.');
    return std::string(ponto == std::string_view::npos ? coluna : coluna.substr(ponto + 1));
}

// For "V.CD_VISITA" this adds " AND (V.CD_VISITA = :CD_VISITA)". Columns of one query must differ
// after the dot, or the second value would replace the first under the same name.
void Condicao(std::string& sql, fw::data::Params& params, const char* coluna, fw::data::Value valor) {
    const std::string nome = Parametro(coluna);
    sql += std::string(" AND (") + coluna + " = :" + nome + ")";
    params.Set(nome, std::move(valor));
}

}  // namespace

// After a false result the query must not be run: it may already hold part of the conditions, as
// when the establishment code is refused after the period was added.
bool AplicaFiltroVisitas(const FiltroVisitas& f, const ColunasFiltroVisitas& colunas, std::string& sql,
                         fw::data::Params& params) {
    using fw::data::Value;
    const std::string numero = Trim(f.edNumero->Text());
    if (!numero.empty()) {
        int64_t codigo = 0;
        if (!CodigoNumerico(numero, codigo)) {
            MostraMensagem("Código inválido!", icAlerta);
            f.edNumero->SetFocus();
            return false;
        }
        Condicao(sql, params, colunas.codigo, Value(codigo));
        // A code overrides the other filters, and emptying them makes the bar show what was
        // searched. Once the code is erased, the next search therefore asks for a period again.
        f.edData1->Clear(Fire::No);
        f.edData2->Clear(Fire::No);
        f.edEstab->SetText("", Fire::No);
        f.edAgente->SetText("", Fire::No);
        return true;
    }
    if (DataVazia(Trim(f.edData1->Text())) || DataVazia(Trim(f.edData2->Text()))) {
        MostraMensagem("Informe o período para pesquisa!", icInformacao);
        f.edData1->SetFocus();
        return false;
    }
    fw::data::Date de, ate;
    if (!fw::data::TryParseDate(Trim(f.edData1->Text()), de) || !fw::data::TryParseDate(Trim(f.edData2->Text()), ate)) {
        MostraMensagem("Data inválida!", icAlerta);
        return false;
    }
    // BETWEEN takes in both ends, so the same day may stand in both boxes, as PeriodoHoje sets
    // them.
    sql += std::string(" AND (") + colunas.data + " BETWEEN :DE AND :ATE)";
    params.Set("DE", Value(de));
    params.Set("ATE", Value(ate));
    const std::string estab = Trim(f.edEstab->Text());
    if (!estab.empty()) {
        int64_t codigo = 0;
        if (!CodigoNumerico(estab, codigo)) {
            MostraMensagem("Código do estabelecimento inválido!", icAlerta);
            f.edEstab->SetFocus();
            return false;
        }
        Condicao(sql, params, colunas.estabelecimento, Value(codigo));
    }
    const std::string agente = Trim(f.edAgente->Text());
    // Unlike the two numeric codes, the agent is compared as text, just as its upper-case box
    // holds it.
    if (!agente.empty()) Condicao(sql, params, colunas.agente, Value(agente));
    return true;
}

}  // namespace tolv
