// The record decoder of the page file: reads one record of the record stream
// into a typed value, checking every count against what remains and every
// select index against the object table. The player and `kivtool dump` read
// records through it, so both see a file alike.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "output/KivSetupTypes.h"
#include "platform/graphics/Geometry.h"
#include "platform/rtl/Strings.h"

class TKivKivFile;
class TKivPrinterSetup;

struct TKivRecord {
    uint16_t Id = 0;
    // False for an id the format does not define: its payload, if any, is
    // still unread (only a registered handler knows it).
    bool Known = false;

    int32_t Index = 0;             // 4: object-table entry
    uint16_t Flags = 0;            // 20: text alignment; 26: options; 32, 33: graphic kind
    int32_t X = 0, Y = 0;          // 21, 23 to 27, 32, 37, 38
    TRect Rect{};                  // 26 to 28, 33, 34, 37, 39 to 41
    TRect FullRect{};              // 37 (the first rectangle in files of version 1.0)
    std::array<int32_t, 6> Coords{};  // 29, 31: x1, y1, x2, y2; 30: also x3, y3
    int32_t Kind = 0;              // 34 shade, 41 check style, 42 draw type, 43 poly type
    int32_t Color = 0;             // 35 background colour, 41 mark colour
    int32_t Thickness = 0;         // 41
    std::array<int32_t, 4> ShapeX{}, ShapeY{};  // 42
    std::vector<TPoint> Points;    // 43
    String Text;                   // 21, 27, 37; bar data of 44, 45
    AnsiString AnsiText;           // 25, 26: the counted text as stored
    std::vector<uint8_t> Block;    // 32, 33, 38 to 40; 101: the tagged settings
    bool EndParagraph = false;     // 37
    bool SetDefFont = false;       // 40
    int32_t Length = 0;            // 40: the stored record length
    int32_t StartPos = 0, EndPos = 0;  // 40
    // 44, 45: Left, Top, Width, Height, NarrowWidth, WideWidth.
    std::array<int32_t, 6> Barcode{};
    bool Inches = false, Vertical = false;  // 44, 45
    TKivFilePrinterInfo PrinterInfo;        // 100
};

// Reads the id and payload of the record at the record stream's position;
// false (nothing read) when fewer than two bytes remain. EKivFileError for a
// record that does not fit in the stream or names no object-table entry.
bool KivReadRecord(TKivKivFile& File, TKivRecord& Record);
// The payload of a record whose id has just been read.
void KivReadRecordPayload(TKivKivFile& File, uint16_t Id, TKivRecord& Record);

// Reads every record of every page the way the player reads them, without
// drawing, and leaves the record stream where it was: EKivFileError names
// the first record that playing would refuse. An id that nothing knows is
// passed over as the player passes it; the rest of a page behind an id
// whose registered handler reads its own payload is not looked at.
void KivCheckPageRecords(TKivKivFile& File);

// Reads the settings of a record 101 into Setup (as ReadFromKivFile does);
// false for an empty body.
bool KivReadPrinterSetupRecord(TKivPrinterSetup& Setup, const TKivRecord& Record);

// One line for a record: its name and fields as read ("Textout x=10 y=20 text=\"Total\"").
std::string KivDescribeRecord(const TKivRecord& Record);
