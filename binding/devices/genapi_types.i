// The GenApi node types that cameras and the transport-layer classes hand out. The GenApi
// bindings declare them in full; these declarations keep the device bindings self-contained.
namespace Corvane {
namespace GenApi {
struct INodeMap;
struct IInteger;
struct IFloat;
struct IBoolean;
struct ICommand;
struct IString;
struct IRegister;
struct IEnumeration;
template <class EnumT> struct IEnumerationT;
}
}
