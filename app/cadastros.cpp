/*
 * Ties each registry action of the main menu to a tab title and a function returning the session's
 * form. The table is constant, and no form is requested until an opener runs with a session.
 * Registration passes on only action and opener; titles are read through the span.
 */
#include "app/cadastros.h"

#include "admin/f_perfis.h"
#include "admin/f_usuarios.h"
#include "inspection/establishments/f_estabelecimentos.h"
#include "inspection/registries/f_agentes.h"
#include "inspection/registries/f_cnae.h"
#include "inspection/registries/f_finalidade.h"
#include "inspection/registries/f_origem.h"
#include "inspection/registries/f_procedimento.h"
#include "inspection/registries/f_providencias.h"
#include "inspection/registries/f_responsaveis.h"
#include "inspection/visits/f_agenda_visitas.h"
#include "inspection/visits/f_controle_visitas.h"
#include "inspection/visits/f_producao.h"
#include "inspection/visits/f_visitas.h"
#include "shell/main_form.h"

namespace tolv {

namespace {

// The accessor is a template argument, so each instantiation is a plain function whose address
// fits the table. Its declared type also picks the overload taking a Session, as with frmUsuarios.
template <class F, F& (*acessor)(fw::web::Session&)>
fw::web::Form& Abre(fw::web::Session& s) {
    return acessor(s);
}

//! The user and profile windows of this module get the main page's menu,
//! from which their rights editor takes its options.
template <class F, F& (*acessor)(fw::web::Session&)>
fw::web::Form& AbreComMenu(fw::web::Session& s) {
    F& f = acessor(s);
    TMainForm& principal = s.FormInstance<TMainForm>();
    // Both pointers lead into this session's main form, which keeps ownership, so the window must
    // not use them after that form is gone.
    f.Menu = principal.pmnTopo;
    f.Acoes = &principal.ActionList1;
    // Anything but "MENU" makes Principal() false.
    f.Modulo = "TOLV";
    return f;
}

// "acUsuarios_Tolv" must stay equal to kAcaoUsuarios, which the check against removing one's own
// access looks up.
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
    {"acUsuarios_Tolv", "Cad. Usuários", &AbreComMenu<TfrmUsuarios, frmUsuarios>},
    {"acPerfil_Tolv", "Cad. Perfis", &AbreComMenu<TfrmPerfis, frmPerfis>},
};

}  // namespace

std::span<const AbaCadastro> AbasCadastro() { return kAbas; }

void RegistraCadastros(const std::function<void(std::string acao, AbreCadastro abre)>& registra) {
    // Runs in table order; the callback gets its own copy of the action.
    for (const AbaCadastro& a : kAbas) registra(std::string(a.acao), a.abre);
}

}  // namespace tolv
