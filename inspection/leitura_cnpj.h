#pragma once
// Reading the replies of the two company-registry services into the boxes
// of the company lookup. Each reader walks the reply's members in their
// order; some keys change how the following ones are read (the last
// container met: the main activity, the partners' list, the city ...).

#include <string>
#include <string_view>

namespace tolv {

//! What the lookup's result boxes hold.
struct DadosEmpresa {
    std::string tipo;
    std::string razao_social;
    std::string abertura;
    std::string nome_fantasia;
    std::string situacao;
    std::string endereco;
    std::string numero;
    std::string bairro;
    std::string municipio;
    std::string uf;
    std::string cep;
    std::string telefone;
    std::string cnae;
    std::string complemento;
};

//! First service: fills the boxes from a JSON object reply. Throws on a body
//! that is not a JSON object.
void LeRespostaA(std::string_view json, DadosEmpresa& dados);

//! Second service: fills the boxes and returns the error detail of the
//! reply ("" when none). Throws on a body that is not a JSON object.
std::string LeRespostaB(std::string_view json, DadosEmpresa& dados);

//! The error detail of a second-service reply without touching any box
//! ("" when the body holds none or is not JSON).
std::string DetalheErroB(std::string_view json);

//! True when a first-service reply answered 200 reports a failure of its
//! own ("status": "ERROR"), so the second service should be asked.
bool RespostaAComErro(std::string_view json);

}  // namespace tolv
