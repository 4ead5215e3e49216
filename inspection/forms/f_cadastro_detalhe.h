#pragma once
// The registry window of a master record with detail grids (an
// establishment with its activities and technicians, a visit with its
// purposes, measures, procedures and agents): the list and edit pages of
// `TfrmCadastro`, the master edited in a data module's dataset, and one
// grid per detail described once (`DetalheInfo`: table class, provider,
// master columns, grid columns, button captions). The window loads the
// details with the master, opens them empty on Inserir, enables them only
// while editing, and saves master and details in one `SalvarDados`
// transaction, each detail attached to its provider right before it is
// applied. A new master keeps 0 in its generated key until the save; a
// new detail row copies the master's columns (0 included) and the detail
// provider gives it the key the master got in that same save.
//
//   const DetalheInfo kAtividades{
//       .nome = "EstCna", .classe = &Classe<TZq_estab_cnae>(),
//       .provedor = [](Session& s) -> TProvedor& { return *dmTolv(s).dspEstCna; },
//       .mestre = {"CD_ESTABELECIMENTO"},
//       .titulo = "     Atividades Econômicas realizadas pelo Estabelecimento",
//       .colunas = {{"CD_CNAE", "CNAE", 90}, {"CN_DESCRI", "Descrição", 0, true}},
//       .unicos = {"CD_CNAE"},
//       .rotulo_busca = "[F2] - CNAE"};
//   class TfrmEstabelecimento : public TfrmCadastroDetalhe {
//       TfrmEstabelecimento(Session& s) : TfrmCadastroDetalhe(s, kCadastroEstab) {
//           GradeDetalhe& g = AdicionaDetalhe(kAtividades, tsAtividades);
//           g.Busca = [this](GradeDetalhe& g) { /* the CNAE picker */ };
//           g.ValidaLinha = [](GradeDetalhe&, ClientDataSet& linha) { /* Abort() refuses */ };
//       }
//   };

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/mensagens.h"
#include "inspection/forms/f_cadastro.h"

namespace tolv {

class TProvedor;

//! A column of a detail grid.
struct ColunaDetalhe {
    std::string campo;      //!< "CD_CNAE"
    std::string titulo;     //!< "CNAE"
    int largura = 0;        //!< pixels; 0 fits
    bool leitura = false;   //!< shown only (descriptions of the code)
    std::string mascara;    //!< the cell editor's mask, "" for free text
};

//! What one detail grid is.
struct DetalheInfo {
    std::string nome;  //!< "EstCna": dataset "cds" + nome, grid "dbg" + nome, buttons "btnBusca"/"btnExcluir"/"btnIncluir" + nome
    const TClasse_Base* classe = nullptr;  //!< statements 1 (shape) and 2 (rows of one master, parameters named as `mestre`)
    //! The data module's provider the rows are applied through.
    std::function<TProvedor&(fw::web::Session&)> provedor;
    //! Master columns a detail row carries under the same names: the
    //! parameters of statement 2, copied into each new row (0 while the
    //! master is new, replaced by its provider at the save).
    std::vector<std::string> mestre;
    std::string titulo;  //!< title bar above the buttons
    std::vector<ColunaDetalhe> colunas;
    //! Columns that, with the master's, key the table: a row repeating
    //! another's is refused as its code comes in, and kept out. At the save,
    //! one another user saved meanwhile is named and the save refused.
    std::vector<std::string> unicos;
    //! Columns of the master whose values (in the order of `unicos`) a row
    //! may not repeat either, refused alike (the visit's own agent is none
    //! of its further agents).
    std::vector<std::string> unicos_mestre;
    //! The refusal's text; empty: the columns' titles and values, "já consta na lista!".
    std::string repetido;
    std::string rotulo_busca;  //!< "[F2] - CNAE"
    std::string rotulo_excluir = "[Delete] - Excluir";
    std::string rotulo_incluir = "[Insert] - Incluir";
};

//! One detail grid of a window: its dataset, grid and buttons, and the
//! steps the screen gives it.
struct GradeDetalhe {
    const DetalheInfo& info;
    const fw::data::ClientDataSet* registro = nullptr;  //!< the master
    std::unique_ptr<fw::data::ClientDataSet> cds;  //!< no provider until it is applied
    std::unique_ptr<fw::data::DataSource> ds;
    fw::web::Panel* pn = nullptr;
    fw::web::Panel* pnBotoes = nullptr;
    fw::web::Button* btnBusca = nullptr;
    fw::web::Button* btnExcluir = nullptr;
    fw::web::Button* btnIncluir = nullptr;
    fw::web::DBGrid* dbg = nullptr;

