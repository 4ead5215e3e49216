/*
 * Stands between the users list and its report. The opener sets _SQL before showing the window;
 * either button then takes the statement from Comando and builds a Tdmr_usuarios for that one
 * click, to print it or to feed the layout manager. Nothing of the report outlives the click.
 */
#include "admin/f_imp_usuarios.h"

#include "admin/dmr_usuarios.h"
#include "common/modulos_sessao.h"
#include "common/text_helpers.h"
#include "core/classe_base.h"
#include "core/classes_usuario.h"
#include "core/dm_principal.h"
#include "reports/sessao_relatorio.h"

namespace tolv {

using namespace fw::web;

TfimpUsuarios::TfimpUsuarios(Session& s) : Form(s) {
    SetName("fimpUsuarios");
    SetCaption("Relatório");
    SetBorderStyle(BorderStyle::Single);
    SetWidth(360);
    SetHeight(150);
    lblTitulo = Add<Label>("Listagem dos Usuários");
    lblTitulo->SetName("lblTitulo");
    lblTitulo->SetBounds(16, 20, 320, 20);
    auto botao = [&](const char* nome, const char* texto, int x) {
        auto* b = Add<Button>(texto);
        b->SetName(nome);
        b->SetBounds(x, 70, 100, 28);
        return b;
    };
    BitImprimir = botao("BitImprimir", "Imprimir", 16);
    BitImprimir->SetScreenMask("Visualizando Impressão ...");
    BitImprimir->OnClick.Connect(this, &TfimpUsuarios::BitImprimirClick);
    BitLayout = botao("BitLayout", "Layout", 124);
    BitLayout->SetScreenMask("Visualizando Impressão ...");
    BitLayout->OnClick.Connect(this, &TfimpUsuarios::BitLayoutClick);
    BitSair = botao("BitSair", "Sair", 232);
    BitSair->SetAbandons(true);  // a way out like the window's ×
    BitSair->OnClick.Connect(this, &TfimpUsuarios::BitSairClick);
}

// Blanks count as empty for the choice, but a statement that is used goes out untrimmed.
std::string TfimpUsuarios::Comando() const {
    return Trim(_SQL).empty() ? Classe<TUsuario>().Get_SQL(TipoBanco, 0) : _SQL;
}

void TfimpUsuarios::BitImprimirClick() {
    Tdm& d = dm(GetSession());
    pdmusuarios p;
    p.pGeral._ConKVB = &d;
    // Without a unit found, _Unidade keeps its default of 0.
    if (d.UnidadeEncontrada()) p.pGeral._Unidade = d.CodigoUnidade();
    p.pGeral._Municipio = 1;
    p.pGeral._Titulo = lblTitulo->Caption();
    p._SQL = Comando();
    Tdmr_usuarios relatorio(p);
    relatorio.Imprimir();
}

// Unit, municipality and title stay at their defaults here, since CarregaDados reads just the
// connection and the statement.
void TfimpUsuarios::BitLayoutClick() {
    pdmusuarios p;
    p.pGeral._ConKVB = &dm(GetSession());
    p._SQL = Comando();
    Tdmr_usuarios relatorio(p);
    // The manager previews its layouts with these rows.
    relatorio.CarregaDados();
    // Reached whatever CarregaDados answered, so a layout can be edited for a list without rows.
    AbrirGerenciadorLayout(kOrigemUsuarios, lblTitulo->Caption(), relatorio.repUsuarios, relatorio.repUsuarios, *this);
}

void TfimpUsuarios::BitSairClick() { Close(); }

}  // namespace tolv
