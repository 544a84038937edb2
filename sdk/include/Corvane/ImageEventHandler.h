// Handlers of new images: each frame of a stream, or each list of images of a synchronised grab.
#pragma once

#include "Corvane/EventHandler.h"
#include "Corvane/ImageList.h"
#include "Corvane/ImagePtr.h"

namespace Corvane {

class CORVANE_API IImageEventHandler : public virtual EventHandler {
public:
    virtual ~IImageEventHandler() {}

protected:
    virtual void OnImageEvent(ImagePtr image) = 0;
#ifndef SWIG
    friend struct ImageEventDelivery;
#endif
};

class CORVANE_API IImageListEventHandler : public virtual EventHandler {
public:
    virtual ~IImageListEventHandler() {}

protected:
    virtual void OnImageListEvent(ImageList imageList) = 0;
#ifndef SWIG
    friend struct ImageEventDelivery;
#endif
};

class CORVANE_API ImageEventHandler : public IImageEventHandler {
public:
    ImageEventHandler();
    virtual ~ImageEventHandler();

protected:
    virtual void OnImageEvent(ImagePtr image) = 0;
};

class CORVANE_API ImageListEventHandler : public IImageListEventHandler {
public:
    ImageListEventHandler();
    virtual ~ImageListEventHandler();

protected:
    virtual void OnImageListEvent(ImageList imageList) = 0;
};

#ifndef SWIG
// How the SDK reaches the protected callbacks.
struct ImageEventDelivery {
    static void Deliver(IImageEventHandler& handler, const ImagePtr& image) { handler.OnImageEvent(image); }
    static void Deliver(IImageListEventHandler& handler, const ImageList& list) { handler.OnImageListEvent(list); }
};
#endif

}  // namespace Corvane
