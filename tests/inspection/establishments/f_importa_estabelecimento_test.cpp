// Company lookup by CNPJ against stand-ins of the two registry services:
// the first service's reply, the fall-back to the second on an error status,
// a time-out, an error reply or a body that is not JSON; the second
// service's error details under both spellings of their key; the readers'
// rules; and the import into a new establishment, whose street is matched by
// a bound name, preferring streets of the reply's municipality.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/classe_base.h"
#include "inspection/classes/classes_zq_estabelecimento.h"
#include "inspection/dm_tolv_sessao.h"
#include "inspection/establishments/f_importa_estabelecimento_novo.h"
#include "inspection/leitura_cnpj.h"
#include "tests/inspection/forms/cadastro_fixture.h"
#include "tests/inspection/respostas_cnpj.h"
#include "tests/support/servico_falso.h"

namespace tolv {
namespace {

using namespace std::chrono_literals;
using testing::ServicoFalso;

constexpr const char* kCnpj = "11222333000181";

class ImportaCnpjTest : public CadastroTest {
protected:
    TfrmEstabelecimento_Importar_Novo& Mostra() {
        s.Run([&] {
            f = &s.Get().CreateForm<TfrmEstabelecimento_Importar_Novo>();
            f->Servicos = {a.Endereco(), b.Endereco()};
            f->TempoLimite = 400;
            resultado = f->ShowModal();
        });
        return *f;
    }
    void Pesquisa(const std::string& cnpj = "11.222.333/0001-81") {
        s.Type(f->edCNPJ, cnpj);
        s.Click(f->btnPesquisar);
    }
    // Gives the newest message of all sent so far, or an empty string when there is none. To prove
    // that a step was silent, compare the number of messages before and after it instead.
    std::string UltimaMensagem() const {
        const auto m = s.AllSent().Messages();
        return m.empty() ? "" : m.back();
    }

