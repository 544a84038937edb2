/* The generator's C-string conversions, as this module uses them (Python 3 only). It takes the
 * place of the generator's own file of the same name, found first on the include path; the
 * behaviour is the generator's, except that a str which cannot be encoded as UTF-8 (one holding
 * lone surrogates) fails the conversion (SWIG_TypeError, no Python error left pending) instead
 * of reading through a null pointer. In overload dispatch (no result wanted) such a str still
 * counts as a string, so that the chosen form's conversion reports the error. */
%fragment("SWIG_AsCharPtrAndSize","header",fragment="SWIG_pchar_descriptor") {
SWIGINTERN int
SWIG_AsCharPtrAndSize(PyObject *obj, char** cptr, size_t* psize, int *alloc)
{
  if (PyUnicode_Check(obj)) {
    char *cstr; Py_ssize_t len;
    if (!alloc && cptr) {
      /* A str has no UTF-8 buffer to lend: converting needs an allocation. */
      return SWIG_RuntimeError;
    }
    PyObject *utf8 = PyUnicode_AsUTF8String(obj);
    if (!utf8) {
      /* Nothing stays pending: dispatch may go on to try other forms. */
      PyErr_Clear();
      return (!cptr && !psize) ? SWIG_OK : SWIG_TypeError;
    }
    if (PyBytes_AsStringAndSize(utf8, &cstr, &len) < 0) {
      Py_DECREF(utf8);
      return SWIG_TypeError;
    }
    if (cptr) {
      *cptr = %new_copy_array(cstr, len + 1, char);
      *alloc = SWIG_NEWOBJ;
    } else if (alloc) {
      *alloc = SWIG_NEWOBJ;
    }
    if (psize) *psize = len + 1;
    Py_DECREF(utf8);
    return SWIG_OK;
  } else {
    swig_type_info* pchar_descriptor = SWIG_pchar_descriptor();
    if (pchar_descriptor) {
      void* vptr = 0;
      if (SWIG_ConvertPtr(obj, &vptr, pchar_descriptor, 0) == SWIG_OK) {
        if (cptr) *cptr = (char *) vptr;
        if (psize) *psize = vptr ? (strlen((char *)vptr) + 1) : 0;
        if (alloc) *alloc = SWIG_OLDOBJ;
        return SWIG_OK;
      }
    }
  }
  return SWIG_TypeError;
}
}

%fragment("SWIG_FromCharPtrAndSize","header",fragment="SWIG_pchar_descriptor") {
SWIGINTERNINLINE PyObject *
SWIG_FromCharPtrAndSize(const char* carray, size_t size)
{
  if (carray) {
    if (size > INT_MAX) {
      swig_type_info* pchar_descriptor = SWIG_pchar_descriptor();
      return pchar_descriptor ?
        SWIG_InternalNewPointerObj(%const_cast(carray,char *), pchar_descriptor, 0) : SWIG_Py_Void();
    } else {
      return PyUnicode_DecodeUTF8(carray, %numeric_cast(size, Py_ssize_t), "surrogateescape");
    }
  } else {
    return SWIG_Py_Void();
  }
}
}
