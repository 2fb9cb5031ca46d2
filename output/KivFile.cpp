/*
 * Records drawing calls as page-file records in a memory stream and, when the document ends,
 * writes them to a file if one is wanted. BeginDoc opens the stream, NewPage divides it and EndDoc
 * closes it; in between, records go through Recording, which refuses them while no document is
 * open. A page starts with a printer setup block whose offset is kept in FPages. Fonts, pens and
 * brushes are held in the shared table FObjects, and select records name them by index. TKivFile
 * owns the pages and the setup and supplies failing defaults for loading, sending, saving and
 * playing.
 */
#include "output/KivFile.h"

#include <bit>
#include <cstring>

#include "platform/classes/ClassDef.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Pen.h"
#include "platform/graphics/ScreenMetrics.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/TempFile.h"

// Numbers are split into bytes by shifts and come out low byte first on every host, but the
// two-byte characters of a text are copied as they lie in memory, so the host's order has to
// match.
static_assert(std::endian::native == std::endian::little, "page files are written from little-endian memory");

namespace {

// One record gathered so that the stream sees one write: its fixed part and,
// while it fits, a short counted text after it.
class TRecordBytes {
public:
    TRecordBytes() = default;
    explicit TRecordBytes(uint16_t id) { U16(id); }
    // Callers must keep the fixed part within the 256 bytes of FData. The longest one here,
    // DrawShapeType's, takes 2 + 2 + 8 * 4 = 36.
    void U8(uint8_t v) { FData[FSize++] = v; }
    void U16(uint16_t v) {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    // Keeps the low 16 bits, so coordinates have to lie between -32768 and 32767: 40000 would be
    // stored as -25536.
    void I16(int v) { U16(static_cast<uint16_t>(static_cast<int16_t>(v))); }
    void I32(int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(u >> (8 * i)));
    }
    void Bool(bool v) { U8(v ? 1 : 0); }
    void Rect(const TRect& r) {
        I16(r.left);
        I16(r.top);
        I16(r.right);
        I16(r.bottom);
    }
    // Appends Count bytes when they fit; false leaves the record as it was.
    bool Bytes(const void* p, size_t Count) {
        // Comparing with the room left, instead of adding Count to FSize, keeps a huge Count from
        // wrapping the sum.
        if (Count > sizeof FData - FSize) return false;
        std::memcpy(FData + FSize, p, Count);
        FSize += Count;
        return true;
    }
    void WriteTo(TStream& s) const { s.WriteBuffer(FData, static_cast<int64_t>(FSize)); }

private:
    uint8_t FData[256];
    size_t FSize = 0;
};

// The byte count a text is stored with; checked before any of its record is
// written, so that a text too long leaves no half record behind.
int32_t StringBytes(const String& S) {
    // Widened before doubling, so the product cannot overflow: 1073741823 characters give
    // 2147483646 bytes and pass, one more gives 2147483648 and is refused.
    const int64_t bytes = static_cast<int64_t>(S.size()) * 2;
    if (bytes > INT32_MAX) throw EKivFileError(u"A text is too long for a page file");
    return static_cast<int32_t>(bytes);
}

// A counted block after the record's fixed part, in the same write while it
// fits; the stream sees the same bytes either way.
void WriteCounted(TStream& s, TRecordBytes& r, const void* Data, int32_t Count) {
    // The count must precede the block whether or not the block fits. Textout's fixed part takes
    // 10 bytes with the count, which leaves 246: a text of 123 characters goes out in one write,
    // one of 124 needs a second.
    r.I32(Count);
    // A Count of 0 from here on means the block is already inside the record and must not be
    // written again.
    if (Count > 0 && r.Bytes(Data, static_cast<size_t>(Count))) Count = 0;
    r.WriteTo(s);
    if (Count > 0) s.WriteBuffer(Data, Count);
}

// The first Len characters of S as single-byte text.
AnsiString AnsiOf(const WideChar* S, int Len) {
    // A null pointer or a length of zero or less gives an empty text, whose record is still
    // written with a count of 0. Callers store the size of the result, not Len, since the
    // conversion may change the number of units.
    return Len > 0 && S ? StringToAnsi(StringView(S, static_cast<size_t>(Len))) : AnsiString();
}

std::vector<TKivRecType>& RecordTypeList() {
    // Created at the first call, so record types can be registered from static initialisers in
    // whatever order these run.
    static std::vector<TKivRecType> list;
    return list;
}

}  // namespace