    ServicoFalso a;
    ServicoFalso b;
    TfrmEstabelecimento_Importar_Novo* f = nullptr;
    int resultado = -1;
};

// Addresses are split at the semicolon, trimmed and stripped of their final slash, since request
// paths begin with one. A single address fills a and leaves b empty, which still counts as
// switched on; a lone separator between blanks does not.
TEST(LeituraCnpj, ServiceAddressesComeFromOneSetting) {
    const ServicosCnpj s = LeServicosCnpj(" https://a.example/ ; https://b.example/api/ ");
    EXPECT_EQ(s.a, "https://a.example");
    EXPECT_EQ(s.b, "https://b.example/api");
    EXPECT_TRUE(LeServicosCnpj("https://a.example").Ligado());
    EXPECT_EQ(LeServicosCnpj("https://a.example").b, "");
    EXPECT_FALSE(LeServicosCnpj("").Ligado());
    EXPECT_FALSE(LeServicosCnpj(" ; ").Ligado());
}

TEST_F(ImportaCnpjTest, TheFirstServiceAnswersAndTheSecondIsNotAsked) {
    a.Responde(std::string("/v1/cnpj/") + kCnpj, {.corpo = kRespostaA});
    Mostra();
    EXPECT_EQ(f->Caption(), TfrmEstabelecimento_Importar_Novo::kCaption);
    Pesquisa();
    EXPECT_EQ(f->edRazaoSocial->Text(), "PADARIA BOM PAO LTDA");
    EXPECT_EQ(f->edCNAE->Text(), "Padaria e confeitaria");
    EXPECT_TRUE(s.Sent().Messages().empty());
    // An ASSERT, because the next check indexes the first request and must not run on an empty
    // list.
    ASSERT_EQ(a.Pedidos().size(), 1u);
    EXPECT_EQ(a.Pedidos()[0].cabecalhos["accept"], "application/json");
    EXPECT_TRUE(b.Pedidos().empty());
    EXPECT_EQ(f->Caption(), TfrmEstabelecimento_Importar_Novo::kCaption);
}

TEST_F(ImportaCnpjTest, TheSecondServiceIsAskedWhenTheFirstFails) {
    const std::string caminho_a = std::string("/v1/cnpj/") + kCnpj;
    // Each entry is a different way for the first service to fail. The third arrives with status
    // 200 and well-formed JSON, so the body's own "ERROR" status has to be read as well as the
    // HTTP one.
    const ServicoFalso::Resposta falhas[] = {
        {.status = 500, .corpo = "Internal Server Error", .tipo = "text/plain"},
        {.status = 200, .corpo = kRespostaA, .atraso = 2s},  // past the time-out
        {.status = 200, .corpo = R"({"status": "ERROR", "message": "CNPJ rejeitado pela Receita Federal"})"},
        {.status = 200, .corpo = "<html>indisponível</html>", .tipo = "text/html"},
        {.status = 404, .corpo = R"({"status": "ERROR"})"},
    };
    b.Responde(std::string("/cnpj/") + kCnpj, {.corpo = kRespostaB});
    Mostra();
    int n = 0;
    for (const auto& falha : falhas) {
        // The trace shows the index from 0, and the increment then makes n the number of rounds
        // begun. In the first round the trace says 0 and b must have had 1 request, in the last 4
        // and 5.
        SCOPED_TRACE(n++);
        a.Responde(caminho_a, falha);
        // Empties the boxes between rounds; otherwise the company shown by the round before would
        // satisfy the checks even if this search filled in nothing.
        s.Run([&] { f->MostraDados({}); });
        Pesquisa();
        EXPECT_EQ(f->edRazaoSocial->Text(), "MERCADO DO ZE LTDA");
        EXPECT_EQ(f->edEndereco->Text(), "AVENIDA BRASIL");
        EXPECT_TRUE(s.Sent().Messages().empty()) << UltimaMensagem();
        ASSERT_EQ(b.Pedidos().size(), size_t(n));
        EXPECT_EQ(b.Pedidos().back().caminho, std::string("/cnpj/") + kCnpj);
    }
}

TEST_F(ImportaCnpjTest, FailuresOfTheSecondServiceAreToldToTheUser) {
    // The first service fails in every case here, so what the user reads depends on the second one
    // alone.
    a.Responde(std::string("/v1/cnpj/") + kCnpj, {.status = 503, .corpo = "{}"});
    struct Caso {
        ServicoFalso::Resposta resposta;
        const char* mensagem;
    };
    // Kept in a named string that outlives the table, because the cases below hold only pointers
    // to its characters.
    const std::string falha = "Não foi possível buscar informações do CNPJ! Tente novamente mais tarde!";
    // The first three cases carry a detail text, which reaches the user word for word and takes
    // precedence over "titulo". The other three have none to show, being plain text, too late or
    // not JSON, and end in the general message.
    const Caso casos[] = {
        {{.status = 429, .corpo = R"({"status": 429, "titulo": "Muitas requisições", "detahes": "Excedido o limite de 3 consultas por minuto"})"},
         "Excedido o limite de 3 consultas por minuto"},
        {{.status = 429, .corpo = R"({"status": 429, "detalhes": "Tente em 20 segundos"})"}, "Tente em 20 segundos"},
        {{.status = 400, .corpo = R"({"status": 400, "titulo": "Requisição inválida", "detalhes": "CNPJ inválido"})"},
         "CNPJ inválido"},
        {{.status = 500, .corpo = "Internal Server Error", .tipo = "text/plain"}, falha.c_str()},
        {{.status = 200, .corpo = "{}", .atraso = 2s}, falha.c_str()},
        {{.status = 200, .corpo = "não é JSON"}, falha.c_str()},
    };
    Mostra();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        b.Responde(std::string("/cnpj/") + kCnpj, c.resposta);
        Pesquisa();
        EXPECT_EQ(UltimaMensagem(), c.mensagem);
        // A failed search leaves the name box empty, so an error text never ends up as company
        // data.
        EXPECT_EQ(f->edRazaoSocial->Text(), "");
    }
}

TEST_F(ImportaCnpjTest, OffWithoutAddressesAndAnEmptyNumberIsRefused) {
    Mostra();
    Pesquisa("");
    EXPECT_EQ(UltimaMensagem(), "Digite um CNPJ válido!");
    // The addresses are removed while the form is already open, which shows that they are looked
    // at on each search and not just when the form is shown.
    s.Run([&] { f->Servicos = {}; });
    Pesquisa();
    EXPECT_EQ(UltimaMensagem(), "A pesquisa de empresas pela internet não está disponível. Preencha os dados da empresa.");
    EXPECT_TRUE(a.Pedidos().empty());
    EXPECT_TRUE(b.Pedidos().empty());
}

TEST_F(ImportaCnpjTest, TheCnpjBoxIsFormattedOnLeavingAndCheckedOnSearch) {
    Mostra();
    s.Type(f->edCNPJ, kCnpj);
    s.Fire(f->edCNPJ, "change");
    EXPECT_EQ(f->edCNPJ->Text(), "11.222.333/0001-81");
    // Leaving an invalid number says nothing (the clerk may be on his way to "Cancelar").
    s.Type(f->edCNPJ, "11.222.333/0001-82");
    // This number differs from the valid one in its last check digit only, 2 instead of 1, so a
    // test of length or format alone would let it pass.
    s.Fire(f->edCNPJ, "exit");
    EXPECT_TRUE(s.Sent().Messages().empty());
    Pesquisa("11.222.333/0001-82");
    EXPECT_EQ(UltimaMensagem(), "CNPJ Inválido!");
    // The check digits are judged before any request is made, so a mistyped number costs no call
    // to the service.
    EXPECT_TRUE(a.Pedidos().empty());
    s.Type(f->edCNPJ, "");
    s.Fire(f->edCNPJ, "exit");
    EXPECT_TRUE(s.Sent().Messages().empty());
}

class ImportaParaEstabTest : public ImportaCnpjTest {
protected:
    //! The master being inserted, as the registry holds it when it imports.
    fw::data::ClientDataSet& NovoEstabelecimento() {
        fw::data::ClientDataSet* e = nullptr;
        s.Run([&] {
            e = dmTolv().cdsEstab;
            Tdm& d = dm();
            d.cdsGet_Data->Close();
            d.cdsGet_Data->SetCommandText(Classe<TZq_estabelecimento>().Get_SQL("FB", 1));
            d.cdsGet_Data->OpenSetDataTo(*e);
            e->Append();
        });
        return *e;
    }
    fw::data::ClientDataSet& Importa(const DadosEmpresa& dados, const std::string& cnpj = "11.222.333/0001-81") {
        // The form is created once per test and never shown; later imports in the same test reuse
        // it.
        if (!f) s.Run([&] { f = &s.Get().CreateForm<TfrmEstabelecimento_Importar_Novo>(); });
        fw::data::ClientDataSet& e = NovoEstabelecimento();
        s.Run([&] {
            // The number is set without firing the box's events, so only the import itself is
            // under test. The boxes must be filled before ImportaPara, which copies from them.
            f->edCNPJ->SetText(cnpj, fw::web::Fire::No);
            f->MostraDados(dados);
            f->ImportaPara(e);
        });
        return e;
    }
};

TEST_F(ImportaParaEstabTest, AStreetOfTheRepliesMunicipalityIsPreferred) {
    // The same street name in two towns: the reply's town decides.
    ExecMain("INSERT INTO RUAS (CD_LOGRADOURO, CD_TIPOLOGR, NOME, CD_BAIRRO, CD_MUNICIPIO) VALUES (901, 1, 'DAS ACACIAS', '00001', '3138203')");
    ExecMain("INSERT INTO RUAS (CD_LOGRADOURO, CD_TIPOLOGR, NOME, CD_BAIRRO, CD_MUNICIPIO) VALUES (902, 1, 'DAS ACACIAS', '00014', '3170701')");
    ExecMain("INSERT INTO RUAS (CD_LOGRADOURO, CD_TIPOLOGR, NOME, CD_BAIRRO, CD_MUNICIPIO) VALUES (903, 1, 'DAS ACACIAS', '00001', '3169307')");
    struct Caso {
        const char* municipio;
        const char* uf;
        int rua;
    };
    // Town names match regardless of case, and "Tres Coracoes" is found as written without
    // accents. The state must agree too: Varginha in MG gives 902, but Varginha in SP is no match.
    // With a wrong, unknown or empty town the street is still linked, to 901.
    const Caso casos[] = {{"Varginha", "MG", 902}, {"LAVRAS", "MG", 901}, {"Tres Coracoes", "MG", 903},
                          {"Varginha", "SP", 901}, {"Outra", "MG", 901}, {"", "", 901}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.municipio);
        auto& e = Importa({.razao_social = "MERCADO", .endereco = "das acacias", .numero = "10", .bairro = "OUTRO",
                           .municipio = c.municipio, .uf = c.uf, .cep = "99999-999", .complemento = "SALA 1"});
        s.Run([&] {
            EXPECT_EQ(e.FieldByName("CD_LOGRADOURO").AsInteger(), c.rua);
            // The name is taken from the street register, hence in capitals although the reply had
            // "das acacias". The house number can only come from the reply.
            EXPECT_EQ(e.FieldByName("ENDERECO").AsString(), "DAS ACACIAS");
            EXPECT_EQ(e.FieldByName("NUMERO").AsString(), "10");
            // The street's own district and postcode stand; the reply's are not copied.
            EXPECT_EQ(e.FieldByName("COMPLEMENTO").AsString(), "");
            EXPECT_NE(e.FieldByName("CEP").AsString(), "99999-999");
            EXPECT_EQ(e.FieldByName("CNPJ").AsString(), "11.222.333/0001-81");
            EXPECT_EQ(e.FieldByName("RAZAO_SOCIAL").AsString(), "MERCADO");
        });
    }
}

