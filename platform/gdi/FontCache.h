// Inside the device-context layer: matched faces (fontconfig + FreeType) and
// realised fonts (a logical font at a device size), cached so that a DC pays
// for a font once. Not for use outside platform/gdi.
#pragma once

#include <cairo.h>

#include <array>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/gdi/GdiTypes.h"

namespace gdi {

struct Face;

// A logical font realised at one device size and angle.
struct FontInstance {
    Face* Source = nullptr;
    bool Fixed = false;       // fixed-metric engine
    int Em = 0;               // character height, device pixels
    double Stretch = 1.0;     // horizontal scale from lfWidth
    int FixedAdvance = 0;
    TEXTMETRICW Metrics;      // device units; aspect fields are filled by the DC
    double Angle = 0;         // radians, counter-clockwise
    double Cos = 1, Sin = 0;
    int UnderlinePos = 0;     // below the baseline, device pixels
    int UnderlineThickness = 1;
    int StrikePos = 0;        // above the baseline
    cairo_scaled_font_t* Scaled = nullptr;
    std::u16string FaceName;  // the family really used

    ~FontInstance();
    // Glyph index and device advance of a UTF-16 unit or a code point.
    void Glyph(uint32_t codePoint, unsigned long& glyph, int& advance);
    // The same with the advance the font itself gives, unrounded (the
    // rounded one again for the fixed-metric engine).
    void Glyph(uint32_t codePoint, unsigned long& glyph, int& advance, double& natural);

private:
    struct Entry {
        unsigned long Glyph = 0;
        int Advance = -1;
        double Natural = 0;
    };
    Entry& Find(uint32_t codePoint);
    std::array<Entry, 256> FLatin{};
    std::unordered_map<uint32_t, Entry> FOther;
    void Load(uint32_t codePoint, Entry& e);
};

// The font a DC with this logical font and these device scales uses.
// yScale and xScale are the absolute logical-to-device factors.
std::shared_ptr<FontInstance> RealizeFont(const LOGFONTW& log, double xScale, double yScale);

bool FixedMetrics();
// Changes whenever the engine is switched, so that DCs realise their font again.
unsigned FontGeneration();

}  // namespace gdi
