/*
 * Keeps one printer setup as plain values plus a flag for each value chosen, and moves them
 * between the driver's settings object, a TKivFilePrinterInfo and a tagged stream record. Setters
 * raise a flag when a value changes; SetData hands the flagged values to the driver and reads the
 * result back over the fields. WriteToStream uses the same flags to pick its optional entries, and
 * ReadFromStream takes the record back through a reader bounded by the record's own length.
 * Lengths are inches in the fields and tenths of a millimetre in the driver settings and the
 * record.
 */
#include "output/KivSetup.h"

#include <algorithm>
#include <vector>

#include "platform/rtl/Numbers.h"

namespace {

// Paper lengths travel in whole tenths of a millimetre.
int32_t InchesToTenthMM(double inches) { return static_cast<int32_t>(Round(inches * 254)); }

// A form name longer than this cannot have its byte count in the record's 16 bits.
constexpr size_t MaxStoredFormName = 0x7FFF / 2;

// The flag is only ever turned on here, and only by a differing value: with 1 copy held,
// SetCopies(1) leaves the flag as it was, so an unflagged value stays out of
// CopyToPrinterSettings. Doubles are compared exactly, so the smallest difference in a length
// counts as a change.
template <typename T>
void Change(T& field, T value, bool& flag) {
    if (field != value) {
        field = value;
        flag = true;
    }
}

// Bounded reads inside the record body: a value that would run past the body
// or past the stream ends the reading.
class TBodyReader {
public:
    TBodyReader(TStream& stream, int64_t end) : FStream(stream), FEnd(end) {}

    // Compares with the distance left rather than adding count to the position, so no sum can
    // overflow. A position already beyond the end gives a negative distance, which no count from 0
    // up fits.
    bool Fits(int64_t count) { return count <= FEnd - FStream.Position(); }