// --- TKivFile ----------------------------------------------------------------

TClass TKivFile::StaticClass() { return DefineClass<TKivFile, TPersistent>(u"TKivFile"); }

// The setup object exists from the start because SetKivPrinterSetup and BeginDoc use it without
// testing for null.
TKivFile::TKivFile() : FKivPrinterSetup(std::make_unique<TKivPrinterSetup>()) {}

// A descendant's destructor has run by now, so the call names this class's own Clear. After
// TKivKivFile's destructor it finds nothing left to free.
TKivFile::~TKivFile() { TKivFile::Clear(); }

// A descendant that does not supply one of these operations ends in AbstractError when the
// operation is called.
void TKivFile::LoadKivFile(TKivFile*) { AbstractError(); }
void TKivFile::LoadPage(TKivFile*, int) { AbstractError(); }
void TKivFile::LoadPages(TKivFile*, int, int) { AbstractError(); }
void TKivFile::LoadFromFile(const String&) { AbstractError(); }
void TKivFile::LoadFromStream(TStream&) { AbstractError(); }
void TKivFile::Send(TKivFile*) { AbstractError(); }
void TKivFile::SendPage(TKivFile*, int) { AbstractError(); }
void TKivFile::SendPages(TKivFile*, int, int) { AbstractError(); }
void TKivFile::SaveToFile(const String&) { AbstractError(); }
void TKivFile::SaveToStream(TStream&) { AbstractError(); }
void TKivFile::PlayPage(HDC, int) { AbstractError(); }

void TKivFile::Clear() {
    FStream.reset();
    // The list holds untyped pointers and does not know their type, so the entries are deleted
    // here, before the list forgets them.
    for (int i = 0; i < FPages.Count(); ++i) delete static_cast<TKivPagePosition*>(FPages.Items(i));
    FPages.Clear();
}

void TKivFile::SetKivPrinterSetup(const TKivPrinterSetup* Value) { FKivPrinterSetup->Assign(Value); }

void TKivFile::AddPage(int32_t Pos) {
    // The smart pointer keeps the entry until the list has taken it, so a failure in Add leaks
    // nothing. After release the list's pointer is the owning one, and Clear deletes the entry.
    auto page = std::make_unique<TKivPagePosition>();
    page->Pos = Pos;
    FPages.Add(page.get());
    page.release();
}

// --- Registered record types -----------------------------------------------

void KivAddRecordType(int16_t RecordType, TKivRecordPrintEvent RecordPrintEvent) {
    // Earlier entries are not looked at, so a type registered twice has two entries, in order of
    // registration.
    TKivRecType rt;
    rt.RecordType = RecordType;
    rt.RecordPrintEvent = std::move(RecordPrintEvent);
    RecordTypeList().push_back(std::move(rt));
}

const std::vector<TKivRecType>& KivRecordTypes() { return RecordTypeList(); }

void KivClearRecordTypes() { RecordTypeList().clear(); }

// --- TKivKivFile: life ---------------------------------------------------------

TClass TKivKivFile::StaticClass() { return DefineClass<TKivKivFile, TKivFile>(u"TKivKivFile"); }

TKivKivFile::TKivKivFile() : FObjects(std::make_unique<TObjectList<TKivKivFileObject>>()) {
    // The screen's resolution is the starting value for both axes; PageWidth and PageHeight follow
    // it until another one is set.
    const int ppi = ScreenMetrics().PixelsPerInch();
    SetPixelsPerInchX(ppi);
    SetPixelsPerInchY(ppi);
}

