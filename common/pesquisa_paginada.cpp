/*
 * Runs a picker's search page by page: Abre hands the statement to ListaPaginada with the grid's
 * row count as page size, and the dataset's open and scroll events keep the counter label current.
 * Ordena does nothing until a search is open.
 */
#include "common/pesquisa_paginada.h"

#include "common/modulos_sessao.h"
#include "common/prepara_formulario.h"
#include "core/dm_principal.h"

namespace tolv {

using fw::data::ClientDataSet;

PesquisaPaginada::PesquisaPaginada(fw::web::Form& dono, ClientDataSet& lista, fw::web::DBGrid& grade,
                                   fw::web::Label& contador, std::string chave)
    : m_lista(lista), m_grade(grade), m_contador(contador) {
    fw::web::Session& sessao = dono.GetSession();
    // The runner is fetched whenever it is asked for; the session is held by reference and must
    // outlive this object.
    m_paginas = std::make_unique<ListaPaginada>(
        lista, [&sessao]() -> ClientDataSet& { return *dm(sessao).cdsGet_Data; }, std::move(chave));
    m_lista.AfterOpen = [this](ClientDataSet&) { AtualizaContador(); };
    m_lista.AfterScroll = [this](ClientDataSet&) { AtualizaContador(); };
}

PesquisaPaginada::~PesquisaPaginada() {
    // Both handlers capture `this`, while the dataset belongs to the caller and may go on being
    // opened or scrolled.
    m_lista.AfterOpen = nullptr;
    m_lista.AfterScroll = nullptr;
}

void PesquisaPaginada::Abre(const std::string& sql, fw::data::Params params, const std::string& ordem,
                            PrefixoPesquisa prefixo) {
    m_paginas->Abre(sql, std::move(params), m_grade.PageRows(), ordem, std::move(prefixo));
    if (!ordem.empty()) m_grade.SetSort(ordem, true);
    m_lista.First();
    AtualizaContador();
}

void PesquisaPaginada::Ordena(const std::string& campo, bool crescente) {
    if (!m_paginas->Aberta()) return;
    m_paginas->Ordena(campo, crescente);
    m_grade.SetSort(campo, crescente);
}

int PesquisaPaginada::Total() const { return m_lista.Active() ? m_paginas->Total() : 0; }

void PesquisaPaginada::AtualizaContador() { ExibeContador(m_lista, m_contador); }

}  // namespace tolv
