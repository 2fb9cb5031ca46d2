// The common part of fonts, pens and brushes: a change notification that
// fires only when an attribute really changes, and a device object made on
// demand and released after the change has been announced.
#pragma once

#include "platform/classes/Method.h"
#include "platform/classes/Persistent.h"

class TGraphicsObject : public TPersistent {
public:
    KIV_CLASS_INFO

    TNotifyEvent OnChange;

protected:
    // Announces a change. The device object of the old state is passed in so
    // that it is deleted only after the listeners (canvases that selected it)
    // have let go of it.
    void Changed(void* oldHandle);
};
