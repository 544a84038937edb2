/*
 * Turns GenApi XML into a flat XmlDescription and also merges, trims, reads and packs such XML.
 * Text goes through ParseDom into a libxml2 tree, CheckRoot refuses foreign or unsupported
 * schemas, MergeInto optionally folds a second description into the first, and Walker then writes
 * one record per node. MergeDescriptions and ExtractSubtree use the same first steps but serialize
 * the tree back to text. Bad XML, schema or archive content is reported through
 * ThrowDescriptionError with source and line, whereas file and ZIP writing failures are thrown
 * directly. The ZIP functions at the end use libzip on in-memory buffers.
 */
#include "genapi/XmlDescription.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <zip.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <unordered_map>

#include "core/Text.h"
#include "core/Throw.h"

namespace Corvane::GenApi::impl {

using Corvane::detail::Trimmed;

namespace {

using DocPtr = std::unique_ptr<xmlDoc, void (*)(xmlDoc*)>;

// The text after this prefix is the minor schema version, so a name space ending in "Version_1_1"
// leaves "1".
const char* const kNamespacePrefix = "http://www.genicam.org/GenApi/Version_1_";

// Element names Walker accepts directly below the root or a Group. StructReg is listed but yields
// no node of that kind, and EnumEntry is absent because it is accepted just inside an Enumeration.
const std::set<std::string>& NodeKinds() {
    static const std::set<std::string> kinds = {
        "Node",     "Category",      "Integer",     "IntReg",       "MaskedIntReg", "Float",
        "FloatReg", "Converter",     "IntConverter", "SwissKnife",  "IntSwissKnife", "Enumeration",
        "Boolean",  "Command",       "String",      "StringReg",    "Register",     "StructReg",
        "Port"};
    return kinds;
}

// Kept apart from unknown names so that the user reads "not supported" instead of "unknown node
// type". AddNode has to test this set first, since none of these names is in NodeKinds.
const std::set<std::string>& UnsupportedKinds() {
    static const std::set<std::string> kinds = {"ConfRom", "TextDesc", "IntKey", "AdvFeatureLock", "SmartFeature"};
    return kinds;
}

// Properties that a node may have several times; an injected one is added, not replaced.
const std::set<std::string>& MultiValued() {
    static const std::set<std::string> names = {
        "pFeature", "pInvalidator", "pSelected", "pVariable", "Constant", "Expression", "EnumEntry",
        "pValueIndexed", "ValueIndexed", "StructEntry", "pIndex", "Address", "pAddress", "IntSwissKnife",
        "pError", "Extension"};
    return names;
}

// A null pointer becomes an empty string, so callers can pass libxml2 results straight in.
std::string ToStd(const xmlChar* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : std::string(); }

std::string Name(const xmlNode* n) { return ToStd(n->name); }

// xmlGetProp returns an allocated copy, which is released here with xmlFree. A missing attribute
// and an empty one both give "", so callers that must tell them apart use HasAttr.
std::string Attr(xmlNode* n, const char* name) {
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    std::string s = ToStd(v);
    if (v) xmlFree(v);
    return s;
}

bool HasAttr(xmlNode* n, const char* name) { return xmlHasProp(n, reinterpret_cast<const xmlChar*>(name)) != nullptr; }

// The text of all descendants is joined and trimmed, so a value written on its own line with
// indentation compares equal to the bare value.
std::string Content(xmlNode* n) {
    xmlChar* v = xmlNodeGetContent(n);
    std::string s = ToStd(v);
    if (v) xmlFree(v);
    return Trimmed(s);
}

int Line(const xmlNode* n) { return static_cast<int>(xmlGetLineNo(n)); }

// Looks at direct children and ignores text and comments. Callers use it to tell a plain property
// from an element with structure of its own.
bool HasElementChildren(xmlNode* n) {
    for (xmlNode* c = n->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) return true;
    return false;
}

// call_once keeps the first parses of several threads from initializing libxml2 at the same time.
void InitLibXml() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

// Keeps the first error libxml2 reports while a document is parsed on this thread (the first
// error names the real problem; later ones are its consequences).
struct FirstError {
    bool set = false;
    int line = 0;
    std::string message;

