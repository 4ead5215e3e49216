/*
 * Describes the street picker to the shared address picker: streets joined to their type, district
 * and municipality, searched by one of three names. Searching, paging and preferences run in the
 * base class; this class adds a fixed sort column and the way to the streets registry, which opens
 * only after two checks.
 */
#include "inspection/pickers/f_pesq_logradouro.h"

#include "common/cadastro_novo.h"
#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "inspection/registries/f_logradouros.h"

namespace tolv {

using namespace fw::web;

// The search columns carry table aliases because a WHERE condition cannot use a select alias: the
// district is searched as B.DESCRICAO but shown as BAIRRO. The LEFT JOINs keep a street listed
// when it has no type, district or municipality.
TfrmPesq_Logradouro::TfrmPesq_Logradouro(Session& s)
    : TfrmPesqEndereco(
          s, {.nome = "frmPesq_Logradouro",
              .caption = "Localizando Logradouros",
              .tela = "PESQ_RUAS",
              .campos = {{"Descrição", "R.NOME"}, {"Bairro", "B.DESCRICAO"}, {"Município", "M.MUNICIPIO"}},
              .colunas = {{.field = "CD_LOGRADOURO", .title = "Código", .width = 70},
                          {.field = "TIPO", .title = "Tipo", .width = 80},
                          {.field = "NOME", .title = "Nome", .width = 220},
                          {.field = "BAIRRO", .title = "Bairro", .width = 140},
                          {.field = "MUNICIPIO", .title = "Município", .width = 120},
                          {.field = "UF", .title = "UF", .width = 40}},
              .sql_base = "SELECT R.*, T.TIPO, B.DESCRICAO AS BAIRRO, M.MUNICIPIO, M.UF FROM RUAS R LEFT JOIN "
                          "TIPOLOGR T ON T.CD_TIPOLOGR = R.CD_TIPOLOGR LEFT JOIN REGIAO B ON B.CD_BAIRRO = "
                          "R.CD_BAIRRO LEFT JOIN CADMUN M ON M.CD_MUNICIPIO = R.CD_MUNICIPIO ",
              .chave = "CD_LOGRADOURO"}) {}

// Stays the same whichever field is searched, so a search by district or municipality also lists
// its streets by name.
std::string TfrmPesq_Logradouro::Ordem() const { return "NOME"; }

bool TfrmPesq_Logradouro::AbreCadastro() {
    Session& s = GetSession();
    TfrmLogradouros& cadastro = frmLogradouros(s);
    if (cadastro.Showing()) {
        MostraMensagem("O Cadastro de Logradouros já está aberto. Feche-o e tente novamente!", icInformacao);
        return false;
    }
    // Asked only once the registry is known to be closed; a refusal returns before anything opens,
    // and the list is not searched again.
    if (!PermiteIncluirLogradouro()) return false;
    AbreCadastroNovo(cadastro);
    return true;
}

TfrmPesq_Logradouro& frmPesq_Logradouro(Session& s) { return s.FormInstance<TfrmPesq_Logradouro>(); }
TfrmPesq_Logradouro& frmPesq_Logradouro() { return frmPesq_Logradouro(SessaoAtual()); }

}  // namespace tolv
