/*
 * Turns a caller's user list statement into a printed report. Constructing the module fixes the
 * design and ties two pipelines to two datasets; Imprimir then fills them through CarregaDados,
 * chooses between the stored layout and the design, and hands the report on. Both statements run
 * in turn on the session's shared cdsGet_Data, which passes its rows to qrCab and then to qrRel.
 */
#include "admin/dmr_usuarios.h"

#include "common/mensagens.h"
#include "core/classe_base.h"
#include "core/classes_registro.h"
#include "core/classes_usuario.h"
#include "core/dm_principal.h"
#include "framework/report/listing_layout.h"
#include "reports/sessao_relatorio.h"

namespace tolv {

namespace rep = fw::report;

// The names "Rel" and "Cab" must stay equal to those the constructor binds, or the design would
// point at pipelines the report does not have.
rep::Layout DesenhoUsuarios() {
    rep::ListingDesign d;
    d.title = "Relação de Usuários";
    d.list_pipeline = "Rel";
    d.header_pipeline = "Cab";
    d.count_field = "CODIGO";
    d.columns = {{"Código ", "CODIGO", 14, rep::TextAlign::Right},
                 {"Login ", "NOME", 24},
                 {"Nome ", "NOMECOMPLETO", 0},
                 {"Perfil ", "PERFIL", 28},
                 {"Ativo ", "ATIVO", 10, rep::TextAlign::Center},
                 {"Cargo ", "DE_CARGO", 30},
                 {"Unidades ", "QTD_UNIDADES", 15, rep::TextAlign::Right},
                 {"Ações ", "QTD_ACOES", 12, rep::TextAlign::Right}};
    rep::Layout l = rep::BuildListingLayout(d);
    l.name = "repUsuarios";
    return l;
}

Tdmr_usuarios::Tdmr_usuarios(const pdmusuarios& vParams) : repUsuarios(DesenhoUsuarios()), Params(vParams) {
    repUsuarios.SetName("repUsuarios");
    repUsuarios.BindPipeline("Rel", ppRel);
    repUsuarios.BindPipeline("Cab", ppCab);
}

bool Tdmr_usuarios::CarregaDados() {
    Tdm& d = *Params.pGeral._ConKVB;
    TUniClientDataSet& runner = *d.cdsGet_Data;
    runner.Close();
    runner.Params().Clear();
    runner.SetCommandText(Classe<TDadosMunicipios>().Get_SQL(TipoBanco, 1));
    runner.OpenSetDataTo(qrCab);
    runner.Close();
    runner.Params().Clear();
    runner.SetCommandText(Params._SQL);
    runner.OpenSetDataTo(qrRel);
    qrRel.First();
    // The user rows alone decide the answer; an empty header does not stop the print.
    return !qrRel.IsEmpty();
}

void Tdmr_usuarios::Imprimir() {
    if (!CarregaDados()) {
        MostraMensagem("Não há dados para imprimir.", icInformacao);
        return;
    }
    // Copied before the stored layout is tried, so the design can be put back when that load
    // answers false.
    const rep::Layout desenho = repUsuarios.GetLayout();
    if (!CarregarLayoutPadrao(repUsuarios, kOrigemUsuarios)) repUsuarios.SetLayout(desenho);
    GerarRelatorioImpressao(Params.pGeral._Titulo, repUsuarios);
}

}  // namespace tolv