    // The libxml2 callback; self is the FirstError that ErrorCapture registered as context.
    // Warnings are skipped and do not use up the single slot. The message is copied because the
    // error object belongs to libxml2.
    static void Record(void* self, xmlErrorPtr error) {
        auto* first = static_cast<FirstError*>(self);
        if (first->set || !error || error->level < XML_ERR_ERROR) return;
        first->set = true;
        first->line = error->line;
        first->message = error->message ? Trimmed(error->message) : "";
    }
};

// Installs a FirstError as libxml2's structured error handler for one scope and puts the previous
// handler and context back at its end, so other users of libxml2 on the thread keep theirs. The
// FirstError must outlive this object, because libxml2 holds its address.
class ErrorCapture {
public:
    explicit ErrorCapture(FirstError& first)
        : m_previous(xmlStructuredError), m_previousContext(xmlStructuredErrorContext) {
        xmlSetStructuredErrorFunc(&first, &FirstError::Record);
    }
    ~ErrorCapture() { xmlSetStructuredErrorFunc(m_previousContext, m_previous); }

private:
    xmlStructuredErrorFunc m_previous;
    void* m_previousContext;
};

// Parses the text into a tree owned by the returned pointer, or throws with the line of the first
// error. The source string is used just for messages.
DocPtr ParseDom(const std::string& xml, const std::string& source) {
    InitLibXml();
    // xmlCtxtReadMemory takes the length as an int, so a larger size would be cut by the cast
    // below.
    if (xml.size() > static_cast<size_t>(INT_MAX)) ThrowDescriptionError(source, 0, "the description is too large");
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) CORVANE_THROW(GENICAM_ERR_BAD_ALLOCATION, "Cannot create an XML parser");
    FirstError first;
    xmlDoc* doc = nullptr;
    {
        // The inner scope restores the previous error handler before the result is examined and
        // before anything is thrown from there.
        ErrorCapture capture(first);
        // XML_PARSE_NONET forbids network access for external entities, and XML_PARSE_BIG_LINES
        // keeps line numbers usable beyond 65535. The NOERROR and NOWARNING flags stop libxml2
        // from printing its own messages.
        doc = xmlCtxtReadMemory(ctxt, xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES);
    }
    // Line and message are copied out first, since the last-error record belongs to the context.
    // The tree and the context are then freed by hand, because ThrowDescriptionError does not
    // return and no owner has been set up yet.
    if (!doc || !ctxt->wellFormed) {
        int line = 0;
        std::string message = "the XML is not well-formed";
        if (first.set) {
            line = first.line;
            if (!first.message.empty()) message = first.message;
        } else if (const xmlError* err = xmlCtxtGetLastError(ctxt)) {
            line = err->line;
            if (err->message) message = Trimmed(err->message);
        }
        if (doc) xmlFreeDoc(doc);
        xmlFreeParserCtxt(ctxt);
        ThrowDescriptionError(source, line, "malformed XML: " + message);
    }
    xmlFreeParserCtxt(ctxt);
    return DocPtr(doc, xmlFreeDoc);
}

// Checks the root element and the schema version.
xmlNode* CheckRoot(xmlDoc* doc, const std::string& source) {
    xmlNode* root = xmlDocGetRootElement(doc);
    if (!root) ThrowDescriptionError(source, 0, "the document has no root element");
    if (Name(root) != "RegisterDescription")
        ThrowDescriptionError(source, Line(root),
                              "the root element is <" + Name(root) + ">, not <RegisterDescription>");
    // A root without a name space is accepted; the version attributes below are then the sole
    // version check.
    if (root->ns && root->ns->href) {
        const std::string href = ToStd(root->ns->href);
        // rfind with position 0 is a "starts with" test. A name space ending in "Version_1_2"
        // passes it and is refused by the minor check that follows.
        if (href.rfind(kNamespacePrefix, 0) != 0)
            ThrowDescriptionError(source, Line(root), "unsupported name space '" + href + "' (not a GenApi schema)");
        const std::string minor = href.substr(std::strlen(kNamespacePrefix));
        if (minor != "0" && minor != "1")
            ThrowDescriptionError(source, Line(root),
                                  "unsupported GenApi schema version 1." + minor + " (supported: 1.0 and 1.1)");
    }
    // Each attribute is checked just when present and not empty, so a description that states no
    // version passes.
    const std::string major = Attr(root, "SchemaMajorVersion");
    const std::string minor = Attr(root, "SchemaMinorVersion");
    if ((!major.empty() && major != "1") || (!minor.empty() && minor != "0" && minor != "1"))
        ThrowDescriptionError(source, Line(root),
                              "unsupported GenApi schema version " + major + "." + minor + " (supported: 1.0 and 1.1)");
    return root;
}

// The node elements of the root, with the content of <Group> elements in their place.
void CollectNodeElements(xmlNode* parent, std::vector<xmlNode*>& out) {
    // Recurses into nested groups and keeps document order. The Group elements themselves do not
    // appear in the result.
    for (xmlNode* c = parent->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (Name(c) == "Group")
            CollectNodeElements(c, out);
        else
            out.push_back(c);
    }
}

// Merges the injected description into the target document; returns the injected top-level
// elements that were added (for error messages naming the right source).
std::set<xmlNode*> MergeInto(xmlDoc* target, xmlNode* targetRoot, xmlNode* injectRoot) {
    // Works on the target tree in place and leaves the injected tree untouched. For each injected
    // node there are three outcomes: append it when the name is new, replace the old node when the
    // element type differs, or merge property by property when name and type agree. The returned
    // pointers belong to the target document and must not be used after it is freed.
    std::set<xmlNode*> added;
    std::vector<xmlNode*> injected, present;
    CollectNodeElements(injectRoot, injected);
    CollectNodeElements(targetRoot, present);
    // The first target node of each name, kept up to date while merging.
    std::unordered_map<std::string, xmlNode*> byName;
    // emplace ignores a name that is already there, which is what makes the first of several equal
    // names the merge target.
    for (xmlNode* t : present)
        if (HasAttr(t, "Name")) byName.emplace(Attr(t, "Name"), t);
    for (xmlNode* e : injected) {
        // The copy is made for the target document, so the result does not depend on the injected
        // document staying alive.
        xmlNode* copy = xmlDocCopyNode(e, target, 1);
        if (!copy) CORVANE_THROW(GENICAM_ERR_BAD_ALLOCATION, "Cannot copy an injected XML node");
        const bool named = HasAttr(e, "Name");
        const std::string name = named ? Attr(e, "Name") : std::string();
        const auto found = named ? byName.find(name) : byName.end();
        xmlNode* existing = found == byName.end() ? nullptr : found->second;
        // Nodes without a Name come here too, since they cannot be matched. They go directly below
        // the root, even if they stood in a Group.
        if (!existing) {
            xmlAddChild(targetRoot, copy);
            added.insert(copy);
            // Registering the new node lets a later injected element of the same name merge into
            // it instead of becoming a duplicate.
            if (named) byName.emplace(name, copy);
            continue;
        }
        // Properties of different node types do not fit together, so the injected node takes the
        // old one's place in the tree, inside its Group if it had one.
        if (Name(existing) != Name(e)) {
            xmlReplaceNode(existing, copy);
            xmlFreeNode(existing);
            added.insert(copy);
            // The map still points at the node just freed; without this update the next injected
            // element of that name would use it.
            found->second = copy;
            continue;
        }
        // Same node: merge the properties.
        std::vector<xmlNode*> props;
        // Collected beforehand because the loop below unlinks each property, which cuts the
        // sibling chain that a direct walk would follow.
        for (xmlNode* c = copy->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE) props.push_back(c);
        for (xmlNode* p : props) {
            xmlUnlinkNode(p);
            const std::string pname = Name(p);
            bool replaced = false;
            // A child with a Name, such as an EnumEntry, replaces the target's child of the same
            // tag and Name in its position. Without a match it is handled like any other property.
            if (HasAttr(p, "Name")) {
                for (xmlNode* t = existing->children; t; t = t->next)
                    if (t->type == XML_ELEMENT_NODE && Name(t) == pname && Attr(t, "Name") == Attr(p, "Name")) {
                        xmlReplaceNode(t, p);
                        xmlFreeNode(t);
                        replaced = true;
                        break;
                    }
            }
            if (replaced) continue;
            // For a tag outside MultiValued, all present children of that tag are removed before
            // the new one is appended: an injected <Min> takes the place of the old <Min>, while
            // an injected <pFeature> joins the existing ones. If the injected node repeats a
            // single-valued tag, the last one remains.
            if (!MultiValued().count(pname)) {
                for (xmlNode* t = existing->children; t;) {
                    // The successor is read first because t may be freed in this step.
                    xmlNode* next = t->next;
                    if (t->type == XML_ELEMENT_NODE && Name(t) == pname) {
                        xmlUnlinkNode(t);
                        xmlFreeNode(t);
                    }
                    t = next;
                }
            }
            xmlAddChild(existing, p);
        }
        // The properties have moved to the existing node, so just the emptied copy is left to
        // free.
        xmlFreeNode(copy);
    }
    return added;
}

// Flattens one element into name, trimmed text, line and attributes in document order. Callers
// check for child elements where those are not allowed, since Content would run their texts
// together.
XmlProperty MakeProperty(xmlNode* e) {
    XmlProperty p;
    p.name = Name(e);
    p.text = Content(e);
    p.line = Line(e);
    for (xmlAttr* a = e->properties; a; a = a->next) {
        // The last argument asks for entity references to be replaced by their text. The result is
        // an allocated string, or null for an empty value, which ToStd turns into "".
        xmlChar* v = xmlNodeListGetString(e->doc, a->children, 1);
        p.attributes.emplace_back(ToStd(a->name), ToStd(v));
        if (v) xmlFree(v);
    }
    return p;
}

// Converts the element tree into m_out.nodes. It holds references to the output, the injected set
// and the source name, so all three must outlive it, and it has to run after the merge because the
// set contains pointers into the merged tree.
class Walker {
public:
    Walker(XmlDescription& out, const std::set<xmlNode*>& injected, const std::string& injectSource)
        : m_out(out), m_injected(injected), m_injectSource(injectSource) {}

