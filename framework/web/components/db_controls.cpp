/*
 * Moves values between dataset fields and the controls bound to them. A notification from the link
 * runs DataChange, which loads the field into the control without raising its change events. In
 * the editable controls a client value reaches ClientValueApplied, which calls UpdateData; that
 * asks the link for edit state and writes inside Write, which mutes notifications and then runs
 * DataChange, so the control ends up showing what the field really holds. If edit state is
 * refused, DataChange puts the field's value back.
 */
#include "framework/web/components/db_controls.h"

#include <cctype>
#include <exception>

#include "framework/data/client_dataset.h"
#include "framework/data/field.h"

namespace fw::web {

using fw::data::Field;
using fw::data::FieldType;

namespace {
// Compares byte by byte without regard to case, so "s" equals "S". The unsigned char casts are
// needed because tolower is undefined for negative char values.
bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}
}  // namespace

// True when the bound field has a handler that may act on a new value; CollectListen uses it to
// ask for "change" even if the control has no OnChange handler.
bool DataBound::FieldReacts() const {
    const fw::data::Field* f = m_link.Field();
    return f && (f->OnChange || f->OnValidate || f->OnSetText);
}

namespace {
//! A whole number typed in a form of its own ("01" for 1) while the field
//! holds that number: the box keeps showing it as typed, as the browser does.
bool NumeroComoDigitado(const fw::data::Field& f, const std::string& texto) {
    const FieldType t = f.DataType();
    if (t != FieldType::SmallInt && t != FieldType::Integer && t != FieldType::LargeInt) return false;
    // A field with OnGetText supplies its own display text, so the typed form must give way to it.
    if (texto.empty() || f.IsNull() || f.OnGetText) return false;
    try {
        // Compares values, not texts: "01" converts to 1 and equals a field holding 1. Text that
        // does not convert throws, which counts as not equal.
        return f.Convert(fw::data::Value(texto)) == f.Value();
    } catch (const std::exception&) {
        return false;
    }
}
}  // namespace

void DBEdit::DataChange() {
    RefreshListen();  // the field may have come with a new dataset
    fw::data::Field* f = this->Field();
    // Fire::No keeps a reload from looking like a user's change. The typed form stays only while
    // it still means the field's number.
    if (!f || !NumeroComoDigitado(*f, Text())) SetText(f ? f->Text() : std::string(), Fire::No);
    // The field's mask, and below its size, only fill in what is unset, so a value set on the
    // control wins.
    if (f && EditMask().empty() && !f->EditMask().empty()) SetEditMask(f->EditMask());
    if (f && MaxLength() == 0 && fw::data::IsTextType(f->DataType()) && f->Size() > 0) SetMaxLength(f->Size());
}

void DBEdit::UpdateData() {
    // Leaving early on an unchanged value keeps the dataset out of edit state when nothing was
    // really edited.
    if (!this->Field() || this->Field()->Text() == Text() || NumeroComoDigitado(*this->Field(), Text())) return;
    if (!m_link.Edit()) return DataChange();
    // Edit and Write both mute the link, so Text() still holds what was typed when the lambda
    // reads it. Afterwards DataChange runs and shows the field's own text.
    m_link.Write([&](fw::data::Field& f) { f.SetText(Text()); });
}

void DBEdit::ClientValueApplied(std::string_view prop) {
    if (prop == "Text") UpdateData();
}

void DBEdit::CollectListen(std::vector<std::string>& out) const {
    Edit::CollectListen(out);
    // Adds "change" only for a field that reacts, and not when a handler is connected, leaving
    // that case to the base class.
    if (FieldReacts() && !OnChange.Connected()) out.push_back("change");
}

void DBMemo::DataChange() {
    RefreshListen();
    fw::data::Field* f = this->Field();
    SetText(f ? f->AsString() : std::string(), Fire::No);
}

void DBMemo::UpdateData() {
    // Compares and writes through AsString, the same form DataChange loads, where DBEdit uses the
    // field's Text.
    if (!this->Field() || this->Field()->AsString() == Text()) return;
    if (!m_link.Edit()) return DataChange();
    m_link.Write([&](fw::data::Field& f) { f.SetAsString(Text()); });
}

void DBMemo::ClientValueApplied(std::string_view prop) {
    if (prop == "Text") UpdateData();
}

