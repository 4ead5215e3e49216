#pragma once
// How a data-bound control follows one field of a dataset through a
// DataSource: it hears every cursor, state and field change, and writes
// what the user typed into the field (putting the dataset in edit state).

#include <functional>
#include <string>

#include "framework/data/data_source.h"

namespace fw::web {

class FieldLink {
public:
    //! `changed` runs whenever what the control shows may have changed.
    explicit FieldLink(std::function<void()> changed) : m_changed(std::move(changed)) {}

    fw::data::DataSource* DataSource() const { return m_source; }
    void SetDataSource(fw::data::DataSource* source);
    const std::string& FieldName() const { return m_field_name; }
    void SetFieldName(std::string name);

    fw::data::ClientDataSet* DataSet() const { return m_source ? m_source->DataSet() : nullptr; }
    //! The field, when the dataset is open and has it.
    fw::data::Field* Field() const;
    //! The field can take a value now, or after Edit.
    bool CanModify() const;
    //! Puts the dataset in edit state when browsing; false when it cannot be modified.
    bool Edit();
    //! True while the control writes to its own field (no echo).
    bool Writing() const { return m_writing; }
    //! Writes through `fn` with echoes suppressed.
    void Write(const std::function<void(fw::data::Field&)>& fn);

private:
    std::function<void()> m_changed;
    fw::data::DataSource* m_source = nullptr;
    std::string m_field_name;
    fw::data::Connection m_connection;  //!< ends with this link
    bool m_writing = false;
};

}  // namespace fw::web
