// Node names to nodes, for the map's look-up by name. Open addressing over one array of
// (hash, key, node) entries and one buffer of key text: a look-up reads one or two entries and
// the key's bytes, where a node-based hash table would follow a chain of separate allocations
// (and, with its hash codes not stored, hash every key it passes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane::GenApi::impl {

class NodeImpl;

class NameIndex {
public:
    // False (and nothing changed) when the name is there already.
    bool Insert(std::string_view name, NodeImpl* node);
    // The node of that name, or nullptr.
    NodeImpl* Find(std::string_view name) const;
    void Clear();
    size_t Size() const { return m_count; }

private:
    struct Entry {
        uint64_t hash = 0;
        uint32_t keyOffset = 0;
        uint32_t keyLength = 0;
        NodeImpl* node = nullptr;  // null: a free entry
    };
    static uint64_t Hash(std::string_view name);
    size_t Probe(std::string_view name, uint64_t hash) const;  // the entry holding name, or the free one
    void Grow();

    std::vector<Entry> m_entries;  // a power of two long, at most half full
    std::string m_keys;
    size_t m_count = 0;
};

}  // namespace Corvane::GenApi::impl
