/*
 * Hands out memory by moving a pointer through large blocks, which are released together when the
 * store is destroyed. do_allocate moves on through NextBlock when the current block is full, and
 * NextBlock calls NewBlock when no later block fits. A count of live allocations tells Recycle
 * when the blocks may be used again from the start.
 */
#include "core/elements/ZuValueStore.h"

#include <algorithm>
#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kFirstBlock = std::size_t(4) << 20;
constexpr std::size_t kLargestBlock = std::size_t(64) << 20;

// Gives the next multiple of to: 5 with 4 gives 8, and 8 stays 8.
std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

} // namespace

CZuValueStore::~CZuValueStore()
{
    for (const Block& b : m_blocks) {
#if defined(__linux__)
        // Mapped and heap blocks must each be released the way they were obtained.
        if (b.mapped) {
            munmap(b.base, b.size);
            continue;
        }
#endif
        ::operator delete(b.base, std::align_val_t(64));
    }
}

void CZuValueStore::NewBlock(std::size_t atLeast)
{
    // Each block twice the last, up to a limit; one request larger than
    // that gets a block of its own size.
    const std::size_t last = m_blocks.empty() ? kFirstBlock / 2 : m_blocks.back().size;
    // Blocks grow 4, 8, 16, 32, 64 MB and then stay at 64; a request for 65 MB gets 66, the next
    // multiple of 2 MB.
    const std::size_t size = RoundUp(std::max(atLeast, std::min(last * 2, kLargestBlock)), kHugePage);
    Block block{nullptr, size, false};
#if defined(__linux__)
    // Map one huge page more to start the block on a huge-page boundary.
    void* p = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) {
        char* raw = static_cast<char*>(p);
        // The spare ends are unmapped. For a 4 MB block mapped from 3 MB to 9 MB, the block starts
        // at 4 MB, and 1 MB goes at each end.
        char* aligned = reinterpret_cast<char*>(RoundUp(reinterpret_cast<std::uintptr_t>(raw), kHugePage));
        if (aligned > raw)
            munmap(raw, static_cast<std::size_t>(aligned - raw));
        const std::size_t tail = static_cast<std::size_t>(raw + size + kHugePage - (aligned + size));
        if (tail)
            munmap(aligned + size, tail);
#ifdef MADV_HUGEPAGE
        madvise(aligned, size, MADV_HUGEPAGE);
#endif
        block = {aligned, size, true};
    }
#endif
    // Reached with a null base when there is no mapping; mapped stays false, so the destructor
    // uses operator delete.
    if (!block.base)
        block.base = ::operator new(size, std::align_val_t(64));
    m_blocks.push_back(block);
    m_current = m_blocks.size() - 1;
    m_reserved += size;
    m_next = static_cast<char*>(block.base);
    m_end = m_next + size;
}

void* CZuValueStore::do_allocate(std::size_t bytes, std::size_t alignment)
{
    alignment = std::max<std::size_t>(alignment, alignof(std::max_align_t));
    bytes = std::max<std::size_t>(bytes, 1);
    auto fits = [&]() {
        if (!m_next)
            return false;
        const std::uintptr_t at = RoundUp(reinterpret_cast<std::uintptr_t>(m_next), alignment);
        return at + bytes <= reinterpret_cast<std::uintptr_t>(m_end);
    };
    // Adding the alignment leaves room for the worst padding in the next block.
    if (!fits())
        NextBlock(bytes + alignment);
    char* at = reinterpret_cast<char*>(RoundUp(reinterpret_cast<std::uintptr_t>(m_next), alignment));
    m_next = at + bytes;
    ++m_live;
    return at;
}

void CZuValueStore::NextBlock(std::size_t atLeast)
{
    // Blocks kept by Recycle are used again in their order first.
    for (std::size_t b = m_next ? m_current + 1 : 0; b < m_blocks.size(); ++b) {
        if (m_blocks[b].size >= atLeast) {
            m_current = b;
            m_next = static_cast<char*>(m_blocks[b].base);
            m_end = m_next + m_blocks[b].size;
            return;
        }
    }
    NewBlock(atLeast);
}

bool CZuValueStore::Recycle()
{
    // A live allocation would be overwritten by new ones, so the store refuses.
    if (m_live != 0)
        return false;
    m_current = 0;
    m_next = m_blocks.empty() ? nullptr : static_cast<char*>(m_blocks.front().base);
    m_end = m_blocks.empty() ? nullptr : m_next + m_blocks.front().size;
    return true;
}

void CZuValueStore::do_deallocate(void* p, std::size_t bytes, std::size_t)
{
    // The count drops even when the memory stays taken, so Recycle can succeed later. Padding is
    // not recovered: with A at 0 to 20 and B at 32 to 48, freeing B moves the pointer to 32, and
    // A's end at 20 no longer matches.
    if (m_live > 0)
        --m_live;
    // The last allocation can be taken back; anything else waits for the
    // store to go.
    if (static_cast<char*>(p) + bytes == m_next)
        m_next = static_cast<char*>(p);
}
