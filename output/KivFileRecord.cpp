/*
 * Turns the recorded entries of a page file into TKivRecord values and those values into one-line
 * text. A two-byte type id is read first and selects the payload layout; the payload is then read
 * field by field in file order, so the stream stands at the next id when a recognised record is
 * finished. One caller-facing path reads a single record, another walks the pages to find damage
 * early and puts the stream back where it was. Describing works from the filled record alone and
 * never touches the file. Counts and indexes taken from the file are checked before they size a
 * buffer or name an object.
 */
#include "output/KivFileRecord.h"

#include <algorithm>
#include <cstdio>

#include "output/KivFile.h"

namespace {

// The 16-bit value is widened with its sign, so stored bytes FF FF come back as -1 and not 65535;
// coordinates left of or above the origin depend on this.
int32_t Small(TKivKivFile& f) {
    int16_t v;
    f.ReadSmallInt(v);
    return v;
}

int32_t Long(TKivKivFile& f) {
    int32_t v;
    f.ReadLongInt(v);
    return v;
}

bool Boolean(TKivKivFile& f) {
    bool v;
    f.ReadBoolean(v);
    return v;
}

TRect RectOf(TKivKivFile& f) {
    TRect r;
    f.ReadRect(r);
    return r;
}

// Straight into the record: a picture's block can be as large as its pixels.
void ReadBlock(TKivKivFile& f, std::vector<uint8_t>& block) {
    const int32_t count = Long(f);
    // Checked before the resize, since a negative count cast to size_t would ask for an enormous
    // block. A count of 10 with 6 bytes left is refused here; this relies on KivFileDamaged not
    // returning.
    if (count < 0 || count > f.Stream()->Remaining()) KivFileDamaged(u"a block runs past the end of the file");
    block.resize(static_cast<size_t>(count));
    if (count > 0) f.Stream()->ReadBuffer(block.data(), count);
}

// The argument is evaluated before the call is made, so the length is taken from the stream ahead
// of the characters it counts.
void ReadCounted(TKivKivFile& f, AnsiString& text) { f.ReadPChar(text, Long(f)); }

// Each field brings its own leading space, so callers can append fields in sequence without
// tracking separators.
void Put(std::string& out, const char* name, int64_t value) {
    out += ' ';
    out += name;
    out += '=';
    out += std::to_string(value);
}

void PutRect(std::string& out, const char* name, const TRect& r) {
    // Four 32-bit numbers need at most 44 characters, and the space, equals sign and three commas
    // 5 more, which leaves ample room for the short names used here; a longer name would be cut
    // off, not overrun the buffer.
    char text[96];
    std::snprintf(text, sizeof text, " %s=%d,%d,%d,%d", name, static_cast<int>(r.left), static_cast<int>(r.top),
                  static_cast<int>(r.right), static_cast<int>(r.bottom));
    out += text;
}

// Quotes and backslashes get a backslash in front and control characters become hex escapes, so
// the value stays on one line and its end can be found: a"b is written as "a\"b", and a tab as
// \x09.
void PutText(std::string& out, const char* name, const std::string& utf8) {
    out += ' ';
    out += name;
    out += "=\"";
    for (char c : utf8) {
        if (c == '"' || c == '\\') out += '\\';
        // The cast matters where char is signed: bytes of 0x80 and above would compare as negative
        // and be escaped, while here multi-byte UTF-8 sequences pass through unchanged.
        if (static_cast<unsigned char>(c) < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02X", static_cast<unsigned char>(c));
            out += esc;
            continue;
        }
        out += c;
    }
    out += '"';
}

void PutBool(std::string& out, const char* name, bool value) {
    out += ' ';
    out += name;
    out += value ? "=1" : "=0";
}

}  // namespace

// False means the end was reached: there is no stream, or too few bytes are left for an id. Damage
// inside a payload is raised, not returned.
bool KivReadRecord(TKivKivFile& File, TKivRecord& Record) {
    if (!File.Stream() || File.Stream()->Remaining() < 2) return false;
    uint16_t id;
    File.ReadType(id);
    KivReadRecordPayload(File, id, Record);
    return true;
}

