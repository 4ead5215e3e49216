// Saves through the inspection data module against fresh demo databases:
// keys from the counters, master keys handed to detail rows, derived flags,
// audit rows, the duplicate document check, field lookups and two sessions
// on one row.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/classe_base.h"
#include "core/classes_registro.h"
#include "core/dm_principal.h"
#include "core/salvar_dados.h"
#include "inspection/classes/classes_zq_cnae_proc.h"
#include "inspection/classes/classes_zq_codigos.h"
#include "inspection/classes/classes_zq_estabelecimento.h"
#include "inspection/classes/classes_zq_visitas.h"
#include "inspection/u_dm_tolvarinda.h"
#include "tests/support/log_capturado.h"
#include "tests/support/test_databases.h"

namespace tolv {
namespace {

namespace fb = fw::data::fb;
using fw::data::ClientDataSet;
using fw::data::Params;
using fw::data::Value;

//! One session: its main data module and inspection data module.
struct Sessao {
    DadosSessao dados;
    std::unique_ptr<Tdm> dm;
    // Declared after dm because it is built over *dm; members are destroyed in reverse order, so
    // it also goes first.
    std::unique_ptr<TdmTolv> tolv;
    std::vector<std::string> mensagens;  //!< message boxes shown
    std::vector<std::string> erros;      //!< update errors reported

    // With the second argument false the inspection module is left out until CriaTolv is called,
    // which lets a test connect the main module beforehand.
    Sessao(const testing::TestDatabases& dbs, bool tolv_antes_de_conectar = true) {
        dados.CAM_BANCO = dbs.Paths().main;
        dados.CAM_LOG = dbs.Paths().log;
        dados.CAM_FOTOS = dbs.Paths().photo;
        dados.US_LOGIN = "ana.souza";
        dm = std::make_unique<Tdm>(dados);
        // Update errors are collected instead of shown, so a test can compare their text after a
        // failed save.
        dm->TrataErroAtualizacao = [this](const std::string& m, const fw::data::ClientDataSet*) { erros.push_back(m); };
        if (tolv_antes_de_conectar) CriaTolv();
    }
    // Makes the inspection module and replaces what would need a screen: messages are collected
    // and the current unit is fixed at 7. The main module then learns of both modules through
    // ModulosDaSessao. The callbacks hold this, so a Sessao must stay where it was built.
    void CriaTolv() {
        tolv = std::make_unique<TdmTolv>(*dm);
        tolv->MostraMensagem = [this](std::string_view t, int) { mensagens.emplace_back(t); };
        tolv->UnidadeAtual = [] { return Value(7); };
        dm->ModulosDaSessao = [this] { return std::vector<fw::data::DataModule*>{dm.get(), tolv.get()}; };
    }
    //! Fills a dataset from a table-class statement, as the screens do.
    void Carrega(ClientDataSet& alvo, const TClasse_Base& cls, int numero, Params params = {}) {
        // The shared query is closed before its text changes, and the parameters are replaced as a
        // whole so that none is left over from the previous statement.
        dm->cdsGet_Data->Close();
        dm->cdsGet_Data->SetCommandText(cls.Get_SQL(TipoBanco, numero));
        dm->cdsGet_Data->Params() = std::move(params);
        dm->cdsGet_Data->OpenSetDataTo(alvo);
    }
    //! A form's detail grid, attached to the module's provider before its apply.
    void Detalhe(ClientDataSet& grade, const TClasse_Base& cls, int numero, fw::data::DataProvider* dsp,
                 Params params = {}) {
        Carrega(grade, cls, numero, std::move(params));
        // The provider is set after the load, because the copy leaves the dataset without one and
        // the save needs it to route these rows.
        grade.SetProvider(dsp);
    }
};

class DmTolvTest : public ::testing::Test {
protected:
    DmTolvTest() : s(dbs) {}

    fw::data::DataPacket Query(const std::string& sql, Params params = {}) {
        // A connection and transaction of its own, so the answer holds committed data and not what
        // a module still has pending.
        auto att = dbs.ConnectMain();
        auto tr = att.StartTransaction();
        return fb::Query(att, tr, sql, params);
    }
    Value Um(const std::string& sql, Params params = {}) {
        const auto r = Query(sql, std::move(params));
        // No row and a null column both come back as a null Value; tests that must tell them apart
        // count rows instead.
        return r.rows.empty() ? Value() : r.rows[0][0];
    }
    void Exec(const std::string& sql) {
        auto att = dbs.ConnectMain();
        auto tr = att.StartTransaction();
        fb::Execute(att, tr, sql);
        // Committed at once, because the modules work on other connections and would not see the
        // change otherwise.
        tr.Commit();
    }
    //! ACAO and TABELA of every data-change audit row, in order.
    std::vector<std::string> Auditoria() {
        // The audit rows live in the log database, apart from the data. Rows without a table name
        // are not data changes and are left out.
        auto att = dbs.ConnectLog();
        auto tr = att.StartTransaction();
        std::vector<std::string> out;
        for (const auto& r : fb::Query(att, tr, "SELECT ACAO, TABELA FROM LOG WHERE TABELA IS NOT NULL ORDER BY ID").rows)
            out.push_back(r[0].AsString() + " " + r[1].AsString());
        return out;
    }
    //! FLG_COMPLEXIDADE + FLG_LICENCA + FLG_CADASTRO + FLG_ISENTO, '-' for null.
    std::string Flags(int64_t estab) {
        // Gives four characters in column order: ASS- means complexity A, licence S, registration
        // S and a null exemption. A missing establishment throws at rows.at(0).
        const auto r = Query("SELECT FLG_COMPLEXIDADE, FLG_LICENCA, FLG_CADASTRO, FLG_ISENTO FROM ZQ_ESTABELECIMENTO "
                             "WHERE CD_ESTABELECIMENTO = :C",
                             {{"C", estab}});
        std::string out;
        for (const auto& v : r.rows.at(0)) out += v.IsNull() ? "-" : v.AsString();
        return out;
    }
    int64_t Contador(const std::string& nome) {
        // -1 means the counter has no row yet, which differs from a counter that stands at 0.
        const Value v = Um("SELECT ID FROM PK WHERE TABELA = :T", {{"T", nome}});
        return v.IsNull() ? -1 : v.AsInteger();
    }
    //! A new legal person in cdsEstab, posted.
    void NovoEstabelecimento(Sessao& x, const std::string& nome, const std::string& cnpj) {
        // Statement 1 prepares the dataset for a new record. The row is posted in the client only;
        // the test still has to call SalvarDados to write it.
        x.Carrega(*x.tolv->cdsEstab, Classe<TZq_estabelecimento>(), 1);
        auto& e = *x.tolv->cdsEstab;
        e.Append();
        e.FieldByName("NOME_FANTASIA").SetAsString(nome);
        e.FieldByName("CNPJ").SetAsString(cnpj);
        e.Post();
    }
    // Adds one activity to a detail grid, posted but not saved. An establishment of 0 stands for a
    // master that has no key until the save.
    static void Atividade(ClientDataSet& grade, int64_t estab, const char* cnae) {
        grade.Append();
        grade.FieldByName("CD_ESTABELECIMENTO").SetAsInteger(estab);
        grade.FieldByName("CD_CNAE").SetAsString(cnae);
        grade.Post();
    }