void DBMemo::CollectListen(std::vector<std::string>& out) const {
    Memo::CollectListen(out);
    if (FieldReacts() && !OnChange.Connected()) out.push_back("change");
}

void DBNumberEdit::DataChange() {
    RefreshListen();
    fw::data::Field* f = this->Field();
    // Null is shown as blank rather than 0, and UpdateData turns blank back into null, so the two
    // stay distinct.
    if (!f || f->IsNull())
        SetBlank(true, Fire::No);
    else
        SetValue(f->AsFloat(), Fire::No);
    if (f && f->Scale() > 0) SetDecimals(f->Scale());
}

void DBNumberEdit::UpdateData() {
    if (!this->Field()) return;
    if (!m_link.Edit()) return DataChange();
    m_link.Write([&](fw::data::Field& f) {
        if (Blank())
            f.Clear();
        else
            f.SetAsFloat(Value());
    });
}

void DBNumberEdit::ClientValueApplied(std::string_view prop) {
    // Either property may signal the edit, since UpdateData reads both Blank() and Value().
    if (prop == "Value" || prop == "Blank") UpdateData();
}

void DBNumberEdit::CollectListen(std::vector<std::string>& out) const {
    NumberEdit::CollectListen(out);
    if (FieldReacts() && !OnChange.Connected()) out.push_back("change");
}

void DBCheckBox::SetValues(std::string checked, std::string unchecked) {
    m_checked = std::move(checked);
    m_unchecked = std::move(unchecked);
    // The same field value may now mean the other state, so the tick is worked out again.
    DataChange();
}

void DBCheckBox::DataChange() {
    fw::data::Field* f = this->Field();
    bool on = false;
    // For a non-Boolean field only the checked text ticks the box, in either case; null and any
    // other text leave it clear.
    if (f && !f->IsNull()) on = f->DataType() == FieldType::Boolean ? f->AsBoolean() : SameText(f->AsString(), m_checked);
    SetChecked(on, Fire::No);
}

void DBCheckBox::UpdateData() {
    if (!this->Field()) return;
    if (!m_link.Edit()) return DataChange();
    // Clearing the box stores the unchecked value, not null, so a null field becomes "N" with the
    // default texts.
    m_link.Write([&](fw::data::Field& f) {
        if (f.DataType() == FieldType::Boolean)
            f.SetAsBoolean(Checked());
        else
            f.SetAsString(Checked() ? m_checked : m_unchecked);
    });
}

void DBCheckBox::ClientValueApplied(std::string_view prop) {
    if (prop == "Checked") UpdateData();
}

void DBComboBox::DataChange() {
    fw::data::Field* f = this->Field();
    // SetText also selects the matching item. In the DropDownList style, a field text that is not
    // among the items shows as empty.
    SetText(f ? f->Text() : std::string(), Fire::No);
}

void DBComboBox::UpdateData() {
    if (!this->Field() || this->Field()->Text() == Text() || NumeroComoDigitado(*this->Field(), Text())) return;
    if (!m_link.Edit()) return DataChange();
    m_link.Write([&](fw::data::Field& f) { f.SetText(Text()); });
}

void DBComboBox::ClientValueApplied(std::string_view prop) {
    // Items and typed text come together; write once, on the text.
    if (prop == "Text") UpdateData();
}

// Two links are kept: the inherited one follows the stored field, m_list the dataset of choices.
// Both callbacks use members not yet built at this point, which works because FieldLink's
// constructor only stores them.
DBLookupComboBox::DBLookupComboBox() : DataBound([this] { DataChange(); }), m_list([this] { ListChanged(); }) {
    SetStyle(ComboStyle::DropDownList);
}

void DBLookupComboBox::SetKeyField(std::string name) {
    m_key_field = std::move(name);
    ListChanged();
}

void DBLookupComboBox::SetListField(std::string name) {
    m_list_field = std::move(name);
    ListChanged();
}

// Rebuilds items and keys together so that position i means the same record in both. m_list has no
// field name, so a change to any field of the list dataset brings a full pass over its records.
void DBLookupComboBox::ListChanged() {
    std::vector<std::string> items;
    m_keys.clear();
    auto* ds = m_list.DataSet();
    if (ds && ds->Active() && !m_key_field.empty() && !m_list_field.empty()) {
        auto* key = ds->FindField(m_key_field);
        auto* text = ds->FindField(m_list_field);
        if (key && text) {
            const int n = ds->RecordCount();
            // Records count from 1 but the vectors from 0: record 3 lands at index 2.
            for (int r = 1; r <= n; ++r) {
                m_keys.push_back(ds->ValueAt(r, key->Index()));
                items.push_back(ds->ValueAt(r, text->Index()).AsString());
            }
        }
    }
    // Items go in before DataChange, because SetItemIndex checks the index against them and would
    // turn a valid one into -1.
    SetItems(std::move(items));
    DataChange();
}

