#pragma once
// The data-aware link: web controls and report pipelines follow a dataset's
// cursor, fields and state through a DataSource. Observers subscribe and get
// a Connection; the subscription ends when the Connection is destroyed, so an
// observer that dies first never hears from the dataset again.

#include <functional>
#include <memory>
#include <vector>

#include "framework/data/client_dataset.h"

namespace fw::data {

//! A subscription; disconnects on destruction. Move-only.
class Connection {
public:
    Connection() = default;
    ~Connection() { Disconnect(); }
    Connection(Connection&& other) noexcept = default;
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            Disconnect();
            m_slot = std::move(other.m_slot);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Disconnect();
    bool Connected() const;

private:
    friend class DataSource;
    struct Slot;
    explicit Connection(std::weak_ptr<Slot> slot) : m_slot(std::move(slot)) {}
    std::weak_ptr<Slot> m_slot;
};

class DataSource {
public:
    //! field is set for FieldChanged, null otherwise.
    using Observer = std::function<void(DataEvent event, Field* field)>;

    explicit DataSource(ClientDataSet* dataset = nullptr);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    ClientDataSet* DataSet() const { return m_dataset; }
    //! Relinks; observers hear DataSetChanged.
    void SetDataSet(ClientDataSet* dataset);
    //! A disabled source passes nothing on.
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    //! The dataset's state; Inactive when unlinked.
    DataSetState State() const { return m_dataset ? m_dataset->State() : DataSetState::Inactive; }

    [[nodiscard]] Connection Subscribe(Observer observer);
    int ObserverCount() const;

private:
    friend class ClientDataSet;
    void Dispatch(DataEvent event, Field* field);

    ClientDataSet* m_dataset = nullptr;                        //!< followed dataset (not owned)
    bool m_enabled = true;
    std::vector<std::shared_ptr<Connection::Slot>> m_slots;    //!< observers in subscription order
};

}  // namespace fw::data
