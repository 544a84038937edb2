// String conversions that differ from the generator's defaults. Declared after the gcstring
// class itself, so that its own methods keep taking gcstring objects.

// gcstring const &: a str (UTF-8) or bytes, cut at the first NUL; nothing else.
%typemap(in) const Corvane::GenICam::gcstring & (Corvane::GenICam::gcstring *temp = 0) {
  if (PyBytes_Check($input)) {
    temp = new Corvane::GenICam::gcstring(PyBytes_AS_STRING($input));
  } else if (PyUnicode_Check($input)) {
    const char *utf8 = PyUnicode_AsUTF8($input);
    if (!utf8) SWIG_fail;
    temp = new Corvane::GenICam::gcstring(utf8);
  } else {
    PyErr_SetString(PyExc_ValueError, "Input not of type str.");
    SWIG_fail;
  }
  $1 = temp;
}
%typemap(freearg) const Corvane::GenICam::gcstring & {
  delete temp$argnum;
}
// In overload resolution a str or a character pointer matches; bytes does not.
%typemap(typecheck, precedence=SWIG_TYPECHECK_STRING) const Corvane::GenICam::gcstring & {
  void *vptr = 0;
  $1 = PyUnicode_Check($input) || SWIG_IsOK(SWIG_ConvertPtr($input, &vptr, SWIGTYPE_p_char, 0));
}

// gcstring results are text: decoded strictly, so corrupt bytes are an error, not data.
%typemap(out) Corvane::GenICam::gcstring {
  const char *text = (&$1)->c_str();
  $result = PyUnicode_DecodeUTF8(text, (Py_ssize_t)strlen(text), NULL);
  if (!$result) SWIG_fail;
}

// Text handed back through a string list the SDK fills.
%typemap(in, numinputs=0) Corvane::GenICam::gcstring_vector & (Corvane::GenICam::gcstring_vector temp) {
  $1 = &temp;
}
%typemap(argout) Corvane::GenICam::gcstring_vector & {
  PyObject *list = PyList_New((Py_ssize_t)$1->size());
  if (!list) SWIG_fail;
  for (size_t i = 0; i < $1->size(); ++i) {
    const char *text = (*$1)[i].c_str();
    PyObject *item = PyUnicode_DecodeUTF8(text, (Py_ssize_t)strlen(text), NULL);
    if (!item) { Py_DECREF(list); SWIG_fail; }
    PyList_SET_ITEM(list, (Py_ssize_t)i, item);
  }
  Py_DECREF($result);
  $result = list;
}
