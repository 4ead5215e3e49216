#pragma once
// The controls of a record's edit panel: a caption, a box bound to a field
// of the record and the icon button beside a code that looks it up.

#include "framework/data/data_source.h"
#include "framework/web/controls.h"

namespace tolv {

//! A caption at (esquerda, topo) on `pai`.
fw::web::Label* RotuloCampo(fw::web::Component& pai, const char* nome, const char* texto, int esquerda, int topo,
                            int largura = 200);

//! Builds the bound boxes and look-up buttons of one panel or page.
class CamposEdicao {
public:
    CamposEdicao(fw::web::Component& pai, fw::data::DataSource* registro) : m_pai(pai), m_registro(registro) {}

    fw::web::Label* Rotulo(const char* nome, const char* texto, int esquerda, int topo) {
        return RotuloCampo(m_pai, nome, texto, esquerda, topo);
    }
    fw::web::DBEdit* Edit(const char* nome, const char* campo, int esquerda, int topo, int largura, int tag = 0);
    //! One pixel above the box beside it, so both line up.
    fw::web::Button* Busca(const char* nome, int esquerda, int topo);

private:
    fw::web::Component& m_pai;
    fw::data::DataSource* m_registro;
};

}  // namespace tolv
