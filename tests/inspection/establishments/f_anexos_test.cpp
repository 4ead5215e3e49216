// Attachments of an establishment, driven through the list and attach forms
// as a user would: upload, list, view, change and delete; files refused by
// size, by name or by content; the browser's name reduced to a safe base
// name; a save that fails in the photo database keeps neither row; empty
// lists; the camera's capture; the attachment-type registry opened with
// Tag 10.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/modulos_sessao.h"
#include "core/dm_principal.h"
#include "inspection/establishments/f_anexar_documento.h"
#include "inspection/establishments/f_estabelecimentos_anexos.h"
#include "inspection/establishments/f_webcam.h"
#include "inspection/registries/f_tipo_anexo.h"
#include "tests/inspection/forms/cadastro_fixture.h"

namespace tolv {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Attachments are driven through a simulated session, and the outcome is checked in the messages
// sent, in the forms' components and in the two databases. Lista opens the list, a click on one of
// its buttons opens the attachment form, and a hook records that form's id, which Anexo() resolves
// anew at each use. Envia plays the part of the browser's upload. A saved attachment is a
// description row in DOCUMENTO_ANEXO of the main database and a content row in ANEXOS of the photo
// database, joined by ID_ANEXO. The tests rely on the demo data: establishment 2 starts with no
// attachment, establishment 1 with two.
Bytes Base64(std::string_view t) { return *fw::web::DecodeBase64(t); }
const Bytes kPng = Base64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
// The signature stands at the very start here. The case "pagina.pdf" further down carries the same
// signature deep inside a page of HTML and has to be refused.
const Bytes kPdf = [] {
    const std::string s = "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
    return Bytes(s.begin(), s.end());
}();
// Fourteen bytes with a JPEG's opening and closing markers. marca, the twelfth byte, makes two
// pictures differ, so a test can tell which of them was stored.
Bytes Jpeg(uint8_t marca) { return {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, marca, 0xFF, 0xD9}; }
Bytes Texto(const std::string& s) { return Bytes(s.begin(), s.end()); }

class AnexosTest : public CadastroTest {
protected:
    //! The list of an establishment, shown modally as the registry shows it.
    TfrmAnexos_Estabelecimento& Lista(int estab) {
        s.Run([&] {
            lista = &frmAnexos_Estabelecimento();
            // The id is kept rather than a pointer, because the form is released once closed and a
            // pointer to it would dangle. The hook must be in place before a button of the list is
            // clicked.
            lista->AoMostrarAnexo = [this](TfrmAnexar_Documento& f) { anexo_id = f.Id(); };
            lista->cdsEstab->Close();  // only the code is handed over
            lista->edEstabelecimento->SetText(std::to_string(estab), fw::web::Fire::No);
            lista->ShowModal();
        });
        return *lista;
    }
    //! A file as the browser's upload leaves it (under a handle made as the
    //! server makes it), then the upload's event.
    void Envia(const std::string& nome, const Bytes& conteudo) {
        // The counter keeps two uploads of one name apart: the first, of "Contrato.PNG", becomes
        // "upload-teste1-Contrato.PNG". The name is reduced here as well, or its slashes would
        // send the stream below to another folder.
        const std::string handle = "upload-teste" + std::to_string(++envios) + "-" + fw::web::SafeBaseName(nome);
        // The stream is a temporary, so it is flushed and closed at the end of this statement. The
        // file is therefore complete before the event makes the form read it.
        std::ofstream(s.Get().CacheFolder() / handle, std::ios::binary)
            .write(reinterpret_cast<const char*>(conteudo.data()), std::streamsize(conteudo.size()));
        // "name" carries the browser's name untouched, so reducing it is left to the form under
        // test.
        s.Fire(Anexo()->btnArquivo, "upload", {{"file", handle}, {"name", nome}});
    }
    //! The files in the session's folder.
    std::vector<std::string> NaPasta() {
        // The order of a directory iterator is unspecified. Sorting lets two listings be compared
        // with ==.
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(s.Get().CacheFolder())) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Takes the type's id, not its position. The combo's items are expected in the order of the
    // rows of cdsTipos, and an id that is not there gives -1, which selects nothing.
    void Tipo(int id) { s.SetValue(Anexo()->cbTipo, "ItemIndex", IndiceTipo(id)); }
    // Rows count from 1 and ItemIndex from 0, so a type found in row 2 gives 1. Without a match
    // the result stays -1.
    int IndiceTipo(int id) {
        int i = -1;
        s.Run([&] {
            auto& t = *Anexo()->cdsTipos;
            for (int r = 1; r <= t.RecordCount(); ++r)
                if (t.ValueAt(r, t.FieldByName("ID_TIPO_ANEXO").Index()).AsInteger() == id) i = r - 1;
        });
        return i;
    }
    // Reads through a connection of its own, so it sees only what the form has committed. A
    // missing row gives empty bytes, just as an empty content would; where the difference matters,
    // count the rows with ContagemFotos.
    Bytes ConteudoNoBanco(int64_t id) {
        auto att = dbs.ConnectPhoto();
        auto tr = att.StartTransaction();
        const auto r = fw::data::fb::Query(att, tr, "SELECT ANEXO FROM ANEXOS WHERE ID_ANEXO = " + std::to_string(id));
        return r.rows.empty() ? Bytes{} : r.rows[0][0].AsBytes();
    }
    // Counts the rows fetched, so pass a plain SELECT: a SELECT COUNT(*) would give 1 whatever the
    // table holds.
    size_t Contagem(const std::string& sql) { return QueryMain(sql).rows.size(); }
    // Counts the contents of all establishments, so the demo's two are part of every expected
    // number.
    size_t ContagemFotos() {
        auto att = dbs.ConnectPhoto();
        auto tr = att.StartTransaction();
        return fw::data::fb::Query(att, tr, "SELECT ID_ANEXO FROM ANEXOS").rows.size();
    }
    //! The camera form shown now, or null.
    TfrmWebCam* Camera() {
        return dynamic_cast<TfrmWebCam*>(s.Get().FindIf([](fw::web::Component& c) {
            auto* f = dynamic_cast<TfrmWebCam*>(&c);
            return f && f->Showing();
        }));
    }
    // Looks at everything sent since the session began, so an older message stays the last one
    // until another follows. To show that a step said nothing, compare the number of messages
    // before and after it.
    std::string Ultima() const {
        const auto m = s.AllSent().Messages();
        return m.empty() ? "" : m.back();
    }