    void Walk(xmlNode* root) {
        std::vector<xmlNode*> elements;
        CollectNodeElements(root, elements);
        for (xmlNode* e : elements) {
            // Just nodes that were added or replaced as a whole carry the injected source; a node
            // that merely received injected properties keeps the target's.
            const std::string& source = m_injected.count(e) ? m_injectSource : m_out.source;
            AddNode(e, source);
        }
    }

private:
    // Without the attribute the node keeps the default of XmlNode.
    void CheckNameSpace(XmlNode& node, xmlNode* e, const std::string& source) {
        if (HasAttr(e, "NameSpace")) {
            node.nameSpace = Attr(e, "NameSpace");
            if (node.nameSpace != "Standard" && node.nameSpace != "Custom")
                ThrowDescriptionError(source, Line(e),
                                      "NameSpace must be Standard or Custom, not '" + node.nameSpace + "'");
        }
    }

    // Appends the node first and then its children that become nodes of their own, so an
    // Enumeration precedes its entries in the list. In the owner's properties each such child is
    // replaced by a reference holding its name, at the position where the child stood.
    void AddNode(xmlNode* e, const std::string& source) {
        const std::string kind = Name(e);
        if (UnsupportedKinds().count(kind))
            ThrowDescriptionError(source, Line(e), "the node type <" + kind + "> is not supported");
        if (!NodeKinds().count(kind)) ThrowDescriptionError(source, Line(e), "unknown node type <" + kind + ">");
        if (kind == "StructReg") {
            AddStructReg(e, source);
            return;
        }
        XmlNode node;
        node.kind = kind;
        node.source = source;
        node.line = Line(e);
        node.name = Attr(e, "Name");
        if (node.name.empty()) ThrowDescriptionError(source, node.line, "<" + kind + "> without a Name");
        CheckNameSpace(node, e, source);
        // The owner is addressed by index because the push_back calls below may reallocate the
        // vector, which would invalidate a reference to it. Its properties are filled in at the
        // end.
        const size_t index = m_out.nodes.size();
        m_out.nodes.push_back(node);
        std::vector<XmlProperty> props;
        int inlineCount = 0;
        for (xmlNode* c = e->children; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE) continue;
            const std::string cname = Name(c);
            // Extension content is skipped before the structure checks, so it may contain any
            // elements.
            if (cname == "Extension") continue;
            if (kind == "Enumeration" && cname == "EnumEntry") {
                // An entry is a node of its own under the name its description gives it; the
                // symbolic defaults to that name (a <Symbolic> element overrides it).
                const std::string name = Attr(c, "Name");
                if (name.empty()) ThrowDescriptionError(source, Line(c), "<EnumEntry> without a Name");
                XmlNode entry;
                entry.kind = "EnumEntry";
                entry.symbolic = name;
                entry.enumeration = node.name;
                entry.name = name;
                entry.source = source;
                entry.line = Line(c);
                CheckNameSpace(entry, c, source);
                for (xmlNode* ec = c->children; ec; ec = ec->next) {
                    if (ec->type != XML_ELEMENT_NODE || Name(ec) == "Extension") continue;
                    if (HasElementChildren(ec))
                        ThrowDescriptionError(source, Line(ec), "unexpected content in <" + Name(ec) + ">");
                    entry.properties.push_back(MakeProperty(ec));
                }
                // The owner keeps a property named EnumEntry whose text is the entry's name; that
                // is the link from the Enumeration to the separate node, while entry.enumeration
                // is the link back.
                XmlProperty ref;
                ref.name = "EnumEntry";
                ref.text = entry.name;
                ref.line = entry.line;
                props.push_back(ref);
                m_out.nodes.push_back(entry);
                continue;
            }
            // An IntSwissKnife with child elements is a whole formula and becomes a node,
            // referenced from the owner through pAddress. One without child elements falls through
            // and is stored as an ordinary property.
            if (cname == "IntSwissKnife" && HasElementChildren(c)) {
                // An address computed by an inline formula node.
                XmlNode inlineNode;
                inlineNode.kind = "IntSwissKnife";
                inlineNode.name = Attr(c, "Name");
                // The counter advances just for unnamed formulas: two of them in a node "Gain"
                // become "Gain_Address1" and "Gain_Address2".
                if (inlineNode.name.empty())
                    inlineNode.name = node.name + "_Address" + std::to_string(++inlineCount);
                inlineNode.source = source;
                inlineNode.line = Line(c);
                for (xmlNode* ic = c->children; ic; ic = ic->next) {
                    if (ic->type != XML_ELEMENT_NODE || Name(ic) == "Extension") continue;
                    inlineNode.properties.push_back(MakeProperty(ic));
                }
                XmlProperty ref;
                ref.name = "pAddress";
                ref.text = inlineNode.name;
                ref.line = inlineNode.line;
                props.push_back(ref);
                m_out.nodes.push_back(inlineNode);
                continue;
            }
            if (HasElementChildren(c))
                ThrowDescriptionError(source, Line(c), "unexpected content in <" + cname + "> of " + kind + " '" +
                                                           node.name + "'");
            props.push_back(MakeProperty(c));
        }
        m_out.nodes[index].properties = std::move(props);
    }

