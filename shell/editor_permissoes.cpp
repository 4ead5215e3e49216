/*
 * Shows, edits and stores the menu rights of a user or profile through an in-memory list with one
 * record per menu option. ConstroiLista must come first: it copies the menu into plain items,
 * flattens them with OpcoesDoMenu and creates the list, and while the list is closed the other
 * methods change no ticks. MostraMarcas then copies stored rights into the list, clicks and the
 * two buttons change it, and GravaMarcas carries it over to the rows in dm.cdsUsuPerm. All of them
 * move the list's cursor, which the grid shares through its data source.
 */
#include "shell/editor_permissoes.h"

#include "common/dataset_helpers.h"
#include "common/text_helpers.h"
#include "core/classe_base.h"
#include "core/classes_usuario.h"
#include "core/consulta_runner.h"
#include "core/dm_principal.h"
#include "shell/lista_acoes.h"

namespace tolv {

using fw::data::ClientDataSet;
using fw::data::Value;
using namespace fw::web;

namespace {

// Drops each "&" and then trims the ends, so "&Cadastros " gives "Cadastros".
std::string SemE(std::string_view s) {
    std::string r;
    for (char c : s)
        if (c != '&') r += c;
    return Trim(r);
}

// Copies a menu item and its descendants into plain data, which lets OpcoesDoMenu work without
// live controls. Copying stops at level 3 because OpcoesDoMenu reads no deeper: top item 1, its
// items 2, their items 3. An item with no action keeps an empty acao and yields no option.
ItemMenu ItemDe(const MenuItem& item, const ListaAcoes& acoes, int nivel) {
    ItemMenu out;
    out.caption = item.Caption();
    if (const Acao* a = acoes.AcaoDoItem(&item)) out.acao = a->Name();
    if (nivel < 3)
        for (Component* c : item.Children())
            if (auto* sub = dynamic_cast<MenuItem*>(c)) out.itens.push_back(ItemDe(*sub, acoes, nivel + 1));
    return out;
}

// The fields that are set and cleared together. MANUTENCAO is left out because it describes the
// option and is not a right.
constexpr const char* kTicks[] = {"PERMISSAO", "INCLUIR", "ALTERAR", "EXCLUIR"};

}  // namespace

std::vector<OpcaoPermissao> OpcoesDoMenu(const std::vector<ItemMenu>& topo,
                                         const std::function<int(std::string_view)>& tag) {
    std::vector<OpcaoPermissao> out;
    // Joins the raw captions and cleans the result once: "&Cadastros" and "&Pacientes" give
    // "Cadastros - Pacientes".
    auto junta = [](std::initializer_list<const ItemMenu*> caminho) {
        std::string s;
        for (const ItemMenu* i : caminho) s += (s.empty() ? "" : " - ") + i->caption;
        return SemE(s);
    };
    for (const ItemMenu& t : topo)
        for (const ItemMenu& s : t.itens) {
            // An item with children stands only for its children, even if it runs an action
            // itself. A top item without items yields no option.
            if (!s.itens.empty()) {
                for (const ItemMenu& i : s.itens)
                    if (!i.acao.empty()) out.push_back({SemE(t.caption), junta({&t, &s, &i}), i.acao, tag(i.acao) == 0});
            } else if (!s.acao.empty()) {
                out.push_back({SemE(t.caption), junta({&t, &s}), s.acao, tag(s.acao) == 0});
            }
        }
    return out;
}

// The data source takes the list's pointer, so m_lista has to stay declared before m_ds: members
// are built in declaration order and destroyed in reverse.
TEditorPermissoes::TEditorPermissoes(Component& pagina)
    : m_lista(std::make_unique<ClientDataSet>("cdsLisAcao")),
      m_ds(std::make_unique<fw::data::DataSource>(m_lista.get())) {
    dbgPermissoes = pagina.Add<DBGrid>();
    dbgPermissoes->SetName("dbgPermissoes");
    dbgPermissoes->SetTag(9);
    // The grid itself edits nothing; ticks change through dbgPermissoesCellClick, which keeps the
    // four fields consistent.
    dbgPermissoes->SetReadOnly(true);
    dbgPermissoes->SetLoadMask("Carregando dados ...");
    // Every option at once, ticked in place: the grid scrolls (its rows are
    // reached with the keys through the grid itself).
    dbgPermissoes->SetPageSize(0);
    // The grid fills the page above its two buttons, which keep to the page's bottom.
    const int largura = pagina.Width() > 0 ? pagina.Width() : 564;
    const int altura = pagina.Height() > 0 ? pagina.Height() : 224;
    // At the fallback height of 224 the grid is 182 high and ends at 186; the buttons run from 192
    // to 218, leaving 6 free on either side.
    dbgPermissoes->SetBounds(4, 4, largura - 8, altura - 42);
    dbgPermissoes->SetAnchors(akLeft | akTop | akRight | akBottom);
    auto tick = [](const char* campo, const char* titulo) {
        GridColumn c{campo, titulo, 60, "center"};
        c.tick = true;
        c.read_only = true;
        c.sortable = false;
        return c;
    };
    GridColumn acao{"ACAO", "Menu", 0};
    acao.read_only = true;
    acao.wrap = true;  // a deep option's path is long: shown whole
    acao.sortable = false;
    // The rights to insert, change and delete are shown for maintenance screens only.
    auto direito = [&](const char* campo, const char* titulo) {
        GridColumn c = tick(campo, titulo);
        c.tick_blank_when_empty = true;
        return c;
    };
    dbgPermissoes->SetColumns({tick("PERMISSAO", " ..."), acao, direito("INCLUIR", "Incluir"),
                               direito("ALTERAR", "Alterar"), direito("EXCLUIR", "Excluir")});
    // An empty optional leaves the cell to its field, while an empty string blanks the tick
    // through tick_blank_when_empty. Only the display changes: the record behind a blank cell
    // still holds its "S" or "N".
    dbgPermissoes->OnCellText = [](const ClientDataSet& lista, int registro,
                                   const std::string& campo) -> std::optional<std::string> {
        if (campo != "INCLUIR" && campo != "ALTERAR" && campo != "EXCLUIR") return std::nullopt;
        if (DBGrid::RecordValue(lista, registro, "MANUTENCAO").AsString() == "S") return std::nullopt;
        return std::string();
    };
    dbgPermissoes->SetDataSource(m_ds.get());
    dbgPermissoes->OnCellClick.Connect([this](int linha, const std::string& coluna) { dbgPermissoesCellClick(linha, coluna); });
    btnTodasAcoes = pagina.Add<Button>("Todas");
    btnTodasAcoes->SetName("btnTodasAcoes");
    btnTodasAcoes->SetTag(55);
    btnTodasAcoes->SetBounds(4, altura - 32, 80, 26);
    btnTodasAcoes->SetAnchors(akLeft | akBottom);
    btnTodasAcoes->OnClick.Connect([this] { btnTodasAcoesClick(); });
    btnNenhumaAcao = pagina.Add<Button>("Nenhuma");
    btnNenhumaAcao->SetName("btnNenhumaAcao");
    btnNenhumaAcao->SetTag(55);
    btnNenhumaAcao->SetBounds(88, altura - 32, 80, 26);
    btnNenhumaAcao->SetAnchors(akLeft | akBottom);
    btnNenhumaAcao->OnClick.Connect([this] { btnNenhumaAcaoClick(); });
}

// The page made the grid and this class does not delete it, so the grid must let go of m_ds before
// the members are destroyed.
TEditorPermissoes::~TEditorPermissoes() { dbgPermissoes->SetDataSource(nullptr); }

void TEditorPermissoes::ConstroiLista(MenuBar& Menu, const ListaAcoes& Acoes) {
    std::vector<ItemMenu> topo;
    for (Component* c : Menu.Children())
        if (auto* item = dynamic_cast<MenuItem*>(c)) topo.push_back(ItemDe(*item, Acoes, 1));
    // An action that the list does not know gets Tag 0 and so counts as a maintenance screen.
    const auto opcoes = OpcoesDoMenu(topo, [&](std::string_view nome) {
        const Acao* a = Acoes.Procura(nome);
        return a ? a->Tag() : 0;
    });
    ClientDataSet& l = *m_lista;
    l.Close();
    // The old index is cleared before the fields are redefined and set again once the records are
    // in.
    l.SetIndexFieldNames("");
    std::vector<fw::data::FieldDef> defs;
    defs.push_back({.name = "CODIGO", .type = fw::data::FieldType::Integer});
    for (const char* c : {"PERMISSAO", "INCLUIR", "ALTERAR", "EXCLUIR", "MANUTENCAO"})
        defs.push_back({.name = c, .type = fw::data::FieldType::String, .size = 1});
    // Captions are joined into a path that may run past 80 characters; the
    // list is never stored, so it keeps the whole text.
    for (const char* c : {"ACAO", "MENU"}) defs.push_back({.name = c, .type = fw::data::FieldType::String, .size = 400});
    defs.push_back({.name = "ACTION", .type = fw::data::FieldType::String, .size = 80});
    l.SetFieldDefs(std::move(defs));
    l.CreateDataSet();
    // Numbers the options from 1 in menu order; the index on CODIGO set below keeps that order,
    // which puts neighbouring menu options side by side for MostraMarcas.
    int codigo = 0;
    for (const OpcaoPermissao& o : opcoes) {
        l.Append();
        l.FieldByName("CODIGO").SetValue(Value(int64_t{++codigo}));
        for (const char* t : kTicks) l.FieldByName(t).SetAsString("N");
        l.FieldByName("MENU").SetAsString(o.menu);
        l.FieldByName("ACAO").SetAsString(o.acao);
        l.FieldByName("ACTION").SetAsString(o.action);
        l.FieldByName("MANUTENCAO").SetAsString(o.manutencao ? "S" : "N");
        l.Post();
    }
    l.SetIndexFieldNames("CODIGO");
    l.First();
}

void TEditorPermissoes::MostraMarcas(Tdm& dm, int codigo, std::string_view modulo) {
    ClientDataSet& l = *m_lista;
    if (!l.Active()) return;
    // Unticks everything first, since otherwise the marks of the user or profile shown before
    // would remain wherever the new one has no row.
    for (l.First(); !l.Eof(); l.Next()) {
        l.Edit();
        for (const char* t : kTicks) l.FieldByName(t).SetAsString("N");
        l.Post();
    }
    fw::data::Params p;
    p.Set("CODIGO", Value(int64_t{codigo}));
    p.Set("MODULO", Value(std::string(modulo)));
    Consulta(*dm.cdsGet_Values, Classe<TPermissao>().Get_SQL(TipoBanco, 3), std::move(p), [&](ClientDataSet& rows) {
        for (rows.First(); !rows.Eof(); rows.Next()) {
            const std::string opcao = MaiusculasAcao(rows.FieldByName("OPCAO").AsString());
            // Consecutive options of the same action are ticked together.
            bool achou = false;
            // Searches from the top for each stored row, because the previous search left the
            // cursor elsewhere. A stored row that matches no option changes nothing here.
            for (l.First(); !l.Eof(); l.Next()) {
                const bool mesma = MaiusculasAcao(l.FieldByName("ACTION").AsString()) == opcao;
                if (!mesma && achou) break;
                if (!mesma) continue;
                achou = true;
                l.Edit();
                l.FieldByName("PERMISSAO").SetAsString("S");
                l.FieldByName("INCLUIR").SetAsString(rows.FieldByName("INC").AsString());
                l.FieldByName("ALTERAR").SetAsString(rows.FieldByName("ALT").AsString());
                l.FieldByName("EXCLUIR").SetAsString(rows.FieldByName("EXC").AsString());
                l.Post();
            }
        }
    });
    l.First();
}

void TEditorPermissoes::MarcaTodas(bool marca) {
    ClientDataSet& l = *m_lista;
    if (!l.Active()) return;
    for (l.First(); !l.Eof(); l.Next()) {
        l.Edit();
        // Sets the three rights of non-maintenance options too, although their cells look blank;
        // GravaMarcas stores those values as well.
        for (const char* t : kTicks) l.FieldByName(t).SetAsString(marca ? "S" : "N");
        l.Post();
    }
    l.First();
}

void TEditorPermissoes::dbgPermissoesCellClick(int, const std::string& Coluna) {
    // The row argument is ignored: the click acts on the list's current record.
    ClientDataSet& l = *m_lista;
    if (!l.Active() || l.IsEmpty()) return;
    const bool concedida = l.FieldByName("PERMISSAO").AsString() == "S";
    if (Coluna == "PERMISSAO") {
        EditaDataSet(l);
        // Granting or withdrawing an option moves all four ticks together. With INCLUIR alone off,
        // one click clears everything and a second sets everything, so the earlier mix is not
        // restored.
        for (const char* t : kTicks) l.FieldByName(t).SetAsString(concedida ? "N" : "S");
        l.Post();
    } else if (Coluna == "INCLUIR" || Coluna == "ALTERAR" || Coluna == "EXCLUIR") {
        // Only a granted option takes its three rights.
        if (!concedida) return;
        EditaDataSet(l);
        fw::data::Field& f = l.FieldByName(Coluna);
        // Any value other than "S", an empty one included, counts as off and becomes "S".
        f.SetAsString(f.AsString() == "S" ? "N" : "S");
        l.Post();
    }
}

bool TEditorPermissoes::Concede(std::string_view action) const {
    ClientDataSet& l = *m_lista;
    if (!l.Active()) return false;
    const std::string alvo = MaiusculasAcao(action);
    // The search moves the cursor the grid is showing, so the position is kept and restored
    // although the method is const.
    const int posicao = l.RecNo();
    bool concede = false;
    for (l.First(); !l.Eof(); l.Next())
        if (MaiusculasAcao(l.FieldByName("ACTION").AsString()) == alvo)
            concede = l.FieldByName("PERMISSAO").AsString() == "S";  // the last option of the action decides
    if (posicao > 0) l.SetRecNo(posicao);
    return concede;
}

// Merges the ticks into the stored rows option by option: ticked and found edits, ticked and
// missing appends, unticked and found deletes, unticked and missing does nothing. When two options
// share an action, the later one wins, as in Concede: "S" then "N" appends a row and deletes it
// again.
void TEditorPermissoes::GravaMarcas(Tdm& dm, int codigo, std::string_view modulo) {
    ClientDataSet& perm = *dm.cdsUsuPerm;
    fw::data::Params p;
    p.Set("CODIGO", Value(int64_t{codigo}));
    p.Set("MODULO", Value(std::string(modulo)));
    TUniClientDataSet& runner = *dm.cdsGet_Data;
    runner.Close();
    runner.SetCommandText(Classe<TPermissao>().Get_SQL(TipoBanco, 4));
    runner.Params() = std::move(p);
    // Runs before the check on the list, so cdsUsuPerm is loaded afresh even when there are no
    // ticks to write.
    runner.OpenSetDataTo(perm);
    ClientDataSet& l = *m_lista;
    if (!l.Active()) return;
    for (l.First(); !l.Eof(); l.Next()) {
        const std::string action = l.FieldByName("ACTION").AsString();
        const std::string upper = MaiusculasAcao(action);
        bool achou = false;
        // Leaving the loop at the match keeps the cursor on that row, and the Edit or Delete below
        // acts on it.
        for (perm.First(); !perm.Eof(); perm.Next())
            if (MaiusculasAcao(perm.FieldByName("OPCAO").AsString()) == upper) {
                achou = true;
                break;
            }
        if (l.FieldByName("PERMISSAO").AsString() == "S") {
            if (achou) perm.Edit();
            else perm.Append();
            perm.FieldByName("CODIGO").SetValue(Value(int64_t{codigo}));
            perm.FieldByName("OPCAO").SetAsString(action);
            // FindField lets the result lack this column, where the other fields are required.
            if (fw::data::Field* f = perm.FindField("OPCAO_UPPER")) f->SetAsString(upper);
            // Also written on an edited row, so one loaded without a module takes this one.
            perm.FieldByName("MODULO").SetAsString(std::string(modulo));
            perm.FieldByName("INC").SetAsString(l.FieldByName("INCLUIR").AsString());
            perm.FieldByName("ALT").SetAsString(l.FieldByName("ALTERAR").AsString());
            perm.FieldByName("EXC").SetAsString(l.FieldByName("EXCLUIR").AsString());
            perm.Post();
        } else if (achou) {
            perm.Delete();
        }
    }
    l.First();
}

}  // namespace tolv
