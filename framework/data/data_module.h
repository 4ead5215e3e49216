#pragma once
// A data module: a named owner of client datasets and providers, found by
// name. A client dataset of the module finds its provider among the
// module's providers by name (names compare without regard to case).

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/data/client_dataset.h"
#include "framework/data/dataset_provider.h"

namespace fw::data {

class DataModule {
public:
    explicit DataModule(std::string name) : m_name(std::move(name)) {}
    virtual ~DataModule() = default;
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;

    const std::string& Name() const { return m_name; }

    //! A client dataset owned by the module; it resolves provider names here.
    template <class T = ClientDataSet>
    T* AddDataSet(std::string name) {
        auto ds = std::make_unique<T>(std::move(name));
        T* raw = ds.get();
        raw->ProviderResolver = [this](const std::string& provider) -> DataProvider* { return FindProvider(provider); };
        m_datasets.push_back(std::move(ds));
        return raw;
    }

    //! A provider owned by the module.
    template <class P = DataSetProvider, class... Args>
    P* AddProvider(Args&&... args) {
        auto p = std::make_unique<P>(std::forward<Args>(args)...);
        P* raw = p.get();
        m_providers.push_back(std::move(p));
        return raw;
    }

    //! nullptr when the module has no provider of that name.
    DataSetProvider* FindProvider(std::string_view name) const;
    ClientDataSet* FindDataSet(std::string_view name) const;

    const std::vector<std::unique_ptr<ClientDataSet>>& DataSets() const { return m_datasets; }
    const std::vector<std::unique_ptr<DataSetProvider>>& Providers() const { return m_providers; }

private:
    std::string m_name;                                       //!< component name ("dm", "dmTolv")
    std::vector<std::unique_ptr<ClientDataSet>> m_datasets;   //!< owned client datasets
    std::vector<std::unique_ptr<DataSetProvider>> m_providers;  //!< owned providers
};

}  // namespace fw::data
