"""Cost of one trivial SDK call through the binding, next to an empty Python method call.

Prints nanoseconds per call for: an empty Python method (the reference), the flat function
_Tervolo._SWIG_SysPtr_GetLoggingEventPriorityLevel, and the same call through the proxy class.
"""
import timeit

import _Tervolo
import Tervolo


class Empty:
    def GetLoggingEventPriorityLevel(self):
        return 0


def per_call_ns(statement, namespace, repeat=7, number=200_000):
    best = min(timeit.repeat(statement, globals=namespace, repeat=repeat, number=number))
    return best / number * 1e9


def main():
    system = Tervolo.System.GetInstance()
    namespace = {"system": system, "flat": _Tervolo._SWIG_SysPtr_GetLoggingEventPriorityLevel, "empty": Empty()}
    reference = per_call_ns("empty.GetLoggingEventPriorityLevel()", namespace)
    flat = per_call_ns("flat(system)", namespace)
    proxy = per_call_ns("system.GetLoggingEventPriorityLevel()", namespace)
    print(f"empty Python method call      {reference:8.1f} ns")
    print(f"flat function                 {flat:8.1f} ns   ({flat / reference:.2f}x the empty call)")
    print(f"proxy class method            {proxy:8.1f} ns   ({proxy / reference:.2f}x the empty call)")
    del system


if __name__ == "__main__":
    main()