    // dbs must be declared before s: the session is opened on the paths of these databases.
    testing::TestDatabases dbs;
    Sessao s;
};

// Follows a key from the counter to the rows that need it. Master and details all carry 0 until
// the save, which draws one number, keeps it in the Tag of dspEstab and puts it into the detail
// rows.
TEST_F(DmTolvTest, NewEstablishmentWithDetailsGetsOneKeyInOneSave) {
    NovoEstabelecimento(s, "PADARIA NOVA", "11.222.333/0001-81");
    EXPECT_EQ(s.tolv->cdsEstab->FieldByName("CD_ESTABELECIMENTO").AsInteger(), 0);  // new-record default
    EXPECT_EQ(s.tolv->cdsEstab->FieldByName("FLG_FISICA_JURIDICA").AsString(), "J");

    ClientDataSet ativ("cdsEstCna"), resp("cdsEstRes");
    // Both grids go to providers of the inspection module; the handlers attached there are what
    // replace the 0 in their rows.
    s.Detalhe(ativ, Classe<TZq_estab_cnae>(), 1, s.tolv->dspEstCna);
    s.Detalhe(resp, Classe<TZq_estab_responsavel>(), 1, s.tolv->dspEstRes);
    Atividade(ativ, 0, "4711-3/02");  // licence, high
    Atividade(ativ, 0, "4723-7/00");  // registration, basic
    resp.Append();
    resp.FieldByName("CD_ESTABELECIMENTO").SetAsInteger(0);
    resp.FieldByName("CD_RESPONSAVEL").SetAsInteger(1);
    resp.Post();

    // The master lost its provider name in the copy; the save finds dspEstab.
    ASSERT_TRUE(s.tolv->cdsEstab->ProviderName().empty());
    // The master is first in the list: its key has to be drawn before the detail rows that take it
    // are applied.
    ASSERT_EQ(SalvarDados(*s.dm, {s.tolv->cdsEstab, &ativ, &resp}), 0) << (s.erros.empty() ? "" : s.erros[0]);

    const int64_t chave = Contador("ZQ_ESTABELECIMENTO");
    EXPECT_GT(chave, 0);
    EXPECT_EQ(s.tolv->cdsEstab->FieldByName("CD_ESTABELECIMENTO").AsInteger(), chave);  // the client shows it
    EXPECT_EQ(s.tolv->dspEstab->Tag(), chave);
    // The rows on the client change too, so a later edit of them finds the stored key and not 0.
    for (ativ.First(); !ativ.Eof(); ativ.Next()) EXPECT_EQ(ativ.FieldByName("CD_ESTABELECIMENTO").AsInteger(), chave);
    EXPECT_EQ(Um("SELECT COUNT(*) FROM ZQ_ESTAB_CNAE WHERE CD_ESTABELECIMENTO = :C", {{"C", chave}}).AsInteger(), 2);
    EXPECT_EQ(Um("SELECT COUNT(*) FROM ZQ_ESTAB_RESPONSAVEL WHERE CD_ESTABELECIMENTO = :C", {{"C", chave}}).AsInteger(), 1);
    // Nothing may be written under the placeholder key.
    EXPECT_EQ(Um("SELECT COUNT(*) FROM ZQ_ESTAB_CNAE WHERE CD_ESTABELECIMENTO = 0").AsInteger(), 0);
    // The flags combine both activities: complexity A and the licence come from 4711-3/02, the
    // registration from 4723-7/00, and with obligations present the exemption stays null.
    EXPECT_EQ(Flags(chave), "ASS-");  // after both activities of the save

    // One audit row for each row written, in the order in which the save applied them.
    EXPECT_EQ(Auditoria(), (std::vector<std::string>{"INCLUIU ZQ_ESTABELECIMENTO", "INCLUIU ZQ_ESTAB_CNAE",
                                                     "INCLUIU ZQ_ESTAB_CNAE", "INCLUIU ZQ_ESTAB_RESPONSAVEL"}));
    // The audit text of a detail row must show the key it was stored with, not the 0 it had on the
    // client.
    const Value log = [&] {
        auto att = dbs.ConnectLog();
        auto tr = att.StartTransaction();
        return fb::Query(att, tr, "SELECT LOG FROM LOG WHERE TABELA = 'ZQ_ESTAB_RESPONSAVEL'").rows.at(0).at(0);
    }();
    EXPECT_NE(log.AsString().find(" -> New PK: CD_ESTABELECIMENTO=" + std::to_string(chave) + " CD_RESPONSAVEL=1"),
              std::string::npos)
        << log.AsString();
}

TEST_F(DmTolvTest, EverySaveOfAnEstablishmentLeavesItsDerivedFlagsRight) {
    // Saved without activities: no complexity, exempt, at once.
    NovoEstabelecimento(s, "PADARIA SEM ATIVIDADE", "");
    ASSERT_EQ(SalvarDados(*s.dm, {s.tolv->cdsEstab}), 0);
    const int64_t chave = s.tolv->cdsEstab->FieldByName("CD_ESTABELECIMENTO").AsInteger();
    EXPECT_EQ(Flags(chave), "N--S");
    // Flags out of step (written by another program) are set right by a save of the row alone.
    Exec("UPDATE ZQ_ESTABELECIMENTO SET FLG_COMPLEXIDADE = 'A', FLG_LICENCA = 'S', FLG_ISENTO = NULL "
         "WHERE CD_ESTABELECIMENTO = " + std::to_string(chave));
    auto& e = *s.tolv->cdsEstab;
    s.Carrega(e, Classe<TZq_estabelecimento>(), 2, {{"CD_ESTABELECIMENTO", chave}});
    e.Edit();
    // An unrelated column is changed. The flags are worked out again from the activities, of which
    // there are none, so the stale A and S give way to N--S.
    e.FieldByName("NUMERO").SetAsString("12");
    e.Post();
    ASSERT_EQ(SalvarDados(*s.dm, {&e}), 0);
    EXPECT_EQ(Flags(chave), "N--S");
}

TEST_F(DmTolvTest, DetailRowsOfAnExistingMasterKeepItsKeyAndNeverTakeAnEarlierSavesKey) {
    NovoEstabelecimento(s, "PADARIA NOVA", "");
    ASSERT_EQ(SalvarDados(*s.dm, {s.tolv->cdsEstab}), 0);
    // The Tag now holds the key of the save just made; the rest of the test shows that later saves
    // do not pick it up by mistake.
    const int tag = s.tolv->dspEstab->Tag();

    // An activity added to establishment 2 keeps 2; the slot is not used.
    ClientDataSet ativ("cdsEstCna");
    s.Detalhe(ativ, Classe<TZq_estab_cnae>(), 2, s.tolv->dspEstCna, {{"CD_ESTABELECIMENTO", 2}});
    // The row already has a real key, so it is kept: the 0 is what asks for the key of a new
    // master.
    Atividade(ativ, 2, "5611-2/01");
    ASSERT_EQ(SalvarDados(*s.dm, {&ativ}), 0);
    EXPECT_EQ(Um("SELECT COUNT(*) FROM ZQ_ESTAB_CNAE WHERE CD_ESTABELECIMENTO = 2 AND CD_CNAE = '5611-2/01'").AsInteger(), 1);
    EXPECT_EQ(s.tolv->dspEstab->Tag(), tag);

    // A row still carrying 0 in a save that inserted no establishment would
    // otherwise land on the establishment of the earlier save: refused.
    ClientDataSet orfa("cdsEstCna");
    s.Detalhe(orfa, Classe<TZq_estab_cnae>(), 1, s.tolv->dspEstCna);
    Atividade(orfa, 0, "4711-3/02");
    EXPECT_GT(SalvarDados(*s.dm, {&orfa}), 0);
    ASSERT_FALSE(s.erros.empty());
    // The error names the offending key, so the refusal comes from the check on 0 and not from
    // some other failure.
    EXPECT_NE(s.erros.back().find("CD_ESTABELECIMENTO = 0"), std::string::npos) << s.erros.back();
    // No row under the earlier establishment's key, which is where this one would have gone.
    EXPECT_EQ(Um("SELECT COUNT(*) FROM ZQ_ESTAB_CNAE WHERE CD_ESTABELECIMENTO = :C", {{"C", tag}}).AsInteger(), 0);
    EXPECT_EQ(orfa.ChangeCount(), 1);  // restored, still pending
}

// A refused visit save gives its number back: the unit's visit numbers
// have no gap, whether the save is refused before the visit row is written
// (its schedule entry launched already) or after it (a detail row refused).
TEST_F(DmTolvTest, ARefusedVisitSaveLeavesNoGapInTheUnitsNumbers) {
    // FLAG_OK is S, so the entry counts as launched and a visit for it is refused.
    Exec("INSERT INTO ZQ_AGENDA_VISITA (CD_AGENDA, CD_UNIDADE, CD_ESTABELECIMENTO, FLAG_OK) VALUES (9201, 7, 1, 'S')");
    auto& v = *s.tolv->cdsVisita;
    ClientDataSet fin("cdsVisFin");
    // Saves one new visit of unit 7 with the given purposes and returns the number of errors.
    // Visit and purposes are loaded afresh at each call, so records left pending by a refused save
    // are not sent again.
    auto salva = [&](const Value& agenda, std::vector<int> finalidades) {
        s.Carrega(v, Classe<TZq_visitas>(), 1);
        v.Append();
        v.FieldByName("CD_ESTABELECIMENTO").SetAsInteger(1);
        v.FieldByName("CD_AGENTE").SetAsString("01");
        v.FieldByName("CD_AGENDA").SetValue(agenda);
        v.Post();
        s.Detalhe(fin, Classe<TZq_visita_finalidade>(), 1, s.tolv->dspVisFin);
        for (int f : finalidades) {
            fin.Append();
            fin.FieldByName("CD_UNIDADE").SetAsInteger(7);
            // 0 asks for the number drawn for the visit in the same save.
            fin.FieldByName("CD_VISITA").SetAsInteger(0);
            fin.FieldByName("CD_FINALIDADE").SetAsInteger(f);
            fin.Post();
        }
        s.erros.clear();
        return SalvarDados(*s.dm, {&v, &fin});
    };
    ASSERT_EQ(salva(Value(), {1}), 0) << (s.erros.empty() ? "" : s.erros[0]);
    const int64_t primeira = v.FieldByName("CD_VISITA").AsInteger();
    // The unit has its own counter, named VIS- plus the unit in seven digits: unit 7 gives
    // VIS-0000007.
    ASSERT_EQ(Contador("VIS-0000007"), primeira);

    EXPECT_EQ(salva(Value(9201), {1}), 1);
    EXPECT_EQ(s.erros, std::vector<std::string>{kAgendamentoIndisponivel});
    // Here the visit row and the first purpose are written before the second purpose breaks the
    // key, so the whole save has to be undone, the drawn number included.
    EXPECT_EQ(salva(Value(), {1, 1}), 1);  // the same purpose twice
    EXPECT_EQ(Contador("VIS-0000007"), primeira);

    ASSERT_EQ(salva(Value(), {1}), 0) << (s.erros.empty() ? "" : s.erros[0]);
    // Two refusals lie between the saves, and the next number is still the following one. Numbers
    // lost at each refusal would have given primeira + 3.
    EXPECT_EQ(v.FieldByName("CD_VISITA").AsInteger(), primeira + 1);
    EXPECT_EQ(Um("SELECT COUNT(*) FROM ZQ_VISITAS WHERE CD_UNIDADE = 7 AND CD_VISITA >= :P", {{"P", primeira}}).AsInteger(),
              2);
}

TEST_F(DmTolvTest, VisitNumbersPerUnitAndProductionNumbersFromTheSharedCounter) {
    // Read first because the demo data may have used the counter already; the numbers below are
    // relative to it.
    const int64_t producao_antes = Contador("ZQ_PRODUCAO");
    auto& v = *s.tolv->cdsVisita;
    s.Carrega(v, Classe<TZq_visitas>(), 1);
    v.Append();
    EXPECT_EQ(v.FieldByName("CD_UNIDADE").AsInteger(), 7);  // the current unit
    EXPECT_EQ(v.FieldByName("CD_VISITA").AsInteger(), 0);
    v.FieldByName("CD_ESTABELECIMENTO").SetAsInteger(1);
    v.FieldByName("CD_AGENTE").SetAsString("01");
    v.Post();

    ClientDataSet prod("cdsVisProd"), prov("cdsVisProv");
    s.Detalhe(prod, Classe<TZq_producao>(), 1, s.tolv->dspVisProd);
    s.Detalhe(prov, Classe<TZq_visita_providencia>(), 1, s.tolv->dspVisProv);
    // Two production rows in one save: each must draw its own NPRODUCAO while both take the same
    // visit number. Both fields start at 0.
    for (int procedimento : {1, 2}) {
        prod.Append();
        prod.FieldByName("CD_UNIDADE").SetAsInteger(7);
        prod.FieldByName("NPRODUCAO").SetAsInteger(0);
        prod.FieldByName("CD_VISITA").SetAsInteger(0);
        prod.FieldByName("CD_PROCEDIMENTO").SetAsInteger(procedimento);
        prod.FieldByName("QTD").SetAsInteger(1);
        prod.Post();
    }
    prov.Append();
    prov.FieldByName("CD_UNIDADE").SetAsInteger(7);
    prov.FieldByName("CD_VISITA").SetAsInteger(0);
    prov.FieldByName("CD_PROVIDENCIA").SetAsInteger(1);
    prov.Post();
    // The visit goes first, so its number exists when the production and measure rows are applied.
    ASSERT_EQ(SalvarDados(*s.dm, {&v, &prod, &prov}), 0) << (s.erros.empty() ? "" : s.erros[0]);

    const int64_t visita = Contador("VIS-0000007");
    EXPECT_GT(visita, 0);
    EXPECT_EQ(v.FieldByName("CD_VISITA").AsInteger(), visita);
    EXPECT_EQ(Contador("ZQ_PRODUCAO"), producao_antes + 2);
    const auto linhas = Query("SELECT NPRODUCAO, CD_VISITA FROM ZQ_PRODUCAO WHERE CD_UNIDADE = 7 ORDER BY NPRODUCAO");
    // Two rows are required before the numbers are compared. They must be consecutive: the
    // counter's earlier value plus 1 and plus 2.
    ASSERT_EQ(linhas.rows.size(), 2u);
    EXPECT_EQ(linhas.rows[0][0].AsInteger(), producao_antes + 1);
    EXPECT_EQ(linhas.rows[1][0].AsInteger(), producao_antes + 2);
    for (const auto& r : linhas.rows) EXPECT_EQ(r[1].AsInteger(), visita);
    EXPECT_EQ(Um("SELECT CD_VISITA FROM ZQ_VISITA_PROVIDENCIA WHERE CD_UNIDADE = 7").AsInteger(), visita);

    // Changing the saved visit draws nothing and leaves the slot alone.
    const int tag = s.tolv->dspVisita->Tag();
    v.Edit();
    v.FieldByName("PRAZO_ADEQUACAO").SetAsInteger(30);
    v.Post();
    ASSERT_EQ(SalvarDados(*s.dm, {&v}), 0);
    EXPECT_EQ(Contador("VIS-0000007"), visita);
    EXPECT_EQ(s.tolv->dspVisita->Tag(), tag);
    EXPECT_EQ(Um("SELECT PRAZO_ADEQUACAO FROM ZQ_VISITAS WHERE CD_UNIDADE = 7").AsInteger(), 30);
}

// A code is drawn when the field still holds 00, padded to two digits, and codes in use are
// skipped. The cases depend on their order: the third draws 45, finds it stored by the second, and
// goes on to 46.
TEST_F(DmTolvTest, AgentCodesFromTheCounterSkipTakenCodesAndNeverOutgrowTheColumn) {
    // Demo agents are 01..06.
    struct Caso {
        int contador;           // PK.ID of AGENTES before the save
        const char* digitado;   // CD_AGENTE as the user left it
        const char* esperado;   // stored code, or nullptr when the save must fail
    };
    const Caso casos[] = {
        {7, "00", "08"},      // at least two digits
        {20, "45", "45"},     // a typed code is kept
        {44, "00", "46"},     // 45 was typed before: skipped
        {98, "00", "99"},
        {99, "00", nullptr},  // 100 does not fit two characters
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado + std::string(" at ") + std::to_string(c.contador));
        // Sets the counter outright, whether or not it has a row, so each case starts from a known
        // number.
        Exec("UPDATE OR INSERT INTO PK (TABELA, ID) VALUES ('AGENTES', " + std::to_string(c.contador) + ") MATCHING (TABELA)");
        auto& a = *s.tolv->cdsAgente;
        // The reload also discards a record that an earlier case left pending.
        s.Carrega(a, Classe<TAgentes>(), 1);
        a.Append();
        EXPECT_EQ(a.FieldByName("CD_AGENTE").AsString(), "00");
        a.FieldByName("CD_AGENTE").SetAsString(c.digitado);
        a.FieldByName("NOME").SetAsString("AGENTE DE TESTE");
        a.Post();
        const int erros = SalvarDados(*s.dm, {&a});
        // At 99 the next code would be 100, which does not fit; the save must fail with a clear
        // message instead of storing a cut code.
        if (!c.esperado) {
            EXPECT_GT(erros, 0);
            ASSERT_FALSE(s.erros.empty());
            EXPECT_NE(s.erros.back().find("Não há mais códigos de agente livres"), std::string::npos) << s.erros.back();
            continue;
        }
        ASSERT_EQ(erros, 0);
        EXPECT_EQ(a.FieldByName("CD_AGENTE").AsString(), c.esperado);
        EXPECT_EQ(Um("SELECT NOME FROM AGENTES WHERE CD_AGENTE = :C", {{"C", c.esperado}}).AsString(), "AGENTE DE TESTE");
    }
}

TEST_F(DmTolvTest, CodeTableKeysFromTheirCountersOnlyWhenZero) {
    // Demo measures are 1..14; a typed 15 must not block the next drawn key.
    auto& p = *s.tolv->cdsProvidencia;
    s.Carrega(p, Classe<TZq_tbprov>(), 1);
    // Three records in one save: one with a typed key and two that keep the default of the new
    // record, since the field is not touched for 0.
    for (int64_t codigo : {15, 0, 0}) {
        p.Append();
        if (codigo) p.FieldByName("PV_CODIGO").SetAsInteger(codigo);
        p.FieldByName("PV_DESCRI").SetAsString("MEDIDA " + std::to_string(codigo));
        p.Post();
    }
    ASSERT_EQ(SalvarDados(*s.dm, {&p}), 0) << (s.erros.empty() ? "" : s.erros[0]);
    const auto r = Query("SELECT PV_CODIGO FROM ZQ_TBPROV WHERE PV_CODIGO > 14 ORDER BY PV_CODIGO");
    // The typed 15 is kept. The first drawn key would also be 15, so it moves on to 16 and the
    // next one is 17, where the counter ends.
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.rows[0][0].AsInteger(), 15);
    EXPECT_EQ(r.rows[1][0].AsInteger(), 16);
    EXPECT_EQ(r.rows[2][0].AsInteger(), 17);
    EXPECT_EQ(Contador("ZQ_TBPROV"), 17);
    EXPECT_EQ(Auditoria().size(), 3u);
}

