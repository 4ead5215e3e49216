// Record rules of attachments and the smaller parts of the main data module:
// street types, the signature columns, the XML clean-up, the list module.
#include <gtest/gtest.h>

#include "core/classes_anexo.h"
#include "core/classes_endereco.h"
#include "core/dm_lista.h"
#include "core/salvar_dados.h"
#include "tests/core/dm_fixture.h"

namespace tolv {
namespace {

TEST_F(DmTest, AttachmentRecordRules) {
    // Two stored documents for the second half of the test. The temporary keys in the first half
    // do not continue from 40 or 41.
    ExecMain("INSERT INTO DOCUMENTO_ANEXO (ID_ANEXO, NUMERO) VALUES (40, 'A')");
    ExecMain("INSERT INTO DOCUMENTO_ANEXO (ID_ANEXO, NUMERO) VALUES (41, 'B')");
    ClientDataSet& doc = *dm->cdsAnexo;
    ClientDataSet& img = *dm->cdsImagem;
    Carrega(doc, Classe<TDocumento_anexo>(), 1);  // empty, with the table's columns
    ASSERT_TRUE(doc.IsEmpty());
    const auto hoje = fw::data::Timestamp::Now().date;
    dm->cdsGet_Foto->SetCommandText(Classe<TAnexos>().Get_SQL(TipoBanco, 1));
    dm->cdsGet_Foto->OpenSetDataTo(img);
    // Temporary keys: 0 for the first new document, then -1, -2 ...
    for (int esperado : {0, -1, -2}) {
        doc.Append();
        EXPECT_EQ(doc.FieldByName("ID_ANEXO").AsInteger(), esperado);
        EXPECT_EQ(doc.FieldByName("DT_ANEXOU").Value().AsDate(), hoje);
        doc.FieldByName("NUMERO").SetAsString("N" + std::to_string(-esperado));
        // Each document is posted before the next Append, so that the next key is worked out with
        // this one already in the dataset.
        doc.Post();
        // A content row takes its document's key.
        img.Append();
        EXPECT_EQ(img.FieldByName("ID_ANEXO").AsInteger(), esperado);
        // The content row was needed just to read its key, so it is not kept.
        img.Cancel();
    }

    // Tag 1: moving along the contents puts their document into edit.
    Carrega(doc, Classe<TDocumento_anexo>(), 0);
    ASSERT_EQ(doc.RecordCount(), 2);
    {
        // The contents are in another database. Without the commit, the data module's connection
        // would not see the two rows.
        auto att = dbs.ConnectPhoto();
        auto tr = att.StartTransaction();
        fb::Execute(att, tr, "INSERT INTO ANEXOS (ID_ANEXO) VALUES (40)");
        fb::Execute(att, tr, "INSERT INTO ANEXOS (ID_ANEXO) VALUES (41)");
        tr.Commit();
    }
    // The order makes First land on 40 and Next on 41.
    dm->cdsGet_Foto->SetCommandText(Classe<TAnexos>().Get_SQL(TipoBanco, 0) + " ORDER BY ID_ANEXO");
    dm->cdsGet_Foto->OpenSetDataTo(img);
    EXPECT_EQ(doc.State(), fw::data::DataSetState::Browse);  // Tag 0: nothing
    img.SetTag(1);
    img.First();
    EXPECT_EQ(doc.State(), fw::data::DataSetState::Edit);
    EXPECT_EQ(doc.FieldByName("ID_ANEXO").AsInteger(), 40);
    // Puts the document back into browse, so that the edit state seen after Next must come from
    // that move and not from the earlier one.
    doc.Cancel();
    img.Next();
    EXPECT_EQ(doc.FieldByName("ID_ANEXO").AsInteger(), 41);
    EXPECT_EQ(doc.State(), fw::data::DataSetState::Edit);
    doc.Cancel();
}

TEST_F(DmTest, StreetTypesSignaturesXmlAndLists) {
    ExecMain("INSERT INTO TIPOLOGR (CD_TIPOLOGR, TIPO) VALUES (7, 'RUA')");
    ClientDataSet& tip = *dm->cdsTipLogr;
    Carrega(tip, Classe<TTipologr>(), 1);
    tip.Append();
    // The new type has the temporary key 0 until it is saved; SalvarDados then stores it as 8, one
    // above the planted 7.
    EXPECT_EQ(tip.FieldByName("CD_TIPOLOGR").AsInteger(), 0);
    tip.FieldByName("TIPO").SetAsString("TRAVESSA");
    tip.Post();
    ASSERT_EQ(SalvarDados(*dm, {&tip}), 0);
    const auto rows = QueryMain("SELECT CD_TIPOLOGR FROM TIPOLOGR WHERE TIPO = 'TRAVESSA'").rows;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].AsInteger(), 8);  // the counter continues after the largest key

    ClientDataSet& ass = *dm->cdsAssinatura;
    // Creates the dataset in memory from its declared fields, without a query.
    ass.CreateDataSet();
    EXPECT_EQ(ass.FieldCount(), 16);
    EXPECT_NE(ass.FindField("CPF_DIREITA"), nullptr);
    EXPECT_NE(ass.FindField("TIPO_CENTRO"), nullptr);

    ExecMain("CREATE TABLE XMLFORFILES (NOMEARQUIVO VARCHAR(100), XML BLOB SUB_TYPE TEXT)");
    // The doubled quote is SQL's way to write one, so the stored name is a'b.xml. The clean-up
    // must match that name, quote included, and leave c.xml alone.
    ExecMain("INSERT INTO XMLFORFILES (NOMEARQUIVO) VALUES ('a''b.xml')");
    ExecMain("INSERT INTO XMLFORFILES (NOMEARQUIVO) VALUES ('c.xml')");
    dm->qrXML("a'b.xml");
    EXPECT_EQ(QueryMain("SELECT NOMEARQUIVO FROM XMLFORFILES").rows.size(), 1u);

    // The list module is built by itself, and its data source and index are already set after
    // construction.
    TdmLista l;
    EXPECT_EQ(l.Name(), "dmLista");
    EXPECT_EQ(l.dsLisUnid.DataSet(), l.cdsLisUnid);
    EXPECT_EQ(l.cdsLisUnid->IndexFieldNames(), "CD_UNIDADE");
    l.cdsLisPerf->CreateDataSet();
    // The values go by position, so the second one is read back as RazaoSocial.
    l.cdsLisPerf->AppendRecord({Value(1), Value("UBS CENTRO"), Value("S")});
    EXPECT_EQ(l.cdsLisPerf->FieldByName("RazaoSocial").AsString(), "UBS CENTRO");
    EXPECT_TRUE(l.cdsLisOri->ReadOnly());
}

}  // namespace
}  // namespace tolv