TKivKivFile::~TKivKivFile() { TKivKivFile::Clear(); }

void TKivKivFile::Clear() {
    TKivFile::Clear();
    // These are indexes into the table dropped below. Left as they were, they would make NewPage
    // select entries of a document that is gone; -1 stands for no selection.
    FLastFont = FLastPen = FLastBrush = -1;
    FCurrFont = FCurrPen = FCurrBrush = -1;
    // The table is dropped, not emptied; BeginDoc makes the next one.
    FObjects.reset();
    FUserStream.Clear();
    FExceptionText.clear();
}

void TKivKivFile::SetUserStream(TStream& Value) {
    FUserStream.Clear();
    const int64_t size = Value.Size();
    if (size > 0) FUserStream.CopyFrom(Value, size);
}

int TKivKivFile::PageWidth() const {
    // Inches times pixels per inch, rounded to whole pixels: a width of 8.5 at 96 pixels per inch
    // gives 816.
    return static_cast<int>(Round(KivPrinterSetup().Width() * PixelsPerInchX()));
}

int TKivKivFile::PageHeight() const {
    return static_cast<int>(Round(KivPrinterSetup().Length() * PixelsPerInchY()));
}

// Sending is turned round: the receiving file is asked to load from this one, so its class decides
// how the pages are taken over.
void TKivKivFile::Send(TKivFile* KivFile) { KivFile->LoadKivFile(this); }
void TKivKivFile::SendPage(TKivFile* KivFile, int Page) { KivFile->LoadPage(this, Page); }
void TKivKivFile::SendPages(TKivFile* KivFile, int StartPage, int EndPage) {
    KivFile->LoadPages(this, StartPage, EndPage);
}

// --- Document framing ----------------------------------------------------------

void TKivKivFile::BeginDoc() {
    FPercentDone = 0;
    KivFileHeader.Name = {'K', 'I', 'V'};
    KivFileHeader.Key = KivFileKey;
    KivFileHeader.Version = KivFileVersion;
    KivFileHeader.HeaderLen = 0;
    // The constructor already makes an object table, so this runs for a first document too. Clear
    // also empties the user stream, so one set before BeginDoc does not survive into the document.
    if (FStream || FObjects) Clear();
    FStream = std::make_unique<TKivStream>();
    FObjects = std::make_unique<TObjectList<TKivKivFileObject>>();
    // The current setup may be changed between pages, and NewPage writes it as it then stands.
    // This copy preserves the one the document began with, for EndDoc to use.
    FKivStartPrinterSetup = std::make_unique<TKivPrinterSetup>();
    FKivStartPrinterSetup->Assign(FKivPrinterSetup.get());
    // The stream is still empty, so the first page, beginning with its setup block, lies at offset
    // 0.
    AddPage(0);
    // Must come before WriteType, which goes through Recording and would throw.
    FRunning = true;
    FKivPrinterSetup->WriteToKivFile(*FStream);
    WriteType(krBeginPage);
}

TKivStream& TKivKivFile::Recording() {
    // EndDoc clears FRunning but keeps the stream, so the finished pages remain available while
    // further records are refused.
    if (!FStream || !FRunning) throw EKivOutputError(u"The page file is not recording: its document has not begun or has ended");
    return *FStream;
}

void TKivKivFile::NewPage() {
    TKivStream& stream = Recording();
    WriteType(krEndPage);
    // Taken after the end record and before the setup, so the offset points at the new page's
    // setup block, just as 0 does for the first page.
    AddPage(static_cast<int32_t>(stream.Position()));
    FKivPrinterSetup->WriteToKivFile(stream);
    WriteType(krBeginPage);
    // The objects in force carry over to the new page. Naming them again in its own records means
    // a page read from its offset does not depend on selections made in the pages before it.
    if (FCurrFont != -1) WriteSelect(FCurrFont);
    if (FCurrPen != -1) WriteSelect(FCurrPen);
    if (FCurrBrush != -1) WriteSelect(FCurrBrush);
}

