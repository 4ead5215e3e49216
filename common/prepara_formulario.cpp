/*
 * Switches a form's controls between browsing and editing, prepares a form for use, and helps with
 * grids, progress displays, error markers and dataset positions. DesabilitaEdicao and
 * HabilitaEdicao walk the same component tree and choose each control's state from its kind and
 * its Tag. PreparaFormulario sets keys, permissions, button layout and control defaults in one
 * pass. Error markers and the progress total are kept per session, while the permission hook is
 * shared by the whole process and must be installed before the forms it should act on are
 * prepared.
 */
#include "common/prepara_formulario.h"

#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <set>

#include "common/text_helpers.h"
#include "common/trata_erro.h"
#include "framework/util/text.h"
#include "framework/web/controls.h"

namespace tolv {

using namespace fw::web;

namespace {

// The control kinds the states know, most derived first.
// A plain number edit and radio group are in neither state's table (their
// data-bound twins are).
enum class Classe {
    Outro, BitBtn, Imagem, DBGrid,
    DBEdit, DBMemo, DBNumberEdit, DBComboBox, DBLookupComboBox, DBDateTimePicker, DBCheckBox, DBRadioGroup,
    Edit, Memo, ComboBox, CheckBox, DateTimePicker
};

// The first match wins, so a data-bound kind has to be tested before the plain kind it may derive
// from. A kind not tested here gives Outro, which both states leave alone.
Classe ClasseDe(Component* c) {
    if (dynamic_cast<Button*>(c)) return Classe::BitBtn;
    if (dynamic_cast<Image*>(c)) return Classe::Imagem;
    if (dynamic_cast<DBGrid*>(c)) return Classe::DBGrid;
    if (dynamic_cast<DBEdit*>(c)) return Classe::DBEdit;
    if (dynamic_cast<DBMemo*>(c)) return Classe::DBMemo;
    if (dynamic_cast<DBNumberEdit*>(c)) return Classe::DBNumberEdit;
    if (dynamic_cast<DBComboBox*>(c)) return Classe::DBComboBox;
    if (dynamic_cast<DBLookupComboBox*>(c)) return Classe::DBLookupComboBox;
    if (dynamic_cast<DBDateTimePicker*>(c)) return Classe::DBDateTimePicker;
    if (dynamic_cast<DBCheckBox*>(c)) return Classe::DBCheckBox;
    if (dynamic_cast<DBRadioGroup*>(c)) return Classe::DBRadioGroup;
    if (dynamic_cast<DateTimePicker*>(c)) return Classe::DateTimePicker;
    if (dynamic_cast<ComboBox*>(c)) return Classe::ComboBox;
    if (dynamic_cast<Memo*>(c)) return Classe::Memo;
    if (dynamic_cast<Edit*>(c)) return Classe::Edit;
    if (dynamic_cast<CheckBox*>(c)) return Classe::CheckBox;
    return Classe::Outro;
}

//! Every component of the root in order (a hosted form is not part of it).
void ParaCada(Component& raiz, const std::function<void(Component&)>& fn) {
    // Walks a copy of the child list, so `fn` may add or remove siblings without upsetting the
    // loop. Skipping a hosted form skips everything inside it too.
    for (Component* c : std::vector<Component*>(raiz.Children())) {
        if (dynamic_cast<Form*>(c)) continue;
        fn(*c);
        ParaCada(*c, fn);
    }
}

std::string Minusculas(std::string_view s) {
    std::string out(s);
    // Only A to Z change; accented letters keep their bytes, which is enough for component names.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

//! Fields whose error marker is shown in the browser, by component number.
struct MarcadoresErro {
    std::set<uint32_t> marcados;
};

//! The session's remembered total of the progress mask.
struct TotalProgresso {
    int total = 0;
};

void LimpaMarcador(Component& c) { MarcaErroCampo(c, ""); }

void Editavel(Component& c) {
    c.SetEnabled(true);
    c.SetReadOnly(false);
}

void SoLeitura(Component& c) {
    c.SetEnabled(true);
    c.SetReadOnly(true);
}

// Small square buttons count as silver by size alone: 26 wide by 24 high qualifies, 24 wide by 26
// high does not. Tags 55 and 88 qualify at any size.
bool Prateado(const Button& b) {
    const int h = b.Height(), w = b.Width();
    return b.Tag() == 55 || b.Tag() == 88 || (h == 24 && w == 26) || (h == 24 && w == 24) || (h == 26 && w == 26);
}

//! Effective tab order: the one set, else the place among the siblings.
int OrdemTab(const Component& c) {
    if (c.TabOrder() >= 0) return c.TabOrder();
    const Component* p = c.Parent();
    if (!p) return 0;
    // Counts siblings of every kind, not just buttons: a button without a tab order placed after
    // two labels gets 2.
    int i = 0;
    for (const Component* s : p->Children()) {
        if (s == &c) return i;
        ++i;
    }
    return 0;
}

// Browsing state of one control. Most fields are disabled; Tag 1 keeps many of them enabled but
// read-only, and leaves check boxes, radio groups, DBComboBox and buttons as they were. Lookup
// combos and images are disabled whatever their Tag.
void EstadoNavegacao(Component& c) {
    const int tag = c.Tag();
    switch (ClasseDe(&c)) {
        case Classe::Imagem:
            c.SetEnabled(false);
            break;
        case Classe::DBLookupComboBox:
            LimpaMarcador(c);
            c.SetEnabled(false);
            break;
        case Classe::CheckBox:
        case Classe::DBCheckBox:
        case Classe::DBRadioGroup:
            if (tag != 1) c.SetEnabled(false);
            break;
        case Classe::DBComboBox:
            LimpaMarcador(c);
            if (tag != 1) c.SetEnabled(false);
            break;
        case Classe::DBMemo:
            LimpaMarcador(c);
            if (tag == 1)
                SoLeitura(c);
            else
                c.SetEnabled(false);
            break;
        case Classe::DBEdit:
            LimpaMarcador(c);
            if (tag == 1) {
                SoLeitura(c);
                c.SetColor(kCinza);
            } else {
                c.SetEnabled(false);
            }
            break;
        case Classe::DBNumberEdit:
        case Classe::DBDateTimePicker:
            if (tag == 1)
                SoLeitura(c);
            else
                c.SetEnabled(false);
            break;
        case Classe::DBGrid:
            c.SetEnabled(tag != 9);
            break;
        case Classe::Memo:
            LimpaMarcador(c);
            // Disabled first; for Tag 1 SoLeitura enables it again and the text stays, for the
            // others the text is cleared.
            c.SetEnabled(false);
            if (tag == 1)
                SoLeitura(c);
            else
                static_cast<Memo&>(c).SetText("", Fire::No);
            break;
        case Classe::Edit:
            LimpaMarcador(c);
            if (tag == 1) {
                SoLeitura(c);
                c.SetColor(kCinza);
            } else {
                c.SetEnabled(false);
            }
            // Undoes the disabling just above: Tags 3 and 99 mark edits the user may type in while
            // browsing. Tag 99 turns read-only in EstadoEdicao, Tag 3 stays editable in both
            // states.
            if (tag == 3 || tag == 99) Editavel(c);
            break;
        case Classe::ComboBox:
            LimpaMarcador(c);
            if (tag == 1)
                SoLeitura(c);
            else
                c.SetEnabled(false);
            if (tag == 3) Editavel(c);
            break;
        case Classe::DateTimePicker:
            if (tag == 1)
                SoLeitura(c);
            else
                c.SetEnabled(false);
            if (tag == 3) Editavel(c);
            break;
        case Classe::BitBtn:
            // Tag 1 is left to other code in both states. Tag 55 is enabled only while editing, 66
            // in neither state and 88 in both; for the rest the name decides, so btnSalvar is off
            // here and btnIncluir is on.
            if (tag == 1) break;
            if (tag == 55 || tag == 66)
                c.SetEnabled(false);
            else if (tag == 88)
                c.SetEnabled(true);
            else
                c.SetEnabled(!BotaoDeEdicao(c.Name()));
            break;
        case Classe::Outro:
            break;
    }
}

// Editing state of one control, the counterpart of EstadoNavegacao. A new control kind needs a
// case in both functions, or it keeps the state the other one gave it.
void EstadoEdicao(Component& c) {
    const int tag = c.Tag();
    switch (ClasseDe(&c)) {
        case Classe::Imagem:
        case Classe::DBRadioGroup:
            c.SetEnabled(true);
            break;
        case Classe::DBEdit:
            LimpaMarcador(c);
            if (tag == 1) {
                SoLeitura(c);
                c.SetColor(kCinza);
            } else {
                Editavel(c);
            }
            // Runs after Editavel, which clears the read-only flag. Tag 2 thus ends up read-only
            // like Tag 1, but without the gray.
            if (tag == 2) c.SetReadOnly(true);
            break;
        case Classe::DBNumberEdit:
            LimpaMarcador(c);
            c.SetEnabled(true);
            // Read-only is only ever set here, not cleared, so a number edit made read-only
            // elsewhere stays so.
            if (tag == 1 || tag == 2) c.SetReadOnly(true);
            break;
        case Classe::DBComboBox:
            LimpaMarcador(c);
            c.SetEnabled(true);
            if (tag == 1 || tag == 2) c.SetReadOnly(true);
            break;
        case Classe::DBLookupComboBox:
            LimpaMarcador(c);
            // A Tag 1 lookup is not touched, so it remains disabled after a browsing state.
            if (tag != 1) {
                c.SetEnabled(true);
                c.SetColor(kBranco);
            }
            break;
        case Classe::DBMemo:
        case Classe::DateTimePicker:
        case Classe::DBDateTimePicker:
            if (tag == 1) {
                SoLeitura(c);
            } else {
                c.SetEnabled(true);
                c.SetColor(kBranco);
            }
            break;
        case Classe::DBCheckBox:
        case Classe::CheckBox:
            if (tag != 1) c.SetEnabled(true);
            break;
        case Classe::DBGrid:
            // The reverse of browsing for most grids: an ordinary one is locked while a record is
            // edited. Tag 9 works only while editing, Tag 88 in both states.
            c.SetEnabled(tag == 9 || tag == 88);
            break;
        case Classe::Edit:
            LimpaMarcador(c);
            if (tag == 1) {
                SoLeitura(c);
                c.SetColor(kCinza);
            } else {
                Editavel(c);
            }
            if (tag == 2) c.SetReadOnly(true);
            // The opposite of its browsing state, where a Tag 99 edit can be typed in.
            if (tag == 99) {
                c.SetReadOnly(true);
                c.SetColor(kCinza);
            }
            break;
        case Classe::ComboBox:
            LimpaMarcador(c);
            c.SetEnabled(true);
            if (tag == 1 || tag == 2) c.SetReadOnly(true);
            break;
        case Classe::Memo:
            // Without Tag 1 a plain memo starts editing empty, as its old text is dropped here as
            // well.
            c.SetEnabled(true);
            if (tag == 1)
                c.SetReadOnly(true);
            else
                static_cast<Memo&>(c).SetText("", Fire::No);
            break;
        case Classe::BitBtn:
            // Mirror of the browsing rule: untagged editing buttons come on and the others go off.
            if (tag == 55 || tag == 88)
                c.SetEnabled(true);
            else if (tag == 66)
                c.SetEnabled(false);
            else if (tag != 1)
                c.SetEnabled(BotaoDeEdicao(c.Name()));
            break;
        case Classe::Outro:
            break;
    }
}

}  // namespace

// Tells the buttons that belong to editing from those that belong to browsing, ignoring ASCII
// case. Four names must match whole, the others only at the start: "btnBuscaCliente" matches,
// "btnSalvarTudo" does not.
bool BotaoDeEdicao(std::string_view nome) {
    const std::string n = Minusculas(nome);
    for (const char* igual : {"btnsalvar", "btncancelar", "btnok1", "btncancel1"})
        if (n == igual) return true;
    for (const char* prefixo : {"btnbusca", "btnselecionar", "btnlimpar", "btncarrega", "btnwebcam", "btnexcluirfoto"})
        if (n.starts_with(prefixo)) return true;
    return false;
}

void DesabilitaEdicao(Component& Form) { ParaCada(Form, EstadoNavegacao); }
void HabilitaEdicao(Component& Form) { ParaCada(Form, EstadoEdicao); }

// Lays the buttons beside btnincluir in one row, in tab order and at its height. Without that
// button or its parent nothing moves.
void OrganizaBotoes(Component& Form) {
    Component* incluir = Form.FindComponent("btnincluir");
    if (!incluir || !incluir->Parent()) return;
    const int topo = incluir->Top();
    std::array<std::string, 31> slots;
    for (Component* filho : incluir->Parent()->Children()) {
        if (!dynamic_cast<Button*>(filho)) continue;
        Component* c = Form.FindComponent(filho->Name());
        // Hidden buttons and those with Tag 99 take no slot, so they leave no gap in the row.
        if (!c || !c->Visible() || c->Tag() == 99) continue;
        const int ordem = OrdemTab(*filho);
        // The order is an index into the 31 slots, so values past 30 are left out. Two buttons
        // with the same order share a slot and the later sibling takes it.
        if (ordem < 0 || ordem > 30) continue;
        slots[size_t(ordem)] = filho->Name();
    }
    // Starts at 5 with a gap of 3: three buttons 80 wide land at 5, 88 and 171.
    int x = 5;
    for (const std::string& nome : slots) {
        if (nome.empty()) continue;
        auto* b = dynamic_cast<Button*>(Form.FindComponent(nome));
        if (!b) continue;
        b->SetLeft(x);
        b->SetTop(topo);
        x += b->Width() + 3;
    }
}

namespace {

// One pointer for all sessions, which may run on different threads, hence atomic. While it is null
// PreparaFormulario applies no permissions.
std::atomic<AplicadorPermissoes> g_permissoes{nullptr};

}  // namespace

void InstalaPermissaoBotoes(AplicadorPermissoes aplica) { g_permissoes.store(aplica); }

// Turns a theme text into a style class, a single colour or a gradient. Known names match in any
// case and blank text means GRADIENTVERDE; other text without a comma is passed on as a colour,
// and text with commas is read as an optional direction followed by colours.
fw::web::ProgressTheme TemaDaBarra(std::string_view Tema) {
    std::string tema(Tema);
    if (Trim(tema).empty()) tema = "GRADIENTVERDE";
    const std::string nome = fw::util::AsciiUpper(tema);
    fw::web::ProgressTheme t;
    if (nome == "CORTEMA") {
        t.css_class = "background-theme";
    } else if (nome == "GRADIENTVERDE" || nome == "GRADIENTGREEN") {
        t.css_class = "gradient-theme";
    } else if (nome == "GRADIENTCINZA" || nome == "GRADIENTPRATA" || nome == "GRADIENTSILVER") {
        t.css_class = "gradient-theme-silver";
    } else if (tema.find(',') == std::string::npos) {
        t.color = tema;
    } else {
        std::string sem_brancos;
        for (char c : tema)
            if (c != ' ') sem_brancos += c;
        std::vector<std::string> partes;
        // Splits at each comma and leaves after the last part; a trailing comma adds an empty one.
        for (size_t ini = 0;;) {
            const size_t fim = sem_brancos.find(',', ini);
            partes.push_back(sem_brancos.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini));
            if (fim == std::string::npos) break;
            ini = fim + 1;
        }
        const std::string primeira = fw::util::AsciiUpper(partes.front());
        // Index of the first colour. "left, red, blue" gives direction "left" and colours "red,
        // blue"; "45deg,red,blue" gives "45deg". "red,blue" names no direction, so it gets "top"
        // and `de` goes back to 0 to keep "red" among the colours.
        size_t de = 1;
        if (primeira == "TOP" || primeira == "BOTTOM" || primeira == "RIGHT" || primeira == "LEFT") {
            for (char c : primeira) t.direction += static_cast<char>(c - 'A' + 'a');
        } else if (primeira.find("DEG") != std::string::npos) {
            t.direction = partes.front();
        } else {
            t.direction = "top";
            de = 0;
        }
        for (size_t i = de; i < partes.size(); ++i) t.colors += (i > de ? ", " : "") + partes[i];
    }
    return t;
}

void TemaBarraProgresso(fw::web::ProgressBar& Barra, std::string_view Tema) {
    Barra.SetPosition(0);
    Barra.SetTheme(TemaDaBarra(Tema));
}

// Makes a form ready for use. The second flag is unnamed and has no effect, and `dados` may be
// null, in which case no dataset handlers are set.
void PreparaFormulario(Component& Form, std::string_view Acao, bool LayoutBotoes, bool, fw::data::DataModule* dados) {
    if (auto* f = dynamic_cast<fw::web::Form*>(&Form)) {
        // Tab stays the browser's; a form with navigation gets Enter and
        // Ctrl+Up, text selected on entry and no cycling.
        KeyNavigation teclas = f->KeyNavigation();
        teclas.handle_tabs = false;
        if (teclas.enabled) {
            teclas.select_text = true;
            teclas.cycle = false;
            teclas.next = {kKeyEnter};
            teclas.prior = {kKeyUp, true};
        }
        f->SetKeyNavigation(teclas);
    }
    if (auto* pg = dynamic_cast<PageControl*>(Form.FindComponent("pg"))) pg->SetActivePageIndex(1, Fire::No);
    // Comes before the layout because OrganizaBotoes skips hidden buttons: one that the hook hides
    // leaves no gap. A blank action skips the hook.
    if (!Trim(std::string(Acao)).empty())
        if (AplicadorPermissoes aplica = g_permissoes.load()) aplica(Form, Acao);
    if (LayoutBotoes) OrganizaBotoes(Form);
    ParaCada(Form, [](Component& c) {
        if (auto* grid = dynamic_cast<DBGrid*>(&c)) {
            ColunasOrdenaveis(*grid);
            // A grid with no page size is not paged, so it is left as it is.
            if (grid->PageSize() > 0) AjustaPaginacaoGrid(*grid, false);
            return;
        }
        if (auto* dt = dynamic_cast<DateTimePicker*>(&c)) {
            // Tag 2 gets the time mask but keeps its text; the other pickers are emptied before
            // their time or date mask is set.
            if (c.Tag() == 2) {
                dt->SetEditMask("99:99:99");
            } else if (dt->DateKind() == DateTimeKind::Time) {
                dt->SetText("", Fire::No);
                dt->SetEditMask("99:99:99");
            } else {
                dt->SetFirstDayOfWeek(0);
                dt->SetText("", Fire::No);
                dt->SetEditMask("99/99/9999");
                if (Session* s = c.GetSession()) s->Behaviour("completeDateOnBlur", c.Id());
            }
            return;
        }
        if (auto* barra = dynamic_cast<fw::web::ProgressBar*>(&c)) {
            // The empty theme resolves to GRADIENTVERDE, and the bar goes back to position 0.
            TemaBarraProgresso(*barra, "");
            return;
        }
        if (auto* b = dynamic_cast<Button*>(&c)) {
            if (Prateado(*b)) {
                b->AddCssClass("btn-silver");
                b->SetTabStop(false);
            }
            if (b->Icon() == "search" && b->Caption().empty()) b->SetScreenMask("Aguarde pesquisando...");
            if (b->Tag() == 56) {
                b->AddCssClass("btn-red");
                b->SetTabStop(false);
            }
        }
    });
    if (dados) {
        for (const auto& ds : dados->DataSets()) {
            // Only datasets with a provider name get these handlers; the others keep their own.
            // The handlers capture nothing, so they stay valid after the form is gone.
            if (ds->ProviderName().empty()) continue;
            ds->OnPostError = [](fw::data::ClientDataSet&, const std::exception& e, fw::data::DataAction&) {
                TrataErroPost(e.what());
            };
            ds->OnReconcileError = [](fw::data::ClientDataSet&, const fw::data::ReconcileError&, fw::data::UpdateKind kind,
                                      fw::data::ReconcileAction& action) { action = AcaoReconciliacao(kind); };
        }
    }
}

// Shows or, with a blank message, removes the error marker of a control. The session remembers
// which components are marked, and without a session nothing happens.
void MarcaErroCampo(Component& Controle, std::string_view Mensagem) {
    Session* s = Controle.GetSession();
    if (!s) return;
    auto& marcas = s->Singleton<MarcadoresErro>().marcados;
    const bool limpar = Mensagem.find_first_not_of(" \t\r\n") == std::string_view::npos;
    if (limpar) {
        // The state functions clear the marker of nearly every field on each switch; this check
        // keeps unmarked fields from sending anything to the browser.
        if (!marcas.erase(Controle.Id())) return;  // nothing shown there
        s->Behaviour("markFieldError", Controle.Id(), {{"message", ""}});
        return;
    }
    const char* icone = dynamic_cast<ComboBox*>(&Controle)         ? "tooltip-icon-combo"
                        : dynamic_cast<DateTimePicker*>(&Controle) ? "tooltip-icon-date"
                                                                   : "tooltip-icon";
    // Marking a field again keeps its single entry and sends the browser the new message.
    marcas.insert(Controle.Id());
    s->Behaviour("markFieldError", Controle.Id(), {{"message", std::string(Mensagem)}, {"icon", icone}});
}

// Rows that fit a grid: 60 of the height are set aside and each row takes 25. A height of 460
// gives 16, or 17 when the current page size is already 16 or more; Reduz takes 3 off. Low heights
// give zero or less, which the caller has to reject.
int TamanhoPaginaGrid(int altura, int tamanho_atual, bool Reduz) {
    const int s = std::max(1, tamanho_atual);
    int n = int(std::nearbyint((altura - 60) / 25.0));
    if (s >= 16) ++n;
    if (Reduz) n -= 3;
    return n;
}

void AjustaPaginacaoGrid(Grid& Grid, bool Reduz) {
    // The height the browser gives the grid decides, on show and on every
    // resize; the design height gives the page size until then.
    Grid.SetPageFit({.on = true, .reduce = Reduz ? 3 : 0});
    if (Grid.Height() <= 0) return;
    const int n = TamanhoPaginaGrid(Grid.Height(), Grid.PageSize(), Reduz);
    // A grid too low for one row keeps the page size it had.
    if (n >= 1) Grid.SetPageSize(n);
}

void ColunasOrdenaveis(Grid& Grid) {
    std::vector<GridColumn> colunas = Grid.Columns();
    bool mudou = false;
    for (auto& c : colunas) {
        // Works on a copy of the columns and writes it back only if some column was not sortable
        // yet, so repeated calls leave the grid alone.
        mudou = mudou || !c.sortable;
        c.sortable = true;
    }
    if (mudou) Grid.SetColumns(std::move(colunas));
}

// Builds the mask text and keeps the last positive total in `lembrado`. After a call with total
// 50, a call with only Atual 3 gives "( 3 de 50 )"; with nothing remembered it gives "( 3 de 3 )".
// Mostrar counts only when both numbers are zero or less.
std::string TextoMascaraProgresso(bool Mostrar, std::string_view Texto, int Atual, int Total, int& lembrado) {
    const std::string t(Texto);
    if (Total > 0) lembrado = Total;
    if (Total > 0 && Atual > 0) return t + "  ( " + std::to_string(Atual) + " de " + std::to_string(Total) + " )";
    if (Total > 0) return t + "  ( 0 de " + std::to_string(Total) + " )";
    if (Atual > 0)
        return t + "  ( " + std::to_string(Atual) + " de " + std::to_string(lembrado > 0 ? lembrado : Atual) + " )";
    return Mostrar ? t : "";
}

void MostraMascaraProgresso(fw::web::Form* Form, bool Mostrar, std::string_view Texto, int Atual, int Total, int) {
    Session* s = Session::Current();
    if (!s) return;
    int& lembrado = s->Singleton<TotalProgresso>().total;
    // A null form ends the series: the total is forgotten, so the next one does not inherit it.
    if (!Form) {
        lembrado = 0;
        return;
    }
    const std::string texto = TextoMascaraProgresso(Mostrar, Texto, Atual, Total, lembrado);
    // The old mask goes first, so a new text replaces it and an empty text just removes it.
    Form->HideMask();
    if (!texto.empty()) Form->ShowMask(texto);
}

// Acts on labels and edits only; other controls are ignored without an error.
void AtribuiTextoJS(Component& Controle, const std::string& Texto) {
    if (auto* l = dynamic_cast<Label*>(&Controle))
        l->SetCaption(Texto);
    else if (auto* e = dynamic_cast<Edit*>(&Controle))
        e->SetText(Texto, Fire::No);
}

void SelecionaTextoAoEntrar(Component& Controle) {
    if (Session* s = Controle.GetSession()) s->Behaviour("selectOnFocus", Controle.Id());
}

// Gives each field an ascending and a descending index, such as "Nome_index_asc" and
// "Nome_index_des". A dataset that already has an index is left as it is, so calling again is
// harmless.
void CriaIndices(fw::data::ClientDataSet& DataSet) {
    if (!DataSet.IndexDefs().empty()) return;
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        const std::string nome = DataSet.Fields(i).Name();
        DataSet.AddIndex({.name = nome + "_index_asc", .fields = nome});
        DataSet.AddIndex({.name = nome + "_index_des", .fields = nome, .descending = true});
    }
}

