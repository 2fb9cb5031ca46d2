// Lines, shapes and fills with GDI's pen, brush and box rules, and the binary
// raster operations (SetROP2) for them.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Gdi.h"

namespace gdi {

namespace {

// Draws lines, shapes and fills in device pixels. Box shapes go through DrawBoxShape, which finds
// the DC, logs the call, opens the drawing scope and hands the device box to a body; that body
// fills first and strokes second, so the pen lies over the fill's edge. FillWithBrush and
// StrokeWithPen take the path as a callback, because it may be built more than once and on another
// context: RopPaint draws it into a mask when the raster operation must read the destination.
// FillRect, FrameRect and SetPixel don't consult Rop2.
cairo_pattern_t* EightByEight(const uint32_t* argb, int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) std::memcpy(data + y * stride, argb + y * w, static_cast<size_t>(w) * 4);
    cairo_surface_mark_dirty(s);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
    cairo_surface_destroy(s);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
    return p;
}

// x and y run from 0 to 7 in an 8 by 8 tile. The falling diagonal has x == y and the rising one x
// + y == 7, such as (0, 7) and (7, 0); the default case draws both.
bool HatchBit(int hatch, int x, int y) {
    switch (hatch) {
    case HS_HORIZONTAL: return y == 0;
    case HS_VERTICAL: return x == 0;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 0 || y == 0;
    default: return x == y || x + y == 7;
    }
}

}  // namespace

// Returns false when the brush has nothing to paint with: no brush, no pattern surface, or a style
// not handled here such as BS_NULL. The caller must then skip the fill, as the source on cr is
// whatever was set before.
bool SetBrushSource(DeviceContext* dc, cairo_t* cr, BrushObject* brush) {
    if (!brush) return false;
    switch (brush->Log.lbStyle) {
    case BS_SOLID: dc->SetSourceColor(cr, brush->Log.lbColor); return true;
    case BS_HATCHED: {
        // The tile holds the background colour in its pixels, so it is rebuilt when the DC's
        // background colour or mode differs from the cached one. A brush shared by two DCs with
        // different colours is rebuilt at each change between them.
        if (!brush->Cached || brush->CachedBk != dc->A.BkColor || brush->CachedMode != dc->A.BkMode) {
            uint32_t px[64];
            uint32_t fg = 0xFF000000u | ToPixel(brush->Log.lbColor);
            // Zero is a fully transparent pixel, so outside OPAQUE mode the gaps between hatch
            // lines leave the destination showing.
            uint32_t bg = dc->A.BkMode == OPAQUE ? 0xFF000000u | ToPixel(dc->A.BkColor) : 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) px[y * 8 + x] = HatchBit(static_cast<int>(brush->Log.lbHatch), x, y) ? fg : bg;
            if (brush->Cached) cairo_pattern_destroy(brush->Cached);
            brush->Cached = EightByEight(px, 8, 8);
            brush->CachedBk = dc->A.BkColor;
            brush->CachedMode = dc->A.BkMode;
        }
        cairo_set_source(cr, brush->Cached);
        dc->SourceChanged();
        return true;
    }
    case BS_PATTERN: {
        if (!brush->Pattern) return false;
        if (!brush->PatternMono) {
            if (!brush->Cached) {
                brush->Cached = cairo_pattern_create_for_surface(brush->Pattern);
                cairo_pattern_set_extend(brush->Cached, CAIRO_EXTEND_REPEAT);
                cairo_pattern_set_filter(brush->Cached, CAIRO_FILTER_NEAREST);
            }
        } else if (!brush->Cached || brush->CachedBk != dc->A.BkColor || brush->CachedText != dc->A.TextColor) {
            int w = cairo_image_surface_get_width(brush->Pattern);
            int h = cairo_image_surface_get_height(brush->Pattern);
            cairo_surface_flush(brush->Pattern);
            const unsigned char* data = cairo_image_surface_get_data(brush->Pattern);
            int stride = cairo_image_surface_get_stride(brush->Pattern);
            std::vector<uint32_t> px(static_cast<size_t>(w) * h);
            // Mono bitmaps take the DC's colours: a black pixel becomes the text colour, any other
            // the background colour. BkMode plays no part, so both come out opaque.
            uint32_t zero = 0xFF000000u | ToPixel(dc->A.TextColor);
            uint32_t one = 0xFF000000u | ToPixel(dc->A.BkColor);
            for (int y = 0; y < h; ++y) {
                auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
                for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = (row[x] & 0xFFFFFF) ? one : zero;
            }
            if (brush->Cached) cairo_pattern_destroy(brush->Cached);
            brush->Cached = EightByEight(px.data(), w, h);
            brush->CachedBk = dc->A.BkColor;
            brush->CachedText = dc->A.TextColor;
        }
        cairo_set_source(cr, brush->Cached);
        dc->SourceChanged();
        return true;
    }
    default: return false;
    }
}

}  // namespace gdi