void TKivKivFile::FinishRecording() {
    // EndDoc reads this copy, so it must have finished with it before coming here.
    FKivStartPrinterSetup.reset();
    FRunning = false;
    FPercentDone = 100;
}

void TKivKivFile::EndDoc() {
    // A document ends once: a second end (an abort after the end, say) would
    // write over the file already written or append to a finished stream.
    if (FStream && !FRunning) return;
    // If no document was ever begun, FStream is null, the test above lets the call pass and this
    // write throws.
    WriteType(krEndPage);
    // The totals are final once the last page is closed. The cast below loses nothing: SelectEntry
    // stops the table at 32768 entries, and 16 unsigned bits reach 65535.
    KivFileInfo.Pages = FPages.Count();
    KivFileInfo.Objects = static_cast<uint16_t>(FObjects->Count());
    KivFileHeader.SetDescription(FDescription);
    if (FCreateFile) {
        try {
            TFileStream out(FFileName, fmCreate);
            try {
                // The heading gets the setup from BeginDoc, since the current one may have been
                // changed for a later page.
                WriteWholeFile(out, *FKivStartPrinterSetup);
            } catch (...) {
                // A half-written file would not read back.
                DeleteFile(FFileName);
                throw;
            }
        } catch (...) {
            // The pages are whole: leave a finished recording whose heading
            // block is the one the file would have had, so that it can still
            // be played or saved elsewhere.
            FKivPrinterSetup->Assign(FKivStartPrinterSetup.get());
            FinishRecording();
            throw;
        }
    } else {
        // Without a file, the setup the document began with is put back here in place of changes
        // made for later pages.
        FKivPrinterSetup->Assign(FKivStartPrinterSetup.get());
    }
    FinishRecording();
}

// --- Object selection ---------------------------------------------------------

namespace {

// The index of the first entry of Kind that Same accepts, or -1. Nearly every
// select finds its object, so the setters scan here, where the comparison
// inlines, and only a new object goes through SelectEntry to be added. The
// table holds each distinct object once, so it stays short even for long
// documents.
template <typename SameEntry>
int FindEntry(const TObjectList<TKivKivFileObject>& Objects, TKivKivFileObjectTypes Kind, const SameEntry& Same) {
    int index = 0;
    for (const TKivKivFileObject* entry : Objects) {
        // The kind is tested first, so a pen is not compared as a font. The index counts entries
        // of every kind, because the three kinds share one numbering in select records.
        if (entry->ObjectType == Kind && Same(*entry)) return index;
        ++index;
    }
    return -1;
}

}  // namespace

int TKivKivFile::SelectEntry(TKivKivFileObjectTypes Kind,
                             const std::function<bool(const TKivKivFileObject&)>& Same,
                             const std::function<void(TKivKivFileObject&)>& Fill) {
    // The setters have already searched without success, so this scan normally misses too; it
    // keeps the table free of duplicates for a caller that has not searched.
    const int found = FindEntry(*FObjects, Kind, Same);
    if (found >= 0) {
        WriteSelect(found);
        return found;
    }
    // A select record holds an int16 index: one more entry could not be named.
    if (FObjects->Count() >= KivMaxObjects)
        throw EKivFileError(u"The page file cannot hold more than 32768 fonts, pens and brushes");
    auto entry = std::make_unique<TKivKivFileObject>();
    entry->ObjectType = Kind;
    // Filled before it is added, so an exception in Fill leaves the table unchanged.
    Fill(*entry);
    const int index = FObjects->Add(std::move(entry));
    WriteSelect(index);
    return index;
}

void TKivKivFile::WriteSelect(int Index) {
    TRecordBytes r(krSelect);
    r.I16(Index);
    r.WriteTo(Recording());
}

