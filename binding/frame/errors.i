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
    tervolo::RaiseCorvaneException(e);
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
  }
}
%enddef
