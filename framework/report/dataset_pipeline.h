#pragma once
// A pipeline over a client dataset: what a screen binds under a user name
// ("Lista" over dm.cdsLista, "CabMunicipio" over dm.cdsCliente). A render
// leaves the dataset on the record it was on, and its data-aware observers
// hear nothing until the render is over.

#include "framework/report/pipeline.h"

namespace fw::data {
class ClientDataSet;
}

namespace fw::report {

class DataSetPipeline final : public Pipeline {
public:
    explicit DataSetPipeline(fw::data::ClientDataSet& dataset) : m_dataset(dataset) {}

    fw::data::ClientDataSet& DataSet() const { return m_dataset; }

    //! A closed dataset reads as an empty one.
    void First() override;
    void Next() override;
    bool Eof() const override;
    fw::data::Value FieldValue(std::string_view name) const override;
    std::vector<std::string> FieldNames() const override;
    int RecordCount() const override;
    void BeginRender() override;
    void EndRender() override;

private:
    fw::data::ClientDataSet& m_dataset;
    uint64_t m_bookmark = 0;   //!< where the cursor was when the render began
    bool m_quieted = false;    //!< observers disabled by BeginRender
};

}  // namespace fw::report
