// Channel statistics: the module's own record ChannelStatistics, filled from the SDK's image
// statistics for one channel, with the channel's histogram as a writeable NumPy int32 array.
%{
#include <cstring>

#include "Corvane/ImageStatistics.h"

namespace tervolo {
// Reference changes that may run with or without the interpreter lock held.
inline void TakeReference(PyObject* object) {
  if (object == nullptr) return;
  PyGILState_STATE gil = PyGILState_Ensure();
  Py_INCREF(object);
  PyGILState_Release(gil);
}
inline void ReleaseReference(PyObject* object) {
  if (object == nullptr || !InterpreterRunning()) return;
  PyGILState_STATE gil = PyGILState_Ensure();
  Py_DECREF(object);
  PyGILState_Release(gil);
}
}  // namespace tervolo


// The record's constructor names its parameter types without their namespace: SWIG treats
// them as types of their own, so no proxy or int passes (CalculateChannelStatistics is the way in).
typedef Corvane::IImage IImage;
typedef Corvane::StatisticsChannel StatisticsChannel;

struct ChannelStatistics {
  int channel = 0;
  unsigned int range_min = 0;
  unsigned int range_max = 0;
  unsigned int pixel_value_min = 0;
  unsigned int pixel_value_max = 0;
  unsigned int num_pixel_values = 0;
  float pixel_value_mean = 0.0f;
  PyObject* histogram = nullptr;  // one reference, owned by the record

  ChannelStatistics() = default;
  ChannelStatistics(IImage* image, StatisticsChannel statisticsChannel);
  // Copies share the array. The wrapper may copy or destroy records with the interpreter lock
  // released, so reference counts are changed under the lock taken here.
  ChannelStatistics(const ChannelStatistics& other) { CopyFields(other, true); }
  ChannelStatistics& operator=(const ChannelStatistics& other) {
    if (this != &other) {
      PyObject* previous = histogram;
      CopyFields(other, true);
      tervolo::ReleaseReference(previous);
    }
    return *this;
  }
  ~ChannelStatistics() { tervolo::ReleaseReference(histogram); }

private:
  void CopyFields(const ChannelStatistics& other, bool shareHistogram) {
    channel = other.channel;
    range_min = other.range_min;
    range_max = other.range_max;
    pixel_value_min = other.pixel_value_min;
    pixel_value_max = other.pixel_value_max;
    num_pixel_values = other.num_pixel_values;
    pixel_value_mean = other.pixel_value_mean;
    histogram = other.histogram;
    if (shareHistogram) tervolo::TakeReference(histogram);
  }
};

inline ChannelStatistics::ChannelStatistics(IImage* image, StatisticsChannel statisticsChannel) {
  if (image == nullptr)
    throw Corvane::Exception(__LINE__, Corvane::BindingLiterals::kWrapperSource, "ChannelStatistics::ChannelStatistics",
                             Corvane::BindingLiterals::kBuildDate, Corvane::BindingLiterals::kBuildTime,
                             "The image is a null pointer.", Corvane::CORVANE_ERR_INVALID_PARAMETER);
  Corvane::ImageStatistics statistics;
  statistics.SetChannelStatus(statisticsChannel, true);
  image->CalculateStatistics(statistics);
  int* counts = nullptr;
  statistics.GetStatistics(statisticsChannel, &range_min, &range_max, &pixel_value_min, &pixel_value_max,
                           &num_pixel_values, &pixel_value_mean, &counts);
  channel = statisticsChannel;
  // NumPy allocates the array and frees it with the array; the counts are copied in.
  PyGILState_STATE gil = PyGILState_Ensure();
  npy_intp length = (npy_intp)num_pixel_values;
  PyObject* array = PyArray_SimpleNew(1, &length, NPY_INT32);
  if (array == NULL) {
    PyErr_Clear();
    PyGILState_Release(gil);
    throw Corvane::Exception(Corvane::BindingLiterals::kLineStatisticsOutOfMemory, Corvane::BindingLiterals::kWrapperSource,
                             "ChannelStatistics::ChannelStatistics", Corvane::BindingLiterals::kBuildDate,
                             Corvane::BindingLiterals::kBuildTime,
                             "Unable to allocate memory.", Corvane::CORVANE_ERR_OUT_OF_MEMORY);
  }
  if (length > 0) std::memcpy(PyArray_DATA((PyArrayObject*)array), counts, (size_t)length * sizeof(int));
  histogram = array;
  PyGILState_Release(gil);
}
%}


// histogram: the getter hands out a new reference to the stored object (None while there is
// none); the setter keeps a reference to any object and lets go of the one it held.
%typemap(in) PyObject* histogram "$1 = $input;"
%typemap(memberin) PyObject* histogram {
  tervolo::TakeReference($input);
  PyObject* previous = $1;
  $1 = $input;
  tervolo::ReleaseReference(previous);
}
%typemap(out) PyObject* histogram {
  $result = $1 ? $1 : Py_None;
  Py_INCREF($result);
}

// What SWIG sees of the record.
struct ChannelStatistics {
  ChannelStatistics(IImage* image, StatisticsChannel channel);
  ~ChannelStatistics();
  int channel;
  unsigned int range_min;
  unsigned int range_max;
  unsigned int pixel_value_min;
  unsigned int pixel_value_max;
  unsigned int num_pixel_values;
  float pixel_value_mean;
  PyObject* histogram;
};

// The image methods: the SDK's statistics into a new record.
%extend Corvane::IImage {
  ChannelStatistics CalculateChannelStatistics(Corvane::StatisticsChannel channel) {
    return ChannelStatistics($self, channel);
  }
}
