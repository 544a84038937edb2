// The Tervolo module: the frame first, then each area in the order the module initialises.
%module(directors="1", threads="1") Tervolo

%include "frame/frame.i"
%include "frame/errors.i"
%include "frame/shutdown.i"
%include "frame/constants_core.i"
%include "frame/exception_class.i"
%include "genapi/constants_genapi.i"
%include "genapi/gcstring.i"
%include "frame/strings.i"
%include "frame/smart_pointers.i"
%include "events/directors.i"
%include "events/handlers.i"
%include "events/logging.i"
%include "devices/cameras.i"
%include "devices/system.i"
%include "images/images.i"
