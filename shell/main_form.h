#pragma once
// The session's main page: the header, the left panel with the coat of
// arms, the current unit and the side tree menu, the top menu bar, and the
// work area where every registry and visit form opens as a closable tab.
// Its creation admits the user handed over by the portal and applies his
// permissions; once shown, his health unit is settled.

#include <map>
#include <memory>
#include <string>

#include "framework/data/data_source.h"
#include "framework/web/controls.h"
#include "shell/form_manager.h"
#include "shell/lista_acoes.h"
#include "shell/permissoes.h"

namespace tolv {

class TMainForm : public fw::web::Form {
public:
    static constexpr int kTeal = 0x006060;
    static constexpr int kCinza = 0xDBDBDB;
    //! Pages of pgcFrame (the home page included) at which actions stop.
    static constexpr int kLimitePaginas = 10;
    static constexpr const char* kMensagemLimite =
        "Você excedeu o número máximo de telas abertas. Feche uma das páginas e tente novamente!";

    //! UniFormCreate: the hand-over, then (when admitted) permissions, side tree and tab host.
    explicit TMainForm(fw::web::Session& s);
    //! UniFormDestroy: the module-exit row of the current unit.
    ~TMainForm() override;

    // ---- Header (developer mode only) ----
    fw::web::Panel* pnCabecalho_Modulo;
    fw::web::Panel* pnUsuario;
    fw::web::Image* imgUsuario;
    fw::web::Label* lblUsuario;
    fw::web::Label* lblCargo;
    fw::web::Image* imgModulo;
    // ---- Left panel ----
    fw::web::Panel* pnMenu_Fundo;
    fw::web::Panel* pnBrasao_Menu;
    fw::web::DBImage* imgBrasao;
    fw::web::Panel* pnUnidade_Atual;
    fw::web::Label* lblUnidade_Atual;
    fw::web::Panel* pnOpcoes_Brasao;
    fw::web::Label* lblCNES_Titulo;
    fw::web::Label* lblCNES;
    fw::web::Button* btnMudanca_Unidade;
    fw::web::Tree* menuLateral;
    fw::web::Label* lblVersion;
    // ---- Work area ----
    fw::web::Panel* pnPrincipal;
    fw::web::Panel* pnBase_Menu_Topo;
    fw::web::Panel* pnUnidade_Atual_Aparente;
    fw::web::Label* dbtNOMEFANTASIA;  //!< the current unit's NOMEFANTASIA
    fw::web::Panel* pnMenu;
    fw::web::MenuBar* pmnTopo;
    fw::web::Panel* pnFrame;
    fw::web::PageControl* pgcFrame;
    fw::web::TabSheet* tsFrame;       //!< the home page; its tab is never shown
    fw::web::Panel* fmPrincipal;
    // ---- Non-visual ----
    std::unique_ptr<fw::data::DataSource> dslogo;
    ListaAcoes ActionList1;

    //! True once the hand-over admitted the user.
    bool Admitido() const { return m_admitido; }
    //! The tab host (null when the hand-over was refused).
    TFormManager* FM() const { return m_fm.get(); }
    //! The menu item of that name, or null.
    fw::web::MenuItem* ItemMenu(std::string_view nome) const;

    // ---- Handlers ----
    void UniFormShow();
    //! Settles the health unit and fills the user labels.
    void UniFormAfterShow();
    //! The unit-change button: the chooser again.
    void actSelecionarEntidadeExecute();
    void menuLateralClick(const fw::web::TreeNode& node);
    //! Before every action: the tab limit.
    void ActionList1Execute(Acao& Action, bool& Handled);
    void tsFrameClose(bool& AllowClose);
    //! Disconnects the main database and ends the session (bound to no control).
    void UniBitBtnSairClick();
    //! After show: the top menu's items wrap onto more rows when the bar is
    //! too narrow for them, and the bar grows to hold them.
    void UniFormReady();
    //! Enlarges the sending control by 10 pixels each way (bound to no control).
    void AjustarFormulario(fw::web::Component& Sender);
    //! Closes the tab the sending form sits in, as its close button would
    //! (bound to no control).
    void FecharFormulario(fw::web::Component& Sender, fw::web::CloseAction& Action);

    //! Rebuilds the side tree from the visible actions, fully expanded.
    void MontaMenuLateral();

private:
    void CriaComponentes();
    void CriaAcoes();
    void CriaMenu();
    //! Steps 1 to 6 of settling the unit; false when no unit exists for the choice.
    bool DefineUnidade();
    //! Opens an action's form: a tab through FM, or a modal report form.
    void AbreFormulario(const std::string& acao, const std::string& titulo, bool relatorio);

    bool m_admitido = false;
    DireitosMenu m_direitos;  //!< read at session start; every action is checked against them
    std::unique_ptr<TFormManager> m_fm;
};

//! The session's main page.
TMainForm& MainForm();

}  // namespace tolv
