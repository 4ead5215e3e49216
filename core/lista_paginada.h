#pragma once
// A search list that keeps in memory only the page in view: the statement
// runs for that page (ROWS) and, once per search whose first page comes back
// full, for the count of all its rows. The pager, a title click, the record
// navigator and "go to the saved record" (placed by the database's own row
// numbering) run it again, bound, in the order the user chose; the listing
// print takes the whole result in that order.
//
// The statement is a SELECT whose columns have distinct names; the list's
// order is a title click's, else a column given with the search, else an
// ORDER BY at the statement's end, else the key's. Rows tied on a column
// follow the key, so that pages neither repeat nor skip a row. Texts follow
// the Portuguese alphabet (case and accents do not part it), compared by a
// collation in the ORDER BY: the stored data are left as they are.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/data/client_dataset.h"
#include "framework/data/params.h"
#include "framework/data/value.h"

namespace tolv {

class ListaPaginada {
public:
    using Executor = std::function<fw::data::ClientDataSet&()>;

    //! `lista` takes the pages (and asks this list for others through its
    //! window hooks); `executor` gives the runner the statements go through;
    //! `chave` names the column that tells the rows apart.
    ListaPaginada(fw::data::ClientDataSet& lista, Executor executor, std::string chave);
    ListaPaginada(const ListaPaginada&) = delete;
    ListaPaginada& operator=(const ListaPaginada&) = delete;
    ~ListaPaginada();

    //! A new search: counts its rows and shows the first page of `linhas`.
    //! `ordem`, when given, is a column of the result (named by code, as the
    //! result names it) the rows follow, ascending, until a title click.
    void Abre(const std::string& sql, fw::data::Params params, int linhas, const std::string& ordem = {});
    //! A search is open and its page is in the list.
    bool Aberta() const;
    //! The page starting at row `primeira` (0-based among all) of `linhas`
    //! rows; the current row stays if the page holds it, else the first.
    void Pagina(int primeira, int linhas);
    //! The whole result in a column's order, from its first page.
    void Ordena(const std::string& campo, bool crescente);
    //! Moves to the row with this key, in the page held or in the one that
    //! holds it; false when the search does not list it.
    bool Localiza(const fw::data::Value& chave);
    //! The search lists the row with this key (on any page).
    bool Listada(const fw::data::Value& chave);
    //! Moves to row `posicao` (0-based among all; the last when beyond).
    void VaiPara(int posicao);
    //! Reads the page in view again (a row of it changed), without a count;
    //! the cursor stays on its row.
    void Atualiza();
    //! The record navigator, across pages.
    void Primeiro();
    void Anterior();
    void Proximo();
    void Ultimo();
    //! A column of a row (0-based among all), read from the page held or
    //! from the database (rows ticked on other pages).
    fw::data::Value Valor(int linha, std::string_view campo);
    //! Every row of the search in the list's order (the listing print).
    fw::data::DataPacket Tudo();

    int Total() const { return m_total; }
    //! The current row, 0-based among all; -1 when none.
    int Posicao() const;

private:
    //! The statement in the list's order, for rows `de` to `ate` (1-based)
    //! or for all of them.
    std::string Comando(bool paginado);
    //! The list's order over the derived table TV_L; empty when it is the
    //! statement's own (terms that are not the result's columns).
    std::string OrdemDaTabela();
    //! The statement's own order as terms over the result's columns; empty
    //! when a term is something else.
    std::vector<std::pair<std::string, bool>> OrdemPropria();
    //! The result's column with this name (the statement is described once
    //! per select list); null when it has none.
    const fw::data::FieldDef* Campo(std::string_view nome);
    int Conta();
    //! Where the row with this key falls among all (0-based); -1: nowhere.
    int PosicaoDa(const fw::data::Value& chave);
    fw::data::DataPacket Le(int primeira, int linhas);
    void Mostra(int primeira, int linhas, int linha);
    void Mostra(int primeira, fw::data::DataPacket pagina, int linha = 0);

    fw::data::ClientDataSet& m_lista;
    Executor m_executor;
    std::string m_chave;
    std::string m_base;          //!< the statement without its ORDER BY
    std::string m_ordem_propria; //!< what followed its ORDER BY; empty: none
    fw::data::Params m_params;
    std::vector<fw::data::FieldDef> m_campos;  //!< the result's columns
    std::string m_campos_de;                   //!< the select list they were described for
    std::optional<std::pair<std::string, bool>> m_ordem;  //!< a title click's column and direction
    int m_total = 0;
    int m_linhas = 20;
    bool m_aberta = false;
};

//! `expressao`, naming the result column `campo`, as an ORDER BY term: a
//! text compared as Portuguese readers expect (a table's column in the
//! databases' WIN1252 by its collation, an expression converted first),
//! anything else as it is.
std::string OrdemDeTexto(const std::string& expressao, const fw::data::FieldDef& campo);

//! Splits a SELECT at its closing ORDER BY (outside parentheses and quotes):
//! the statement before it, and the order after it (empty when none).
std::pair<std::string, std::string> SeparaOrdem(std::string_view sql);

}  // namespace tolv
