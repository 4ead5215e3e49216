// The establishment registry: the list search on several criteria (bound),
// a new establishment with activities and technicians saved in one
// transaction or not at all, the derived flags after edits, the checks of
// the detail rows, and deletion of the details before the master.
#include <gtest/gtest.h>

#include "common/f_pesquisa_simples.h"
#include "inspection/establishments/f_estabelecimentos.h"
#include "inspection/pickers/f_pesquisa_cnae.h"
#include "tests/inspection/forms/cadastro_fixture.h"
#include "tests/reports/reports_fixture.h"

namespace tolv {
namespace {

using fw::data::Value;

TEST(PesquisaEstabelecimento, CriteriaBecomeBoundConditions) {
    struct Caso {
        CriteriosEstabelecimento criterios;
        std::vector<std::string> condicoes;  //!< in the statement, in this order
        std::vector<std::pair<std::string, Value>> parametros;
        std::string erro;
        bool ordena = true;
    };
    const fw::data::Date dia = fw::data::Date::FromYmd(2023, 11, 5);
    const Caso casos[] = {
        {{}, {}, {}},
        // Matrícula alone, whatever else was typed.
        {{.matricula = " 12 ", .nome = "X", .condicao = 2}, {"WHERE (CD_ESTABELECIMENTO = :MATRICULA)"},
         {{"MATRICULA", Value(int64_t{12})}}, "", false},
        {{.matricula = "12 OR 1=1"}, {}, {}, "A matrícula deve ser um número!"},
        {{.matricula = "-3"}, {}, {}, "A matrícula deve ser um número!"},
        {{.matricula = "99999999999"}, {}, {}, "A matrícula deve ser um número!"},
        // The name starts the trade name, its quote and wildcards taken as typed.
        {{.nome = "D'AVILA 10%_"}, {" WHERE (NOME_FANTASIA STARTING WITH :NOME)"}, {{"NOME", Value("D'AVILA 10%_")}}},
        {{.cadastro = "05/11/2023"}, {" WHERE (DT_CADASTRO = :CADASTRO)"}, {{"CADASTRO", Value(dia)}}},
        {{.cadastro = "30/12/1899"}, {}, {}},
        {{.cadastro = "31/02/2023"}, {}, {}, "Data inválida!"},
        {{.condicao = 1, .complexidade = 2, .situacao = 2},
         {" WHERE (FLG_ISENTO = 'S')", " AND (FLG_COMPLEXIDADE = 'M')", " AND (FLG_ATIVO = 'N')"}, {}},
        {{.condicao = 3, .complexidade = 1, .situacao = 1},
         {" WHERE (FLG_CADASTRO = 'S')", " AND (FLG_COMPLEXIDADE = 'A')", " AND (FLG_ATIVO = 'S')"}, {}},
        // Documents are found stored with their masks or without; a mask alone is no criterion.
        {{.cpf = "317.066.907-97", .cnpj = "12.abc.345/0001-99"},
         {" WHERE (CPF IN (:CPF, :CPF_SEM_MASCARA))", " AND (CNPJ IN (:CNPJ, :CNPJ_SEM_MASCARA))"},
         {{"CPF", Value("317.066.907-97")},
          {"CPF_SEM_MASCARA", Value("31706690797")},
          {"CNPJ", Value("12.ABC.345/0001-99")},
          {"CNPJ_SEM_MASCARA", Value("12ABC345000199")}}},
        {{.cpf = "___.___.___-__", .cnpj = "  .   .   /    -  "}, {}, {}},
        {{.nome = "BAR", .condicao = 2, .cnpj = "08421859000186"},
         {" WHERE (NOME_FANTASIA STARTING WITH", " AND (FLG_LICENCA = 'S')", " AND (CNPJ IN (:CNPJ, :CNPJ_SEM_MASCARA))"},
         {{"NOME", Value("BAR")}, {"CNPJ", Value("08.421.859/0001-86")}, {"CNPJ_SEM_MASCARA", Value("08421859000186")}}},
    };
    for (const Caso& c : casos) {
        const ComandoPesquisaEstab r = MontaPesquisaEstabelecimento(c.criterios);
        const std::string onde = c.criterios.matricula + "|" + c.criterios.nome + "|" + c.criterios.cadastro;
        EXPECT_EQ(r.erro, c.erro) << onde;
        if (!c.erro.empty()) continue;
        ASSERT_TRUE(r.sql.starts_with("SELECT CD_ESTABELECIMENTO, NOME_FANTASIA")) << onde;
        size_t pos = r.sql.find(" FROM ZQ_ESTABELECIMENTO ");
        for (const std::string& cond : c.condicoes) {
            const size_t achou = r.sql.find(cond, pos);
            ASSERT_NE(achou, std::string::npos) << onde << ": " << cond << " in " << r.sql;
            pos = achou;
        }
        if (c.condicoes.empty()) {
            EXPECT_EQ(r.sql.find("WHERE"), std::string::npos) << onde;
        }
        EXPECT_EQ(r.sql.ends_with(" ORDER BY NOME_FANTASIA"), c.ordena) << onde;
        EXPECT_EQ(r.params.Items().size(), c.parametros.size()) << onde;
        for (const auto& [nome, valor] : c.parametros) {
            const Value* v = r.params.Find(nome);
            ASSERT_NE(v, nullptr) << onde << ": " << nome;
            EXPECT_EQ(*v, valor) << onde << ": " << nome;
        }
        // Nothing typed is ever part of the statement.
        EXPECT_EQ(r.sql.find("D'AVILA"), std::string::npos);
        EXPECT_EQ(r.sql.find("317.066"), std::string::npos);
    }
}

class EstabelecimentoTest : public CadastroTest {
protected:
    TfrmEstabelecimento& f = Abre<TfrmEstabelecimento>();
    fw::data::Field& campo(const char* nome) { return f.Registro().FieldByName(nome); }
    int64_t Conta(const std::string& sql) { return QueryMain(sql).rows[0][0].AsInteger(); }
    //! A cell typed into a detail grid, as the browser sends it.
    void Celula(GradeDetalhe* g, int linha, const char* campo, const std::string& texto) {
        s.Fire(g->dbg, "edit", {{"row", linha}, {"field", campo}, {"text", texto}});
    }
    //! Cancels the technicians lookup that "[Insert]" opened.
    void FechaLookup() {
        TfrmPesquisa_Simples* aberta = nullptr;
        s.Get().FindIf([&](fw::web::Component& c) {
            if (auto* p = dynamic_cast<TfrmPesquisa_Simples*>(&c); p && p->Showing()) aberta = p;
            return false;
        });
        ASSERT_NE(aberta, nullptr);
        s.Click(aberta->btncancel);
    }
    //! "[Insert]" of the activities, the CNAE picker it opens cancelled: a row to type into.
    void IncluiAtividade() {
        s.Click(f.gAtividades->btnIncluir);
        s.Click(frmPesq_CNAE(s.Get()).btnCancelar);
    }
    void Tecla(GradeDetalhe* g, int tecla) { s.Fire(g->dbg, "keydown", {{"key", tecla}}); }
    //! Fills the required fields of the master being inserted.
    void Endereco() {
        s.Type(f.dbeCD_LOGRADOURO, "1");
        s.Fire(f.dbeCD_LOGRADOURO, "exit");
        s.Type(f.dbeNUMERO, "45");
    }
    std::string Flags(int64_t codigo) {
        const auto r = QueryMain("SELECT FLG_COMPLEXIDADE, FLG_LICENCA, FLG_CADASTRO, FLG_ISENTO FROM ZQ_ESTABELECIMENTO "
                                 "WHERE CD_ESTABELECIMENTO = " + std::to_string(codigo)).rows;
        if (r.empty()) return "-";
        std::string out;
        for (const Value& v : r[0]) out += v.IsNull() ? "." : v.AsString();
        return out;
    }
};

TEST_F(EstabelecimentoTest, SearchesOnEveryCriterionAndRefusesAMatriculaThatIsNoNumber) {
    EXPECT_EQ(f.Caption(), ".: Cadastro de Estabelecimentos");
    s.Type(f.edNome, "SUPERMERCADO BOM J");
    s.Click(f.btnPesquisa);
    ASSERT_EQ(f.cdsLista->RecordCount(), 1);
    EXPECT_EQ(f.Registro().FieldByName("NOME_FANTASIA").AsString(), "SUPERMERCADO BOM JESUS");
    s.Type(f.edEstabelecimento, "");  // the name search moved nothing into the matrícula
    EXPECT_TRUE(f.pnNavegar->Visible());

    // A quote searched as typed finds nothing and breaks nothing.
    s.Type(f.edNome, "X' OR '1'='1");
    s.Click(f.btnPesquisa);
    EXPECT_EQ(f.cdsLista->RecordCount(), 0);
    EXPECT_TRUE(Mensagens().empty());

    s.Type(f.edNome, "");
    s.Type(f.edCNPJ, "58.069.665/0001-31");
    s.Click(f.btnPesquisa);
    ASSERT_EQ(f.cdsLista->RecordCount(), 1);
    EXPECT_EQ(f.cdsLista->FieldByName("CD_ESTABELECIMENTO").AsInteger(), 2);
    // Stored without its mask, it is found all the same.
    ExecMain("UPDATE ZQ_ESTABELECIMENTO SET CNPJ = '58069665000131' WHERE CD_ESTABELECIMENTO = 2");
    s.Click(f.btnPesquisa);
    ASSERT_EQ(f.cdsLista->RecordCount(), 1);
    EXPECT_EQ(f.cdsLista->FieldByName("CD_ESTABELECIMENTO").AsInteger(), 2);

    // The matrícula alone, the other boxes cleared.
    s.Type(f.edEstabelecimento, "1");
    s.Fire(f.edEstabelecimento, "exit");
    ASSERT_EQ(f.cdsLista->RecordCount(), 1);
    EXPECT_EQ(f.cdsLista->FieldByName("CD_ESTABELECIMENTO").AsInteger(), 1);
    EXPECT_EQ(f.edCNPJ->Text(), "");

    s.Type(f.edEstabelecimento, "1 OR 1=1");
    s.Click(f.btnPesquisa);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"A matrícula deve ser um número!"});
    EXPECT_EQ(f.cdsLista->RecordCount(), 1);  // the list as it was

