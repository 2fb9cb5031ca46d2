// Bitmaps: device bitmaps, DIB sections and the reading and writing of
// device-independent pixel layouts, with every header value checked.
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Gdi.h"

namespace gdi {

namespace {

// Upper bounds for every surface made through InitBitmap. Both tests are needed: a side may reach
// 65536, but the area stops at 2^26 pixels, so 8192 x 8192 passes and 65536 x 1025 does not. At
// four bytes a pixel the area limit comes to 256 MiB.
constexpr int64_t kMaxPixels = int64_t{1} << 26;
constexpr int kMaxSide = 1 << 16;

// One colour component of a 16- or 32-bit pixel, worked out once per decode or encode call. Mask
// 0x03E0 gives Shift 5 and Bits 5. A zero mask leaves Shift and Bits at 0, and the component then
// reads as 0 and writes nothing.
struct Channel {
    uint32_t Mask = 0;
    int Shift = 0;
    int Bits = 0;
};

Channel MakeChannel(uint32_t mask) {
    Channel c;
    c.Mask = mask;
    // countr_zero of 0 is 32, and shifting a 32-bit value by 32 is undefined, so an empty mask has
    // to leave before the shift below.
    if (!mask) return c;
    c.Shift = std::countr_zero(mask);
    c.Bits = std::min(std::popcount(mask >> c.Shift), 16);
    return c;
}

// Brings a component to the 0..255 range. Components of eight or more bits drop their low bits,
// while narrower ones are scaled so that their maximum reaches 255: with five bits, 31 gives 31 *
// 255 / 31 = 255 and 16 gives 131.
uint32_t Extract(const Channel& c, uint32_t v) {
    if (!c.Mask) return 0;
    uint32_t x = (v & c.Mask) >> c.Shift;
    x &= (c.Bits >= 32) ? 0xFFFFFFFFu : ((1u << c.Bits) - 1);
    if (c.Bits >= 8) return x >> (c.Bits - 8);
    return c.Bits ? x * 255 / ((1u << c.Bits) - 1) : 0;
}

// The inverse of Extract. The 127 rounds to nearest, which lets a narrow component survive a round
// trip: five-bit 16 was read as 131, and (131 * 31 + 127) / 255 is 16 again, whereas plain
// truncation would give 15 and darken the picture on each sync.
uint32_t Insert(const Channel& c, uint32_t v8) {
    if (!c.Mask) return 0;
    uint32_t x = c.Bits >= 8 ? v8 << (c.Bits - 8) : (v8 * ((1u << c.Bits) - 1) + 127) / 255;
    return (x << c.Shift) & c.Mask;
}

}  // namespace

// Whatever bitsPixel says, the storage is a 32-bit-per-pixel RGB24 surface; the depth is only
// recorded. On false the object is unchanged and owns no surface. The product is taken in 64 bits
// because 65536 * 65536 does not fit an int.
bool InitBitmap(BitmapObject& b, int width, int height, int bitsPixel) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        static_cast<int64_t>(width) * height > kMaxPixels)
        return false;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // cairo reports failure through an error surface and not through a null pointer, so the status
    // has to be asked, and the error surface is released like any other.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return false;
    }
    b.Surface = s;
    b.Width = width;
    b.Height = height;
    b.BitsPixel = bitsPixel;
    b.Mono = bitsPixel == 1;
    return true;
}

BitmapObject::~BitmapObject() {
    // Surface is still null when InitBitmap refused the size, and the object is destroyed in that
    // state too.
    if (Surface) cairo_surface_destroy(Surface);
}

