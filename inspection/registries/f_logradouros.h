#pragma once
// The streets registry (RUAS, saved through the main data module's
// cdsLogradouro). A new street starts from its postcode: leaving the
// postcode asks the postcode service ([Servicos] Cep) for the street, its
// district and municipality; a district the register lacks is written with
// the street when it is saved (none for an unknown municipality). A street
// the service returned whole takes the postcode's digits as its code and
// can no longer be changed, deleted or merged away; one the service only
// partly knew keeps its postcode and municipality locked. The list is searched by code,
// type, name, district and municipality. "Trocar Código" gives a street a
// new code and "Unificar" folds one street into another; both re-point
// every row of the family's tables that names the street, in one
// transaction, passing over the tables this database lacks.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/data/client_dataset.h"
#include "framework/data/data_source.h"
#include "inspection/forms/f_cadastro.h"

namespace tolv {

extern const CadastroInfo kCadastroLogradouros;

//! The four items of a postcode service reply; all empty for an unknown postcode.
struct RespostaCEP {
    std::string cep, logradouro, bairro, ibge;
};
//! Reads a reply ("cep:37200-000|logradouro:...|bairro:...|ibge:3138203|..."
//! or "erro:true"); nothing for a reply of another form.
std::optional<RespostaCEP> LeRespostaCEP(std::string_view resposta);

class TfrmLogradouros : public TfrmCadastro {
public:
    explicit TfrmLogradouros(fw::web::Session& s);
    ~TfrmLogradouros() override;

    // ---- Edit page ----
    fw::web::Label* lblCodigo;        //!< "CEP" while inserting, "Código" otherwise
    fw::web::Label* lblCEP;           //!< of dbeCEP; hidden while inserting
    fw::web::DBEdit* dbeSIGEP;        //!< the postcode looked up, in the code's place while inserting
    fw::web::DBEdit* dbeCEP_Inclusao; //!< the postcode typed when the lookup left none
    fw::web::Label* lblTipo;
    fw::web::DBLookupComboBox* dblCD_TIPOLOGR;
    fw::web::Button* btnBuscaMunicipio;
    fw::web::Button* btnBuscaBairro;
    // ---- List page ----
    fw::web::Edit* edCodigo;
    fw::web::Edit* edTipo;
    fw::web::Button* btnPesq_Tipo;
    fw::web::Edit* edBairro;
    fw::web::Button* btnPesq_Bairro;
    fw::web::Edit* edMunicipio;
    fw::web::Button* btnPesq_Municipio;
    fw::web::Button* btnUnificar;
    fw::web::Button* btnTroca;        //!< "Trocar Código"

    //! Address of the postcode service (from [Servicos] Cep when made); empty: off.
    std::string ServicoCep;
    int TempoLimiteCepMs = 10000;

    void dbeSIGEPExit();
    //! Fills the new street from the postcode service.
    void BuscaCEP(const std::string& cep);
    void edCodigoExit();
    void edBairroExit();
    void dbeSEGMENTOExit();
    void dbeAREAExit();
    void btnBuscaMunicipioClick();
    void btnBuscaBairroClick();
    void btnPesq_TipoClick();
    void btnPesq_BairroClick();
    void btnPesq_MunicipioClick();
    void btnAlterarClick();
    void btnExcluirClick();
    void btnTrocaClick();
    void btnUnificarClick();

protected:
    void Pesquisa(const std::string& texto) override;
    void CarregaRegistro(const fw::data::Value& chave) override;
    bool ValidaCampos() override;
    void NovoRegistro(fw::data::ClientDataSet& registro) override;
    void AntesDeGravar(fw::data::ClientDataSet& registro) override;
    fw::web::Component* FocoInclusao() const override;
    fw::web::Component* FocoAlteracao() const override;
    void RegistroSalvo() override;
    std::vector<fw::data::ClientDataSet*> DadosParaSalvar() override;
    void FechaRegistro() override;

private:
    void Mostrado();
    //! Insert layout: the postcode first, in the code's place.
    void LayoutInclusao();
    //! Browse layout: the code (disabled), then the postcode.
    void LayoutConsulta();
    void HabilitaEndereco(bool bairro, bool municipio);
    //! A code filter or answer read as a street code; false (message shown) when it is none.
    bool LeCodigo(fw::web::Edit* edit, const std::string& texto, int64_t& codigo);
    //! Rewrites a segment or area edit as `digitos` digits.
    void FormataNumero(const char* campo, int digitos, const char* mensagem);
    std::string FlagSigepDaLista() const;
    //! Forgets the district the postcode named, and drops one drawn for a save.
    void DescartaBairroNovo();

    //! A district the postcode named that the register lacks, in a known
    //! municipality: shown by name, written only with the street.
    struct BairroNovo {
        std::string nome, municipio;
    };
    std::optional<BairroNovo> m_bairro_novo;
    bool m_bairro_gravar = false;  //!< cdsBairro holds the new district, saved with the street
};

//! Whether the session user may add streets (his rights of "acCadLogradouro";
//! without a rights row he may). A refusal is shown and logged.
bool PermiteIncluirLogradouro();

//! The session's streets registry.
TfrmLogradouros& frmLogradouros();
TfrmLogradouros& frmLogradouros(fw::web::Session& s);

}  // namespace tolv