// Activities are added and removed in steps, and after each save the four flags must match the
// activities that remain. The highest complexity wins, and one activity asking for licence or
// registration is enough to set it.
TEST_F(DmTolvTest, DerivedFlagsFollowEachActivitySave) {
    NovoEstabelecimento(s, "MERCEARIA", "");
    ASSERT_EQ(SalvarDados(*s.dm, {s.tolv->cdsEstab}), 0);
    const int64_t estab = s.tolv->cdsEstab->FieldByName("CD_ESTABELECIMENTO").AsInteger();
    // Demo catalogue: 4711-3/02 licence, high; 5611-2/01 licence, medium;
    // 4723-7/00 registration, basic; 4761-0/01 nothing; 9999-9/99 without values.
    Exec("INSERT INTO ZQ_TBCNAE (CN_CODIGO, CN_DESCRI) VALUES ('9999-9/99', 'SEM VALORES')");
    // Steps build on each other: the activities a step leaves are the ones the next step starts
    // with.
    struct Passo {
        std::vector<const char*> inclui;
        std::vector<const char*> exclui;
        const char* esperado;  // complexity, licence, registration, exemption
    };
    // Removing 4711-3/02 leaves only 4723-7/00, so A drops to B and the licence goes. Adding
    // 5611-2/01 raises it to M and brings the licence back. Once only 9999-9/99 is left, which has
    // no values, the result is N and exempt, the same as with no activity at all.
    const Passo passos[] = {
        {{"4723-7/00", "4711-3/02"}, {}, "ASS-"},
        {{}, {"4711-3/02"}, "B-S-"},
        {{"5611-2/01"}, {}, "MSS-"},
        {{"4761-0/01", "9999-9/99"}, {"4723-7/00"}, "MS--"},
        {{}, {"5611-2/01", "4761-0/01"}, "N--S"},
        {{}, {"9999-9/99"}, "N--S"},  // the last activity gone
    };
    size_t auditoria = Auditoria().size();
    for (const auto& p : passos) {
        SCOPED_TRACE(p.esperado);
        ClientDataSet ativ("cdsEstCna");
        // Statement 2 loads the activities the establishment has now, so that those to be removed
        // can be found in the grid.
        s.Detalhe(ativ, Classe<TZq_estab_cnae>(), 2, s.tolv->dspEstCna, {{"CD_ESTABELECIMENTO", estab}});
        for (const char* cnae : p.exclui) {
            ASSERT_TRUE(ativ.Locate("CD_CNAE", Value(cnae)));
            ativ.Delete();
        }
        for (const char* cnae : p.inclui) Atividade(ativ, estab, cnae);
        ASSERT_EQ(SalvarDados(*s.dm, {&ativ}), 0) << (s.erros.empty() ? "" : s.erros[0]);
        EXPECT_EQ(Flags(estab), p.esperado);
        // Added and removed rows both leave an audit row; the flag updates that follow them leave
        // none.
        auditoria += p.inclui.size() + p.exclui.size();
        EXPECT_EQ(Auditoria().size(), auditoria);  // one row per applied row, deletions included
    }
    EXPECT_EQ(Auditoria().back(), "EXCLUIU ZQ_ESTAB_CNAE");
}