void TKivKivFile::SetLogFont(TFont* Font, const LOGFONTW& LogFont) {
    // Colour, size and name come from Font and the rest from LogFont, so a caller can pass a
    // modified description, such as a rotated one. The escapement keeps its low 16 bits: -900 is
    // stored as 64636.
    TKivLogFont lf;
    lf.Color = Font->Color();
    lf.Size = static_cast<uint16_t>(Font->Size());
    lf.Italic = LogFont.lfItalic;
    lf.Underline = LogFont.lfUnderline;
    lf.StrikeOut = LogFont.lfStrikeOut;
    lf.Escapement = static_cast<uint16_t>(LogFont.lfEscapement);
    lf.Weight = static_cast<uint16_t>(LogFont.lfWeight);
    lf.CharSet = LogFont.lfCharSet;
    lf.OutPrecision = LogFont.lfOutPrecision;
    lf.ClipPrecision = LogFont.lfClipPrecision;
    lf.Quality = LogFont.lfQuality;
    lf.PitchAndFamily = LogFont.lfPitchAndFamily;
    lf.SetName(Font->Name());
    const auto same = [&lf](const TKivKivFileObject& e) { return e.FontSame(lf); };
    int index = FindEntry(*FObjects, kotFont, same);
    if (index >= 0)
        WriteSelect(index);
    else
        index = SelectEntry(kotFont, same, [&lf](TKivKivFileObject& e) { e.LogFont = lf; });
    // Set after the record is written: if that throws, NewPage goes on repeating the previous
    // font.
    FCurrFont = index;
}

void TKivKivFile::SetFont(TFont* Font) {
    LOGFONTW lf{};
    // GetObjectW returns 0 when it fails; the font's own description then takes the place of the
    // one read from the handle.
    if (GetObjectW(Font->Handle(), sizeof lf, &lf) == 0) lf = Font->LogFont();
    SetLogFont(Font, lf);
}

void TKivKivFile::SetPen(TPen* Pen) {
    // Style and mode are stored as one-byte ordinals and the width in 16 bits. The mode belongs to
    // the pen's entry, so it needs no record of its own.
    TKivLogPen lp;
    lp.Color = Pen->Color();
    lp.Style = static_cast<uint8_t>(Pen->Style());
    lp.Width = static_cast<uint16_t>(Pen->Width());
    lp.Mode = static_cast<uint8_t>(Pen->Mode());
    const auto same = [&lp](const TKivKivFileObject& e) { return e.PenSame(lp); };
    int index = FindEntry(*FObjects, kotPen, same);
    if (index >= 0)
        WriteSelect(index);
    else
        index = SelectEntry(kotPen, same, [&lp](TKivKivFileObject& e) { e.LogPen = lp; });
    FCurrPen = index;
}

void TKivKivFile::SetBrush(TBrush* Brush) {
    TKivLogBrush lb;
    lb.Color = Brush->Color();
    lb.Style = static_cast<uint8_t>(Brush->Style());
    const auto same = [&lb](const TKivKivFileObject& e) { return e.BrushSame(lb); };
    int index = FindEntry(*FObjects, kotBrush, same);
    if (index >= 0)
        WriteSelect(index);
    else
        index = SelectEntry(kotBrush, same, [&lb](TKivKivFileObject& e) { e.LogBrush = lb; });
    FCurrBrush = index;
}

// --- Drawing records ----------------------------------------------------------

void TKivKivFile::SetTextAlign(uint16_t Flags) {
    TRecordBytes r(krSetTextAlign);
    r.U16(Flags);
    r.WriteTo(Recording());
}

void TKivKivFile::Textout(int X, int Y, const String& Text) {
    const int32_t bytes = StringBytes(Text);
    TRecordBytes r(krTextout);
    r.I16(X);
    r.I16(Y);
    WriteCounted(Recording(), r, Text.data(), bytes);
}

void TKivKivFile::MoveTo(int X, int Y) {
    TRecordBytes r(krMoveTo);
    r.I16(X);
    r.I16(Y);
    r.WriteTo(Recording());
}

void TKivKivFile::LineTo(int X, int Y) {
    TRecordBytes r(krLineTo);
    r.I16(X);
    r.I16(Y);
    r.WriteTo(Recording());
}

