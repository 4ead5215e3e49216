/*
 * Carries the session user's stored rights onto the page's components. For the menu, the bar and
 * the action list are copied into plain structures, the pure rules run on the copies, and the
 * results go back by position, so neither tree nor list may change in between. For the buttons,
 * the rows are read afresh at each call, both to show them and to decide whether an operation may
 * run.
 */
#include "shell/permissoes_pagina.h"

#include <spdlog/spdlog.h>

#include "common/modulos_sessao.h"
#include "common/prepara_formulario.h"
#include "common/text_helpers.h"
#include "shell/main_module.h"

namespace tolv {

using fw::web::MenuBar;
using fw::web::MenuItem;

namespace {

// Forms prepared with an action get their buttons by the user's rights.
const bool g_instalado = [] {
    // The constant exists only so that its initializer makes this call during static
    // initialization, with no explicit caller.
    InstalaPermissaoBotoes(&AplicaPermissaoBotoes);
    return true;
}();

//! The menu as plain items, three levels deep.
ItemMenu ItemDe(const MenuItem& item, const ListaAcoes& acoes, int nivel) {
    ItemMenu out;
    out.caption = item.Caption();
    out.visivel = item.Visible();
    if (const Acao* a = acoes.AcaoDoItem(&item)) out.acao = a->Name();
    if (nivel < 3)
        for (fw::web::Component* c : item.Children())
            if (auto* sub = dynamic_cast<MenuItem*>(c)) out.itens.push_back(ItemDe(*sub, acoes, nivel + 1));
    return out;
}

// Pairs components with copies by position: children that are not menu items are skipped without
// advancing i, just as ItemDe skips them. With children item, other, item, the copies 0 and 1 go
// to the first and third child.
void Devolve(MenuItem& item, const ItemMenu& dados, int nivel) {
    item.SetVisible(dados.visivel);
    if (nivel >= 3) return;
    size_t i = 0;
    for (fw::web::Component* c : item.Children())
        if (auto* sub = dynamic_cast<MenuItem*>(c); sub && i < dados.itens.size()) Devolve(*sub, dados.itens[i++], nivel + 1);
}

std::vector<MenuItem*> Topo(MenuBar& Menu) {
    std::vector<MenuItem*> out;
    for (fw::web::Component* c : Menu.Children())
        if (auto* item = dynamic_cast<MenuItem*>(c)) out.push_back(item);
    return out;
}

}  // namespace

void MostraMenus(MenuBar& Menu) {
    std::function<void(MenuItem&, int)> mostra = [&](MenuItem& item, int nivel) {
        item.SetVisible(true);
        if (nivel < 3)
            for (fw::web::Component* c : item.Children())
                if (auto* sub = dynamic_cast<MenuItem*>(c)) mostra(*sub, nivel + 1);
    };
    for (MenuItem* item : Topo(Menu)) mostra(*item, 1);
}

DireitosMenu AplicaPermissoesMenu(MenuBar& Menu, ListaAcoes& Acoes, int Usuario, std::string_view Modulo) {
    Tdm& d = dm();
    // Read before anything is changed: a query error leaves here with the menu and actions as they
    // were.
    const LeituraMenu leitura = LeDireitosMenu(d, Usuario, Modulo);
    d.ImportouCEP = leitura.importou_cep;

    std::vector<AcaoMenu> acoes;
    for (const auto& a : Acoes.Acoes()) acoes.push_back({a->Name(), a->Tag(), a->Visible()});
    std::vector<ItemMenu> topo;
    // Kept beside topo so that index i names the same item in both when the results are written
    // back.
    std::vector<MenuItem*> itens = Topo(Menu);
    for (MenuItem* item : itens) topo.push_back(ItemDe(*item, Acoes, 1));

    tolv::AplicaPermissoesMenu(topo, acoes, leitura.direitos);

    for (size_t i = 0; i < acoes.size(); ++i) Acoes.Acoes()[i]->SetVisible(acoes[i].visivel);
    for (size_t i = 0; i < itens.size(); ++i) Devolve(*itens[i], topo[i], 1);
    return leitura.direitos;
}

void AplicaPermissaoBotoes(fw::web::Component& Form, std::string_view Acao) {
    const auto direitos = LeDireitosBotoes(dm(), TextoParaInteiro(uMM().US_CODIGO), Acao);
    if (!direitos) return;
    const std::pair<const char*, bool> botoes[] = {
        {"btnIncluir", direitos->incluir}, {"btnAlterar", direitos->alterar}, {"btnExcluir", direitos->excluir}};
    for (const auto& [nome, visivel] : botoes)
        if (fw::web::Component* b = Form.FindComponent(nome)) b->SetVisible(visivel);
}

bool PermiteOperacao(std::string_view Acao, OperacaoCadastro op) {
    // A window without an action has no rows to look up, so it is allowed without a query.
    if (Acao.empty()) return true;
    const TuMM& mm = uMM();
    const auto direitos = LeDireitosBotoes(dm(), TextoParaInteiro(mm.US_CODIGO), Acao);
    if (!direitos) return true;
    // The last branch takes whatever is neither insert nor change, so a new operation added to the
    // enum would be judged by the delete right until it gets its own case.
    const bool permite = op == OperacaoCadastro::Incluir   ? direitos->incluir
                         : op == OperacaoCadastro::Alterar ? direitos->alterar
                                                           : direitos->excluir;
    if (!permite)
        spdlog::warn("usuário {}: {} recusada em {}", mm.US_CODIGO,
                     op == OperacaoCadastro::Incluir   ? "inclusão"
                     : op == OperacaoCadastro::Alterar ? "alteração"
                                                       : "exclusão",
                     Acao);
    return permite;
}

}  // namespace tolv