TEST_F(ImportaParaEstabTest, AnAddressWithoutAStreetIsCopiedAsReplied) {
    // Quote, wildcard and escape characters in the reply are data, never SQL.
    for (const char* endereco : {"RUA QUE NAO EXISTE", "D'AGUA", "%", "TIRADENTE_", "X\\' OR 1=1 --"}) {
        SCOPED_TRACE(endereco);
        auto& e = Importa({.razao_social = "EMPRESA", .nome_fantasia = "FANTASIA", .endereco = endereco, .numero = "5",
                           .bairro = "CENTRO", .municipio = "LAVRAS", .cep = "37200-000", .telefone = "(35)1234",
                           .complemento = "FUNDOS"});
        s.Run([&] {
            EXPECT_TRUE(e.FieldByName("CD_LOGRADOURO").IsNull());
            EXPECT_EQ(e.FieldByName("ENDERECO").AsString(), endereco);
            EXPECT_EQ(e.FieldByName("COMPLEMENTO").AsString(), "FUNDOS");
            EXPECT_EQ(e.FieldByName("CEP").AsString(), "37200-000");
            EXPECT_EQ(e.FieldByName("NOME_FANTASIA").AsString(), "FANTASIA");
            EXPECT_EQ(e.FieldByName("TEL").AsString(), "(35)1234");
        });
    }
    // Nothing found: nothing copied.
    auto& e = Importa({.nome_fantasia = "X", .endereco = "TIRADENTES"});
    // The company's name decides whether anything was found. This reply has a trade name and a
    // street but no RAZAO_SOCIAL, so not even the typed CNPJ is written.
    s.Run([&] {
        EXPECT_TRUE(e.FieldByName("NOME_FANTASIA").IsNull());
        EXPECT_TRUE(e.FieldByName("CNPJ").IsNull());
    });
    // A masked address is not imported.
    auto& m = Importa({.razao_social = "EMPRESA", .endereco = "******"});
    s.Run([&] {
        // Only the masked address is left out; the rest of the company's data is still imported.
        EXPECT_EQ(m.FieldByName("RAZAO_SOCIAL").AsString(), "EMPRESA");
        EXPECT_TRUE(m.FieldByName("ENDERECO").IsNull());
    });
}