    // Emits one MaskedIntReg per StructEntry and no node for the StructReg itself. The properties
    // outside the entries are shared and copied into each result, so they are gathered in a first
    // pass, wherever they stand relative to the entries.
    void AddStructReg(xmlNode* e, const std::string& source) {
        std::vector<XmlProperty> common;
        std::vector<xmlNode*> entries;
        for (xmlNode* c = e->children; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE || Name(c) == "Extension") continue;
            if (Name(c) == "StructEntry") {
                entries.push_back(c);
                continue;
            }
            if (HasElementChildren(c))
                ThrowDescriptionError(source, Line(c), "unexpected content in <" + Name(c) + "> of a StructReg");
            common.push_back(MakeProperty(c));
        }
        // Without entries the element would vanish from the result unnoticed.
        if (entries.empty()) ThrowDescriptionError(source, Line(e), "<StructReg> without <StructEntry>");
        for (xmlNode* s : entries) {
            XmlNode node;
            node.kind = "MaskedIntReg";
            node.source = source;
            node.line = Line(s);
            node.name = Attr(s, "Name");
            if (node.name.empty()) ThrowDescriptionError(source, node.line, "<StructEntry> without a Name");
            CheckNameSpace(node, s, source);
            std::vector<XmlProperty> own;
            for (xmlNode* c = s->children; c; c = c->next) {
                if (c->type != XML_ELEMENT_NODE || Name(c) == "Extension") continue;
                if (HasElementChildren(c))
                    ThrowDescriptionError(source, Line(c), "unexpected content in <" + Name(c) + ">");
                own.push_back(MakeProperty(c));
            }
            // An entry's own property displaces the shared one of the same name. Bit and the pair
            // LSB/MSB describe the same thing, so either form displaces the other: with shared LSB
            // 0 and MSB 7, an entry with Bit 3 keeps just Bit 3.
            for (const XmlProperty& p : common) {
                const bool overridden = std::any_of(own.begin(), own.end(), [&](const XmlProperty& o) {
                    return o.name == p.name ||
                           ((o.name == "Bit") && (p.name == "LSB" || p.name == "MSB")) ||
                           ((p.name == "Bit") && (o.name == "LSB" || o.name == "MSB"));
                });
                if (!overridden) node.properties.push_back(p);
            }
            // Shared properties come first, followed by the entry's own.
            node.properties.insert(node.properties.end(), own.begin(), own.end());
            m_out.nodes.push_back(node);
        }
    }

    XmlDescription& m_out;
    const std::set<xmlNode*>& m_injected;
    const std::string& m_injectSource;
};

