/*
 * Recognises picture formats by their first bytes, loads a stream into a graphic class that can
 * read it, and draws bitmap files directly through GDI. The format tests leave the stream position
 * as it was, except the blob test, which moves it; KivGetGraphic builds on both. TKivBitmap keeps
 * everything behind the file header in memory, checks header, colours and pixels against that
 * size, and builds its own BITMAPINFO from them. Its pixel pointer leads into that memory, so both
 * must be cleared together. The palette waits for the first draw, because it needs a device
 * context.
 */
#include "output/KivImg.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "output/KivBytes.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/DecodedImage.h"
#include "platform/graphics/GifImage.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/JpegImage.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/PngImage.h"
#include "platform/graphics/ScreenMetrics.h"
#include "platform/graphics/WicImage.h"
#include "platform/rtl/Numbers.h"

namespace {

constexpr uint16_t BitmapSignature = 0x4D42;  // "BM"
constexpr uint32_t EmfHeaderType = 1;
constexpr uint32_t EmfSignature = 0x464D4520;  // " EMF"
constexpr uint32_t PlaceableKey = 0x9AC6CDD7u;
// A DIB larger than the biggest picture the graphics layer accepts, with its
// largest colour table, is refused before its bytes are copied.
constexpr int64_t MaxDibBytes = MaxImagePixels * 4 + 4096;

// Reads up to count bytes at the position and puts the position back.
int64_t Peek(TStream* Stream, uint8_t* buffer, int64_t count)
{
    int64_t position = Stream->Position();
    int64_t got = Stream->Read(buffer, count);
    Stream->SetPosition(position);
    return got;
}

// The size of a full colour table; 0 for the depths that store colours in the pixels themselves.
uint32_t ColorCountOf(int BitCount)
{
    switch (BitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

[[noreturn]] void BadBitmap(const char* why)
{
    throw EInvalidGraphic((std::string("Invalid bitmap: ") + why).c_str());
}

// Tries one graphic class. A failure of any kind becomes null and the stream goes back to Start,
// so that the next class sees the same bytes; after a success the stream stays where the loader
// left it.
template <typename T>
std::unique_ptr<TGraphic> TryLoad(TStream* Stream, int64_t Start)
{
    auto graphic = std::make_unique<T>();
    try {
        graphic->LoadFromStream(*Stream);
        return graphic;
    } catch (...) {
        Stream->SetPosition(Start);
        return nullptr;
    }
}

}  // namespace

// --- Format tests and loading ----------------------------------------------------------

bool KivIsBlob(TStream* Stream)
{
    if (!Stream)
        return false;
    // The header is the word 1, the word 0x0100 and the count of bytes behind it: a stream of 108
    // bytes must say 100. On a match the stream is left at 8, where the picture begins, otherwise
    // at 0, wherever it stood before.
    Stream->SetPosition(0);
    int64_t size = Stream->Size();
    if (size < 8)
        return false;
    uint8_t head[8];
    if (Stream->Read(head, 8) == 8 && KivGetU16(head) == 1 && KivGetU16(head + 2) == 0x0100 &&
        static_cast<int64_t>(static_cast<int32_t>(KivGetU32(head + 4))) == size - 8)
        return true;
    Stream->SetPosition(0);
    return false;
}

bool KivIsBitmap(TStream* Stream)
{
    if (!Stream || Stream->Remaining() == 0)
        return false;
    uint8_t head[14];
    // Two bytes are enough, so a file cut short behind its signature still passes; the read count
    // is tested first because head is not initialised.
    return Peek(Stream, head, sizeof head) >= 2 && KivGetU16(head) == BitmapSignature;
}

bool KivIsEMF(TStream* Stream)
{
    // Exactly 108 bytes would be a heading with nothing behind it, so more are required.
    if (!Stream || Stream->Remaining() <= 108)
        return false;
    uint8_t head[108];
    return Peek(Stream, head, sizeof head) == sizeof head && KivGetU32(head) == EmfHeaderType &&
           KivGetU32(head + 40) == EmfSignature;
}

bool KivIsPlaceWMF(TStream* Stream)
{
    if (!Stream || Stream->Remaining() <= 22)
        return false;
    uint8_t head[22];
    if (Peek(Stream, head, sizeof head) != sizeof head || KivGetU32(head) != PlaceableKey)
        return false;
    // The stored checksum is the XOR of the ten words at offsets 0 to 18. Testing it as well keeps
    // out data that merely happen to begin with the key.
    uint16_t sum = 0;
    for (int offset = 0; offset <= 18; offset += 2)
        sum ^= KivGetU16(head + offset);
    return sum == KivGetU16(head + 20);
}

bool KivIsIcon(TStream* Stream)
{
    if (!Stream || Stream->Remaining() == 0)
        return false;
    uint8_t head[6];
    if (Peek(Stream, head, sizeof head) < 4)
        return false;
    // A weak test: many other files hold 0 or 1 here, so a match only means that loading as an
    // icon is worth a try.
    uint16_t type = KivGetU16(head + 2);
    return type == 0 || type == 1;
}

std::unique_ptr<TGraphic> KivGetGraphic(TStream* Stream)
{
    if (!Stream)
        return nullptr;
    // The result is ignored, but the call always leaves the stream at 0 or 8, so loading starts
    // there and not at the caller's position.
    KivIsBlob(Stream);  // only to step over a graphic-field header
    const int64_t start = Stream->Position();

    std::unique_ptr<TGraphic> graphic;
    if (KivIsBitmap(Stream))
        graphic = TryLoad<TBitmap>(Stream, start);
    if (!graphic && (KivIsEMF(Stream) || KivIsPlaceWMF(Stream)))
        graphic = TryLoad<TMetafile>(Stream, start);
    if (!graphic && KivIsIcon(Stream))
        graphic = TryLoad<TIcon>(Stream, start);
    // From here on the classes have no test before them and simply try to load. A picture whose
    // heading matched above but failed to load comes through here too.
    if (!graphic)
        graphic = TryLoad<TPngImage>(Stream, start);
    if (!graphic)
        graphic = TryLoad<TGIFImage>(Stream, start);
    if (!graphic)
        graphic = TryLoad<TJPEGImage>(Stream, start);
    // WIC can read several of the formats above as well; standing last, it gets only what the
    // other classes refused. If it fails too, the result is null.
    if (!graphic)
        graphic = TryLoad<TWICImage>(Stream, start);
    return graphic;
}

// --- TKivBitmap -------------------------------------------------------------------------

TKivBitmap::TKivBitmap() : FPixelsPerInch(ScreenMetrics().PixelsPerInch()) {}

TKivBitmap::~TKivBitmap() { Clear(); }

// Returns to the empty state. The palette is owned and deleted; FDC belongs to the caller of
// StretchDraw and is only forgotten. FPixelsPerInch stays, as it describes the screen and not the
// picture.
void TKivBitmap::Clear()
{
    FBitmapStream.Clear();
    FBitmapInfo.clear();
    if (FPalette)
        DeleteObject(FPalette);
    FPalette = nullptr;
    FDC = nullptr;
    FDIBBits = nullptr;
    FImageSize = 0;
    FBitmapType = kbtNone;
    FMonochrome = false;
    FColorSize = 0;
    FWidth = 0;
    FHeight = 0;
    FBitmapFileHeader = BITMAPFILEHEADER{};
    FCoreHeader = BITMAPCOREHEADER{};
    FInfoHeader = BITMAPINFOHEADER{};
}

// The pointer leads into FBitmapInfo and holds only until the next load or Clear.
const BITMAPINFO* TKivBitmap::BitmapInfo() const
{
    return FBitmapInfo.empty() ? nullptr : reinterpret_cast<const BITMAPINFO*>(FBitmapInfo.data());
}

void TKivBitmap::LoadFromStream(TStream* Stream)
{
    // The former picture is gone whatever comes next. Data without the bitmap signature leave the
    // object empty and raise nothing; only a file that begins as a bitmap and then proves broken
    // raises.
    Clear();
    if (!Stream || Stream->Remaining() <= 0)
        return;
    uint8_t head[sizeof(BITMAPFILEHEADER)];
    int64_t got = Stream->Read(head, sizeof head);
    if (got < 2 || KivGetU16(head) != BitmapSignature)
        return;
    if (got < static_cast<int64_t>(sizeof head))
        BadBitmap("the file header is cut short");
    std::memcpy(&FBitmapFileHeader, head, sizeof head);

    // All that is left of the stream is taken as the DIB; the size stated in the file header is
    // not consulted.
    int64_t size = Stream->Remaining();
    if (size > MaxDibBytes)
        BadBitmap("the file is larger than any picture this system draws");
    FBitmapStream.SetSize(size);
    Stream->ReadBuffer(FBitmapStream.Memory(), size);
    FBitmapStream.SetPosition(0);
    try {
        InitBitmap();
    } catch (...) {
        // InitBitmap can throw with some fields already set, so a failed load is brought back to
        // the empty state.
        Clear();
        throw;
    }
}

// Works through the DIB from header to colours to pixels, checking each part before the next
// relies on it. The first four bytes give the header size and so the layout; an unknown size
// empties the object without an error. Offsets count from the DIB, which starts 14 bytes into the
// file.
void TKivBitmap::InitBitmap()
{
    const auto* dib = static_cast<const uint8_t*>(FBitmapStream.Memory());
    const uint64_t dibSize = static_cast<uint64_t>(FBitmapStream.Size());
    if (dibSize < 4)
        BadBitmap("the bitmap header is missing");
    const uint32_t headerSize = KivGetU32(dib);

    uint64_t colorsAt = 0;    // where the colour entries begin in the DIB
    uint64_t colorsSize = 0;  // their bytes in the DIB
    if (headerSize == sizeof(BITMAPCOREHEADER)) {
        if (dibSize < headerSize)
            BadBitmap("the core header is cut short");
        std::memcpy(&FCoreHeader, dib, sizeof FCoreHeader);
        const int bits = FCoreHeader.bcBitCount;
        if (FCoreHeader.bcPlanes != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 24))
            BadBitmap("unsupported planes or bit count");
        if (FCoreHeader.bcWidth == 0 || FCoreHeader.bcHeight == 0)
            BadBitmap("the picture has no pixels");
        FBitmapType = kbtPresMan;
        FMonochrome = bits == 1;
        // Core headers carry no colour count, so the table is always full, at three bytes a
        // colour: 8 bits give 3 * 256 = 768.
        FColorSize = 3 * ColorCountOf(bits);
        colorsAt = headerSize;
        colorsSize = FColorSize;
        FWidth = FCoreHeader.bcWidth;
        FHeight = FCoreHeader.bcHeight;
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 || headerSize == 124) {
        // The longer headers begin with the 40-byte layout; GDI is given that
        // part, with the colour masks copied behind it.
        if (dibSize < headerSize)
            BadBitmap("the info header is cut short");
        std::memcpy(&FInfoHeader, dib, sizeof FInfoHeader);
        // Only the first 40 bytes are kept, so the size must say so; otherwise GDI would take the
        // colours behind them for more header fields.
        FInfoHeader.biSize = sizeof(BITMAPINFOHEADER);
        const int bits = FInfoHeader.biBitCount;
        if (FInfoHeader.biPlanes != 1)
            BadBitmap("the plane count is not 1");
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            BadBitmap("unsupported bit count");
        const bool bitFields = FInfoHeader.biCompression == BI_BITFIELDS;
        if (FInfoHeader.biCompression != BI_RGB && !(bitFields && (bits == 16 || bits == 32)))
            BadBitmap("unsupported compression");
        const int64_t width = FInfoHeader.biWidth;
        // A negative height marks rows stored top down. It is widened before abs because the
        // lowest 32-bit value has no positive counterpart.
        const int64_t height = std::abs(static_cast<int64_t>(FInfoHeader.biHeight));
        if (width <= 0 || height == 0)
            BadBitmap("the picture has no pixels");
        if (width > MaxImageDimension || height > MaxImageDimension || width * height > MaxImagePixels)
            BadBitmap("the picture is too large");

        const uint32_t most = ColorCountOf(bits);
        // Zero stands for a full table, and a count beyond the depth is cut to it: at 4 bits both
        // 0 and 300 become 16. Without a full size, as at 24 bits, the stated count is kept.
        if (FInfoHeader.biClrUsed == 0 || (most != 0 && FInfoHeader.biClrUsed > most))
            FInfoHeader.biClrUsed = most;
        const uint64_t masks = bitFields ? 12 : 0;
        // The masks sit at offset 40 either way: behind a 40-byte header, or
        // inside the longer ones, which keep their colour table behind them.
        colorsAt = headerSize == sizeof(BITMAPINFOHEADER) ? headerSize + masks : headerSize;
        if (masks && dibSize < sizeof(BITMAPINFOHEADER) + masks)
            BadBitmap("the colour masks are cut short");
        // Multiplied in 64 bits, so a huge count cannot wrap to a small size and slip past the
        // next test.
        colorsSize = 4ull * FInfoHeader.biClrUsed;
        if (colorsAt + colorsSize > dibSize)
            BadBitmap("the colour count runs past the end of the file");
        FColorSize = static_cast<uint32_t>(colorsSize + masks);
        FMonochrome = bits == 1;
        FBitmapType = kbtWindows;
        FWidth = static_cast<int32_t>(width);
        FHeight = static_cast<int32_t>(height);
    } else {
        Clear();
        return;
    }

    const uint64_t colorsEnd = colorsAt + colorsSize;
    if (colorsEnd > dibSize)
        BadBitmap("the colour table runs past the end of the file");
    uint64_t pixelsAt = colorsEnd;
    // bfOffBits counts from the start of the file. With a 40-byte header and 16 colours the table
    // ends at 104 in the DIB, so 118 is the lowest offset accepted and gives pixelsAt 104. Zero
    // means that the pixels follow the colours directly.
    if (FBitmapFileHeader.bfOffBits != 0) {
        if (FBitmapFileHeader.bfOffBits < sizeof(BITMAPFILEHEADER) + colorsEnd)
            BadBitmap("the pixel data offset lies inside the header or colour table");
        pixelsAt = FBitmapFileHeader.bfOffBits - sizeof(BITMAPFILEHEADER);
    }

    // Must come before the size checks, which measure the block built here.
    CreateBitmapInfo(static_cast<uint32_t>(colorsAt));
    const BITMAPINFO* info = BitmapInfo();
    const size_t infoSize = GdiDibInfoSize(info);
    FImageSize = GdiDibImageSize(info);
    if (infoSize == 0 || FImageSize == 0 || infoSize > FBitmapInfo.size())
        BadBitmap("the header describes no drawable picture");
    // The first test guards the second: with pixelsAt beyond the end, the unsigned subtraction
    // would wrap to a huge number.
    if (pixelsAt > dibSize || FImageSize > dibSize - pixelsAt)
        BadBitmap("the pixel data are cut short");
    FDIBBits = dib + pixelsAt;
    FBitmapStream.SetPosition(0);
}

void TKivBitmap::CreateBitmapInfo(uint32_t TableAt)
{
    const auto* dib = static_cast<const uint8_t*>(FBitmapStream.Memory());
    if (FBitmapType == kbtWindows) {
        // FColorSize already counts the 12 mask bytes, so they are not added again.
        FBitmapInfo.assign(sizeof(BITMAPINFOHEADER) + FColorSize, 0);
        std::memcpy(FBitmapInfo.data(), &FInfoHeader, sizeof FInfoHeader);
        size_t at = sizeof(BITMAPINFOHEADER);
        if (FInfoHeader.biCompression == BI_BITFIELDS) {
            std::memcpy(FBitmapInfo.data() + at, dib + sizeof(BITMAPINFOHEADER), 12);
            at += 12;
        }
        std::memcpy(FBitmapInfo.data() + at, dib + TableAt, 4ull * FInfoHeader.biClrUsed);
    } else {
        FBitmapInfo.assign(sizeof(BITMAPCOREHEADER) + FColorSize, 0);
        std::memcpy(FBitmapInfo.data(), &FCoreHeader, sizeof FCoreHeader);
        std::memcpy(FBitmapInfo.data() + sizeof(BITMAPCOREHEADER), dib + TableAt, FColorSize);
    }
}

// Called on every draw; both makers return at once when a palette exists.
void TKivBitmap::MakePalette()
{
    if (FBitmapType == kbtWindows)
        CreateWinPalette();
    else if (FBitmapType == kbtPresMan)
        CreatePMPalette();
}

namespace {

// LOGPALETTE declares a single entry, so a block of the real length is laid out by hand: 256
// entries take 4 + 1024 bytes. The caller owns the returned handle.
HPALETTE MakeLogPalette(const std::vector<PALETTEENTRY>& entries)
{
    std::vector<uint8_t> block(offsetof(LOGPALETTE, palPalEntry) + std::max<size_t>(entries.size(), 1) *
                                                                        sizeof(PALETTEENTRY));
    LOGPALETTE head;
    head.palVersion = 0x300;
    head.palNumEntries = static_cast<WORD>(entries.size());
    std::memcpy(block.data(), &head, offsetof(LOGPALETTE, palPalEntry));
    std::memcpy(block.data() + offsetof(LOGPALETTE, palPalEntry), entries.data(),
                entries.size() * sizeof(PALETTEENTRY));
    return CreatePalette(reinterpret_cast<const LOGPALETTE*>(block.data()));
}

}  // namespace

void TKivBitmap::CreateWinPalette()
{
    if (FPalette || !FDC || FInfoHeader.biClrUsed <= 2)
        return;
    std::vector<PALETTEENTRY> entries;
    const int deviceSize = GetDeviceCaps(FDC, SIZEPALETTE);
    if (FInfoHeader.biClrUsed == 16 && deviceSize >= 16) {
        // Sixteen-colour pictures are drawn in the device's static colours.
        entries.resize(16);
        // The static colours lie at both ends of the system palette: with 256 entries, 0 to 7 and
        // 248 to 255 are fetched. A device reporting fewer than 16 entries takes the other branch
        // and gets the file's own colours.
        GetSystemPaletteEntries(FDC, 0, 8, entries.data());
        GetSystemPaletteEntries(FDC, static_cast<UINT>(deviceSize - 8), 8, entries.data() + 8);
    } else {
        // A logical palette holds at most 256 useful entries; longer tables
        // only occur as hints of true-colour pictures.
        const uint32_t count = std::min<uint32_t>(FInfoHeader.biClrUsed, 256);
        size_t at = sizeof(BITMAPINFOHEADER) + (FInfoHeader.biCompression == BI_BITFIELDS ? 12 : 0);
        entries.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
            // The file stores blue, green, red, while the palette wants red first: bytes 10, 20,
            // 30 become 30, 20, 10.
            const uint8_t* quad = FBitmapInfo.data() + at + 4 * i;
            entries[i] = PALETTEENTRY{quad[2], quad[1], quad[0], 0};
        }
    }
    FPalette = MakeLogPalette(entries);
}