// Turns a header and its colour table into a DibFormat with positive height, byte stride, masks
// and 0x00RRGGBB colours. On false f may be half filled and must be dropped. The caller must make
// sure that the memory behind info holds the whole table, since its size is derived from the
// header alone.
bool ParseDib(const BITMAPINFO* info, UINT usage, const PaletteObject* palette, DibFormat& f) {
    if (!info || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) return false;
    const auto* base = reinterpret_cast<const uint8_t*>(info);
    DWORD size = info->bmiHeader.biSize;
    size_t tableAt;
    size_t entrySize;
    size_t count;
    if (size == sizeof(BITMAPCOREHEADER)) {
        BITMAPCOREHEADER c;
        std::memcpy(&c, base, sizeof c);
        if (c.bcPlanes != 1) return false;
        f.Width = c.bcWidth;
        f.Height = c.bcHeight;
        f.TopDown = false;
        f.BitCount = c.bcBitCount;
        f.Compression = BI_RGB;
        tableAt = sizeof(BITMAPCOREHEADER);
        entrySize = 3;
        // An odd depth such as 3 gives a count here too, but the switch on BitCount below refuses
        // it before the table is read.
        count = f.BitCount <= 8 ? (size_t{1} << f.BitCount) : 0;
    } else if (size >= sizeof(BITMAPINFOHEADER) && size <= 124) {
        const BITMAPINFOHEADER& h = info->bmiHeader;
        // INT32_MIN is refused because it has no positive counterpart, so the negation two lines
        // down would overflow.
        if (h.biPlanes != 1 || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return false;
        f.Width = h.biWidth;
        f.Height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        f.TopDown = h.biHeight < 0;
        f.BitCount = h.biBitCount;
        f.Compression = h.biCompression;
        tableAt = size;
        entrySize = 4;
        if (f.Compression == BI_BITFIELDS) {
            if (f.BitCount != 16 && f.BitCount != 32) return false;
            // The masks sit right after the first 40 bytes in either layout. With a plain info
            // header they are extra data and push the colour table back by 12 bytes; in a larger
            // header they are part of its own size, so tableAt already lies behind them.
            std::memcpy(f.Masks, base + sizeof(BITMAPINFOHEADER), sizeof f.Masks);
            if (size == sizeof(BITMAPINFOHEADER)) tableAt += sizeof f.Masks;
        } else if (f.Compression != BI_RGB) {
            return false;
        }
        if (f.BitCount <= 8) {
            size_t most = size_t{1} << f.BitCount;
            // biClrUsed of 0 means a full table. A larger value than the depth can address is cut,
            // so an 8-bit header that asks for 1000 colours reads 256.
            count = h.biClrUsed ? std::min<size_t>(h.biClrUsed, most) : most;
        } else {
            count = 0;
        }
    } else {
        return false;
    }
    switch (f.BitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: return false;
    }
    if (f.Width <= 0 || f.Height <= 0 || f.Width > kMaxSide || f.Height > kMaxSide) return false;
    if (f.Compression == BI_RGB) {
        if (f.BitCount == 16) {
            f.Masks[0] = 0x7C00;
            f.Masks[1] = 0x03E0;
            f.Masks[2] = 0x001F;
        } else if (f.BitCount == 32 || f.BitCount == 24) {
            f.Masks[0] = 0xFF0000;
            f.Masks[1] = 0x00FF00;
            f.Masks[2] = 0x0000FF;
        }
    }
    // Rows are padded to 32 bits: three pixels of 24 bits are 72 bits, (72 + 31) / 32 is 3, so 12
    // bytes. The cast to size_t comes first so that the product is not formed in int.
    f.Stride = ((static_cast<size_t>(f.Width) * f.BitCount + 31) / 32) * 4;
    f.Colors.clear();
    const uint8_t* table = base + tableAt;
    for (size_t i = 0; i < count; ++i) {
        // With DIB_PAL_COLORS the table holds 16-bit indices into the palette instead of colours,
        // whatever the header type. An index without a matching palette entry still pushes a
        // colour, so that later pixel indices keep lining up with Colors.
        if (usage == DIB_PAL_COLORS) {
            WORD index;
            std::memcpy(&index, table + i * 2, 2);
            PALETTEENTRY e;
            if (palette && index < palette->Entries.size()) e = palette->Entries[index];
            f.Colors.push_back((uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue);
        } else {
            const uint8_t* q = table + i * entrySize;
            f.Colors.push_back((uint32_t{q[2]} << 16) | (uint32_t{q[1]} << 8) | q[0]);
        }
    }
    return true;
}

// Decodes the w x h part at x0, y0, counted in top-down rows even for a bottom-up DIB. Nothing is
// clamped here: the part must lie inside the DIB, and out must have room for h rows of outStride
// pixels (not bytes).
void DecodeDib(const DibFormat& f, const uint8_t* bits, int x0, int y0, int w, int h, uint32_t* out,
               size_t outStride) {
    Channel r = MakeChannel(f.Masks[0]), g = MakeChannel(f.Masks[1]), b = MakeChannel(f.Masks[2]);
    // A shortened colour table can leave pixel values without an entry; these come out black
    // instead of reading past the vector.
    auto color = [&](uint32_t index) -> uint32_t { return index < f.Colors.size() ? f.Colors[index] : 0; };
    for (int y = 0; y < h; ++y) {
        int row = y0 + y;
        // In a bottom-up DIB of height 10 the top row 0 is stored as row 9.
        int stored = f.TopDown ? row : f.Height - 1 - row;
        const uint8_t* src = bits + static_cast<size_t>(stored) * f.Stride;
        uint32_t* dst = out + static_cast<size_t>(y) * outStride;
        for (int x = 0; x < w; ++x) {
            int col = x0 + x;
            uint32_t p;
            switch (f.BitCount) {
            // The leftmost pixel is in the highest bit, and with four bits in the high half of the
            // byte.
            case 1: p = color((src[col >> 3] >> (7 - (col & 7))) & 1); break;
            case 4: p = color((src[col >> 1] >> ((col & 1) ? 0 : 4)) & 0xF); break;
            case 8: p = color(src[col]); break;
            case 16: {
                uint32_t v = src[col * 2] | (uint32_t{src[col * 2 + 1]} << 8);
                p = (Extract(r, v) << 16) | (Extract(g, v) << 8) | Extract(b, v);
                break;
            }
            case 24: p = (uint32_t{src[col * 3 + 2]} << 16) | (uint32_t{src[col * 3 + 1]} << 8) | src[col * 3]; break;
            default: {
                uint32_t v;
                std::memcpy(&v, src + col * 4, 4);
                p = (Extract(r, v) << 16) | (Extract(g, v) << 8) | Extract(b, v);
                break;
            }
            }
            dst[x] = 0xFF000000u | p;
        }
    }
}

// Writes a whole picture back in the DIB's own layout; stride counts pixels. Bits outside the
// three masks come out as zero in 16- and 32-bit formats, so a value kept in the unused top byte
// of a 32-bit pixel does not survive.
void EncodeDib(const DibFormat& f, const uint32_t* pixels, size_t stride, uint8_t* bits) {
    Channel r = MakeChannel(f.Masks[0]), g = MakeChannel(f.Masks[1]), b = MakeChannel(f.Masks[2]);
    uint32_t lastPixel = 0xFFFFFFFF, lastIndex = 0;
    // Searches the table by squared RGB distance; on a tie the lowest index wins, and an empty
    // table gives 0. The last answer is kept, since neighbouring pixels are often equal. The
    // starting lastPixel has its top byte set, so it cannot match a masked colour by accident.
    auto nearest = [&](uint32_t p) -> uint32_t {
        p &= 0xFFFFFF;
        if (p == lastPixel) return lastIndex;
        uint32_t best = 0;
        int bestDistance = 1 << 30;
        for (size_t i = 0; i < f.Colors.size(); ++i) {
            int dr = int((f.Colors[i] >> 16) & 0xFF) - int((p >> 16) & 0xFF);
            int dg = int((f.Colors[i] >> 8) & 0xFF) - int((p >> 8) & 0xFF);
            int db = int(f.Colors[i] & 0xFF) - int(p & 0xFF);
            int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = static_cast<uint32_t>(i);
            }
        }
        lastPixel = p;
        lastIndex = best;
        return best;
    };
    for (int y = 0; y < f.Height; ++y) {
        int stored = f.TopDown ? y : f.Height - 1 - y;
        uint8_t* dst = bits + static_cast<size_t>(stored) * f.Stride;
        const uint32_t* src = pixels + static_cast<size_t>(y) * stride;
        // Pixels of one and four bits are ORed into their byte, so old bits must be cleared first.
        // Deeper formats overwrite whole bytes and leave the row padding alone.
        if (f.BitCount <= 4) std::memset(dst, 0, f.Stride);
        for (int x = 0; x < f.Width; ++x) {
            uint32_t p = src[x];
            uint32_t R = (p >> 16) & 0xFF, G = (p >> 8) & 0xFF, B = p & 0xFF;
            switch (f.BitCount) {
            case 1: dst[x >> 3] |= static_cast<uint8_t>((nearest(p) & 1) << (7 - (x & 7))); break;
            case 4: dst[x >> 1] |= static_cast<uint8_t>((nearest(p) & 0xF) << ((x & 1) ? 0 : 4)); break;
            case 8: dst[x] = static_cast<uint8_t>(nearest(p)); break;
            case 16: {
                uint32_t v = Insert(r, R) | Insert(g, G) | Insert(b, B);
                dst[x * 2] = static_cast<uint8_t>(v);
                dst[x * 2 + 1] = static_cast<uint8_t>(v >> 8);
                break;
            }
            case 24:
                dst[x * 3] = static_cast<uint8_t>(B);
                dst[x * 3 + 1] = static_cast<uint8_t>(G);
                dst[x * 3 + 2] = static_cast<uint8_t>(R);
                break;
            default: {
                uint32_t v = Insert(r, R) | Insert(g, G) | Insert(b, B);
                std::memcpy(dst + x * 4, &v, 4);
                break;
            }
            }
        }
    }
}

// Refreshes the surface from the bytes the caller can write to, and discards what was on the
// surface. Anything drawn since the last SyncToDib is therefore lost. The flush and mark_dirty
// pair is what cairo requires around direct pixel access.
void BitmapObject::SyncFromDib() {
    if (!IsDibSection) return;
    cairo_surface_flush(Surface);
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(Surface));
    size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(Surface)) / 4;
    DecodeDib(Dib, DibBits.data(), 0, 0, Width, Height, data, stride);
    cairo_surface_mark_dirty(Surface);
}