// Reads one version attribute as a decimal number of 0 to 65535; a missing or empty one gives the
// fallback. The source is unknown here, so the error is thrown without it and ParseDescription
// adds it.
uint16_t VersionPart(xmlNode* root, const char* name, uint16_t fallback) {
    const std::string v = Attr(root, name);
    if (v.empty()) return fallback;
    char* end = nullptr;
    const unsigned long n = std::strtoul(v.c_str(), &end, 10);
    // The end pointer must reach the terminator, so "12a" is refused, and "70000" fails the range
    // test that protects the cast to 16 bits.
    if (!end || *end != '\0' || n > 65535)
        ThrowDescriptionError("", Line(root), std::string("invalid ") + name + " '" + v + "'");
    return static_cast<uint16_t>(n);
}

// Serializes as indented UTF-8. The buffer is allocated by libxml2 and must go back through
// xmlFree.
std::string DumpDoc(xmlDoc* doc) {
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &mem, &size, "utf-8", 1);
    if (!mem) CORVANE_THROW(GENICAM_ERR_BAD_ALLOCATION, "Cannot write the XML description");
    std::string text(reinterpret_cast<const char*>(mem), static_cast<size_t>(size));
    xmlFree(mem);
    return text;
}

}  // namespace

// Returns the first match, or "" when the attribute is missing; HasAttribute tells that apart from
// an empty value.
std::string XmlProperty::Attribute(const std::string& attribute) const {
    for (const auto& a : attributes)
        if (a.first == attribute) return a.second;
    return "";
}

