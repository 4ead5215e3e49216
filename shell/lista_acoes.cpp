/*
 * Ties menu items to actions: Vincula records the item and connects its click, after which
 * SetVisible passes visibility on to the item and the click goes through Execute.
 */
#include "shell/lista_acoes.h"

#include <algorithm>
#include <stdexcept>

namespace tolv {

void Acao::SetVisible(bool visivel) {
    m_visivel = visivel;
    for (fw::web::MenuItem* item : m_itens) item->SetVisible(visivel);
}

bool Acao::Execute() {
    bool tratada = false;
    if (m_lista.OnExecute) m_lista.OnExecute(*this, tratada);
    if (tratada) return false;
    if (OnExecute) OnExecute();
    return true;
}

Acao& ListaAcoes::Adiciona(std::string nome, int tag) {
    // Held by pointer, so references handed out, and those captured by Vincula, survive the
    // vector's growth.
    m_acoes.push_back(std::make_unique<Acao>(*this, std::move(nome), tag));
    return *m_acoes.back();
}

Acao* ListaAcoes::Procura(std::string_view nome) const {
    for (const auto& a : m_acoes)
        if (a->Name() == nome) return a.get();
    return nullptr;
}

Acao& ListaAcoes::operator[](std::string_view nome) const {
    Acao* a = Procura(nome);
    if (!a) throw std::out_of_range("no action " + std::string(nome));
    return *a;
}

void ListaAcoes::Vincula(fw::web::MenuItem* item, Acao& acao) {
    acao.m_itens.push_back(item);
    item->SetVisible(acao.Visible());
    // The handler keeps a reference, so the action must exist for as long as the item can be
    // clicked.
    item->OnClick.Connect([&acao] { acao.Execute(); });
}

Acao* ListaAcoes::AcaoDoItem(const fw::web::MenuItem* item) const {
    // A scan of a few dozen actions: no map of items kept by every session.
    for (const auto& a : m_acoes)
        if (std::find(a->m_itens.begin(), a->m_itens.end(), item) != a->m_itens.end()) return a.get();
    return nullptr;
}

}  // namespace tolv
