// The main data module's field handlers: the set-text normalisers over a
// small in-memory record, and the code lookups of the street registry and
// the field lookup itself against fresh demo databases.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/change_principal.h"
#include "core/classes_endereco.h"
#include "core/consulta_lookup.h"
#include "tests/core/dm_fixture.h"

namespace tolv {
namespace {

using fw::data::Field;
using fw::data::FieldDef;
using fw::data::FieldType;

//! A record with one text field per normaliser, in insert state.
class Registro {
public:
    Registro() {
        std::vector<FieldDef> defs;
        for (const char* n : {"FONE", "CID", "AREA", "SN", "NOME"})
            defs.push_back(FieldDef{.name = n, .type = FieldType::String, .size = 20});
        for (const char* n : {"PESO", "ESTATURA"}) defs.push_back(FieldDef{.name = n, .type = FieldType::Float});
        defs.push_back(FieldDef{.name = "IMC", .type = FieldType::String, .size = 10});
        ds.SetFieldDefs(defs);
        ds.CreateDataSet();
        ds.Append();
    }
    //! The stored text after typing `texto` through `h`; "<null>" when cleared.
    template <class H>
    std::string Digita(const char* campo, std::string_view texto, H h) {
        Field& f = ds.FieldByName(campo);
        f.SetAsString("anterior");
        h(f, texto);
        return f.IsNull() ? "<null>" : f.AsString();
    }
    fw::data::ClientDataSet ds{"cdsTeste"};
};

TEST(ChangePrincipalTest, SetTextNormalisers) {
    struct Caso {
        void (*handler)(Field&, std::string_view);
        const char* campo;
        const char* digitado;
        const char* guardado;
    };
    using C = TChange_principal;
    const Caso casos[] = {
        {&C::CorrigeTELEFONE, "FONE", "(  )     -", "<null>"},
        {&C::CorrigeTELEFONE, "FONE", " (  ) ", "<null>"},
        {&C::CorrigeTELEFONE, "FONE", "3821-1234", "(00) 3821-1234"},
        {&C::CorrigeTELEFONE, "FONE", "98821-1234", "(00)98821-1234"},
        {&C::CorrigeTELEFONE, "FONE", "(35) 3821-1234", "(35) 3821-1234"},
        {&C::CorrigeTELEFONE, "FONE", "35988211234", "(35)98821-1234"},
        {&C::CorrigeTELEFONE, "FONE", "821-1234", "821-1234"},          // 7 digits: as typed
        {&C::CorrigeTELEFONE, "FONE", "+55 35 98821-1234", "+55 35 98821-1234"},  // 13 digits
        {&C::CorrigeCID, "CID", "a00", "A00."},
        {&C::CorrigeCID, "CID", "a001", "A00.1"},
        {&C::CorrigeCID, "CID", "a00.", "A00."},
        {&C::CorrigeCID, "CID", "z99.9", "Z99.9"},
        {&C::CorrigeCID, "CID", "  ", "<null>"},
        {&C::Corrige00, "AREA", "7", "07"},
        {&C::Corrige00, "AREA", " 12 ", "12"},
        {&C::Corrige00, "AREA", "123", "123"},
        {&C::Corrige00, "AREA", "FA", "<null>"},
        {&C::Corrige00, "AREA", "", "<null>"},
        {&C::Corrige000, "AREA", "7", "007"},
        {&C::Corrige000, "AREA", "1,5", "<null>"},
        {&C::SetMaiusculo, "NOME", "maria", "MARIA"},
        {&C::SetMaiusculo, "NOME", " ", "<null>"},
    };
    Registro r;
    for (const Caso& c : casos)
        EXPECT_EQ(r.Digita(c.campo, c.digitado, c.handler), c.guardado) << c.campo << " <- '" << c.digitado << "'";
}

TEST(ChangePrincipalTest, BodyMassIndexFromWeightAndHeight) {
    struct Caso {
        const char* campo;   // typed into
        const char* texto;
        double outro;        // the other of PESO/ESTATURA, already stored (0: null)
        const char* imc;
    };
    const Caso casos[] = {
        {"ESTATURA", "175", 70, "22,86"},   // centimetres
        {"ESTATURA", "1,75", 70, "22,86"},  // metres
        {"PESO", "70", 1.75, "22,86"},
        {"ESTATURA", "2", 80, "200000,00"},  // a whole number is taken as centimetres
        {"PESO", "0", 1.75, "<null>"},
        {"ESTATURA", "175", 0, "<null>"},    // no weight yet
        {"PESO", "abc", 1.75, "anterior"},   // not a number: nothing changes
    };
    for (const Caso& c : casos) {
        Registro r;
        const std::string outro = std::string(c.campo) == "PESO" ? "ESTATURA" : "PESO";
        if (c.outro > 0) r.ds.FieldByName(outro).SetAsFloat(c.outro);
        r.ds.FieldByName("IMC").SetAsString("anterior");
        TChange_principal::CalculaIMC(r.ds.FieldByName(c.campo), c.texto);
        Field& imc = r.ds.FieldByName("IMC");
        EXPECT_EQ(imc.IsNull() ? "<null>" : imc.AsString(), c.imc) << c.campo << " <- " << c.texto;
    }
    Registro r;
    TChange_principal::CalculaIMC(r.ds.FieldByName("PESO"), "70,5");
    EXPECT_DOUBLE_EQ(r.ds.FieldByName("PESO").AsFloat(), 70.5);  // the typed text is stored
}

class LookupPrincipalTest : public DmTest {
protected:
    LookupPrincipalTest() {
        dm->MostraMensagem = [this](std::string_view t, int) { mensagens.emplace_back(t); };
        for (const char* sql : {
                 "INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('3138203', 'LAVRAS', 'MG')",
                 "INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('3170701', 'VARGINHA', 'MG')",
                 "INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('00001', 'CENTRO', '3138203')",
                 "INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('00002', 'JARDIM GLÓRIA', '3138203')",
                 "INSERT INTO RUAS (CD_LOGRADOURO, NOME, CD_BAIRRO) VALUES (17, 'RUA DAS FLORES', '00001')"})
            ExecMain(sql);
    }
    //! A new street in cdsLogradouro, as the street registry appends one.
    ClientDataSet& NovaRua() {
        Carrega(*dm->cdsLogradouro, Classe<TRuas>(), 1);
        dm->cdsLogradouro->Append();
        return *dm->cdsLogradouro;
    }
    std::vector<std::string> mensagens;
};

TEST_F(LookupPrincipalTest, StreetRegistryLooksUpDistrictAndMunicipality) {
    ClientDataSet& r = NovaRua();
    EXPECT_EQ(r.FieldByName("CD_LOGRADOURO").AsInteger(), 0);

    // A short district code is zero-filled before it is looked up.
    r.FieldByName("CD_BAIRRO").SetAsString("2");
    EXPECT_EQ(r.FieldByName("CD_BAIRRO").AsString(), "00002");
    EXPECT_EQ(r.FieldByName("BAIRRO").AsString(), "JARDIM GLÓRIA");
    EXPECT_EQ(r.FieldByName("CD_MUNICIPIO").AsString(), "3138203");
    EXPECT_EQ(r.FieldByName("MUNICIPIO").AsString(), "LAVRAS");  // the municipality's own lookup ran
    EXPECT_EQ(r.FieldByName("UF").AsString(), "MG");
    EXPECT_TRUE(mensagens.empty());

    // Not found: receiving fields and the code cleared, one message; quotes are only data.
    for (const char* codigo : {"99999", "1'OR'1'"}) {
        mensagens.clear();
        r.FieldByName("CD_MUNICIPIO").SetAsString(codigo);
        EXPECT_TRUE(r.FieldByName("CD_MUNICIPIO").IsNull()) << codigo;
        EXPECT_TRUE(r.FieldByName("MUNICIPIO").IsNull()) << codigo;
        EXPECT_TRUE(r.FieldByName("UF").IsNull()) << codigo;
        EXPECT_EQ(mensagens, std::vector<std::string>{"Município não encontrado!"}) << codigo;
    }

    // Clearing the district clears its description and municipality, silently.
    mensagens.clear();
    r.FieldByName("CD_BAIRRO").SetAsString("00001");
    EXPECT_EQ(r.FieldByName("MUNICIPIO").AsString(), "LAVRAS");
    r.FieldByName("CD_BAIRRO").Clear();
    EXPECT_TRUE(r.FieldByName("BAIRRO").IsNull());
    EXPECT_TRUE(r.FieldByName("CD_MUNICIPIO").IsNull());
    EXPECT_TRUE(r.FieldByName("MUNICIPIO").IsNull());
    EXPECT_TRUE(mensagens.empty());

    // A district code that is not a number is refused with the conversion error.
    EXPECT_THROW(r.FieldByName("CD_BAIRRO").SetAsString("ab"), fw::data::ConversionError);
    EXPECT_FALSE(dm->cdsValidacao->Active());
}

TEST_F(LookupPrincipalTest, YesNoAcceptsSOrNInAnyCaseAndRefusesTheRest) {
    Registro r;
    auto sn = [this](Field& f, std::string_view t) { TChange_principal::VerificaSN(*dm, f, t); };
    EXPECT_EQ(r.Digita("SN", "s", sn), "S");
    EXPECT_EQ(r.Digita("SN", " n ", sn), " N ");  // spaces kept
    EXPECT_EQ(r.Digita("SN", "", sn), "<null>");
    EXPECT_TRUE(mensagens.empty());
    EXPECT_EQ(r.Digita("SN", "x", sn), "<null>");
    EXPECT_EQ(mensagens, std::vector<std::string>{"Informe \"S\" ou \"N\" !"});
}

TEST_F(LookupPrincipalTest, NewDistrictTakesAFiveDigitKeyFromTheCounter) {
    ExecMain("UPDATE OR INSERT INTO PK (TABELA, ID) VALUES ('REGIAO', 41) MATCHING (TABELA)");
    Carrega(*dm->cdsBairro, Classe<TRegiao>(), 1);
    dm->cdsBairro->Append();
    EXPECT_EQ(dm->cdsBairro->FieldByName("CD_BAIRRO").AsString(), "00042");
}

TEST_F(LookupPrincipalTest, FieldLookupKeysColumnsAndReceivers) {
    ClientDataSet& r = NovaRua();
    ClientDataSet& v = *dm->cdsValidacao;
    Field& municipio = r.FieldByName("CD_MUNICIPIO");
    municipio.OnChange = nullptr;
    municipio.SetAsString("3170701");
    r.FieldByName("UF").SetAsString("MG");

    // Two key columns, both compared as text; columns copied by position, a
    // repeated column into two fields, a receiver the record lacks skipped.
    ArgumentosLookup dois{"CADMUN", "CD_MUNICIPIO,UF", "MUNICIPIO,MUNICIPIO,UF", "MUNICIPIO,NOME,NAO_EXISTE", "x"};
    EXPECT_EQ(ConsultaLookup(v, dois, municipio), ResultadoLookup::Encontrado);
    EXPECT_EQ(r.FieldByName("MUNICIPIO").AsString(), "VARGINHA");
    EXPECT_EQ(r.FieldByName("NOME").AsString(), "VARGINHA");
    r.FieldByName("UF").SetAsString("SP");
    EXPECT_EQ(ConsultaLookup(v, dois, municipio), ResultadoLookup::NaoEncontrado);
    EXPECT_TRUE(municipio.IsNull());
    EXPECT_TRUE(r.FieldByName("NOME").IsNull());

    // A whole-number key: digits match, anything else is not found without a statement error.
    Field& tipo = r.FieldByName("NR_INI");
    tipo.OnChange = nullptr;
    const ArgumentosLookup rua{"RUAS", "CD_LOGRADOURO", "NOME", "", "x", "I"};
    tipo.SetAsInteger(17);
    EXPECT_EQ(ConsultaLookup(v, rua, tipo), ResultadoLookup::Encontrado);
    EXPECT_EQ(r.FieldByName("NOME").AsString(), "RUA DAS FLORES");
    Field& texto = r.FieldByName("CEP");
    texto.SetAsString("1 OR 1=1");
    EXPECT_EQ(ConsultaLookup(v, rua, texto), ResultadoLookup::NaoEncontrado);
    EXPECT_TRUE(r.FieldByName("NOME").IsNull());
    EXPECT_FALSE(v.Active());
}

}  // namespace
}  // namespace tolv
