// The streets registry on fresh demo databases: a new street filled from
// the postcode service (a local stand-in answering found, unknown, town,
// malformed, error and slow replies), the refusals for streets the service
// gave, the search filters, the code change and the merge of two streets
// with the rows of every table that names them (on a database without the
// citizens' table too), and the street picker's "Novo".
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/mensagens.h"
#include "core/dm_principal.h"
#include "inspection/pickers/f_pesq_logradouro.h"
#include "inspection/registries/f_logradouros.h"
#include "tests/inspection/forms/cadastro_fixture.h"
#include "tests/support/servico_falso.h"

namespace tolv {
namespace {

using fw::data::DataSetState;
using fw::web::mrNo;
using fw::web::mrOk;
using fw::web::mrYes;
using Nomes = std::vector<std::string>;

// Each test gets its own scripted postcode service and an open registry form pointed at it. Tests
// act on the form through s and then check the form's record, the messages shown and the database,
// so what the screen says and what was stored are checked apart.
class LogradourosTest : public CadastroTest {
protected:
    // The member initializers below have already run when this body starts, so the form is open
    // and its lookup settings can be overwritten here, before a test types a postcode.
    LogradourosTest() {
        // The request path carries the postcode without its hyphen: 37200-999 typed in the box is
        // asked for as 37200999. A reply is registered under that exact path.
        servico.Responde("/ws/37200999/piped/",
                         {.corpo = "cep:37200-999|logradouro:Avenida Dr. Sílvio Menicucci|complemento:|bairro:Jardim "
                                   "Nova Era|localidade:Lavras|uf:MG|ibge:3138203|gia:|ddd:35|siafi:4723",
                          .tipo = "text/plain"});
        servico.Responde("/ws/37200998/piped/", {.corpo = "cep:37200-998|logradouro:Rua Tiradentes|bairro:Centro|"
                                                          "localidade:Lavras|uf:MG|ibge:3138203|ddd:35",
                                                 .tipo = "text/plain"});
        servico.Responde("/ws/99999999/piped/", {.corpo = "erro:true", .tipo = "text/plain"});
        // Town and municipality code are present but the street name is empty, which is what sets
        // this reply apart from a whole street.
        servico.Responde("/ws/37200000/piped/",
                         {.corpo = "cep:37200-000|logradouro:|bairro:|localidade:Lavras|uf:MG|ibge:3138203|gia:|ddd:35|siafi:4723",
                          .tipo = "text/plain"});
        servico.Responde("/ws/11111111/piped/", {.corpo = "<html>manutenção</html>", .tipo = "text/html"});
        servico.Responde("/ws/22222222/piped/", {.status = 500, .corpo = "erro", .tipo = "text/plain"});
        // The body is a usable street on purpose. Only the delay of 1500 ms against the limit of
        // 400 ms set below can make this lookup fail.
        servico.Responde("/ws/33333333/piped/", {.corpo = "cep:33333-333|logradouro:Rua Lenta|bairro:|ibge:3138203|ddd:35",
                                                 .tipo = "text/plain",
                                                 .atraso = std::chrono::milliseconds(1500)});
        s.Run([&] {
            f.ServicoCep = servico.Endereco();
            f.TempoLimiteCepMs = 400;
        });
    }
    // Reads the record the form stands on, including values of an insert that has not been saved
    // yet.
    fw::data::Field& campo(const char* nome) { return f.Registro().FieldByName(nome); }
    // Takes the first column of the first row unchecked, so the statement must return a row even
    // when nothing matches, as SELECT COUNT(*) does.
    int64_t Conta(const std::string& sql) { return QueryMain(sql).rows[0][0].AsInteger(); }
    //! Inserir, a postcode typed and left.
    void NovoComCep(const std::string& cep) {
        // Leaves the form in the middle of an insert. The caller has to save or cancel before
        // starting another one.
        s.Click(f.btnIncluir);
        s.Type(f.dbeSIGEP, cep);
        // The lookup hangs on leaving the box, so the exit event is fired explicitly after the
        // typing.
        s.Fire(f.dbeSIGEP, "exit");
    }
    //! Ticks the rows of these codes, the last one clicked last.
    void Seleciona(const std::vector<int64_t>& codigos) {
        // The order of the codes matters to a merge: {902, 901} replaces 902 and keeps 901. A code
        // that is not in the current list is skipped without an error, so search for the streets
        // first or fewer rows than expected are ticked.
        std::vector<int> linhas;
        for (int64_t c : codigos)
            if (const int r = LinhaDe(f, "CD_LOGRADOURO", fw::data::Value(c)); r >= 0) linhas.push_back(r);
        Marca(f, linhas);
    }
    // Declared before the form so that it is built first and destroyed last; the form holds its
    // address.
    testing::ServicoFalso servico;
    TfrmLogradouros& f = Abre<TfrmLogradouros>();
};

// Follows one postcode through lookup, cancel, second lookup and save, then tries to change and
// delete the stored street. The order is needed: the refusals at the end rely on the street saved
// before them.
TEST_F(LogradourosTest, APostcodeTheServiceKnowsGivesAStreetKeyedByIt) {
    EXPECT_EQ(f.Caption(), ".: Cadastro de Logradouros");
    NovoComCep("37200-999");
    EXPECT_EQ(servico.Pedidos().back().caminho, "/ws/37200999/piped/");
    EXPECT_EQ(campo("CEP").AsString(), "37200-999");
    // The service answers "Avenida Dr. Sílvio Menicucci". The name is stored in capitals and
    // without the accent, and keeps the word for the street type.
    EXPECT_EQ(campo("NOME").AsString(), "AVENIDA DR. SILVIO MENICUCCI");
    // The key is the postcode's digits read as a number, 37200-999 giving 37200999, so no counter
    // is used for a street the service gave whole.
    EXPECT_EQ(campo("CD_LOGRADOURO").AsInteger(), 37200999);
    EXPECT_EQ(campo("FLG_SIGEP").AsString(), "C");
    // The type is taken from the first word of the name: "Avenida" gives 8 here, and "Rua" gives
    // 81 at the end of this test.
    EXPECT_EQ(campo("CD_TIPOLOGR").AsInteger(), 8);
    EXPECT_EQ(campo("CD_MUNICIPIO").AsString(), "3138203");
    EXPECT_EQ(campo("MUNICIPIO").AsString(), "LAVRAS");
    // The district the register lacks is shown by name and written only with the street.
    EXPECT_EQ(campo("BAIRRO").AsString(), "JARDIM NOVA ERA");
    const std::string nova_era = "SELECT COUNT(*) FROM REGIAO WHERE DESCRICAO = 'JARDIM NOVA ERA'";
    EXPECT_EQ(Conta(nova_era), 0);
    // The municipality came with the reply, so it is locked against typing.
    EXPECT_FALSE(f.EditDoCampo("CD_MUNICIPIO")->Enabled());
    EXPECT_TRUE(f.dbeSIGEP->Visible());
    // Cancelling and looking up again shows that neither the lookup nor an abandoned insert leaves
    // a district behind. Only the save further down may raise this count to 1.
    s.Click(f.btnCancelar);
    NovoComCep("37200-999");
    EXPECT_EQ(Conta(nova_era), 0);
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens().at(0), TextoMensagem("Registro salvo com sucesso!"));
    // The join proves that the street points at the newly made district, and that the district was
    // filed under the municipality of the reply.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM RUAS R JOIN REGIAO B ON B.CD_BAIRRO = R.CD_BAIRRO WHERE R.CD_LOGRADOURO = "
                    "37200999 AND R.FLG_SIGEP = 'C' AND B.DESCRICAO = 'JARDIM NOVA ERA' AND B.CD_MUNICIPIO = '3138203'"),
              1);
    EXPECT_EQ(Conta(nova_era), 1);

    // A street the service gave whole is neither changed nor deleted.
    EXPECT_EQ(f.Registro().FieldByName("CD_LOGRADOURO").AsInteger(), 37200999);
    s.Click(f.btnAlterar);
    EXPECT_EQ(Mensagens(), Nomes{TextoMensagem("Este logradouro foi importado via ws dos correios e não pode ser alterado!")});
    // The message alone would not prove the refusal; the record must also have stayed out of edit
    // mode.
    EXPECT_NE(f.Registro().State(), DataSetState::Edit);
    s.Click(f.btnExcluir);
    EXPECT_EQ(Mensagens(), Nomes{TextoMensagem("Este logradouro foi importado via ws dos correios e não pode ser excluído!")});
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM RUAS WHERE CD_LOGRADOURO = 37200999"), 1);

    // An existing district of that name and municipality is taken, not made again.
    NovoComCep("37200-998");
    // "Centro" in the reply is matched to the district already registered as 00001, whatever the
    // case of the letters.
    EXPECT_EQ(campo("CD_BAIRRO").AsString(), "00001");
    EXPECT_EQ(campo("CD_TIPOLOGR").AsInteger(), 81);
}