    s.Type(f.edEstabelecimento, "");
    s.Type(f.edCadastro, "31/02/2023");
    s.Click(f.btnPesquisa);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Data inválida!"});
}

TEST_F(EstabelecimentoTest, TheWholeListIsReadOnePageAtATime) {
    const int64_t todos = QueryMain("SELECT COUNT(*) FROM ZQ_ESTABELECIMENTO").rows[0][0].AsInteger();
    ASSERT_GT(todos, 100);
    s.Type(f.edNome, "");
    s.Click(f.btnPesquisa);
    const int pagina = f.dbgLista->PageRows();
    // The session holds the page in view, not the whole register.
    EXPECT_EQ(f.cdsLista->RecordCount(), pagina);
    EXPECT_EQ(Total(f), todos);
    EXPECT_EQ(f.dbgLista->Page().total, todos);
    EXPECT_EQ(f.lblRegistro->Caption(), "1/" + std::to_string(todos));

    // The navigator runs past the page; the last button reaches the last row of all.
    ClicaLinha(f, pagina - 1);
    s.Click(f.btnProximo);
    EXPECT_EQ(f.lblRegistro->Caption(), std::to_string(pagina + 1) + "/" + std::to_string(todos));
    EXPECT_EQ(f.dbgLista->Page().first, pagina);
    s.Click(f.btnUltimo);
    EXPECT_EQ(f.lblRegistro->Caption(), std::to_string(todos) + "/" + std::to_string(todos));
    const std::string ultimo = QueryMain("SELECT FIRST 1 NOME_FANTASIA FROM ZQ_ESTABELECIMENTO ORDER BY NOME_FANTASIA "
                                         "COLLATE WIN_PTBR DESC, CD_ESTABELECIMENTO DESC").rows[0][0].AsString();
    EXPECT_EQ(f.Registro().FieldByName("NOME_FANTASIA").AsString(), ultimo);

    // A title click sorts the whole register in the database.
    s.Fire(f.dbgLista, "sort", {{"field", "CD_ESTABELECIMENTO"}, {"ascending", false}});
    const int64_t maior = QueryMain("SELECT MAX(CD_ESTABELECIMENTO) FROM ZQ_ESTABELECIMENTO").rows[0][0].AsInteger();
    EXPECT_EQ(f.cdsLista->FieldByName("CD_ESTABELECIMENTO").AsInteger(), maior);
    EXPECT_EQ(f.dbgLista->Page().first, 0);

    // The listing prints every row in that order.
    s.Click(f.btnImprimir);
    ASSERT_EQ(previas.size(), 1u);
    const fw::data::DataPacket impressas = ListaInteira(f);
    ASSERT_EQ(impressas.rows.size(), size_t(todos));
    EXPECT_EQ(impressas.rows.front()[0].AsInteger(), maior);
    const std::string texto = PdfText(previas[0]);
    EXPECT_NE(texto.find(ultimo), std::string::npos);  // a row of no page shown
}

