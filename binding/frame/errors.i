// SDK errors become CorvaneException; the interpreter lock is back before translation
// (the thread-allow guard ends with the failed call).
// Member accessors take part too: reached through a smart pointer they call its operator->,
// which throws for a null pointer.
%allowexception;
%{
namespace tervolo {
// The error of a failed call, from the exception being handled: one function for every
// wrapper instead of six handlers compiled into each.
inline void TranslateCallException(const char *symname) {
  try {
    throw;
  } catch (Swig::DirectorException &) {
    // A Python override raised: its error is already set.
  } catch (const Corvane::Exception& e) {
    if (!tervolo::IsInterruptedWait(e)) tervolo::RaiseCorvaneException(e);
  } catch (const std::bad_alloc&) {
    tervolo::RaiseUnexpected(Corvane::BindingLiterals::kLineUnexpectedOutOfMemory, symname, "not enough memory", Corvane::CORVANE_ERR_OUT_OF_MEMORY);
  } catch (const std::exception& e) {
    tervolo::RaiseUnexpected(Corvane::BindingLiterals::kLineUnexpectedStdException, symname, e.what(), Corvane::CORVANE_ERR_ERROR);
  } catch (...) {
    tervolo::RaiseUnexpected(Corvane::BindingLiterals::kLineUnexpectedUnknown, symname, "an unknown error", Corvane::CORVANE_ERR_ERROR);
  }
}
}  // namespace tervolo
%}
%exception {
  try {
    $action
  } catch (abi::__forced_unwind &) {
    throw;  // a thread ended by the interpreter at exit unwinds through here: let it
  } catch (...) {
    tervolo::TranslateCallException("$symname");
    SWIG_fail;
  }
}

// Indexing ends Python's iteration: any SDK error there is an IndexError.
%define TERVOLO_INDEX_ERRORS(method)
%exception method {
  try {
    $action
  } catch (Swig::DirectorException &) {
    // A Python override (a list subclass's GetByIndex) raised: its error is already set.
    SWIG_fail;
  } catch (const Corvane::Exception&) {
    SWIG_exception_fail(SWIG_IndexError, "Index out of bounds");
  } catch (const std::bad_alloc&) {
    tervolo::RaiseUnexpected(__LINE__, "$symname", "not enough memory", Corvane::CORVANE_ERR_OUT_OF_MEMORY);
    SWIG_fail;
  } catch (abi::__forced_unwind &) {
    throw;
  } catch (...) {
    SWIG_exception_fail(SWIG_IndexError, "Index out of bounds");
  }
}
%enddef
