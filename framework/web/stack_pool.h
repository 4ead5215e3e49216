#pragma once
// Stacks for event handlers, kept for reuse: mapping and unmapping a stack
// for every event costs more than the event itself.

#include <boost/context/protected_fixedsize_stack.hpp>
#include <boost/context/stack_context.hpp>

#include <mutex>
#include <vector>

namespace fw::web {

class StackPool {
public:
    explicit StackPool(size_t stack_size, size_t keep = 256) : m_alloc(stack_size), m_keep(keep) {}
    ~StackPool() {
        for (auto& sc : m_free) m_alloc.deallocate(sc);
    }
    StackPool(const StackPool&) = delete;
    StackPool& operator=(const StackPool&) = delete;

    boost::context::stack_context Allocate() {
        {
            std::lock_guard lock(m_mutex);
            if (!m_free.empty()) {
                auto sc = m_free.back();
                m_free.pop_back();
                return sc;
            }
        }
        return m_alloc.allocate();
    }

    void Deallocate(boost::context::stack_context& sc) {
        {
            std::lock_guard lock(m_mutex);
            if (m_free.size() < m_keep) {
                m_free.push_back(sc);
                return;
            }
        }
        m_alloc.deallocate(sc);
    }

private:
    boost::context::protected_fixedsize_stack m_alloc;  //!< with a guard page
    size_t m_keep;                                      //!< stacks kept at most
    std::mutex m_mutex;                                 //!< guards m_free
    std::vector<boost::context::stack_context> m_free;
};

//! The allocator a fiber takes: hands out the pool's stacks.
struct PooledStack {
    StackPool* pool;
    boost::context::stack_context allocate() { return pool->Allocate(); }
    void deallocate(boost::context::stack_context& sc) { pool->Deallocate(sc); }
};

}  // namespace fw::web
