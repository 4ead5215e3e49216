/*
 * Moves forms in and out of tabs. ShowForm nests the form in a panel in a new tab and records it
 * in two maps, FFormCache by name and FFormToTab by form, which are filled and emptied together. A
 * form leaves by one of two routes: its own close event runs FormClose, which also frees the tab,
 * while closing the tab runs TabClose, which leaves the tab itself to the page control. Both only
 * detach the form.
 */
#include "shell/form_manager.h"

#include <algorithm>

#include "common/dm_imagens.h"

namespace tolv {

using fw::web::Form;
using fw::web::TabSheet;

TFormManager::TFormManager(fw::web::Component* AOwner, fw::web::PageControl* APageControl)
    : FOwner(AOwner), FPageControl(APageControl) {}

// The hooks in forms and tabs may outlive the manager; with the flag down they do nothing instead
// of reaching a dead object.
TFormManager::~TFormManager() { *m_vivo = false; }

TabSheet* TFormManager::TabDe(const Form& Formulario) const {
    auto it = FFormToTab.find(const_cast<Form*>(&Formulario));
    return it == FFormToTab.end() ? nullptr : it->second;
}

Form* TFormManager::FormDe(const std::string& nome) const {
    auto it = FFormCache.find(nome);
    return it == FFormCache.end() ? nullptr : it->second;
}

// A hosted form is recognised by Name(), so names must be unique among the forms shown here; title
// and image count only when the tab is made.
void TFormManager::ShowForm(Form& Formulario, const std::string& Titulo, int Imagem) {
    const std::string key = Formulario.Name();
    if (!FFormCache.count(key)) {
        Formulario.SetBorderStyle(fw::web::BorderStyle::None);
        Formulario.SetColor(kCinzaClaro);
        Formulario.AddCssClass("sem-borda");
        // For a hosted form FormClose answers None, which overrides this; it matters when the form
        // closes while it sits in no tab.
        Formulario.SetFreeOnClose(true);
        // Has to precede the lookup below, which goes by address alone.
        std::erase_if(m_ligados, [](const auto& ligado) { return !ligado.second->alive; });
        if (!m_ligados.count(&Formulario)) {
            // Heard once per form; ends with the manager.
            auto vida = std::make_shared<fw::web::detail::ConnectionState>();
            Formulario.Track(vida);  // ends alive with the form
            m_ligados.emplace(&Formulario, std::move(vida));
            std::weak_ptr<bool> vivo = m_vivo;
            Form* f = &Formulario;
            Formulario.OnClose.Connect([this, vivo, f](fw::web::CloseAction& action) {
                auto v = vivo.lock();
                if (v && *v) FormClose(*f, action);
            });
        }
        FFormCache[key] = &Formulario;
        FPageControl->SetVisible(true);
        FPageControl->SetTabsVisible(true);

        TabSheet* tab = FPageControl->AddPage(Titulo);
        tab->SetName("UniTabSheet" + key);
        tab->SetClosable(true);
        tab->SetIcon(dmImg().UniImageIcon16.Icone(Imagem));
        tab->SetTabVisible(true);
        std::weak_ptr<bool> vivo = m_vivo;
        tab->OnClose.Connect([this, vivo, tab](bool& allow) {
            auto v = vivo.lock();
            if (v && *v) TabClose(tab, allow);
        });
        FFormToTab[&Formulario] = tab;

        auto* painel = tab->Add<fw::web::Panel>();
        painel->SetBorder(false);
        painel->SetAlign(fw::web::Align::Client);
        painel->SetColor(kTeal);

        Formulario.SetParent(painel);
        Formulario.SetAlign(fw::web::Align::Client);
        Formulario.Show();
        FPageControl->SetActivePage(tab);
        return;
    }
    if (TabSheet* tab = TabDe(Formulario)) FPageControl->SetActivePage(tab);
}

void TFormManager::FormClose(Form& Formulario, fw::web::CloseAction& Action) {
    // A form no longer hosted (shown modally by a lookup, say) closes as usual.
    auto it = FFormToTab.find(&Formulario);
    if (it == FFormToTab.end() && !FFormCache.count(Formulario.Name())) return;
    if (it != FFormToTab.end()) {
        TabSheet* tab = it->second;
        FFormToTab.erase(it);
        // The form comes out of the panel before the tab is freed, so it is not torn down with it.
        Formulario.Hide();
        Formulario.SetParent(nullptr);
        const int index = FPageControl->IndexOf(tab);
        const bool ativa = FPageControl->ActivePageIndex() == index;
        tab->Free();
        // Removal shifts later pages down by one. With four pages, closing active page 3 selects
        // min(3, 2) = 2; closing page 1 while 3 is active selects 2, the same page in its new
        // place.
        if (ativa) FPageControl->SetActivePageIndex(std::min(index, FPageControl->PageCount() - 1), fw::web::Fire::No);
        else if (FPageControl->ActivePageIndex() > index)
            FPageControl->SetActivePageIndex(FPageControl->ActivePageIndex() - 1, fw::web::Fire::No);
    }
    FFormCache.erase(Formulario.Name());
    Action = fw::web::CloseAction::None;
}

void TFormManager::TabClose(TabSheet* Tab, bool& AllowClose) {
    AllowClose = true;
    for (auto it = FFormToTab.begin(); it != FFormToTab.end(); ++it) {
        if (it->second != Tab) continue;
        Form* f = it->first;
        // The form may keep its tab (an edit the user chose not to drop).
        bool pode = true;
        f->OnCloseQuery(pode);
        // Nothing has been detached yet, so a refusal leaves the form hosted as it was.
        if (!pode) {
            AllowClose = false;
            return;
        }
        it = FFormToTab.find(f);  // the question waited: the map may have changed
        if (it == FFormToTab.end()) break;
        FFormToTab.erase(it);
        FFormCache.erase(f->Name());
        f->Hide();
        f->SetParent(nullptr);
        break;
    }
    // The home page and this tab: the last form tab goes.
    if (FPageControl->PageCount() == 2) FPageControl->SetVisible(false);
}

}  // namespace tolv