// Decodes each page's records and discards the results, so a damaged payload raises here before
// anything is drawn. The stream position is restored on success and on failure alike, so a caller
// in the middle of reading is not disturbed.
void KivCheckPageRecords(TKivKivFile& File) {
    TKivStream* stream = File.Stream();
    if (!stream) return;
    const int64_t kept = stream->Position();
    try {
        for (int page = 1; page <= File.Pages().Count(); ++page) {
            // Pages are counted from 1 while Page() is indexed from 0, so page 1 starts at
            // Page(0)->Pos.
            stream->SetPosition(File.Page(page - 1)->Pos);
            TKivRecord record;
            while (stream->Remaining() >= 2) {
                uint16_t id;
                File.ReadType(id);
                // An id that uses up the last bytes of the stream also ends the page, so no
                // payload is attempted for it.
                if (id == krEndPage || stream->Remaining() == 0) break;
                KivReadRecordPayload(File, id, record);
                // An id listed in the record table but without a layout below has a payload of
                // unknown length, so the next id cannot be located and the rest of the page is
                // left unchecked. An id absent from the table is passed over as if it had no
                // payload.
                if (!record.Known && std::any_of(KivRecordTypes().begin(), KivRecordTypes().end(),
                                                 [&](const TKivRecType& t) { return t.RecordType == static_cast<int>(id); }))
                    break;
            }
        }
    } catch (...) {
        stream->SetPosition(kept);
        throw;
    }
    stream->SetPosition(kept);
}

// Expects the id to have been consumed already. Reads must match the stored order and widths
// exactly, because records carry no overall length to resynchronise on: one field too many or too
// few shifts each record after it. An unrecognised id consumes nothing and leaves Known false.
void KivReadRecordPayload(TKivKivFile& f, uint16_t Id, TKivRecord& r) {
    // Callers reuse one record, so fields and blocks of the previous type are cleared first.
    r = TKivRecord();
    r.Id = Id;
    r.Known = true;
    switch (Id) {
    case krSelect: {
        r.Index = Small(f);
        // Without an object list the count is 0, so any index is refused.
        const int count = f.Objects() ? f.Objects()->Count() : 0;
        if (r.Index < 0 || r.Index >= count)
            KivFileDamaged(u"a select record names object " + IntToStr(r.Index) + u" of " + IntToStr(count));
        break;
    }
    case krBeginPage:
    case krEndPage: break;
    case krSetTextAlign: f.ReadWord(r.Flags); break;
    case krTextout:
        r.X = Small(f);
        r.Y = Small(f);
        f.ReadString(r.Text);
        break;
    case krMoveTo:
    case krLineTo:
        r.X = Small(f);
        r.Y = Small(f);
        break;
    case krPTextout:
        r.X = Small(f);
        r.Y = Small(f);
        ReadCounted(f, r.AnsiText);
        break;
    case krExtTextout:
        r.X = Small(f);
        r.Y = Small(f);
        f.ReadWord(r.Flags);
        r.Rect = RectOf(f);
        ReadCounted(f, r.AnsiText);
        break;
    case krTextRect:
        r.Rect = RectOf(f);
        r.X = Small(f);
        r.Y = Small(f);
        f.ReadString(r.Text);
        break;
    case krFillRect: r.Rect = RectOf(f); break;
    case krRectangle:
    case krEllipse:
        for (int i = 0; i < 4; ++i) r.Coords[i] = Small(f);
        break;
    case krRoundRect:
        for (int i = 0; i < 6; ++i) r.Coords[i] = Small(f);
        break;
    case krDraw:
        r.X = Small(f);
        r.Y = Small(f);
        f.ReadWord(r.Flags);
        ReadBlock(f, r.Block);
        break;
    case krStretchDraw:
        r.Rect = RectOf(f);
        f.ReadWord(r.Flags);
        ReadBlock(f, r.Block);
        break;
    case krShadeRect:
        r.Rect = RectOf(f);
        r.Kind = Small(f);
        break;
    case krSetBkColor: r.Color = Long(f); break;
    case krTextJustify:
        r.Rect = RectOf(f);
        r.X = Small(f);
        r.Y = Small(f);
        f.ReadString(r.Text);
        r.EndParagraph = Boolean(f);
        // Files up to version 1.0 hold no second rectangle; reading one there would swallow the
        // start of the next record, so the text rectangle stands in for it.
        r.FullRect = f.Version() > 1.0f ? RectOf(f) : r.Rect;
        break;
    case krDrawBitmap:
        r.X = Small(f);
        r.Y = Small(f);
        ReadBlock(f, r.Block);
        break;
    case krStretchDrawBitmap:
        r.Rect = RectOf(f);
        ReadBlock(f, r.Block);
        break;
    case krRtfDraw:
        r.Length = Long(f);
        r.Rect = RectOf(f);
        r.SetDefFont = Boolean(f);
        r.StartPos = Long(f);
        r.EndPos = Long(f);
        // The block has its own count in front, separate from the Length read earlier; the two are
        // not compared.
        ReadBlock(f, r.Block);
        break;
    case krDrawCheckBox:
        r.Rect = RectOf(f);
        r.Kind = Small(f);
        r.Color = Long(f);
        r.Thickness = Small(f);
        break;
    case krDrawShapeType:
        r.Kind = Small(f);
        // The X values are stored together, followed by the Y values, unlike polygon points, which
        // alternate x and y.
        for (int32_t& v : r.ShapeX) v = Long(f);
        for (int32_t& v : r.ShapeY) v = Long(f);
        break;
    case krPolyDrawType: {
        r.Kind = Small(f);
        const int32_t n = Small(f);
        // A point takes two 32-bit values, so 3 points need 24 bytes to be left before the vector
        // is sized.
        if (n < 0 || static_cast<int64_t>(n) * 8 > f.Stream()->Remaining())
            KivFileDamaged(u"a polygon's points run past the end of the file");
        r.Points.resize(static_cast<size_t>(n));
        for (TPoint& p : r.Points) {
            p.x = Long(f);
            p.y = Long(f);
        }
        break;
    }
    case krPrint3of9Barcode:
    case krPrint2of5Barcode:
        for (int32_t& v : r.Barcode) v = Small(f);
        r.Inches = Boolean(f);
        r.Vertical = Boolean(f);
        f.ReadString(r.Text);
        break;
    case krPrinterInfo: f.ReadPrinterInfo(r.PrinterInfo); break;
    case krPrinterSetup: {
        const int32_t length = Long(f);
        if (length > f.Stream()->Remaining()) KivFileDamaged(u"a printer setup runs past the end of the file");
        // A length of zero or less leaves Block empty.
        if (length > 0) {
            r.Block.resize(static_cast<size_t>(length));
            f.Stream()->ReadBuffer(r.Block.data(), length);
        }
        break;
    }
    default: r.Known = false; break;
    }
}