// Two outcomes are told apart. An answer without a street marks the record "P" and locks the
// municipality; a failed lookup leaves the mark empty, shows a message and frees the municipality
// for typing.
TEST_F(LogradourosTest, PostcodeRepliesThatGiveNoWholeStreetOrFail) {
    struct Caso {
        const char* cep;
        const char* flag;         //!< FLG_SIGEP after the lookup
        bool cep_manual;          //!< dbeCEP_Inclusao shown for a typed postcode
        bool municipio_livre;     //!< municipality controls enabled
        const char* mensagem;     //!< shown; empty: none
    };
    // The table below keeps bare pointers into this string, so it must outlive the table and stay
    // unchanged.
    const std::string falhou =
        TextoMensagem("Não foi possível consultar o CEP agora. Informe o endereço do logradouro manualmente.");
    const Caso casos[] = {
        {"99999-999", "P", true, false, ""},              // unknown postcode
        {"37200-000", "P", false, false, ""},             // a whole town, no street name
        {"11111-111", "", false, true, falhou.c_str()},   // malformed
        {"22222-222", "", false, true, falhou.c_str()},   // error status
        {"33333-333", "", false, true, falhou.c_str()},   // slower than the time-out
    };
    // Each turn starts its own insert and cancels it at the end, so no value of one reply is
    // carried into the next.
    for (const Caso& c : casos) {
        NovoComCep(c.cep);
        EXPECT_EQ(campo("FLG_SIGEP").AsString(), c.flag) << c.cep;
        EXPECT_EQ(campo("CD_LOGRADOURO").AsInteger(), 0) << c.cep;  // the counter gives the key
        EXPECT_EQ(f.dbeCEP_Inclusao->Visible(), c.cep_manual) << c.cep;
        EXPECT_EQ(f.EditDoCampo("CD_MUNICIPIO")->Enabled(), c.municipio_livre) << c.cep;
        EXPECT_TRUE(f.EditDoCampo("CD_BAIRRO")->Enabled()) << c.cep;
        // An empty text in the table stands for no message at all, so the expected list is then
        // empty rather than a list holding one empty string.
        EXPECT_EQ(Mensagens(), *c.mensagem ? Nomes{c.mensagem} : Nomes{}) << c.cep;
        s.Answer(fw::web::mrOk);  // a refusal on leaving a box is answered before anything else
        // Without a street name there is no first word to take the type from, and a "P" record
        // gets type 81. Failed lookups have an empty mark and are not checked for a type.
        if (*c.flag) {
            EXPECT_EQ(campo("CD_TIPOLOGR").AsInteger(), 81) << c.cep;
        }
        s.Click(f.btnCancelar);
    }

    // The unknown postcode: typed by hand, saved with a counter key, its postcode locked later.
    NovoComCep("99999-999");
    // The required fields are checked one at a time, the postcode before the name, so each attempt
    // to save reports just the first one missing.
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), Nomes{TextoMensagem("O CEP do logradouro é obrigatório !")});
    s.Type(f.dbeCEP_Inclusao, "37201-123");
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), Nomes{TextoMensagem("O nome do logradouro é obrigatório !")});
    s.Type(f.EditDoCampo("NOME"), "rua nova");
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens().at(0), TextoMensagem("Registro salvo com sucesso!"));
    const auto linha = QueryMain("SELECT CD_LOGRADOURO, FLG_SIGEP, CEP FROM RUAS WHERE NOME = 'RUA NOVA'").rows;
    ASSERT_EQ(linha.size(), 1u);
    // The upper bound tells a counter key from a postcode key: the postcode typed by hand,
    // 37201-123, would have given 37201123.
    EXPECT_GT(linha[0][0].AsInteger(), 22);
    EXPECT_LT(linha[0][0].AsInteger(), 1000);
    EXPECT_EQ(linha[0][1].AsString(), "P");
    // Unlike a street marked "C", one marked "P" may be changed, but its postcode and municipality
    // stay locked while the name is open.
    s.Click(f.btnAlterar);
    EXPECT_EQ(f.Registro().State(), DataSetState::Edit);
    EXPECT_FALSE(f.EditDoCampo("CEP")->Enabled());
    EXPECT_FALSE(f.EditDoCampo("CD_MUNICIPIO")->Enabled());
    EXPECT_TRUE(f.EditDoCampo("NOME")->Enabled());
    s.Click(f.btnCancelar);

    // With the service off the user is told and types the address.
    s.Run([&] { f.ServicoCep.clear(); });
    NovoComCep("37200-999");
    EXPECT_EQ(Mensagens(), Nomes{TextoMensagem("A consulta de CEP não está configurada ([Servicos] Cep). Informe o "
                                               "endereço do logradouro manualmente.")});
    EXPECT_EQ(campo("CEP").AsString(), "37200-999");
    EXPECT_TRUE(f.EditDoCampo("CD_MUNICIPIO")->Enabled());
}