void TKivKivFile::PTextout(int X, int Y, const WideChar* Text, int Count) {
    // The text is stored in single-byte form, where Textout keeps two-byte characters, so a reader
    // must tell the two apart by the record id.
    const AnsiString text = AnsiOf(Text, Count);
    TRecordBytes r(krPTextout);
    r.I16(X);
    r.I16(Y);
    WriteCounted(Recording(), r, text.data(), static_cast<int32_t>(text.size()));
}

void TKivKivFile::ExtTextout(int X, int Y, uint16_t Options, const TRect& Rect, const WideChar* Text, int Count) {
    const AnsiString text = AnsiOf(Text, Count);
    TRecordBytes r(krExtTextout);
    r.I16(X);
    r.I16(Y);
    r.U16(Options);
    // The rectangle is stored whatever Options says, which keeps the part up to and including the
    // count at 20 bytes.
    r.Rect(Rect);
    WriteCounted(Recording(), r, text.data(), static_cast<int32_t>(text.size()));
}

void TKivKivFile::TextRect(const TRect& Rect, int X, int Y, const String& Text) {
    const int32_t bytes = StringBytes(Text);
    TRecordBytes r(krTextRect);
    // The rectangle comes before the position here, the reverse of ExtTextout; a reader depends on
    // this order.
    r.Rect(Rect);
    r.I16(X);
    r.I16(Y);
    WriteCounted(Recording(), r, Text.data(), bytes);
}

void TKivKivFile::FillRect(const TRect& Rect) {
    TRecordBytes r(krFillRect);
    r.Rect(Rect);
    r.WriteTo(Recording());
}

void TKivKivFile::Rectangle(int X1, int Y1, int X2, int Y2) {
    TRecordBytes r(krRectangle);
    r.I16(X1);
    r.I16(Y1);
    r.I16(X2);
    r.I16(Y2);
    r.WriteTo(Recording());
}

void TKivKivFile::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
    TRecordBytes r(krRoundRect);
    r.I16(X1);
    r.I16(Y1);
    r.I16(X2);
    r.I16(Y2);
    r.I16(X3);
    r.I16(Y3);
    r.WriteTo(Recording());
}

void TKivKivFile::Ellipse(int X1, int Y1, int X2, int Y2) {
    TRecordBytes r(krEllipse);
    r.I16(X1);
    r.I16(Y1);
    r.I16(X2);
    r.I16(Y2);
    r.WriteTo(Recording());
}

void TKivKivFile::WriteGraphicRecord(uint16_t Id, const TRect* Rect, int X, int Y, TGraphic* Graphic) {
    // A null picture leaves no record. Otherwise the record is id, place, kind and a counted copy
    // of the picture's saved data; the place is a 4-byte point for Draw and an 8-byte rectangle
    // for StretchDraw.
    if (!Graphic) return;
    uint16_t kind = 3;
    if (Graphic->Is<TBitmap>())
        kind = 1;
    else if (Graphic->Is<TIcon>())
        kind = 0;
    else if (Graphic->Is<TMetafile>())
        kind = 2;
    // Saved to memory first, so that a picture which fails to save or saves nothing is found out
    // before a byte of its record reaches the page stream.
    TMemoryStream saved;
    Graphic->SaveToStream(saved);
    if (saved.Size() == 0) return;
    TRecordBytes r(Id);
    if (Rect) {
        r.Rect(*Rect);
    } else {
        r.I16(X);
        r.I16(Y);
    }
    r.U16(kind);
    r.WriteTo(Recording());
    // Saving has left the position at the end of the data; WriteStream goes back to the start
    // before copying.
    WriteStream(saved);
}

void TKivKivFile::Draw(int X, int Y, TGraphic* Graphic) { WriteGraphicRecord(krDraw, nullptr, X, Y, Graphic); }

void TKivKivFile::StretchDraw(const TRect& Rect, TGraphic* Graphic) {
    WriteGraphicRecord(krStretchDraw, &Rect, 0, 0, Graphic);
}

