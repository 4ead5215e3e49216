#pragma once
// Shows the session's forms in closable tabs of the main page's page
// control and remembers which form sits in which tab, so choosing a form
// that is open only brings its tab to the front. It owns no form: closing a
// tab (or a form closing itself) detaches the form, which keeps its data and
// is hosted in a new tab when it is chosen again.

#include <map>
#include <memory>
#include <string>

#include "framework/web/components/form.h"
#include "framework/web/components/page_control.h"
#include "framework/web/components/panel.h"

namespace tolv {

class TFormManager {
public:
    static constexpr int kCinzaClaro = 0xF6F6F6;
    static constexpr int kTeal = 0x006060;

    //! `AOwner`: the main page; `APageControl`: its page control, whose first page is the home page.
    TFormManager(fw::web::Component* AOwner, fw::web::PageControl* APageControl);
    ~TFormManager();
    TFormManager(const TFormManager&) = delete;
    TFormManager& operator=(const TFormManager&) = delete;

    //! Hosts the form in a tab of its own (made on first show, or after its
    //! tab was closed), else activates its tab. `Imagem` -1: no tab image.
    void ShowForm(fw::web::Form& Formulario, const std::string& Titulo, int Imagem = -1);

    //! The tab a form sits in, or null.
    fw::web::TabSheet* TabDe(const fw::web::Form& Formulario) const;
    //! The form hosted under a name, or null.
    fw::web::Form* FormDe(const std::string& nome) const;
    size_t Hospedados() const { return FFormCache.size(); }

private:
    void FormClose(fw::web::Form& Formulario, fw::web::CloseAction& Action);
    void TabClose(fw::web::TabSheet* Tab, bool& AllowClose);

    fw::web::Component* FOwner;
    fw::web::PageControl* FPageControl;
    std::map<std::string, fw::web::Form*> FFormCache;           //!< by form name
    std::map<fw::web::Form*, fw::web::TabSheet*> FFormToTab;
    //! Forms whose close event we hear, each with its liveness: a freed
    //! form's address may come back for a new form, which needs its own hook.
    std::map<const fw::web::Form*, std::shared_ptr<const fw::web::detail::ConnectionState>> m_ligados;
    std::shared_ptr<bool> m_vivo = std::make_shared<bool>(true);  //!< ends the forms' hooks with the manager
};

}  // namespace tolv