// Text typed as a name is matched as plain data, so quotes in it find nothing and raise no error.
// The code boxes go further and refuse whatever is not a number before searching.
TEST_F(LogradourosTest, SearchFiltersAreBoundAndCodesMustBeNumbers) {
    struct Caso {
        const char *codigo, *tipo, *nome, *bairro, *municipio;
        // Must be written in sorted order, because the list found is sorted before the two are
        // compared.
        Nomes achados;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"14", "", "", "", "", {"MARECHAL DEODORO"}, ""},
        {"", "2", "", "", "3138203", {"DR. SYLVIO MENICUCCI", "PRESIDENTE TANCREDO NEVES"}, ""},
        {"", "", "das", "00002", "", {"DAS ACÁCIAS", "DAS MAGNÓLIAS"}, ""},
        {"", "", "X' OR '1'='1", "", "", {}, ""},
        {"1 OR 1=1", "", "", "", "", {}, "Código Inválido!"},
        {"", "2)", "", "", "", {}, "Código Inválido!"},
    };
    for (const Caso& c : casos) {
        // All boxes are typed in each turn, the empty ones too, so that a filter of the previous
        // case does not linger.
        s.Type(f.edCodigo, c.codigo);
        s.Type(f.edTipo, c.tipo);
        s.Type(f.edBairro, c.bairro);
        s.Type(f.edMunicipio, c.municipio);
        // A refused search runs no query. With the list closed first, the rows of the case before
        // cannot be mistaken for its result.
        s.Run([&] { f.cdsLista->Close(); });
        Pesquisa(f, c.nome);
        Nomes lista = Lista(f);
        std::sort(lista.begin(), lista.end());
        EXPECT_EQ(lista, c.achados) << c.codigo << c.tipo << c.nome;
        EXPECT_EQ(Mensagens(), *c.mensagem ? Nomes{TextoMensagem(c.mensagem)} : Nomes{}) << c.codigo << c.tipo;
    }
}