void TKivKivFile::ShadeRect(const TRect& Rect, TKivShadePercent Shade) {
    TRecordBytes r(krShadeRect);
    r.Rect(Rect);
    // The shade is stored as its ordinal without a range check.
    r.I16(Shade);
    r.WriteTo(Recording());
}

void TKivKivFile::SetBkColor(int32_t BkColor) {
    TRecordBytes r(krSetBkColor);
    r.I32(BkColor);
    r.WriteTo(Recording());
}

void TKivKivFile::TextJustify(const TRect& Rect, int X, int Y, const String& Text, bool EndParagraph,
                              const TRect& FullRect) {
    const int32_t bytes = StringBytes(Text);
    TRecordBytes r(krTextJustify);
    r.Rect(Rect);
    r.I16(X);
    r.I16(Y);
    WriteCounted(Recording(), r, Text.data(), bytes);
    // The closing fields follow a text of variable length, which may have been written outside the
    // first record, so they are gathered and written separately. They take 1 + 8 = 9 bytes.
    TRecordBytes tail;
    tail.Bool(EndParagraph);
    tail.Rect(FullRect);
    tail.WriteTo(Recording());
}

void TKivKivFile::DrawBitmap(int X, int Y, TStream& Stream) {
    // Unlike Draw, this stores no kind, and an empty stream still leaves a record, with a block
    // count of 0.
    TRecordBytes r(krDrawBitmap);
    r.I16(X);
    r.I16(Y);
    r.WriteTo(Recording());
    WriteStream(Stream);
}

void TKivKivFile::StretchDrawBitmap(const TRect& Rect, TStream& Stream) {
    TRecordBytes r(krStretchDrawBitmap);
    r.Rect(Rect);
    r.WriteTo(Recording());
    WriteStream(Stream);
}

void TKivKivFile::RtfDraw(const TRect& Rect, TStream& Stream, int32_t StartPos, int32_t EndPos, bool SetDefFont) {
    TRecordBytes r(krRtfDraw);
    // The length counts everything after the id, itself included: 4 for this field, 8 for the
    // rectangle, 1 for the flag, 8 for the two positions and 4 for the block's count make 25. A
    // stream of 100 bytes stores 125. Adding a field means changing this number.
    r.I32(static_cast<int32_t>(Stream.Size() + 25));
    r.Rect(Rect);
    r.Bool(SetDefFont);
    r.I32(StartPos);
    r.I32(EndPos);
    r.WriteTo(Recording());
    WriteStream(Stream);
}

void TKivKivFile::DrawCheckBox(const TRect& Rect, TKivCheckStyle CheckStyle, TColor Color, int Thickness) {
    TRecordBytes r(krDrawCheckBox);
    r.Rect(Rect);
    r.I16(CheckStyle);
    r.I32(Color);
    r.I16(Thickness);
    r.WriteTo(Recording());
}

void TKivKivFile::DrawShapeType(TKivDrawType DrawType, int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    TRecordBytes r(krDrawShapeType);
    r.I16(DrawType);
    // The four X values come first, then the four Y values, not in pairs as in the argument list,
    // and with all 32 bits where Rectangle keeps 16.
    for (int v : {X1, X2, X3, X4}) r.I32(v);
    for (int v : {Y1, Y2, Y3, Y4}) r.I32(v);
    r.WriteTo(Recording());
}

