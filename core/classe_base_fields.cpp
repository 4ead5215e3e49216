// The field side of the table-class contract: display tables, provider
// flags and the field-building helpers.

#include <cctype>

#include "core/classe_base.h"
#include "framework/data/client_dataset.h"
#include "framework/util/text.h"

namespace tolv {

using fw::data::ClientDataSet;
using fw::data::Field;
using fw::data::FieldType;

// Needs the fields to exist already, since each definition's name is looked up as a field; run
// AddFields first. Definitions without an entry in the display table are left as they are.
void TClasseTabela::SetFieldsProperties(ClientDataSet& CDS) const {
    if (m_info.exibicao.empty()) throw AbstractError();
    const size_t count = CDS.FieldDefs().size();
    for (size_t i = 0; i < count; ++i) {
        // Table entries are upper-case and compared exactly, so the name is upper-cased before the
        // search.
        const std::string name = fw::util::AsciiUpper(CDS.FieldDefs()[i].name);
        SetFieldProperty(CDS, name, name);  // the class's own override
    }
}

// The two names may differ, so a field can borrow the display entry of another column. The first
// matching entry wins.
void TClasseTabela::SetFieldProperty(ClientDataSet& CDS, std::string_view strFieldName,
                                     std::string_view strLookupField) const {
    if (m_info.exibicao.empty()) throw AbstractError();
    for (const auto& e : m_info.exibicao) {
        if (e.coluna != strLookupField) continue;
        AplicaExibicao(CDS, strFieldName, e);
        return;
    }
}

void TClasseTabela::AplicaExibicao(ClientDataSet& CDS, std::string_view nome, const ColunaExibicao& e) {
    Field& f = CDS.FieldByName(nome);
    f.SetDisplayLabel(std::string(e.titulo.empty() ? e.coluna : e.titulo));
    f.SetEditMask(std::string(e.mascara));
    f.SetCustomConstraint(std::string(e.restricao));
    f.SetConstraintErrorMessage(std::string(e.msg_restricao));
    // The entry's flag is written even when it is false, which makes a required field optional
    // unless mantem_obrigatorio is set.
    if (!e.mantem_obrigatorio) f.SetRequired(e.obrigatorio);
    if (e.tamanho > 0) f.SetSize(e.tamanho);
    f.SetDefaultExpression({});
}

// The order matters, because each step replaces the flags set before it: all fields first, then
// keys, then descriptions. A column listed both as key and as description would end with no flags
// and would no longer locate the row.
void TClasseTabela::SetProviderFlags(ClientDataSet& sqlDS) const {
    if (!m_info.tem_flags) throw AbstractError();
    const int count = sqlDS.FieldCount();
    for (int i = 0; i < count; ++i) sqlDS.Fields(i).SetProviderFlags(fw::data::pfInUpdate);
    for (auto k : m_info.chaves)
        sqlDS.FieldByName(k).SetProviderFlags(fw::data::pfInUpdate | fw::data::pfInWhere | fw::data::pfInKey);
    for (auto d : m_info.descricoes) sqlDS.FieldByName(d).SetProviderFlags(fw::data::pfNone);
}

void TClasse_Base::AddFields(ClientDataSet& CDS) {
    CDS.UpdateFieldDefs();
    const size_t count = CDS.FieldDefs().size();
    for (size_t i = 0; i < count; ++i) {
        const auto& def = CDS.FieldDefs()[i];
        // Skipping names that already have a field makes repeated calls harmless and keeps
        // calculated fields added earlier.
        if (!CDS.FindField(def.name)) CDS.AddField(def);
    }
}

void TClasse_Base::AddFieldsCalculated(ClientDataSet& CDS, const std::string& FieldName, FieldType FieldType, int Size) {
    if (CDS.FindField(FieldName)) return;
    // A negative size is passed on as 0.
    Field& f = CDS.AddCalculatedField(FieldName, FieldType, Size > 0 ? Size : 0);
    f.SetDisplayLabel(FieldName);
    if (FieldType == FieldType::Float || FieldType == FieldType::Decimal) {
        f.SetPrecision(FieldType == FieldType::Float ? 15 : 18);
        f.SetDisplayFormat("#,0.00;-#,0.00");
    }
}

void TClasse_Base::AddFieldsAggregates(ClientDataSet& CDS, const std::string& FieldName, const std::string& Expressao,
                                       const std::string& Mascara, bool /*ValorMonetario*/, int Precision) {
    if (CDS.FindField(FieldName)) return;
    Field& f = CDS.AddAggregateField(FieldName, Expressao);
    f.SetDisplayLabel(FieldName);
    f.SetPrecision(Precision);
    f.SetDisplayFormat(Mascara);
    f.SetDefaultExpression("0");
}

void TClasse_Base::AddDisplayFormat(ClientDataSet& CDS, std::string_view FieldName, const std::string& Mask,
                                    bool Currency) {
    Field* f = CDS.FindField(FieldName);
    // A missing field is ignored like one of another type, so callers may name columns that a
    // given statement does not return.
    if (!f || (f->DataType() != FieldType::Float && f->DataType() != FieldType::Decimal)) return;
    f->SetDisplayFormat(Mask);
    f->SetCurrency(Currency);
}

}  // namespace tolv
