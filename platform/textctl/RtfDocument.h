// The model rich text is read into: paragraphs of runs, each run with its
// character format, each paragraph with its paragraph format. Character
// positions count every character and every paragraph mark as one, as the
// rich-edit control counts them.
#pragma once

#include <vector>

#include "platform/gdi/GdiTypes.h"
#include "platform/rtl/Strings.h"

// A character format states only what the text asked for; what it leaves
// open comes from the control's default character format.
struct TRtfCharFormat {
    enum : unsigned {
        cfFace = 1,
        cfSize = 2,
        cfBold = 4,
        cfItalic = 8,
        cfUnderline = 16,
        cfStrikeOut = 32,
        cfColor = 64,
        cfHighlight = 128,
    };
    unsigned Mask = 0;
    String FaceName;
    int SizeHalfPoints = 24;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    COLORREF Color = 0;
    COLORREF Highlight = 0;
    BYTE Charset = 0;

    bool Has(unsigned flag) const { return (Mask & flag) != 0; }
    // This format with what it leaves open taken from base.
    TRtfCharFormat Over(const TRtfCharFormat& base) const;
    friend bool operator==(const TRtfCharFormat&, const TRtfCharFormat&) = default;
};

enum TRtfAlignment { raLeft, raCenter, raRight, raJustify };

// Lengths in twips.
struct TRtfParaFormat {
    TRtfAlignment Alignment = raLeft;
    int LeftIndent = 0;
    int RightIndent = 0;
    int FirstIndent = 0;  // added to LeftIndent on the first line; may be negative
    int SpaceBefore = 0;
    int SpaceAfter = 0;
    // 0: single; > 0: at least this; < 0: exactly the magnitude.
    int LineSpacing = 0;
    std::vector<int> TabStops;  // ascending
    friend bool operator==(const TRtfParaFormat&, const TRtfParaFormat&) = default;
};

struct TRtfRun {
    TRtfCharFormat Format;
    String Text;
};

struct TRtfParagraph {
    TRtfParaFormat Format;
    std::vector<TRtfRun> Runs;
    // The format of the paragraph mark, which sets an empty paragraph's height.
    TRtfCharFormat MarkFormat;
    // Starts on a new page (a page break ended the paragraph before).
    bool PageBreakBefore = false;

    int Length() const;  // characters, without the mark
    String Text() const;
};

// Characters that stand for the text's special marks.
constexpr WideChar kLineBreakChar = 0x000B;  // a line break inside a paragraph
constexpr WideChar kParagraphMark = u'\r';

class TRtfDocument {
public:
    TRtfDocument();

    // Always at least one paragraph; every paragraph but the last ends with a mark.
    const std::vector<TRtfParagraph>& Paragraphs() const { return FParagraphs; }
    std::vector<TRtfParagraph>& Paragraphs() { return FParagraphs; }
    void Clear();

    // Characters and paragraph marks; the last paragraph has no mark.
    int TextLength() const;
    // The text with a CR for every paragraph mark.
    String Text() const;
    // The position of each paragraph's first character.
    std::vector<int> ParagraphStarts() const;

    // Builders used by the readers.
    void AddText(const TRtfCharFormat& format, StringView text);
    // Ends the current paragraph with the given formats and starts the next.
    void EndParagraph(const TRtfParaFormat& format, const TRtfCharFormat& markFormat, bool pageBreak = false);
    // Sets the last paragraph's formats (it has no mark).
    void FinishLast(const TRtfParaFormat& format, const TRtfCharFormat& markFormat);

private:
    std::vector<TRtfParagraph> FParagraphs;
};
