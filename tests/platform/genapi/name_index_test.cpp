// The map's name index against a reference std::map over many names, with colliding lengths
// and prefixes, missing names, duplicates and growth.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "genapi/NameIndex.h"

namespace Corvane::GenApi::impl {
namespace {

// Fills a NameIndex and a std::map with the same names and compares every lookup, then checks
// duplicates, clearing and the empty index. The node pointers are made up from numbers, 16 * (i +
// 1), so they are distinct and not null; they may be compared but never dereferenced.
NodeImpl* Fake(size_t i) { return reinterpret_cast<NodeImpl*>(uintptr_t{16} * (i + 1)); }

TEST(NameIndex, FindsEveryNameItHoldsAndNoOther) {
    NameIndex index;
    std::map<std::string, NodeImpl*> reference;
    for (size_t i = 0; i < 20000; ++i) {
        // Every third name starts with Node, the others with N: Node0, N1, N2, Node3.
        const std::string name = (i % 3 ? "N" : "Node") + std::to_string(i);
        ASSERT_TRUE(index.Insert(name, Fake(i)));
        reference[name] = Fake(i);
    }
    EXPECT_EQ(index.Size(), reference.size());
    for (const auto& [name, node] : reference) ASSERT_EQ(index.Find(name), node) << name;
    // Near misses of names held: bare prefixes, the number after the last, and N5 in lower case or
    // with a trailing space.
    for (const char* missing : {"", "N", "Node", "N20000", "n5", "N5 ", "Node0x"}) EXPECT_EQ(index.Find(missing), nullptr) << missing;
}

TEST(NameIndex, RefusesADuplicateAndKeepsTheFirst) {
    NameIndex index;
    ASSERT_TRUE(index.Insert("Width", Fake(1)));
    EXPECT_FALSE(index.Insert("Width", Fake(2)));
    EXPECT_EQ(index.Find("Width"), Fake(1));
    EXPECT_EQ(index.Size(), 1u);
    index.Clear();
    EXPECT_EQ(index.Find("Width"), nullptr);
    EXPECT_TRUE(index.Insert("Width", Fake(3)));
    EXPECT_EQ(index.Find("Width"), Fake(3));
}

TEST(NameIndex, EmptyIndexFindsNothing) {
    const NameIndex index;
    EXPECT_EQ(index.Find("Root"), nullptr);
}

}  // namespace
}  // namespace Corvane::GenApi::impl
