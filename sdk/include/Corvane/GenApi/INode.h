// Every node of a node map.
#pragma once

#include "Corvane/Exception.h"
#include "Corvane/GenApi/Container.h"
#include "Corvane/GenApi/IBase.h"
#include "Corvane/GenApi/IReference.h"
#include "Corvane/GenApi/ISelector.h"
#include "Corvane/Export.h"

namespace Corvane {
namespace GenApi {

struct INodeMap;
class CNodeCallback;

struct CORVANE_API INode : virtual public IBase, virtual public ISelector, virtual public IReference {
    // The node's name, such as "ExposureTime".
    // @param FullQualified  True to add the name space prefix ("Std::" or "Cust::").
    virtual Corvane::GenICam::gcstring GetName(bool FullQualified = false) const = 0;
    // Whether the node is a standard (Standard) or vendor-specific (Custom) feature.
    virtual ENameSpace GetNameSpace() const = 0;
    // Who the node is meant for: Beginner, Expert, Guru or Invisible.
    virtual EVisibility GetVisibility() const = 0;
    // Drops cached values of the node and tells everyone who depends on it.
    virtual void InvalidateNode() = 0;
    // Whether the node's value may be cached.
    virtual bool IsCachable() const = 0;
    // Whether the node's access mode may be cached (Yes, No or _UndefinedYesNo).
    virtual EYesNo IsAccessModeCacheable() const = 0;
    // How the node caches: NoCache, WriteThrough or WriteAround.
    virtual ECachingMode GetCachingMode() const = 0;
    // Milliseconds between two polls of the node, -1 when it is not polled.
    virtual int64_t GetPollingTime() const = 0;
    // A one-line explanation of the feature, for tool tips.
    virtual Corvane::GenICam::gcstring GetToolTip() const = 0;
    // A longer explanation of the feature.
    virtual Corvane::GenICam::gcstring GetDescription() const = 0;
    // The name to show people ("Exposure Time").
    virtual Corvane::GenICam::gcstring GetDisplayName() const = 0;
    // The name of the device the node belongs to.
    virtual Corvane::GenICam::gcstring GetDeviceName() const = 0;
    // The nodes this node refers to.
    // @param Children  Filled with the nodes.
    // @param LinkType  Which references: ctReadingChildren, ctWritingChildren, ...
    virtual void GetChildren(NodeList_t& Children, ELinkType LinkType = ctReadingChildren) const = 0;
    // The nodes that refer to this node.
    // @param Parents  Filled with the nodes.
    virtual void GetParents(NodeList_t& Parents) const = 0;
    // Calls pCallback whenever the node changes (on the thread that made the change). The node owns
    // pCallback from now on and disposes of it with Destroy() when it is deregistered or the node map
    // ends.
    // @param pCallback  The callback (see Register() for Python functions).
    // @return A handle for DeregisterCallback().
    virtual CallbackHandleType RegisterCallback(CNodeCallback* pCallback) = 0;
    // Removes a callback registered with RegisterCallback().
    // @param hCallback  The handle RegisterCallback() returned.
    // @return False when the handle is unknown.
    virtual bool DeregisterCallback(CallbackHandleType hCallback) = 0;
    // The node map the node belongs to.
    virtual INodeMap* GetNodeMap() const = 0;
    // The id of the device event that updates this node, or empty.
    virtual Corvane::GenICam::gcstring GetEventID() const = 0;
    // Whether the node is saved and restored by feature bags (settings files).
    virtual bool IsStreamable() const = 0;
    // The names of the node's properties as given in its description.
    // @param PropertyNames  Filled with the names.
    virtual void GetPropertyNames(Corvane::GenICam::gcstring_vector& PropertyNames) const = 0;
    // One property of the node's description.
    // @param PropertyName  The property, such as "Unit".
    // @param ValueStr  Receives its value.
    // @param AttributeStr  Receives its attributes.
    // @return False when the node has no such property.
    virtual bool GetProperty(const Corvane::GenICam::gcstring& PropertyName, Corvane::GenICam::gcstring& ValueStr,
                             Corvane::GenICam::gcstring& AttributeStr) = 0;
    // Restricts the node's access mode for this process (never widens it).
    // @param ImposedAccessMode  The most the node may allow.
    virtual void ImposeAccessMode(EAccessMode ImposedAccessMode) = 0;
    // Changes the visibility the node reports.
    // @param ImposedVisibility  The new visibility.
    virtual void ImposeVisibility(EVisibility ImposedVisibility) = 0;
    // The node this one is an alias of, or null.
    virtual INode* GetAlias() const = 0;
    // The node of another type this one is a cast alias of, or null.
    virtual INode* GetCastAlias() const = 0;
    // Where further documentation of the feature is found, or empty.
    virtual Corvane::GenICam::gcstring GetDocuURL() const = 0;
    // Whether the feature is kept only for old programs.
    virtual bool IsDeprecated() const = 0;
    // The node's type: intfIInteger, intfIFloat, intfIEnumeration...
    virtual EInterfaceType GetPrincipalInterfaceType() const = 0;
    // Whether the node is a feature users see (reachable from the Root category).
    virtual bool IsFeature() const = 0;

    // Comparison with the null value: a node is never null.
    // @throws GENICAM_ERR_LOGICAL for any other number.
    bool operator==(int nullPtr) const;
    // Comparison with the null value: a node is never null.
    // @throws GENICAM_ERR_LOGICAL for any other number.
    bool operator!=(int nullPtr) const;

protected:
    // Owned by the node map.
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
