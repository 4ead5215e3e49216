// The constraints the table classes declare are checked when a record is
// posted: a value outside the set is refused with the class's message and
// the record stays in edit; a value inside it, or none, goes through.

#include <gtest/gtest.h>

#include "framework/data/client_dataset.h"
#include "framework/data/constraint.h"
#include "healthtables/classes_profissional.h"

namespace tolv {
namespace {

using fw::data::ClientDataSet;
using fw::data::ConstraintError;
using fw::data::DataSetState;
using fw::data::FieldDef;
using fw::data::FieldType;
using fw::data::Value;

//! An open, empty dataset of text fields prepared by `cls`.
std::unique_ptr<ClientDataSet> Preparado(const TClasse_Base& cls, std::initializer_list<const char*> nomes) {
    // The defs and fields are in place before the class sets its properties on them, and
    // CreateDataSet comes last, so the dataset opens empty with the constraints already attached.
    auto cds = std::make_unique<ClientDataSet>("cdsTeste");
    for (const char* n : nomes) {
        FieldDef d;
        d.name = n;
        d.type = FieldType::String;
        d.size = 10;
        cds->AddFieldDef(d);
        cds->AddField(d);
    }
    cls.SetFieldsProperties(*cds);
    cds->CreateDataSet();
    return cds;
}

// One table drives both outcomes: an empty message means the post must go through, any other text
// is the exact wording the refusal must carry. The last part repeats the check on a record already
// stored.
TEST(RestricoesDasClasses, APostOutsideTheDeclaredSetIsRefusedWithTheClassMessage) {
    struct Caso {
        const TClasse_Base& cls;
        const char* campo;
        Value valor;
        const char* mensagem;  //!< empty: the post goes through
    };
    const Caso casos[] = {
        {Classe<TCadmedico>(), "FLG_TIPO", Value("X"), "Tipo de Cadastro Inválido!"},
        {Classe<TCadmedico>(), "FLG_TIPO", Value("p"), "Tipo de Cadastro Inválido!"},
        {Classe<TCadmedico>(), "FLG_TIPO", Value("B"), ""},
        {Classe<TCadmedico>(), "FLG_TIPO", Value("P"), ""},
        {Classe<TCadmedico>(), "FLG_TIPO", Value(), ""},  // no value: the required flag's business
        {Classe<TCadmedico>(), "FLG_ATIVO", Value("Z"), "Tipo Inválido!"},
        {Classe<TCadmedico>(), "FLG_ATIVO", Value("T"), ""},
        {Classe<TCadmedico>(), "FLG_ATIVO", Value("F"), ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " = " + c.valor.AsString());
        // A new dataset per case, because a refused post leaves its record in Insert and that
        // would spill over into the next case.
        auto cds = Preparado(c.cls, {"CD_MEDICO", "FLG_TIPO", "FLG_ATIVO"});
        cds->Insert();
        cds->FieldByName("CD_MEDICO").SetValue(Value("1"));
        cds->FieldByName(c.campo).SetValue(c.valor);
        if (*c.mensagem) {
            // The exception is caught by hand so its text can be compared; the ADD_FAILURE after
            // Post catches a post that wrongly succeeds.
            try {
                cds->Post();
                ADD_FAILURE() << "posted";
            } catch (const ConstraintError& e) {
                EXPECT_STREQ(e.what(), c.mensagem);
            }
            // The refused record is still being inserted, so it keeps its values and does not yet
            // count as a record.
            EXPECT_EQ(cds->State(), DataSetState::Insert);
            EXPECT_EQ(cds->RecordCount(), 0);
        } else {
            cds->Post();
            EXPECT_EQ(cds->RecordCount(), 1);
        }
    }
    // An edit is checked as an insert is.
    auto cds = Preparado(Classe<TCadmedico>(), {"CD_MEDICO", "FLG_TIPO", "FLG_ATIVO"});
    cds->Insert();
    cds->FieldByName("CD_MEDICO").SetValue(Value("2"));
    cds->FieldByName("FLG_TIPO").SetValue(Value("S"));
    cds->Post();
    cds->Edit();
    cds->FieldByName("FLG_TIPO").SetValue(Value("Q"));
    EXPECT_THROW(cds->Post(), ConstraintError);
    EXPECT_EQ(cds->State(), DataSetState::Edit);
}

TEST(RestricoesDasClasses, ConditionsFollowSqlLogic) {
    // Knows its columns by upper-case name only. So "a = 'y'" can be false only if the evaluator
    // raises a to A: a lower-case lookup would give a null, the comparison would be unknown, and
    // the condition would pass.
    const auto campo = [](std::string_view nome) -> Value {
        if (nome == "A") return Value("x");
        if (nome == "N") return Value(int64_t{5});
        return Value();
    };
    struct Caso {
        const char* condicao;
        bool aceita;
    };
    // Three-valued logic: a condition refuses only when it is false. In "NOT (NULO = 'x') OR N =
    // 6" the NOT of unknown stays unknown, N = 6 is false for 5, and unknown OR false is unknown,
    // so the value is accepted.
    const Caso casos[] = {
        {"", true},
        {"A = 'x'", true},
        {"a = 'y'", false},
        {"(A = 'y') OR (A = 'x')", true},
        {"A = 'x' AND N > 7", false},
        {"NOT (N < 3) and n <= 5", true},
        {"N <> 5", false},
        {"NULO = 'x'", true},  // unknown is not false
        {"NULO IS NULL AND A IS NOT NULL", true},
        {"NOT (NULO = 'x') OR N = 6", true},
        {"A = 'it''s'", false},
    };
    for (const Caso& c : casos) EXPECT_EQ(fw::data::SatisfiesConstraint(c.condicao, campo), c.aceita) << c.condicao;
    // A condition that cannot be parsed throws instead of counting as accepted: a missing operand,
    // an unclosed parenthesis, a missing operator and a leftover word after a complete condition.
    for (const char* ilegivel : {"A =", "(A = 'x'", "A 'x'", "A = 'x' B"})
        EXPECT_THROW(fw::data::SatisfiesConstraint(ilegivel, campo), std::invalid_argument) << ilegivel;
}

}  // namespace
}  // namespace tolv