TEST_F(DmTolvTest, AFailingFlagUpdateFailsTheWholeSave) {
    Exec("CREATE EXCEPTION E_RECUSA 'licença recusada'");
    // The trigger fails an update only when the licence flag really changes. IS DISTINCT FROM
    // compares nulls as values, so a change from null to S is caught, which <> would miss.
    Exec("CREATE TRIGGER TR_RECUSA FOR ZQ_ESTABELECIMENTO BEFORE UPDATE AS BEGIN "
         "IF (NEW.FLG_LICENCA IS DISTINCT FROM OLD.FLG_LICENCA) THEN EXCEPTION E_RECUSA; END");
    // Taken before the save, to check that the rollback restores the flags as well.
    const std::string antes = Flags(2);
    ClientDataSet ativ("cdsEstCna");
    s.Detalhe(ativ, Classe<TZq_estab_cnae>(), 2, s.tolv->dspEstCna, {{"CD_ESTABELECIMENTO", 2}});
    Atividade(ativ, 2, "4723-7/00");  // registration only: saved
    Atividade(ativ, 2, "4711-3/02");  // licence: its flag update is refused
    EXPECT_GT(SalvarDados(*s.dm, {&ativ}), 0);
    ASSERT_FALSE(s.erros.empty());
    EXPECT_NE(s.erros.back().find("E_RECUSA"), std::string::npos) << s.erros.back();
    // The one activity the establishment had before is still there. The first new row had gone in
    // without error and was undone together with the second.
    EXPECT_EQ(Um("SELECT COUNT(*) FROM ZQ_ESTAB_CNAE WHERE CD_ESTABELECIMENTO = 2").AsInteger(), 1);  // rolled back
    EXPECT_EQ(Flags(2), antes);
    // Both new rows stay pending on the client, so the user can save again without retyping them.
    EXPECT_EQ(ativ.ChangeCount(), 2);
}