void TKivKivFile::PolyDrawType(TKivPolyType PolyType, std::span<const TPoint> Points) {
    // The count is an int16: more points would be read back as a negative count.
    if (Points.size() > 32767) throw EKivFileError(u"A polygon in a page file can have at most 32767 points");
    TRecordBytes r(krPolyDrawType);
    r.I16(PolyType);
    r.I16(static_cast<int>(Points.size()));
    r.WriteTo(Recording());
    // A point takes 8 bytes, x then y in 32 bits with the low byte first. Gathering them gives one
    // write for the whole polygon: 1000 points make 8000 bytes.
    std::vector<uint8_t> bytes(Points.size() * 8);
    uint8_t* p = bytes.data();
    for (const TPoint& pt : Points) {
        for (int32_t v : {static_cast<int32_t>(pt.x), static_cast<int32_t>(pt.y)}) {
            const uint32_t u = static_cast<uint32_t>(v);
            for (int i = 0; i < 4; ++i) *p++ = static_cast<uint8_t>(u >> (8 * i));
        }
    }
    Recording().WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TKivKivFile::WriteBarcode(uint16_t Id, int Left, int Top, int Width, int Height, int NarrowWidth,
                               int WideWidth, bool Inches, bool Vertical, const String& BarData) {
    // Both barcode records share this layout and differ in the id alone: six 16-bit numbers, two
    // flag bytes and the counted text. The text is measured before the first write.
    const int32_t bytes = StringBytes(BarData);
    TRecordBytes r(Id);
    for (int v : {Left, Top, Width, Height, NarrowWidth, WideWidth}) r.I16(v);
    r.Bool(Inches);
    r.Bool(Vertical);
    WriteCounted(Recording(), r, BarData.data(), bytes);
}

void TKivKivFile::Print3of9Barcode(int Left, int Top, int Width, int Height, int NarrowWidth, int WideWidth,
                                   bool Inches, bool Vertical, const String& BarData) {
    WriteBarcode(krPrint3of9Barcode, Left, Top, Width, Height, NarrowWidth, WideWidth, Inches, Vertical, BarData);
}

void TKivKivFile::Print2of5Barcode(int Left, int Top, int Width, int Height, int NarrowWidth, int WideWidth,
                                   bool Inches, bool Vertical, const String& BarData) {
    WriteBarcode(krPrint2of5Barcode, Left, Top, Width, Height, NarrowWidth, WideWidth, Inches, Vertical, BarData);
}

// --- Write primitives -----------------------------------------------------------

void TKivKivFile::WriteType(uint16_t RecType) { Recording().WriteUInt16(RecType); }
void TKivKivFile::WriteWord(uint16_t W) { Recording().WriteUInt16(W); }
void TKivKivFile::WriteSmallInt(int16_t I) { Recording().WriteInt16(I); }
void TKivKivFile::WriteLongInt(int32_t LI) { Recording().WriteInt32(LI); }
void TKivKivFile::WriteBoolean(bool Value) { Recording().WriteUInt8(Value ? 1 : 0); }

void TKivKivFile::WriteRect(const TRect& Rect) {
    TRecordBytes r;
    r.Rect(Rect);
    r.WriteTo(Recording());
}

void TKivKivFile::WriteString(const String& S) {
    const int32_t bytes = StringBytes(S);
    // With no id in front, the record holds just the count and the text: two characters give a
    // count of 4 and 8 bytes in all.
    TRecordBytes r;
    WriteCounted(Recording(), r, S.data(), bytes);
}

void TKivKivFile::WritePChar(const WideChar* S, int Len) {
    const AnsiString text = AnsiOf(S, Len);
    TRecordBytes r;
    WriteCounted(Recording(), r, text.data(), static_cast<int32_t>(text.size()));
}

void TKivKivFile::WriteStream(TStream& S) {
    TKivStream& stream = Recording();
    const int64_t size = S.Size();
    // Checked before the count is written, since a larger size would be cut off in its 32 bits.
    if (size > INT32_MAX) throw EKivFileError(u"A block is too large for a page file");
    stream.WriteInt32(static_cast<int32_t>(size));
    // An empty stream is stored as the bare count 0. Otherwise the whole of S is copied, wherever
    // its position stood, and that position is not restored.
    if (size > 0) {
        S.SetPosition(0);
        stream.CopyFrom(S, size);
    }
}

void TKivKivFile::WritePrinterInfo(const TKivFilePrinterInfo& pi) {
    WriteType(krPrinterInfo);
    // The packed block follows its id without a count, so a reader has to know its length
    // beforehand.
    const auto bytes = KivPackFilePrinterInfo(pi);
    Recording().WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}
