#pragma once
// The list of a picker: only the page in view of its search is in its
// dataset; the grid's pager and title clicks read other pages and orders
// from the database, and the counter shows the current row among all the
// rows found ("N/M"). The row picked is always the dataset's current one.

#include <memory>
#include <string>

#include "core/lista_paginada.h"
#include "framework/data/client_dataset.h"
#include "framework/data/params.h"
#include "framework/web/controls.h"

namespace tolv {

class PesquisaPaginada {
public:
    //! `lista` is shown by `grade`; `contador` counts; `chave` names the
    //! column that tells the rows apart. The statements run through the
    //! session's runner of `dono`.
    PesquisaPaginada(fw::web::Form& dono, fw::data::ClientDataSet& lista, fw::web::DBGrid& grade,
                     fw::web::Label& contador, std::string chave);
    PesquisaPaginada(const PesquisaPaginada&) = delete;
    PesquisaPaginada& operator=(const PesquisaPaginada&) = delete;
    ~PesquisaPaginada();

    //! A new search, its first page in the grid. `ordem` is a column of the
    //! result (from code) the rows follow; empty: the statement's own order.
    //! `prefixo`: the text its rows start with, when its condition says so.
    void Abre(const std::string& sql, fw::data::Params params, const std::string& ordem, PrefixoPesquisa prefixo = {});
    //! Sorts every row found by a column of the result, from the first page.
    void Ordena(const std::string& campo, bool crescente);
    //! Rows the last search found.
    int Total() const;

private:
    void AtualizaContador();

    fw::data::ClientDataSet& m_lista;
    fw::web::DBGrid& m_grade;
    fw::web::Label& m_contador;
    std::unique_ptr<ListaPaginada> m_paginas;
};

}  // namespace tolv