using namespace gdi;

namespace {

struct Pen {
    bool None = true;
    double Width = 1;
    UINT Style = PS_SOLID;
    COLORREF Color = 0;
};

// Without a valid pen handle the stock black pen stands in. Width is in device pixels: a logical 3
// at ScaleX 1.5 gives 4.5, rounded to 5, while zero, negative or scaled-down widths end at 1 or
// more.
Pen CurrentPen(DeviceContext* dc) {
    Pen p;
    PenObject* po = FindPen(dc->A.Pen);
    if (!po) po = static_cast<PenObject*>(StockObject(BLACK_PEN));
    p.Style = po->Log.lopnStyle;
    p.None = p.Style == PS_NULL;
    p.Color = po->Log.lopnColor;
    p.Width = po->Log.lopnWidth.x <= 0 ? 1.0
                                       : std::max(1.0, std::round(po->Log.lopnWidth.x * std::fabs(dc->ScaleX)));
    return p;
}

void SetLine(cairo_t* cr, const Pen& pen, bool styled) {
    cairo_set_line_width(cr, pen.Width);
    if (pen.Width <= 1) {
        // A butt cap adds nothing past the end points, which OpenPath needs in order to leave out
        // the last pixel.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    } else {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    }
    static const double dash[] = {18, 6};
    static const double dot[] = {3, 3};
    static const double dashDot[] = {9, 6, 3, 6};
    static const double dashDotDot[] = {9, 3, 3, 3, 3, 3};
    if (!styled || pen.Width > 1) {
        cairo_set_dash(cr, nullptr, 0, 0);
        return;
    }
    switch (pen.Style) {
    case PS_DASH: cairo_set_dash(cr, dash, 2, 0); break;
    case PS_DOT: cairo_set_dash(cr, dot, 2, 0); break;
    case PS_DASHDOT: cairo_set_dash(cr, dashDot, 4, 0); break;
    case PS_DASHDOTDOT: cairo_set_dash(cr, dashDotDot, 6, 0); break;
    default: cairo_set_dash(cr, nullptr, 0, 0); break;
    }
}

bool Styled(const Pen& pen) { return pen.Width <= 1 && pen.Style >= PS_DASH && pen.Style <= PS_DASHDOTDOT; }

// Draws one coverage (fill or stroke of the path that 'build' makes) in a
// solid colour under the DC's binary raster operation.
template <typename Build>
void RopPaint(DeviceContext* dc, cairo_t* cr, COLORREF color, bool stroke, Build&& build) {
    int mode = dc->A.Rop2;
    if (mode == R2_NOP) return;
    if (mode == R2_BLACK) color = RGB(0, 0, 0);
    if (mode == R2_WHITE) color = RGB(255, 255, 255);
    if (mode == R2_NOTCOPYPEN) color = FromPixel(~ToPixel(color) & 0xFFFFFF);
    // These four operations ignore the destination, so they come down to a plain paint in an
    // adjusted colour. Under R2_NOTCOPYPEN red, 0xFF0000 as a pixel, becomes 0x00FFFF, cyan.
    bool simple = mode == R2_COPYPEN || mode == R2_BLACK || mode == R2_WHITE || mode == R2_NOTCOPYPEN;
    // Targets that aren't raster surfaces offer no pixels to combine with here, so they get the
    // plain colour whatever the operation.
    if (simple || !dc->Raster() || !dc->Surface) {
        dc->SetSourceColor(cr, color);
        build(cr);
        if (stroke)
            cairo_stroke(cr);
        else
            cairo_fill(cr);
        return;
    }
    int w = cairo_image_surface_get_width(dc->Surface), h = cairo_image_surface_get_height(dc->Surface);
    // The mask covers the whole surface and its context has the identity matrix, so build must
    // give coordinates in surface pixels. Such a call costs a pass over the full width and height,
    // however small the shape.
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* m = cairo_create(mask);
    cairo_set_antialias(m, CAIRO_ANTIALIAS_NONE);
    // A new context starts unclipped, so the DC's clip is applied again. With no rectangles in the
    // list, clipping to an empty box keeps anything from being drawn.
    if (dc->A.Clipped) {
        for (const RECT& r : dc->A.Clip.Rects) cairo_rectangle(m, r.left, r.top, r.right - r.left, r.bottom - r.top);
        if (dc->A.Clip.Rects.empty()) cairo_rectangle(m, 0, 0, 0, 0);
        cairo_clip(m);
    }
    cairo_set_source_rgba(m, 0, 0, 0, 1);
    build(m);
    if (stroke)
        cairo_stroke(m);
    else
        cairo_fill(m);
    cairo_destroy(m);
    cairo_new_path(cr);
    cairo_surface_flush(mask);
    cairo_surface_flush(dc->Surface);
    const unsigned char* md = cairo_image_surface_get_data(mask);
    int ms = cairo_image_surface_get_stride(mask);
    unsigned char* dd = cairo_image_surface_get_data(dc->Surface);
    int ds = cairo_image_surface_get_stride(dc->Surface);
    uint32_t p = ToPixel(color);
    for (int y = 0; y < h; ++y) {
        const unsigned char* mrow = md + y * ms;
        auto* drow = reinterpret_cast<uint32_t*>(dd + y * ds);
        // The mask was drawn without antialiasing, so coverage is all or nothing, and a pixel is
        // combined at most once even where the path crosses itself. That matters for operations
        // such as XOR, where a second pass would undo the first.
        for (int x = 0; x < w; ++x)
            if (mrow[x] >= 128) drow[x] = Rop2(mode, p, drow[x]);
    }
    cairo_surface_mark_dirty(dc->Surface);
    cairo_surface_destroy(mask);
}

// Fills with the DC's selected brush; a null brush leaves cr untouched. The fill rule goes back to
// winding at the end because other fills on cr, such as FillRect, don't set one.
template <typename Build>
void FillWithBrush(DeviceContext* dc, cairo_t* cr, cairo_fill_rule_t rule, Build&& build) {
    BrushObject* brush = FindBrush(dc->A.Brush);
    if (!brush || brush->Log.lbStyle == BS_NULL) return;
    cairo_set_fill_rule(cr, rule);
    if (dc->A.Rop2 == R2_COPYPEN) {
        if (!SetBrushSource(dc, cr, brush)) return;
        build(cr);
        cairo_fill(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        return;
    }
    // The rule is set again inside because c may be RopPaint's mask context, which starts with
    // cairo's default.
    RopPaint(dc, cr, brush->Log.lbColor, false, [&](cairo_t* c) {
        cairo_set_fill_rule(c, rule);
        build(c);
    });
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// A dashed pen in OPAQUE mode is stroked twice: first a solid line in the background colour, then
// the dashes over it, so the gaps show the background colour.
template <typename Build>
void StrokeWithPen(DeviceContext* dc, cairo_t* cr, const Pen& pen, Build&& build) {
    if (pen.None) return;
    if (Styled(pen) && dc->A.BkMode == OPAQUE) {
        RopPaint(dc, cr, dc->A.BkColor, true, [&](cairo_t* c) {
            SetLine(c, pen, false);
            build(c);
        });
    }
    RopPaint(dc, cr, pen.Color, true, [&](cairo_t* c) {
        SetLine(c, pen, true);
        build(c);
    });
    cairo_set_dash(cr, nullptr, 0, 0);
}

// Pixel centres of device points.
struct P {
    double x, y;
};

// An open line from pixel to pixel, the last one left out, as GDI draws it.
void OpenPath(cairo_t* cr, const std::vector<P>& pts, double width) {
    cairo_new_path(cr);
    if (width <= 1) {
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            double dx = pts[i + 1].x - pts[i].x, dy = pts[i + 1].y - pts[i].y;
            double len = std::hypot(dx, dy);
            if (len == 0) continue;
            // A segment moves back by half a pixel along its direction. From (0, 0) to (3, 0) the
            // centres 0.5 and 3.5 become 0 and 3, which covers pixels 0, 1 and 2 and leaves 3 out;
            // in a polyline the next segment draws that pixel.
            double ux = dx / len * 0.5, uy = dy / len * 0.5;
            cairo_move_to(cr, pts[i].x - ux, pts[i].y - uy);
            cairo_line_to(cr, pts[i + 1].x - ux, pts[i + 1].y - uy);
        }
        return;
    }
    // Wide lines are one joined path up to the last point, so the round joins close the corners.
    // At least one point is needed; the callers pass two or more.
    cairo_move_to(cr, pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].x, pts[i].y);
}

// The box of a shape through the centres of its outermost pixels; the pen of
// PS_INSIDEFRAME is moved inwards so that it stays inside.
struct Box {
    double l, t, r, b;
};

Box ShapeBox(const RECT& d, const Pen& pen) {
    // Right and bottom are exclusive: a box from 0 to 10 gives 0.5 to 9.5, and a one-pixel stroke
    // on it covers exactly pixels 0 to 9.
    Box box{d.left + 0.5, d.top + 0.5, d.right - 0.5, d.bottom - 0.5};
    if (!pen.None && pen.Style == PS_INSIDEFRAME && pen.Width > 1) {
        // A 5-pixel pen moves in by 2: the 0 to 10 box becomes 2.5 to 7.5, and the stroke's outer
        // edge lies at 0 and 10 again.
        double in = (pen.Width - 1) / 2;
        box.l += in;
        box.t += in;
        box.r -= in;
        box.b -= in;
    }
    return box;
}

void EllipsePath(cairo_t* cr, const Box& b) {
    double rx = (b.r - b.l) / 2, ry = (b.b - b.t) / 2;
    cairo_new_path(cr);
    // A nearly flat ellipse is drawn as a rectangle, which also avoids scaling by zero, an error
    // that would stick to the cairo context.
    if (rx <= 0.25 || ry <= 0.25) {
        cairo_rectangle(cr, b.l, b.t, std::max(0.0, b.r - b.l), std::max(0.0, b.b - b.t));
        return;
    }
    cairo_save(cr);
    cairo_translate(cr, (b.l + b.r) / 2, (b.t + b.b) / 2);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    // The matrix is restored before the caller strokes, so the pen isn't stretched along with the
    // unit circle; the path keeps its device coordinates.
    cairo_restore(cr);
}

enum class ArcKind { Arc, Chord, Pie };

// t1 and t2 are angles on the unit circle before it is stretched to the box. With y pointing down,
// decreasing angles run counterclockwise on screen: from 0 to -pi / 2 is the upper right quarter.
void ArcPath(cairo_t* cr, const Box& b, double t1, double t2, ArcKind kind) {
    double cx = (b.l + b.r) / 2, cy = (b.t + b.b) / 2;
    // Radii stay at 0.5 or more so the scale can't become zero. ArcShape clamps the same way, and
    // the two must match for the angles to fit.
    double rx = std::max((b.r - b.l) / 2, 0.5), ry = std::max((b.b - b.t) / 2, 0.5);
    cairo_new_path(cr);
    if (kind == ArcKind::Pie) cairo_move_to(cr, cx, cy);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    if (kind == ArcKind::Pie) cairo_line_to(cr, std::cos(t1), std::sin(t1));
    cairo_arc_negative(cr, 0, 0, 1, t1, t2);
    cairo_restore(cr);
    if (kind != ArcKind::Arc) cairo_close_path(cr);
}

// Coordinates can come from page files, so the extents are taken in 64 bits.
bool EmptyBox(const RECT& d) {
    return int64_t(d.right) - d.left < 1 || int64_t(d.bottom) - d.top < 1;
}

template <typename... Args>
void LogShape(DeviceContext* dc, const char* name, Args... args) {
    if (!dc->LogOn) return;
    GdiLogEntry e;
    e.Name = name;
    LogArgs(e, {static_cast<int64_t>(args)...});
    e.State = dc->ShapeState();
    dc->Record(std::move(e));
}

void LogPoints(DeviceContext* dc, const char* name, const POINT* points, int count) {
    if (!dc->LogOn) return;
    GdiLogEntry e;
    e.Name = name;
    for (int i = 0; i < count; ++i) {
        e.Args.push_back(points[i].x);
        e.Args.push_back(points[i].y);
    }
    std::string line = std::string(name) + "(";
    for (size_t i = 0; i < e.Args.size(); ++i) line += (i ? "," : "") + std::to_string(e.Args[i]);
    e.Line = line + ")";
    e.State = dc->ShapeState();
    dc->Record(std::move(e));
}

void LogBrushRect(DeviceContext* dc, const char* name, const RECT& rect, HBRUSH brush) {
    if (!dc->LogOn) return;
    GdiLogEntry e;
    e.Name = name;
    LogArgs(e, {rect.left, rect.top, rect.right, rect.bottom});
    e.State = dc->FillState(brush);
    dc->Record(std::move(e));
}

std::vector<P> PixelCentres(DeviceContext* dc, const POINT* points, int count) {
    std::vector<P> pts;
    pts.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        POINT d = dc->ToDevice(points[i].x, points[i].y);
        pts.push_back(P{d.x + 0.5, d.y + 0.5});
    }
    return pts;
}

// The start every shape drawn in a box shares: the DC, the logged call, the
// drawing scope and the box in device pixels. An empty box draws nothing.
template <typename Body, typename... LogArgs>
BOOL DrawBoxShape(HDC h, const char* name, const RECT& box, Body body, LogArgs... logArgs) {
    DeviceContext* dc = FindDC(h);
    if (!dc) return FALSE;
    LogShape(dc, name, logArgs...);
    DrawScope scope(dc);
    cairo_t* cr = scope.Cr();
    if (!cr) return FALSE;
    RECT d = dc->ToDevice(box);
    if (EmptyBox(d)) return TRUE;
    body(dc, cr, d, CurrentPen(dc));
    return TRUE;
}

// GDI's rule: without a pen a filled shape stops one pixel short on the right and bottom.
Box FilledShapeBox(const RECT& d, const Pen& pen) {
    // From 0 to 10 the box without a pen ends at 9, so pixels 0 to 8 are filled. It follows pixel
    // edges, not centres, as no stroke straddles it.
    return pen.None ? Box{double(d.left), double(d.top), d.right - 1.0, d.bottom - 1.0} : ShapeBox(d, pen);
}

BOOL ArcShape(HDC h, const char* name, ArcKind kind, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    auto draw = [&](DeviceContext* dc, cairo_t* cr, const RECT& d, const Pen& pen) {
        Box box = ShapeBox(d, pen);
        double cx = (box.l + box.r) / 2, cy = (box.t + box.b) / 2;
        double rx = std::max((box.r - box.l) / 2, 0.5), ry = std::max((box.b - box.t) / 2, 0.5);
        POINT s = dc->ToDevice(x1, y1), e = dc->ToDevice(x2, y2);
        // Dividing by the radii undoes the stretch of the ellipse. In a box of 21 by 11 with a
        // one-pixel pen the radii are 10 and 5, so a start point at the top right pixel (20, 0)
        // has offsets 10 and -5 and gives -45 degrees, not about -27.
        double t1 = std::atan2((s.y + 0.5 - cy) / ry, (s.x + 0.5 - cx) / rx);
        double t2 = std::atan2((e.y + 0.5 - cy) / ry, (e.x + 0.5 - cx) / rx);
        // Equal angles mean the whole ellipse; passed on as they are, they would give an empty
        // sweep.
        if (t2 == t1) t2 = t1 - 2 * M_PI;
        auto path = [&](cairo_t* c) { ArcPath(c, box, t1, t2, kind); };
        if (kind != ArcKind::Arc) FillWithBrush(dc, cr, CAIRO_FILL_RULE_WINDING, path);
        StrokeWithPen(dc, cr, pen, path);
    };
    return DrawBoxShape(h, name, RECT{l, t, r, b}, draw, l, t, r, b, x1, y1, x2, y2);
}

}  // namespace