// The record keeps the setup's bytes without their length, but the setup reads from a stream that
// begins with it. The stored form is therefore rebuilt in memory: a 100-byte block becomes a
// 104-byte stream.
bool KivReadPrinterSetupRecord(TKivPrinterSetup& Setup, const TKivRecord& Record) {
    TMemoryStream body;
    body.WriteInt32(static_cast<int32_t>(Record.Block.size()));
    if (!Record.Block.empty()) body.WriteBuffer(Record.Block.data(), static_cast<int64_t>(Record.Block.size()));
    // Writing left the position at the end, where the reader would find nothing.
    body.SetPosition(0);
    return Setup.ReadFromKivFile(body);
}

// Produces the id, the name and then name=value fields; a move to 10, -5 ends in " x=10 y=-5".
// Binary blocks are given by size, not content.
std::string KivDescribeRecord(const TKivRecord& r) {
    std::string out = std::to_string(r.Id) + ' ';
    const char* name = KivRecordName(r.Id);
    // A record whose payload was not decoded is called Unknown even if the table has a name for
    // its id.
    out += r.Known && *name ? name : "Unknown";
    switch (r.Id) {
    case krSelect: Put(out, "index", r.Index); break;
    case krSetTextAlign: Put(out, "flags", r.Flags); break;
    case krTextout:
        Put(out, "x", r.X);
        Put(out, "y", r.Y);
        PutText(out, "text", StringToUtf8(r.Text));
        break;
    case krMoveTo:
    case krLineTo:
        Put(out, "x", r.X);
        Put(out, "y", r.Y);
        break;
    case krPTextout:
        Put(out, "x", r.X);
        Put(out, "y", r.Y);
        // The text is converted to a String first because PutText expects UTF-8, not the ANSI
        // bytes kept in the record.
        PutText(out, "text", StringToUtf8(AnsiToString(r.AnsiText)));
        break;
    case krExtTextout:
        Put(out, "x", r.X);
        Put(out, "y", r.Y);
        Put(out, "options", r.Flags);
        PutRect(out, "rect", r.Rect);
        PutText(out, "text", StringToUtf8(AnsiToString(r.AnsiText)));
        break;
    case krTextRect:
        PutRect(out, "rect", r.Rect);
        Put(out, "x", r.X);
        Put(out, "y", r.Y);
        PutText(out, "text", StringToUtf8(r.Text));
        break;
    case krFillRect: PutRect(out, "rect", r.Rect); break;
    case krRectangle:
    case krEllipse:
    case krRoundRect: {
        static const char* names[] = {"x1", "y1", "x2", "y2", "x3", "y3"};
        // Rectangles and ellipses fill just the first four coordinates; the third pair belongs to
        // rounded rectangles.
        const int n = r.Id == krRoundRect ? 6 : 4;
        for (int i = 0; i < n; ++i) Put(out, names[i], r.Coords[i]);
        break;
    }
    case krDraw:
        Put(out, "x", r.X);
        Put(out, "y", r.Y);
        Put(out, "kind", r.Flags);
        Put(out, "bytes", static_cast<int64_t>(r.Block.size()));
        break;
    case krStretchDraw:
        PutRect(out, "rect", r.Rect);
        Put(out, "kind", r.Flags);
        Put(out, "bytes", static_cast<int64_t>(r.Block.size()));
        break;
    case krShadeRect:
        PutRect(out, "rect", r.Rect);
        Put(out, "shade", r.Kind);
        break;
    case krSetBkColor: Put(out, "color", r.Color); break;
    case krTextJustify:
        PutRect(out, "rect", r.Rect);
        Put(out, "x", r.X);
        Put(out, "y", r.Y);
        PutText(out, "text", StringToUtf8(r.Text));
        PutBool(out, "endparagraph", r.EndParagraph);
        PutRect(out, "fullrect", r.FullRect);
        break;
    case krDrawBitmap:
        Put(out, "x", r.X);
        Put(out, "y", r.Y);
        Put(out, "bytes", static_cast<int64_t>(r.Block.size()));
        break;
    case krStretchDrawBitmap:
        PutRect(out, "rect", r.Rect);
        Put(out, "bytes", static_cast<int64_t>(r.Block.size()));
        break;
    case krRtfDraw:
        Put(out, "length", r.Length);
        PutRect(out, "rect", r.Rect);
        PutBool(out, "setdeffont", r.SetDefFont);
        Put(out, "start", r.StartPos);
        Put(out, "end", r.EndPos);
        Put(out, "bytes", static_cast<int64_t>(r.Block.size()));
        break;
    case krDrawCheckBox:
        PutRect(out, "rect", r.Rect);
        Put(out, "style", r.Kind);
        Put(out, "color", r.Color);
        Put(out, "thickness", r.Thickness);
        break;
    case krDrawShapeType: {
        Put(out, "type", r.Kind);
        static const char* xs[] = {"x1", "x2", "x3", "x4"};
        static const char* ys[] = {"y1", "y2", "y3", "y4"};
        for (int i = 0; i < 4; ++i) Put(out, xs[i], r.ShapeX[i]);
        for (int i = 0; i < 4; ++i) Put(out, ys[i], r.ShapeY[i]);
        break;
    }
    case krPolyDrawType: {
        Put(out, "type", r.Kind);
        Put(out, "count", static_cast<int64_t>(r.Points.size()));
        std::string pts;
        for (const TPoint& p : r.Points) {
            // Points are parted by semicolons, as in points=1,2;3,4; an empty polygon gives
            // points= with nothing after it.
            if (!pts.empty()) pts += ';';
            pts += std::to_string(p.x) + ',' + std::to_string(p.y);
        }
        out += " points=" + pts;
        break;
    }
    case krPrint3of9Barcode:
    case krPrint2of5Barcode: {
        static const char* names[] = {"left", "top", "width", "height", "narrow", "wide"};
        for (int i = 0; i < 6; ++i) Put(out, names[i], r.Barcode[i]);
        PutBool(out, "inches", r.Inches);
        PutBool(out, "vertical", r.Vertical);
        PutText(out, "data", StringToUtf8(r.Text));
        break;
    }
    case krPrinterInfo: {
        const TKivFilePrinterInfo& p = r.PrinterInfo;
        Put(out, "orientation", p.Orientation);
        Put(out, "papersize", p.PaperSize);
        char text[64];
        // %g keeps six significant digits and drops trailing zeros, so 279.40 appears as 279.4.
        std::snprintf(text, sizeof text, " length=%g width=%g", p.Length, p.Width);
        out += text;
        Put(out, "copies", p.Copies);
        Put(out, "duplex", p.Duplex);
        PutBool(out, "collate", p.CollatedCopies);
        break;
    }
    case krPrinterSetup: {
        TKivPrinterSetup setup;
        // The record holds the setup as raw bytes, so it is parsed into a local object here to get
        // printable values.
        KivReadPrinterSetupRecord(setup, r);
        Put(out, "orientation", setup.Orientation());
        Put(out, "papersize", setup.PaperSize());
        char text[64];
        std::snprintf(text, sizeof text, " length=%g width=%g", setup.Length(), setup.Width());
        out += text;
        Put(out, "copies", setup.Copies());
        Put(out, "duplex", setup.Duplex());
        break;
    }
    default: break;
    }
    return out;
}
