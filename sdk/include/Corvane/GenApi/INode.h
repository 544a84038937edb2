// Every node of a node map.
#pragma once

#include "Corvane/Exception.h"
#include "Corvane/GenApi/Container.h"
#include "Corvane/GenApi/IBase.h"
#include "Corvane/GenApi/IReference.h"
#include "Corvane/GenApi/ISelector.h"

namespace Corvane {
namespace GenApi {

struct INodeMap;
class CNodeCallback;

struct INode : virtual public IBase, virtual public ISelector, virtual public IReference {
    // The node's name; with FullQualified the name space prefix ("Std::" or "Cust::") too.
    virtual Corvane::GenICam::gcstring GetName(bool FullQualified = false) const = 0;
    virtual ENameSpace GetNameSpace() const = 0;
    virtual EVisibility GetVisibility() const = 0;
    // Drops cached values of the node and tells everyone who depends on it.
    virtual void InvalidateNode() = 0;
    virtual bool IsCachable() const = 0;
    virtual EYesNo IsAccessModeCacheable() const = 0;
    virtual ECachingMode GetCachingMode() const = 0;
    // Milliseconds between two polls of the node, -1 when it is not polled.
    virtual int64_t GetPollingTime() const = 0;
    virtual Corvane::GenICam::gcstring GetToolTip() const = 0;
    virtual Corvane::GenICam::gcstring GetDescription() const = 0;
    virtual Corvane::GenICam::gcstring GetDisplayName() const = 0;
    virtual Corvane::GenICam::gcstring GetDeviceName() const = 0;
    virtual void GetChildren(NodeList_t& Children, ELinkType LinkType = ctReadingChildren) const = 0;
    virtual void GetParents(NodeList_t& Parents) const = 0;
    // The node owns pCallback from now on and disposes of it with Destroy() when it is
    // deregistered or the node map ends.
    virtual CallbackHandleType RegisterCallback(CNodeCallback* pCallback) = 0;
    virtual bool DeregisterCallback(CallbackHandleType hCallback) = 0;
    virtual INodeMap* GetNodeMap() const = 0;
    virtual Corvane::GenICam::gcstring GetEventID() const = 0;
    virtual bool IsStreamable() const = 0;
    virtual void GetPropertyNames(Corvane::GenICam::gcstring_vector& PropertyNames) const = 0;
    virtual bool GetProperty(const Corvane::GenICam::gcstring& PropertyName, Corvane::GenICam::gcstring& ValueStr,
                             Corvane::GenICam::gcstring& AttributeStr) = 0;
    virtual void ImposeAccessMode(EAccessMode ImposedAccessMode) = 0;
    virtual void ImposeVisibility(EVisibility ImposedVisibility) = 0;
    virtual INode* GetAlias() const = 0;
    virtual INode* GetCastAlias() const = 0;
    virtual Corvane::GenICam::gcstring GetDocuURL() const = 0;
    virtual bool IsDeprecated() const = 0;
    virtual EInterfaceType GetPrincipalInterfaceType() const = 0;
    virtual bool IsFeature() const = 0;

    // Comparison with the null value: a node is never null. Any other integer is a logical
    // error (GENICAM_ERR_LOGICAL).
    bool operator==(int nullPtr) const;
    bool operator!=(int nullPtr) const;

protected:
    virtual ~INode() {}
};

inline bool INode::operator==(int nullPtr) const {
    if (nullPtr != 0)
        throw Corvane::Exception(__LINE__, "corvgenapi\\INode", "Corvane::GenApi::INode::operator ==",
                                 "LogicalErrorException argument must be NULL", GENICAM_ERR_LOGICAL);
    return false;
}

inline bool INode::operator!=(int nullPtr) const {
    if (nullPtr != 0)
        throw Corvane::Exception(__LINE__, "corvgenapi\\INode", "Corvane::GenApi::INode::operator !=",
                                 "LogicalErrorException argument must be NULL", GENICAM_ERR_LOGICAL);
    return true;
}

}  // namespace GenApi
}  // namespace Corvane