bool XmlProperty::HasAttribute(const std::string& attribute) const {
    for (const auto& a : attributes)
        if (a.first == attribute) return true;
    return false;
}

void ThrowDescriptionError(const std::string& source, int line, const std::string& reason) {
    std::ostringstream where;
    where << (source.empty() ? std::string("<description>") : source);
    if (line > 0) where << ", line " << line;
    CORVANE_THROW(GENICAM_ERR_INVALID_ARGUMENT, "Invalid GenICam description " << where.str() << ": " << reason);
}

// A null injectXml means there is nothing to merge. The model, vendor and version data come from
// the target's root; the injected root is checked for its schema but its attributes are not taken
// over.
XmlDescription ParseDescription(const std::string& xml, const std::string& source, const std::string* injectXml,
                                const std::string& injectSource) {
    DocPtr doc = ParseDom(xml, source);
    xmlNode* root = CheckRoot(doc.get(), source);
    std::set<xmlNode*> injected;
    DocPtr injectDoc(nullptr, xmlFreeDoc);
    if (injectXml) {
        injectDoc = ParseDom(*injectXml, injectSource);
        xmlNode* injectRoot = CheckRoot(injectDoc.get(), injectSource);
        injected = MergeInto(doc.get(), root, injectRoot);
    }
    XmlDescription out;
    out.source = source;
    out.modelName = Attr(root, "ModelName");
    out.vendorName = Attr(root, "VendorName");
    out.toolTip = Attr(root, "ToolTip");
    // Assigned just when present, so that the default in XmlDescription survives.
    if (HasAttr(root, "StandardNameSpace")) out.standardNameSpace = Attr(root, "StandardNameSpace");
    out.productGuid = Attr(root, "ProductGuid");
    out.versionGuid = Attr(root, "VersionGuid");
    try {
        out.deviceVersion[0] = VersionPart(root, "MajorVersion", 0);
        out.deviceVersion[1] = VersionPart(root, "MinorVersion", 0);
        out.deviceVersion[2] = VersionPart(root, "SubMinorVersion", 0);
        out.schemaVersion[0] = VersionPart(root, "SchemaMajorVersion", 1);
        out.schemaVersion[1] = VersionPart(root, "SchemaMinorVersion", 0);
        out.schemaVersion[2] = VersionPart(root, "SchemaSubMinorVersion", 0);
    } catch (const Exception& e) {
        // Adds the source name that VersionPart could not give.
        ThrowDescriptionError(source, Line(root), e.GetErrorMessage());
    }
    // The name space can state the minor version too. A name space ending in "Version_1_1" without
    // SchemaMinorVersion gives schema 1.1 instead of the fallback 1.0; an explicit attribute takes
    // precedence.
    if (root->ns && root->ns->href && ToStd(root->ns->href) == std::string(kNamespacePrefix) + "1" &&
        !HasAttr(root, "SchemaMinorVersion"))
        out.schemaVersion[1] = 1;
    Walker walker(out, injected, injectSource);
    walker.Walk(root);
    return out;
}

// Applies the same merge as ParseDescription but returns the merged XML. Neither the node types
// nor their properties are checked here, since no Walker runs.
std::string MergeDescriptions(const std::string& targetXml, const std::string& targetSource,
                              const std::string& injectXml, const std::string& injectSource) {
    DocPtr doc = ParseDom(targetXml, targetSource);
    xmlNode* root = CheckRoot(doc.get(), targetSource);
    DocPtr injectDoc = ParseDom(injectXml, injectSource);
    MergeInto(doc.get(), root, CheckRoot(injectDoc.get(), injectSource));
    return DumpDoc(doc.get());
}

