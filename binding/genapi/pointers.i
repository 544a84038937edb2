// The typed node pointers (CIntegerPtr, ...) and the access-mode tests. A pointer is a typed,
// nullable view of a node: it does not own the node, so it carries the owner of the node it was
// made from (see lifetime.i).
namespace Corvane {
namespace GenApi {

template <class T, class B = IBase>
class CPointer {
public:
  CPointer();
  CPointer(B *pB);
  virtual ~CPointer();
  T &operator*() const;
  T &operator()() const;
  T *operator->() const;
  bool IsValid() const;
  operator bool() const;
  bool operator==(T *pT) const;
  bool operator==(const CPointer<T, B> &rT) const;
  bool operator==(int nMustBeNull) const;
  bool operator!=(const CPointer<T, B> &rT) const;
  bool operator!=(T *pT) const;
  bool operator!=(std::nullptr_t) const;
  bool operator!=(int nMustBeNull) const;
  bool operator!=(long nMustBeNull) const;
};

}
}

// Any single argument reaches the node constructor, so that a wrong one is named in its message.
%typemap(typecheck, precedence=SWIG_TYPECHECK_POINTER) Corvane::GenApi::IBase *pB, Corvane::GenApi::INodeMap *pB "$1 = 1;"

// The pointer itself, as a receiver, is named the way the SDK's own messages spell it: the
// template arguments without their namespace (references keep the generator's full spelling).
%define TERVOLO_CPOINTER_RECEIVER(T, B, Qualifier, Spelling)
%typemap(in, noblock=1) Corvane::GenApi::CPointer<Corvane::GenApi::T, Corvane::GenApi::B> Qualifier * (void *argp = 0, int res = 0) {
  res = SWIG_ConvertPtr($input, &argp, $descriptor, $disown | %convertptr_flags);
  if (!SWIG_IsOK(res)) {
    SWIG_exception_fail(SWIG_ArgError(res), "in method '" "$symname" "', argument " "$argnum" " of type '" Spelling "'");
  }
  $1 = %reinterpret_cast(argp, $ltype);
}
%typemap(check, noblock=1) Corvane::GenApi::CPointer<Corvane::GenApi::T, Corvane::GenApi::B> Qualifier *self {
  if (!$1) SWIG_exception_fail(SWIG_ValueError, "invalid null reference in method '" "$symname" "', argument " "$argnum" " of type '" Spelling "'");
}
%enddef