BOOL LineTo(HDC h, int x, int y) {
    DeviceContext* dc = FindDC(h);
    if (!dc) return FALSE;
    LogShape(dc, "LineTo", x, y);
    POINT from = dc->A.Cp;
    // The current position moves even if no cairo context is available below; the old one is kept
    // in from as the start of the line.
    dc->A.Cp = POINT{x, y};
    DrawScope scope(dc);
    cairo_t* cr = scope.Cr();
    if (!cr) return FALSE;
    Pen pen = CurrentPen(dc);
    POINT a = dc->ToDevice(from.x, from.y), b = dc->ToDevice(x, y);
    std::vector<P> pts{{a.x + 0.5, a.y + 0.5}, {b.x + 0.5, b.y + 0.5}};
    StrokeWithPen(dc, cr, pen, [&](cairo_t* c) { OpenPath(c, pts, pen.Width); });
    return TRUE;
}

BOOL Polyline(HDC h, const POINT* points, int count) {
    DeviceContext* dc = FindDC(h);
    if (!dc || !points || count < 2) return FALSE;
    LogPoints(dc, "Polyline", points, count);
    DrawScope scope(dc);
    cairo_t* cr = scope.Cr();
    if (!cr) return FALSE;
    Pen pen = CurrentPen(dc);
    std::vector<P> pts = PixelCentres(dc, points, count);
    StrokeWithPen(dc, cr, pen, [&](cairo_t* c) { OpenPath(c, pts, pen.Width); });
    return TRUE;
}

