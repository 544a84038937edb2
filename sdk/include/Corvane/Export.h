// What the SDK's libraries export. They are built with hidden visibility: a class or function
// is reachable from outside its library only when its declaration carries one of these marks.
#pragma once

#if defined(SWIG)
#define CORVANE_API
#define CORVANE_INTERNAL_API
#elif defined(_WIN32)
#define CORVANE_API __declspec(dllimport)
#define CORVANE_INTERNAL_API
#else
// The SDK surface: everything declared under sdk/include.
#define CORVANE_API __attribute__((visibility("default")))
// The few internal functions the SDK library declares for its sibling libraries (update,
// video); never used by a header under sdk/include.
#define CORVANE_INTERNAL_API __attribute__((visibility("default")))
#endif
