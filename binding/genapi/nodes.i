// The SDK's concrete node classes. Bound so that their names, bases and methods exist; no
// function of the module makes one, so they have no constructor here.
%define TERVOLO_NO_CONSTRUCTOR(Class)
%ignore Corvane::GenApi::Class::Class;
%enddef
TERVOLO_NO_CONSTRUCTOR(Node)
TERVOLO_NO_CONSTRUCTOR(ValueNode)
TERVOLO_NO_CONSTRUCTOR(IntegerNode)
TERVOLO_NO_CONSTRUCTOR(FloatNode)
TERVOLO_NO_CONSTRUCTOR(StringNode)
TERVOLO_NO_CONSTRUCTOR(BooleanNode)
TERVOLO_NO_CONSTRUCTOR(CommandNode)
TERVOLO_NO_CONSTRUCTOR(CategoryNode)
TERVOLO_NO_CONSTRUCTOR(EnumNode)
TERVOLO_NO_CONSTRUCTOR(EnumEntryNode)
TERVOLO_NO_CONSTRUCTOR(RegisterNode)
TERVOLO_NO_CONSTRUCTOR(IntRegNode)
TERVOLO_NO_CONSTRUCTOR(FloatRegNode)
TERVOLO_NO_CONSTRUCTOR(StringRegNode)
TERVOLO_NO_CONSTRUCTOR(CSelectorSet)
%ignore Corvane::GenApi::IntegerNode::operator=;
// The boolean node reads its value through IBoolean's call operator, not one of its own.
%ignore Corvane::GenApi::BooleanNode::operator();
%ignore Corvane::GenApi::FloatNode::operator=;
%ignore Corvane::GenApi::StringNode::operator=;
%ignore Corvane::GenApi::BooleanNode::operator=;
%ignore Corvane::GenApi::EnumNode::operator=;
%include "Corvane/GenApi/Nodes.h"

// A node compares with the null value (0) the way INode does.
%extend Corvane::GenApi::Node {
  bool operator==(int nullPtr) const { return static_cast<const Corvane::GenApi::INode &>(*$self) == nullPtr; }
  bool operator!=(int nullPtr) const { return static_cast<const Corvane::GenApi::INode &>(*$self) != nullPtr; }
}