// Returns a description holding the named node and everything it refers to, directly or through
// other nodes. If A refers to B and B to Device, asking for A keeps all three. An empty injectXml
// means no merge.
std::string ExtractSubtree(const std::string& xml, const std::string& injectXml, const std::string& rootName) {
    DocPtr doc = ParseDom(xml, "XMLData");
    xmlNode* root = CheckRoot(doc.get(), "XMLData");
    DocPtr injectDoc(nullptr, xmlFreeDoc);
    if (!injectXml.empty()) {
        injectDoc = ParseDom(injectXml, "InjectXMLData");
        MergeInto(doc.get(), root, CheckRoot(injectDoc.get(), "InjectXMLData"));
    }
    std::vector<xmlNode*> elements;
    CollectNodeElements(root, elements);
    std::map<std::string, xmlNode*> byName;
    // Assignment lets the last of several equal names win, unlike the map in MergeInto.
    for (xmlNode* e : elements)
        if (HasAttr(e, "Name")) byName[Attr(e, "Name")] = e;
    if (!byName.count(rootName))
        CORVANE_THROW(GENICAM_ERR_INVALID_ARGUMENT, "The description has no node named '" << rootName << "'");
    std::set<xmlNode*> keep;
    // A work list, not recursion: chains of references may be as long as the description.
    std::vector<xmlNode*> pending{byName[rootName]};
    while (!pending.empty()) {
        xmlNode* e = pending.back();
        pending.pop_back();
        // A node already kept is not scanned again, which ends the loop when nodes refer to each
        // other in a circle.
        if (!keep.insert(e).second) continue;
        // Descends into nested elements such as enumeration entries or inline formulas. This
        // recursion is as deep as the nesting inside one node, not as long as a reference chain.
        std::function<void(xmlNode*)> scan = [&](xmlNode* n) {
            for (xmlNode* c = n->children; c; c = c->next) {
                if (c->type != XML_ELEMENT_NODE) continue;
                if (HasElementChildren(c)) {
                    scan(c);
                    continue;
                }
                // Any leaf whose trimmed text equals a node name counts as a reference, whatever
                // its tag. A description text that happens to match therefore keeps one node too
                // many, which does no harm to the references.
                auto it = byName.find(Content(c));
                if (it != byName.end() && it->second != e) pending.push_back(it->second);
            }
        };
        scan(e);
    }
    DocPtr outDoc(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")), xmlFreeDoc);
    xmlNode* outRoot = xmlDocCopyNode(root, outDoc.get(), 2);  // the root with its attributes
    xmlDocSetRootElement(outDoc.get(), outRoot);
    // Walks the elements instead of the keep set, which is ordered by pointer value, so the output
    // follows document order. Groups are not recreated.
    for (xmlNode* e : elements)
        if (keep.count(e)) xmlAddChild(outRoot, xmlDocCopyNode(e, outDoc.get(), 1));
    return DumpDoc(outDoc.get());
}

// Binary mode leaves line ends and bytes alone, which ExtractXmlFromZipFile needs for archives. An
// empty file gives an empty string, because that sets a failure flag on the string stream and not
// the bad flag of the input.
std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) CORVANE_THROW(GENICAM_ERR_ACCESS, "Cannot open the file '" << path << "'");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) CORVANE_THROW(GENICAM_ERR_ACCESS, "Cannot read the file '" << path << "'");
    return text.str();
}

// An existing file is truncated on opening, so its old content is gone even if writing fails
// afterwards.
void WriteTextFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) CORVANE_THROW(GENICAM_ERR_ACCESS, "Cannot create the file '" << path << "'");
    out << text;
    // Pushes buffered data out so that a write error, such as a full disk, shows up in the check
    // below and not unnoticed in the destructor.
    out.flush();
    if (!out) CORVANE_THROW(GENICAM_ERR_ACCESS, "Cannot write the file '" << path << "'");
}

namespace {

// Inflates a member in pieces, never trusting the size the archive's directory claims.
std::string Inflate(zip_t* za, zip_uint64_t index, const std::string& name, const std::string& source, size_t maxSize) {
    zip_stat_t st;
    zip_stat_init(&st);
    // Refuses early when the directory already admits an excessive size; the running total below
    // covers a missing or understated one.
    if (zip_stat_index(za, index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && st.size > maxSize)
        ThrowDescriptionError(source, 0, "ZIP member '" + name + "' holds " + std::to_string(st.size) +
                                             " bytes, more than the limit of " + std::to_string(maxSize));
    zip_file_t* zf = zip_fopen_index(za, index, 0);
    if (!zf) ThrowDescriptionError(source, 0, "cannot open ZIP member '" + name + "': " + zip_strerror(za));
    std::string text;
    std::vector<char> piece(64 * 1024);
    for (;;) {
        const zip_int64_t got = zip_fread(zf, piece.data(), piece.size());
        if (got < 0) {
            zip_fclose(zf);
            ThrowDescriptionError(source, 0, "cannot decompress ZIP member '" + name + "'");
        }
        if (got == 0) break;
        // Tested before appending, so text does not grow past maxSize; a member of exactly that
        // size passes. With a limit of 100000, a first piece of 65536 bytes is kept and a second
        // of 40000 is refused, as the total would be 105536.
        if (text.size() + static_cast<size_t>(got) > maxSize) {
            zip_fclose(zf);
            ThrowDescriptionError(source, 0, "ZIP member '" + name + "' inflates to more than the limit of " +
                                                 std::to_string(maxSize) + " bytes");
        }
        text.append(piece.data(), static_cast<size_t>(got));
    }
    zip_fclose(zf);
    return text;
}

// Takes the first member in archive order whose name ends in ".xml" in any letter case, and
// ignores further ones.
std::string ReadFirstXml(zip_t* za, const std::string& source, size_t maxSize) {
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(za, static_cast<zip_uint64_t>(i), 0);
        if (!name) continue;
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        // The length test comes first because size() - 4 would wrap around for shorter names.
        if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".xml") != 0) continue;
        return Inflate(za, static_cast<zip_uint64_t>(i), name, source, maxSize);
    }
    ThrowDescriptionError(source, 0, "the ZIP archive holds no .xml file");
}

}  // namespace