// Adds two nearly equal streets and one row in each of three tables that names 902. The base class
// has opened the form by then, and the closing search puts both streets in its list.
class UnificacaoLogradourosTest : public LogradourosTest {
protected:
    UnificacaoLogradourosTest() {
        // 902 duplicates 901; a citizen, a household and an establishment live at it.
        ExecMain("INSERT INTO RUAS (CD_LOGRADOURO, CD_TIPOLOGR, NOME, CD_BAIRRO, CEP, CD_MUNICIPIO, SEGMENTO, AREA, "
                 "FLG_SIGEP) VALUES (901, 1, 'DAS ORQUIDEAS', '00002', '37200-230', '3138203', '01', '0002', NULL)");
        // Has another district than 901 and no postcode, so the tests can see whether the rows
        // moved take the address of the street kept.
        ExecMain("INSERT INTO RUAS (CD_LOGRADOURO, CD_TIPOLOGR, NOME, CD_BAIRRO, CD_MUNICIPIO) VALUES (902, 1, "
                 "'DAS ORQUIDIAS', '00013', '3138203')");
        ExecMain("INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_LOGRADOURO, ENDERECO, CD_BAIRRO) VALUES (9001, 'ANA', 902, "
                 "'DAS ORQUIDIAS', '00013')");
        ExecMain("INSERT INTO DOMICILIO (FAMILIA, MICROAREA, AREA, SEGMENTO, CD_LOGRADOURO, ENDERECO) VALUES ('0901', "
                 "'01', '0002', '01', 902, 'DAS ORQUIDIAS')");
        // Borrows an establishment of the demo data, the one with the lowest code, instead of
        // inserting one.
        ExecMain("UPDATE ZQ_ESTABELECIMENTO SET CD_LOGRADOURO = 902 WHERE CD_ESTABELECIMENTO = (SELECT "
                 "MIN(CD_ESTABELECIMENTO) FROM ZQ_ESTABELECIMENTO)");
        // The common beginning of ORQUIDEAS and ORQUIDIAS, so both rows are listed and can be
        // ticked.
        Pesquisa(f, "DAS ORQUID");
    }
    // Sums over the three tables: 902 starts at 3 and 901 at 0. It reads CADSOCIAL, so it cannot
    // be used once a test has dropped that table.
    int64_t Usos(int64_t codigo) {
        int64_t n = 0;
        for (const char* t : {"CADSOCIAL", "DOMICILIO", "ZQ_ESTABELECIMENTO"})
            n += Conta(std::string("SELECT COUNT(*) FROM ") + t + " WHERE CD_LOGRADOURO = " + std::to_string(codigo));
        return n;
    }
};