TEST_F(DmTolvTest, DuplicateDocumentOfANewEstablishment) {
    // An empty document in the table, so the cases with a blank or bare mask would hit it if
    // blanks were compared.
    Exec("UPDATE ZQ_ESTABELECIMENTO SET CNPJ = '' WHERE CD_ESTABELECIMENTO = 3");
    // Alphanumeric CNPJs, one stored with its mask and one without.
    Exec("UPDATE ZQ_ESTABELECIMENTO SET CNPJ = '12.ABC.345/01DE-35' WHERE CD_ESTABELECIMENTO = 4");
    Exec("UPDATE ZQ_ESTABELECIMENTO SET CNPJ = 'a1b2c3d4e5f600' WHERE CD_ESTABELECIMENTO = 5");
    struct Caso {
        const char* pessoa;
        const char* cnpj;
        const char* cpf;
        const char* duplicado;  // trade name in the message, nullptr when the post goes on
    };
    // Documents are compared without mask or letter case, but with their letters.
    // 12.ABC.345/01DE-35 and 12.ABD.345/01DE-35 both have the digits 123450135, so a comparison of
    // digits alone would take the second for a duplicate.
    const Caso casos[] = {
        {"J", "08.421.859/0001-86", nullptr, "SUPERMERCADO BOM PREÇO"},
        {"J", "08421859000186", nullptr, "SUPERMERCADO BOM PREÇO"},  // same document without its mask
        {"J", "11.222.333/0001-81", nullptr, nullptr},
        {"J", "12ABC34501DE35", nullptr, "HOTEL PRINCESA DO SUL"},  // the letters count, not only the digits
        {"J", "12.ABC.345/01DE-35", nullptr, "HOTEL PRINCESA DO SUL"},
        {"J", "12.ABD.345/01DE-35", nullptr, nullptr},
        {"J", "A1.B2C.3D4/E5F6-00", nullptr, "RESTAURANTE DO HOTEL"},  // stored unmasked, in lower case
        {"J", "", nullptr, nullptr},                    // another row has an empty CNPJ: still not a duplicate
        {"J", "  .   .   /    -  ", nullptr, nullptr},  // the empty mask
        {"F", "08.421.859/0001-86", "213.637.762-07", "ROSÂNGELA APARECIDA VILELA"},  // a person: CPF only
        {"F", nullptr, "", nullptr},
        {"X", "08.421.859/0001-86", nullptr, nullptr},  // neither kind: no check
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.pessoa) + " " + (c.cnpj ? c.cnpj : "") + " " + (c.cpf ? c.cpf : ""));
        s.mensagens.clear();
        auto& e = *s.tolv->cdsEstab;
        s.Carrega(e, Classe<TZq_estabelecimento>(), 1);
        e.Append();
        e.FieldByName("FLG_FISICA_JURIDICA").SetAsString(c.pessoa);
        e.FieldByName("NOME_FANTASIA").SetAsString("NOVO");
        // A null pointer leaves the field untouched, while an empty text is written into it; the
        // table has cases of both.
        if (c.cnpj) e.FieldByName("CNPJ").SetAsString(c.cnpj);
        if (c.cpf) e.FieldByName("CPF").SetAsString(c.cpf);
        if (c.duplicado) {
            // The refusal aborts the post and keeps the record in Insert with what was typed, so
            // the document can be corrected.
            EXPECT_THROW(e.Post(), fw::data::AbortError);
            EXPECT_EQ(e.State(), fw::data::DataSetState::Insert);
            EXPECT_EQ(e.FieldByName("NOME_FANTASIA").AsString(), "NOVO");
            EXPECT_EQ(s.mensagens, std::vector<std::string>{TdmTolv::MensagemDuplicado(c.duplicado)});
        } else {
            EXPECT_NO_THROW(e.Post());
            EXPECT_TRUE(s.mensagens.empty());
        }
    }
    // A change of a registered establishment is not checked.
    auto& e = *s.tolv->cdsEstab;
    // The number used here was reported as taken in the first case, yet the post goes through: the
    // check concerns new records.
    s.Carrega(e, Classe<TZq_estabelecimento>(), 2, {{"CD_ESTABELECIMENTO", 2}});
    e.Edit();
    e.FieldByName("CNPJ").SetAsString("08.421.859/0001-86");
    EXPECT_NO_THROW(e.Post());
}