TEST_F(EstabelecimentoTest, NewEstablishmentWithActivitiesAndTechniciansIsSavedInOneTransaction) {
    const int64_t antes = Conta("SELECT COUNT(*) FROM ZQ_ESTABELECIMENTO");
    s.Click(f.btnIncluir);
    EXPECT_EQ(campo("CD_ESTABELECIMENTO").AsInteger(), 0);
    EXPECT_EQ(campo("FLG_FISICA_JURIDICA").AsString(), "J");
    EXPECT_FALSE(f.btnBuscaSERPRO->Visible());  // no company service configured here
    EXPECT_TRUE(f.gAtividades->dbg->Enabled());

    // Required fields in their order.
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"O nome do estabelecimento é obrigatório!"});
    s.Type(f.dbeNOME_FANTASIA, "padaria são josé");
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"O endereço do estabelecimento é obrigatório!"});
    Endereco();
    EXPECT_EQ(campo("ENDERECO").AsString(), "TIRADENTES");
    EXPECT_EQ(campo("CD_BAIRRO").AsString(), "00001");

    // An activity that needs a CEVS, and one that is exempt (its CEVS locked).
    IncluiAtividade();
    Celula(f.gAtividades, 0, "CD_CNAE", "4721-1/02");
    EXPECT_EQ(f.cdsEstCna->FieldByName("CN_DESCRI").AsString(), "PADARIA E CONFEITARIA COM PREDOMINÂNCIA DE REVENDA");
    Tecla(f.gAtividades, fw::web::kKeyDown);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Esta atividade exige um CEVS!"});
    Celula(f.gAtividades, 0, "CD_CEVS", "123456789-123-123456-1-1");
    Tecla(f.gAtividades, fw::web::kKeyDown);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Informe a validade do CEVS!"});
    Celula(f.gAtividades, 0, "DT_VALIDADE", "31/12/2030");
    Tecla(f.gAtividades, fw::web::kKeyDown);  // posts the row
    Tecla(f.gAtividades, fw::web::kKeyDown);  // on the last row: a new one
    EXPECT_EQ(f.cdsEstCna->State(), fw::data::DataSetState::Insert);
    ASSERT_EQ(f.gAtividades->dbg->RowCount(), 2);
    // A CEVS typed before the code goes when the code turns out exempt, and says so;
    // typed afterwards, it is refused.
    Celula(f.gAtividades, 1, "CD_CEVS", "999");
    Celula(f.gAtividades, 1, "CD_CNAE", "4761-0/01");
    EXPECT_EQ(Mensagens(), std::vector<std::string>{
                               "Esta atividade é isenta e não tem CEVS: o CEVS e a validade digitados foram apagados."});
    s.Answer(fw::web::mrOk);
    EXPECT_TRUE(f.cdsEstCna->FieldByName("CD_CEVS").IsNull());
    ASSERT_EQ(f.gAtividades->dbg->LockedCells().size(), 2u);
    EXPECT_TRUE(f.gAtividades->dbg->LockedCells()[0].empty());
    EXPECT_EQ(f.gAtividades->dbg->LockedCells()[1], (std::vector<std::string>{"CD_CEVS", "DT_VALIDADE"}));
    EXPECT_NE(s.Fire(f.gAtividades->dbg, "edit", {{"row", 1}, {"field", "CD_CEVS"}, {"text", "999"}}), 200);
    EXPECT_TRUE(f.cdsEstCna->FieldByName("CD_CEVS").IsNull());
    EXPECT_EQ(f.gAtividades->dbg->Rows()[1][3], "");
    // A code that does not exist is refused and its row goes.
    IncluiAtividade();
    Celula(f.gAtividades, 2, "CD_CNAE", "0000-0/00");
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Atividade (CNAE) não existe!"});
    EXPECT_EQ(f.cdsEstCna->RecordCount(), 2);
    EXPECT_EQ(f.gAtividades->dbg->RowCount(), 2);
    s.Answer(fw::web::mrOk);  // a refusal on leaving a box is answered before anything else

    // One more through the CNAE picker.
    s.Click(f.gAtividades->btnIncluir);
    TfrmPesq_CNAE* picker = nullptr;
    s.Get().FindIf([&](fw::web::Component& c) {
        if (auto* p = dynamic_cast<TfrmPesq_CNAE*>(&c); p && p->Showing()) picker = p;
        return false;
    });
    ASSERT_NE(picker, nullptr);
    s.Type(picker->edConteudo, "comércio varejista de bebidas");
    s.Click(picker->btnPesquisa);
    s.Fire(picker->dbgLista, "dblclick", {{"row", 0}});
    EXPECT_EQ(f.cdsEstCna->FieldByName("CD_CNAE").AsString(), "4723-7/00");
    EXPECT_EQ(f.cdsEstCna->FieldByName("CN_DESCRI").AsString(), "COMÉRCIO VAREJISTA DE BEBIDAS");
    ASSERT_EQ(f.gAtividades->dbg->RowCount(), 3);
    EXPECT_EQ(f.gAtividades->dbg->Rows()[2][0], "4723-7/00");
    s.Click(f.gAtividades->btnExcluir);

    // A technician typed, and a new row left empty, which the save names.
    s.Click(f.gTecnicos->btnIncluir);
    FechaLookup();  // the lookup the button opens
    Celula(f.gTecnicos, 0, "CD_RESPONSAVEL", "2");
    EXPECT_EQ(f.cdsEstRes->FieldByName("NOME").AsString(), "MÁRCIA DOS SANTOS TEIXEIRA");
    s.Click(f.gTecnicos->btnIncluir);
    FechaLookup();
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"O campo 'Técnico' deve ser preenchido!"});
    s.Click(f.gTecnicos->btnExcluir);

    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Registro salvo com sucesso!"});
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_ESTABELECIMENTO"), antes + 1);
    const int64_t codigo = Conta("SELECT MAX(CD_ESTABELECIMENTO) FROM ZQ_ESTABELECIMENTO");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_ESTAB_CNAE WHERE CD_ESTABELECIMENTO = " + std::to_string(codigo)), 2);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_ESTAB_CNAE WHERE CD_CEVS IS NULL AND CD_CNAE = '4761-0/01' AND "
                    "CD_ESTABELECIMENTO = " + std::to_string(codigo)), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_ESTAB_RESPONSAVEL WHERE CD_RESPONSAVEL = 2 AND CD_ESTABELECIMENTO = " +
                    std::to_string(codigo)), 1);
    EXPECT_EQ(Flags(codigo), "MS..");  // medium, licence
    // The list shows the new establishment, selected.
    ASSERT_TRUE(f.cdsLista->Active());
    EXPECT_EQ(f.cdsLista->FieldByName("CD_ESTABELECIMENTO").AsInteger(), codigo);
    EXPECT_EQ(f.Registro().FieldByName("NOME_FANTASIA").AsString(), "PADARIA SÃO JOSÉ");
    EXPECT_FALSE(f.gAtividades->dbg->Enabled());
}