void TKivBitmap::CreatePMPalette()
{
    if (FPalette || !FDC)
        return;
    const uint32_t count = ColorCountOf(FCoreHeader.bcBitCount);
    // 24-bit pictures have no table and need no palette.
    if (count == 0)
        return;
    std::vector<PALETTEENTRY> entries(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* triple = FBitmapInfo.data() + sizeof(BITMAPCOREHEADER) + 3 * i;
        entries[i] = PALETTEENTRY{triple[2], triple[1], triple[0], 0};
    }
    FPalette = MakeLogPalette(entries);
}

void TKivBitmap::StretchDraw(HDC hnd, const TRect& Rect)
{
    if (FBitmapType == kbtNone)
        return;
    const int saved = SaveDC(hnd);
    // Set before MakePalette, whose makers do nothing without a device context.
    FDC = hnd;
    MakePalette();
    // COLORONCOLOR drops surplus pixels when shrinking instead of combining them, which would
    // falsify colours. Monochrome pictures keep the mode the context came with.
    if (!FMonochrome)
        SetStretchBltMode(hnd, COLORONCOLOR);
    HPALETTE previous = nullptr;
    if (FPalette) {
        previous = SelectPalette(hnd, FPalette, TRUE);
        RealizePalette(hnd);
    }

    // GDI reads exactly what the header says; it must all lie within the
    // bytes that were loaded.
    const BITMAPINFO* info = BitmapInfo();
    const auto* end = static_cast<const uint8_t*>(FBitmapStream.Memory()) + FBitmapStream.Size();
    const bool whole = FDIBBits && info && GdiDibInfoSize(info) <= FBitmapInfo.size() &&
                       GdiDibImageSize(info) <= static_cast<size_t>(end - FDIBBits);
    // The right and bottom edges belong to the picture: left 10 and right 109 give a width of 100.
    // FHeight is positive even for top-down pictures; the sign in the header tells GDI the row
    // order.
    if (whole)
        StretchDIBits(hnd, Rect.left, Rect.top, Rect.right - Rect.left + 1, Rect.bottom - Rect.top + 1, 0, 0, FWidth,
                      FHeight, FDIBBits, info, DIB_RGB_COLORS, SRCCOPY);

    // Takes FPalette out of the context again, since Clear deletes it later.
    if (FPalette)
        SelectPalette(hnd, previous, TRUE);
    RestoreDC(hnd, saved);
}

