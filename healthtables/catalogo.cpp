/*
 * Ties each table name of the health system to the object that serves it, through a constant array
 * of names and getter functions. A caller either walks the whole array through CatalogoSaude or
 * asks ClasseDaTabela for a single table, which scans the rows and calls the getter of the
 * matching one. The array holds function addresses, not objects, so it is a compile-time constant
 * and listing it calls no getter.
 */
#include "healthtables/catalogo.h"

#include "healthtables/classe_internacao.h"
#include "healthtables/classes_cidadao.h"
#include "healthtables/classes_estoque.h"
#include "healthtables/classes_faturamento.h"
#include "healthtables/classes_formularios.h"
#include "healthtables/classes_profissional.h"

namespace tolv {
namespace {

// Gives the getters of all classes one function type, so that a single array column can hold them.
// The caller receives a reference to the object behind Classe<C>() and must not delete it.
template <class C>
const TClasse_Base& Obter() {
    return Classe<C>();
}

// The class name, the table name and the template argument of a row must belong together, as
// nothing compares them. A class without a row here is not found by ClasseDaTabela.
constexpr ClasseSaude kCatalogo[] = {
    {"TCadsocial", "CADSOCIAL", &Obter<TCadsocial>},
    {"TCadsocial_caduni", "CADSOCIAL_CADUNI", &Obter<TCadsocial_caduni>},
    {"TCadsocial_continuo", "CADSOCIAL_CONTINUO", &Obter<TCadsocial_continuo>},
    {"TCadsocial_obrigatorios", "CADSOCIAL_OBRIGATORIOS", &Obter<TCadsocial_obrigatorios>},
    {"TDomicilio", "DOMICILIO", &Obter<TDomicilio>},
    {"TFotos", "FOTOS", &Obter<TFotos>},
    {"TNacionalidade", "NACIONALIDADE", &Obter<TNacionalidade>},
    {"TCadmedico", "CADMEDICO", &Obter<TCadmedico>},
    {"TUnidade_prof", "UNIDADE_PROF", &Obter<TUnidade_prof>},
    {"TUnidade_prof_espec", "UNIDADE_PROF_ESPEC", &Obter<TUnidade_prof_espec>},
    {"TMedico_convenio", "MEDICO_CONVENIO", &Obter<TMedico_convenio>},
    {"TMedico_proced", "MEDICO_PROCED", &Obter<TMedico_proced>},
    {"TMedico_proced_convenio", "MEDICO_PROCED_CONVENIO", &Obter<TMedico_proced_convenio>},
    {"TCaduni_habilitacao", "CADUNI_HABILITACAO", &Obter<TCaduni_habilitacao>},
    {"TCaduni_psf", "CADUNI_PSF", &Obter<TCaduni_psf>},
    {"TCaduni_ine", "CADUNI_INE", &Obter<TCaduni_ine>},
    {"TTelefones_uteis", "TELEFONES_UTEIS", &Obter<TTelefones_uteis>},
    {"TInternacao", "INTERNACAO", &Obter<TInternacao>},
    {"TConvenios", "CONVENIOS", &Obter<TConvenios>},
    {"TPlanos", "PLANOS", &Obter<TPlanos>},
    {"TFatura_bpa_tu", "FATURA_BPA_TU", &Obter<TFatura_bpa_tu>},
    {"TCadproced", "CADPROCED", &Obter<TCadproced>},
    {"TCadest", "CADEST", &Obter<TCadest>},
    {"TCadest_outros", "CADEST_OUTROS", &Obter<TCadest_outros>},
    {"TDesfor", "DESFOR", &Obter<TDesfor>},
    {"TPrescricao_modelo", "PRESCRICAO_MODELO", &Obter<TPrescricao_modelo>},
    {"TPrescricao_modelo_item", "PRESCRICAO_MODELO_ITEM", &Obter<TPrescricao_modelo_item>},
    {"TCampo_customizado", "CAMPO_CUSTOMIZADO", &Obter<TCampo_customizado>},
    {"TDesenho_campo_customizado", "DESENHO_CAMPO_CUSTOMIZADO", &Obter<TDesenho_campo_customizado>},
    {"TQuestionario", "QUESTIONARIO", &Obter<TQuestionario>},
    {"TChamadas", "CHAMADAS", &Obter<TChamadas>},
    {"TSenhas_totem", "SENHAS_TOTEM", &Obter<TSenhas_totem>},
    {"TRecado", "RECADO", &Obter<TRecado>},
    {"TNotificacao", "NOTIFICACAO", &Obter<TNotificacao>},
    {"TArquivos_android", "ARQUIVOS_ANDROID", &Obter<TArquivos_android>},
    {"TEncaminhamento_pdf", "ENCAMINHAMENTO_PDF", &Obter<TEncaminhamento_pdf>},
};

}  // namespace

std::span<const ClasseSaude> CatalogoSaude() { return kCatalogo; }

// Compares the text exactly: CADEST does not stop at the row CADEST_OUTROS, and cadest in lower
// case gives null.
const TClasse_Base* ClasseDaTabela(std::string_view tabela) {
    for (const auto& c : kCatalogo)
        if (c.tabela == tabela) return &c.obter();
    return nullptr;
}

}  // namespace tolv