// A code refused as it is typed over a filled activity not yet stored, one
// that does not exist or one another row holds: the row keeps its code,
// description and CEVS, and is saved.
TEST_F(EstabelecimentoTest, ACodeRefusedOverANewActivityPutsItsOwnBack) {
    s.Click(f.btnIncluir);
    s.Type(f.dbeNOME_FANTASIA, "padaria são josé");
    Endereco();
    IncluiAtividade();
    Celula(f.gAtividades, 0, "CD_CNAE", "4761-0/01");  // exempt
    IncluiAtividade();
    Celula(f.gAtividades, 1, "CD_CNAE", "4721-1/02");
    Celula(f.gAtividades, 1, "CD_CEVS", "123456789-123-123456-1-1");
    Celula(f.gAtividades, 1, "DT_VALIDADE", "31/12/2030");
    ASSERT_EQ(f.cdsEstCna->State(), fw::data::DataSetState::Insert);
    for (const auto& [codigo, mensagem] : std::vector<std::pair<std::string, std::string>>{
             {"0000-0/00", "Atividade (CNAE) não existe!"}, {"4761-0/01", "CNAE 4761-0/01 já consta na lista!"}}) {
        Celula(f.gAtividades, 1, "CD_CNAE", codigo);
        EXPECT_EQ(Mensagens(), std::vector<std::string>{mensagem});
        s.Answer(fw::web::mrOk);
        ASSERT_EQ(f.gAtividades->dbg->RowCount(), 2) << codigo;
        EXPECT_EQ(f.cdsEstCna->FieldByName("CD_CNAE").AsString(), "4721-1/02") << codigo;
        EXPECT_EQ(f.cdsEstCna->FieldByName("CN_DESCRI").AsString(),
                  "PADARIA E CONFEITARIA COM PREDOMINÂNCIA DE REVENDA") << codigo;
        EXPECT_EQ(f.cdsEstCna->FieldByName("CD_CEVS").AsString(), "123456789-123-123456-1-1") << codigo;
    }
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Registro salvo com sucesso!"});
    const int64_t codigo = Conta("SELECT MAX(CD_ESTABELECIMENTO) FROM ZQ_ESTABELECIMENTO");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_ESTAB_CNAE WHERE CD_CNAE IN ('4761-0/01', '4721-1/02') AND "
                    "CD_ESTABELECIMENTO = " + std::to_string(codigo)), 2);
}

