#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace talvex {

// A list of plain values in one block that grows by realloc. A big block is
// then moved by the kernel's page tables instead of being copied into new
// pages: reading a folder of a million names spent a third of its time
// copying std::vector's and QByteArray's growing blocks and faulting in
// their new pages, and the old and new block were both alive at the peak.
template <typename T> class GrowingBlock
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    GrowingBlock() = default;
    ~GrowingBlock() { std::free(m_data); }
    GrowingBlock(const GrowingBlock &) = delete;
    GrowingBlock &operator=(const GrowingBlock &) = delete;
    GrowingBlock(GrowingBlock &&other) noexcept { *this = std::move(other); }
    GrowingBlock &operator=(GrowingBlock &&other) noexcept
    {
        if (this != &other) {
            std::free(m_data);
            m_data = std::exchange(other.m_data, nullptr);
            m_size = std::exchange(other.m_size, 0);
            m_capacity = std::exchange(other.m_capacity, 0);
        }
        return *this;
    }

    // Room for `count` more values at the end, not yet written.
    T *grow(size_t count)
    {
        if (m_capacity - m_size < count)
            reserve(std::max({m_capacity * 2, m_size + count, size_t(64)}));
        T *room = m_data + m_size;
        m_size += count;
        return room;
    }
    void append(const T *values, size_t count)
    {
        std::memcpy(grow(count), values, count * sizeof(T));
    }
    void push_back(const T &value) { *grow(1) = value; }
    // Keeps the first `size` values; the block stays for the next ones.
    void truncate(size_t size) { m_size = std::min(size, m_size); }
    void clear() { m_size = 0; }

    size_t size() const { return m_size; }
    size_t heldBytes() const { return m_capacity * sizeof(T); }
    bool empty() const { return m_size == 0; }
    T *data() { return m_data; }
    const T *data() const { return m_data; }
    T *begin() { return m_data; }
    T *end() { return m_data + m_size; }
    const T *begin() const { return m_data; }
    const T *end() const { return m_data + m_size; }
    T &operator[](size_t i) { return m_data[i]; }
    const T &operator[](size_t i) const { return m_data[i]; }

private:
    void reserve(size_t capacity)
    {
        if (capacity > size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        void *grown = std::realloc(m_data, capacity * sizeof(T));
        if (!grown)
            throw std::bad_alloc();
        m_data = static_cast<T *>(grown);
        m_capacity = capacity;
    }

    T *m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

} // namespace talvex