    // A short read counts as failure, which covers a record whose stated length reaches beyond the
    // real end of the stream.
    bool Bytes(void* buffer, int64_t count) {
        return Fits(count) && FStream.Read(buffer, count) == count;
    }
    bool Int16(int16_t& v) {
        uint8_t b[2];
        if (!Bytes(b, 2)) return false;
        // Low byte first whatever the machine's own order, and the sign is kept: the bytes FC FF
        // become -4.
        v = static_cast<int16_t>(b[0] | (b[1] << 8));
        return true;
    }
    bool Int32(int32_t& v) {
        uint8_t b[4];
        if (!Bytes(b, 4)) return false;
        // Each byte is widened to unsigned before the shift, because a top byte of 0x80 or more
        // shifted by 24 would not fit a signed int.
        v = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                 (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
        return true;
    }

private:
    TStream& FStream;
    int64_t FEnd;
};

}  // namespace

// The settings object comes from the setup printer, so this code works through the base class
// alone and needs no knowledge of the driver. The other methods dereference it unchecked, so
// NewPrinterSettings has to supply one.
TKivPrinterSetup::TKivPrinterSetup() : FPrinterSettings(KivSetupPrinter().NewPrinterSettings()) {}

TKivPrinterSetup::~TKivPrinterSetup() = default;

// Flags are copied as they stand instead of being raised by the setters, so the target has exactly
// the same values marked as chosen. The print-area margins are left alone; GetData works them out.
void TKivPrinterSetup::Assign(const TKivPrinterSetup* Source) {
    if (!Source || Source == this) return;
    FOrientation = Source->FOrientation;
    FPaperSize = Source->FPaperSize;
    FLength = Source->FLength;
    FWidth = Source->FWidth;
    FScale = Source->FScale;
    FCopies = Source->FCopies;
    FSource = Source->FSource;
    FPrintQuality = Source->FPrintQuality;
    FColor = Source->FColor;
    FDuplex = Source->FDuplex;
    FYResolution = Source->FYResolution;
    FTTOption = Source->FTTOption;
    FCollatedCopies = Source->FCollatedCopies;
    FFormName = Source->FFormName;
    FPrintSet = Source->FPrintSet;
    // Each setup keeps its own settings object; the source's is passed to its Assign, and the
    // pointer is not shared.
    FPrinterSettings->Assign(*Source->FPrinterSettings);
}

void TKivPrinterSetup::SetOrientation(int Value) { Change(FOrientation, Value, FPrintSet[kpsOrientation]); }
void TKivPrinterSetup::SetPaperSize(int Value) { Change(FPaperSize, Value, FPrintSet[kpsPaperSize]); }
void TKivPrinterSetup::SetLength(double Value) { Change(FLength, Value, FPrintSet[kpsPaperLength]); }
void TKivPrinterSetup::SetWidth(double Value) { Change(FWidth, Value, FPrintSet[kpsPaperWidth]); }
void TKivPrinterSetup::SetScale(int Value) { Change(FScale, Value, FPrintSet[kpsScale]); }
void TKivPrinterSetup::SetCopies(int Value) { Change(FCopies, Value, FPrintSet[kpsCopies]); }
void TKivPrinterSetup::SetSource(int Value) { Change(FSource, Value, FPrintSet[kpsDefaultSource]); }
void TKivPrinterSetup::SetPrintQuality(int Value) { Change(FPrintQuality, Value, FPrintSet[kpsPrintQuality]); }
void TKivPrinterSetup::SetColor(int Value) { Change(FColor, Value, FPrintSet[kpsColor]); }
void TKivPrinterSetup::SetDuplex(int Value) { Change(FDuplex, Value, FPrintSet[kpsDuplex]); }
void TKivPrinterSetup::SetYResolution(int Value) { Change(FYResolution, Value, FPrintSet[kpsYResolution]); }
void TKivPrinterSetup::SetTTOption(int Value) { Change(FTTOption, Value, FPrintSet[kpsTTOption]); }
void TKivPrinterSetup::SetCollatedCopies(bool Value) { Change(FCollatedCopies, Value, FPrintSet[kpsCollate]); }
void TKivPrinterSetup::SetFormName(const String& Value) { Change(FFormName, Value, FPrintSet[kpsFormName]); }

// Drops the choices but keeps the values: the next SetData hands no field to the driver settings,
// while the getters answer as before.
void TKivPrinterSetup::ClearSettings() { FPrintSet.fill(false); }

// Answers 0 when there is no default printer, even if printers are installed. SetDataWithFlag and
// GetData ask the setup printer for its count directly, without this condition.
int TKivPrinterSetup::PrinterCount() const {
    TKivSetupPrinter& printer = KivSetupPrinter();
    return printer.HasDefaultPrinter() ? printer.PrinterCount() : 0;
}

int TKivPrinterSetup::PixelsPerInchX() const { return KivSetupPrinter().PageMetrics().PixelsPerInchX; }
int TKivPrinterSetup::PixelsPerInchY() const { return KivSetupPrinter().PageMetrics().PixelsPerInchY; }

void TKivPrinterSetup::SetPrintInfo(const TKivFilePrinterInfo& pinfo) {
    FOrientation = pinfo.Orientation;
    FPaperSize = pinfo.PaperSize;
    FLength = pinfo.Length;
    FWidth = pinfo.Width;
    FScale = pinfo.Scale;
    FCopies = pinfo.Copies;
    FSource = pinfo.Source;
    FPrintQuality = pinfo.PrintQuality;
    FColor = pinfo.Color;
    FDuplex = pinfo.Duplex;
    FYResolution = pinfo.YResolution;
    FTTOption = pinfo.TTOption;
    FCollatedCopies = pinfo.CollatedCopies;
    // Marks values as chosen even when they equal what was held before, which the setters would
    // not do.
    FPrintSet.fill(true);
}

// Most values narrow to unsigned 16 bits, but PrintQuality stays signed so that a negative quality
// survives. The form name and the flags have no place in the struct and are not passed on.
void TKivPrinterSetup::GetPrintInfo(TKivFilePrinterInfo& pinfo) const {
    pinfo.Orientation = static_cast<uint16_t>(FOrientation);
    pinfo.PaperSize = static_cast<uint16_t>(FPaperSize);
    pinfo.Length = FLength;
    pinfo.Width = FWidth;
    pinfo.Scale = static_cast<uint16_t>(FScale);
    pinfo.Copies = static_cast<uint16_t>(FCopies);
    pinfo.Source = static_cast<uint16_t>(FSource);
    pinfo.PrintQuality = static_cast<int16_t>(FPrintQuality);
    pinfo.Color = static_cast<uint16_t>(FColor);
    pinfo.Duplex = static_cast<uint16_t>(FDuplex);
    pinfo.YResolution = static_cast<uint16_t>(FYResolution);
    pinfo.TTOption = static_cast<uint16_t>(FTTOption);
    pinfo.CollatedCopies = FCollatedCopies;
}

// Compares values only: two setups with different flags or margins can still be equal. A null
// argument is never equal.
bool TKivPrinterSetup::IsEqual(const TKivPrinterSetup* ps) const {
    return ps && FOrientation == ps->FOrientation && FPaperSize == ps->FPaperSize && FLength == ps->FLength &&
           FWidth == ps->FWidth && FScale == ps->FScale && FCopies == ps->FCopies && FSource == ps->FSource &&
           FPrintQuality == ps->FPrintQuality && FColor == ps->FColor && FDuplex == ps->FDuplex &&
           FYResolution == ps->FYResolution && FTTOption == ps->FTTOption &&
           FCollatedCopies == ps->FCollatedCopies && FFormName == ps->FFormName;
}

// The looser comparison: scale, print quality, colour, Y resolution and the TrueType option may
// differ and the setups still count as equal.
bool TKivPrinterSetup::IsRunningEqual(const TKivPrinterSetup* ps) const {
    return ps && FOrientation == ps->FOrientation && FPaperSize == ps->FPaperSize && FLength == ps->FLength &&
           FWidth == ps->FWidth && FCopies == ps->FCopies && FSource == ps->FSource && FDuplex == ps->FDuplex &&
           FCollatedCopies == ps->FCollatedCopies && FFormName == ps->FFormName;
}

void TKivPrinterSetup::CopyToPrinterSettings() {
    TKivPrinterSettingsBase& s = *FPrinterSettings;
    // Indexed by the TKivPrintSettings value itself, so the order here must follow the enumeration
    // from kpsOrientation to kpsTTOption; a new setting in that range needs its entry at the same
    // place. Lengths are converted on the way: 8.5 inches become 2159.
    const int values[] = {FOrientation, FPaperSize, InchesToTenthMM(FLength), InchesToTenthMM(FWidth),
                          FScale,       FCopies,    FSource,                   FPrintQuality,
                          FColor,       FDuplex,    FYResolution,              FTTOption};
    for (int i = kpsOrientation; i <= kpsTTOption; ++i)
        if (FPrintSet[i]) s.SetPSProperty(static_cast<TKivPrintSettings>(i), values[i]);
    // Collation is never handed to the driver: it travels only in page files.
    if (FPrintSet[kpsFormName])
        s.SetFormName(FFormName);
    else if (FPrintSet[kpsPaperSize])
        // The form name read back from the driver names the old paper; left
        // set, it would win over the paper just chosen by number.
        s.ClearFormName();
}

// Assigns the fields directly rather than through the setters, so values reported by the driver
// never count as chosen. FCollatedCopies is not read back and keeps its value.
void TKivPrinterSetup::CopyFromPrinterSettings() {
    const TKivPrinterSettingsBase& s = *FPrinterSettings;
    FOrientation = s.GetPSProperty(kpsOrientation);
    FPaperSize = s.GetPSProperty(kpsPaperSize);
    FLength = s.GetPSProperty(kpsPaperLength) / 254.0;
    FWidth = s.GetPSProperty(kpsPaperWidth) / 254.0;
    // One missing measure replaces both, so that a real length is never paired with an invented
    // width: 2970 by 0 becomes 11 by 8.5 inches, not 11.69 by 8.5.
    if (FLength <= 0 || FWidth <= 0) {
        FLength = 11.0;
        FWidth = 8.5;
    }
    FScale = s.GetPSProperty(kpsScale);
    FCopies = s.GetPSProperty(kpsCopies);
    FSource = s.GetPSProperty(kpsDefaultSource);
    FPrintQuality = s.GetPSProperty(kpsPrintQuality);
    FColor = s.GetPSProperty(kpsColor);
    FDuplex = s.GetPSProperty(kpsDuplex);
    FYResolution = s.GetPSProperty(kpsYResolution);
    FTTOption = s.GetPSProperty(kpsTTOption);
    FFormName = s.FormName();
}

void TKivPrinterSetup::SetData() { SetDataWithFlag(false); }
void TKivPrinterSetup::SetDataReset() { SetDataWithFlag(true); }

// The order matters: the choices go into the settings object, then to the driver, and GetData then
// overwrites the fields with what the driver reports, which may differ from what was asked.
// Without a printer both driver steps are skipped and the fields keep the chosen values. The flags
// stay raised until ClearSettings.
void TKivPrinterSetup::SetDataWithFlag(bool Reset) {
    CopyToPrinterSettings();
    if (KivSetupPrinter().PrinterCount() > 0) FPrinterSettings->SetValues(Reset);
    GetData();
}

void TKivPrinterSetup::GetData() {
    TKivSetupPrinter& printer = KivSetupPrinter();
    if (printer.PrinterCount() == 0) return;
    // Has to come before the copy, which reads only the settings object and would otherwise bring
    // back its earlier contents.
    FPrinterSettings->GetValues();
    CopyFromPrinterSettings();
    const TKivPrinterPageMetrics m = printer.PageMetrics();
    // A device that reports no resolution has no measurable margins.
    if (m.PixelsPerInchX > 0) {
        // The margin on the left is the offset of the printable area; on the right it is what
        // remains beyond it. With a physical width of 5100, a right edge at 4950 and 600 pixels
        // per inch, the right margin is 150 / 600 = 0.25 inch.
        FLeftPrintArea = static_cast<double>(m.AreaLeft) / m.PixelsPerInchX;
        FRightPrintArea = static_cast<double>(m.PhysicalWidth - m.AreaRight) / m.PixelsPerInchX;
    }
    if (m.PixelsPerInchY > 0) {
        FTopPrintArea = static_cast<double>(m.AreaTop) / m.PixelsPerInchY;
        FBottomPrintArea = static_cast<double>(m.PhysicalHeight - m.AreaBottom) / m.PixelsPerInchY;
    }
}

void TKivPrinterSetup::WriteToStream(TStream& Stream) const {
    Stream.WriteUInt16(KivPrinterSetupRecordId);
    const int64_t lengthField = Stream.Position();
    // Holds the place of the body length, which is known only once the entries are written; the
    // stream must therefore be seekable.
    Stream.WriteInt32(0);
    const int64_t bodyStart = Stream.Position();

    auto entry16 = [&](TKivPrintSettings tag, int value) {
        Stream.WriteInt16(static_cast<int16_t>(tag));
        Stream.WriteUInt16(static_cast<uint16_t>(value));
    };
    // Orientation, paper size, source and duplex are written whether flagged or not; the other
    // entries need their flag. With no flag raised the body is four entries of 4 bytes, so its
    // length is 16.
    entry16(kpsOrientation, FOrientation);
    entry16(kpsPaperSize, FPaperSize);
    if (FPrintSet[kpsPaperLength]) {
        Stream.WriteInt16(kpsPaperLength);
        Stream.WriteInt32(InchesToTenthMM(FLength));
    }
    if (FPrintSet[kpsPaperWidth]) {
        Stream.WriteInt16(kpsPaperWidth);
        Stream.WriteInt32(InchesToTenthMM(FWidth));
    }
    if (FPrintSet[kpsScale]) entry16(kpsScale, FScale);
    if (FPrintSet[kpsCopies]) entry16(kpsCopies, FCopies);
    entry16(kpsDefaultSource, FSource);
    if (FPrintSet[kpsPrintQuality]) entry16(kpsPrintQuality, FPrintQuality);
    if (FPrintSet[kpsColor]) entry16(kpsColor, FColor);
    entry16(kpsDuplex, FDuplex);
    if (FPrintSet[kpsYResolution]) entry16(kpsYResolution, FYResolution);
    if (FPrintSet[kpsTTOption]) entry16(kpsTTOption, FTTOption);
    if (FPrintSet[kpsCollate]) {
        Stream.WriteInt16(kpsCollate);
        Stream.WriteUInt8(FCollatedCopies ? 1 : 0);
    }
    if (FPrintSet[kpsFormName]) {
        const size_t chars = std::min(FFormName.size(), MaxStoredFormName);
        std::vector<uint8_t> bytes;
        bytes.reserve(chars * 2);
        for (size_t i = 0; i < chars; ++i) {
            bytes.push_back(static_cast<uint8_t>(FFormName[i]));
            bytes.push_back(static_cast<uint8_t>(FFormName[i] >> 8));
        }
        Stream.WriteInt16(kpsFormName);
        // The count is in bytes, not characters, and no terminator follows: a two-character name
        // stores 4. The limit of 16383 characters gives 32766 bytes, which still fits the signed
        // field.
        Stream.WriteInt16(static_cast<int16_t>(bytes.size()));
        Stream.WriteBytes(bytes);
    }

    const int64_t end = Stream.Position();
    Stream.Seek(lengthField, soBeginning);
    // The length covers the entries alone, neither the record id nor the length field, matching
    // how ReadFromStream finds the end of the body.
    Stream.WriteInt32(static_cast<int32_t>(end - bodyStart));
    // Back to the end, so that whatever is written next follows the record instead of overwriting
    // its entries.
    Stream.Seek(end, soBeginning);
}

// Expects the stream just past the record id, at the length field. Settings the record does not
// mention keep their values and flags.
bool TKivPrinterSetup::ReadFromStream(TStream& Stream) {
    uint8_t lengthBytes[4];
    if (Stream.Read(lengthBytes, 4) != 4) return false;
    const int32_t length = static_cast<int32_t>(
        static_cast<uint32_t>(lengthBytes[0]) | (static_cast<uint32_t>(lengthBytes[1]) << 8) |
        (static_cast<uint32_t>(lengthBytes[2]) << 16) | (static_cast<uint32_t>(lengthBytes[3]) << 24));
    if (length <= 0) return false;

    const int64_t bodyStart = Stream.Position();
    // Computed in 64 bits, so a large stated length cannot overflow the sum.
    const int64_t bodyEnd = bodyStart + length;
    TBodyReader body(Stream, bodyEnd);
    bool reading = true;
    while (reading && Stream.Position() < bodyEnd) {
        int16_t tag = 0;
        if (!body.Int16(tag)) break;
        int16_t v16 = 0;
        int32_t v32 = 0;
        // A failed read clears reading and so ends the loop, while the entries taken before it
        // stay in force. The 16-bit values are sign-extended, so a print quality written as FFFC
        // comes back as -4. Those passed to setters raise a flag only where they differ from the
        // value held.
        switch (tag) {
        case kpsOrientation: if ((reading = body.Int16(v16))) SetOrientation(v16); break;
        case kpsPaperSize: if ((reading = body.Int16(v16))) SetPaperSize(v16); break;
        case kpsPaperLength: if ((reading = body.Int32(v32))) SetLength(v32 / 254.0); break;
        case kpsPaperWidth: if ((reading = body.Int32(v32))) SetWidth(v32 / 254.0); break;
        case kpsScale: if ((reading = body.Int16(v16))) SetScale(v16); break;
        case kpsCopies: if ((reading = body.Int16(v16))) SetCopies(v16); break;
        case kpsDefaultSource: if ((reading = body.Int16(v16))) SetSource(v16); break;
        case kpsPrintQuality: if ((reading = body.Int16(v16))) SetPrintQuality(v16); break;
        case kpsColor: if ((reading = body.Int16(v16))) SetColor(v16); break;
        case kpsDuplex: if ((reading = body.Int16(v16))) SetDuplex(v16); break;
        case kpsYResolution: if ((reading = body.Int16(v16))) SetYResolution(v16); break;
        case kpsTTOption: if ((reading = body.Int16(v16))) SetTTOption(v16); break;
        case kpsCollate: {
            uint8_t b = 0;
            if ((reading = body.Bytes(&b, 1))) {
                // Set directly, so the flag goes up even when the stored value equals the one
                // held; the form name below is treated alike.
                FCollatedCopies = b != 0;
                FPrintSet[kpsCollate] = true;
            }
            break;
        }
        case kpsFormName: {
            if (!(reading = body.Int16(v16))) break;
            // A negative count is taken as an empty name, since it could not size the buffer.
            const int count = std::max<int>(v16, 0);
            std::vector<uint8_t> bytes(count);
            if (!(reading = body.Bytes(bytes.data(), count))) break;
            String name;
            // An odd last byte is dropped: a count of 5 yields two characters. All the counted
            // bytes have been consumed by then, so stopping early at a zero character does not
            // disturb the next tag.
            for (int i = 0; i + 1 < count; i += 2) {
                const char16_t c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
                if (c == 0) break;
                name.push_back(c);
            }
            FFormName = name;
            FPrintSet[kpsFormName] = true;
            break;
        }
        default:
            // A tag this reader does not know: its value's size is unknown, so
            // the rest of the body is skipped.
            reading = false;
            break;
        }
    }
    // The body length decides where the next record begins, whatever the tags held.
    Stream.Seek(std::min(bodyEnd, Stream.Size()), soBeginning);
    // Also the answer when the body was cut short or held an unknown tag; false means only that
    // the length was missing or not positive.
    return true;
}