void OrdenaIndice(fw::data::ClientDataSet& DataSet, std::string_view Campo, bool Crescente) {
    // The suffixes must stay the same as those CriaIndices builds, and Campo must be spelled as
    // the field name.
    DataSet.SetIndexName(std::string(Campo) + (Crescente ? "_index_asc" : "_index_des"));
}

int PegaPosicao(const fw::data::ClientDataSet& DataSet) { return DataSet.Active() ? DataSet.RecNo() : 1; }

// Returns to a position taken with PegaPosicao, even if rows have gone since. With position 10 and
// 9 rows left it aims at 9; with 7 left, 9 does not exist either and the first row is used.
void VoltaPosicao(fw::data::ClientDataSet& DataSet, int Posicao) {
    if (!DataSet.Active() || DataSet.IsEmpty()) return;
    const int alvo = Posicao > DataSet.RecordCount() ? Posicao - 1 : Posicao;
    try {
        DataSet.SetRecNo(alvo);
        // Checks where the dataset really landed; a miss falls through to First, as an exception
        // does.
        if (DataSet.RecNo() == alvo) return;
    } catch (const std::exception&) {
    }
    DataSet.First();
}

void ExibeContador(const fw::data::ClientDataSet& DataSet, fw::web::Label& Rotulo) {
    try {
        if (DataSet.Active()) {
            // A page of a longer result counts among all its rows.
            const auto& janela = DataSet.Window();
            const int antes = janela ? janela->first : 0;
            const int total = janela ? janela->total : DataSet.RecordCount();
            // With 20 rows before the page, 57 in all and the third row current, this shows
            // "23/57".
            Rotulo.SetCaption(std::to_string(antes + DataSet.RecNo()) + "/" + std::to_string(total));
            return;
        }
    } catch (const std::exception&) {
    }
    // Reached for a closed dataset and after a failed read.
    Rotulo.SetCaption("0/0");
}

}  // namespace tolv