// A street longer than the register's names is none of them: the address is
// copied as replied, cut to its column, and the clerk is told what was cut;
// one exactly as long as the column is still found, with no message.
TEST_F(ImportaParaEstabTest, AStreetLongerThanTheRegistersNamesFindsNone) {
    const std::string cheia = "RUA CORONEL JOSE BENTO DE ALMEIDA PRADO E FIGUEIRA";
    // The cases rest on this name filling the column exactly, so a changed text of another length
    // stops the test here.
    ASSERT_EQ(cheia.size(), 50u);
    ExecMain("INSERT INTO RUAS (CD_LOGRADOURO, CD_TIPOLOGR, NOME, CD_BAIRRO, CD_MUNICIPIO) VALUES (904, 1, '" + cheia +
             "', '00001', '3138203')");
    const std::string cortado =
        "Dados da empresa maiores que os campos do cadastro foram cortados: Endereço (50 caracteres).\nConfira-os "
        "antes de salvar.";
    struct Caso {
        std::string endereco;
        int rua;  //!< 0: none
    };
    // The third case is the subtle one: its first 50 characters are exactly street 904. Searching
    // with the already cut text would link that street, so the length has to be judged on the full
    // reply.
    const Caso casos[] = {
        {"AVENIDA PROFESSOR DOUTOR JOAQUIM MANUEL DE MACEDO SOUSA F", 0},                 // 57, as a reply gave it
        {"RUA DESEMBARGADOR ANTONIO CARLOS DE ANDRADA E SILVA RIBEIRO DOS SANTOS NETO", 0},  // 75, as typed
        {cheia + " 2", 0},
        {cheia, 904},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.endereco);
        const auto antes = s.AllSent().Messages();
        auto& e = Importa({.razao_social = "EMPRESA", .endereco = c.endereco, .numero = "7", .municipio = "LAVRAS"});
        auto avisos = s.AllSent().Messages();
        // Drops the messages of earlier rounds, leaving those of this import. Comparing the whole
        // list then proves exactly one message, or none for the address of 50.
        avisos.erase(avisos.begin(), avisos.begin() + std::ptrdiff_t(antes.size()));
        EXPECT_EQ(avisos, c.endereco.size() > 50 ? std::vector<std::string>{cortado} : std::vector<std::string>{});
        s.Run([&] {
            // An unset street code reads as 0 through AsInteger, which is why 0 stands for no
            // street in the table.
            EXPECT_EQ(e.FieldByName("CD_LOGRADOURO").AsInteger(), c.rua);
            // Cutting by bytes is right here only because these addresses have no accented
            // letters.
            EXPECT_EQ(e.FieldByName("ENDERECO").AsString(), c.endereco.substr(0, 50));
            EXPECT_EQ(e.FieldByName("NUMERO").AsString(), "7");
        });
    }
}