TEST_F(EstabelecimentoTest, AFailingDetailRollsTheWholeSaveBack) {
    const int64_t antes = Conta("SELECT COUNT(*) FROM ZQ_ESTABELECIMENTO");
    const int64_t tecnicos = Conta("SELECT COUNT(*) FROM ZQ_ESTAB_RESPONSAVEL");
    s.Click(f.btnIncluir);
    s.Type(f.dbeNOME_FANTASIA, "BAR DO ZÉ");
    Endereco();
    IncluiAtividade();
    Celula(f.gAtividades, 0, "CD_CNAE", "4761-0/01");
    // A technician taken off the register meanwhile: the row breaks the reference.
    ExecMain("INSERT INTO ZQ_RESPONSAVEIS (CD_RESPONSAVEL, NOME) VALUES (9001, 'TÉCNICO DE PASSAGEM')");
    for (int i = 0; i < 2; ++i) {
        s.Click(f.gTecnicos->btnIncluir);
        FechaLookup();
        Celula(f.gTecnicos, i, "CD_RESPONSAVEL", i == 0 ? "1" : "9001");
        Tecla(f.gTecnicos, fw::web::kKeyUp);
    }
    ExecMain("DELETE FROM ZQ_RESPONSAVEIS WHERE CD_RESPONSAVEL = 9001");
    s.Click(f.btnSalvar);
    EXPECT_NE(Mensagens(), std::vector<std::string>{"Registro salvo com sucesso!"});
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_ESTABELECIMENTO"), antes);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_ESTAB_CNAE WHERE CD_CNAE = '4761-0/01' AND CD_ESTABELECIMENTO > 301"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_ESTAB_RESPONSAVEL"), tecnicos);
    // Still editing, with the provisional keys it had.
    EXPECT_EQ(campo("CD_ESTABELECIMENTO").AsInteger(), 0);
    EXPECT_EQ(campo("NOME_FANTASIA").AsString(), "BAR DO ZÉ");
    EXPECT_EQ(f.cdsEstCna->FieldByName("CD_ESTABELECIMENTO").AsInteger(), 0);
    EXPECT_EQ(f.cdsEstRes->RecordCount(), 2);
    EXPECT_TRUE(f.btnSalvar->Enabled());

    // Mended, the same record saves.
    s.Click(f.gTecnicos->btnExcluir);
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Registro salvo com sucesso!"});
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_ESTABELECIMENTO"), antes + 1);
}

