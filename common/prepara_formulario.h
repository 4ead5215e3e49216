#pragma once
// How the module's forms behave in the browser: preparation at show time
// (button bar and looks, date and time masks, error hooks of the form's
// datasets), the two states of a registry form (browsing, editing) decided
// per control by its class, its Tag and, for buttons, its name, and small
// helpers for field error markers, grid paging, progress masks, sorting and
// record counters.
//
// Tags: 1 display-only, 2 read-only also while editing, 3 filter field of
// the list page, 9 detail grid (live only while editing), 55 detail button
// (live only while editing, silver), 56 red button, 66 always disabled,
// 88 always enabled (silver), 99 edit: filter while browsing, grey while
// editing; button: left out of the button bar.
//
// Buttons (`fw::web::Button`) follow the bitmap-button rules.

#include <string>
#include <string_view>

#include "framework/data/client_dataset.h"
#include "framework/data/data_module.h"
#include "framework/web/component.h"
#include "framework/web/components/form.h"
#include "framework/web/components/grid.h"
#include "framework/web/components/label.h"
#include "framework/web/components/progress_bar.h"

namespace tolv {

constexpr int kCinza = 0xDBDBDB;
constexpr int kBranco = 0xFFFFFF;

//! Preparation at show time. `Acao`: when not blank, the insert, change and
//! delete buttons follow the user's rights for that action (the module's
//! forms pass "" and apply them just before). `dados`: the form's own
//! datasets, whose provider-bound ones get the post and reconcile hooks.
void PreparaFormulario(fw::web::Component& Form, std::string_view Acao = "", bool LayoutBotoes = true, bool = true,
                       fw::data::DataModule* dados = nullptr);
//! How a form's buttons follow the session user's rights for an action.
//! The permissions sit above this layer, so the shell installs it once
//! when the program loads; until then an action is not applied.
using AplicadorPermissoes = void (*)(fw::web::Component& Form, std::string_view Acao);
void InstalaPermissaoBotoes(AplicadorPermissoes aplica);

//! Browsing: data fields locked, list filters and navigation live.
void DesabilitaEdicao(fw::web::Component& Form);
//! Editing: data fields open, save and cancel live.
void HabilitaEdicao(fw::web::Component& Form);
//! Lays the button bar out on the top of "btnIncluir", in tab order.
void OrganizaBotoes(fw::web::Component& Form);
//! Live only while editing (bitmap buttons without a state tag).
bool BotaoDeEdicao(std::string_view nome);

//! Sets (non-blank message) or clears the error marker of a field; the
//! message shows as text in the marker's tooltip.
void MarcaErroCampo(fw::web::Component& Controle, std::string_view Mensagem);

//! Rows per page of a list grid of a given height.
int TamanhoPaginaGrid(int altura, int tamanho_atual, bool Reduz);
//! A paged grid's page size from its height (one row per 25 pixels after
//! 60 of header and paging bar).
void AjustaPaginacaoGrid(fw::web::Grid& Grid, bool Reduz);
//! Every column sorts on a title click.
void ColunasOrdenaveis(fw::web::Grid& Grid);

//! The form's mask with a progress counter ("Texto  ( 3 de 10 )").
void MostraMascaraProgresso(fw::web::Form* Form, bool Mostrar, std::string_view Texto, int Atual, int Total, int = 0);
//! The text a progress mask shows, or "" for none (`lembrado`: the session's remembered total).
std::string TextoMascaraProgresso(bool Mostrar, std::string_view Texto, int Atual, int Total, int& lembrado);

//! The colours a theme text gives a progress bar: "CORTEMA" the theme's
//! colour; "GRADIENTVERDE" (or blank, or "GRADIENTGREEN") the green
//! gradient; "GRADIENTCINZA", "GRADIENTPRATA" or "GRADIENTSILVER" the silver
//! one; a text without commas one colour; "right, #fff, #000" a gradient
//! (a first part "top", "bottom", "left", "right" or an angle in "deg" gives
//! its direction, otherwise "top" and every part is a colour).
fw::web::ProgressTheme TemaDaBarra(std::string_view Tema);
//! Paints the bar in that theme, from empty.
void TemaBarraProgresso(fw::web::ProgressBar& Barra, std::string_view Tema);

//! A label's caption or an edit's text, set at once.
void AtribuiTextoJS(fw::web::Component& Controle, const std::string& Texto);
//! The field's whole text is selected when it gets the focus.
void SelecionaTextoAoEntrar(fw::web::Component& Controle);

//! Ascending and descending index definitions per field, once.
void CriaIndices(fw::data::ClientDataSet& DataSet);
void OrdenaIndice(fw::data::ClientDataSet& DataSet, std::string_view Campo, bool Crescente);
int PegaPosicao(const fw::data::ClientDataSet& DataSet);
void VoltaPosicao(fw::data::ClientDataSet& DataSet, int Posicao);
void ExibeContador(const fw::data::ClientDataSet& DataSet, fw::web::Label& Rotulo);
inline void PreparaTela(fw::web::Component&) {}

}  // namespace tolv