int TKivBitmap::Resolution(int32_t PelsPerMeter) const
{
    if (FBitmapType == kbtWindows) {
        // Converts pixels per metre to pixels per inch, rounded: 3780 * 254 / 10000 gives 96.
        // Values below 20, zero and negatives yield no usable figure and fall back to the screen's
        // resolution, as core pictures do.
        int r = MulDiv(PelsPerMeter, 254, 10000);
        if (r > 0)
            return r;
    }
    return FPixelsPerInch;
}

int TKivBitmap::GetWidth(HDC hnd) const
{
    if (FBitmapType == kbtNone)
        return 0;
    // Keeps the physical size on the device: 960 pixels at 96 per inch become 6000 on a printer
    // with 600.
    return MulDiv(FWidth, GetDeviceCaps(hnd, LOGPIXELSX), Resolution(FInfoHeader.biXPelsPerMeter));
}

int TKivBitmap::GetHeight(HDC hnd) const
{
    if (FBitmapType == kbtNone)
        return 0;
    // Scaled apart from the width, as file and device may each have different resolutions on the
    // two axes.
    return MulDiv(FHeight, GetDeviceCaps(hnd, LOGPIXELSY), Resolution(FInfoHeader.biYPelsPerMeter));
}

// Draws at physical size with the top left corner at x, y. Without a picture both sizes are 0 and
// StretchDraw returns at once.
void TKivBitmap::Draw(HDC hnd, int x, int y)
{
    StretchDraw(hnd, TRect{x, y, x + GetWidth(hnd), y + GetHeight(hnd)});
}
