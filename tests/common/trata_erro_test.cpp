// Error translation as tables: the exception (its class and text) and the
// Portuguese message shown, or nothing; the update and post variant; the
// reconcile answer; and the message reaching the session's page.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>

#include "common/mensagens.h"
#include "common/trata_erro.h"
#include "framework/data/client_dataset.h"
#include "framework/data/errors.h"
#include "framework/data/field.h"
#include "framework/data/firebird/database.h"
#include "framework/data/value.h"
#include "framework/web/test_session.h"

namespace tolv {
namespace {

using fw::data::DataSetError;

// Appended through Com to the messages that ask for a system update. Lines are parted by "\r" here
// because the tables compare the translator's raw text; what reaches the page carries "\n"
// instead, as ShowsOneMessageInTheSession expects.
constexpr const char* kAtualizar =
    "Será necessário atualizar o sistema.\r\rCaso a atualização não resolver, entre em contato com o seu Representante!";

// The engine's words stay in the log.
constexpr const char* kFalhaDeConexao =
    "Falha de conexão! \rNão foi possível acessar o banco de dados. Tente novamente em instantes.";

// Adds the update advice to a message. No separator is put between the two parts, so the first
// must bring its own ending: "!\r" for the dataset errors and "! \r", with a space, for the
// engine's. The comparison is exact, so that space counts.
std::string Com(const std::string& a, const char* b = kAtualizar) { return a + b; }

// Picks the exception class a row is thrown as, because the same text is told differently by
// class: an empty one shows nothing as Dados but "O seguinte erro ocorreu.\rErro:" as Outro.
enum class Tipo { Dados, Conversao, Outro };

struct Caso {
    Tipo tipo;
    // An owning string, since one row builds its text at run time from 100000 characters.
    std::string mensagem;
    std::optional<std::string> mostrado;  // nullopt: nothing shown
};

// Builds the exception from its text alone, so a DatabaseError made here carries no engine code
// and has to be recognised by its words. Returns nullopt when the translation is silent, which
// keeps "nothing shown" apart from an empty message.
std::optional<std::string> Traduz(Tipo tipo, const std::string& m) {
    std::optional<Traducao> t;
    switch (tipo) {
        case Tipo::Dados: t = TraduzErro(DataSetError(m)); break;
        case Tipo::Conversao: t = TraduzErro(fw::data::ConversionError(m)); break;
        case Tipo::Outro: t = TraduzErro(fw::data::fb::DatabaseError(m)); break;
    }
    if (!t) return std::nullopt;
    // The icon is checked here, so the table needs no column for it. The check is not fatal: a
    // wrong icon is reported with its message and the text is still returned and compared.
    EXPECT_EQ(t->icone, icErro) << m;
    return t->texto;
}

// The wording decides, down to the punctuation: "Key violation" has its own message, while "Key
// violation." falls to the general "Ocorreu o seguinte erro". Values are lifted out of the text:
// "15 is not a valid value for field 'IDADE'. The allowed range is 0 to 9" gives (15), (0) and
// (9). A quoted value of 100000 characters is cut to 20 and an ellipsis, so a pasted text can't
// flood the box.
TEST(TrataErro, DatabaseAndProgramErrors) {
    const Caso casos[] = {
        {Tipo::Dados, "cdsUsuario: Field 'NOME' not found",
         Com("O Campo \"NOME\" não foi encontrado na tabela cdsUsuario!\r")},
        {Tipo::Dados, "cdsLista: Field 'IDADE' is not of the expected type",
         Com("O tipo do campo \"IDADE\" foi modificado!\r")},
        {Tipo::Dados, "Key violation", "Não foi possível inserir registro. Violação de chave!"},
        {Tipo::Dados, "Key violation.", "Ocorreu o seguinte erro: Key violation."},
        {Tipo::Dados, "Master has detail records. Cannot delete or modify.",
         "Não é possivel remover este registro.\rEle está sendo utilizado em outro(s) cadastro(s).\r\rVerifique e tente novamente..."},
        {Tipo::Dados, "'31/02/2024' is not a valid date", "Data inválida, favor corrigir."},
        {Tipo::Dados, "Field 'NOME' must have a value", "O campo 'NOME' deve ser preenchido!"},
        {Tipo::Dados, "Record locked by another user",
         "O acesso ao registro foi negado.\r\rEle está sendo usado por outro usuário.\rVerifique, ou tente mais tarde."},
        {Tipo::Dados, "Record/key deleted", "Este registro foi excluído por outro usuário!"},
        {Tipo::Dados, "Field value required. Campo: PV_DESCRI", "O campo PV_DESCRI deve ser preenchido!"},
        {Tipo::Dados, "Cannot perform this operation on a closed dataset",
         "Um condutor de dados usado nesta janela está fechado!\rExperimente fechá-la e tentar novamente"},
        {Tipo::Dados, "Table does not exist. Arquivo: LISTA.XML", "Arquivo inexistente: LISTA.XML"},
        {Tipo::Dados, "cdsLista: Dataset not in edit or insert mode",
         "O condutor de dados não está em modo de edição ou inserção!"},
        {Tipo::Dados, "Cannot focus a disabled or invisible window", std::nullopt},
        {Tipo::Dados, "Cannot perform this operation on an empty dataset", "Operação inválida para uma tabela vazia!"},
        {Tipo::Dados, "Circular datalinks are not allowed", "Ocorreu um erro circular!"},
        {Tipo::Dados, "'1,2,3' is not a valid floating point value", "Número inválido, favor corrigir!"},
        {Tipo::Dados, "Invalid input value", "Conteúdo inválido informado! Favor corrigir"},
        {Tipo::Dados, "15 is not a valid value for field 'IDADE'. The allowed range is 0 to 9",
         "O valor informado (15) é inválido!\rO valor deve estar entre  (0)  e  (9)"},
        {Tipo::Dados, "Unable to complete network request to host \"srv\"", kFalhaDeConexao},
        {Tipo::Dados, "Tudo parou", "Ocorreu o seguinte erro: Tudo parou"},
        {Tipo::Dados, "", std::nullopt},
        {Tipo::Conversao, "'abc' is not a valid integer value",
         "Data ou número inválido! Verifique.\r\r\"abc\" não é um número inteiro válido."},
        {Tipo::Conversao, "Validade: '31122027' is not a valid date",
         "Data ou número inválido! Verifique.\r\rCampo \"Validade\": \"31122027\" não é uma data válida."},
        {Tipo::Conversao, "'" + std::string(100000, 'x') + "' is not a valid integer value",
         "Data ou número inválido! Verifique.\r\r\"" + std::string(20, 'x') + "…\" não é um número inteiro válido."},
        {Tipo::Conversao, "bad digits", "Data ou número inválido! Verifique.\r\rConteúdo inválido."},
        {Tipo::Outro, "Table unknown\nZQ_TBPROV\nAt line 1", Com("A tabela \"ZQ_TBPROV\" não foi encontrada no banco de dados! \r")},
        {Tipo::Outro, "Column unknown\nPV_NOME\nAt line 1, column 8",
         Com("O Campo \"PV_NOME\" não foi encontrado na tabela! \r")},
        {Tipo::Outro, "File not found", std::nullopt},
        {Tipo::Outro, "Usuario e/ou senha inválidos", "Usuário e/ou senha inválidos!"},
        {Tipo::Outro, "deadlock\nupdate conflicts with concurrent update", "O seguinte erro ocorreu.\rErro:deadlock\nupdate conflicts with concurrent update"},
        {Tipo::Outro, "", "O seguinte erro ocorreu.\rErro:"},
    };
    // Optionals are compared whole: a row expecting nullopt fails if a message appears, even an
    // empty one. The source text is printed to tell which row failed.
    for (const Caso& c : casos) EXPECT_EQ(Traduz(c.tipo, c.mensagem), c.mostrado) << c.mensagem;
}

// The engine's code selects the message. The SQL code is -902 in each row and the texts differ,
// yet the answer is the same, without the host, the database path or the advice about logins that
// the texts contain.
TEST(TrataErro, AServerAwayOrRefusingTheLoginIsAConnectionFailureInPortuguese) {
    struct CasoServidor {
        int64_t codigo;
        const char* mensagem;
    };
    const CasoServidor casos[] = {
        {335544721, "Unable to complete network request to host \"127.0.0.1\".\n-Failed to establish a connection."},
        {335544726, "Error reading data from the connection."},
        {335544528, "database /srv/x.fdb shutdown"},
        // A server stopping the orderly way refuses logins for a while.
        {335545106, "Error occurred during login, please check server firebird.log for details"},
        {335544472, "Your user name and password are not defined. Ask your database administrator to set up a Firebird login."},
    };
    for (const auto& c : casos) {
        const auto t = TraduzErro(fw::data::fb::DatabaseError(c.mensagem, -902, c.codigo));
        // Fatal, because the next line dereferences the optional. A silent translation ends the
        // test here and leaves the later rows unchecked.
        ASSERT_TRUE(t) << c.mensagem;
        EXPECT_EQ(t->texto, kFalhaDeConexao) << c.mensagem;
    }
}

// Here the class alone brings silence; no text is involved. A DatabaseError with an empty text, by
// contrast, still shows a message in the table above.
TEST(TrataErro, SilentExceptions) {
    EXPECT_EQ(TraduzErro(fw::data::AbortError()), std::nullopt);
    EXPECT_EQ(TraduzErro(fw::web::SessionEnded()), std::nullopt);
}

//! A record of one row: each field's name, label ("" keeps the name) and value.
std::unique_ptr<fw::data::ClientDataSet> registro(
    std::vector<std::tuple<std::string, std::string, fw::data::Value>> campos) {
    // The steps follow the dataset's life: definitions first, then creation, then one appended row
    // filled and posted. The posted row stays in the change log as an insert, so a test that needs
    // a row already saved must call MergeChangeLog afterwards.
    auto ds = std::make_unique<fw::data::ClientDataSet>("cds");
    std::vector<fw::data::FieldDef> defs;
    // The field's type follows the value's: text makes a String field and anything else an Integer
    // one. A code such as "01" must therefore be passed as text to keep its leading zero.
    for (const auto& [nome, rotulo, valor] : campos)
        defs.push_back({.name = nome,
                        .type = valor.Type() == fw::data::ValueType::Text ? fw::data::FieldType::String
                                                                           : fw::data::FieldType::Integer,
                        .size = 20});
    ds->SetFieldDefs(defs);
    ds->CreateDataSet();
    ds->Append();
    for (const auto& [nome, rotulo, valor] : campos) {
        // Leaving the label unset has a meaning for the translator: the column counts as one the
        // screen does not name, as CD_VISITA does in a detail row's key.
        if (!rotulo.empty()) ds->FieldByName(nome).SetDisplayLabel(rotulo);
        ds->FieldByName(nome).SetValue(valor);
    }
    ds->Post();
    return ds;
}

// The one answer to a save that met another user's, whether it was recognised by the engine's
// words, by its code or by the data layer's "Record not found or changed by another user".
constexpr const char* kAlterado =
    "Atenção!!! \r\rEste registro foi alterado ou excluído por outro usuário.\rA operação será cancelada.\r\r"
    "Consulte o registro novamente e refaça a alteração.";

// TraduzErroAtualizacao gets only the text here, with no record, and returns a Traducao rather
// than an optional, so a failed save is answered in each row. The icon is the warning one, unlike
// the error icon of the first table.
TEST(TrataErro, UpdateAndPostErrors) {
    struct CasoAtualizacao {
        std::string mensagem;
        int icone;
        std::string mostrado;
    };
    // The second line tells the two foreign key failures apart: "references are present" means the
    // record is in use elsewhere, "reference target does not exist" means the row names a record
    // that is gone. With neither line, as in the FK_OUTRO row that has just the first, the answer
    // is "in use". The table named picks the words, so ZQ_PRODUCAO becomes "Produção Diária" and
    // an unknown table "outro cadastro".
    const std::string fk =
        "violation of FOREIGN KEY constraint \"FK_ZQ_PRODUCAO_PROC\" on table \"ZQ_PRODUCAO\"\n-Foreign key references "
        "are present for the record\n-Problematic key value is (\"PR_CODIGO\" = 5)";
    // Has no key line of its own. The row that adds (\"PV_CODIGO\" = 1) gets the value in
    // parentheses, "Este registro já existe (1)."; the duplicate value row, without a key, gets
    // the same sentence with no parentheses.
    const std::string pk = "violation of PRIMARY or UNIQUE KEY constraint \"PK_ZQ_TBPROV\" on table \"ZQ_TBPROV\"";
    const CasoAtualizacao casos[] = {
        // Two saves of one row at the same moment: the later one is refused
        // in Portuguese, never with the engine's words nor an end announced.
        {"deadlock\nupdate conflicts with concurrent update\nconcurrent transaction number is 1209", icAlerta, kAlterado},
        {"lock conflict on no wait transaction\n-deadlock\n-update conflicts with concurrent update", icAlerta, kAlterado},
        {"lock time-out on wait transaction", icAlerta, kAlterado},
        // The row deleted by another user while this save waited for it.
        {"cannot update erased record", icAlerta, kAlterado},
        // A record in use: where, never the engine's words.
        {fk, icAlerta, "Este registro está em uso em Produção Diária e não pode ser excluído."},
        {"violation of FOREIGN KEY constraint \"FK_ZQ_VISITAS_AGENDA\" on table \"ZQ_VISITAS\"\n-Foreign key "
         "references are present for the record",
         icAlerta, "Este registro está em uso em Registro de Visita e não pode ser excluído."},
        // A row of the record's own, saved by another user since it was read.
        {"violation of FOREIGN KEY constraint \"FK_ZQ_ESTAB_CNAE_ESTAB\" on table \"ZQ_ESTAB_CNAE\"\n-Foreign key "
         "references are present for the record\n-Problematic key value is (\"CD_ESTABELECIMENTO\" = 5)",
         icAlerta,
         "Este registro foi alterado por outro usuário depois de consultado e não foi excluído.\rConsulte o registro "
         "novamente antes de excluí-lo."},
        {"violation of FOREIGN KEY constraint \"FK_OUTRO\" on table \"TABELA_DE_OUTRO_MODULO\"", icAlerta,
         "Este registro está em uso em outro cadastro e não pode ser excluído."},
        // A record named that is gone: which, never the engine's words.
        {"violation of FOREIGN KEY constraint \"FK_ZQ_PRODUCAO_PROC\" on table \"ZQ_PRODUCAO\"\n-Foreign key reference "
         "target does not exist\n-Problematic key value is (\"CD_PROCEDIMENTO\" = 5)",
         icAlerta,
         "O procedimento 5 informado neste registro não existe mais (foi excluído por outro usuário).\rO registro não "
         "foi gravado: informe outro procedimento e tente novamente."},
        {"violation of FOREIGN KEY constraint \"FK_OUTRO\" on table \"TABELA_DE_OUTRO_MODULO\"\n-Foreign key "
         "reference target does not exist\n-Problematic key value is (\"COLUNA_DE_OUTRO\" = 5)",
         icAlerta,
         "Um cadastro informado neste registro não existe mais (foi excluído por outro usuário).\rO registro não foi "
         "gravado: verifique os dados e tente novamente."},
        // A key taken, without the record: its values, never the engine's words.
        {pk + "\n-Problematic key value is (\"PV_CODIGO\" = 1)", icAlerta,
         "Este registro já existe (1).\rA operação foi cancelada."},
        {"attempt to store duplicate value (visible to active transactions) in unique index \"RDB$X\"", icAlerta,
         "Este registro já existe.\rA operação foi cancelada."},
        {"Field 'PV_DESCRI' must have a value", icAlerta,
         "Atenção!!! \r\rCampo de preencimento obrigatório não informado!!!\r\rFavor informar um valor"},
        {"Column unknown\nPV_XX", icAlerta,
         "Atenção!!! \r\rCampo não encontrado no Banco de Dados...\rEfetuar atualização dos Scripts...\r\rErro de campo não "
         "encontrado:\r\rCOLUMN UNKNOWN\nPV_XX"},
        {"Record not found or changed by another user", icAlerta, kAlterado},
        {"arithmetic exception, numeric overflow, or string truncation\n-Cannot transliterate character between character sets",
         icAlerta,
         "Atenção!!! \r\rO texto informado contém caracteres que não podem ser gravados (como emojis ou letras de outros "
         "alfabetos).\rA operação será cancelada.\r\rCorrija o texto e tente novamente."},
    };
    for (const auto& c : casos) {
        const Traducao t = TraduzErroAtualizacao(c.mensagem);
        EXPECT_EQ(t.icone, c.icone) << c.mensagem;
        EXPECT_EQ(t.texto, c.mostrado) << c.mensagem;
    }
    // A direct statement meeting another save, told by the engine's code
    // (deadlock, lock conflict, update conflict, lock time-out).
    for (const long codigo : {335544336L, 335544345L, 335544451L, 335544510L}) {
        // The code matters here: in the first table a text opening with the same "deadlock" but
        // built without a code gets the general "O seguinte erro ocorreu" and the error icon.
        const auto t = TraduzErro(fw::data::fb::DatabaseError("deadlock\nconcurrent transaction number is 7", -913, codigo));
        ASSERT_TRUE(t) << codigo;
        EXPECT_EQ(t->texto, kAlterado) << codigo;
        EXPECT_EQ(t->icone, icAlerta) << codigo;
    }
    // The row deleted while the statement waited for it: the engine's generic
    // code (isc_random) and its words.
    const auto apagado = TraduzErro(fw::data::fb::DatabaseError("cannot update erased record", -901, 335544382L));
    ASSERT_TRUE(apagado);
    EXPECT_EQ(apagado->texto, kAlterado);
    EXPECT_EQ(apagado->icone, icAlerta);
}

// A key taken, named as the record's fields are labelled: the key the user
// typed whole is taken; a detail row's, whose owner's columns the screen
// does not name, was saved by another user meanwhile.
TEST(TrataErro, KeyTakenIsNamedByTheRecordsLabels) {
    // Ends just before the key, so each case appends its own parenthesised list of columns and
    // values.
    const std::string violacao = "violation of PRIMARY or UNIQUE KEY constraint \"PK_X\" on table \"X\"\n"
                                 "-Problematic key value is ";
    // Owns its dataset through a unique_ptr, so a case can't be copied. That is why the cases sit
    // in an array walked by reference, and why the translator is handed a plain pointer that the
    // array keeps alive.
    struct Caso {
        std::unique_ptr<fw::data::ClientDataSet> registro;
        std::string chave;
        std::string mostrado;
    };
    // With each key column labelled, the user typed the key: "Código 1 já está cadastrado". In
    // (\"CD_VISITA\" = 3, \"CD_FINALIDADE\" = 4) the first column has no label, so the message
    // names the second and blames another user: "Finalidade 4 já foi incluída". The participle
    // agrees with the label, "incluída" for Finalidade and "incluído" for CNAE. Quotes around a
    // value go and doubled ones become single, so 'D''ÁVILA' reads D'ÁVILA.
    Caso casos[] = {
        {registro({{"PV_CODIGO", "Código", fw::data::Value(1)}, {"PV_DESCRI", "Descrição", fw::data::Value("TESTE")}}),
         "(\"PV_CODIGO\" = 1)", "Código 1 já está cadastrado.\rA operação foi cancelada."},
        {registro({{"CD_AGENTE", "Código", fw::data::Value("01")}}), "(\"CD_AGENTE\" = '01')",
         "Código 01 já está cadastrado.\rA operação foi cancelada."},
        {registro({{"CD_VISITA", "", fw::data::Value(3)}, {"CD_FINALIDADE", "Finalidade", fw::data::Value(4)}}),
         "(\"CD_VISITA\" = 3, \"CD_FINALIDADE\" = 4)", "Finalidade 4 já foi incluída por outro usuário."},
        {registro({{"CD_VISITA", "", fw::data::Value(3)}, {"CD_PROVIDENCIA", "Providência", fw::data::Value(3)}}),
         "(\"CD_VISITA\" = 3, \"CD_PROVIDENCIA\" = 3)", "Providência 3 já foi incluída por outro usuário."},
        {registro({{"CD_ESTABELECIMENTO", "", fw::data::Value(4)}, {"CD_CNAE", "CNAE", fw::data::Value("4761-0/01")}}),
         "(\"CD_ESTABELECIMENTO\" = 4, \"CD_CNAE\" = '4761-0/01')", "CNAE 4761-0/01 já foi incluído por outro usuário."},
        {registro({{"NOME", "Nome", fw::data::Value("D'ÁVILA")}}), "(\"NOME\" = 'D''ÁVILA')",
         "Nome D'ÁVILA já está cadastrado.\rA operação foi cancelada."},
    };
    for (const Caso& c : casos) {
        const Traducao t = TraduzErroAtualizacao(violacao + c.chave, c.registro.get());
        EXPECT_EQ(t.texto, c.mostrado) << c.chave;
        EXPECT_EQ(t.icone, icAlerta);
    }
    // A code as its box shows it, while the screen says so; a text that is
    // not the value refused is left out.
    fw::web::TestSession s;
    // The refused key is 1. "01" is the same number, so the message says "Código 01"; "2" is
    // another number and "X" is none, so both fall back to "Código 1".
    for (const auto& [mostrado, texto] : {std::pair{"01", "Código 01"}, {"2", "Código 1"}, {"X", "Código 1"}}) {
        s.Run([&, mostrado = mostrado, texto = texto] {
            // Must be a named local: what the box shows counts while this object lives, which here
            // is until the lambda returns.
            ChaveComoMostrada chave("PV_CODIGO", mostrado);
            EXPECT_EQ(TraduzErroAtualizacao(violacao + casos[0].chave, casos[0].registro.get()).texto,
                      std::string(texto) + " já está cadastrado.\rA operação foi cancelada.")
                << mostrado;
        });
    }
    // Same session, with no ChaveComoMostrada alive: the message is back to "Código 1", so the
    // text shown earlier does not leak into a later action.
    s.Run([&] {
        EXPECT_EQ(TraduzErroAtualizacao(violacao + casos[0].chave, casos[0].registro.get()).texto, casos[0].mostrado);
    });
    // A direct statement refused alike.
    EXPECT_EQ(TraduzErro(fw::data::fb::DatabaseError(violacao + "(\"PV_CODIGO\" = 1)", -803, 335544665))->texto,
              "Este registro já existe (1).\rA operação foi cancelada.");
    // The gender is taken from the label inside the text: "Técnico 5" gives "incluído", though the
    // number comes last.
    EXPECT_EQ(TextoIncluidaPorOutro("Técnico 5"), "Técnico 5 já foi incluído por outro usuário.");
}

// A record named by the row being written that another user deleted: named
// by what it is and its code and, in a visit's procedure (which keeps the
// agent and establishment the visit had when it was added, unseen in its
// grid), with the procedure and how to mend it.
TEST(TrataErro, ARecordGoneIsNamedWithTheRowThatNamesIt) {
    // Writes the engine's three lines for a missing target. The key is passed without its outer
    // parentheses, and a key of several columns goes in as one comma separated text.
    const auto referencia = [](const char* restricao, const char* tabela, const char* chave) {
        return std::string("violation of FOREIGN KEY constraint \"") + restricao + "\" on table \"" + tabela +
               "\"\n-Foreign key reference target does not exist\n-Problematic key value is (" + chave + ")";
    };
    // Only the visit varies between cases, and it decides the wording. Value(0) still counts as a
    // visit, so the hidden establishment is told through its procedure; Value() means no visit,
    // and the agent is told as a field of the row itself. CD_PROCEDIMENTO is the one column with a
    // label.
    const auto procedimento = [](fw::data::Value visita) {
        return registro({{"CD_UNIDADE", "", fw::data::Value(2)},
                         {"CD_VISITA", "", visita},
                         {"CD_PROCEDIMENTO", "Procedimento", fw::data::Value(1)},
                         {"CD_ESTABELECIMENTO", "", fw::data::Value(138)},
                         {"CD_AGENTE", "", fw::data::Value("87")}});
    };
    // Begins with a space because it is joined straight after the record's name, as in "O agente
    // 87" or "O estabelecimento 138".
    const std::string sobre_procedimento =
        " do procedimento 1 não existe mais (foi excluído por outro usuário).\rO registro não foi gravado: exclua o "
        "procedimento 1 e inclua-o de novo, para que ele receba os dados atuais da visita.";
    struct Caso {
        std::string mensagem;
        std::unique_ptr<fw::data::ClientDataSet> registro;
        std::string mostrado;
    };
    // The article, participle and advice agree with what is gone: "O agente ... excluído ... outro
    // agente", "A finalidade ... excluída ... outra finalidade". The last case has no record at
    // all, so the name comes from the key alone: of CD_UNIDADE = 2 and CD_VISITA = 12 the visit's
    // 12 is told.
    Caso casos[] = {
        {referencia("FK_ZQ_PRODUCAO_AGENTE", "ZQ_PRODUCAO", "\"CD_AGENTE\" = '87'"), procedimento(fw::data::Value(12)),
         "O agente 87" + sobre_procedimento},
        {referencia("FK_ZQ_PRODUCAO_ESTAB", "ZQ_PRODUCAO", "\"CD_ESTABELECIMENTO\" = 138"),
         procedimento(fw::data::Value(0)), "O estabelecimento 138" + sobre_procedimento},
        // The procedure itself, shown in its grid.
        {referencia("FK_ZQ_PRODUCAO_PROC", "ZQ_PRODUCAO", "\"CD_PROCEDIMENTO\" = 1"), procedimento(fw::data::Value(12)),
         "O procedimento 1 informado neste registro não existe mais (foi excluído por outro usuário).\rO registro não "
         "foi gravado: informe outro procedimento e tente novamente."},
        // Production typed by hand (no visit) shows its agent.
        {referencia("FK_ZQ_PRODUCAO_AGENTE", "ZQ_PRODUCAO", "\"CD_AGENTE\" = '87'"), procedimento(fw::data::Value()),
         "O agente 87 informado neste registro não existe mais (foi excluído por outro usuário).\rO registro não foi "
         "gravado: informe outro agente e tente novamente."},
        {referencia("FK_ZQ_VISITA_FIN_FINALIDADE", "ZQ_VISITA_FINALIDADE", "\"CD_FINALIDADE\" = 4"),
         registro({{"CD_VISITA", "", fw::data::Value(12)}, {"CD_FINALIDADE", "Finalidade", fw::data::Value(4)}}),
         "A finalidade 4 informada neste registro não existe mais (foi excluída por outro usuário).\rO registro não "
         "foi gravado: informe outra finalidade e tente novamente."},
        {referencia("FK_ZQ_VISITA_FIN_VISITA", "ZQ_VISITA_FINALIDADE", "\"CD_UNIDADE\" = 2, \"CD_VISITA\" = 12"), nullptr,
         "A visita 12 informada neste registro não existe mais (foi excluída por outro usuário).\rO registro não foi "
         "gravado: informe outra visita e tente novamente."},
    };
    for (const Caso& c : casos) {
        const Traducao t = TraduzErroAtualizacao(c.mensagem, c.registro.get());
        EXPECT_EQ(t.texto, c.mostrado) << c.mensagem;
        EXPECT_EQ(t.icone, icAlerta);
    }
}

// A deletion that met another user's save of its row is told as a deletion;
// a change, as a change.
TEST(TrataErro, AConflictOfADeletionIsToldAsADeletion) {
    const std::string excluido = "Este registro foi alterado por outro usuário depois de consultado e não foi excluído."
                                 "\rConsulte o registro novamente antes de excluí-lo.";
    auto lido = registro({{"PV_CODIGO", "Código", fw::data::Value(1)}, {"PV_DESCRI", "Descrição", fw::data::Value("MULTA")}});
    // Turns the row just inserted into one already saved. Without this the log would still hold an
    // insert, and the edit and deletion below would not stand as a change and a deletion of a
    // stored row.
    lido->MergeChangeLog();
    lido->Edit();
    lido->FieldByName("PV_DESCRI").SetValue(fw::data::Value("MULTA GRAVE"));
    lido->Post();
    // Taken before CancelUpdates, since that call drops the change from the log. The delta is used
    // further down, after lido has gone on to the deletion, so it must stay independent of it.
    const auto alterado = lido->Delta();
    // The translator receives only the dataset, so the delta has to stand on the row whose kind of
    // update is to be told.
    alterado->First();
    // Undoes the edit to "MULTA GRAVE", so the next delta holds the deletion and nothing of the
    // change.
    lido->CancelUpdates();
    lido->Delete();
    const auto excluida = lido->Delta();
    excluida->First();
    for (const char* conflito : {"deadlock\nupdate conflicts with concurrent update\nconcurrent transaction number is 9",
                                 "Record not found or changed by another user"}) {
        // The same conflict text is given to both deltas: the difference in the answer comes from
        // the record's kind of update, not from the engine's words.
        EXPECT_EQ(TraduzErroAtualizacao(conflito, excluida.get()).texto, excluido) << conflito;
        EXPECT_EQ(TraduzErroAtualizacao(conflito, alterado.get()).texto, kAlterado) << conflito;
    }
    // The other user's write was a deletion that went first: the row is gone.
    EXPECT_EQ(TraduzErroAtualizacao("cannot update erased record", excluida.get()).texto,
              "Este registro foi excluído por outro usuário!");
    // For a change the erased row gets the usual conflict message; the deletion above is told that
    // the record was deleted, since consulting it again would find nothing.
    EXPECT_EQ(TraduzErroAtualizacao("cannot update erased record", alterado.get()).texto, kAlterado);
}

// The answer rests on the kind of update alone; no error or record is passed.
TEST(TrataErro, ReconcileAnswers) {
    EXPECT_EQ(AcaoReconciliacao(fw::data::UpdateKind::Delete), fw::data::ReconcileAction::Cancel);
    EXPECT_EQ(AcaoReconciliacao(fw::data::UpdateKind::Insert), fw::data::ReconcileAction::Correct);
    EXPECT_EQ(AcaoReconciliacao(fw::data::UpdateKind::Modify), fw::data::ReconcileAction::Correct);
}

// One answer per click: the connection's failure once, whatever handler
// meets it and in its own words or not; nothing after the click said it
// was done. Each step below is one click.
TEST(TrataErro, OneAnswerPerAction) {
    // Four failures that reach the translator in different ways. perdida and silencio are known by
    // their engine codes, silencio having a Portuguese text with an address that must not be
    // shown. dbexpress has no code and is known by its words. outra is an ordinary error, there to
    // show that the connection rule leaves it alone.
    const fw::data::fb::DatabaseError perdida("Error reading data from the connection.", -902, 335544726);
    const fw::data::fb::DatabaseError silencio("o servidor não respondeu em 5 s; a conexão com 127.0.0.1/3050:/srv/log.fdb "
                                               "foi encerrada",
                                               -902, 335544721);
    const DataSetError dbexpress("Unable to complete network request to host \"srv\".");
    const DataSetError outra("cdsLista: Field 'X' not found");
    // Passed through TextoMensagem because the comparison below is with the text sent to the page,
    // not with the translator's raw text.
    const std::string falha = TextoMensagem(kFalhaDeConexao);
    // The actions capture the exceptions above by reference, so a Clique must not outlive this
    // test.
    struct Clique {
        const char* caso;
        std::function<void()> faz;
        std::vector<std::string> mostrado;
    };
    // The order matters, for the clicks share one session. The connection message replaces a
    // handler's own words, while outra keeps them. After MostraConcluido both later failures stay
    // silent. The last row repeats a failure already told in earlier clicks and expects it again,
    // so what was told must be forgotten between clicks.
    const Clique cliques[] = {
        {"lost twice", [&] { TrataErro(perdida); TrataErro(silencio); }, {falha}},
        {"in a handler's own words, then unhandled",
         [&] {
             // The first of two handlers meeting the same loss. It shows the connection message in
             // place of these words, and the exception_ptr form that follows adds nothing.
             TrataErroComo(silencio, "Impossível incluir registro!", icAlerta);
             TrataErro(std::make_exception_ptr(perdida));
         },
         {falha}},
        {"the data layer's network words", [&] { TrataErro(dbexpress); }, {falha}},
        {"another failure in a handler's own words", [&] { TrataErroComo(outra, "Impossível incluir registro!", icAlerta); },
         {"Impossível incluir registro!"}},
        {"done, then failed", [&] { MostraConcluido("Registro salvo com sucesso!", icInformacao); TrataErro(perdida); TrataErro(outra); },
         {"Registro salvo com sucesso!"}},
        {"the next click is told again", [&] { TrataErro(perdida); }, {falha}},
    };
    fw::web::TestSession s;
    for (const Clique& c : cliques) {
        s.Run(c.faz);
        // The whole list is compared, so a second message in a click fails as surely as a missing
        // one. It also relies on Sent holding just the latest Run's messages.
        std::vector<std::string> textos;
        for (const auto& m : s.Sent().OfKind("message")) textos.push_back(m["text"].get<std::string>());
        EXPECT_EQ(textos, c.mostrado) << c.caso;
    }
    // Seen through std::exception, so ConexaoPerdida must find the class and its code by itself,
    // as a general handler would need.
    for (const std::exception* e : std::initializer_list<const std::exception*>{&perdida, &silencio, &dbexpress})
        EXPECT_TRUE(ConexaoPerdida(*e)) << e->what();
    EXPECT_FALSE(ConexaoPerdida(outra));
    // A database error with a code is not enough: 335544665 here is a refused key, and the
    // connection is still there.
    EXPECT_FALSE(ConexaoPerdida(fw::data::fb::DatabaseError("violation of PRIMARY or UNIQUE KEY constraint", -803, 335544665)));
}

// Three errors in one action give two boxes: the focus error is silent, and the other two are both
// told, since the rule of one answer covers the lost connection and a success already shown, not
// ordinary errors.
TEST(TrataErro, ShowsOneMessageInTheSession) {
    fw::web::TestSession s;
    s.Run([] {
        TrataErro(DataSetError("cdsLista: Field 'X' not found"));
        TrataErro(DataSetError("Cannot focus a disabled or invisible window"));
        TrataErroPost("Field 'PV_DESCRI' must have a value");
    });
    const auto boxes = s.Sent().OfKind("message");
    // Fatal, because the boxes are indexed next and a missing one would be read out of range.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0]["icon"], "error");
    // Each "\r" of the translation arrives as "\n", so the double one in the update advice shows
    // as a blank line.
    EXPECT_EQ(boxes[0]["text"], "O Campo \"X\" não foi encontrado na tabela cdsLista!\nSerá necessário atualizar o sistema.\n\n"
                                "Caso a atualização não resolver, entre em contato com o seu Representante!");
    EXPECT_EQ(boxes[1]["icon"], "warning");
}

}  // namespace
}  // namespace tolv

namespace tolv {
namespace {

// A merge or a direct statement refused by a reference: the same words as a refused save.
TEST(TrataErro, AStatementRefusedByAReferenceSaysWhereTheRecordIsInUse) {
    // Built without an engine code, so the reference is recognised by its words, and table RUAS is
    // told as "Logradouros".
    const fw::data::fb::DatabaseError e(
        "violation of FOREIGN KEY constraint \"FK_RUAS_BAIRRO\" on table \"RUAS\"\n-Foreign key references are present "
        "for the record\n-Problematic key value is (\"CD_BAIRRO\" = '00013')");
    // Text and icon are compared together, and a silent translation fails too. The outer
    // parentheses keep the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(TraduzErro(e), (Traducao{"Este registro está em uso em Logradouros e não pode ser excluído.", icAlerta}));
}

}  // namespace
}  // namespace tolv
