// SDK errors become CorvaneException; the interpreter lock is back before translation
// (the thread-allow guard ends with the failed call).
// Member accessors take part too: reached through a smart pointer they call its operator->,
// which throws for a null pointer.
%allowexception;
%exception {
  try {
    $action
  } catch (Swig::DirectorException &) {
    // A Python override raised: its error is already set.
    SWIG_fail;
  } catch (const Corvane::Exception& e) {
    if (!tervolo::IsInterruptedWait(e)) tervolo::RaiseCorvaneException(e);
    SWIG_fail;
  } catch (const std::bad_alloc&) {
    tervolo::RaiseUnexpected(__LINE__, "$symname", "not enough memory", Corvane::CORVANE_ERR_OUT_OF_MEMORY);
    SWIG_fail;
  } catch (const std::exception& e) {
    tervolo::RaiseUnexpected(__LINE__, "$symname", e.what(), Corvane::CORVANE_ERR_ERROR);
    SWIG_fail;
  } catch (abi::__forced_unwind &) {
    throw;  // a thread ended by the interpreter at exit unwinds through here: let it
  } catch (...) {
    tervolo::RaiseUnexpected(__LINE__, "$symname", "an unknown error", Corvane::CORVANE_ERR_ERROR);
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
