// Face matching through fontconfig, faces and advances through FreeType, and
// the cache of realised fonts, for both metric engines.
#include "platform/gdi/FontCache.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiFontEngine.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Strings.h"

namespace gdi {

// One opened font file with its vertical and horizontal measures in font design units. WinDescent
// and UnderlinePos count downwards from the baseline and StrikePos upwards, so all three are
// normally positive. Manager::Files owns these and drops none, which lets Requests and
// FontInstance::Source hold plain pointers.
struct Face {
    FT_Face Ft = nullptr;
    cairo_font_face_t* Cairo = nullptr;
    int UnitsPerEm = 2048;
    int WinAscent = 0;
    int WinDescent = 0;
    int LineHeight = 0;  // hhea ascender - descender + line gap
    int AvgWidth = 0;
    int MaxWidth = 0;
    int UnderlinePos = 0;
    int UnderlineThickness = 0;
    int StrikePos = 0;
    int StrikeSize = 0;
    bool FixedPitch = false;
    BYTE Family = FF_SWISS;
    std::u16string Name;
};

namespace {

bool gFixed = false;
// Starts at 1 while DeviceContext::RealizedGen starts at 0, so the two differ until a font has
// been realised.
unsigned gGeneration = 1;

// Three caches in a chain: a family name with style leads to a Face, a Face is shared by every
// size made from it, and Instances holds the sized fonts. Only Instances is ever emptied.
struct Manager {
    FT_Library Library = nullptr;
    FcConfig* Config = nullptr;
    std::unordered_map<std::string, std::unique_ptr<Face>> Files;  // file|index|synthesis
    std::unordered_map<std::string, Face*> Requests;              // name|bold|italic
    std::unordered_map<std::string, std::shared_ptr<FontInstance>> Instances;
    cairo_font_options_t* Options = nullptr;
};

Manager& TheManager() {
    // Never destroyed: fonts stay usable while other layers shut down.
    static Manager* m = [] {
        auto* mgr = new Manager;
        FT_Init_FreeType(&mgr->Library);
        // The process-wide configuration, the one Cairo uses as well.
        mgr->Config = FcInit() ? FcConfigGetCurrent() : nullptr;
        mgr->Options = cairo_font_options_create();
        cairo_font_options_set_antialias(mgr->Options, CAIRO_ANTIALIAS_GRAY);
        // Unhinted metrics keep Cairo's advances fractional, in step with the Natural advance that
        // FontInstance::Load computes from unscaled units.
        cairo_font_options_set_hint_metrics(mgr->Options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(mgr->Options, CAIRO_HINT_STYLE_SLIGHT);
        return mgr;
    }();
    return *m;
}

// Compares the whole name without regard to case, so "ARIAL" is replaced but "Arial Narrow" is
// not. A name outside the table goes to fontconfig with its original spelling.
std::string SubstituteName(const std::u16string& face) {
    std::string lower = StringToUtf8(LowerCase(face));
    static const struct {
        const char* From;
        const char* To;
    } table[] = {
        {"", "Liberation Sans"},
        {"arial", "Liberation Sans"},
        {"helvetica", "Liberation Sans"},
        {"ms sans serif", "Liberation Sans"},
        {"microsoft sans serif", "Liberation Sans"},
        {"ms shell dlg", "Liberation Sans"},
        {"ms shell dlg 2", "Liberation Sans"},
        {"tahoma", "Liberation Sans"},
        {"verdana", "Liberation Sans"},
        {"system", "Liberation Sans"},
        {"times new roman", "Liberation Serif"},
        {"times", "Liberation Serif"},
        {"ms serif", "Liberation Serif"},
        {"courier new", "Liberation Mono"},
        {"courier", "Liberation Mono"},
    };
    for (const auto& row : table)
        if (lower == row.From) return row.To;
    return StringToUtf8(face);
}

// Returns the cached Face or reads the file and fills in every measure, replacing missing or
// useless values by fractions of the em. A file that FreeType cannot open gives null and leaves no
// entry in Files.
Face* OpenFace(Manager& m, const std::string& file, int index, bool synthBold, bool synthItalic) {
    // Synthesis is part of the key because it is set on the Cairo face itself: a plain and an
    // emboldened use of one file need separate faces.
    std::string key = file + "|" + std::to_string(index) + "|" + (synthBold ? "b" : "") + (synthItalic ? "i" : "");
    auto found = m.Files.find(key);
    if (found != m.Files.end()) return found->second.get();
    FT_Face ft = nullptr;
    if (FT_New_Face(m.Library, file.c_str(), index, &ft) != 0 || !ft) return nullptr;
    auto face = std::make_unique<Face>();
    face->Ft = ft;
    face->UnitsPerEm = ft->units_per_EM > 0 ? ft->units_per_EM : 2048;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA));
    // FreeType reports version 0xFFFF for an absent OS/2 table. The fallback takes the general
    // ascender and descender, negating the latter because FreeType gives it as negative below the
    // baseline. AvgWidth and the strikeout values then stay 0 until the defaults further down.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        face->WinAscent = os2->usWinAscent;
        face->WinDescent = os2->usWinDescent;
        face->AvgWidth = os2->xAvgCharWidth;
        face->StrikePos = os2->yStrikeoutPosition;
        face->StrikeSize = os2->yStrikeoutSize;
    } else {
        face->WinAscent = ft->ascender;
        face->WinDescent = -ft->descender;
    }
    // RealizeFont divides by this sum, so it must be positive. With 2048 units per em the
    // substitutes are 1843 and 409.
    if (face->WinAscent + face->WinDescent <= 0) {
        face->WinAscent = face->UnitsPerEm * 9 / 10;
        face->WinDescent = face->UnitsPerEm / 5;
    }
    // The hhea descender is negative, so subtracting it adds to the height: 1854 - (-434) + 67
    // gives 2355.
    face->LineHeight = hhea ? hhea->Ascender - hhea->Descender + hhea->Line_Gap : ft->height;
    face->MaxWidth = static_cast<int>(ft->bbox.xMax - ft->bbox.xMin);
    if (face->AvgWidth <= 0) face->AvgWidth = face->UnitsPerEm / 2;
    if (face->StrikePos <= 0) face->StrikePos = face->UnitsPerEm / 4;
    if (face->StrikeSize <= 0) face->StrikeSize = face->UnitsPerEm / 20;
    // FreeType counts upwards, so a line below the baseline has a negative position and becomes
    // positive here. A position on or above the baseline fails the test below and becomes a tenth
    // of the em.
    face->UnderlinePos = -ft->underline_position;
    face->UnderlineThickness = ft->underline_thickness;
    if (face->UnderlinePos <= 0) face->UnderlinePos = face->UnitsPerEm / 10;
    if (face->UnderlineThickness <= 0) face->UnderlineThickness = face->UnitsPerEm / 20;
    face->FixedPitch = FT_IS_FIXED_WIDTH(ft);
    face->Name = Utf8ToString(ft->family_name ? ft->family_name : "");
    std::string lower = StringToUtf8(LowerCase(face->Name));
    // Without fixed pitch the family comes from the name alone: "Liberation Serif" gives FF_ROMAN,
    // while a name containing "sans", or lacking "serif", gives FF_SWISS.
    face->Family = face->FixedPitch ? FF_MODERN
                   : (lower.find("serif") != std::string::npos && lower.find("sans") == std::string::npos)
                       ? FF_ROMAN
                       : FF_SWISS;
    // Cairo does not take ownership of the FT_Face, which must outlive this font face. It does,
    // since entries in Files are never removed.
    face->Cairo = cairo_ft_font_face_create_for_ft_face(ft, 0);
    unsigned synth = (synthBold ? unsigned{CAIRO_FT_SYNTHESIZE_BOLD} : 0u) |
                     (synthItalic ? unsigned{CAIRO_FT_SYNTHESIZE_OBLIQUE} : 0u);
    if (synth) cairo_ft_font_face_set_synthesize(face->Cairo, synth);
    // Taken before the move empties the unique_ptr. The Face stays at this address even when the
    // map rehashes.
    Face* raw = face.get();
    m.Files.emplace(std::move(key), std::move(face));
    return raw;
}

