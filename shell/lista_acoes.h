#pragma once
// The main page's action list: named actions with a caption, a tag and a
// visibility, run through the list's OnExecute (which may take the action
// over, the tab limit does) before their own handler. Menu items bound to
// an action run it when clicked and take its visibility.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/web/components/menu.h"

namespace tolv {

class ListaAcoes;

class Acao {
public:
    Acao(ListaAcoes& lista, std::string nome, int tag) : m_lista(lista), m_nome(std::move(nome)), m_caption(m_nome), m_tag(tag) {}
    Acao(const Acao&) = delete;
    Acao& operator=(const Acao&) = delete;

    const std::string& Name() const { return m_nome; }
    const std::string& Caption() const { return m_caption; }
    void SetCaption(std::string caption) { m_caption = std::move(caption); }
    int Tag() const { return m_tag; }
    bool Visible() const { return m_visivel; }
    //! Bound menu items follow.
    void SetVisible(bool visivel);

    //! Runs the list's OnExecute, then, unless that handled it, OnExecute of
    //! the action. True when the action's own handler ran.
    bool Execute();

    //! The action's own handler; an action without one does nothing.
    std::function<void()> OnExecute;

private:
    friend class ListaAcoes;
    ListaAcoes& m_lista;
    std::string m_nome;
    std::string m_caption;
    int m_tag = 0;
    bool m_visivel = true;
    std::vector<fw::web::MenuItem*> m_itens;  //!< bound menu items
};

class ListaAcoes {
public:
    ListaAcoes() = default;
    ListaAcoes(const ListaAcoes&) = delete;
    ListaAcoes& operator=(const ListaAcoes&) = delete;

    Acao& Adiciona(std::string nome, int tag = 0);
    //! The action of that name (exact), or null.
    Acao* Procura(std::string_view nome) const;
    Acao& operator[](std::string_view nome) const;
    //! In list order.
    const std::vector<std::unique_ptr<Acao>>& Acoes() const { return m_acoes; }

    //! The item runs the action when clicked and shows while the action is visible.
    void Vincula(fw::web::MenuItem* item, Acao& acao);
    //! The action bound to a menu item, or null.
    Acao* AcaoDoItem(const fw::web::MenuItem* item) const;

    //! Runs before every action; setting Handled stops it.
    std::function<void(Acao& Action, bool& Handled)> OnExecute;

private:
    std::vector<std::unique_ptr<Acao>> m_acoes;
};

}  // namespace tolv