BOOL Polygon(HDC h, const POINT* points, int count) {
    DeviceContext* dc = FindDC(h);
    if (!dc || !points || count < 2) return FALSE;
    LogPoints(dc, "Polygon", points, count);
    DrawScope scope(dc);
    cairo_t* cr = scope.Cr();
    if (!cr) return FALSE;
    Pen pen = CurrentPen(dc);
    std::vector<P> pts = PixelCentres(dc, points, count);
    auto path = [&](cairo_t* c) {
        cairo_new_path(c);
        cairo_move_to(c, pts[0].x, pts[0].y);
        for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(c, pts[i].x, pts[i].y);
        cairo_close_path(c);
    };
    // With ALTERNATE a five-pointed star drawn in one stroke keeps a hole in the middle; winding
    // fills it.
    FillWithBrush(dc, cr, dc->A.PolyFillMode == ALTERNATE ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING, path);
    StrokeWithPen(dc, cr, pen, path);
    return TRUE;
}

BOOL Rectangle(HDC h, int left, int top, int right, int bottom) {
    auto draw = [](DeviceContext* dc, cairo_t* cr, const RECT& d, const Pen& pen) {
        if (pen.None) {
            // GDI's rule: without a pen the fill stops one pixel short on the right and bottom.
            FillWithBrush(dc, cr, CAIRO_FILL_RULE_WINDING, [&](cairo_t* c) {
                cairo_new_path(c);
                cairo_rectangle(c, d.left, d.top, d.right - d.left - 1, d.bottom - d.top - 1);
            });
            return;
        }
        Box b = ShapeBox(d, pen);
        auto path = [&](cairo_t* c) {
            cairo_new_path(c);
            cairo_rectangle(c, b.l, b.t, b.r - b.l, b.b - b.t);
        };
        FillWithBrush(dc, cr, CAIRO_FILL_RULE_WINDING, path);
        StrokeWithPen(dc, cr, pen, [&](cairo_t* c) {
            path(c);
            // SetLine has already given wide pens round joins, so this has to come after it,
            // inside the callback, to keep the corners square.
            cairo_set_line_join(c, CAIRO_LINE_JOIN_MITER);
        });
    };
    return DrawBoxShape(h, "Rectangle", RECT{left, top, right, bottom}, draw, left, top, right, bottom);
}