// The opposite direction. It loses precision at low depths: a colour drawn on a palette DIB
// becomes its nearest table entry, and the next SyncFromDib brings that entry back to the surface.
void BitmapObject::SyncToDib() {
    if (!IsDibSection) return;
    cairo_surface_flush(Surface);
    const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(Surface));
    size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(Surface)) / 4;
    EncodeDib(Dib, data, stride, DibBits.data());
}

}  // namespace gdi

using namespace gdi;

namespace {

// Starts one-bit bitmaps black and the others white. Until Register takes it over, the unique_ptr
// frees the object if the size is refused.
HBITMAP NewBitmap(int width, int height, int bitsPixel) {
    auto b = std::make_unique<BitmapObject>();
    if (!InitBitmap(*b, width, height, bitsPixel)) return nullptr;
    cairo_t* cr = cairo_create(b->Surface);
    cairo_set_source_rgb(cr, bitsPixel == 1 ? 0 : 1, bitsPixel == 1 ? 0 : 1, bitsPixel == 1 ? 0 : 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    return static_cast<HBITMAP>(ToHandle(Register(std::move(b))));
}

}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    UINT bpp = planes * bitsPerPixel;
    // With pixel data only 1, 24 and 32 bits are readable. Without data any depth from 1 to 32 is
    // accepted, and those other than 1 and 24 are held as 32.
    if (planes == 0 || (bpp != 1 && bpp != 24 && bpp != 32 && !(bits == nullptr && bpp > 1 && bpp <= 32)))
        return nullptr;
    int depth = bpp == 1 ? 1 : (bpp == 24 ? 24 : 32);
    HBITMAP h = NewBitmap(width, height, depth);
    if (!h || !bits) return h;
    BitmapObject* b = FindBitmap(h);
    const auto* src = static_cast<const uint8_t*>(bits);
    // These rows are padded to 16 bits, unlike the 32 bits of a DIB: a one-bit row of 10 pixels
    // takes 2 bytes here and 4 there. Rows run from the top down.
    size_t rowBytes = ((static_cast<size_t>(width) * depth + 15) / 16) * 2;
    cairo_surface_flush(b->Surface);
    unsigned char* data = cairo_image_surface_get_data(b->Surface);
    int stride = cairo_image_surface_get_stride(b->Surface);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = src + rowBytes * static_cast<size_t>(y);
        auto* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            if (depth == 1)
                out[x] = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 0xFFFFFFFFu : 0xFF000000u;
            else if (depth == 24)
                out[x] = 0xFF000000u | (uint32_t{row[x * 3 + 2]} << 16) | (uint32_t{row[x * 3 + 1]} << 8) | row[x * 3];
            else
                out[x] = 0xFF000000u | (uint32_t{row[x * 4 + 2]} << 16) | (uint32_t{row[x * 4 + 1]} << 8) | row[x * 4];
        }
    }
    cairo_surface_mark_dirty(b->Surface);
    return h;
}