// Every box copied is judged alike: the company's name and the number too,
// named in one message; accented letters count as one character each.
TEST_F(ImportaParaEstabTest, EveryTextCutToItsColumnIsNamedOnce) {
    // With the two accented letters the name has 81 characters but 83 bytes in UTF-8. Cut to 80
    // characters it keeps the Ç and loses the Ã; a cut at 80 bytes would split the Ç in half.
    const std::string razao(79, 'A');
    auto& e = Importa({.razao_social = razao + "ÇÃ", .endereco = "RUA QUE NAO EXISTE", .numero = "123456"});
    EXPECT_EQ(UltimaMensagem(),
              "Dados da empresa maiores que os campos do cadastro foram cortados: Razão Social (80 caracteres), "
              "Número (5 caracteres).\nConfira-os antes de salvar.");
    s.Run([&] {
        EXPECT_EQ(e.FieldByName("RAZAO_SOCIAL").AsString(), razao + "Ç");
        EXPECT_EQ(e.FieldByName("NUMERO").AsString(), "12345");
    });
    // The earlier warning is still in the list, so silence is shown by an unchanged count. Here
    // the name has exactly 80 characters and the number 5, the longest that fit.
    const size_t antes = s.AllSent().Messages().size();
    Importa({.razao_social = razao + "Ç", .endereco = "RUA QUE NAO EXISTE", .numero = "12345"});
    EXPECT_EQ(s.AllSent().Messages().size(), antes) << UltimaMensagem();
}

}  // namespace
}  // namespace tolv
