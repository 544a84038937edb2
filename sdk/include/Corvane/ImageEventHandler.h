// Handlers of new images: each frame of a stream, or each list of images of a synchronised grab.
#pragma once

#include "Corvane/EventHandler.h"
#include "Corvane/ImageList.h"
#include "Corvane/ImagePtr.h"

namespace Corvane {

class CORVANE_API IImageEventHandler : public virtual EventHandler {
public:
    // Leaves its registrations first.
    virtual ~IImageEventHandler() {}

protected:
    // Called with each new image of the stream it is registered for, instead of the image waiting for
    // GetNextImage(). Release the image when done with it.
    // Called on an SDK thread, with the interpreter lock held for the whole call; return promptly, as
    // further events of this handler wait meanwhile.
    // @param image  The image.
    virtual void OnImageEvent(ImagePtr image) = 0;
#ifndef SWIG
    friend struct ImageEventDelivery;
#endif
};

class CORVANE_API IImageListEventHandler : public virtual EventHandler {
public:
    // Leaves its registrations first.
    virtual ~IImageListEventHandler() {}

protected:
    // Called with one image of every stream, taken together.
    // Called on an SDK thread, with the interpreter lock held for the whole call; return promptly, as
    // further events of this handler wait meanwhile.
    // @param imageList  The images, in stream order.
    virtual void OnImageListEvent(ImageList imageList) = 0;
#ifndef SWIG
    friend struct ImageEventDelivery;
#endif
};

class CORVANE_API ImageEventHandler : public IImageEventHandler {
public:
    // A handler to derive from: override OnImageEvent().
    ImageEventHandler();
    // Leaves its registrations first.
    virtual ~ImageEventHandler();

protected:
    virtual void OnImageEvent(ImagePtr image) = 0;
};

class CORVANE_API ImageListEventHandler : public IImageListEventHandler {
public:
    // A handler to derive from: override OnImageListEvent().
    ImageListEventHandler();
    // Leaves its registrations first.
    virtual ~ImageListEventHandler();

protected:
    virtual void OnImageListEvent(ImageList imageList) = 0;
};

#ifndef SWIG
// How the SDK reaches the protected callbacks.
struct ImageEventDelivery {
    // Calls the handler's OnImageEvent().
    static void Deliver(IImageEventHandler& handler, const ImagePtr& image) { handler.OnImageEvent(image); }
    // Calls the handler's OnImageListEvent().
    static void Deliver(IImageListEventHandler& handler, const ImageList& list) { handler.OnImageListEvent(list); }
};
#endif

}  // namespace Corvane