TEST_F(UnificacaoLogradourosTest, TheReplacedStreetsRowsTakeTheKeptStreetAndItsAddress) {
    ASSERT_EQ(Lista(f).size(), 2u);
    Seleciona({902, 901});
    // The answer is set before the click because the question comes up while the click is being
    // handled.
    s.WillAnswer(mrYes);
    s.Click(f.btnUnificar);
    const auto msgs = Mensagens();
    ASSERT_EQ(msgs.size(), 2u);
    // The count is 1 although three rows name 902: it covers the citizens only, and the text has
    // no count on a database without their table.
    EXPECT_EQ(msgs[0], TextoMensagem(Tdm::UnificarMontaConfirmacao("902", "DAS ORQUIDIAS com 1 referência(s)", "901",
                                                                   "DAS ORQUIDEAS")));
    EXPECT_EQ(msgs[1], TextoMensagem("Logradouro unificado\r\rLogradouro: DAS ORQUIDIAS com 1 referência(s)\r\r"
                                     "Substituído pelo: DAS ORQUIDEAS"));
    EXPECT_EQ(Usos(902), 0);
    EXPECT_EQ(Usos(901), 3);
    // The rows must take more than the new code: street name, postcode, district and municipality
    // are copied too. The district, for one, goes from 00013 to 00002.
    for (const char* t : {"CADSOCIAL", "DOMICILIO", "ZQ_ESTABELECIMENTO"}) {
        const auto r = QueryMain(std::string("SELECT ENDERECO, CEP, CD_BAIRRO, CD_MUNICIPIO FROM ") + t +
                                 " WHERE CD_LOGRADOURO = 901")
                           .rows;
        ASSERT_EQ(r.size(), 1u) << t;
        EXPECT_EQ(r[0][0].AsString(), "DAS ORQUIDEAS") << t;
        EXPECT_EQ(r[0][1].AsString(), "37200-230") << t;
        EXPECT_EQ(r[0][2].AsString(), "00002") << t;
        EXPECT_EQ(r[0][3].AsString(), "3138203") << t;
    }
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM RUAS WHERE CD_LOGRADOURO = 902"), 0);
    EXPECT_EQ(Lista(f), Nomes{"DAS ORQUIDEAS"});
}

// The merge must skip a table the database does not have instead of failing on it, and the message
// then leaves the count out.
TEST_F(UnificacaoLogradourosTest, OnADatabaseWithoutTheCitizensTableTheOtherUsersAreMerged) {
    ExecMain("DROP TABLE CADSOCIAL");
    Seleciona({902, 901});
    s.WillAnswer(mrYes);
    s.Click(f.btnUnificar);
    EXPECT_EQ(Mensagens(),
              (Nomes{TextoMensagem(Tdm::UnificarMontaConfirmacao("902", "DAS ORQUIDIAS", "901", "DAS ORQUIDEAS")),
                     TextoMensagem("Logradouro unificado\r\rLogradouro: DAS ORQUIDIAS\r\rSubstituído pelo: DAS "
                                   "ORQUIDEAS")}));
    // Counted table by table, since Usos would query the dropped one.
    for (const char* t : {"DOMICILIO", "ZQ_ESTABELECIMENTO"})
        EXPECT_EQ(Conta(std::string("SELECT COUNT(*) FROM ") + t + " WHERE CD_LOGRADOURO = 901"), 1) << t;
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM RUAS WHERE CD_LOGRADOURO = 902"), 0);
}

