// Reading GenICam XML device descriptions (GenApi schema 1.0 and 1.1) into a flat list of node
// descriptions. Everything here reports a failure as Corvane::Exception with
// GENICAM_ERR_INVALID_ARGUMENT (GENICAM_ERR_ACCESS for unreadable files) and a message that
// names the file, the line and the reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Corvane::GenApi::impl {

// One property element of a node (<Value>, <pValue>, <Address>, ...).
struct XmlProperty {
    std::string name;
    std::string text;  // trimmed content
    std::vector<std::pair<std::string, std::string>> attributes;
    int line = 0;

    // The attribute's value, or "" when absent.
    std::string Attribute(const std::string& attribute) const;
    bool HasAttribute(const std::string& attribute) const;
};

// One node: its element name (kind), name, name space, and properties in document order.
struct XmlNode {
    std::string kind;
    std::string name;
    std::string nameSpace = "Custom";
    std::string source;  // file or string the node came from
    int line = 0;
    std::vector<XmlProperty> properties;
    std::string symbolic;     // EnumEntry: the entry's symbolic name
    std::string enumeration;  // EnumEntry: the enumeration that holds it
};

struct XmlDescription {
    std::string source;
    std::string modelName, vendorName, toolTip, standardNameSpace = "None", productGuid, versionGuid;
    uint16_t deviceVersion[3] = {0, 0, 0};
    uint16_t schemaVersion[3] = {1, 0, 0};
    std::vector<XmlNode> nodes;
};

// "<source>, line <line>: <reason>" prefixed with what failed.
[[noreturn]] void ThrowDescriptionError(const std::string& source, int line, const std::string& reason);

// Parses a description; with inject text, the injected description is merged in first: its
// nodes are added, and a node of the same name and kind gets the injected properties (a
// property that may appear several times is added, any other one replaced).
XmlDescription ParseDescription(const std::string& xml, const std::string& source,
                                const std::string* injectXml = nullptr, const std::string& injectSource = "");

// The merged description as XML text.
std::string MergeDescriptions(const std::string& targetXml, const std::string& targetSource,
                              const std::string& injectXml, const std::string& injectSource);

// A description holding only the node named rootName and every node it refers to.
std::string ExtractSubtree(const std::string& xml, const std::string& injectXml, const std::string& rootName);

// The largest description a ZIP archive may inflate to (bytes); a larger one is refused
// while inflating.
constexpr size_t kMaxDescriptionSize = 256u * 1024 * 1024;

// File and ZIP access.
std::string ReadTextFile(const std::string& path);
void WriteTextFile(const std::string& path, const std::string& text);
// The first *.xml member of a ZIP archive, refused when it inflates to more than maxSize bytes.
std::string ExtractXmlFromZipData(const void* data, size_t size, const std::string& source,
                                  size_t maxSize = kMaxDescriptionSize);
std::string ExtractXmlFromZipFile(const std::string& path);
// A ZIP archive (deflated) holding text as the member memberName: how devices serve their
// description.
std::vector<uint8_t> CompressToZip(const std::string& text, const std::string& memberName);

}  // namespace Corvane::GenApi::impl
