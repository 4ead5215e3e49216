/*
 * Keeps a list of units in memory whose PERMISSAO column, "S" or "N", is the tick the grid shows,
 * and compares it with one user's stored rows. ConstroiLista has to open the list first, since the
 * tick methods change nothing while it is closed. MostraMarcas then sets the ticks of a user, and
 * the cell click and the two buttons change them in memory only. GravaMarcas reads the stored rows
 * afresh and leaves the difference, as appended and deleted rows, in dm.cdsUsuUnid.
 */
#include "shell/unidades_usuario.h"

#include "common/dataset_helpers.h"
#include "core/classe_base.h"
#include "core/classes_usuario.h"
#include "core/dm_principal.h"

namespace tolv {

using fw::data::ClientDataSet;
using fw::data::Value;
using namespace fw::web;

namespace {

// Borrows the data module's shared cdsGet_Data: its previous result is closed and its text and
// parameters are replaced, so no caller may still be reading from it. The rows are handed on to
// `destino`.
void Executa(Tdm& dm, const std::string& sql, fw::data::Params p, ClientDataSet& destino) {
    TUniClientDataSet& runner = *dm.cdsGet_Data;
    runner.Close();
    runner.SetCommandText(sql);
    runner.Params() = std::move(p);
    runner.OpenSetDataTo(destino);
}

}  // namespace

// m_ds takes the raw pointer of m_lista, so m_lista must stay declared before it. The handlers
// capture `this`, which ties them to this object's address and lifetime.
TUnidadesUsuario::TUnidadesUsuario(Component& pagina)
    : m_lista(std::make_unique<ClientDataSet>("cdsLisUnid")), m_ds(std::make_unique<fw::data::DataSource>(m_lista.get())) {
    dbgUnidades = pagina.Add<DBGrid>();
    dbgUnidades->SetName("dbgUnidades");
    dbgUnidades->SetTag(9);
    dbgUnidades->SetReadOnly(true);
    dbgUnidades->SetLoadMask("Carregando dados ...");
    dbgUnidades->SetPageSize(6);  // paged, so its rows never become a region reached only by scrolling
    dbgUnidades->SetBounds(4, 4, 560, 200);
    dbgUnidades->SetAnchors(akLeft | akTop | akRight | akBottom);
    // Read-only for the grid's own editor: the tick changes through dbgUnidadesCellClick, which
    // writes the value itself.
    GridColumn tick{"PERMISSAO", " ...", 40, "center"};
    tick.tick = true;
    tick.read_only = true;
    tick.sortable = false;
    GridColumn unidade{"CD_UNIDADE", "Unidade", 70};
    unidade.read_only = true;
    GridColumn nome{"NOMEFANTASIA", "Nome", 0};
    nome.read_only = true;
    dbgUnidades->SetColumns({tick, unidade, nome});
    dbgUnidades->SetDataSource(m_ds.get());
    dbgUnidades->OnCellClick.Connect([this](int linha, const std::string& coluna) { dbgUnidadesCellClick(linha, coluna); });
    btnTodasUnidades = pagina.Add<Button>("Todas");
    btnTodasUnidades->SetName("btnTodasUnidades");
    btnTodasUnidades->SetTag(55);
    btnTodasUnidades->SetBounds(4, 208, 80, 26);
    btnTodasUnidades->SetAnchors(akLeft | akBottom);
    btnTodasUnidades->OnClick.Connect([this] { MarcaTodas(true); });
    btnNenhumaUnidade = pagina.Add<Button>("Nenhuma");
    btnNenhumaUnidade->SetName("btnNenhumaUnidade");
    btnNenhumaUnidade->SetTag(55);
    btnNenhumaUnidade->SetBounds(88, 208, 80, 26);
    btnNenhumaUnidade->SetAnchors(akLeft | akBottom);
    btnNenhumaUnidade->OnClick.Connect([this] { MarcaTodas(false); });
}

// The grid was added to the page, not owned here, so it must let go of m_ds before that is
// destroyed. The page must therefore still hold the grid at this point.
TUnidadesUsuario::~TUnidadesUsuario() { dbgUnidades->SetDataSource(nullptr); }

void TUnidadesUsuario::ConstroiLista(Tdm& dm) {
    Executa(dm, Classe<TUsuario_Unidade>().Get_SQL(TipoBanco, 3), {}, *m_lista);
    m_lista->SetIndexFieldNames("CD_UNIDADE");
    m_lista->First();
}

// Clears every tick before setting the user's, so nothing remains of the user shown before. With
// stored units 2 and 9 and a list without 9, only 2 is ticked; Locate fails for 9 and it is passed
// over.
void TUnidadesUsuario::MostraMarcas(Tdm& dm, int codigo) {
    ClientDataSet& l = *m_lista;
    if (!l.Active()) return;
    for (l.First(); !l.Eof(); l.Next()) {
        l.Edit();
        l.FieldByName("PERMISSAO").SetAsString("N");
        l.Post();
    }
    ClientDataSet guardadas("cdsUnidadesGuardadas");
    fw::data::Params p;
    p.Set("CODIGO", Value(int64_t{codigo}));
    Executa(dm, Classe<TUsuario_Unidade>().Get_SQL(TipoBanco, 2), std::move(p), guardadas);
    for (guardadas.First(); !guardadas.Eof(); guardadas.Next())
        if (l.Locate("CD_UNIDADE", guardadas.FieldByName("CD_UNIDADE").Value())) {
            l.Edit();
            l.FieldByName("PERMISSAO").SetAsString("S");
            l.Post();
        }
    l.First();
}

void TUnidadesUsuario::MarcaTodas(bool marca) {
    ClientDataSet& l = *m_lista;
    if (!l.Active()) return;
    for (l.First(); !l.Eof(); l.Next()) {
        l.Edit();
        l.FieldByName("PERMISSAO").SetAsString(marca ? "S" : "N");
        l.Post();
    }
    l.First();
}

// The row number is ignored: the toggle acts on the list's current record. Whatever is not "S", an
// empty value included, becomes "S".
void TUnidadesUsuario::dbgUnidadesCellClick(int, const std::string& Coluna) {
    ClientDataSet& l = *m_lista;
    if (Coluna != "PERMISSAO" || !l.Active() || l.IsEmpty()) return;
    EditaDataSet(l);
    fw::data::Field& f = l.FieldByName("PERMISSAO");
    f.SetAsString(f.AsString() == "S" ? "N" : "S");
    l.Post();
}

// Refills dm.cdsUsuUnid before testing the list, so with a closed list it holds the user's rows
// unchanged. Example: rows 1, 2 and 7 are stored and the list has 1 and 3 ticked, 2 unticked and
// no 7. Then 1 is kept, 2 deleted, 3 appended, and 7 is never visited.
void TUnidadesUsuario::GravaMarcas(Tdm& dm, int codigo) {
    ClientDataSet& unid = *dm.cdsUsuUnid;
    fw::data::Params p;
    p.Set("CODIGO", Value(int64_t{codigo}));
    Executa(dm, Classe<TUsuario_Unidade>().Get_SQL(TipoBanco, 2), std::move(p), unid);
    ClientDataSet& l = *m_lista;
    if (!l.Active()) return;
    for (l.First(); !l.Eof(); l.Next()) {
        const Value unidade = l.FieldByName("CD_UNIDADE").Value();
        // Besides answering, Locate places `unid` on the row found, which is the one Delete
        // removes below.
        const bool achou = unid.Locate("CD_UNIDADE", unidade);
        if (l.FieldByName("PERMISSAO").AsString() == "S") {
            if (achou) continue;  // the stored row already says so
            unid.Append();
            unid.FieldByName("CODIGO").SetValue(Value(int64_t{codigo}));
            unid.FieldByName("CD_UNIDADE").SetValue(unidade);
            unid.Post();
        } else if (achou) {
            unid.Delete();
        }
    }
    l.First();
}

}  // namespace tolv
