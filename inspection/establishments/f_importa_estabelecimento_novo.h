#pragma once
// Company lookup by CNPJ: the number is sent to a first company-registry
// service and, when that one fails, to a second; the reply fills the boxes,
// and "Importar" (modal result 1) lets the establishment registry copy them
// into the new establishment (ImportaPara). The services' addresses come
// from the configuration ([Servicos] Cnpj: the first service's address,
// then ";" and the second's); with none the lookup says it is off.

#include <string>

#include "framework/data/client_dataset.h"
#include "framework/web/controls.h"
#include "inspection/leitura_cnpj.h"

namespace tolv {

//! The two services' base addresses ("" when not set).
struct ServicosCnpj {
    std::string a;
    std::string b;
    bool Ligado() const { return !a.empty() || !b.empty(); }
};
//! "https://a.example;https://b.example" (blanks and a final "/" dropped).
ServicosCnpj LeServicosCnpj(std::string_view configuracao);

class TfrmEstabelecimento_Importar_Novo : public fw::web::Form {
public:
    static constexpr const char* kCaption = ".: Pesquisa de Empresas na Base Nacional do SERPRO ::..";

    explicit TfrmEstabelecimento_Importar_Novo(fw::web::Session& s);
    //! The services the session's configuration names.
    static ServicosCnpj ServicosDaSessao(fw::web::Session& s);

    void btnPesquisarClick();
    //! Copies the result into the master being inserted; nothing when the
    //! company name is blank. The street is matched by the start of its
    //! name, preferring streets of the reply's municipality.
    void ImportaPara(fw::data::ClientDataSet& cdsEstab);

    //! The boxes as one record, and back.
    DadosEmpresa Dados() const;
    void MostraDados(const DadosEmpresa& d);

    ServicosCnpj Servicos;       //!< read from the configuration when made
    int TempoLimite = 50000;     //!< ms per request
    std::string Msg_Erro;        //!< error detail of the second service

    fw::web::Edit* edCNPJ;
    fw::web::Button* btnPesquisar;
    fw::web::Edit* edTipo;
    fw::web::Edit* edRazaoSocial;
    fw::web::Edit* edAbertura;
    fw::web::Edit* edNomeFantasia;
    fw::web::Edit* edSituacao;
    fw::web::Edit* edEndereco;
    fw::web::Edit* edNumero;
    fw::web::Edit* edBairro;
    fw::web::Edit* edMunicipio;
    fw::web::Edit* edUF;
    fw::web::Edit* edCEP;
    fw::web::Edit* edTelefone;
    fw::web::Edit* edCNAE;
    fw::web::Edit* edComplemento;  //!< hidden
    fw::web::Button* btnImportar;
    fw::web::Button* btnCancelar;

private:
    void edCNPJChange();
    void edCNPJExit();
    void ConsultaA(const std::string& cnpj);
    void ConsultaB(const std::string& cnpj);
    fw::web::Edit* Caixa(fw::web::Component* pai, const char* nome, const char* rotulo, int x, int y, int largura);
    //! The code of the registered street whose name starts like the address
    //! (0 when none).
    int LogradouroDoEndereco() const;
};

}  // namespace tolv