    TfrmAnexos_Estabelecimento* lista = nullptr;
    //! The attachment form shown last, while the session keeps it (it is
    //! released once closed).
    TfrmAnexar_Documento* Anexo() {
        return anexo_id ? dynamic_cast<TfrmAnexar_Documento*>(s.Get().FindById(anexo_id)) : nullptr;
    }
    uint32_t anexo_id = 0;
    int envios = 0;
};

// Follows one attachment through its whole life, each step starting from what the one before left.
// The id read after the first save must stay the same until the deletion.
TEST_F(AnexosTest, AnUploadedPictureIsSavedListedShownChangedAndDeleted) {
    auto& l = Lista(2);
    ASSERT_TRUE(l.cdsLista->Active());
    EXPECT_EQ(l.cdsLista->RecordCount(), 0);
    EXPECT_EQ(l.lblNomeFantasia->Caption(), "LIVRARIA CULTURA LAVRENSE");

    s.Click(l.btnIncluir);
    ASSERT_NE(Anexo(), nullptr);
    EXPECT_EQ(Anexo()->Caption(), ".: Anexando documentos");
    EXPECT_FALSE(Anexo()->btnImprimir->Enabled());
    Tipo(2);
    s.Type(Anexo()->mmObservacao, "Contrato digitalizado");
    Envia("Contrato.PNG", kPng);
    EXPECT_TRUE(s.Sent().Messages().empty()) << Ultima();
    EXPECT_NE(Anexo()->imgAnexo->Url().find("/_file/"), std::string::npos);
    EXPECT_TRUE(Anexo()->btnImprimir->Enabled());
    // The new value and the click are sent apart, the value first, so that the click's handler
    // finds the box already ticked. The save must then store AJUSTAR as "S" and leave CENTRALIZAR,
    // never touched, at "N".
    s.SetValue(Anexo()->chkAjustar, "Checked", true);
    s.Click(Anexo()->chkAjustar);
    EXPECT_TRUE(Anexo()->imgAnexo->Stretch());
    s.Click(Anexo()->btnSalvar);

    const auto docs = QueryMain("SELECT ID_ANEXO, FLAG_DIGITAL, ID_TIPO_ANEXO, OBSERVACAO, DT_ANEXOU FROM DOCUMENTO_ANEXO "
                                "WHERE CD_ESTABELECIMENTO = 2");
    ASSERT_EQ(docs.rows.size(), 1u);
    const int64_t id = docs.rows[0][0].AsInteger();
    EXPECT_GT(id, 2);
    // "I" marks a picture; the same row turns to "P" once a PDF replaces the content.
    EXPECT_EQ(docs.rows[0][1].AsString(), "I");
    EXPECT_EQ(docs.rows[0][2].AsInteger(), 2);
    EXPECT_EQ(docs.rows[0][3].AsString(), "Contrato digitalizado");
    EXPECT_FALSE(docs.rows[0][4].IsNull());
    EXPECT_EQ(ConteudoNoBanco(id), kPng);
    {
        auto att = dbs.ConnectPhoto();
        auto tr = att.StartTransaction();
        const auto r = fw::data::fb::Query(att, tr, "SELECT AJUSTAR, CENTRALIZAR FROM ANEXOS WHERE ID_ANEXO = " + std::to_string(id));
        ASSERT_EQ(r.rows.size(), 1u);
        EXPECT_EQ(r.rows[0][0].AsString(), "S");
        EXPECT_EQ(r.rows[0][1].AsString(), "N");
    }
    ASSERT_EQ(l.cdsLista->RecordCount(), 1);  // the list was reloaded
    EXPECT_EQ(l.cdsLista->FieldByName("DE_TIPO_ANEXO").AsString(), "CONTRATO SOCIAL");

    // Viewing: read-only, the picture shown, the boxes as stored.
    anexo_id = 0;
    // With anexo_id zeroed, Anexo() can only be non-null if this click showed a form. Without the
    // reset, the id of the earlier form would still be held.
    s.Click(l.btnVisualizar);
    ASSERT_NE(Anexo(), nullptr);
    EXPECT_EQ(Anexo()->Caption(), ".: Documento anexo");
    EXPECT_FALSE(Anexo()->btnSalvar->Visible());
    EXPECT_FALSE(Anexo()->pnOpcoes->Visible());
    EXPECT_TRUE(Anexo()->chkAjustar->Checked());
    EXPECT_FALSE(Anexo()->chkCentralizar->Checked());
    EXPECT_NE(Anexo()->imgAnexo->Url().find("/_file/"), std::string::npos);
    s.Click(Anexo()->btnCancelar);

    // Changing it into a PDF (a lower-case extension is taken as well).
    anexo_id = 0;
    s.Click(l.btnAlterar);
    ASSERT_NE(Anexo(), nullptr);
    Envia("laudo.pdf", kPdf);
    EXPECT_TRUE(s.Sent().Messages().empty()) << Ultima();
    EXPECT_EQ(Anexo()->pcConteudo->ActivePage(), Anexo()->tsPDF);
    EXPECT_NE(Anexo()->frmPDF->Url().find("laudo.pdf"), std::string::npos);
    // For a PDF the print button is hidden, whereas a form without content only has it disabled.
    EXPECT_FALSE(Anexo()->btnImprimir->Visible());
    s.Click(Anexo()->btnSalvar);
    // The change is made in place: the same ID_ANEXO now has the other flag and, in the photo
    // database, the other bytes.
    EXPECT_EQ(QueryMain("SELECT FLAG_DIGITAL FROM DOCUMENTO_ANEXO WHERE ID_ANEXO = " + std::to_string(id)).rows[0][0].AsString(), "P");
    EXPECT_EQ(ConteudoNoBanco(id), kPdf);

    // A stored PDF opens on its page.
    anexo_id = 0;
    s.Click(l.btnAlterar);
    ASSERT_NE(Anexo(), nullptr);
    EXPECT_EQ(Anexo()->PDF, "PDF_File");
    EXPECT_EQ(Anexo()->pcConteudo->ActivePage(), Anexo()->tsPDF);
    // Once stored, the PDF is served under a name beginning with "Anexo-", no longer under the
    // "laudo.pdf" the browser gave.
    EXPECT_NE(Anexo()->frmPDF->Url().find("Anexo-"), std::string::npos);
    s.Click(Anexo()->btnCancelar);

    // Deleting asks first; "No" keeps it.
    s.WillAnswer(fw::web::mrNo);
    // The answer has to be set before the click, because the question is asked while the click is
    // being handled.
    s.Click(l.btnExcluir);
    EXPECT_EQ(Contagem("SELECT * FROM DOCUMENTO_ANEXO WHERE CD_ESTABELECIMENTO = 2"), 1u);
    s.WillAnswer(fw::web::mrYes);
    s.Click(l.btnExcluir);
    EXPECT_EQ(Contagem("SELECT * FROM DOCUMENTO_ANEXO WHERE CD_ESTABELECIMENTO = 2"), 0u);
    EXPECT_TRUE(ConteudoNoBanco(id).empty());
    EXPECT_EQ(l.cdsLista->RecordCount(), 0);
}

TEST_F(AnexosTest, BadFilesAreRefusedAndTheContentStays) {
    auto& l = Lista(2);
    s.Click(l.btnIncluir);
    ASSERT_NE(Anexo(), nullptr);
    Tipo(1);
    // This good file is the reference: every refusal below must leave it as the form's content,
    // and the save at the end must store its bytes.
    Envia("foto.jpg", Jpeg(1));
    // The carriage return of the text reaches the browser as a line break.
    const std::string formato = "O formato do arquivo escolhido não é suportado! \nEscolha arquivos JPG, JPEG, PNG ou PDF.";
    struct Caso {
        const char* nome;
        Bytes conteudo;
    };
    const std::string gif = "GIF89a\x01\x00\x01\x00";
    // Taken after the good upload, so the listing includes its file. A refused upload must remove
    // the file Envia wrote and add none.
    const std::vector<std::string> antes = NaPasta();
    // Extension and content must both be accepted and must agree. In "pagina.pdf" the signature
    // starts at offset 212, after 12 characters of tags and 200 spaces, which is too late to
    // count. "foto.jpg" reuses the name of the good file; the listing compares names only, so it
    // is the bytes checked after the save that show it was not overwritten.
    const Caso casos[] = {
        {"planilha.xls", Texto("col1;col2")},
        {"pagina.pdf", Texto("<html><body>" + std::string(200, ' ') + "%PDF-1.4 citado na página</body></html>")},
        {"foto.gif", Texto(gif)},
        {"foto.png", Texto(gif)},                 // the name says picture, the content does not
        {"laudo.pdf", kPng},                      // a picture named as a PDF
        {"foto.jpg", kPdf},                       // a PDF named as a picture
        {"script.png", Texto("<script>alert(1)</script>")},
        {"semextensao", kPng},
        {"vazio.png", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Envia(c.nome, c.conteudo);
        EXPECT_EQ(Ultima(), formato);
        EXPECT_EQ(NaPasta(), antes);  // nothing of it is kept, not until the session ends
    }
    // Over the largest size: the upload itself refuses it.
    Envia("grande.png", [] {
        // One byte more than 5,120,000, with a valid picture's bytes in front, so that size alone
        // can be the reason. The message differs from the one for a wrong format.
        Bytes b(size_t(5'120'001), 0);
        std::copy(kPng.begin(), kPng.end(), b.begin());
        return b;
    }());
    EXPECT_EQ(Ultima(), "Arquivo grande demais.");
    s.Click(Anexo()->btnSalvar);
    // What was saved is the last good file.
    const auto docs = QueryMain("SELECT ID_ANEXO, FLAG_DIGITAL FROM DOCUMENTO_ANEXO WHERE CD_ESTABELECIMENTO = 2");
    ASSERT_EQ(docs.rows.size(), 1u);
    EXPECT_EQ(docs.rows[0][1].AsString(), "I");
    EXPECT_EQ(ConteudoNoBanco(docs.rows[0][0].AsInteger()), Jpeg(1));
}

TEST_F(AnexosTest, TheBrowsersNameBecomesASafeBaseName) {
    auto& l = Lista(2);
    s.Click(l.btnIncluir);
    ASSERT_NE(Anexo(), nullptr);
    const fs::path pasta = s.Get().CacheFolder();
    struct Caso {
        const char* nome;
        const char* esperado;
    };
    // Both kinds of slash end a folder, and only the last part is kept. A space becomes an
    // underscore, and so does the accented letter, one underscore although it takes two bytes in
    // UTF-8. "..png" has nothing left before its extension and gets "arquivo"; dots inside a name
    // stay.
    const Caso casos[] = {{"../../../etc/fora.png", "fora.png"},
                          {"..\\..\\fora.png", "fora.png"},
                          {"C:\\Users\\ana\\Fotos\\fachada loja 1.PNG", "fachada_loja_1.PNG"},
                          {"..png", "arquivo.png"},
                          {"contrato..assinado.pdf", "contrato..assinado.pdf"},
                          {"..\\..\\x..y.PNG", "x..y.PNG"},
                          {"relatório final.pdf", "relat_rio_final.pdf"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const size_t mensagens = s.AllSent().Messages().size();
        // The content follows the extension, since a mismatch would be refused and the name never
        // tried.
        Envia(c.nome, std::string(c.nome).ends_with("pdf") ? kPdf : kPng);
        EXPECT_EQ(fs::path(Anexo()->_ArquivoUpload), pasta / c.esperado);  // taken, whatever dots the name has
        EXPECT_TRUE(fs::exists(pasta / c.esperado));
        EXPECT_EQ(s.AllSent().Messages().size(), mensagens);
    }
    // A handle the server did not make is refused, and told.
    for (const char* handle : {"../upload-x-fora.png", "upload-nao-existe.png", "outro-arquivo.png"}) {
        SCOPED_TRACE(handle);
        // Fired directly, because Envia would create the file. The first handle climbs out of the
        // folder, the second has the right prefix but no file behind it, and the third lacks the
        // prefix.
        s.Fire(Anexo()->btnArquivo, "upload", {{"file", handle}, {"name", "fora.png"}});
        EXPECT_EQ(Ultima(), "O arquivo enviado não pôde ser recebido. Envie-o novamente.");
    }
    EXPECT_FALSE(fs::exists(pasta.parent_path() / "fora.png"));
    EXPECT_FALSE(fs::exists("/etc/fora.png"));
    s.Click(Anexo()->btnCancelar);
    EXPECT_EQ(Contagem("SELECT * FROM DOCUMENTO_ANEXO WHERE CD_ESTABELECIMENTO = 2"), 0u);  // Cancelar keeps nothing
}

TEST_F(AnexosTest, WithoutContentNothingIsKeptAndATypeIsRequired) {
    auto& l = Lista(2);
    s.Click(l.btnIncluir);
    ASSERT_NE(Anexo(), nullptr);
    Envia("foto.png", kPng);
    s.Click(Anexo()->btnSalvar);
    EXPECT_EQ(Ultima(), "Informe o tipo do documento anexo!");
    EXPECT_TRUE(Anexo()->Showing());
    Tipo(1);
    // The type was chosen first, so the save gets past that check and the missing content alone
    // decides. The form then closes without a message, and neither database gains a row.
    s.Click(Anexo()->btnExcluirFoto);  // the content removed: nothing to keep
    EXPECT_TRUE(Anexo()->imgAnexo->Url().empty());
    s.Click(Anexo()->btnSalvar);
    EXPECT_EQ(Anexo(), nullptr);
    EXPECT_EQ(Contagem("SELECT * FROM DOCUMENTO_ANEXO WHERE CD_ESTABELECIMENTO = 2"), 0u);
    EXPECT_EQ(ContagemFotos(), 2u);  // the demo's two

    // A stored attachment whose content is removed is deleted whole.
    s.Click(l.btnFechar);
    anexo_id = 0;
    auto& l1 = Lista(1);
    ASSERT_EQ(l1.cdsLista->RecordCount(), 2);
    // The button acts on the list's current row, so the row has to be selected before the click.
    ASSERT_TRUE(l1.cdsLista->Locate("ID_ANEXO", fw::data::Value(1)));
    s.Click(l1.btnAlterar);
    ASSERT_NE(Anexo(), nullptr);
    s.Click(Anexo()->btnExcluirFoto);
    s.Click(Anexo()->btnSalvar);
    EXPECT_EQ(Contagem("SELECT * FROM DOCUMENTO_ANEXO WHERE ID_ANEXO = 1"), 0u);
    EXPECT_TRUE(ConteudoNoBanco(1).empty());
}

TEST_F(AnexosTest, ActionsOnAnEmptyListDoNothingAndUnknownCodesAreRefused) {
    auto& l = Lista(2);
    // With no current row, each button must neither open a form nor send a message.
    for (auto* b : {l.btnAlterar, l.btnVisualizar, l.btnExcluir}) {
        s.Click(b);
        EXPECT_TRUE(s.Sent().Messages().empty());
        EXPECT_TRUE(s.Sent().OfKind("showForm").empty());
    }
    EXPECT_EQ(Anexo(), nullptr);
    for (const char* codigo : {"999999", "12a", "' OR 1=1"}) {
        SCOPED_TRACE(codigo);
        // The code is judged on leaving the box, so the exit event is needed after the typing.
        // "999999" is a number without an establishment; "12a" must not pass as 12.
        s.Type(l.edEstabelecimento, codigo);
        s.Fire(l.edEstabelecimento, "change");
        s.Fire(l.edEstabelecimento, "exit");
        EXPECT_EQ(Ultima(), "Código inválido!");
        EXPECT_FALSE(l.cdsEstab->Active());
        s.Answer(fw::web::mrOk);  // a refusal on leaving a box is answered before anything else
    }
    // Spaces around the code are ignored: this loads establishment 1 with its two attachments.
    s.Type(l.edEstabelecimento, " 1 ");
    s.Fire(l.edEstabelecimento, "change");
    s.Fire(l.edEstabelecimento, "exit");
    EXPECT_EQ(l.cdsLista->RecordCount(), 2);
}

TEST_F(AnexosTest, AFailingPhotoDatabaseKeepsNeitherRow) {
    // The photo database refuses to commit a content of exactly 777 bytes.
    {
        // The trigger fires at commit, so the insert itself succeeds and the failure comes at the
        // last moment, when the description must not survive on its own. The exception is
        // committed first because the trigger names it.
        auto att = dbs.ConnectPhoto();
        auto tr = att.StartTransaction();
        fw::data::fb::Execute(att, tr, "CREATE EXCEPTION E_RECUSA 'conteúdo recusado'");
        tr.Commit();
        auto tr2 = att.StartTransaction();
        fw::data::fb::Execute(att, tr2,
                              "CREATE TRIGGER TR_RECUSA ON TRANSACTION COMMIT AS BEGIN "
                              "IF (EXISTS(SELECT 1 FROM ANEXOS WHERE OCTET_LENGTH(ANEXO) = 777)) THEN EXCEPTION E_RECUSA; END");
        tr2.Commit();
    }
    // Starts as a picture and is filled with zeros to 777 bytes, so the form accepts it and only
    // the trigger objects. The plain picture sent later has another length and passes.
    Bytes recusado(777, 0);
    std::copy(kPng.begin(), kPng.end(), recusado.begin());
    auto& l = Lista(2);
    s.Click(l.btnIncluir);
    ASSERT_NE(Anexo(), nullptr);
    Tipo(1);
    Envia("recusado.png", recusado);
    s.Click(Anexo()->btnSalvar);
    EXPECT_EQ(Contagem("SELECT * FROM DOCUMENTO_ANEXO WHERE CD_ESTABELECIMENTO = 2"), 0u);
    EXPECT_EQ(ContagemFotos(), 2u);
    // Refused: the window stays with the file chosen, for another Salvar or
    // Cancelar (asked first, as what it holds would be lost).
    ASSERT_NE(Anexo(), nullptr);
    EXPECT_TRUE(Anexo()->HasUnsavedChanges());
    s.WillAnswer(fw::web::mrYes);
    s.Click(Anexo()->btnCancelar);
    EXPECT_EQ(Anexo(), nullptr);
    EXPECT_EQ(l.cdsLista->RecordCount(), 0);

    // The next save goes through.
    anexo_id = 0;
    // Shows that the failed save leaves nothing behind in the session that would hinder the next
    // one.
    s.Click(l.btnIncluir);
    ASSERT_NE(Anexo(), nullptr);
    Tipo(1);
    Envia("aceito.png", kPng);
    s.Click(Anexo()->btnSalvar);
    EXPECT_EQ(Contagem("SELECT * FROM DOCUMENTO_ANEXO WHERE CD_ESTABELECIMENTO = 2"), 1u);
    EXPECT_EQ(ContagemFotos(), 3u);
}

TEST_F(AnexosTest, DeletingAnAttachmentWithoutContentDeletesTheDescription) {
    // Written straight to the main database, so id 50 has no content row. Deleting must not depend
    // on finding one, and must leave the demo's two alone.
    ExecMain("INSERT INTO DOCUMENTO_ANEXO (ID_ANEXO, ID_TIPO_ANEXO, FLAG_DIGITAL, CD_ESTABELECIMENTO) VALUES (50, 1, 'I', 2)");
    auto& l = Lista(2);
    ASSERT_EQ(l.cdsLista->RecordCount(), 1);
    s.WillAnswer(fw::web::mrYes);
    s.Click(l.btnExcluir);
    EXPECT_EQ(Contagem("SELECT * FROM DOCUMENTO_ANEXO WHERE ID_ANEXO = 50"), 0u);
    EXPECT_EQ(ContagemFotos(), 2u);
}

TEST_F(AnexosTest, TheCameraCaptureBecomesTheContentAndTheSecondOneWins) {
    auto& l = Lista(2);
    s.Click(l.btnIncluir);
    ASSERT_NE(Anexo(), nullptr);
    Tipo(3);
    TfrmWebCam* cam = nullptr;
    // A failed ASSERT in here leaves only the lambda, not the test. Each call opens the camera,
    // sends two texts that must be dropped, then the picture itself.
    auto captura = [&](const Bytes& jpeg) {
        s.Click(Anexo()->btnWebCam);
        cam = Camera();
        ASSERT_NE(cam, nullptr);
        EXPECT_EQ(cam->Caption(), " Capturar imagem usando WebCam");
        // What is not Base64 of a JPEG is dropped: the camera stays open.
        s.Fire(cam->camWebCam, "saveimg", {{"img", "não é base64"}});
        s.Fire(cam->camWebCam, "saveimg", {{"img", "iVBORw0KGgo="}});
        EXPECT_EQ(Camera(), cam);
        std::string b64;
        {
            static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
            size_t i = 0;
            // Three bytes make 24 bits, cut into four groups of six by the shifts 18, 12, 6 and 0.
            for (; i + 2 < jpeg.size(); i += 3) {
                const uint32_t v = (uint32_t(jpeg[i]) << 16) | (uint32_t(jpeg[i + 1]) << 8) | jpeg[i + 2];
                for (int k = 18; k >= 0; k -= 6) b64 += t[(v >> k) & 63];
            }
            // One or two bytes remain, padded with "=" to four characters. The 14 bytes of Jpeg
            // leave two, FF D9: v is 0xFFD900, the groups are 63, 61 and 36, and the text ends in
            // "/9k=".
            if (i < jpeg.size()) {
                uint32_t v = uint32_t(jpeg[i]) << 16;
                if (i + 1 < jpeg.size()) v |= uint32_t(jpeg[i + 1]) << 8;
                b64 += t[(v >> 18) & 63];
                b64 += t[(v >> 12) & 63];
                b64 += i + 1 < jpeg.size() ? t[(v >> 6) & 63] : '=';
                b64 += '=';
            }
        }
        s.Fire(cam->camWebCam, "SaveImg", {{"img", b64}});  // any letter case
    };
    captura(Jpeg(1));
    EXPECT_EQ(Anexo()->pcConteudo->ActivePage(), Anexo()->tsImagem);
    // The second capture replaces the first before anything is saved, so one row with the bytes of
    // Jpeg(2) is expected.
    captura(Jpeg(2));
    // Closing the camera without a picture changes nothing.
    s.Click(Anexo()->btnWebCam);
    cam = Camera();
    ASSERT_NE(cam, nullptr);
    s.Fire(cam->camWebCam, "closeapp");
    s.Click(Anexo()->btnSalvar);
    const auto docs = QueryMain("SELECT ID_ANEXO, FLAG_DIGITAL FROM DOCUMENTO_ANEXO WHERE CD_ESTABELECIMENTO = 2");
    ASSERT_EQ(docs.rows.size(), 1u);
    EXPECT_EQ(docs.rows[0][1].AsString(), "I");
    EXPECT_EQ(ConteudoNoBanco(docs.rows[0][0].AsInteger()), Jpeg(2));
}

TEST_F(AnexosTest, ANewTypeIsAddedThroughItsRegistryAndOffered) {
    auto& l = Lista(2);
    s.Click(l.btnIncluir);
    ASSERT_NE(Anexo(), nullptr);
    const int antes = Anexo()->cdsTipos->RecordCount();
    s.Click(Anexo()->btnNovoTipo);
    TfrmTipo_Anexo* tipos = nullptr;
    s.Run([&] { tipos = &frmTipo_Anexo(); });
    ASSERT_TRUE(tipos->Showing());
    EXPECT_EQ(tipos->Tag(), 10);
    // Saving in the registry opened this way also closes it, and the attachment form behind it has
    // to reload its types without being reopened.
    s.Type(tipos->EditDoCampo("DE_TIPO_ANEXO"), "PLANTA BAIXA");
    s.Click(tipos->btnSalvar);
    EXPECT_FALSE(tipos->Showing());
    EXPECT_EQ(Anexo()->cdsTipos->RecordCount(), antes + 1);
    // at(0) throws if the type was not stored, which fails the test. An index of 0 or more means
    // the combo offers it.
    EXPECT_GE(IndiceTipo(QueryMain("SELECT ID_TIPO_ANEXO FROM TIPO_ANEXO WHERE DE_TIPO_ANEXO = 'PLANTA BAIXA'").rows.at(0)[0].AsInteger()), 0);
}

TEST_F(AnexosTest, AnImageAttachmentPrintsOnOnePage) {
    auto& l = Lista(2);
    s.Click(l.btnIncluir);
    ASSERT_NE(Anexo(), nullptr);
    Tipo(1);
    Envia("foto.png", kPng);
    // Nothing has been saved yet: the print is made from the content held by the form.
    s.Click(Anexo()->btnImprimir);
    ASSERT_EQ(previas.size(), 1u);
    EXPECT_NE(previas[0].filename().string().find("Anexos"), std::string::npos);
    EXPECT_GT(fs::file_size(previas[0]), 0u);
}

}  // namespace
}  // namespace tolv
