// TPicture: holds one graphic of whatever kind, loads pictures by telling
// their format from their bytes, and streams the graphic in form files
// (the Data property: the graphic's class name, then its data).
#pragma once

#include <memory>

#include "platform/classes/Method.h"
#include "platform/classes/Persistent.h"
#include "platform/graphics/Graphic.h"

class TBitmap;

// A new, empty graphic of a picture class this layer knows (TBitmap, TIcon,
// TMetafile, TPngImage, TJPEGImage, TGIFImage, TWICImage); null for another class.
std::unique_ptr<TGraphic> CreateGraphic(TClass graphicClass);
TClass FindGraphicClass(StringView className);

class TPicture : public TPersistent {
public:
    KIV_CLASS_INFO

    TPicture() = default;
    ~TPicture() override;

    // Takes a copy of a picture's or a graphic's contents; null clears.
    void Assign(TPersistent* source) override;

    TGraphic* Graphic() const { return FGraphic.get(); }
    // Holds a copy of value (a new graphic of its class); null clears.
    void SetGraphic(TGraphic* value);
    // The graphic as a bitmap: another kind is replaced by an empty bitmap first.
    TBitmap* Bitmap();
    void SetBitmap(TBitmap* value);
    int Width() const { return FGraphic ? FGraphic->Width() : 0; }
    int Height() const { return FGraphic ? FGraphic->Height() : 0; }

    // The format is told from the bytes at the stream's position (or the
    // file's start); EInvalidGraphic for an unknown format or bad data, which
    // leave the picture as it was.
    void LoadFromStream(TStream& stream);
    void LoadFromFile(const String& fileName);
    // Nothing for an empty picture.
    void SaveToStream(TStream& stream);
    void SaveToFile(const String& fileName);

    TNotifyEvent OnChange;

protected:
    void AssignTo(TPersistent* dest) override;
    void DefineProperties(TFiler* filer) override;

private:
    void Adopt(std::unique_ptr<TGraphic> graphic);
    void Changed();
    void ReadData(TStream& stream);
    void WriteData(TStream& stream);

    std::unique_ptr<TGraphic> FGraphic;
};
