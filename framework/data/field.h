#pragma once
// A column of a client dataset, bound to the dataset's current record: reads
// and writes go to the record at the cursor (or to the edit buffer while the
// dataset edits or inserts).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "framework/data/field_def.h"
#include "framework/data/hook.h"
#include "framework/data/value.h"

namespace fw::data {

class ClientDataSet;

class Field {
public:
    Field(ClientDataSet& dataset, FieldDef def);
    //! Only a dataset makes the fields below.
    class Borrowed {
        friend class ClientDataSet;
        Borrowed() = default;
    };
    //! A field made at open from the dataset's own column definition, which
    //! it reads until something changes it; the dataset keeps `def` alive
    //! and in place while the field reads it.
    Field(ClientDataSet& dataset, const FieldDef& def, Borrowed);
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    // ---- Properties -------------------------------------------------------
    const std::string& Name() const { return m_def->name; }
    //! False for a field made at open from the result's columns, true for
    //! one the dataset was given before it opened.
    bool Persistent() const { return m_persistent; }
    FieldType DataType() const { return m_def->type; }
    FieldKind Kind() const { return m_def->kind; }
    //! True for fields whose value lives in the record (not calculated, not aggregate).
    bool IsDataField() const { return m_def->kind == FieldKind::Data; }
    int Size() const { return m_def->size; }
    //! Refused while the dataset is open.
    void SetSize(int size);
    int Precision() const { return m_def->precision; }
    int Scale() const { return m_def->scale; }
    void SetPrecision(int precision) { OwnDef().precision = precision; }
    const std::string& DisplayLabel() const { return m_def->display_label.empty() ? m_def->name : m_def->display_label.str(); }
    void SetDisplayLabel(std::string label) { OwnDef().display_label = std::move(label); }
    //! The name used in messages: the caption when set, else the field name.
    const std::string& DisplayName() const { return DisplayLabel(); }
    const std::string& EditMask() const { return m_def->edit_mask.str(); }
    void SetEditMask(std::string mask) { OwnDef().edit_mask = std::move(mask); }
    const std::string& DisplayFormat() const { return m_def->display_format.str(); }
    void SetDisplayFormat(std::string format) { OwnDef().display_format = std::move(format); }
    bool Required() const { return m_def->required; }
    void SetRequired(bool required) { OwnDef().required = required; }
    bool ReadOnly() const { return m_def->read_only; }
    void SetReadOnly(bool read_only) { OwnDef().read_only = read_only; }
    bool Visible() const { return m_def->visible; }
    void SetVisible(bool visible) { OwnDef().visible = visible; }
    int DisplayWidth() const { return m_def->display_width; }
    void SetDisplayWidth(int width) { OwnDef().display_width = width; }
    uint8_t ProviderFlags() const { return m_def->provider_flags; }
    void SetProviderFlags(uint8_t flags) { OwnDef().provider_flags = flags; }
    bool HasProviderFlag(fw::data::ProviderFlags flag) const { return (m_def->provider_flags & flag) != 0; }
    const std::string& OriginTable() const { return m_def->origin_table; }
    const std::string& OriginField() const { return m_def->origin_field; }
    //! Free text a screen gives the field (which grid shows it, say); never read by the data layer.
    const std::string& Origin() const { return ExtraText(&Extra::origin); }
    void SetOrigin(std::string origin) { OwnExtra().origin = std::move(origin); }
    bool Currency() const { return m_currency; }
    void SetCurrency(bool currency) { m_currency = currency; }
    const std::string& DefaultExpression() const { return ExtraText(&Extra::default_expression); }
    void SetDefaultExpression(std::string text) { SetExtraText(&Extra::default_expression, std::move(text)); }
    const std::string& CustomConstraint() const { return ExtraText(&Extra::custom_constraint); }
    void SetCustomConstraint(std::string text) { SetExtraText(&Extra::custom_constraint, std::move(text)); }
    const std::string& ConstraintErrorMessage() const { return ExtraText(&Extra::constraint_message); }
    void SetConstraintErrorMessage(std::string text) { SetExtraText(&Extra::constraint_message, std::move(text)); }
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    //! Aggregate fields: "SUM(F)", "COUNT(*)", "COUNT(F)", "MIN(F)", "MAX(F)", "AVG(F)".
    const std::string& Expression() const { return ExtraText(&Extra::expression); }
    void SetExpression(std::string expression) { SetExtraText(&Extra::expression, std::move(expression)); }
    //! Lookup fields: the dataset searched, its key fields matched with this
    //! dataset's key fields, and the field whose value is shown.
    void SetLookup(ClientDataSet* dataset, std::string key_fields, std::string lookup_key_fields, std::string result_field);

    const FieldDef& Def() const { return *m_def; }
    ClientDataSet& DataSet() const { return *m_dataset; }
    //! Position in the dataset's field list.
    int Index() const { return m_index; }

