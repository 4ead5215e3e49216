#include "framework/web/components/data_link.h"

#include "framework/data/field.h"
#include "framework/data/value.h"

namespace fw::web {

using fw::data::DataEvent;
using fw::data::DataSetState;

void FieldLink::SetDataSource(fw::data::DataSource* source) {
    if (source == m_source) return;
    m_connection.Disconnect();
    m_source = source;
    if (source)
        m_connection = source->Subscribe([this](DataEvent event, fw::data::Field* field) {
            if (m_writing) return;
            // A link to one field hears that field; a link to the whole record (a grid) hears them all.
            if (event == DataEvent::FieldChanged && field && !m_field_name.empty() && Field() != field) return;
            m_changed();
        });
    m_changed();
}

void FieldLink::SetFieldName(std::string name) {
    m_field_name = std::move(name);
    m_changed();
}

fw::data::Field* FieldLink::Field() const {
    auto* ds = DataSet();
    if (!ds || !ds->Active() || m_field_name.empty()) return nullptr;
    return ds->FindField(m_field_name);
}

bool FieldLink::CanModify() const {
    auto* f = Field();
    return f && m_source->Enabled() && !DataSet()->ReadOnly() && !f->ReadOnly();
}

bool FieldLink::Edit() {
    if (!CanModify()) return false;
    auto* ds = DataSet();
    if (ds->State() == DataSetState::Browse) {
        if (ds->IsEmpty()) return false;
        // The control still shows what the user typed; no echo of the old value.
        m_writing = true;
        try {
            ds->Edit();
        } catch (...) {
            m_writing = false;
            throw;
        }
        m_writing = false;
    }
    return ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert;
}

void FieldLink::Write(const std::function<void(fw::data::Field&)>& fn) {
    auto* f = Field();
    if (!f) return;
    m_writing = true;
    try {
        fn(*f);
    } catch (const fw::data::ConversionError& e) {
        // A text that is not the field's type: the message names the field
        // by its caption (a field without one is not named by its column).
        m_writing = false;
        m_changed();
        if (f->DisplayLabel() == f->Name()) throw;
        throw fw::data::ConversionError(f->DisplayLabel() + ": " + e.what());
    } catch (...) {
        m_writing = false;
        m_changed();  // show the field's value again
        throw;
    }
    m_writing = false;
    m_changed();
}

}  // namespace fw::web
