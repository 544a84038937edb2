/*
 * Finds names by linear probing: Insert makes room through Grow, then Insert and Find both let
 * Probe pick the entry, whose node tells a hit from a free place.
 */
#include "genapi/NameIndex.h"

#include <cstring>
#include <functional>
#include <limits>

#include "core/Throw.h"

namespace Corvane::GenApi::impl {

uint64_t NameIndex::Hash(std::string_view name) { return std::hash<std::string_view>{}(name); }

size_t NameIndex::Probe(std::string_view name, uint64_t hash) const {
    const size_t mask = m_entries.size() - 1;
    // Ends because a table at most half full has a free entry; the mask wraps the index, from 63
    // to 0 in a table of 64.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Entry& e = m_entries[i];
        if (!e.node) return i;
        if (e.hash == hash && e.keyLength == name.size() &&
            std::memcmp(m_keys.data() + e.keyOffset, name.data(), name.size()) == 0)
            return i;
    }
}

NodeImpl* NameIndex::Find(std::string_view name) const {
    // Before the first Insert there is no entry at which Probe could stop.
    if (m_entries.empty()) return nullptr;
    return m_entries[Probe(name, Hash(name))].node;
}

bool NameIndex::Insert(std::string_view name, NodeImpl* node) {
    if (!node) CORVANE_THROW(GENICAM_ERR_INVALID_ARGUMENT, "A node index entry needs a node");
    if (m_keys.size() + name.size() > std::numeric_limits<uint32_t>::max())
        CORVANE_THROW(GENICAM_ERR_OUT_OF_RANGE, "The node names of one map exceed 4 GB");
    // Done before probing, since growing moves entries: with 64 places, the 33rd name doubles the
    // table.
    if ((m_count + 1) * 2 > m_entries.size()) Grow();
    const uint64_t hash = Hash(name);
    Entry& e = m_entries[Probe(name, hash)];
    if (e.node) return false;
    e = Entry{hash, static_cast<uint32_t>(m_keys.size()), static_cast<uint32_t>(name.size()), node};
    m_keys.append(name);
    ++m_count;
    return true;
}

void NameIndex::Grow() {
    std::vector<Entry> old;
    old.swap(m_entries);
    m_entries.assign(old.empty() ? 64 : old.size() * 2, Entry{});
    const size_t mask = m_entries.size() - 1;
    for (const Entry& e : old) {
        if (!e.node) continue;
        // The names are distinct already, so the stored hash and a free place suffice.
        size_t i = e.hash & mask;
        while (m_entries[i].node) i = (i + 1) & mask;
        m_entries[i] = e;
    }
}

void NameIndex::Clear() {
    m_entries.clear();
    m_keys.clear();
    m_count = 0;
}

}  // namespace Corvane::GenApi::impl