// The data is not copied, so it must stay valid until the archive is discarded, which happens
// before this function returns or throws.
std::string ExtractXmlFromZipData(const void* data, size_t size, const std::string& source, size_t maxSize) {
    if (!data || size == 0) ThrowDescriptionError(source, 0, "no ZIP data");
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_buffer_create(data, size, 0, &error);
    if (!src) {
        const std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        ThrowDescriptionError(source, 0, "cannot read the ZIP data: " + why);
    }
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &error);
    if (!za) {
        // A successful open takes over the source; after a failed one it still belongs to the
        // caller and must be freed here.
        zip_source_free(src);
        // The text belongs to the error object, so it is copied before zip_error_fini releases it.
        const std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        ThrowDescriptionError(source, 0, "not a valid ZIP archive: " + why);
    }
    zip_error_fini(&error);
    try {
        std::string text = ReadFirstXml(za, source, maxSize);
        // Closes the archive without writing anything back; the catch block does the same when
        // reading throws.
        zip_discard(za);
        return text;
    } catch (...) {
        zip_discard(za);
        throw;
    }
}

// Loads the whole archive into memory, relies on the default size limit and uses the path as the
// source name in errors.
std::string ExtractXmlFromZipFile(const std::string& path) {
    const std::string data = ReadTextFile(path);
    return ExtractXmlFromZipData(data.data(), data.size(), path);
}

// Builds an archive with a single member in a growing memory buffer and returns its bytes. The
// steps must run in this order: libzip writes the archive in zip_close, and just after that can
// the buffer be read back.
std::vector<uint8_t> CompressToZip(const std::string& text, const std::string& memberName) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* archive = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!archive) CORVANE_THROW(GENICAM_ERR_BAD_ALLOCATION, "Cannot create a ZIP archive: " << zip_error_strerror(&error));
    zip_t* za = zip_open_from_source(archive, ZIP_TRUNCATE, &error);
    if (!za) {
        zip_source_free(archive);
        const std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        CORVANE_THROW(GENICAM_ERR_RUN_TIME, "Cannot create a ZIP archive: " << why);
    }
    zip_error_fini(&error);
    // zip_close releases the archive's own reference to the buffer. This extra one keeps the
    // buffer alive for reading and is given back by zip_source_free on each later path.
    zip_source_keep(archive);
    // Copies the message before zip_discard frees the archive that owns it, then drops both
    // references to the buffer. It ends by throwing, so the code after a call to it can assume
    // success.
    auto fail = [&](const std::string& what) {
        const std::string why = zip_strerror(za);
        zip_discard(za);
        zip_source_free(archive);
        CORVANE_THROW(GENICAM_ERR_RUN_TIME, "Cannot " << what << ": " << why);
    };
    // The text is referenced, not copied, and must remain unchanged until zip_close has read it.
    zip_source_t* member = zip_source_buffer(za, text.data(), text.size(), 0);
    if (!member) fail("add the ZIP member");
    if (zip_file_add(za, memberName.c_str(), member, ZIP_FL_ENC_UTF_8) < 0) {
        // The archive owns the member once it has been added; after a failed add it must still be
        // freed here.
        zip_source_free(member);
        fail("add the ZIP member");
    }
    // A failed zip_close leaves the archive open, so fail can still take its message and discard
    // it.
    if (zip_close(za) < 0) fail("write the ZIP archive");
    std::vector<uint8_t> bytes;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(archive, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && zip_source_open(archive) == 0) {
        bytes.resize(static_cast<size_t>(st.size));
        const zip_int64_t got = bytes.empty() ? 0 : zip_source_read(archive, bytes.data(), st.size);
        zip_source_close(archive);
        // A failed or short read empties the result, so that all read-back failures end in the
        // single check below. An archive with a member has at least its headers, so empty cannot
        // mean success.
        if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) bytes.clear();
    }
    zip_source_free(archive);
    if (bytes.empty()) CORVANE_THROW(GENICAM_ERR_RUN_TIME, "Cannot read back the ZIP archive");
    return bytes;
}

}  // namespace Corvane::GenApi::impl