    // ---- Value of the current record --------------------------------------
    //! The value as stored; null when the dataset is closed or empty.
    const data::Value& GetValue() const;
    data::Value Value() const { return GetValue(); }
    bool IsNull() const { return GetValue().IsNull(); }
    std::string AsString() const { return GetValue().AsString(); }
    int64_t AsInteger() const { return GetValue().AsInteger(); }
    double AsFloat() const { return GetValue().AsFloat(); }
    //! At the field's own scale for decimal fields, else at `scale`.
    Decimal AsDecimal(int scale = 4) const;
    Timestamp AsDateTime() const { return GetValue().AsTimestamp(); }
    Date AsDate() const { return GetValue().AsDate(); }
    bool AsBoolean() const { return GetValue().AsBoolean(); }
    Bytes AsBytes() const { return GetValue().AsBytes(); }

    //! Stores a value converted to the field's type; texts longer than Size are cut.
    //! Needs the dataset in edit or insert state. Runs OnValidate, then OnChange.
    void SetValue(const data::Value& value);
    //! Text as typed: an empty text clears non-text fields; parsed in Brazilian format.
    void SetAsString(std::string_view text);
    void SetAsInteger(int64_t v) { SetValue(data::Value(v)); }
    void SetAsFloat(double v) { SetValue(data::Value(v)); }
    void SetAsDecimal(Decimal v) { SetValue(data::Value(v)); }
    void SetAsDateTime(Timestamp v) { SetValue(data::Value(v)); }
    void SetAsDate(Date v) { SetValue(data::Value(v)); }
    void SetAsBoolean(bool v) { SetValue(data::Value(v)); }
    void SetAsBytes(Bytes v) { SetValue(data::Value(std::move(v))); }
    void Clear() { SetValue(data::Value()); }

    //! Value before the pending change (the loaded one); the current value of a
    //! record without a pending change; null for an inserted record.
    const data::Value& OldValue() const;
    //! The value assigned by the pending change; null when not assigned.
    const data::Value& NewValue() const { return IsAssigned() ? GetValue() : kNull; }
    //! Sets the new value in any state (delta records during an update).
    void SetNewValue(const data::Value& value);
    //! True when the pending change (or the current edit) assigned this field.
    bool IsAssigned() const;

    //! Text for editing: OnGetText(display=false) when set, else AsString.
    std::string Text() const;
    //! Text for display: OnGetText(display=true) when set, else formatted by DisplayFormat.
    std::string DisplayText() const;
    //! Text typed by a user: OnSetText when set, else SetAsString.
    void SetText(std::string_view text);

    //! Converts a value to this field's type (texts cut to Size); throws ConversionError.
    data::Value Convert(const data::Value& value) const;

    // ---- Events -----------------------------------------------------------
    Hook<void(Field&)> OnChange;
    //! Runs with the new value already readable; throwing refuses it.
    Hook<void(Field&)> OnValidate;
    Hook<void(const Field&, std::string& text, bool display_text)> OnGetText;
    Hook<void(Field&, std::string_view text)> OnSetText;

private:
    friend class ClientDataSet;

    //! What only some fields have: constraints, an aggregate's expression and
    //! last value, a lookup. Kept apart so that the many plain fields of a
    //! session's datasets stay small.
    struct Extra {
        std::string default_expression;
        std::string custom_constraint;
        std::string constraint_message;
        std::string expression;                  //!< aggregate expression
        ClientDataSet* lookup_dataset = nullptr;
        std::string key_fields;                  //!< lookup: fields of this dataset
        std::string lookup_key_fields;           //!< lookup: fields of the looked-up dataset
        std::string lookup_result_field;
        data::Value aggregate;                   //!< last computed aggregate
        std::string origin;                      //!< a screen's own text
    };

    //! The definition this field may change: its own copy, made on first use.
    FieldDef& OwnDef();
    bool BorrowsDef() const { return !m_own_def; }
    Extra& OwnExtra();
    const std::string& ExtraText(std::string Extra::*text) const;
    //! An empty text on a field without extras needs none.
    void SetExtraText(std::string Extra::*text, std::string value);

    static const data::Value kNull;

    ClientDataSet* m_dataset;                //!< owner
    const FieldDef* m_def;                   //!< name, type, captions, flags: *m_own_def or the dataset's column
    std::unique_ptr<FieldDef> m_own_def;     //!< null while the dataset's column definition serves
    mutable std::unique_ptr<Extra> m_extra;  //!< null for plain fields
    int m_index = -1;                        //!< position in the field list
    int m_column = -1;                       //!< column of the record row (data fields)
    int m_calc_slot = -1;                    //!< slot in the record's calculated values
    int m_tag = 0;
    bool m_persistent = true;                //!< false for fields made at open from the defs
    bool m_currency = false;
};

//! Formats a number with a mask of '#', '0', ',' (groups) and '.' (decimal
//! point), sections "positive;negative;zero"; output in Brazilian separators.
std::string FormatNumber(double value, std::string_view mask);
//! Formats a date/time with "dd", "mm", "yyyy", "yy", "hh", "nn", "ss" and "/" ":".
std::string FormatDateTimeMask(const Timestamp& ts, std::string_view mask);

}  // namespace fw::data