TEST_F(UnificacaoLogradourosTest, NothingIsMergedWithoutTwoRowsAYesOrEveryStatement) {
    const std::string ajuda = TextoMensagem(Tdm::UnificarMontaMensagem("LOGRADOUROS"));
    // One street and none at all both bring up the help text; no question is asked.
    for (const std::vector<int64_t>& codigos : {std::vector<int64_t>{901}, {}}) {
        Seleciona(codigos);
        s.Click(f.btnUnificar);
        EXPECT_EQ(Mensagens(), Nomes{ajuda}) << codigos.size();
    }
    Seleciona({902, 901});
    s.WillAnswer(mrNo);
    s.Click(f.btnUnificar);
    EXPECT_EQ(Usos(902), 3);

    // A street the postcode service gave is never the one replaced.
    ExecMain("UPDATE RUAS SET FLG_SIGEP = 'C' WHERE CD_LOGRADOURO = 902");
    // The rows in the list were read before the update, so the search is repeated to bring in the
    // new mark.
    Pesquisa(f, "DAS ORQUID");
    Seleciona({902, 901});
    // No answer is prepared here: the refusal comes before the question, and it is the only
    // message expected.
    s.Click(f.btnUnificar);
    EXPECT_EQ(Mensagens(), Nomes{TextoMensagem("O logradouro 902 foi importado via ws dos correios! \r\rEle não pode "
                                               "ser unificado!")});
    EXPECT_EQ(Usos(902), 3);

    // A statement refused midway (the establishments') leaves every table as it was.
    ExecMain("UPDATE RUAS SET FLG_SIGEP = NULL WHERE CD_LOGRADOURO = 902");
    ExecMain("CREATE EXCEPTION RECUSA 'recusado'");
    // Refuses an update only where the new code is 901, which is exactly what the merge writes.
    // The update of the citizens and households is not blocked, so only undoing the whole merge
    // can bring the count for 902 back to 3.
    ExecMain("CREATE TRIGGER TR_RECUSA FOR ZQ_ESTABELECIMENTO BEFORE UPDATE AS BEGIN IF (NEW.CD_LOGRADOURO = 901) "
             "THEN EXCEPTION RECUSA; END");
    Pesquisa(f, "DAS ORQUID");
    Seleciona({902, 901});
    s.WillAnswer(mrYes);
    s.Click(f.btnUnificar);
    EXPECT_EQ(Usos(902), 3);
    EXPECT_EQ(Usos(901), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM RUAS WHERE CD_LOGRADOURO = 902"), 1);
}

// A change of code makes the street anew under the new code, moves the rows that name it and
// removes the old one. Wrong input is tried first, and 901 must survive it because it is recoded
// at the end.
TEST_F(UnificacaoLogradourosTest, ACodeChangeCopiesTheWholeStreetAndMovesItsRows) {
    Seleciona({901});
    s.WillAnswer(mrOk, "abc");
    s.Click(f.btnTroca);
    EXPECT_EQ(Mensagens().back(), TextoMensagem("Código Inválido!"));
    s.WillAnswer(mrOk, "902");
    s.Click(f.btnTroca);
    EXPECT_EQ(Mensagens().back(), TextoMensagem("Já existe um logradouro com esse código!"));

    // 902 is the street with rows in other tables, so it shows the move: 3 uses go from 902 to
    // 950.
    Seleciona({902});
    s.WillAnswer(mrOk, "950");
    s.Click(f.btnTroca);
    EXPECT_EQ(Usos(902), 0);
    EXPECT_EQ(Usos(950), 3);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM RUAS WHERE CD_LOGRADOURO = 902"), 0);

    Pesquisa(f, "DAS ORQUIDEAS");
    // 901 has postcode, segment and area filled, so it shows that the copy takes the whole street
    // and not only its name.
    Seleciona({901});
    s.WillAnswer(mrOk, "951");
    s.Click(f.btnTroca);
    const auto r = QueryMain("SELECT NOME, CEP, SEGMENTO, AREA, CD_BAIRRO FROM RUAS WHERE CD_LOGRADOURO = 951").rows;
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0].AsString(), "DAS ORQUIDEAS");
    EXPECT_EQ(r[0][1].AsString(), "37200-230");
    // Segment "01" and area "0002" read together.
    EXPECT_EQ(r[0][2].AsString() + r[0][3].AsString(), "010002");
    EXPECT_EQ(r[0][4].AsString(), "00002");
}

