#pragma once
// What the report engine needs of a data source: a forward cursor and field
// values by name. Screens hand their datasets in through adapters, so the
// engine knows nothing of dataset classes. Pipelines are found by their user
// name ("Lista", "CabMunicipio", ...).

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "framework/data/value.h"

namespace fw::report {

class Pipeline {
public:
    virtual ~Pipeline() = default;

    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() const = 0;
    //! Value of a field at the current row; null for an unknown name or at Eof.
    virtual fw::data::Value FieldValue(std::string_view name) const = 0;
    virtual std::vector<std::string> FieldNames() const = 0;
    virtual int RecordCount() const = 0;

    //! Called on every bound pipeline before a render and after it, also when
    //! it fails: a dataset adapter keeps its cursor and quiets its observers.
    virtual void BeginRender() {}
    virtual void EndRender() {}
};

//! The pipelines of one render, by user name; the report does not own them.
using PipelineMap = std::map<std::string, Pipeline*, std::less<>>;

}  // namespace fw::report
