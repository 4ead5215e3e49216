/*
 * Creates named captions, boxes and look-up buttons at given places on a parent. The boxes of one
 * builder share its data source, so a panel edits a single record.
 */
#include "inspection/forms/campos_edicao.h"

namespace tolv {

using namespace fw::web;

Label* RotuloCampo(Component& pai, const char* nome, const char* texto, int esquerda, int topo, int largura) {
    auto* l = pai.Add<Label>(texto);
    l->SetName(nome);
    l->SetBounds(esquerda, topo, largura, 16);
    return l;
}

DBEdit* CamposEdicao::Edit(const char* nome, const char* campo, int esquerda, int topo, int largura, int tag) {
    auto* e = m_pai.Add<DBEdit>();
    e->SetName(nome);
    e->SetDataSource(m_registro);
    e->SetDataField(campo);
    e->SetTag(tag);
    e->SetBounds(esquerda, topo, largura, 24);
    return e;
}

Button* CamposEdicao::Busca(const char* nome, int esquerda, int topo) {
    auto* b = m_pai.Add<Button>();
    b->SetName(nome);
    b->SetIcon("search");
    // For a box from 26 to 50 the button runs from 25 to 51, one pixel beyond each end.
    b->SetBounds(esquerda, topo - 1, 26, 26);
    return b;
}

}  // namespace tolv
