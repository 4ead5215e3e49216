#pragma once
// A search list that keeps in memory only the page in view: the statement
// runs for that page and, once per search, for the count of all its rows.
// The pager, a title click, the record navigator and "go to the saved
// record" run it again, bound, in the order the user chose; the listing print
// takes the whole result in that order.
//
// The statement is a SELECT whose columns have distinct names; the list's
// order is a title click's, else a column given with the search, else an
// ORDER BY at the statement's end, else the key's (core/ordem_lista.h says
// how texts compare and ties fall). Where that order is one text per row, a
// page is read from a row's text: the rows after a row are those above its
// text. Where the database has the index of that order and the search finds
// more than a few rows, they are read along the index, so the next page,
// the last one and the saved row's page cost about a page whatever their
// place; otherwise the database sorts the rows found after that row. Other
// sessions add and delete rows meanwhile, so the next and the previous page
// go on from the rows in view (no row shown twice or passed over); where a
// write may have moved those rows, the first page read from them after it
// is placed by counting the rows on its shorter side, once, and the pages
// read from it on know their place. A move that counted all the rows for
// that write counts them only when few: otherwise its page is shown near its
// old place without a range (DataWindow::exact) and the next move places
// it, so that no move counts twice. A previous page that reaches the start
// holds only the rows before those in view; a next page that reaches the
// end is the last page a new search shows, unless that would pass over rows
// after those seen. A located row's page is read around it, and a page
// jumped to is read from the start, the end (placed by the count) or a row
// whose place was known while the count stayed. The count is taken again at
// a page move when a write the program committed since may have changed the
// rows (fw::data::TableChanges), and after a while for other programs'
// writes; meanwhile another session's count of the same search serves
// (core/contagens_compartilhadas.h). An order that is no text (or the
// statement's own) is read by row numbers.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ordem_lista.h"
#include "framework/data/client_dataset.h"
#include "framework/data/params.h"
#include "framework/data/value.h"

namespace tolv {

//! A search whose rows all have the text column `campo` of its result
//! starting with `texto` (its own condition says so): the list asks the
//! same of the order's text of that column, whose index finds them at once.
//! Case and accents aside there, it never leaves out a row the statement keeps.
struct PrefixoPesquisa {
    std::string campo;
    std::string texto;
};

class ListaPaginada {
public:
    using Executor = std::function<fw::data::ClientDataSet&()>;
    using Relogio = std::function<std::chrono::steady_clock::time_point()>;

    //! `lista` takes the pages (and asks this list for others through its
    //! window hooks); `executor` gives the runner the statements go through;
    //! `chave` names the column that tells the rows apart; `relogio` tells
    //! the counts' age (tests move it).
    ListaPaginada(fw::data::ClientDataSet& lista, Executor executor, std::string chave,
                  Relogio relogio = std::chrono::steady_clock::now);
    ListaPaginada(const ListaPaginada&) = delete;
    ListaPaginada& operator=(const ListaPaginada&) = delete;
    ~ListaPaginada();

    //! A new search: counts its rows and shows the page of `linhas` that
    //! holds row `linha` (0-based; the last row when beyond), the first by
    //! default. `ordem`, when given, is a column of the result (named by
    //! code, as the result names it) the rows follow, ascending, until a
    //! title click.
    void Abre(const std::string& sql, fw::data::Params params, int linhas, const std::string& ordem = {},
              PrefixoPesquisa prefixo = {}, int linha = 0);
    //! A search is open and its page is in the list.
    bool Aberta() const;
    //! The page starting at row `primeira` (0-based among all) of `linhas`
    //! rows; the current row stays if the page holds it, else the first.
    void Pagina(int primeira, int linhas);
    //! The page of `linhas` rows after (`passo` 1) or before (-1) those in
    //! view, wherever other sessions' writes have moved them.
    void Passo(int passo, int linhas);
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

    //! The indexes the open search lacks to read its pages along, in the
    //! order of each of `campos` and in the key's, both ways: each as the
    //! statement that makes it. Only a column of the key's own table can
    //! have one; a list in another's order sorts its rows for each page.
    std::vector<std::string> IndicesEmFalta(const std::vector<std::string>& campos);