    //! The lookup of the row's code ("[F2]", and after "[Insert]"), the row already in edit.
    std::function<void(GradeDetalhe&)> Busca;
    //! The lookup "[Insert]" opens on the row it appends; unset, Busca's. One
    //! that does nothing leaves the row to be typed.
    std::function<void(GradeDetalhe&)> BuscaInclusao;
    //! Before a row with its code is posted; `fw::data::Abort()` refuses it
    //! (the row stays in edit). A row without its code is refused before,
    //! naming the code's column.
    std::function<void(GradeDetalhe&, fw::data::ClientDataSet&)> ValidaLinha;
    //! After each open (fields are new then): the field change handlers.
    std::function<void(GradeDetalhe&)> Aberto;

    //! The column of the row's code: the first editable one.
    const ColunaDetalhe* ColunaCodigo() const;
    //! Whether the row being edited holds the `unicos` of another row (or the master's `unicos_mestre`).
    bool Repetida() const;
    //! The first row (1-based) of the whole set that repeats an earlier row's
    //! `unicos` or the master's `unicos_mestre` as they stand now; 0 when
    //! none. Judged at the save: a row or the master may have changed since
    //! its own check.
    int PrimeiraRepetida() const;
    //! The `unicos` of the first row this edit would write that the database
    //! holds for the master though the grid did not when it was loaded (a
    //! row another user saved meanwhile); empty when there is none.
    std::vector<std::string> IncluidaPorOutro() const;
    //! Refuses the code just written into `campo`, one of `unicos` (from its
    //! OnChange): the cell gets back the value it held and the row stays,
    //! with what else it holds; a row being added that then holds nothing
    //! goes. Shows `texto`. Two refusals go through here: a code repeating
    //! another row's or the master's (RecusaRepetida, every grid), and a
    //! CNAE not found in the establishment's activities. A code not found
    //! in the other grids goes through the field lookup
    //! (ValidaCampoLookup), which clears it with its description: typed
    //! over a stored code, that row is left empty.
    void RecusaCodigo(fw::data::Field& campo, const std::string& texto, IconeMensagem icone);
    //! Refuses, as RecusaCodigo, a code that repeats another row's (or the
    //! master's), naming it; true then.
    bool RecusaRepetida(fw::data::Field& campo);
    //! The `unicos` as the row held them before the change being handled
    //! (taken as the row goes into edit, and after each code it keeps).
    std::vector<fw::data::Value> aceitos;
    //! A refused code being put back: the field's handlers do not run.
    bool repondo = false;

    //! Puts the current row into edit (appending one to an empty grid) and runs Busca.
    void btnBuscaClick();
    //! Appends a row, runs BuscaInclusao, and opens the editor of a row still without its code.
    void btnIncluirClick();
    //! A row being added whose code is still empty: the browser opens the
    //! editor in its first editable cell.
    void EditaLinhaNova();
    //! Deletes the current row, if any.
    void btnExcluirClick();
    //! F2, Insert, Delete, and Down/Up that post the row (Down on the last row appends one).
    void dbgKeyDown(int Key);
};

class TfrmCadastroDetalhe : public TfrmCadastro {
public:
    TfrmCadastroDetalhe(fw::web::Session& s, const CadastroInfo& info);
    ~TfrmCadastroDetalhe() override;

    //! The detail grids, in the order they are applied at a save.
    const std::vector<std::unique_ptr<GradeDetalhe>>& Detalhes() const { return m_detalhes; }

protected:
    //! Builds a detail grid filling `pai` (title, buttons, grid). Its order
    //! of addition is its order in a save; a deletion applies the details
    //! first, the master last.
    GradeDetalhe& AdicionaDetalhe(const DetalheInfo& info, fw::web::Component* pai);

    //! The master by key (statement 2), then each detail of it.
    void CarregaRegistro(const fw::data::Value& chave) override;
    //! Each detail opened empty (statement 1) for the new master.
    void NovoRegistro(fw::data::ClientDataSet& registro) override;
    //! Posts the detail rows being edited, the last grid first; then refuses
    //! the save (the edit stays, the row current) when a row repeats another
    //! of its grid or the master, or a row another user saved meanwhile,
    //! naming it.
    void AntesDeGravar(fw::data::ClientDataSet& registro) override;
    //! The master, then each detail attached to its provider.
    std::vector<fw::data::ClientDataSet*> DadosParaSalvar() override;
    //! Every detail row deleted, then the master: details applied first.
    std::vector<fw::data::ClientDataSet*> MarcaExclusao() override;
    void FechaRegistro() override;

    //! Loads every detail of the master record as it stands (statement 2).
    void CarregaDetalhes();

private:
    //! Attaches each detail dataset to its provider.
    void LigaProvedores();

    std::vector<std::unique_ptr<GradeDetalhe>> m_detalhes;
};

}  // namespace tolv