TEST_F(EstabelecimentoTest, DerivedFlagsFollowTheActivitiesAsTheyAreEdited) {
    // Establishment 2 sells books: exempt, no complexity.
    s.Type(f.edEstabelecimento, "2");
    s.Click(f.btnPesquisa);
    ASSERT_EQ(Flags(2), "N..S");
    s.Click(f.btnAlterar);
    EXPECT_FALSE(f.btnBuscaSERPRO->Visible());
    IncluiAtividade();
    const int bebidas = f.cdsEstCna->RecNo() - 1;
    Celula(f.gAtividades, bebidas, "CD_CNAE", "4723-7/00");  // drinks: registration, basic
    Celula(f.gAtividades, bebidas, "CD_CEVS", "2");
    Celula(f.gAtividades, bebidas, "DT_VALIDADE", "01/01/2031");
    s.Click(f.btnSalvar);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Registro salvo com sucesso!"});
    EXPECT_EQ(Flags(2), "B.S.");
    EXPECT_EQ(f.ckCadastro->Checked(), true);

    // Licence and high complexity, then back when that activity goes.
    s.Click(f.btnAlterar);
    IncluiAtividade();
    const int linha = f.cdsEstCna->RecNo() - 1;
    Celula(f.gAtividades, linha, "CD_CNAE", "4711-3/01");
    Celula(f.gAtividades, linha, "CD_CEVS", "1");
    Celula(f.gAtividades, linha, "DT_VALIDADE", "01/01/2031");
    s.Click(f.btnSalvar);
    EXPECT_EQ(Flags(2), "ASS.");
    s.Click(f.btnAlterar);
    ASSERT_TRUE(f.cdsEstCna->Locate("CD_CNAE", Value("4711-3/01")));
    Tecla(f.gAtividades, fw::web::kKeyDelete);
    s.Click(f.btnSalvar);
    EXPECT_EQ(Flags(2), "B.S.");
}

TEST_F(EstabelecimentoTest, DeletingRemovesTheDetailsBeforeTheMaster) {
    // 301 is 1 typed again: nothing but its own details names it.
    s.Type(f.edEstabelecimento, "301");
    s.Click(f.btnPesquisa);
    ASSERT_GT(Conta("SELECT COUNT(*) FROM ZQ_ESTAB_CNAE WHERE CD_ESTABELECIMENTO = 301"), 0);
    s.WillAnswer(fw::web::mrNo);
    s.Click(f.btnExcluir);
    EXPECT_EQ(Flags(301).size(), 4u);
    s.WillAnswer(fw::web::mrYes);
    s.Click(f.btnExcluir);
    EXPECT_EQ(Flags(301), "-");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_ESTAB_CNAE WHERE CD_ESTABELECIMENTO = 301"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_ESTAB_RESPONSAVEL WHERE CD_ESTABELECIMENTO = 301"), 0);
}