    int Total() const { return m_total; }
    //! The current row, 0-based among all; -1 when none.
    int Posicao() const;
    //! Pages are read along the index of the list's order (else sorted).
    bool PeloIndice() const { return m_leitura == Leitura::PeloTexto && !m_ordena; }
    //! Pages are read from the rows in view (else by row numbers).
    bool PeloTexto() const { return m_leitura == Leitura::PeloTexto; }

private:
    //! How the pages are read.
    enum class Leitura {
        Propria,   //!< the statement's own ORDER BY as written, by row numbers
        Ordenada,  //!< sorted by the database, by row numbers
        PeloTexto, //!< by the order's text, from the rows in view or of known place
    };
    //! A row whose place and order's text are known.
    struct Marco {
        int posicao = 0;
        fw::data::Value texto;
    };
    //! A page read along the index: its place and its first and last rows' texts.
    struct PaginaLida {
        int primeira = 0;
        int linhas = 0;
        fw::data::Value primeiro;
        fw::data::Value ultimo;
        int total = 0;            //!< the count it was shown with
        bool lugar_certo = true;  //!< its place is known: no write since may have moved its rows
    };

    //! The list's order over the derived table TV_L; Leitura::Propria when
    //! it is the statement's own (terms that are not the result's columns).
    void PreparaOrdem();
    //! An order of a computed text: its text made inside the statement, as
    //! its column TV_ORDEM, over the statement's own expressions (no text
    //! when they cannot be told).
    void OrdemNaConsulta(const std::vector<std::pair<std::string, bool>>& nomes);
    //! The prefix's condition, when an index answers it.
    void PreparaPrefixo();
    //! Reads by the order's text when it has one: along the index when it is
    //! there and the search is not small, else sorted.
    void EscolheLeitura();
    //! The database's plan for this statement; empty when it tells none.
    //! Asked once per statement text in the list's life.
    std::string Plano(const std::string& sql);
    //! The database walks an index for this statement (its plan).
    bool AndaPeloIndice(const std::string& sql);
    //! The statement that makes the index of `campo`'s order one way, a
    //! column of the key's table; empty when none could serve it.
    std::string IndiceDaOrdem(const fw::data::FieldDef& campo, bool crescente);
    //! The statement's own order as terms over the result's columns; empty
    //! when a term is something else.
    std::vector<std::pair<std::string, bool>> OrdemPropria();
    //! The result's column with this name (the statement is described once
    //! per select list); null when it has none.
    const fw::data::FieldDef* Campo(std::string_view nome);
    //! The rows of the statement, those the prefix allows, and `condicao` (over TV_L).
    std::string Filtrado(const std::string& condicao = {}) const;
    fw::data::Params ParametrosBase() const;
    //! The statement in the list's order by row numbers, paged or whole.
    std::string Comando(bool paginado);
    //! Rows along the order's index, forward in the list's order or backward,
    //! after (`com_marco`) the order's text TV_MARCO or from it (`inclusive`),
    //! by row numbers; each with its order's text in TV_ORDEM.
    std::string ComandoDoTrecho(bool frente, bool com_marco, bool inclusive) const;
    //! The order's text as an ORDER BY term: `ordena`, one the database sorts.
    std::string OrdemDoTexto(bool ordena) const;
    int Conta();
    //! Counts again before a page is read along the index when the rows
    //! may have changed since the count: rows other sessions added or
    //! deleted move the known places, which are forgotten. True when it counted.
    bool Reconta();
    //! The rows of the search before the order's text `texto` in the list's
    //! order, or after it (`depois`), counted along the index.
    int ContaAlem(const fw::data::Value& texto, bool depois);
    //! The place of the rows `p` (read with their order's texts) counted:
    //! the rows before them, or, from about `estimada` on, after them (the
    //! fewer to count).
    int LugarContado(const fw::data::DataPacket& p, int estimada);
    //! The tables whose writes may change the rows of `sql` (kAnyTable:
    //! any write): its own, those of its views, and those whose writes
    //! reach others (triggers, cascading keys).
    std::vector<std::string> TabelasDe(const std::string& sql);
    //! Where the row with this key falls among all (0-based); -1: nowhere.
    //! `texto` takes its order's text, where the list has one.
    int PosicaoDa(const fw::data::Value& chave, fw::data::Value* texto = nullptr);
    //! The page at `primeira`, or `passo` pages from the one in view (1 or
    //! -1); along the index around `ancora` when given (a row just located),
    //! and `primeira` becomes the place it was read at.
    fw::data::DataPacket Le(int& primeira, int linhas, const Marco* ancora = nullptr, int passo = 0);
    fw::data::DataPacket LePeloTexto(int& primeira, int linhas, const Marco* ancora, int passo);
    //! The page after or before the one in view (`passo`, or a jump next to
    //! it whose place is known), or that one again, read from its rows, and
    //! `primeira` becomes their place; false when `primeira` is none of them
    //! (maybe placed better for another read).
    bool LeDaVista(int& primeira, int linhas, int passo, fw::data::DataPacket& p);
    //! The place of rows `p` read from those in view, about `estimada` (known
    //! when `certa`, else counted); `antes`, `depois`: rows precede, follow
    //! them. Sets m_lugar_incerto where a move that counted all the rows
    //! would count many more to tell it.
    int LugarLido(const fw::data::DataPacket& p, int estimada, bool certa, bool antes, bool depois);
    //! `linhas` rows from `primeira` around a row whose place is known.
    fw::data::DataPacket LeEmVolta(int primeira, int linhas, const Marco& marco);
    //! From the start, the end or a known place, whichever walks fewest rows.
    fw::data::DataPacket LeDoMaisPerto(int primeira, int linhas);
    //! Up to `linhas` rows after row `pulo` (1-based) following `texto`
    //! (inclusive or not; no text: from the start), forward in the list's
    //! order or backward; the order's text of each row in TV_ORDEM.
    fw::data::DataPacket Trecho(bool frente, const fw::data::Value* texto, bool inclusive, int pulo, int linhas);
    //! Takes TV_ORDEM out of `p`, keeping the texts of its first and last rows.
    void GuardaMarcos(fw::data::DataPacket& p, int primeira);
    static void TiraTextoDeOrdem(fw::data::DataPacket& p);
    void Marca(int posicao, fw::data::Value texto);
    //! Reads and shows a page, its row `posicao` (among all) current when
    //! it holds it, else its first; `conta`: counted again first when read
    //! along the index. The page may be read at another place than
    //! `primeira` (from the rows in view); `passo`: as Le.
    void Mostra(int primeira, int linhas, int posicao, const Marco* ancora = nullptr, bool conta = true, int passo = 0);
    void Mostra(int primeira, fw::data::DataPacket pagina, int posicao = -1);

