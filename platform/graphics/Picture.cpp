/*
 * Holds one owned graphic and replaces it as a whole. Loading and assigning first complete a new
 * graphic and then pass it to Adopt, which swaps it in, forwards its change notices to the picture
 * and announces the change. New graphics come from a table pairing each class with its maker. A
 * plain stream's class is told from its first bytes, while form data names the class before the
 * graphic's own data.
 */
#include "platform/graphics/Picture.h"

#include <algorithm>
#include <vector>

#include "platform/classes/ClassDef.h"
#include "platform/classes/Filer.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ByteReader.h"
#include "platform/graphics/GifImage.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/ImageSniffer.h"
#include "platform/graphics/JpegImage.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/PngImage.h"
#include "platform/graphics/WicImage.h"

namespace {

template <typename T>
std::unique_ptr<TGraphic> Make() {
    return std::make_unique<T>();
}

// The class is held as a function and asked for at lookup, so the table needs no class to be
// defined during static initialisation.
struct TGraphicKind {
    TClass (*Class)();
    std::unique_ptr<TGraphic> (*Create)();
};

const TGraphicKind GraphicKinds[] = {
    {&TBitmap::StaticClass, Make<TBitmap>},       {&TIcon::StaticClass, Make<TIcon>},
    {&TMetafile::StaticClass, Make<TMetafile>},   {&TPngImage::StaticClass, Make<TPngImage>},
    {&TJPEGImage::StaticClass, Make<TJPEGImage>}, {&TGIFImage::StaticClass, Make<TGIFImage>},
    {&TWICImage::StaticClass, Make<TWICImage>},
};

// Enough of a file's start to tell every format apart.
constexpr int64_t SniffLength = 64;

// Both metafile kinds share one class, and TIFF goes to TWICImage. Null means the format was not
// recognised.
TClass ClassForBytes(std::span<const uint8_t> head) {
    switch (SniffImage(head)) {
        case TImageKind::Bitmap: return TBitmap::StaticClass();
        case TImageKind::Png: return TPngImage::StaticClass();
        case TImageKind::Jpeg: return TJPEGImage::StaticClass();
        case TImageKind::Gif: return TGIFImage::StaticClass();
        case TImageKind::Icon: return TIcon::StaticClass();
        case TImageKind::Emf:
        case TImageKind::Wmf: return TMetafile::StaticClass();
        case TImageKind::Tiff: return TWICImage::StaticClass();
        default: return nullptr;
    }
}

}  // namespace

// The class must match exactly: a descendant of a listed class gets null, which SetGraphic turns
// into an exception.
std::unique_ptr<TGraphic> CreateGraphic(TClass graphicClass) {
    for (const TGraphicKind& kind : GraphicKinds)
        if (kind.Class() == graphicClass) return kind.Create();
    return nullptr;
}

TClass FindGraphicClass(StringView className) {
    for (const TGraphicKind& kind : GraphicKinds)
        if (SameText(kind.Class()->ClassName(), className)) return kind.Class();
    return nullptr;
}

TClass TPicture::StaticClass() { return DefineClass<TPicture, TPersistent>(u"TPicture"); }

TPicture::~TPicture() {
    // The handler captures this, so it is removed before the graphic is destroyed and cannot call
    // into a picture that is going away.
    if (FGraphic) FGraphic->OnChange.Clear();
}

void TPicture::Changed() {
    if (OnChange) OnChange(this);
}

// Destroys the previous graphic, so pointers obtained earlier from Graphic or Bitmap become
// invalid. The handler is attached before Changed, and clearing the picture is announced too.
void TPicture::Adopt(std::unique_ptr<TGraphic> graphic) {
    if (FGraphic) FGraphic->OnChange.Clear();
    FGraphic = std::move(graphic);
    if (FGraphic) FGraphic->OnChange = [this](TObject*) { Changed(); };
    Changed();
}