// A pointer made from a node keeps that node's map alive. A new proxy has no pointer object
// yet: it is set directly (the generator's default first tries, and fails, to extend one).
%define TERVOLO_CPOINTER(Name, T, B)
TERVOLO_CPOINTER_RECEIVER(T, B, , "Corvane::GenApi::CPointer< " #T "," #B " > *")
TERVOLO_CPOINTER_RECEIVER(T, B, const, "Corvane::GenApi::CPointer< " #T "," #B " > const *")
%feature("shadow") Corvane::GenApi::CPointer<Corvane::GenApi::T, Corvane::GenApi::B>::CPointer %{
    def __init__(self, *args):
        self.this = $action(*args)
        if args:
            owner = getattr(args[0], "_owner", None)
            if owner is None and isinstance(args[0], NodeMap):
                owner = args[0]
            if owner is not None:
                self._owner = owner
%}
%template(Name) Corvane::GenApi::CPointer<Corvane::GenApi::T, Corvane::GenApi::B>;
%enddef

TERVOLO_CPOINTER(CBasePtr, IBase, IBase)
TERVOLO_CPOINTER(CNodePtr, INode, IBase)
TERVOLO_CPOINTER(CValuePtr, IValue, IBase)
TERVOLO_CPOINTER(CCategoryPtr, ICategory, IBase)
TERVOLO_CPOINTER(CBooleanPtr, IBoolean, IBase)
TERVOLO_CPOINTER(CIntegerPtr, IInteger, IBase)
TERVOLO_CPOINTER(CStringPtr, IString, IBase)
TERVOLO_CPOINTER(CRegisterPtr, IRegister, IBase)
TERVOLO_CPOINTER(CEnumerationPtr, IEnumeration, IBase)
TERVOLO_CPOINTER(CEnumEntryPtr, IEnumEntry, IBase)
TERVOLO_CPOINTER(CCommandPtr, ICommand, IBase)
TERVOLO_CPOINTER(CSelectorPtr, ISelector, IBase)
TERVOLO_CPOINTER(_SWIG_CFltPtr, IFloat, IBase)
TERVOLO_CPOINTER(CNodeMapPtr, INodeMap, INodeMap)
TERVOLO_CPOINTER(CNodeMapDynPtr, INodeMapDyn, INodeMap)
TERVOLO_CPOINTER(CDeviceInfoPtr, IDeviceInfo, INodeMap)

// CFloatPtr: the float pointer plus the integer or enumeration its node is a cast alias of.
%feature("shadow") Corvane::GenApi::CFloatPtr::CFloatPtr %{
    def __init__(self, *args):
        self.this = $action(*args)
        if args:
            owner = getattr(args[0], "_owner", None)
            if owner is not None:
                self._owner = owner
%}
// Destroyed through the destructor of its template base (virtual), which its proxy inherits.
%nodefaultdtor Corvane::GenApi::CFloatPtr;
namespace Corvane {
namespace GenApi {
class CFloatPtr : public CPointer<IFloat, IBase> {
public:
  CFloatPtr();
  CFloatPtr(IBase *pB);
  IInteger *GetIntAlias();
  IEnumeration *GetEnumAlias();
};

// Access-mode tests, on a mode, a node or a pointer (an empty pointer is never readable).
bool IsReadable(const IBase *p);
bool IsWritable(const IBase *p);
bool IsImplemented(const IBase *p);
bool IsAvailable(const IBase *p);
// The forms on a node reference: never chosen (a node passes the pointer form first), but part
// of each test's overload list.
%{
namespace Corvane::GenApi {
inline bool IsReadable(const IBase &r) { return IsReadable(&r); }
inline bool IsWritable(const IBase &r) { return IsWritable(&r); }
inline bool IsImplemented(const IBase &r) { return IsImplemented(&r); }
inline bool IsAvailable(const IBase &r) { return IsAvailable(&r); }
}
%}
bool IsReadable(const IBase &r);
bool IsWritable(const IBase &r);
bool IsImplemented(const IBase &r);
bool IsAvailable(const IBase &r);
template <class T, class B> bool IsReadable(const CPointer<T, B> &ptr);
template <class T, class B> bool IsWritable(const CPointer<T, B> &ptr);
template <class T, class B> bool IsImplemented(const CPointer<T, B> &ptr);
template <class T, class B> bool IsAvailable(const CPointer<T, B> &ptr);
}
}
%define TERVOLO_ACCESS_TESTS(T)
%template(IsReadable) Corvane::GenApi::IsReadable<Corvane::GenApi::T, Corvane::GenApi::IBase>;
%template(IsWritable) Corvane::GenApi::IsWritable<Corvane::GenApi::T, Corvane::GenApi::IBase>;
%template(IsImplemented) Corvane::GenApi::IsImplemented<Corvane::GenApi::T, Corvane::GenApi::IBase>;
%template(IsAvailable) Corvane::GenApi::IsAvailable<Corvane::GenApi::T, Corvane::GenApi::IBase>;
%enddef
TERVOLO_ACCESS_TESTS(IBase)
TERVOLO_ACCESS_TESTS(INode)
TERVOLO_ACCESS_TESTS(IValue)
TERVOLO_ACCESS_TESTS(ICategory)
TERVOLO_ACCESS_TESTS(IBoolean)
TERVOLO_ACCESS_TESTS(IInteger)
TERVOLO_ACCESS_TESTS(IString)
TERVOLO_ACCESS_TESTS(IRegister)
TERVOLO_ACCESS_TESTS(IEnumeration)
TERVOLO_ACCESS_TESTS(IEnumEntry)
TERVOLO_ACCESS_TESTS(ISelector)
TERVOLO_ACCESS_TESTS(ICommand)
TERVOLO_ACCESS_TESTS(IFloat)
namespace Corvane {
namespace GenApi {
bool IsReadable(EAccessMode AccessMode);
bool IsWritable(EAccessMode AccessMode);
bool IsImplemented(EAccessMode AccessMode);
bool IsAvailable(EAccessMode AccessMode);
bool IsVisible(EVisibility Visibility, EVisibility MaxVisiblity);
bool IsCacheable(ECachingMode CachingMode);
EAccessMode Combine(EAccessMode Peter, EAccessMode Paul);
EVisibility Combine(EVisibility Peter, EVisibility Paul);
ECachingMode Combine(ECachingMode Peter, ECachingMode Paul);
Corvane::GenICam::gcstring GetInterfaceName(IBase *pBase);
}
}
