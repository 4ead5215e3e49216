#pragma once
// The search bar a list page builds in place of the registry's single name
// box: captions over upper-case code boxes, date pickers and icon buttons
// that look a code up, all on one row of the page.

#include <string>

#include "framework/data/params.h"
#include "framework/web/controls.h"

namespace tolv { class TfrmCadastro; }

namespace tolv {

class BarraPesquisa {
public:
    explicit BarraPesquisa(fw::web::Component& pagina) : m_pagina(pagina) {}

    fw::web::Label* Rotulo(const char* nome, const char* texto, int esquerda);
    //! Typed codes are upper-cased; tag 3 keeps the box usable while browsing.
    fw::web::Edit* Caixa(const char* nome, int esquerda, int largura);
    fw::web::DateTimePicker* Data(const char* nome, int esquerda);
    fw::web::Button* Busca(const char* nome, int esquerda);

private:
    fw::web::Component& m_pagina;
};

//! Today in both boxes of a period.
void PeriodoHoje(fw::web::DateTimePicker& de, fw::web::DateTimePicker& ate);

//! The filters of the visit and production lists: code, period, establishment
//! and agent. Those forms derive from it, so the boxes are their members.
struct FiltroVisitas {
    fw::web::Edit* edNumero = nullptr;
    fw::web::DateTimePicker* edData1 = nullptr;
    fw::web::DateTimePicker* edData2 = nullptr;
    fw::web::Edit* edEstab = nullptr;
    fw::web::Button* btnEstab = nullptr;
    fw::web::Edit* edAgente = nullptr;
    fw::web::Button* btnAgente = nullptr;
};

//! Builds the filters on the form's list page, in place of its name box,
//! with the search button after them.
void CriaFiltroVisitas(TfrmCadastro& form, FiltroVisitas& filtro);

//! The list's columns the filters compare with ("V.CD_VISITA"); each value
//! is bound under the column's name.
struct ColunasFiltroVisitas {
    const char* codigo;
    const char* data;
    const char* estabelecimento;
    const char* agente;
};

//! Adds the filters' conditions to `sql` and their values to `params`: a code
//! alone (the other filters cleared), else the period, which is required, with
//! the establishment and agent when typed. False, with the message shown, when
//! a box holds what cannot be searched.
bool AplicaFiltroVisitas(const FiltroVisitas& f, const ColunasFiltroVisitas& colunas, std::string& sql,
                         fw::data::Params& params);

}  // namespace tolv
