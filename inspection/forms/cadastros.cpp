/*
 * Keeps the table that ties an action name to a tab caption and to the function that yields the
 * session's form. AbasCadastro hands the table out as it is, while RegistraCadastros passes each
 * action and its opener to a function of the caller. A further registry takes a row here and the
 * include of its form.
 */
#include "inspection/forms/cadastros.h"

#include "inspection/forms/f_agenda_visitas.h"
#include "inspection/forms/f_agentes.h"
#include "inspection/forms/f_cnae.h"
#include "inspection/forms/f_controle_visitas.h"
#include "inspection/forms/f_estabelecimentos.h"
#include "inspection/forms/f_finalidade.h"
#include "inspection/forms/f_origem.h"
#include "inspection/forms/f_procedimento.h"
#include "inspection/forms/f_producao.h"
#include "inspection/forms/f_providencias.h"
#include "inspection/forms/f_responsaveis.h"
#include "inspection/forms/f_visitas.h"

namespace tolv {

namespace {

// The accessor is a template argument, so each instance is a plain function without state whose
// address fits a constexpr table. Returning the base Form lets accessors of different form types
// share one signature.
template <class F, F& (*acessor)(fw::web::Session&)>
fw::web::Form& Abre(fw::web::Session& s) {
    return acessor(s);
}

// The table lives as long as the program, so the span over it stays valid.
constexpr AbaCadastro kAbas[] = {
    {"acProvidencia", "Cad. Providências", &Abre<TfrmProvidencias, frmProvidencias>},
    {"acOrigem", "Cad. Origem Visitas", &Abre<TfrmOrigem, frmOrigem>},
    {"acFinalidade", "Cad. Finalidades Visitas", &Abre<TfrmFinalidade, frmFinalidade>},
    {"acAgente", "Cad. Agentes", &Abre<TfrmAgentes, frmAgentes>},
    {"acResponsavel", "Cad. Responsáveis", &Abre<TfrmResponsaveis, frmResponsaveis>},
    {"acCNAE", "Cad. CNAE", &Abre<TfrmCNAE, frmCNAE>},
    {"acProcedimento", "Cad. Procedimentos", &Abre<TfrmProcedimento, frmProcedimento>},
    {"acEstabelecimento", "Cad. Estabelecimentos", &Abre<TfrmEstabelecimento, frmEstabelecimento>},
    {"acAgenda_Visita", "Agendamentos Visitas", &Abre<TfrmAgenda_Visitas, frmAgenda_Visitas>},
    {"acControle_Visitas", "Controle Visitas Agendadas", &Abre<TfrmControle_Visitas, frmControle_Visitas>},
    {"acVisita", "Registro Visita", &Abre<TfrmVisitas, frmVisitas>},
    {"acProducao", "Produção Diária", &Abre<TfrmProducao, frmProducao>},
};

}  // namespace

std::span<const AbaCadastro> AbasCadastro() { return kAbas; }

void RegistraCadastros(const std::function<void(std::string acao, AbreCadastro abre)>& registra) {
    for (const AbaCadastro& a : kAbas) registra(std::string(a.acao), a.abre);
}

}  // namespace tolv