void TPicture::SetGraphic(TGraphic* value) {
    if (!value) {
        Adopt(nullptr);
        return;
    }
    // The copy is finished before Adopt because value may be the graphic held now, which Adopt
    // destroys. It has no handler from this picture yet, so filling it raises no notice here.
    std::unique_ptr<TGraphic> copy = CreateGraphic(value->ClassType());
    if (!copy) throw EInvalidGraphicOperation(u"Cannot hold a " + value->ClassName());
    copy->Assign(value);
    Adopt(std::move(copy));
}

TBitmap* TPicture::Bitmap() {
    // The cast also gives null for an empty picture, so that case gets a new bitmap as well.
    // Replacing another kind discards its contents and fires OnChange, even though this looks like
    // a plain read.
    if (!dynamic_cast<TBitmap*>(FGraphic.get())) Adopt(std::make_unique<TBitmap>());
    return static_cast<TBitmap*>(FGraphic.get());
}

void TPicture::SetBitmap(TBitmap* value) { SetGraphic(value); }

void TPicture::Assign(TPersistent* source) {
    if (!source) {
        SetGraphic(nullptr);
    } else if (auto* picture = dynamic_cast<TPicture*>(source)) {
        if (picture != this) SetGraphic(picture->Graphic());
    } else if (auto* graphic = dynamic_cast<TGraphic*>(source)) {
        SetGraphic(graphic);
    } else {
        TPersistent::Assign(source);
    }
}

void TPicture::AssignTo(TPersistent* dest) {
    // An empty picture has nothing to hand over and is left to the base class.
    if (auto* graphic = dynamic_cast<TGraphic*>(dest); graphic && FGraphic) {
        graphic->Assign(FGraphic.get());
        return;
    }
    TPersistent::AssignTo(dest);
}

void TPicture::LoadFromStream(TStream& stream) {
    const int64_t start = stream.Position();
    std::vector<uint8_t> head = stream.ReadBytes(std::min(stream.Remaining(), SniffLength));
    // Sniffing consumed up to 64 bytes; the graphic must read from the same start.
    stream.SetPosition(start);
    TClass cls = ClassForBytes(head);
    if (!cls) InvalidImage("Picture", "unknown format");
    std::unique_ptr<TGraphic> graphic = CreateGraphic(cls);
    graphic->LoadFromStream(stream);
    // Reached only when the graphic has loaded without an exception, so the old one survives a
    // failed load.
    Adopt(std::move(graphic));
}

void TPicture::LoadFromFile(const String& fileName) {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(stream);
}

void TPicture::SaveToStream(TStream& stream) {
    if (FGraphic) FGraphic->SaveToStream(stream);
}

void TPicture::SaveToFile(const String& fileName) {
    TFileStream stream(fileName, fmCreate);
    SaveToStream(stream);
}

void TPicture::DefineProperties(TFiler* filer) {
    filer->DefineBinaryProperty(
        u"Data", [this](TStream& stream) { ReadData(stream); }, [this](TStream& stream) { WriteData(stream); },
        FGraphic != nullptr && !FGraphic->Empty());
}

// The class name as a short string (length byte, then ANSI characters).
void TPicture::ReadData(TStream& stream) {
    uint8_t length = stream.ReadUInt8();
    std::vector<uint8_t> name = stream.ReadBytes(length);
    // A zero length is what WriteData stores for a picture without a graphic; no data follows it.
    if (length == 0) {
        Adopt(nullptr);
        return;
    }
    TClass cls = FindGraphicClass(AnsiToString(std::string_view(reinterpret_cast<const char*>(name.data()), name.size())));
    if (!cls) InvalidImage("Picture", "unknown graphic class");
    std::unique_ptr<TGraphic> graphic = CreateGraphic(cls);
    graphic->ReadData(stream);
    Adopt(std::move(graphic));
}

// A held TPngImage is written as the byte 9, the nine characters of its name, then its own data.
// ReadData depends on this order, and a name must fit the single length byte.
void TPicture::WriteData(TStream& stream) {
    AnsiString name = FGraphic ? StringToAnsi(FGraphic->ClassName()) : AnsiString();
    stream.WriteUInt8(static_cast<uint8_t>(name.size()));
    stream.WriteBuffer(name.data(), static_cast<int64_t>(name.size()));
    if (FGraphic) FGraphic->WriteData(stream);
}
