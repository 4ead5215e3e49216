// Field setups of representative classes as tables of expectations, and
// the rules of the contract that hold for every class.

#include <gtest/gtest.h>

#include "framework/data/client_dataset.h"
#include "healthtables/classe_internacao.h"
#include "healthtables/classes_cidadao.h"
#include "healthtables/classes_estoque.h"
#include "healthtables/classes_faturamento.h"
#include "healthtables/classes_formularios.h"
#include "healthtables/classes_profissional.h"

namespace tolv {
namespace {

using fw::data::ClientDataSet;
using fw::data::FieldDef;
using fw::data::FieldType;

//! A closed dataset with text fields of those names, as AddFields makes them.
std::unique_ptr<ClientDataSet> Campos(std::initializer_list<const char*> nomes) {
    // The dataset comes from code alone, with no statement behind it. Each name is registered
    // twice, as a definition and as a field.
    auto cds = std::make_unique<ClientDataSet>("cdsTeste");
    for (const char* n : nomes) {
        FieldDef d;
        d.name = n;
        d.type = FieldType::String;
        // Each field starts at size 100, so a test that still reads 100 afterwards knows that the
        // class gave the column no size of its own.
        d.size = 100;
        cds->AddFieldDef(d);
        cds->AddField(d);
    }
    return cds;
}

// The doubled backslashes are C++ escapes, so the mask itself holds single ones before the
// parentheses. Filled in, it gives text such as (11)91234-5678, which is 14 characters and agrees
// with the size of 14 expected for FONE2 and CELULAR below.
constexpr std::string_view kFone = "!\\(99\\)#9999-9999;1;_";
constexpr std::string_view kFone3 = "!\\(999\\)9999-9999;1;_";

// One row states what a class must do to one column. The last two members default to empty, so a
// row that leaves them out still demands that the field has no constraint and no error message.
struct Propriedade {
    const TClasse_Base& cls;
    const char* campo;
    std::string_view titulo;
    std::string_view mascara;
    bool obrigatorio;
    int tamanho;  // 100: left as it was
    std::string_view restricao = {};
    std::string_view mensagem = {};
};

TEST(PropriedadesSaude, RepresentativeColumnsGetTheirCaptionMaskRequiredFlagAndSize) {
    // Where the expected caption equals the column name, as with HR_SAIDA, the field must show the
    // label it would have without any setup. Several sizes follow from their masks: 99999-999
    // fills 9 characters, 99/9999 fills 7 and the CNPJ mask 18. A mask does not always bring a
    // size, though: the date and time columns stay at 100.
    const Propriedade casos[] = {
        {Classe<TCadsocial>(), "NMATRICULA", "Matrícula", "", true, 100},
        {Classe<TCadsocial>(), "FONE2", "Fone Comercial", kFone, false, 14},
        {Classe<TCadsocial>(), "CELULAR", "Fone", kFone, false, 14},
        {Classe<TCadsocial>(), "CPF", "CPF", "!999.999.999-99;1;_", false, 14},
        {Classe<TCadsocial>(), "DTMUDANCA", "Saída do Município", "!99/99/9999;1;_", false, 100},
        {Classe<TCadsocial>(), "INSULINA", "Diabético(Insulina)", "", false, 100},
        {Classe<TCadmedico>(), "FLG_TIPO", "Tipo", "", false, 1,
         "(FLG_TIPO = 'P') OR (FLG_TIPO = 'S') OR (FLG_TIPO = 'O') OR (FLG_TIPO = 'B')", "Tipo de Cadastro Inválido!"},
        {Classe<TCadmedico>(), "FLG_ATIVO", "Ativo", "", false, 1, "(FLG_ATIVO = 'T') OR (FLG_ATIVO = 'F')",
         "Tipo Inválido!"},
        {Classe<TCadmedico>(), "UFCR", "Nº Conselho", "", false, 2},
        {Classe<TCadmedico>(), "CD_MEDICO", "Código", "", true, 7},
        {Classe<TInternacao>(), "APRESENTACAO", "APRESENTACAO", "!99/9999;1;_", false, 7},
        {Classe<TInternacao>(), "HR_SAIDA", "HR_SAIDA", "!99:99;1;_", false, 100},
        {Classe<TInternacao>(), "CD_INTERNACAO", "CD_INTERNACAO", "", true, 100},
        {Classe<TDesfor>(), "CEP", "CEP", "99999\\-999;1;_", false, 9},
        {Classe<TDesfor>(), "CONTATO_FONE", "Telefone Contato", kFone3, false, 15},
        {Classe<TConvenios>(), "CNPJ", "CNPJ", "!99.999.999/9999-99;1;_", false, 18},
        {Classe<TChamadas>(), "HR_CHAMADA", "HR_CHAMADA", "!99:99;1;_", true, 100},
        {Classe<TChamadas>(), "NFICHA", "Texto", "", false, 100},
        {Classe<TEncaminhamento_pdf>(), "DATA", "DATA", "!99/99/9999;1;_", true, 100},
        {Classe<TCadest>(), "FLG_ATIVO", "Ativo(S/N)", "", false, 100},
        {Classe<TFatura_bpa_tu>(), "DTNASCTO", "DTNASCTO", "!99/99/9999;1;_", false, 100},
        {Classe<TDomicilio>(), "ESUS_HR_ENVIO", "ESUS_HR_ENVIO", "!99:99;1;_", false, 100},
        {Classe<TTelefones_uteis>(), "VLR_COTA_MENSAL", "Valor Cota Mensal", "", false, 100},
    };
    // Each row gets a dataset of its own, so nothing set for one class can leak into the
    // expectations of the next.
    for (const auto& c : casos) {
        // The rows all fail on the same lines below, so the trace adds the column name to tell
        // them apart.
        SCOPED_TRACE(c.campo);
        auto cds = Campos({c.campo, "OUTRO"});
        auto& f = cds->FieldByName(c.campo);
        // A default expression is planted before the setup runs. The empty one expected afterwards
        // then proves that the class clears it, which a field without a default could not show.
        f.SetDefaultExpression("'X'");
        c.cls.SetFieldsProperties(*cds);
        EXPECT_EQ(f.DisplayLabel(), c.titulo);
        EXPECT_EQ(f.EditMask(), c.mascara);
        EXPECT_EQ(f.Required(), c.obrigatorio);
        EXPECT_EQ(f.Size(), c.tamanho);
        EXPECT_EQ(f.CustomConstraint(), c.restricao);
        EXPECT_EQ(f.ConstraintErrorMessage(), c.mensagem);
        EXPECT_EQ(f.DefaultExpression(), "");
        // A field the class does not list keeps what it had.
        EXPECT_EQ(cds->FieldByName("OUTRO").DisplayLabel(), "OUTRO");
        EXPECT_EQ(cds->FieldByName("OUTRO").Size(), 100);
    }
}

// The second argument finds the field in the dataset and the third picks the column whose
// properties it takes. PACIENTE therefore ends with the caption and the size of 70 that belong to
// NOME, as a joined or renamed column needs.
TEST(PropriedadesSaude, ALookupNameGivesAnAliasTheColumnsProperties) {
    auto cds = Campos({"PACIENTE"});
    Classe<TCadsocial>().SetFieldProperty(*cds, "PACIENTE", "NOME");
    EXPECT_EQ(cds->FieldByName("PACIENTE").DisplayLabel(), "Nome");
    EXPECT_EQ(cds->FieldByName("PACIENTE").Size(), 70);
    // An unknown lookup name changes nothing.
    Classe<TCadsocial>().SetFieldProperty(*cds, "PACIENTE", "nome");
    EXPECT_EQ(cds->FieldByName("PACIENTE").DisplayLabel(), "Nome");
}

// The flag is raised before the setup, so finding it still true means the class left it alone.
// CAMPO, set up by the same call, does become required and gets its size of 30.
TEST(PropriedadesSaude, LayoutTabOrderKeepsItsRequiredFlag) {
    auto cds = Campos({"TAB_ORDER", "CAMPO"});
    cds->FieldByName("TAB_ORDER").SetRequired(true);
    Classe<TDesenho_campo_customizado>().SetFieldsProperties(*cds);
    EXPECT_TRUE(cds->FieldByName("TAB_ORDER").Required());
    EXPECT_TRUE(cds->FieldByName("CAMPO").Required());
    EXPECT_EQ(cds->FieldByName("CAMPO").Size(), 30);
}

// The fields are named in mixed case on purpose: foto1 and Center2 must still be recognised and
// receive the class's captions. NMATRICULA shows that the required flag is set while the size
// stays at 100.
TEST(PropriedadesSaude, PhotosCompareUpperCasedNamesAndHaveNoSingleFieldSetup) {
    auto cds = Campos({"foto1", "Center2", "NMATRICULA"});
    Classe<TFotos>().SetFieldsProperties(*cds);
    EXPECT_EQ(cds->FieldByName("foto1").DisplayLabel(), "Foto1");
    EXPECT_EQ(cds->FieldByName("Center2").DisplayLabel(), "Centralizar2");
    EXPECT_TRUE(cds->FieldByName("NMATRICULA").Required());
    EXPECT_EQ(cds->FieldByName("NMATRICULA").Size(), 100);  // no sizes
    EXPECT_THROW(Classe<TFotos>().SetFieldProperty(*cds, "FOTO1", "FOTO1"), AbstractError);
    EXPECT_THROW(Classe<TFotos>().Get_SQLRel(TipoBanco, {}), AbstractError);
}

TEST(PropriedadesSaude, EmptyDatasetAndMissingDescriptionColumn) {
    ClientDataSet vazio("cdsVazio");
    // With no fields at all, the columns the class lists must be passed over without an error.
    EXPECT_NO_THROW(Classe<TInternacao>().SetFieldsProperties(vazio));

    // The flags name a joined column the dataset lacks: the error reaches the
    // caller and the flags set before it stay.
    auto cds = Campos({"CD_MEDICAMENTO", "DISC1", "UNIDADE"});
    EXPECT_THROW(Classe<TCadest_outros>().SetProviderFlags(*cds), std::exception);
    EXPECT_EQ(cds->FieldByName("CD_MEDICAMENTO").ProviderFlags(),
              fw::data::pfInUpdate | fw::data::pfInWhere | fw::data::pfInKey);
    // UNIDADE is neither written nor used to find the row. DISC1 is written but takes no part in
    // finding it, while CD_MEDICAMENTO does both and is the key.
    EXPECT_EQ(cds->FieldByName("UNIDADE").ProviderFlags(), fw::data::pfNone);
    EXPECT_EQ(cds->FieldByName("DISC1").ProviderFlags(), fw::data::pfInUpdate);
}

// Get_SQL picks a statement by its number. The texts are compared to the last blank because they
// are joined from pieces, and a blank lost at a seam would run two words together.
TEST(PropriedadesSaude, SharedTextsAndSeams) {
    const auto& cad = Classe<TCadsocial>();
    const std::string zero = cad.Get_SQL("FB", 0);
    // Number 2 is number 0 with a condition behind it. The tail starts with a blank and the next
    // check finds two before WHERE, so the shared text ends with one of its own.
    EXPECT_EQ(cad.Get_SQL("FB", 2), zero + " WHERE P.NMATRICULA = :NMATRICULA");
    EXPECT_NE(cad.Get_SQL("FB", 2).find("  WHERE P.NMATRICULA"), std::string::npos);
    EXPECT_NE(cad.Get_SQL("FB", 9), zero);  // the short list
    EXPECT_EQ(Classe<TConvenios>().Get_SQL("FB", 9), "SELECT CD_CONVENIO, NOME, ABRV_CONVENIO FROM CONVENIOS ");
    EXPECT_EQ(Classe<TFatura_bpa_tu>().Get_SQL("", 0), "SELECT * FROM FATURA_BPA_TU");
    // For this number the database named in the first argument makes no difference to the text.
    EXPECT_EQ(Classe<TPlanos>().Get_SQL("MSSQL", 3), Classe<TPlanos>().Get_SQL("FB", 3));
    EXPECT_EQ(Classe<TNacionalidade>().Get_SQL("FB", 0), Classe<TNacionalidade>().Get_SQL("FB", 9));
    EXPECT_EQ(Classe<TCadproced>().Get_SQL("FB", 7), Classe<TCadproced>().Get_SQL("FB", 13));
    // A number can yield an empty text instead of an error, so a caller has to be ready for one.
    // The loop over TDesfor further down checks the same for five numbers.
    EXPECT_EQ(Classe<TCadproced>().Get_SQL("FB", 4), "");
    EXPECT_EQ(Classe<TInternacao>().Get_SQL("FB", 24), Classe<TInternacao>().Get_SQL("FB", 27));
    EXPECT_EQ(Classe<TUnidade_prof_espec>().Get_SQL("FB", 11), Classe<TUnidade_prof_espec>().Get_SQL("FB", 13));
    EXPECT_EQ(Classe<TCampo_customizado>().Get_SQL("FB", 10), Classe<TCampo_customizado>().Get_SQL("FB", 13));
    EXPECT_EQ(Classe<TQuestionario>().Get_SQL("FB", 8), Classe<TQuestionario>().Get_SQL("FB", 12));
    for (int n : {6, 7, 8, 10, 11}) EXPECT_EQ(Classe<TDesfor>().Get_SQL("FB", n), "") << n;
    // Number 5 is number 9 plus three conditions, so an edit to the text of 9 must keep an ending
    // to which AND can be added.
    EXPECT_EQ(Classe<TInternacao>().Get_SQL("FB", 5),
              Classe<TInternacao>().Get_SQL("FB", 9) +
                  " AND (I.DT_SAIDA IS NOT NULL) AND (I.FLG_ENCERRADA IS NULL OR I.FLG_ENCERRADA = 'N') AND "
                  "(I.FLG_REAPRESENTACAO = 'N') ");
    EXPECT_EQ(Classe<TCadest>().Get_SQL("FB", 22),
              "SELECT * FROM CADEST_NFE WHERE CNPJ = :CNPJ AND CADPRO_FOR = :CADPRO_FOR AND ");
    // The condition matches only rows without a code, so the statement brings the table's columns
    // but none of its numbered calls. A dataset opened this way is ready for new rows.
    EXPECT_EQ(Classe<TChamadas>().Get_SQL("FB", 1), "SELECT * FROM CHAMADAS WHERE CD_CHAMADA IS NULL");
    EXPECT_EQ(Classe<TCaduni_psf>().Get_SQL("FB", 2),
              "SELECT UP.*, U.NOMEFANTASIA, U.CNES FROM CADUNI_PSF UP LEFT JOIN CADUNI U ON U.CD_UNIDADE = "
              "UP.CD_UNIDADE  WHERE UP.CD_UNIDADE = :CD_UNIDADE");
}

}  // namespace
}  // namespace tolv
