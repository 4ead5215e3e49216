/*
 * Finds a module's datasets and providers by scanning its lists in order, and returns a pointer
 * the module still owns.
 */
#include "framework/data/data_module.h"

#include <cctype>

namespace fw::data {
namespace {

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace

DataSetProvider* DataModule::FindProvider(std::string_view name) const {
    // Of two providers whose names differ only in letter case, the one added first is found.
    for (const auto& p : m_providers)
        if (SameName(p->Name(), name)) return p.get();
    return nullptr;
}

ClientDataSet* DataModule::FindDataSet(std::string_view name) const {
    for (const auto& d : m_datasets)
        if (SameName(d->Name(), name)) return d.get();
    return nullptr;
}

}  // namespace fw::data