BOOL RoundRect(HDC h, int left, int top, int right, int bottom, int width, int height) {
    auto draw = [&](DeviceContext* dc, cairo_t* cr, const RECT& d, const Pen& pen) {
        Box b = FilledShapeBox(d, pen);
        // width and height are full ellipse axes, hence the halving. A radius stops at half the
        // box: a width of 20 asks for 10, but in a box 14 wide it becomes 7.
        double rx = std::min(std::fabs(width * dc->ScaleX) / 2, (b.r - b.l) / 2);
        double ry = std::min(std::fabs(height * dc->ScaleY) / 2, (b.b - b.t) / 2);
        auto path = [&](cairo_t* c) {
            cairo_new_path(c);
            if (rx < 0.5 || ry < 0.5) {
                cairo_rectangle(c, b.l, b.t, b.r - b.l, b.b - b.t);
                return;
            }
            auto corner = [&](double cx, double cy, double a1, double a2) {
                cairo_save(c);
                cairo_translate(c, cx, cy);
                cairo_scale(c, rx, ry);
                cairo_arc(c, 0, 0, 1, a1, a2);
                cairo_restore(c);
            };
            // Corners run clockwise from the top right. cairo_arc joins its start to the current
            // point with a straight line, which makes the sides.
            corner(b.r - rx, b.t + ry, -M_PI / 2, 0);
            corner(b.r - rx, b.b - ry, 0, M_PI / 2);
            corner(b.l + rx, b.b - ry, M_PI / 2, M_PI);
            corner(b.l + rx, b.t + ry, M_PI, 3 * M_PI / 2);
            cairo_close_path(c);
        };
        FillWithBrush(dc, cr, CAIRO_FILL_RULE_WINDING, path);
        StrokeWithPen(dc, cr, pen, path);
    };
    return DrawBoxShape(h, "RoundRect", RECT{left, top, right, bottom}, draw, left, top, right, bottom, width,
                        height);
}

