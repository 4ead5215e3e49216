// A record another table still names cannot be deleted from its registry:
// the database refuses, the user reads where the record is in use, and
// nothing is deleted (the registry's own detail rows neither). The log has
// one line of the refusal, in Portuguese but for the engine's details.
#include <gtest/gtest.h>

#include <algorithm>

#include "inspection/establishments/f_estabelecimentos.h"
#include "inspection/registries/f_agentes.h"
#include "inspection/registries/f_bairros.h"
#include "inspection/registries/f_cnae.h"
#include "inspection/registries/f_finalidade.h"
#include "inspection/registries/f_logradouros.h"
#include "inspection/registries/f_municipios.h"
#include "inspection/registries/f_origem.h"
#include "inspection/registries/f_procedimento.h"
#include "inspection/registries/f_providencias.h"
#include "inspection/registries/f_responsaveis.h"
#include "inspection/registries/f_tipo_anexo.h"
#include "tests/inspection/forms/cadastro_fixture.h"
#include "tests/support/log_capturado.h"

namespace tolv {
namespace {

using fw::web::mrYes;

// AbreRegistro is public because the cases take its address through this class's name, which C++
// refuses for a protected member even inside a test derived from the class.
class RegistrosEmUsoTest : public CadastroTest {
public:
    template <class F>
    TfrmCadastro& AbreRegistro() {
        // Abre gives the concrete form; returning it as TfrmCadastro& gives every instantiation
        // one signature, so that a single pointer type in Caso can hold them all.
        return Abre<F>();
    }

protected:
    // Reads the first column of the first row, so the query must return a row; a COUNT(*) without
    // grouping does so even when nothing matches.
    int64_t Conta(const std::string& sql) { return QueryMain(sql).rows[0][0].AsInteger(); }
};

struct Caso {
    const char* registro;
    // A pointer to a member function, so it needs a fixture object to be called: the loop applies
    // it to the running test.
    TfrmCadastro& (RegistrosEmUsoTest::*abre)();
    // The order matters: a foreign key is checked as the row is inserted, so the record named must
    // exist before the row that names it.
    std::vector<std::string> preparo;  //!< the record, then the row that names it
    const char* pesquisa;
    const char* resta;  //!< counts the record and what must stay with it
    // The expected result of resta, the same before and after the refused deletion: 1 for a record
    // alone, 2 for the establishment and its one activity.
    int64_t restam;
    // The place the user is told about, inserted as it stands into the middle of the expected
    // message.
    const char* tela;
};

// Two values for a VALUES list, separated by a comma: a unit, then a visit looked up within that
// unit. Both are needed because the rows built with it name a visit by CD_UNIDADE and CD_VISITA
// together. It must be spliced in where those two columns come first.
const char* const kVisita = "(SELECT FIRST 1 CD_UNIDADE FROM ZQ_VISITAS), (SELECT FIRST 1 CD_VISITA FROM ZQ_VISITAS "
                            "WHERE CD_UNIDADE = (SELECT FIRST 1 CD_UNIDADE FROM ZQ_VISITAS))";

TEST_F(RegistrosEmUsoTest, DeletingARecordInUseSaysWhereAndDeletesNothing) {
    // A std::string, since the cases join it to literals with +, which two plain C strings do not
    // allow.
    const std::string visita = kVisita;
    // All cases share one database and leave their rows behind, so keys must differ within a table
    // across cases. ZQ_PRODUCAO gets 900001 from the first case and 900002 from the agent's; RUAS
    // gets 99001 and 99002; REGIAO gets 99001 and 99003. The code 901 can repeat because each time
    // it goes into another registry's table. Each search text must also match just one row of its
    // list.
    const Caso casos[] = {
        {"procedimento", &RegistrosEmUsoTest::AbreRegistro<TfrmProcedimento>,
         {"INSERT INTO ZQ_TBPROC (PR_CODIGO, PR_DESCRI) VALUES (901, 'PROCEDIMENTO EM USO')",
          "INSERT INTO ZQ_PRODUCAO (CD_UNIDADE, NPRODUCAO, CD_PROCEDIMENTO, QTD) VALUES (2, 900001, 901, 1)"},
         "PROCEDIMENTO EM USO", "SELECT COUNT(*) FROM ZQ_TBPROC WHERE PR_CODIGO = 901", 1, "Produção Diária"},
        {"providência", &RegistrosEmUsoTest::AbreRegistro<TfrmProvidencias>,
         {"INSERT INTO ZQ_TBPROV (PV_CODIGO, PV_DESCRI) VALUES (901, 'PROVIDÊNCIA EM USO')",
          "INSERT INTO ZQ_VISITA_PROVIDENCIA (CD_UNIDADE, CD_VISITA, CD_PROVIDENCIA) VALUES (" + visita + ", 901)"},
         "PROVIDÊNCIA EM USO", "SELECT COUNT(*) FROM ZQ_TBPROV WHERE PV_CODIGO = 901", 1, "Registro de Visita"},
        {"origem", &RegistrosEmUsoTest::AbreRegistro<TfrmOrigem>,
         {"INSERT INTO ZQ_TBVIOR (OR_CODIGO, OR_DESCRI) VALUES (901, 'ORIGEM EM USO')",
          "INSERT INTO ZQ_AGENDA_VISITA (CD_AGENDA, CD_UNIDADE, CD_ORIGEM_VISITA) VALUES (900001, 2, 901)"},
         "ORIGEM EM USO", "SELECT COUNT(*) FROM ZQ_TBVIOR WHERE OR_CODIGO = 901", 1, "Agendamento"},
        {"finalidade", &RegistrosEmUsoTest::AbreRegistro<TfrmFinalidade>,
         {"INSERT INTO ZQ_TBVIFI (FI_CODIGO, FI_DESCRI) VALUES (901, 'FINALIDADE EM USO')",
          "INSERT INTO ZQ_VISITA_FINALIDADE (CD_UNIDADE, CD_VISITA, CD_FINALIDADE) VALUES (" + visita + ", 901)"},
         "FINALIDADE EM USO", "SELECT COUNT(*) FROM ZQ_TBVIFI WHERE FI_CODIGO = 901", 1, "Registro de Visita"},
        {"agente", &RegistrosEmUsoTest::AbreRegistro<TfrmAgentes>,
         {"INSERT INTO AGENTES (CD_AGENTE, NOME) VALUES ('99', 'AGENTE EM USO')",
          "INSERT INTO ZQ_PRODUCAO (CD_UNIDADE, NPRODUCAO, CD_AGENTE, QTD) VALUES (2, 900002, '99', 1)"},
         "AGENTE EM USO", "SELECT COUNT(*) FROM AGENTES WHERE CD_AGENTE = '99'", 1, "Produção Diária"},
        {"atividade", &RegistrosEmUsoTest::AbreRegistro<TfrmCNAE>,
         {"INSERT INTO ZQ_TBCNAE (CN_CODIGO, CN_DESCRI) VALUES ('9999-9/99', 'ATIVIDADE EM USO')",
          "INSERT INTO ZQ_ESTAB_CNAE (CD_ESTABELECIMENTO, CD_CNAE) VALUES (2, '9999-9/99')"},
         "ATIVIDADE EM USO", "SELECT COUNT(*) FROM ZQ_TBCNAE WHERE CN_CODIGO = '9999-9/99'", 1, "Estabelecimentos"},
        {"técnico", &RegistrosEmUsoTest::AbreRegistro<TfrmResponsaveis>,
         {"INSERT INTO ZQ_RESPONSAVEIS (CD_RESPONSAVEL, NOME) VALUES (9001, 'TÉCNICO EM USO')",
          "INSERT INTO ZQ_ESTAB_RESPONSAVEL (CD_ESTABELECIMENTO, CD_RESPONSAVEL) VALUES (2, 9001)"},
         "TÉCNICO EM USO", "SELECT COUNT(*) FROM ZQ_RESPONSAVEIS WHERE CD_RESPONSAVEL = 9001", 1, "Estabelecimentos"},
        {"bairro", &RegistrosEmUsoTest::AbreRegistro<TfrmBairros>,
         {"INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('99001', 'BAIRRO EM USO', '3138203')",
          "INSERT INTO RUAS (CD_LOGRADOURO, NOME, CD_BAIRRO) VALUES (99001, 'RUA DO BAIRRO EM USO', '99001')"},
         "BAIRRO EM USO", "SELECT COUNT(*) FROM REGIAO WHERE CD_BAIRRO = '99001'", 1, "Logradouros"},
        {"logradouro", &RegistrosEmUsoTest::AbreRegistro<TfrmLogradouros>,
         {"INSERT INTO RUAS (CD_LOGRADOURO, NOME) VALUES (99002, 'LOGRADOURO EM USO')",
          "INSERT INTO ZQ_ESTABELECIMENTO (CD_ESTABELECIMENTO, NOME_FANTASIA, CD_LOGRADOURO) VALUES (9001, 'X', 99002)"},
         "LOGRADOURO EM USO", "SELECT COUNT(*) FROM RUAS WHERE CD_LOGRADOURO = 99002", 1, "Estabelecimentos"},
        {"município", &RegistrosEmUsoTest::AbreRegistro<TfrmMunicipios>,
         {"INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('9999999', 'MUNICÍPIO EM USO', 'MG')",
          "INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('99003', 'B', '9999999')"},
         "MUNICÍPIO EM USO", "SELECT COUNT(*) FROM CADMUN WHERE CD_MUNICIPIO = '9999999'", 1, "Bairros"},
        {"tipo de anexo", &RegistrosEmUsoTest::AbreRegistro<TfrmTipo_Anexo>,
         {"INSERT INTO TIPO_ANEXO (ID_TIPO_ANEXO, DE_TIPO_ANEXO) VALUES (901, 'TIPO EM USO')",
          "INSERT INTO DOCUMENTO_ANEXO (ID_ANEXO, ID_TIPO_ANEXO) VALUES (9001, 901)"},
         "TIPO EM USO", "SELECT COUNT(*) FROM TIPO_ANEXO WHERE ID_TIPO_ANEXO = 901", 1, "Documentos Anexados"},
        // The establishment's activities are deleted in the same save: they stay too.
        {"estabelecimento", &RegistrosEmUsoTest::AbreRegistro<TfrmEstabelecimento>,
         {"INSERT INTO ZQ_ESTABELECIMENTO (CD_ESTABELECIMENTO, NOME_FANTASIA) VALUES (9002, 'ESTABELECIMENTO EM USO')",
          "INSERT INTO ZQ_ESTAB_CNAE (CD_ESTABELECIMENTO, CD_CNAE) VALUES (9002, '4761-0/01')",
          "INSERT INTO ZQ_VISITAS (CD_UNIDADE, CD_VISITA, CD_ESTABELECIMENTO) VALUES (2, 900001, 9002)"},
         "ESTABELECIMENTO EM USO",
         "SELECT (SELECT COUNT(*) FROM ZQ_ESTABELECIMENTO WHERE CD_ESTABELECIMENTO = 9002) + "
         "(SELECT COUNT(*) FROM ZQ_ESTAB_CNAE WHERE CD_ESTABELECIMENTO = 9002) FROM RDB$DATABASE",
         2, "Registro de Visita"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.registro);
        // The rows go in before the form opens and searches, so the list can find the new record.
        for (const std::string& sql : c.preparo) ExecMain(sql);
        TfrmCadastro& f = (this->*c.abre)();
        Pesquisa(f, c.pesquisa);
        // The deletion acts on the list's current record, so exactly one match makes sure it is
        // the prepared one. As an ASSERT it ends the whole test, and the cases after it do not
        // run.
        ASSERT_EQ(Lista(f).size(), 1u);
        // The answer has to be waiting before the click, because the question comes up while the
        // click is being handled.
        s.WillAnswer(mrYes);
        // Capture starts after the preparation and the search, so the line count below covers the
        // deletion and not what came before it.
        testing::LogCapturado log;
        s.Click(f.btnExcluir);
        const std::string texto = log.Texto();
        // Lines are counted by their line ends: a refusal logged twice, or an engine text spread
        // over several lines, would give more than 1.
        EXPECT_EQ(std::count(texto.begin(), texto.end(), '\n'), 1) << texto;
        // The match starts at the colon because the name before it changes with the registry, and
        // stops at "constraint" because the engine's details that follow name the constraint and
        // tables of each case.
        EXPECT_NE(texto.find(": gravação recusada pelo banco: uma referência entre tabelas recusou a gravação (o "
                             "registro está em uso em outra tabela, ou cita um que não existe) (motor: violation of "
                             "FOREIGN KEY constraint"),
                  std::string::npos)
            << texto;
        const auto mensagens = Mensagens();
        // The size is asserted before mensagens[1] is read; with the question alone that index
        // would be out of range.
        ASSERT_EQ(mensagens.size(), 2u);  // the question, then the refusal
        // For the "bairro" case this reads "Este registro está em uso em Logradouros e não pode
        // ser excluído."
        EXPECT_EQ(mensagens[1], std::string("Este registro está em uso em ") + c.tela + " e não pode ser excluído.");
        // Asks the database itself, not the form. For the establishment a result of 1 would mean
        // that the refusal kept one of the two rows and lost the other.
        EXPECT_EQ(Conta(c.resta), c.restam);
        // The list on the screen must still show the record too, as a row dropped there would make
        // the refused deletion look done.
        EXPECT_EQ(Lista(f).size(), 1u);
    }
}

}  // namespace
}  // namespace tolv
