#pragma once
// Stacks for event handlers, kept for reuse: mapping and unmapping a stack
// for every event costs more than the event itself.

#include <sys/mman.h>

#include <boost/context/protected_fixedsize_stack.hpp>
#include <boost/context/stack_context.hpp>
#include <boost/context/stack_traits.hpp>

#include <cstdint>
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

    //! Gives back the pages of a stack below `in_use`, the deepest frame
    //! still needed: a handler that waits on a dialog keeps only the frames
    //! it waits in, not what its deeper calls (database reads) touched.
    static void ReleaseBelow(const boost::context::stack_context& sc, const void* in_use) {
        // Room under the frame for the calls that give the pages back.
        constexpr uintptr_t kMargin = 16 * 1024;
        const uintptr_t page = boost::context::stack_traits::page_size();
        const uintptr_t bottom = reinterpret_cast<uintptr_t>(sc.sp) - sc.size + page;  // above the guard page
        const uintptr_t at = reinterpret_cast<uintptr_t>(in_use);
        if (at < bottom + kMargin + page) return;
        const uintptr_t end = (at - kMargin) & ~(page - 1);
        if (end > bottom) madvise(reinterpret_cast<void*>(bottom), end - bottom, MADV_DONTNEED);
    }

    //! Gives back the pages of the stacks kept for reuse; a stack's next
    //! handler takes pages again as it goes.
    void ReleaseFree() {
        std::lock_guard lock(m_mutex);
        for (const auto& sc : m_free) ReleaseBelow(sc, sc.sp);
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