BOOL Ellipse(HDC h, int left, int top, int right, int bottom) {
    auto draw = [](DeviceContext* dc, cairo_t* cr, const RECT& d, const Pen& pen) {
        Box b = FilledShapeBox(d, pen);
        auto path = [&](cairo_t* c) { EllipsePath(c, b); };
        FillWithBrush(dc, cr, CAIRO_FILL_RULE_WINDING, path);
        StrokeWithPen(dc, cr, pen, path);
    };
    return DrawBoxShape(h, "Ellipse", RECT{left, top, right, bottom}, draw, left, top, right, bottom);
}

// Arc, Chord and Pie differ only in the name and kind they pass. The points (x1, y1) and (x2, y2)
// just give directions from the centre and needn't lie on the ellipse.
BOOL Arc(HDC h, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return ArcShape(h, "Arc", ArcKind::Arc, l, t, r, b, x1, y1, x2, y2);
}
BOOL Chord(HDC h, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return ArcShape(h, "Chord", ArcKind::Chord, l, t, r, b, x1, y1, x2, y2);
}
BOOL Pie(HDC h, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return ArcShape(h, "Pie", ArcKind::Pie, l, t, r, b, x1, y1, x2, y2);
}

// Uses the brush passed in, not the selected one, and paints it whatever Rop2 is. The right and
// bottom edges are exclusive, with no further pixel held back as in Rectangle without a pen.
int FillRect(HDC h, const RECT* rect, HBRUSH brush) {
    DeviceContext* dc = FindDC(h);
    BrushObject* b = FindBrush(brush);
    if (!dc || !rect || !b) return FALSE;
    LogBrushRect(dc, "FillRect", *rect, brush);
    DrawScope scope(dc);
    cairo_t* cr = scope.Cr();
    if (!cr) return FALSE;
    RECT d = dc->ToDevice(*rect);
    if (d.right <= d.left || d.bottom <= d.top) return TRUE;
    if (!SetBrushSource(dc, cr, b)) return TRUE;
    cairo_rectangle(cr, d.left, d.top, d.right - d.left, d.bottom - d.top);  // every call leaves the path empty
    cairo_fill(cr);
    return TRUE;
}