TEST_F(DmTolvTest, FieldLookupsAttachedAtEachOpen) {
    auto& e = *s.tolv->cdsEstab;
    s.Carrega(e, Classe<TZq_estabelecimento>(), 1);
    e.Append();
    // Setting the district code fills in its name and the municipality's code, and that in turn
    // sets off the lookup of the municipality's name.
    e.FieldByName("CD_BAIRRO").SetAsString("00001");
    EXPECT_EQ(e.FieldByName("BAIRRO").AsString(), "CENTRO");
    EXPECT_EQ(e.FieldByName("CD_MUNICIPIO").AsString(), "3138203");
    EXPECT_EQ(e.FieldByName("MUNICIPIO").AsString().empty(), false);  // CD_MUNICIPIO's own lookup ran
    // An unknown code is not kept: the code and the name found earlier are both cleared, and one
    // message is shown.
    e.FieldByName("CD_BAIRRO").SetAsString("99999");
    EXPECT_TRUE(e.FieldByName("CD_BAIRRO").IsNull());
    EXPECT_TRUE(e.FieldByName("BAIRRO").IsNull());
    EXPECT_EQ(s.mensagens, std::vector<std::string>{"Bairro não encontrado!"});
    // Drops the unfinished record; it was needed for the lookups and is not meant to be saved.
    e.Cancel();

    auto& p = *s.tolv->cdsProcedimento;
    s.Carrega(p, Classe<TZq_tbproc>(), 1);
    p.Append();
    // The description belongs to the pair of service and classification, so the service alone
    // finds nothing, 135 with 001 finds it, and 135 with 999 clears it and warns.
    p.FieldByName("CD_SERVICO").SetAsString("135");
    EXPECT_TRUE(p.FieldByName("DE_CLASS").IsNull());
    p.FieldByName("CD_CLASS").SetAsString("001");
    EXPECT_EQ(p.FieldByName("DE_CLASS").AsString(), "VIGILÂNCIA SANITÁRIA");
    // The earlier district message is dropped, so the comparison below sees the classification's
    // message alone.
    s.mensagens.clear();
    p.FieldByName("CD_CLASS").SetAsString("999");
    EXPECT_TRUE(p.FieldByName("DE_CLASS").IsNull());
    EXPECT_EQ(s.mensagens, std::vector<std::string>{"Código do Serviço/Classificação inválido!"});
}

