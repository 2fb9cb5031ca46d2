// The call log of device contexts and the formatting of its lines.
#include "platform/gdi/GdiCallLog.h"

#include <cstdio>

#include "platform/gdi/DeviceContext.h"

namespace gdi {

// Builds the text of the call log and keeps it per device context. LogArgs, LogText, LogColor and
// DescribeObject turn arguments into the parts of a line, while TextState, ShapeState and
// FillState print the attributes in force. Record appends a finished entry to the context's Log
// without testing LogOn, so the switch has to be tested before it is called. The calls at the end
// find the context by handle and switch, read or clear that same Log.
std::string LogColor(COLORREF c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%06X", static_cast<unsigned>(c & 0xFFFFFF));
    return buffer;
}

// The escape test can run byte by byte, since no byte of a multi-byte UTF-8 character equals a
// quote or backslash. A null text gives "", just as an empty one does.
std::string LogText(const char16_t* text, size_t count) {
    std::string utf8 = text ? StringToUtf8(StringView(text, count)) : std::string();
    std::string out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (char ch : utf8) {
        if (ch == '"' || ch == '\\') out += '\\';
        out += ch;
    }
    out += '"';
    return out;
}

// Name must be set beforehand, because the line is built from it: LineTo with {3, 4} gives
// LineTo(3,4). Earlier Args and Line are overwritten.
void LogArgs(GdiLogEntry& e, std::initializer_list<int64_t> args) {
    e.Args.assign(args);
    e.Line = e.Name + "(";
    bool first = true;
    for (int64_t a : args) {
        if (!first) e.Line += ',';
        e.Line += std::to_string(a);
        first = false;
    }
    e.Line += ')';
}

std::string DescribeObject(Object* o, std::vector<int64_t>& args, std::u16string& text) {
    // colorAt is the position in values printed as a colour, -1 for none; args still receives the
    // plain number. Pen values {0, 1, 0} with colorAt 2 give pen,0,1,0x000000.
    auto join = [&](const char* kind, std::initializer_list<int64_t> values, int colorAt) {
        std::string s = kind;
        int i = 0;
        for (int64_t v : values) {
            s += ',';
            s += i == colorAt ? LogColor(static_cast<COLORREF>(v)) : std::to_string(v);
            args.push_back(v);
            ++i;
        }
        return s;
    };
    switch (o->Kind) {
    case ObjKind::Font: {
        const LOGFONTW& lf = static_cast<FontObject*>(o)->Log;
        text = lf.lfFaceName;
        std::string s = "font," + LogText(text.data(), text.size());
        for (int64_t v : {int64_t{lf.lfHeight}, int64_t{lf.lfWeight}, int64_t{lf.lfItalic}, int64_t{lf.lfUnderline},
                          int64_t{lf.lfStrikeOut}, int64_t{lf.lfEscapement}}) {
            s += ',' + std::to_string(v);
            args.push_back(v);
        }
        return s;
    }
    case ObjKind::Pen: {
        const LOGPEN& lp = static_cast<PenObject*>(o)->Log;
        return join("pen", {lp.lopnStyle, lp.lopnWidth.x, lp.lopnColor}, 2);
    }
    case ObjKind::Brush: {
        const LOGBRUSH& lb = static_cast<BrushObject*>(o)->Log;
        // A pattern brush keeps its bitmap handle in lbHatch, so for styles other than hatched a 0
        // is logged instead.
        int64_t hatch = lb.lbStyle == BS_HATCHED ? static_cast<int64_t>(lb.lbHatch) : 0;
        return join("brush", {lb.lbStyle, lb.lbColor, hatch}, 1);
    }
    case ObjKind::Bitmap: {
        auto* b = static_cast<BitmapObject*>(o);
        return join("bitmap", {b->Width, b->Height, b->BitsPixel}, -1);
    }
    default: return "?";
    }
}

void DeviceContext::Record(GdiLogEntry entry) {
    // Covers calls without arguments: an entry with just the name SaveDC becomes SaveDC().
    if (entry.Line.empty()) LogArgs(entry, {});
    Log.push_back(std::move(entry));
}

std::string DeviceContext::TextState() {
    std::string s = "font=";
    if (FontObject* f = FindFont(A.Font)) {
        std::u16string face = f->Log.lfFaceName;
        s += LogText(face.data(), face.size()) + "," + std::to_string(f->Log.lfHeight);
    }
    s += " color=" + LogColor(A.TextColor) + " bk=" + LogColor(A.BkColor) + " bkmode=" + std::to_string(A.BkMode) +
         " align=" + std::to_string(A.TextAlign);
    return s;
}

std::string DeviceContext::ShapeState() {
    std::string s = "pen=";
    if (PenObject* p = FindPen(A.Pen))
        s += std::to_string(p->Log.lopnStyle) + "," + std::to_string(p->Log.lopnWidth.x) + "," +
             LogColor(p->Log.lopnColor);
    s += " " + FillState(A.Brush) + " rop2=" + std::to_string(A.Rop2);
    return s;
}

std::string DeviceContext::FillState(HBRUSH brush) {
    std::string s = "brush=";
    if (BrushObject* b = FindBrush(brush)) s += std::to_string(b->Log.lbStyle) + "," + LogColor(b->Log.lbColor);
    return s;
}

}  // namespace gdi

using namespace gdi;

void GdiSetCallLog(HDC h, bool on) {
    if (DeviceContext* dc = FindDC(h)) dc->LogOn = on;
}

bool GdiCallLogEnabled(HDC h) {
    DeviceContext* dc = FindDC(h);
    return dc && dc->LogOn;
}

// The reference is to the context's own vector, so later records show up in it and it must not
// outlive the context. GdiGetCallLogLines gives copies instead.
const std::vector<GdiLogEntry>& GdiGetCallLog(HDC h) {
    static const std::vector<GdiLogEntry> none;
    DeviceContext* dc = FindDC(h);
    return dc ? dc->Log : none;
}

std::vector<std::string> GdiGetCallLogLines(HDC h) {
    std::vector<std::string> lines;
    for (const GdiLogEntry& e : GdiGetCallLog(h)) lines.push_back(e.Line);
    return lines;
}

void GdiClearCallLog(HDC h) {
    if (DeviceContext* dc = FindDC(h)) dc->Log.clear();
}
