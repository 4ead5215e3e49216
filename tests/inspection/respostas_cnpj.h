/*
 * Gives two JSON bodies for a company record in unlike layouts, as string constants that need no
 * service to be reached.
 */
#pragma once
// Replies of the two company-registry services as the tests' stand-ins give them.

namespace tolv {

// The flat layout, in display formats: a day-first date and a dotted CEP. In a raw string \" stays
// two characters, so it is still an escape when the JSON is read.
inline constexpr const char* kRespostaA = R"({
  "abertura": "02/01/2001", "situacao": "ATIVA", "tipo": "MATRIZ", "nome": "PADARIA \"BOM PAO\" LTDA",
  "fantasia": "BOM PÃO", "atividade_principal": [{"code": "10.91-1-02", "text": "Padaria e confeitaria"}],
  "atividades_secundarias": [{"code": "47.21-1-02", "text": "Comércio de pães"}],
  "qsa": [{"nome": "JOSE DA SILVA", "qual": "49-Sócio-Administrador"}],
  "logradouro": "TIRADENTES", "numero": "120", "complemento": "LOJA 2", "cep": "37.200-010",
  "bairro": "CENTRO", "municipio": "LAVRAS", "uf": "MG", "telefone": "(35) 3821-0000",
  "capital_social": "10000.00", "status": "OK"
})";

// The nested layout: an ISO date, a CEP of bare digits, and a null first phone, so the number is
// found only in ddd2 and telefone2.
inline constexpr const char* kRespostaB = R"({
  "razao_social": "MERCADO DO ZE LTDA",
  "estabelecimento": {
    "tipo": "Matriz", "nome_fantasia": "MERCADO DO ZE", "situacao_cadastral": "Ativa",
    "data_inicio_atividade": "2010-05-03", "tipo_logradouro": "AVENIDA", "logradouro": "BRASIL",
    "numero": "99", "bairro": "JARDIM", "cep": "37010000", "ddd1": null, "telefone1": null,
    "ddd2": "35", "telefone2": "32120000",
    "atividade_principal": {"id": "4711302", "descricao": "Comércio varejista - supermercados"},
    "estado": {"id": 31, "nome": "Minas Gerais", "sigla": "MG"},
    "cidade": {"id": 3170701, "nome": "Varginha"}
  }
})";

}  // namespace tolv
