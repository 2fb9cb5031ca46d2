/*
 * Tells the listener that a drawing object changed, then deletes its old device handle.
 */
#include "platform/graphics/GraphicsObject.h"

#include "platform/classes/ClassDef.h"
#include "platform/gdi/Gdi.h"

TClass TGraphicsObject::StaticClass() { return DefineClass<TGraphicsObject, TPersistent>(u"TGraphicsObject"); }

void TGraphicsObject::Changed(void* oldHandle) {
    // Being a destructor, this also runs when OnChange throws; a null handle is skipped.
    struct TRelease {
        void* Handle;
        ~TRelease() {
            if (Handle) DeleteObject(Handle);
        }
    } release{oldHandle};
    if (OnChange) OnChange(this);
}
