// TGraphic: the common face of every picture kind (bitmap, icon, metafile,
// PNG, JPEG, GIF, any-format image): loading from bytes that are checked and
// refused with EInvalidGraphic, saving, size, and drawing on a canvas.
#pragma once

#include "platform/classes/Method.h"
#include "platform/classes/Persistent.h"
#include "platform/graphics/Geometry.h"
#include "platform/rtl/Streams.h"

class TCanvas;

class TGraphic : public TPersistent {
public:
    KIV_CLASS_INFO

    virtual bool Empty() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // EInvalidGraphicOperation where the kind's size cannot be changed.
    virtual void SetWidth(int value);
    virtual void SetHeight(int value);
    // Whether drawing leaves the picture's transparent parts alone.
    virtual bool Transparent() const { return FTransparent; }
    virtual void SetTransparent(bool value);

    // Reads the picture at the stream's position. Bad data raise
    // EInvalidGraphic and leave the graphic as it was; after success the
    // stream stands behind the picture's bytes.
    virtual void LoadFromStream(TStream& stream) = 0;
    virtual void SaveToStream(TStream& stream) = 0;
    void LoadFromFile(const String& fileName);
    void SaveToFile(const String& fileName);

    bool Modified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }

    TNotifyEvent OnChange;

protected:
    friend class TCanvas;
    friend class TPicture;
    // How a picture property stores the graphic in a form file: the
    // stream's bytes by default; kinds that prefix a length override both.
    virtual void ReadData(TStream& stream) { LoadFromStream(stream); }
    virtual void WriteData(TStream& stream) { SaveToStream(stream); }
    // Draws the picture into rect (right and bottom edges outside).
    virtual void Draw(TCanvas* canvas, const TRect& rect) = 0;
    void Changed();

    bool FTransparent = false;
    bool FModified = false;
};
