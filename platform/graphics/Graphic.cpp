/*
 * Gives picture kinds their shared defaults. Resizing is refused unless a kind overrides it, file
 * access opens a stream and defers to the virtual stream methods, and a change sets the modified
 * flag before the listener is told.
 */
#include "platform/graphics/Graphic.h"

#include "platform/classes/ClassDef.h"
#include "platform/graphics/GraphicsErrors.h"

TClass TGraphic::StaticClass() { return DefineClass<TGraphic, TPersistent>(u"TGraphic"); }

void TGraphic::SetWidth(int) { throw EInvalidGraphicOperation(u"Cannot change the size of this picture"); }

void TGraphic::SetHeight(int) { throw EInvalidGraphicOperation(u"Cannot change the size of this picture"); }

void TGraphic::SetTransparent(bool value) {
    // Setting the current value again is silent: the modified flag and OnChange are left alone.
    if (value == FTransparent) return;
    FTransparent = value;
    Changed();
}

void TGraphic::LoadFromFile(const String& fileName) {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(stream);
}

void TGraphic::SaveToFile(const String& fileName) {
    TFileStream stream(fileName, fmCreate);
    SaveToStream(stream);
}

void TGraphic::Changed() {
    FModified = true;
    if (OnChange) OnChange(this);
}
