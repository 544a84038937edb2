// Event handler classes: Python subclasses receive SDK events through their directors.
%{
#include "Corvane/EventHandler.h"
%}

%include "events/upcall_guard.i"

%define TERVOLO_HANDLER(cls)
%feature("director") Corvane::cls;
TERVOLO_GUARDED_HANDLER_DESTRUCTOR(cls)
%enddef
TERVOLO_HANDLER(DeviceArrivalEventHandler)
TERVOLO_HANDLER(DeviceRemovalEventHandler)
TERVOLO_HANDLER(InterfaceEventHandler)
TERVOLO_HANDLER(InterfaceArrivalEventHandler)
TERVOLO_HANDLER(InterfaceRemovalEventHandler)
TERVOLO_HANDLER(SystemEventHandler)
TERVOLO_HANDLER(DeviceEventHandler)

TERVOLO_DIRECTOR_METHOD(Corvane::DeviceArrivalEventHandler::OnDeviceArrival)
TERVOLO_DIRECTOR_METHOD(Corvane::DeviceRemovalEventHandler::OnDeviceRemoval)
TERVOLO_DIRECTOR_METHOD(Corvane::InterfaceEventHandler::OnDeviceArrival)
TERVOLO_DIRECTOR_METHOD(Corvane::InterfaceEventHandler::OnDeviceRemoval)
TERVOLO_DIRECTOR_METHOD(Corvane::InterfaceArrivalEventHandler::OnInterfaceArrival)
TERVOLO_DIRECTOR_METHOD(Corvane::InterfaceRemovalEventHandler::OnInterfaceRemoval)
TERVOLO_DIRECTOR_METHOD(Corvane::SystemEventHandler::OnInterfaceArrival)
TERVOLO_DIRECTOR_METHOD(Corvane::SystemEventHandler::OnInterfaceRemoval)
TERVOLO_DIRECTOR_METHOD(Corvane::DeviceEventHandler::OnDeviceEvent)
TERVOLO_DIRECTOR_METHOD(Corvane::DeviceEventHandler::GetDeviceEventId)
TERVOLO_DIRECTOR_METHOD(Corvane::DeviceEventHandler::GetDeviceEventName)

// The payload accessor hands out bytes through NumPy instead of a raw address.
%ignore Corvane::EventHandler::GetEventPayloadData;
%include "events/payload_data.i"

%include "Corvane/EventHandler.h"

// Image handlers: their callbacks are protected, reachable from Python only inside a call
// the SDK makes.
%{
#include "Corvane/ImageEventHandler.h"
%}
TERVOLO_HANDLER(ImageEventHandler)
TERVOLO_HANDLER(ImageListEventHandler)
TERVOLO_DIRECTOR_METHOD(Corvane::ImageEventHandler::OnImageEvent)
TERVOLO_DIRECTOR_METHOD(Corvane::ImageListEventHandler::OnImageListEvent)
%include "Corvane/ImageEventHandler.h"
