#pragma once
// Memory for the values of many functions that are made together and live
// together, such as the rows of a spectra set: the values of all of them lie
// one after the other in a few large blocks instead of one allocation each.
// Memory given back is reused only when it was the last handed out; all of
// it is returned when the store and every function using it are gone. Large blocks are asked for as huge
// pages where the system offers them, so that filling many rows takes a few
// page faults instead of one per 4 KB.
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <vector>

class CZuValueStore : public std::pmr::memory_resource {
public:
    CZuValueStore() = default;
    ~CZuValueStore() override;
    CZuValueStore(const CZuValueStore&) = delete;
    CZuValueStore& operator=(const CZuValueStore&) = delete;

    // A new store, shared by the functions that use it.
    static std::shared_ptr<CZuValueStore> Create() { return std::make_shared<CZuValueStore>(); }

    // Makes all of the store's memory free for new values again, keeping
    // its blocks, so that values written next go to pages already in place.
    // Only when no value is held in it any more: false, and nothing
    // changed, while one is.
    bool Recycle();

    // Bytes held in blocks (used or not).
    std::size_t GetReservedBytes() const { return m_reserved; }
    std::size_t GetBlockCount() const { return m_blocks.size(); }

private:
    struct Block {
        void* base;
        std::size_t size;
        bool mapped;
    };

    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
    void NewBlock(std::size_t atLeast);

    // Moves on to the next block that holds atLeast bytes, or a new one.
    void NextBlock(std::size_t atLeast);

    std::vector<Block> m_blocks;
    std::size_t m_current = 0; // the block handed out from
    std::size_t m_live = 0;    // allocations not given back
    char* m_next = nullptr;
    char* m_end = nullptr;
    std::size_t m_reserved = 0;
};
