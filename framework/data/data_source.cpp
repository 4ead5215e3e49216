/*
 * Passes a dataset's events on to subscribed observers. Each subscription is one slot, owned by
 * the source and only weakly held by its Connection, so a Connection that outlives the source
 * merely finds nothing to disconnect. Disconnecting marks the slot and drops the callback; the
 * next Dispatch erases it from the list. Destroying a linked source unlinks it first, which sends
 * its observers a last DataSetChanged.
 */
#include "framework/data/data_source.h"

#include <algorithm>

namespace fw::data {

struct Connection::Slot {
    DataSource::Observer observer;
    bool connected = true;
};

void Connection::Disconnect() {
    if (auto slot = m_slot.lock()) {
        slot->connected = false;
        slot->observer = nullptr;
    }
    m_slot.reset();
}

bool Connection::Connected() const {
    auto slot = m_slot.lock();
    return slot && slot->connected;
}

DataSource::DataSource(ClientDataSet* dataset) { SetDataSet(dataset); }

DataSource::~DataSource() { SetDataSet(nullptr); }

void DataSource::SetDataSet(ClientDataSet* dataset) {
    if (dataset == m_dataset) return;
    if (m_dataset) {
        auto& list = m_dataset->m_sources;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    m_dataset = dataset;
    if (m_dataset) m_dataset->m_sources.push_back(this);
    Dispatch(DataEvent::DataSetChanged, nullptr);
}

Connection DataSource::Subscribe(Observer observer) {
    auto slot = std::make_shared<Connection::Slot>();
    slot->observer = std::move(observer);
    m_slots.push_back(slot);
    return Connection(slot);
}

int DataSource::ObserverCount() const {
    return int(std::count_if(m_slots.begin(), m_slots.end(), [](const auto& s) { return s->connected; }));
}

void DataSource::Dispatch(DataEvent event, Field* field) {
    m_slots.erase(std::remove_if(m_slots.begin(), m_slots.end(), [](const auto& s) { return !s->connected; }), m_slots.end());
    if (!m_enabled) return;
    // Observers may subscribe or disconnect while being told; hold the slots.
    const auto slots = m_slots;
    // The copy is taken before the first call, so an observer added during this round hears from
    // the next event on.
    for (const auto& s : slots)
        if (s->connected && s->observer) s->observer(event, field);
}

}  // namespace fw::data
