// Word wrapping of plain multi-line text the way the multi-line edit control
// shows it: paragraphs end at CR, LF or CR LF, a line breaks after the last
// blank that fits, a word wider than the line breaks at its last character
// that fits, blanks at a break hang on the line they end, and tabs advance to
// the tab stops. Widths come from the font selected into a device context.
#pragma once

#include <vector>

#include "platform/gdi/GdiTypes.h"
#include "platform/rtl/Strings.h"

struct TWrapSettings {
    int Width = 0;         // pixels a line may take
    bool WordWrap = true;  // false: one line per paragraph
    // Pixels between tab stops; 0 takes eight average character widths of
    // the font, the edit control's default of 32 dialog units.
    int TabInterval = 0;
};

// One visual line: Length characters from Start (hanging blanks included, the
// line break excluded); the next line starts at NextStart.
struct TVisualLine {
    int Start = 0;
    int Length = 0;
    int NextStart = 0;
    // The line closes its paragraph (a hard break or the end of the text follows).
    bool EndsParagraph = false;
    friend bool operator==(const TVisualLine&, const TVisualLine&) = default;
};

// The visual lines of text with the font selected into dc. An empty text has
// no lines; an empty last line after a final line break is not counted.
std::vector<TVisualLine> WrapText(HDC dc, StringView text, const TWrapSettings& settings);

// A word wrapper with its own measuring device context and font, for the
// edit controls: the font is made from a logical font at the screen's
// resolution, as the control's own window would measure.
class TWordWrapper {
public:
    TWordWrapper();
    ~TWordWrapper();
    TWordWrapper(const TWordWrapper&) = delete;
    TWordWrapper& operator=(const TWordWrapper&) = delete;

    void SetFont(const LOGFONTW& font);
    TWrapSettings& Settings() { return FSettings; }
    const TWrapSettings& Settings() const { return FSettings; }
    std::vector<TVisualLine> Wrap(StringView text) const;
    // Height of a line of the font (its cell height) in pixels.
    int LineHeight() const;

private:
    HDC FDC = nullptr;
    HFONT FFont = nullptr;
    HGDIOBJ FOldFont = nullptr;
    TWrapSettings FSettings;
};
