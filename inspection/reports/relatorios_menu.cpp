/*
 * Maps the action names of the report menu to functions that open the matching forms.
 * RegistraRelatorios walks the table once and passes each pair to the caller's callback, so a new
 * report needs its header and one row in kAcoes.
 */
#include "inspection/reports/relatorios_menu.h"

#include "framework/web/session.h"
#include "inspection/reports/f_rel_atividade_estabelecimento.h"
#include "inspection/reports/f_rel_estabelecimentos.h"
#include "inspection/reports/f_rel_estabelecimentos_por_visitas.h"
#include "inspection/reports/f_rel_producao.h"
#include "inspection/reports/f_rel_producao_agente.h"
#include "inspection/reports/f_rel_visitas_agendadas.h"
#include "inspection/reports/f_rel_visitas_realizadas.h"

namespace tolv {

namespace {

// Being a plain function for each form type, an instance has an address that fits the `abre`
// pointer in the constexpr table. The form is released after ShowModal returns, so it outlives the
// dialog.
template <class F>
void Abre(fw::web::Session& s) {
    F& f = s.CreateForm<F>();
    f.ShowModal();
    s.ReleaseForm(f);
}

struct AcaoRelatorio {
    const char* acao;
    void (*abre)(fw::web::Session&);
};

constexpr AcaoRelatorio kAcoes[] = {
    {"acrEstabelecimentos", &Abre<TfrmRel_Estabelecimentos>},
    {"acrRelEstabelecimentosVisitas", &Abre<TfrmRel_EstabelecimentosVisitas>},
    {"acrAtividade_Estabelecimento", &Abre<TfrmRel_Atividade_Estabelecimento>},
    {"acrVisitas_Realizadas", &Abre<TfrmRel_Visitas_Realizadas>},
    {"acrVisitas_Agendadas", &Abre<TfrmRel_Visitas_Agendadas>},
    {"acrProducao", &Abre<TfrmRel_Producao_Geral>},
    {"acrProducao_Agente", &Abre<TfrmRel_Producao_Agente>},
};

}  // namespace

void RegistraRelatorios(const std::function<void(std::string acao, AbreRelatorio abre)>& registra) {
    for (const AcaoRelatorio& a : kAcoes) registra(a.acao, a.abre);
}

}  // namespace tolv