TEST_F(EstabelecimentoTest, DocumentBoxesAreCheckedWhenLeftAndCancelReloadsTheRecord) {
    s.Type(f.edEstabelecimento, "2");
    s.Click(f.btnPesquisa);
    s.Click(f.btnAlterar);
    struct Caso {
        fw::web::DBEdit* caixa;
        const char* texto;
        const char* mensagem;  //!< null: accepted
    };
    const Caso casos[] = {
        {f.dbeCNPJ, "58.069.665/0001-31", nullptr},
        {f.dbeCNPJ, "58.069.665/0001-32", "CNPJ inválido! Verifique."},
        {f.dbeCNPJ, "12.ABC.345/01DE-35", nullptr},  // alphanumeric
        {f.dbeCNPJ, "  .   .   /    -  ", nullptr},  // only the mask
        {f.dbeCPF, "317.066.907-97", nullptr},
        {f.dbeCPF, "111.111.111-11", "CPF inválido! Verifique."},
        {f.dbeCPF, "", nullptr},
    };
    for (const Caso& c : casos) {
        s.Type(c.caixa, c.texto);
        s.Fire(c.caixa, "exit");
        EXPECT_EQ(Mensagens(), c.mensagem ? std::vector<std::string>{c.mensagem} : std::vector<std::string>{}) << c.texto;
        // The warning waits for its answer; meanwhile the form takes nothing.
        if (c.mensagem) {
            EXPECT_EQ(s.Click(f.btnSalvar), 422) << c.texto;
            s.Answer(fw::web::mrOk);
        }
    }
    s.Type(f.dbeTEL, "12345");
    s.Fire(f.dbeTEL, "exit");
    EXPECT_TRUE(campo("TEL").IsNull());
    IncluiAtividade();
    s.Click(f.btnCancelar);
    EXPECT_EQ(campo("TEL").AsString(), "(035)3891-4765");
    EXPECT_EQ(f.cdsEstCna->RecordCount(), Conta("SELECT COUNT(*) FROM ZQ_ESTAB_CNAE WHERE CD_ESTABELECIMENTO = 2"));
    EXPECT_FALSE(f.gAtividades->btnIncluir->Enabled());
}

}  // namespace
}  // namespace tolv

