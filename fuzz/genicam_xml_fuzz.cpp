// A GenICam description from untrusted bytes: loaded, and every node read and written back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "genapi/NodeMapFactory.h"

using namespace Corvane::GenApi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string xml(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<impl::NodeMapImpl> map;
    impl::RegisterSpace space(0x1000);
    fuzz::Refusable([&] { map = impl::CreateConnectedNodeMap(xml, space); });
    // A refused description leaves map null, and there are no nodes to visit.
    if (!map) return 0;
    NodeList_t nodes;
    map->GetNodes(nodes);
    for (INode* node : nodes) {
        // Each node gets its own guard, so one that refuses to be read or written does not keep
        // the rest from being tried.
        fuzz::Refusable([&] {
            const EAccessMode mode = node->GetAccessMode();
            auto* value = dynamic_cast<IValue*>(node);
            if (!value) return;
            if (IsReadable(mode)) {
                const auto text = value->ToString();
                // Writes back the node's own text, so a node is written only if it is readable
                // too.
                if (IsWritable(mode)) value->FromString(text);
            }
        });
    }
    return 0;
}
