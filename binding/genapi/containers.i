// Node lists, value lists and the lists of valid values. The SDK's list template is shown to
// the generator as the two concrete classes; every index or position is checked first, because
// the SDK's own element access does not check it.
%{
namespace tervolo {

static void ThrowOutOfRange(const char *function, const char *message) {
  throw Corvane::Exception(__LINE__, Corvane::BindingLiterals::kWrapperSource, function, message, Corvane::GENICAM_ERR_OUT_OF_RANGE);
}

template <class Vector>
static void CheckIndex(const Vector &v, size_t index, bool allowEnd, const char *function) {
  if (index > v.size() || (index == v.size() && !allowEnd)) ThrowOutOfRange(function, "index out of range");
}

template <class Vector, class Iterator>
static size_t CheckPosition(Vector &v, Iterator pos, bool allowEnd, const char *function) {
  Iterator first = v.begin();
  Iterator last = v.end();
  if (v.size() == 0 || pos < first || pos > last || (pos == last && !allowEnd))
    ThrowOutOfRange(function, "iterator out of range");
  return static_cast<size_t>(pos - first);
}

static void CheckSize(size_t size, const char *function) {
  // Far beyond any node map; keeps the SDK from trying to allocate the impossible.
  if (size > (size_t(1) << 24)) ThrowOutOfRange(function, "size too large");
}

}  // namespace tervolo
%}

%define TERVOLO_POINTER_VECTOR(Vector, Element)
namespace Corvane {
namespace GenApi {
class Vector {
public:
  typedef Element **iterator;
  typedef Element *const *const_iterator;
  Vector();
  Vector(const Vector &other);
  virtual ~Vector();
  size_t size() const;
  size_t capacity() const;
  size_t max_size() const;
  bool empty() const;
  void clear();
};
}
}
%extend Corvane::GenApi::Vector {
  Vector(size_t uiSize) {
    tervolo::CheckSize(uiSize, "Vector::Vector");
    return new Corvane::GenApi::Vector(uiSize);
  }
  Corvane::GenApi::Element *at(size_t uiIndex) {
    tervolo::CheckIndex(*$self, uiIndex, false, "Vector::at");
    return $self->at(uiIndex);
  }
  Corvane::GenApi::Element *front() {
    tervolo::CheckIndex(*$self, 0, false, "Vector::front");
    return $self->front();
  }
  Corvane::GenApi::Element *back() {
    tervolo::CheckIndex(*$self, 0, false, "Vector::back");
    return $self->back();
  }
  void push_back(Corvane::GenApi::Element *val) { $self->push_back(val); }
  void pop_back() {
    tervolo::CheckIndex(*$self, 0, false, "Vector::pop_back");
    $self->pop_back();
  }
  void assign(size_t n, Corvane::GenApi::Element *val) {
    tervolo::CheckSize(n, "Vector::assign");
    $self->assign(n, val);
  }
  void insert(size_t uiIndex, Corvane::GenApi::Element *val) {
    tervolo::CheckIndex(*$self, uiIndex, true, "Vector::insert");
    $self->insert(uiIndex, val);
  }
  Corvane::GenApi::Element **insert(Corvane::GenApi::Element **pos, Corvane::GenApi::Element *val) {
    if ($self->size() == 0 && pos == $self->begin()) return $self->insert($self->begin(), val);
    tervolo::CheckPosition(*$self, pos, true, "Vector::insert");
    return $self->insert(pos, val);
  }
  void erase(size_t uiIndex) {
    tervolo::CheckIndex(*$self, uiIndex, false, "Vector::erase");
    $self->erase(uiIndex);
  }
  Corvane::GenApi::Element **erase(Corvane::GenApi::Element **pos) {
    tervolo::CheckPosition(*$self, pos, false, "Vector::erase");
    return $self->erase(pos);
  }
  void reserve(size_t uiSize) {
    tervolo::CheckSize(uiSize, "Vector::reserve");
    $self->reserve(uiSize);
  }
  Corvane::GenApi::Element **begin() { return $self->begin(); }
  Corvane::GenApi::Element **end() { return $self->end(); }
}
%enddef

TERVOLO_POINTER_VECTOR(node_vector, INode)
TERVOLO_POINTER_VECTOR(value_vector, IValue)

%extend Corvane::GenApi::node_vector {
  void resize(size_t uiSize) {
    tervolo::CheckSize(uiSize, "node_vector::resize");
    $self->resize(uiSize);
  }
}
%extend Corvane::GenApi::value_vector {
  void resize(size_t uiSize, Corvane::GenApi::IValue *val) {
    tervolo::CheckSize(uiSize, "value_vector::resize");
    $self->resize(uiSize, val);
  }
}
namespace Corvane {
namespace GenApi {
typedef node_vector NodeList_t;
typedef value_vector FeatureList_t;
}
}

// Lists of valid values: read-only sequences for Python.
%define TERVOLO_AUTOVECTOR(Vector, Value)
namespace Corvane {
namespace GenApi {
class Vector {
public:
  Vector();
  Vector(const Vector &other);
  virtual ~Vector();
  size_t size() const;
};
}
}
TERVOLO_INDEX_ERRORS(Corvane::GenApi::Vector::__getitem__)
%extend Corvane::GenApi::Vector {
  Vector(size_t n) {
    tervolo::CheckSize(n, "Vector::Vector");
    return new Corvane::GenApi::Vector(n);
  }
  size_t __len__() const { return $self->size(); }
  Value __getitem__(size_t i) const { return (*$self)[i]; }
}
%enddef
TERVOLO_AUTOVECTOR(int64_autovector_t, int64_t)
TERVOLO_AUTOVECTOR(double_autovector_t, double)
