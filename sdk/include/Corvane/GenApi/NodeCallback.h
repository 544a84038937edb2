// Node callbacks: code that runs when a node changes (its value, or state that the node map
// invalidated), on the thread that made the change.
#pragma once

#include <functional>
#include <vector>

#include "Corvane/BindingLiterals.h"
#include "Corvane/Exception.h"
#include "Corvane/GenApi/INode.h"
#include "Corvane/Export.h"

namespace Corvane {
namespace GenApi {

// The abstract callback that a node stores. The node owns it from registration on and disposes
// of it with Destroy().
class CORVANE_API CNodeCallback {
public:
    // A callback for pNode that answers notifications of the given kind.
    CNodeCallback(INode* pNode, ECallbackType CallbackType) : m_pNode(pNode), m_CallbackType(CallbackType) {}
    // Disposed of through Destroy().
    virtual ~CNodeCallback() {}
    // Called by the node map with the kind of notification that is being delivered.
    virtual void operator()(ECallbackType CallbackType) const = 0;
    // Frees the callback; the node calls it when the registration ends.
    virtual void Destroy() = 0;
    // The node the callback is registered on.
    INode* GetNode() { return m_pNode; }

protected:
    INode* m_pNode;
    ECallbackType m_CallbackType;
};

#ifndef SWIG
// Whether a function object can be called: empty std::function objects and null function
// pointers cannot.
template <class Function>
inline bool IsCallableFunction(const Function&) {
    return true;
}
template <class R, class Arg>
inline bool IsCallableFunction(const std::function<R(Arg)>& f) {
    return static_cast<bool>(f);
}
template <class R, class Arg>
inline bool IsCallableFunction(R (*f)(Arg)) {
    return f != 0;
}

// A callback that calls a function object with the node.
template <class Function>
class CORVANE_API Function_NodeCallback : public CNodeCallback {
public:
    Function_NodeCallback(INode* pNode, const Function& function, ECallbackType CallbackType)
        : CNodeCallback(pNode, CallbackType), m_pFunction(function) {}
    virtual void operator()(ECallbackType CallbackType) const {
        if (CallbackType == m_CallbackType && IsCallableFunction(m_pFunction)) m_pFunction(m_pNode);
    }
    virtual void Destroy() { delete this; }

private:
    Function m_pFunction;
};

// A callback that calls a member function of a client object with the node.
template <class Client, class Member>
class CORVANE_API Member_NodeCallback : public CNodeCallback {
public:
    Member_NodeCallback(INode* pNode, Client& client, Member member, ECallbackType CallbackType)
        : CNodeCallback(pNode, CallbackType), m_Client(client), m_pMemberFunc(member) {}
    virtual void operator()(ECallbackType CallbackType) const {
        if (CallbackType == m_CallbackType && m_pMemberFunc) (m_Client.*m_pMemberFunc)(m_pNode);
    }
    virtual void Destroy() { delete this; }

private:
    Client& m_Client;
    Member m_pMemberFunc;
};

// Registers a function object (anything callable with an INode*) on a node.
template <class Function>
// Registers a function object (anything callable with an INode*) on a node.
// @param pNode  The node to watch.
// @param f  Called with the node after each change.
// @param CallbackType  When it is called: cbPostInsideLock (the default) or cbPostOutsideLock.
// @return A handle for Deregister().
CallbackHandleType Register(INode* pNode, Function f, ECallbackType CallbackType = cbPostInsideLock) {
    CNodeCallback* pCallback = new Function_NodeCallback<Function>(pNode, f, CallbackType);
    try {
        return pNode->RegisterCallback(pCallback);
    } catch (...) {
        pCallback->Destroy();
        throw;
    }
}

// Registers a member function of a client object on a node.
template <class Client, class Member>
CallbackHandleType Register(INode* pNode, Client& c, Member m, ECallbackType CallbackType = cbPostInsideLock) {
    CNodeCallback* pCallback = new Member_NodeCallback<Client, Member>(pNode, c, m, CallbackType);
    try {
        return pNode->RegisterCallback(pCallback);
    } catch (...) {
        pCallback->Destroy();
        throw;
    }
}

#endif  // SWIG

// Removes a registration, whatever node it is on. A handle whose registration has already gone
// (deregistered, or its node map destroyed) is ignored. After this returns the callback is never
// called again.
// @param pCallbackInfo  The handle Register() returned.
CORVANE_API void Deregister(CallbackHandleType pCallbackInfo);

}  // namespace GenApi
}  // namespace Corvane

// The callback class that the binding offers to Python: a subclass implements
// CallbackFunction; RegisterNodeCallback and DeregisterNodeCallback keep a stack of its
// registrations, so each deregistration undoes the most recent remaining one.
class CORVANE_API NodeCallback {
public:
    // A callback object to derive from: override CallbackFunction().
    NodeCallback() {}
    // Deregister the callback before it goes.
    virtual ~NodeCallback() {}
    // Called after the node it is registered on changes, on the thread that made the change (an SDK
    // thread or the caller's), with the interpreter lock held.
    // @param node  The node that changed.
    virtual void CallbackFunction(Corvane::GenApi::INode* node) = 0;

    // Removes and returns the handle of the most recent remaining registration.
    // @throws CORVANE_ERR_NOT_INITIALIZED when no registration remains.
    Corvane::GenApi::CallbackHandleType GetCallbackAddr() {
        if (m_handles.empty())
            throw Corvane::Exception(Corvane::BindingLiterals::kLineCallbackDeregistered,
                                     Corvane::BindingLiterals::kWrapperSource, "NodeCallback::GetCallbackAddr",
                                     Corvane::BindingLiterals::kBuildDate, Corvane::BindingLiterals::kBuildTime,
                                     "Callback function already deregistered.",
                                     Corvane::CORVANE_ERR_NOT_INITIALIZED);
        const Corvane::GenApi::CallbackHandleType handle = m_handles.back();
        m_handles.pop_back();
        return handle;
    }
    // Records the handle of a new registration.
    void AddCallbackAddr(Corvane::GenApi::CallbackHandleType handle) { m_handles.push_back(handle); }

private:
    std::vector<Corvane::GenApi::CallbackHandleType> m_handles;
};

// Calls f.CallbackFunction(node) after every change of pNode, until DeregisterNodeCallback(f).
// Keep f alive while it is registered.
// @param pNode  The node to watch.
// @param f  The callback object.
inline void RegisterNodeCallback(Corvane::GenApi::INode* pNode, NodeCallback& f) {
    using namespace std::placeholders;
    const Corvane::GenApi::CallbackHandleType handle = Corvane::GenApi::Register(
        pNode, std::function<void(Corvane::GenApi::INode*)>(std::bind(&NodeCallback::CallbackFunction, &f, _1)),
        Corvane::GenApi::cbPostInsideLock);
    f.AddCallbackAddr(handle);
}

// Undoes the most recent remaining registration of f.
// @throws CORVANE_ERR_NOT_INITIALIZED when f has no registration left.
inline void DeregisterNodeCallback(NodeCallback& f) { Corvane::GenApi::Deregister(f.GetCallbackAddr()); }