HBITMAP CreateCompatibleBitmap(HDC h, int width, int height) {
    DeviceContext* dc = FindDC(h);
    if (!dc) return nullptr;
    // An empty or negative size still yields a usable handle, a 1x1 one-bit bitmap.
    if (width <= 0 || height <= 0) return NewBitmap(1, 1, 1);
    // As on the framework: a memory DC that still holds its one-bit bitmap makes one-bit bitmaps.
    if (dc->DCKind == GdiDCKind::Memory) {
        BitmapObject* selected = FindBitmap(dc->A.Bitmap);
        if (selected && selected->Mono) return NewBitmap(width, height, 1);
    }
    return NewBitmap(width, height, 32);
}

HBITMAP CreateDIBSection(HDC h, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD offset) {
    // Cleared first so that each failure below leaves the caller with a null pointer.
    if (bits) *bits = nullptr;
    if (section) return nullptr;  // file mappings are not supported
    DeviceContext* dc = FindDC(h);
    PaletteObject* palette = dc ? FindPalette(dc->A.Palette) : nullptr;
    DibFormat format;
    if (!ParseDib(info, usage, palette, format)) return nullptr;
    if (static_cast<int64_t>(format.Width) * format.Height > kMaxPixels) return nullptr;
    auto b = std::make_unique<BitmapObject>();
    if (!InitBitmap(*b, format.Width, format.Height, format.BitCount)) return nullptr;
    // InitBitmap sets Mono for a one-bit format, but a DIB section has its own colour table. Left
    // set, blits would swap its colours for the text and background colours of the DC.
    b->Mono = false;
    b->IsDibSection = true;
    b->Dib = std::move(format);
    b->DibBits.assign(b->Dib.ImageSize(), 0);
    // The bytes are all zero at this point, which means table entry 0 in an indexed format;
    // decoding them makes the surface agree with them from the start.
    b->SyncFromDib();
    // This points into the object's own vector, so DibBits must keep its size for as long as the
    // bitmap lives. Moving the unique_ptr into Register does not move the buffer.
    if (bits) *bits = b->DibBits.data();
    return static_cast<HBITMAP>(ToHandle(Register(std::move(b))));
}

