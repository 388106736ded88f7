// The program's one hash table keyed by object addresses: the objects an
// archive has written (by their index in it), the news outline's records by
// the objects they show. Open addressing with linear probing, at most half
// of the slots in use; a key is any address but null.
#pragma once
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <class Value> class CPointerTable {
public:
    // The value stored for p; null when p is not held.
    Value* Find(const void* p)
    {
        if (m_slots.empty() || !p)
            return nullptr;
        Slot& slot = m_slots[SlotOf(p)];
        return slot.p ? &slot.value : nullptr;
    }
    const Value* Find(const void* p) const { return const_cast<CPointerTable*>(this)->Find(p); }
    // The value stored for p, kept when p is held already (the second is
    // then false); value stored for it otherwise.
    std::pair<Value*, bool> Insert(const void* p, const Value& value)
    {
        if (2 * (m_nUsed + 1) > m_slots.size())
            Grow(m_slots.empty() ? kMinSlots : 2 * m_slots.size());
        Slot& slot = m_slots[SlotOf(p)];
        if (slot.p)
            return {&slot.value, false};
        slot = {p, value};
        ++m_nUsed;
        return {&slot.value, true};
    }
    // Forgets p; false when it is not held.
    bool Erase(const void* p)
    {
        if (m_slots.empty() || !p)
            return false;
        size_t nFree = SlotOf(p);
        if (!m_slots[nFree].p)
            return false;
        // The slots after it that were pushed past it move back, so every
        // key stays reachable from its home slot without a gap.
        const size_t nMask = m_slots.size() - 1;
        for (size_t j = (nFree + 1) & nMask; m_slots[j].p; j = (j + 1) & nMask) {
            const size_t nHome = Home(m_slots[j].p);
            if (((j - nHome) & nMask) >= ((j - nFree) & nMask)) {
                m_slots[nFree] = m_slots[j];
                nFree = j;
            }
        }
        m_slots[nFree] = Slot();
        --m_nUsed;
        return true;
    }
    // Room for that many more keys without growing on the way.
    void Reserve(size_t nMore)
    {
        if (2 * (m_nUsed + nMore) > m_slots.size())
            Grow(std::bit_ceil(std::max<size_t>(kMinSlots, 2 * (m_nUsed + nMore))));
    }
    size_t GetCount() const { return m_nUsed; }

private:
    struct Slot {
        const void* p = nullptr;  // null: the slot is free
        Value value{};
    };
    static constexpr size_t kMinSlots = 64;

    // Objects made one after the other lie close together in memory: within
    // a 4 KB stretch, neighbouring addresses (32 bytes to a slot; heap blocks
    // lie no nearer) take neighbouring slots, so going through them touches
    // few cache lines. Each stretch starts at a well-mixed place of its own:
    // the top bits of the Fibonacci hash of its number, as many as the table
    // needs (lower bits of the product repeat in a pattern, and stretches
    // placed by them overlap one another in runs hundreds of slots long).
    size_t Home(const void* p) const
    {
        const uint64_t a = uint64_t(reinterpret_cast<uintptr_t>(p));
        const unsigned nShift = 64 - unsigned(std::countr_zero(m_slots.size()));
        return size_t(((a >> 5) & 127) + (((a >> 12) * 0x9E3779B97F4A7C15ull) >> nShift)) & (m_slots.size() - 1);
    }
    // The slot holding p, or the free slot where it would go.
    size_t SlotOf(const void* p) const
    {
        const size_t nMask = m_slots.size() - 1;
        size_t i = Home(p);
        while (m_slots[i].p && m_slots[i].p != p)
            i = (i + 1) & nMask;
        return i;
    }
    void Grow(size_t nSlots)
    {
        std::vector<Slot> old(nSlots);
        old.swap(m_slots);
        for (const Slot& slot : old)
            if (slot.p)
                m_slots[SlotOf(slot.p)] = slot;
    }

    std::vector<Slot> m_slots;  // a power of two
    size_t m_nUsed = 0;
};