    fw::data::ClientDataSet& m_lista;
    Executor m_executor;
    std::string m_chave;
    Relogio m_relogio;
    std::string m_consulta;      //!< the statement without its ORDER BY
    std::string m_base;          //!< what is read: m_consulta, maybe with its order's text
    std::string m_ordem_propria; //!< what followed its ORDER BY; empty: none
    fw::data::Params m_params;
    PrefixoPesquisa m_prefixo;
    std::string m_filtro_prefixo;  //!< the prefix's condition over TV_L; empty: none
    bool m_conta_sem_prefixo = false;  //!< the search's own condition counts along an index alone
    std::vector<fw::data::FieldDef> m_campos;  //!< the result's columns
    std::string m_campos_de;                   //!< the select list they were described for
    std::optional<std::pair<std::string, bool>> m_ordem;  //!< a title click's column and direction
    OrdemLista m_ordenacao;      //!< the list's order (Ordenada and PeloTexto)
    Leitura m_leitura = Leitura::Ordenada;
    bool m_ordena = false;           //!< read by the text, sorted (not along an index)
    bool m_lugar_incerto = false;    //!< the page just read is only near its place
    bool m_recontada = false;        //!< the page being read counted all the rows first
    bool m_indice_de_volta = false;  //!< the index read backwards too (the last pages)
    bool m_ordem_do_prefixo = false;  //!< ordered by the column the search's start asks
    std::vector<Marco> m_marcos;
    PaginaLida m_lido;                  //!< the last page read along the index
    std::optional<PaginaLida> m_vista;  //!< the page in view, read along the index
    int m_total = 0;
    std::vector<std::string> m_tabelas;  //!< TabelasDe the search
    uint64_t m_escritas = 0;             //!< the program's writes to them when counted
    std::chrono::steady_clock::time_point m_contada;
    //! What the database says of its relations: shared by the lists that
    //! read it for a while, else asked once in the list's life.
    struct Relacoes;
    std::shared_ptr<const Relacoes> RelacoesDoBanco();
    std::shared_ptr<const Relacoes> m_relacoes;
    int m_linhas = 20;
    bool m_aberta = false;
    std::map<std::string, std::string> m_planos;  //!< Plano's answers, by statement
};

//! Splits a SELECT at its closing ORDER BY (outside parentheses and quotes):
//! the statement before it, and the order after it (empty when none).
std::pair<std::string, std::string> SeparaOrdem(std::string_view sql);

}  // namespace tolv