// The surface stays the property of the bitmap: no reference is added, so it is valid only while
// the bitmap is.
cairo_surface_t* GdiGetBitmapSurface(HBITMAP h) {
    BitmapObject* b = FindBitmap(h);
    if (!b) return nullptr;
    if (b->IsDibSection) b->SyncFromDib();
    cairo_surface_flush(b->Surface);
    return b->Surface;
}

// Size of header, masks and table, and so the offset of the pixels in a packed DIB. No palette is
// needed, since only the number of colours counts. An 8-bit DIB with a 40-byte header and a full
// table gives 40 + 256 * 4 = 1064.
size_t GdiDibInfoSize(const BITMAPINFO* info, UINT usage) {
    DibFormat f;
    if (!ParseDib(info, usage, nullptr, f)) return 0;
    DWORD size = info->bmiHeader.biSize;
    size_t entry = usage == DIB_PAL_COLORS ? 2 : (size == sizeof(BITMAPCOREHEADER) ? 3 : 4);
    size_t masks = (size == sizeof(BITMAPINFOHEADER) && f.Compression == BI_BITFIELDS) ? 12 : 0;
    return size + masks + f.Colors.size() * entry;
}

// Works from the dimensions and the depth; biSizeImage is not consulted. A refused header gives 0.
size_t GdiDibImageSize(const BITMAPINFO* info) {
    DibFormat f;
    if (!ParseDib(info, DIB_RGB_COLORS, nullptr, f)) return 0;
    return f.ImageSize();
}
