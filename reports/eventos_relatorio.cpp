/*
 * Copies a report's code hooks into a store and puts them back after its layout has been replaced.
 * Salvar empties the store, walks the components and then the bands, and keeps each hook in a
 * vector with a dataset row that points at it by index. Restaurar walks the new layout, sets the
 * hooks whose rows match and empties the store. The report must have the same name in both calls,
 * since band rows are filtered by it. BandasRelatorio gives both passes the same way of numbering
 * bands.
 */
#include "reports/eventos_relatorio.h"

#include <algorithm>

#include "framework/util/text.h"

namespace tolv {

namespace rep = fw::report;
using fw::data::FieldType;
using fw::data::Value;
using K = rep::ComponentKind;

namespace {

constexpr std::string_view kOnGetText = "OnGetText";
constexpr std::string_view kOnCalc = "OnCalc";
constexpr std::string_view kOnGetPicture = "OnGetPicture";
constexpr std::string_view kOnBandPrint = "OnBandPrint";

// Event names are stored in upper case while the constants are in mixed case, so the restore has
// to compare without regard to case.
bool Igual(std::string_view a, std::string_view b) { return fw::util::AsciiUpper(a) == fw::util::AsciiUpper(b); }

bool Aceita(const ClasseEventos& c, K k) { return std::find(c.classes.begin(), c.classes.end(), k) != c.classes.end(); }

void Tabela(fw::data::ClientDataSet& cds, std::vector<fw::data::FieldDef> campos, std::string indice) {
    cds.Close();
    // Limpa runs this again and again on the same datasets, so the old field definitions are
    // dropped before the new ones are added.
    cds.ClearFieldDefs();
    for (auto& c : campos) cds.AddFieldDef(std::move(c));
    cds.CreateDataSet();
    cds.SetIndexFieldNames(std::move(indice));
}

}  // namespace

// Variable stands in the first two rows, so Salvar can keep both a text hook and a calc hook for
// it. An event name added here also needs a branch in Salvar and in Restaurar, which pass over
// names they don't know.
const std::vector<ClasseEventos>& TabelaEventos() {
    static const std::vector<ClasseEventos> tabela = {
        {{K::Label, K::Memo, K::DBText, K::DBMemo, K::SystemVariable, K::DBCalc, K::Variable}, {kOnGetText}},
        {{K::Variable}, {kOnCalc}},
        {{K::Image, K::DBImage}, {kOnGetPicture}},
    };
    return tabela;
}

const std::vector<std::string_view>& EventosBanda() {
    static const std::vector<std::string_view> eventos = {kOnBandPrint};
    return eventos;
}

// With bands Header, Detail, Footer and groups G1, G2 the order is Header, G1 header, G2 header,
// Detail, G2 footer, G1 footer, Footer. The pointers lead into the layout, so they must not be
// kept past a change to its lists.
std::vector<rep::Band*> BandasRelatorio(rep::Layout& layout) {
    std::vector<rep::Band*> out;
    bool grupos = false;
    auto cabecalhos = [&] {
        for (rep::Group& g : layout.groups) out.push_back(&g.header);
    };
    auto rodapes = [&] {
        for (auto it = layout.groups.rbegin(); it != layout.groups.rend(); ++it) out.push_back(&it->footer);
        grupos = true;
    };
    for (rep::Band& b : layout.bands) {
        if (b.kind == rep::BandKind::Detail) {
            cabecalhos();
            out.push_back(&b);
            rodapes();
        } else {
            out.push_back(&b);
        }
    }
    // Without a detail band the groups still get positions, after the other bands, so their hooks
    // are saved as well.
    if (!grupos) {
        cabecalhos();
        rodapes();
    }
    return out;
}

// The datasets have no fields until Limpa defines them, and the first AppendRecord needs those
// fields.
TEventosRelatorio::TEventosRelatorio() { Limpa(); }

void TEventosRelatorio::Limpa() {
    Tabela(CdsListEvent,
           {{.name = "NAMECOMPONENT", .type = FieldType::String, .size = 100},
            {.name = "NAMEEVENT", .type = FieldType::String, .size = 100},
            {.name = "EVENTINDEX", .type = FieldType::Integer}},
           "NAMECOMPONENT");
    Tabela(CdsListBand,
           {{.name = "NAMEREPORT", .type = FieldType::String, .size = 100},
            {.name = "NAMEEVENT", .type = FieldType::String, .size = 100},
            {.name = "BANDINDEX", .type = FieldType::Integer},
            {.name = "EVENTINDEX", .type = FieldType::Integer}},
           "NAMEREPORT");
    FEventList.clear();
    FBandList.clear();
    // The counters restart together with the vectors, because an EVENTINDEX must equal the
    // position of its hook in the vector.
    IndexLists = 0;
    IndexBand = 0;
}

void TEventosRelatorio::SalvarEventoComponente(const std::string& nome, std::string_view evento, Gancho gancho) {
    FEventList.push_back(std::move(gancho));
    // The hook just pushed sits at position IndexLists, so the row is written before the counter
    // moves on.
    CdsListEvent.AppendRecord({Value(nome), Value(fw::util::AsciiUpper(evento)), Value(int64_t(IndexLists))});
    ++IndexLists;
}

void TEventosRelatorio::SalvarEventoBanda(const std::string& relatorio, int posicao, std::string_view evento,
                                          Gancho gancho) {
    FBandList.push_back(std::move(gancho));
    CdsListBand.AppendRecord({Value(relatorio), Value(fw::util::AsciiUpper(evento)), Value(int64_t(posicao)),
                              Value(int64_t(IndexBand))});
    ++IndexBand;
}

void TEventosRelatorio::Salvar(rep::Report& RELATORIO, bool Limpar) {
    Limpa();
    rep::Hooks& h = RELATORIO.GetHooks();
    for (const rep::Component* c : RELATORIO.GetLayout().AllComponents()) {
        for (const ClasseEventos& classe : TabelaEventos()) {
            if (!Aceita(classe, c->kind)) continue;
            for (std::string_view evento : classe.eventos) {
                if (evento == kOnGetText) {
                    if (const rep::TextHook* g = h.Text(c->name)) {
                        // Naming the type picks the variant alternative that matches the hook
                        // exactly. The store gets a copy, which survives the clearing of the
                        // original on the next line.
                        SalvarEventoComponente(c->name, evento, Gancho(std::in_place_type<std::decay_t<decltype(*g)>>, *g));
                        if (Limpar) h.OnGetText(c->name, {});
                    }
                } else if (evento == kOnCalc) {
                    if (const rep::CalcHook* g = h.Calc(c->name)) {
                        SalvarEventoComponente(c->name, evento, Gancho(std::in_place_type<std::decay_t<decltype(*g)>>, *g));
                        if (Limpar) h.OnCalc(c->name, {});
                    }
                } else if (evento == kOnGetPicture) {
                    if (const rep::PictureHook* g = h.Picture(c->name)) {
                        SalvarEventoComponente(c->name, evento, Gancho(std::in_place_type<std::decay_t<decltype(*g)>>, *g));
                        if (Limpar) h.OnGetPicture(c->name, {});
                    }
                }
            }
        }
    }
    // Every band gets its rows, set or not: the restore clears what was empty.
    const std::vector<rep::Band*> bandas = BandasRelatorio(RELATORIO.GetLayout());
    for (size_t i = 0; i < bandas.size(); ++i) {
        for (std::string_view evento : EventosBanda()) {
            const rep::BandHook* g = h.Band(bandas[i]->name);
            SalvarEventoBanda(RELATORIO.Name(), static_cast<int>(i), evento, g ? *g : rep::BandHook{});
            if (Limpar) h.OnBandPrint(bandas[i]->name, {});
        }
    }
}

void TEventosRelatorio::Restaurar(rep::Report& RELATORIO) {
    rep::Hooks& h = RELATORIO.GetHooks();
    for (const rep::Component* c : RELATORIO.GetLayout().AllComponents()) {
        for (CdsListEvent.First(); !CdsListEvent.Eof(); CdsListEvent.Next()) {
            // A component without a matching row keeps the hook it has now; unlike bands,
            // components get no row for an empty hook.
            if (CdsListEvent.FieldByName("NAMECOMPONENT").AsString() != c->name) continue;
            const std::string evento = CdsListEvent.FieldByName("NAMEEVENT").AsString();
            const auto indice = static_cast<size_t>(CdsListEvent.FieldByName("EVENTINDEX").AsInteger());
            if (indice >= FEventList.size()) continue;
            const Gancho& g = FEventList[indice];
            for (const ClasseEventos& classe : TabelaEventos()) {
                // The kind is checked again because the new layout may use the same name for
                // another kind: a text hook saved from a Label is dropped when that name is now an
                // Image.
                if (!Aceita(classe, c->kind)) continue;
                for (std::string_view e : classe.eventos) {
                    if (!Igual(e, evento)) continue;
                    // std::get throws on the wrong alternative, so the event name in a row must
                    // always go with the hook type Salvar stored under it.
                    if (e == kOnGetText) h.OnGetText(c->name, std::get<rep::TextHook>(g));
                    else if (e == kOnCalc) h.OnCalc(c->name, std::get<rep::CalcHook>(g));
                    else if (e == kOnGetPicture) h.OnGetPicture(c->name, std::get<rep::TextHook>(g));
                }
            }
        }
    }
    const std::vector<rep::Band*> bandas = BandasRelatorio(RELATORIO.GetLayout());
    for (CdsListBand.First(); !CdsListBand.Eof(); CdsListBand.Next()) {
        if (CdsListBand.FieldByName("NAMEREPORT").AsString() != RELATORIO.Name()) continue;
        const auto posicao = static_cast<size_t>(CdsListBand.FieldByName("BANDINDEX").AsInteger());
        const auto indice = static_cast<size_t>(CdsListBand.FieldByName("EVENTINDEX").AsInteger());
        // A hook saved at position 2 goes to the third band of the new layout, whatever its name.
        // When the new layout has fewer bands, the positions beyond its end are skipped.
        if (posicao >= bandas.size() || indice >= FBandList.size()) continue;
        if (Igual(CdsListBand.FieldByName("NAMEEVENT").AsString(), kOnBandPrint))
            h.OnBandPrint(bandas[posicao]->name, std::get<rep::BandHook>(FBandList[indice]));
    }
    // Emptied so that a second call cannot apply the same hooks to another report.
    Limpa();
}

}  // namespace tolv