namespace tolv {
namespace {

class UnificacaoEstabTest : public CadastroTest {
protected:
    TfrmEstabelecimento& f = Abre<TfrmEstabelecimento>();
    int64_t Conta(const std::string& sql) { return QueryMain(sql).rows[0][0].AsInteger(); }
    //! Lists both and ticks them, the last one clicked last.
    void Seleciona(int64_t primeiro, int64_t ultimo) {
        s.Type(f.edNome, "");
        s.Click(f.btnPesquisa);
        std::vector<int> linhas;
        for (int64_t c : {primeiro, ultimo}) linhas.push_back(LinhaDe(f, "CD_ESTABELECIMENTO", fw::data::Value(c)));
        ASSERT_GE(std::min(linhas[0], linhas[1]), 0);
        Marca(f, linhas);
    }
};

TEST_F(UnificacaoEstabTest, MergeMovesEverythingToTheKeptOneInOneGo) {
    // Both sell bread, with their own CEVS; both name technician 31.
    ExecMain("INSERT INTO ZQ_ESTAB_CNAE (CD_ESTABELECIMENTO, CD_CNAE, CD_CEVS) VALUES (2, '4721-1/02', 'DE A')");
    ExecMain("INSERT INTO ZQ_ESTAB_RESPONSAVEL (CD_ESTABELECIMENTO, CD_RESPONSAVEL) VALUES (2, 31)");
    ExecMain("INSERT INTO ZQ_AGENDA_VISITA (CD_UNIDADE, CD_AGENDA, CD_ESTABELECIMENTO) VALUES (1, 9001, 2)");
    ExecMain("INSERT INTO ZQ_SOLICITACOES (CD_SOLICITACAO, CD_ESTABELECIMENTO) VALUES (9001, 2)");
    ExecMain("INSERT INTO ZQ_PRODUCAO (CD_UNIDADE, NPRODUCAO, DATA, CD_ESTABELECIMENTO, CD_PROCEDIMENTO, QTD) "
             "VALUES (1, 9001, CURRENT_DATE, 2, 1, 1)");
    ExecMain("INSERT INTO DOCUMENTO_ANEXO (ID_ANEXO, CD_ESTABELECIMENTO) VALUES (9001, 2)");
    const int64_t producao_b = Conta("SELECT COUNT(*) FROM ZQ_PRODUCAO WHERE CD_ESTABELECIMENTO = 1");
    const int64_t producao_a = Conta("SELECT COUNT(*) FROM ZQ_PRODUCAO WHERE CD_ESTABELECIMENTO = 2");

    // One row, or the same row twice, is not a merge.
    Seleciona(2, 2);
    s.Click(f.btnUnificar);
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_TRUE(Mensagens()[0].starts_with("Para realizar a unificação de estabelecimentos"));

    Seleciona(2, 1);
    s.WillAnswer(fw::web::mrNo);
    s.Click(f.btnUnificar);
    const auto pergunta = s.Sent().OfKind("message");
    ASSERT_FALSE(pergunta.empty());
    const std::string texto = pergunta.front()["text"].get<std::string>();
    // (the message box writes its line breaks as "\n")
    EXPECT_EQ(texto, "Deseja realmente substituir o estabelecimento: \n\n2-LIVRARIA CULTURA LAVRENSE com " +
                         std::to_string(producao_a) + " referência(s)\n\nPelo: \n\n1-SUPERMERCADO BOM PREÇO com " +
                         std::to_string(producao_b) +
                         " referência(s)\n\n\nAtenção, pois esta alteração não terá como ser desfeita!\n\nConfirma "
                         "mesmo assim?");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_ESTABELECIMENTO WHERE CD_ESTABELECIMENTO = 2"), 1);

    Seleciona(2, 1);
    s.WillAnswer(fw::web::mrYes);
    s.Click(f.btnUnificar);
    EXPECT_EQ(Mensagens().back(), "Unificação realizada com sucesso!");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_ESTABELECIMENTO WHERE CD_ESTABELECIMENTO = 2"), 0);
    for (const char* t : {"ZQ_AGENDA_VISITA", "ZQ_SOLICITACOES", "ZQ_PRODUCAO", "ZQ_VISITAS", "ZQ_ESTAB_CNAE",
                          "ZQ_ESTAB_RESPONSAVEL", "DOCUMENTO_ANEXO"})
        EXPECT_EQ(Conta(std::string("SELECT COUNT(*) FROM ") + t + " WHERE CD_ESTABELECIMENTO = 2"), 0) << t;
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_PRODUCAO WHERE CD_ESTABELECIMENTO = 1"), producao_b + producao_a);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_AGENDA_VISITA WHERE CD_AGENDA = 9001 AND CD_ESTABELECIMENTO = 1"), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM DOCUMENTO_ANEXO WHERE ID_ANEXO = 9001 AND CD_ESTABELECIMENTO = 1"), 1);
    // The kept one keeps its own bread row; the books move to it.
    const auto pao = QueryMain("SELECT CD_CEVS FROM ZQ_ESTAB_CNAE WHERE CD_ESTABELECIMENTO = 1 AND CD_CNAE = '4721-1/02'");
    ASSERT_EQ(pao.rows.size(), 1u);
    EXPECT_EQ(pao.rows[0][0].AsString(), "31382001-763-746722-4-2");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_ESTAB_CNAE WHERE CD_ESTABELECIMENTO = 1 AND CD_CNAE = '4761-0/01'"), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_ESTAB_RESPONSAVEL WHERE CD_ESTABELECIMENTO = 1"), 2);  // 31 and 28
    EXPECT_EQ(f.cdsLista->Locate("CD_ESTABELECIMENTO", Value(int64_t{2})), false);
}

TEST_F(UnificacaoEstabTest, TablesOfOtherModulesMissingArePassedOverAndAFailureChangesNothing) {
    ExecMain("DROP TABLE ZQ_SOLICITACOES");
    {
        auto att = dbs.ConnectMain();
        UnificaEstabelecimentos(att, 3, 4);
    }
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_ESTABELECIMENTO WHERE CD_ESTABELECIMENTO = 3"), 0);

    // A kept establishment whose flags cannot be written: nothing of the merge stays.
    ExecMain("CREATE EXCEPTION E_TESTE 'recusado'");
    ExecMain("CREATE TRIGGER T_TESTE FOR ZQ_ESTABELECIMENTO BEFORE DELETE AS BEGIN EXCEPTION E_TESTE; END");
    const int64_t cnae_5 = Conta("SELECT COUNT(*) FROM ZQ_ESTAB_CNAE WHERE CD_ESTABELECIMENTO = 5");
    {
        auto att = dbs.ConnectMain();
        EXPECT_THROW(UnificaEstabelecimentos(att, 5, 4), fw::data::fb::DatabaseError);
    }
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_ESTAB_CNAE WHERE CD_ESTABELECIMENTO = 5"), cnae_5);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZQ_ESTABELECIMENTO WHERE CD_ESTABELECIMENTO = 5"), 1);
}

}  // namespace
}  // namespace tolv