// Asks fontconfig for the nearest scalable font and remembers the answer. The key uses the
// substituted family, so Arial and Tahoma in the same style share one entry.
Face* MatchFace(Manager& m, const std::u16string& requested, bool bold, bool italic) {
    std::string family = SubstituteName(requested);
    std::string key = family + (bold ? "|b" : "|") + (italic ? "i" : "");
    auto found = m.Requests.find(key);
    if (found != m.Requests.end()) return found->second;
    Face* result = nullptr;
    if (m.Config) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        // FcFontMatch expects both substitutions to have been applied to the pattern first: the
        // configured rules, then the defaults for whatever is still unset.
        FcConfigSubstitute(m.Config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult res = FcResultNoMatch;
        FcPattern* match = FcFontMatch(m.Config, pattern, &res);
        if (match) {
            FcChar8* file = nullptr;
            int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
                FcPatternGetInteger(match, FC_SLANT, 0, &slant);
                // Bold or slant is synthesised only where the match lacks it: a bold request
                // answered by a regular weight is emboldened, and an oblique match counts as
                // italic enough. The file string belongs to the match, so this call must come
                // before the match is destroyed.
                result = OpenFace(m, reinterpret_cast<const char*>(file), index, bold && weight < FC_WEIGHT_DEMIBOLD,
                                  italic && slant == FC_SLANT_ROMAN);
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    // Null is stored as well, so a family that failed to match or open is not looked up again.
    m.Requests.emplace(std::move(key), result);
    return result;
}

// Design units to whole pixels, rounded to nearest: 1854 units at 16 pixels per em of 2048 is
// 14.48, giving 14.
int Scale(double units, double ppem, double upem) { return static_cast<int>(std::lround(units * ppem / upem)); }

}  // namespace

bool FixedMetrics() { return gFixed; }
unsigned FontGeneration() { return gGeneration; }

// Releases only the scaled font. Source belongs to the manager.
FontInstance::~FontInstance() {
    if (Scaled) cairo_scaled_font_destroy(Scaled);
}

// Fills one cache entry. Under fixed metrics each character gets the same advance, yet the real
// glyph index is still looked up when there is a face. A character the font lacks gets glyph 0.
void FontInstance::Load(uint32_t codePoint, Entry& e) {
    e.Glyph = Source ? FT_Get_Char_Index(Source->Ft, codePoint) : 0;
    if (Fixed || !Source) {
        e.Advance = FixedAdvance;
        e.Natural = FixedAdvance;
        return;
    }
    FT_Fixed units = 0;
    // FT_LOAD_NO_SCALE yields design units, independent of any size set on the shared FT_Face. For
    // example, 1139 units at Em 16, Stretch 1 and 2048 units per em give Natural 8.898 and Advance
    // 9. A failed query counts as zero width.
    if (FT_Get_Advance(Source->Ft, static_cast<FT_UInt>(e.Glyph), FT_LOAD_NO_SCALE, &units) != 0) units = 0;
    // The scaled font draws at Em * Stretch by Em, so this is its own advance.
    e.Natural = static_cast<double>(units) * Em * Stretch / Source->UnitsPerEm;
    e.Advance = static_cast<int>(std::lround(e.Natural));
}

FontInstance::Entry& FontInstance::Find(uint32_t codePoint) {
    Entry& e = codePoint < FLatin.size() ? FLatin[codePoint] : FOther[codePoint];
    // A negative advance marks an entry not loaded yet, so each character is computed once per
    // instance. Load must therefore never store a negative advance.
    if (e.Advance < 0) Load(codePoint, e);
    return e;
}

void FontInstance::Glyph(uint32_t codePoint, unsigned long& glyph, int& advance) {
    const Entry& e = Find(codePoint);
    glyph = e.Glyph;
    advance = e.Advance;
}

// Also hands out the unrounded advance, for callers that need the gap between the whole-pixel step
// and the glyph's own width.
void FontInstance::Glyph(uint32_t codePoint, unsigned long& glyph, int& advance, double& natural) {
    const Entry& e = Find(codePoint);
    glyph = e.Glyph;
    advance = e.Advance;
    natural = e.Natural;
}

// Turns a logical font and the DC's scales into a sized, rotated font with its text metrics, all
// in device pixels. Equal requests share one instance, so callers must not alter what they get.
std::shared_ptr<FontInstance> RealizeFont(const LOGFONTW& log, double xScale, double yScale) {
    Manager& m = TheManager();
    // The search stops at LF_FACESIZE, so a name that fills the array without a terminator is
    // still read within bounds.
    std::u16string name(log.lfFaceName, std::find(log.lfFaceName, log.lfFaceName + LF_FACESIZE, u'\0'));
    bool bold = log.lfWeight >= FW_SEMIBOLD;
    bool italic = log.lfItalic != 0;
    // Font records come from page files too: sizes are held to the device
    // coordinate range before anything negates or multiplies them.
    int deviceHeight = DeviceContext::ClampDevice(log.lfHeight * yScale);
    // Zero means no width was asked for, which also happens when a small width rounds to zero.
    int deviceWidth = DeviceContext::ClampDevice(std::fabs(log.lfWidth * xScale));
    double aspect = yScale > 0 ? xScale / yScale : 1.0;

    std::string key = StringToUtf8(name);
    // Every input that shapes the result must appear here, or different fonts would share an
    // instance. The aspect is kept to four decimals, so 1.25 becomes 12500. The F flag lets fixed
    // and real metrics sit side by side in the cache.
    key += '|' + std::to_string(deviceHeight) + '|' + std::to_string(deviceWidth) + '|' +
           std::to_string(std::lround(aspect * 10000)) + '|' + std::to_string(log.lfEscapement) + '|' +
           std::to_string(log.lfWeight) + (italic ? "i" : "-") + (log.lfUnderline ? "u" : "-") +
           (log.lfStrikeOut ? "s" : "-") + (gFixed ? "F" : "-") + std::to_string(log.lfPitchAndFamily) + '|' +
           std::to_string(log.lfCharSet);
    auto found = m.Instances.find(key);
    if (found != m.Instances.end()) return found->second;

    auto f = std::make_shared<FontInstance>();
    f->Source = MatchFace(m, name, bold, italic);
    // With no usable face the font still gets metrics, from the fixed rules, but nothing to draw
    // with.
    f->Fixed = gFixed || !f->Source;
    Face* face = f->Source;
    TEXTMETRICW& tm = f->Metrics;
    constexpr int kMaxEm = 20000;
    if (f->Fixed) {
        int em, cell;
        // As in GDI, a negative height is the em and a positive one the whole cell. The fixed
        // ratio is 4 to 5 both ways: -12 gives em 12 and cell 15, and 15 gives the same pair.
        if (deviceHeight < 0) {
            em = std::min(-deviceHeight, kMaxEm);
            cell = em + MulDiv(em, 1, 4);
        } else if (deviceHeight > 0) {
            cell = std::min(deviceHeight, kMaxEm);
            em = MulDiv(cell, 4, 5);
        } else {
            em = 12;
            cell = 15;
        }
        f->Em = std::max(em, 1);
        f->FixedAdvance = deviceWidth ? deviceWidth : std::max(1, MulDiv(em, 1, 2));
        // An explicit width was already multiplied by xScale, so only the default half-em advance
        // still needs the aspect.
        if (!deviceWidth && std::fabs(aspect - 1.0) > 1e-9)
            f->FixedAdvance = std::max(1, static_cast<int>(std::lround(f->FixedAdvance * aspect)));
        tm.tmHeight = cell;
        tm.tmDescent = MulDiv(cell, 1, 5);
        tm.tmAscent = cell - tm.tmDescent;
        tm.tmInternalLeading = cell - em;
        tm.tmExternalLeading = 0;
        tm.tmAveCharWidth = f->FixedAdvance;
        tm.tmMaxCharWidth = f->FixedAdvance;
        // TMPF_FIXED_PITCH has the reverse of its name's meaning: the bit is set for variable
        // pitch. The same holds in the other branch.
        tm.tmPitchAndFamily = static_cast<BYTE>((log.lfPitchAndFamily & 0xF0) | TMPF_VECTOR | TMPF_TRUETYPE |
                                                ((log.lfPitchAndFamily & 3) == FIXED_PITCH ? 0 : TMPF_FIXED_PITCH));
        f->Stretch = aspect;
        f->UnderlinePos = std::max(1, MulDiv(f->Em, 1, 10));
        f->UnderlineThickness = std::max(1, MulDiv(f->Em, 1, 16));
        f->StrikePos = MulDiv(f->Em, 3, 10);
    } else {
        double upem = face->UnitsPerEm;
        double cellUnits = face->WinAscent + face->WinDescent;
        int em;
        // A cell height is converted through the face's own proportions: 16 pixels with 2048 units
        // per em and a cell of 2288 units gives an em of 14.
        if (deviceHeight < 0)
            em = -deviceHeight;
        else if (deviceHeight > 0)
            em = static_cast<int>(std::lround(deviceHeight * upem / cellUnits));
        else
            em = 12;
        f->Em = std::clamp(em, 1, kMaxEm);
        double natural = face->AvgWidth * f->Em / upem;
        // A requested width is met by stretching the average character: AvgWidth 1024 of 2048 at
        // Em 16 is 8 pixels, so a width of 12 gives 1.5. Otherwise only the difference between the
        // two axis scales stretches the text.
        f->Stretch = deviceWidth && natural > 0 ? deviceWidth / natural : aspect;
        tm.tmAscent = Scale(face->WinAscent, f->Em, upem);
        tm.tmDescent = Scale(face->WinDescent, f->Em, upem);
        // Summed from the rounded parts, so ascent plus descent equals the height exactly. Scaling
        // the cell in one step could differ by a pixel.
        tm.tmHeight = tm.tmAscent + tm.tmDescent;
        tm.tmInternalLeading = std::max(0, static_cast<int>(tm.tmHeight - f->Em));
        tm.tmExternalLeading = std::max(0, Scale(face->LineHeight, f->Em, upem) - static_cast<int>(tm.tmHeight));
        tm.tmAveCharWidth = Scale(face->AvgWidth * f->Stretch, f->Em, upem);
        tm.tmMaxCharWidth = Scale(face->MaxWidth * f->Stretch, f->Em, upem);
        tm.tmPitchAndFamily =
            static_cast<BYTE>(face->Family | TMPF_VECTOR | TMPF_TRUETYPE | (face->FixedPitch ? 0 : TMPF_FIXED_PITCH));
        f->UnderlinePos = std::max(1, Scale(face->UnderlinePos, f->Em, upem));
        f->UnderlineThickness = std::max(1, Scale(face->UnderlineThickness, f->Em, upem));
        f->StrikePos = Scale(face->StrikePos, f->Em, upem);
    }
    tm.tmWeight = log.lfWeight ? log.lfWeight : FW_NORMAL;
    tm.tmItalic = log.lfItalic ? 1 : 0;
    tm.tmUnderlined = log.lfUnderline ? 1 : 0;
    tm.tmStruckOut = log.lfStrikeOut ? 1 : 0;
    tm.tmCharSet = log.lfCharSet;
    tm.tmFirstChar = 32;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 31;
    tm.tmBreakChar = 32;
    // Escapement is in tenths of a degree, so 900 is a quarter turn.
    f->Angle = log.lfEscapement / 10.0 * M_PI / 180.0;
    f->Cos = std::cos(f->Angle);
    f->Sin = std::sin(f->Angle);
    // Full turns get exact values, since the sine of a computed 2π is not quite zero.
    if (log.lfEscapement % 3600 == 0) {
        f->Cos = 1;
        f->Sin = 0;
    }
    if (face) {
        f->FaceName = face->Name;
        cairo_matrix_t fontMatrix, identity;
        // GDI angles run anticlockwise while Cairo's y axis points down, hence the minus. The
        // scale added afterwards acts on the glyph before the rotation, so stretching follows the
        // baseline even in turned text.
        cairo_matrix_init_rotate(&fontMatrix, -f->Angle);
        double sizeX = f->Fixed ? f->Em * aspect : f->Em * f->Stretch;
        cairo_matrix_scale(&fontMatrix, sizeX, f->Em);
        cairo_matrix_init_identity(&identity);
        f->Scaled = cairo_scaled_font_create(face->Cairo, &fontMatrix, &identity, m.Options);
    }
    // Emptying the map drops only its own references; shared_ptr holders keep their fonts, and the
    // faces stay open.
    if (m.Instances.size() > 512) m.Instances.clear();  // DCs keep what they use
    m.Instances.emplace(std::move(key), f);
    return f;
}

}  // namespace gdi

void GdiUseFixedMetrics(bool on) {
    // The generation moves only on a real change, so repeating the current setting does not make
    // realised fonts look outdated.
    if (gdi::gFixed != on) {
        gdi::gFixed = on;
        ++gdi::gGeneration;
    }
}

bool GdiFixedMetricsInUse() { return gdi::gFixed; }

// The old setting is read before the new one is applied, so nested scopes unwind correctly.
// Switching on and back again raises the generation twice.
GdiFixedMetricsScope::GdiFixedMetricsScope(bool on) : FPrevious(GdiFixedMetricsInUse()) { GdiUseFixedMetrics(on); }
GdiFixedMetricsScope::~GdiFixedMetricsScope() { GdiUseFixedMetrics(FPrevious); }

// The system's fontconfig loses a few bytes while it parses its configuration
// files; leak checking in sanitizer builds is told so here, once for every
// program that uses fonts.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