TEST_F(DmTolvTest, ModuleMadeAfterTheFirstConnectIsWiredToo) {
    Sessao tarde(dbs, false);
    // Matches no row, so it changes nothing; its purpose is to open the connection while the
    // inspection module does not exist yet.
    tarde.dm->ExecutarComando("UPDATE ZQ_ESTABELECIMENTO SET TEL = TEL WHERE 1 = 0");  // first connect
    ASSERT_TRUE(tarde.dm->AtribuiuEventos());
    tarde.CriaTolv();
    NovoEstabelecimento(tarde, "LOJA", "");
    // The key is drawn although the module came late: a save without its handlers would leave the
    // key at the default 0, which the next check would catch.
    ASSERT_EQ(SalvarDados(*tarde.dm, {tarde.tolv->cdsEstab}), 0);  // dspEstab found by name at the apply
    EXPECT_GT(tarde.tolv->cdsEstab->FieldByName("CD_ESTABELECIMENTO").AsInteger(), 0);
}

// Both sessions load the same row before either saves, so the second one saves from old values.
// Only the columns it changed may be written.
TEST_F(DmTolvTest, TwoSessionsOnOneRowLoseNothingButTheEarlierValueOfTheSameColumn) {
    Sessao outra(dbs);
    for (Sessao* x : {&s, &outra})
        x->Carrega(*x->tolv->cdsEstab, Classe<TZq_estabelecimento>(), 2, {{"CD_ESTABELECIMENTO", 1}});
    auto& a = *s.tolv->cdsEstab;
    auto& b = *outra.tolv->cdsEstab;
    a.Edit();
    a.FieldByName("NOME_FANTASIA").SetAsString("NOME DE A");
    a.FieldByName("EMAIL").SetAsString("a@exemplo.com");
    a.Post();
    ASSERT_EQ(SalvarDados(*s.dm, {&a}), 0);

    // Meanwhile the first session's activities change the derived flags.
    ClientDataSet ativ("cdsEstCna");
    s.Detalhe(ativ, Classe<TZq_estab_cnae>(), 2, s.tolv->dspEstCna, {{"CD_ESTABELECIMENTO", 1}});
    while (!ativ.IsEmpty()) ativ.Delete();
    // With its activities gone the establishment becomes exempt, a change the other session's copy
    // knows nothing about.
    ASSERT_EQ(SalvarDados(*s.dm, {&ativ}), 0);
    ASSERT_EQ(Flags(1), "N--S");

    // This copy still has the old trade name and the old flags. Writing the full row would undo
    // both; writing TEL and EMAIL alone keeps them.
    b.Edit();
    b.FieldByName("TEL").SetAsString("(035)3800-0000");
    b.FieldByName("EMAIL").SetAsString("b@exemplo.com");
    b.Post();
    ASSERT_EQ(SalvarDados(*outra.dm, {&b}), 0);

    const auto r = Query("SELECT NOME_FANTASIA, TEL, EMAIL FROM ZQ_ESTABELECIMENTO WHERE CD_ESTABELECIMENTO = 1");
    EXPECT_EQ(r.rows.at(0)[0].AsString(), "NOME DE A");
    EXPECT_EQ(r.rows.at(0)[1].AsString(), "(035)3800-0000");
    EXPECT_EQ(r.rows.at(0)[2].AsString(), "b@exemplo.com");  // the later save wins
    EXPECT_EQ(Flags(1), "N--S");
}

}  // namespace
}  // namespace tolv

