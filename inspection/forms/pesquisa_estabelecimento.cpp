/*
 * Gives the shared simple search the same title, table and column pair for both targets, a dataset
 * field and an edit box.
 */
#include "inspection/forms/pesquisa_estabelecimento.h"

#include "common/f_pesquisa_simples.h"

namespace tolv {

void PesquisaEstabelecimento(fw::data::Field& campo) {
    PesquisaSimples_Campo("Estabelecimentos", "ZQ_ESTABELECIMENTO", "CD_ESTABELECIMENTO", "NOME_FANTASIA", campo);
}

void PesquisaEstabelecimento(fw::web::Edit& edit) {
    PesquisaSimples_Edit("Estabelecimentos", "ZQ_ESTABELECIMENTO", "CD_ESTABELECIMENTO", "NOME_FANTASIA", edit);
}

}  // namespace tolv