TEST_F(UnificacaoLogradourosTest, WithoutTheRightsOfTheRegistryNoStreetIsAddedRecodedOrMerged) {
    // The form was opened before this row existed, so the refusals below show that the rights are
    // looked up when a button is used, not only when the form opens.
    ExecMain("INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT, EXC) VALUES (1, 'acCadLogradouro', 'TOLV', 'N', "
             "'N', 'N')");
    const Nomes recusa{TextoMensagem("Você não tem permissão para esta operação!")};
    Seleciona({902});
    s.Click(f.btnTroca);
    EXPECT_EQ(Mensagens(), recusa);
    Seleciona({902, 901});
    s.Click(f.btnUnificar);
    EXPECT_EQ(Mensagens(), recusa);
    EXPECT_EQ(Usos(902), 3);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM RUAS WHERE CD_LOGRADOURO IN (901, 902)"), 2);

    // The picker also refuses "Novo" while the registry is open. Closing it first makes sure that
    // the message seen below comes from the missing rights.
    s.Run([&] { f.Close(); });
    TfrmPesq_Logradouro* p = nullptr;
    s.Run([&] {
        p = &frmPesq_Logradouro(s.Get());
        p->ShowModal();
    });
    s.Click(p->btnNovo);
    EXPECT_EQ(Mensagens(), recusa);
    EXPECT_FALSE(f.Showing());
}

TEST_F(LogradourosTest, ThePickersNovoAddsAStreetThroughTheRegistry) {
    s.Run([&] { f.Close(); });
    TfrmPesq_Logradouro* p = nullptr;
    // Starts at a value the picker does not return on OK. It is captured by reference and checked
    // only after btnOk, once ShowModal has given its result.
    int resultado = -1;
    s.Run([&] {
        p = &frmPesq_Logradouro(s.Get());
        resultado = p->ShowModal();
    });
    ASSERT_TRUE(p->btnNovo->Visible());
    s.Click(p->btnNovo);
    ASSERT_TRUE(f.Showing());
    // Opened from the picker, the registry carries tag 10, hides its browsing tab and is already
    // inserting, so the test types at once without clicking btnIncluir.
    EXPECT_EQ(f.Tag(), 10);
    EXPECT_FALSE(f.tsVisualizar->TabVisible());
    EXPECT_EQ(f.Registro().State(), DataSetState::Insert);
    s.Type(f.dbeSIGEP, "37200-999");
    s.Fire(f.dbeSIGEP, "exit");
    s.Click(f.btnSalvar);
    // In this mode saving also closes the registry and gives the screen back to the picker, where
    // the new street can be searched for.
    EXPECT_FALSE(f.Showing());
    ASSERT_TRUE(p->Showing());
    s.Type(p->edConteudo, "AVENIDA DR. SILVIO");
    s.Click(p->btnPesquisa);
    ASSERT_TRUE(p->btnOk->Enabled());
    s.Click(p->btnOk);
    EXPECT_EQ(resultado, 1);
    EXPECT_EQ(p->cdsPesquisa->FieldByName("CD_LOGRADOURO").AsInteger(), 37200999);

    // Refused while the registry is open as well.
    s.Run([&] {
        // Tag 0 shows the registry in its ordinary way again, so that the picker meets it already
        // open.
        f.SetTag(0);
        f.Show();
        p->ShowModal();
    });
    s.Click(p->btnNovo);
    EXPECT_EQ(Mensagens(), Nomes{TextoMensagem("O Cadastro de Logradouros já está aberto. Feche-o e tente novamente!")});
}

}  // namespace
}  // namespace tolv