fw::data::Value DBLookupComboBox::KeyValue() const {
    const int i = ItemIndex();
    // With nothing selected this is a null value, which UpdateData then stores in the field.
    return i >= 0 && i < int(m_keys.size()) ? m_keys[size_t(i)] : fw::data::Value();
}

void DBLookupComboBox::DataChange() {
    fw::data::Field* f = this->Field();
    int index = -1;
    // A null field selects nothing. The scan does not stop at a match, so the last of equal keys
    // is chosen.
    if (f && !f->IsNull())
        for (size_t i = 0; i < m_keys.size(); ++i)
            if (m_keys[i].Compare(f->GetValue()) == 0) index = int(i);
    SetItemIndex(index, Fire::No);
}

void DBLookupComboBox::UpdateData() {
    if (!this->Field()) return;
    if (!m_link.Edit()) return DataChange();
    m_link.Write([&](fw::data::Field& f) { f.SetValue(KeyValue()); });
}

void DBLookupComboBox::ClientValueApplied(std::string_view prop) {
    // The index alone identifies the key; two list records may share the same text.
    if (prop == "ItemIndex") UpdateData();
}

void DBDateTimePicker::DataChange() {
    fw::data::Field* f = this->Field();
    std::string text;
    if (f && !f->IsNull()) {
        text = f->AsString();
        // A field text "05/03/2024 14:30:00" is cut to "05/03/2024" for a Date picker and to
        // "14:30:00" for a Time picker. The slash test leaves text without a leading date alone,
        // and the size test keeps substr(11) in range.
        if (DateKind() == DateTimeKind::Date && text.size() > 10) text.resize(10);
        if (DateKind() == DateTimeKind::Time && text.size() > 10 && text[2] == '/') text = text.substr(11);
    }
    SetText(text, Fire::No);
}

void DBDateTimePicker::UpdateData() {
    if (!this->Field()) return;
    if (!m_link.Edit()) return DataChange();
    m_link.Write([&](fw::data::Field& f) {
        // Empty text means no date, so the field is set to null instead of being given an empty
        // string to convert.
        if (Text().empty())
            f.Clear();
        else
            f.SetAsString(Text());
    });
}

void DBDateTimePicker::ClientValueApplied(std::string_view prop) {
    if (prop == "Text") UpdateData();
}

void DBRadioGroup::SetValues(std::vector<std::string> values) {
    m_values = std::move(values);
    DataChange();
}

void DBRadioGroup::DataChange() {
    fw::data::Field* f = this->Field();
    int index = -1;
    if (f && !f->IsNull()) {
        const std::string text = f->AsString();
        // Without Values the item texts serve as keys; UpdateData must make the same choice for a
        // stored key to be found again.
        const auto& keys = m_values.empty() ? Items() : m_values;
        for (size_t i = 0; i < keys.size(); ++i)
            if (SameText(keys[i], text)) index = int(i);
    }
    SetItemIndex(index, Fire::No);
}

void DBRadioGroup::UpdateData() {
    if (!this->Field()) return;
    if (!m_link.Edit()) return DataChange();
    const int i = ItemIndex();
    const auto& keys = m_values.empty() ? Items() : m_values;
    m_link.Write([&](fw::data::Field& f) {
        // Values may be shorter than Items: with three items and two values, choosing index 2
        // clears the field.
        if (i < 0 || i >= int(keys.size()))
            f.Clear();
        else
            f.SetAsString(keys[size_t(i)]);
    });
}

void DBRadioGroup::ClientValueApplied(std::string_view prop) {
    if (prop == "ItemIndex") UpdateData();
}

void DBImage::DataChange() {
    fw::data::Field* f = this->Field();
    // No field or a null one sets an empty URL and returns before AsBytes is called. Data flows
    // one way here, as this class's UpdateData does nothing.
    if (!f || f->IsNull()) return SetUrl("");
    SetPicture(f->AsBytes());
}

}  // namespace fw::web
