#pragma once
// Data-bound controls: each shows one field of the current record of a
// DataSource's dataset and writes what the user types back into it.
// DataChange (field to control) and UpdateData (control to field) may be
// overridden by controls of the module's own.

#include <string>
#include <vector>

#include "framework/data/value.h"
#include "framework/web/components/check_box.h"
#include "framework/web/components/combo_box.h"
#include "framework/web/components/data_link.h"
#include "framework/web/components/date_time_picker.h"
#include "framework/web/components/edit.h"
#include "framework/web/components/media.h"

namespace fw::web {

//! The data link every data-bound control carries.
class DataBound {
public:
    explicit DataBound(std::function<void()> changed) : m_link(std::move(changed)) {}
    virtual ~DataBound() = default;
    fw::data::DataSource* DataSource() const { return m_link.DataSource(); }
    void SetDataSource(fw::data::DataSource* source) { m_link.SetDataSource(source); }
    const std::string& DataField() const { return m_link.FieldName(); }
    void SetDataField(std::string name) { m_link.SetFieldName(std::move(name)); }
    fw::data::Field* Field() const { return m_link.Field(); }
    FieldLink& Link() { return m_link; }
    //! Shows the field's value.
    virtual void DataChange() = 0;
    //! Writes the shown value into the field.
    virtual void UpdateData() = 0;

protected:
    //! The field reacts to a value (a code looked up, a text reworked): the
    //! control then sends what was typed as soon as it is left, by any means.
    bool FieldReacts() const;

    FieldLink m_link;
};

class DBEdit : public Edit, public DataBound {
public:
    DBEdit() : DataBound([this] { DataChange(); }) {}
    void DataChange() override;
    void UpdateData() override;

protected:
    void ClientValueApplied(std::string_view prop) override;
    void CollectListen(std::vector<std::string>& out) const override;
};

class DBMemo : public Memo, public DataBound {
public:
    DBMemo() : DataBound([this] { DataChange(); }) {}
    void DataChange() override;
    void UpdateData() override;

protected:
    void ClientValueApplied(std::string_view prop) override;
    void CollectListen(std::vector<std::string>& out) const override;
};

class DBNumberEdit : public NumberEdit, public DataBound {
public:
    DBNumberEdit() : DataBound([this] { DataChange(); }) {}
    void DataChange() override;
    void UpdateData() override;

protected:
    void ClientValueApplied(std::string_view prop) override;
    void CollectListen(std::vector<std::string>& out) const override;
};

class DBCheckBox : public CheckBox, public DataBound {
public:
    explicit DBCheckBox(std::string caption = "") : CheckBox(std::move(caption)), DataBound([this] { DataChange(); }) {}
    //! Texts stored for a text field ("S"/"N"); Boolean fields store true/false.
    void SetValues(std::string checked, std::string unchecked);
    void DataChange() override;
    void UpdateData() override;

protected:
    void ClientValueApplied(std::string_view prop) override;

private:
    std::string m_checked = "S";
    std::string m_unchecked = "N";
};

//! A combo box whose chosen item text is the field's text.
class DBComboBox : public ComboBox, public DataBound {
public:
    DBComboBox() : DataBound([this] { DataChange(); }) {}
    void DataChange() override;
    void UpdateData() override;

protected:
    void ClientValueApplied(std::string_view prop) override;
};

//! Picks a record of a list dataset: shows its ListField, stores its KeyField.
class DBLookupComboBox : public ComboBox, public DataBound {
public:
    DBLookupComboBox();
    fw::data::DataSource* ListSource() const { return m_list.DataSource(); }
    void SetListSource(fw::data::DataSource* source) { m_list.SetDataSource(source); }
    const std::string& KeyField() const { return m_key_field; }
    void SetKeyField(std::string name);
    const std::string& ListField() const { return m_list_field; }
    void SetListField(std::string name);
    //! The key of the chosen item (null for none).
    fw::data::Value KeyValue() const;
    void DataChange() override;
    void UpdateData() override;

protected:
    void ClientValueApplied(std::string_view prop) override;

private:
    void ListChanged();

    FieldLink m_list;                       //!< the list dataset
    std::string m_key_field;
    std::string m_list_field;
    std::vector<fw::data::Value> m_keys;    //!< parallel to Items
};

class DBDateTimePicker : public DateTimePicker, public DataBound {
public:
    explicit DBDateTimePicker(DateTimeKind kind = DateTimeKind::Date)
        : DateTimePicker(kind), DataBound([this] { DataChange(); }) {}
    void DataChange() override;
    void UpdateData() override;

protected:
    void ClientValueApplied(std::string_view prop) override;
};

//! Radio buttons storing Values[i] (or the item text when there are no values).
class DBRadioGroup : public RadioGroup, public DataBound {
public:
    explicit DBRadioGroup(std::string caption = "") : RadioGroup(std::move(caption)), DataBound([this] { DataChange(); }) {}
    const std::vector<std::string>& Values() const { return m_values; }
    void SetValues(std::vector<std::string> values);
    void DataChange() override;
    void UpdateData() override;

protected:
    void ClientValueApplied(std::string_view prop) override;

private:
    std::vector<std::string> m_values;
};

//! Shows the picture held in a blob field.
class DBImage : public Image, public DataBound {
public:
    DBImage() : DataBound([this] { DataChange(); }) {}
    void DataChange() override;
    void UpdateData() override {}
};

}  // namespace fw::web