int FrameRect(HDC h, const RECT* rect, HBRUSH brush) {
    DeviceContext* dc = FindDC(h);
    BrushObject* b = FindBrush(brush);
    if (!dc || !rect || !b) return FALSE;
    LogBrushRect(dc, "FrameRect", *rect, brush);
    DrawScope scope(dc);
    cairo_t* cr = scope.Cr();
    if (!cr) return FALSE;
    RECT d = dc->ToDevice(*rect);
    if (d.right <= d.left || d.bottom <= d.top) return TRUE;
    if (!SetBrushSource(dc, cr, b)) return TRUE;
    // One logical unit wide; under a steep mapping that is more than an int holds.
    double w = std::max(1.0, std::round(std::fabs(dc->ScaleX)));
    double hh = std::max(1.0, std::round(std::fabs(dc->ScaleY)));
    cairo_new_path(cr);
    cairo_rectangle(cr, d.left, d.top, d.right - d.left, d.bottom - d.top);
    // Even-odd filling leaves out the inner box: 10 by 10 with a one-pixel frame has an inner 8 by
    // 8. A box too small for an inner one, say 2 by 10, is filled whole.
    if (d.right - d.left > 2 * w && d.bottom - d.top > 2 * hh)
        cairo_rectangle(cr, d.left + w, d.top + hh, d.right - d.left - 2 * w, d.bottom - d.top - 2 * hh);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    return TRUE;
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF color) {
    DeviceContext* dc = FindDC(h);
    if (!dc) return CLR_INVALID;
    if (dc->LogOn) {
        GdiLogEntry e;
        e.Name = "SetPixel";
        e.Args = {x, y, color};
        e.Line = "SetPixel(" + std::to_string(x) + "," + std::to_string(y) + "," + LogColor(color) + ")";
        dc->Record(std::move(e));
    }
    if (!dc->Raster()) return CLR_INVALID;
    DrawScope scope(dc);
    if (!scope.Cr() || !dc->Surface) return CLR_INVALID;
    POINT d = dc->ToDevice(x, y);
    int w = cairo_image_surface_get_width(dc->Surface), hgt = cairo_image_surface_get_height(dc->Surface);
    if (d.x < 0 || d.y < 0 || d.x >= w || d.y >= hgt) return CLR_INVALID;
    // Writing straight into memory bypasses cairo's clip, so the clip region is tested by hand.
    if (dc->A.Clipped && !dc->A.Clip.Contains(d.x, d.y)) return CLR_INVALID;
    cairo_surface_flush(dc->Surface);
    unsigned char* data = cairo_image_surface_get_data(dc->Surface);
    int stride = cairo_image_surface_get_stride(dc->Surface);
    reinterpret_cast<uint32_t*>(data + d.y * stride)[d.x] = 0xFF000000u | ToPixel(color);
    cairo_surface_mark_dirty_rectangle(dc->Surface, d.x, d.y, 1, 1);
    return color & 0xFFFFFF;
}

// Reads a pixel whether or not it lies inside the clip, and isn't logged. CLR_INVALID means there
// is no raster surface to read or the point is outside it.
COLORREF GetPixel(HDC h, int x, int y) {
    DeviceContext* dc = FindDC(h);
    if (!dc || !dc->Raster()) return CLR_INVALID;
    DrawScope scope(dc);
    if (!scope.Cr() || !dc->Surface) return CLR_INVALID;
    POINT d = dc->ToDevice(x, y);
    int w = cairo_image_surface_get_width(dc->Surface), hgt = cairo_image_surface_get_height(dc->Surface);
    if (d.x < 0 || d.y < 0 || d.x >= w || d.y >= hgt) return CLR_INVALID;
    cairo_surface_flush(dc->Surface);
    const unsigned char* data = cairo_image_surface_get_data(dc->Surface);
    int stride = cairo_image_surface_get_stride(dc->Surface);
    return FromPixel(reinterpret_cast<const uint32_t*>(data + d.y * stride)[d.x]);
}