namespace tolv {
namespace {

// A visit launched from a schedule entry claims the entry in its own save:
// an entry another user deleted or launched meanwhile refuses the visit.
TEST_F(DmTolvTest, AVisitClaimsItsScheduleEntryOrIsNotSaved) {
    // One entry for each situation: 9101 is launched twice, 9102 is held by another transaction
    // and 9103 is deleted before its visit is saved.
    Exec("INSERT INTO ZQ_AGENDA_VISITA (CD_AGENDA, CD_UNIDADE, CD_ESTABELECIMENTO, FLAG_OK) VALUES (9101, 7, 1, 'N')");
    Exec("INSERT INTO ZQ_AGENDA_VISITA (CD_AGENDA, CD_UNIDADE, CD_ESTABELECIMENTO, FLAG_OK) VALUES (9102, 7, 1, 'N')");
    Exec("INSERT INTO ZQ_AGENDA_VISITA (CD_AGENDA, CD_UNIDADE, CD_ESTABELECIMENTO) VALUES (9103, 7, 1)");
    // Saves a new visit for the entry and returns the number of errors. The error list is emptied
    // first, so it holds the errors of this save alone.
    auto visita = [&](int64_t agenda) {
        auto& v = *s.tolv->cdsVisita;
        s.Carrega(v, Classe<TZq_visitas>(), 1);
        v.Append();
        v.FieldByName("CD_ESTABELECIMENTO").SetAsInteger(1);
        v.FieldByName("CD_AGENTE").SetAsString("01");
        v.FieldByName("CD_AGENDA").SetAsInteger(agenda);
        v.Post();
        s.erros.clear();
        return SalvarDados(*s.dm, {&v});
    };
    // Counts stored visits for the entry, so a refused save can be shown to have written none.
    auto visitas = [&](int64_t agenda) {
        return Um("SELECT COUNT(*) FROM ZQ_VISITAS WHERE CD_AGENDA = :A", {{"A", agenda}}).AsInteger();
    };

    ASSERT_EQ(visita(9101), 0) << (s.erros.empty() ? "" : s.erros[0]);
    // Saving the visit also marks the entry as launched; that mark is what the second attempt runs
    // into.
    EXPECT_EQ(Um("SELECT FLAG_OK FROM ZQ_AGENDA_VISITA WHERE CD_AGENDA = 9101").AsString(), "S");
    // Launched again (a second user who opened it before the first saved).
    testing::LogCapturado log;
    EXPECT_EQ(visita(9101), 1);
    EXPECT_EQ(s.erros, std::vector<std::string>{kAgendamentoIndisponivel});
    EXPECT_EQ(visitas(9101), 1);
    // Logged as what it is: the module's refusal, not the database's.
    const std::string texto = log.Texto();
    // The log must give the module's own reason. The wording for a refusal by the database must be
    // absent, as it would send whoever reads the log looking in the wrong place.
    EXPECT_NE(texto.find("registro não gravado: Este agendamento foi excluído"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("recusada pelo banco"), std::string::npos) << texto;
    // Deleted by another user meanwhile.
    Exec("DELETE FROM ZQ_AGENDA_VISITA WHERE CD_AGENDA = 9103");
    // A deleted entry cannot be claimed and gives the same message as one already launched.
    EXPECT_EQ(visita(9103), 1);
    EXPECT_EQ(s.erros, std::vector<std::string>{kAgendamentoIndisponivel});
    EXPECT_EQ(visitas(9103), 0);

    // Another user's save holds the entry while this one saves: it stays his.
    {
        auto att = dbs.ConnectMain();
        // The other user's transaction updates the entry and stays open, which keeps the row
        // locked while the visit below is being saved.
        auto outra = att.StartTransaction({.wait = false});
        fb::Execute(att, outra, "UPDATE ZQ_AGENDA_VISITA SET FLAG_OK = 'S' WHERE CD_AGENDA = 9102");
        // The commit comes from a second thread after 300 ms, because this thread is busy in
        // visita() and may be waiting for that very row.
        std::thread t([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            outra.Commit();
        });
        EXPECT_EQ(visita(9102), 1);
        // Joined before the block ends, since the thread uses the transaction declared in it.
        t.join();
    }
    // The other transaction's change stands, so this visit is refused with the usual message and
    // no visit row remains.
    EXPECT_EQ(s.erros, std::vector<std::string>{kAgendamentoIndisponivel});
    EXPECT_EQ(visitas(9102), 0);
}

}  // namespace
}  // namespace tolv
