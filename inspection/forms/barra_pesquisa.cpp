#include "inspection/forms/barra_pesquisa.h"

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

FiltroVisitas CriaFiltroVisitas(Component& pagina) {
    BarraPesquisa barra(pagina);
    FiltroVisitas f;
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
    return f;
}

}  // namespace tolv
