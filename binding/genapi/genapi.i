// GenApi node access: node interfaces, node pointers, node classes and node maps, typed
// enumerations, node callbacks, GenICam vectors and utilities.
