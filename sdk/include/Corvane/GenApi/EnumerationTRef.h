// CEnumerationTRef: the implementation of IEnumerationT<EnumT> over an enumeration node of a node
// map. The owner fills the member-to-entry table with SetNumEnums and SetEnumReference (member i
// maps to the entry whose symbolic name is given) and points the reference at the node with
// SetReference. Every other operation is forwarded to the node.
#pragma once

#include <string>
#include <vector>

#include "Corvane/Exception.h"
#include "Corvane/GenApi/IEnumerationT.h"
#include "Corvane/GenApi/Nodes.h"
#include "Corvane/Export.h"

namespace Corvane {
namespace GenApi {

template <class EnumT>
class CORVANE_API CEnumerationTRef : public EnumNode, public IEnumerationT<EnumT> {
public:
    using EnumNode::GetEntry;
    using EnumNode::operator=;

    // A reference to no enumeration node yet; bind it with SetReference.
    CEnumerationTRef() {}
    // A reference to an enumeration node; the member-to-entry table still has to be filled.
    // @param pNode  the enumeration node; null leaves the reference unbound
    explicit CEnumerationTRef(INode* pNode) { Node::SetReference(pNode); }
    virtual void SetReference(IBase* pBase) { Node::SetReference(pBase); }
    void SetReference(INode* pBase) { Node::SetReference(pBase); }

    // IEnumReference
    virtual void SetNumEnums(int NumEnums) { m_names.assign(NumEnums < 0 ? 0 : NumEnums, std::string()); }
    virtual void SetEnumReference(int Index, Corvane::GenICam::gcstring Name) {
        if (Index < 0) return;
        if (static_cast<size_t>(Index) >= m_names.size()) m_names.resize(static_cast<size_t>(Index) + 1);
        m_names[static_cast<size_t>(Index)] = Name.c_str();
    }

    // IEnumerationT
    virtual void SetValue(EnumT Value, bool Verify = true) {
        IEnumEntry* entry = GetEntry(Value);
        if (!entry) Fail(__LINE__, "SetValue", "the value has no entry in the enumeration", GENICAM_ERR_INVALID_ARGUMENT);
        EnumNode::SetIntValue(entry->GetValue(), Verify);
    }
    virtual IEnumeration& operator=(EnumT Value) {
        SetValue(Value, true);
        return *this;
    }
    virtual EnumT GetValue(bool Verify = false, bool IgnoreCache = false) {
        IEnumEntry* entry = EnumNode::GetCurrentEntry(Verify, IgnoreCache);
        const std::string symbolic = entry ? entry->GetSymbolic().c_str() : "";
        for (size_t i = 0; i < m_names.size(); ++i)
            if (!m_names[i].empty() && m_names[i] == symbolic) return static_cast<EnumT>(i);
        Fail(__LINE__, "GetValue", ("the current entry '" + symbolic + "' has no member of the enumeration type").c_str(),
             GENICAM_ERR_RUN_TIME);
        return static_cast<EnumT>(0);
    }
    virtual EnumT operator()() { return GetValue(); }
    virtual IEnumEntry* GetEntry(const EnumT Value) {
        const size_t index = static_cast<size_t>(Value);
        if (static_cast<int64_t>(Value) < 0 || index >= m_names.size() || m_names[index].empty()) return 0;
        return EnumNode::GetEntryByName(m_names[index].c_str());
    }

private:
    static void Fail(int line, const char* function, const char* message, Corvane::Error code) {
        throw Corvane::Exception(line, "corvgenapi\\EnumerationTRef", function, message, code);
    }
    std::vector<std::string> m_names;
};

}  // namespace GenApi
}  // namespace Corvane
