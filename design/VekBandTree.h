// The band manager's band list seen as a tree: each band's depth, family,
// kind colour, connector lines and data-source column, and the two ways the
// developer reorders bands from the list (moving a band among its siblings,
// dropping a band onto another to make it its main band).
#pragma once

#include <vector>

#include "platform/graphics/Colors.h"
#include "platform/graphics/Geometry.h"
#include "platform/rtl/Strings.h"

class TCanvas;
class TDataSource;
class TVekBand;
class TVekGroup;
class TVekPage;

// Framework colour values (blue in the high byte) of the band kinds.
inline constexpr TColor kVekGroupBandColor = 0x008000;
inline constexpr TColor kVekMainBandColor = 0xFF0000;
inline constexpr TColor kVekSubDataBandColor = 0x000080;
inline constexpr TColor kVekDataHFBandColor = 0x008000;
inline constexpr TColor kVekSubBandColor = 0x000000;
inline constexpr TColor kVekMismatchColor = 0x0000FF;

inline constexpr int kVekBandIndent = 10;

// One straight line of a connector, in the list's client coordinates.
struct TVekBandLine {
    int X1, Y1, X2, Y2;
    bool operator==(const TVekBandLine&) const = default;
};

// The second column of a row: the data source of a sub-data band or of the
// detail band, or where an overlay prints.
struct TVekBandColumn {
    String Text;
    // The data source's guide updates on another level than the band.
    bool Mismatch = false;
};

// What painting one row found out, for the window around the list.
struct TVekBandPainted {
    // Left of the second column; -1 when the row has no text there.
    int ColumnLeft = -1;
    bool Mismatch = false;
};

class TVekBandTree {
public:
    // Items: the bands in the order the list shows them.
    TVekBandTree(TVekPage* Page, std::vector<TVekBand*> Items);

    TVekPage* Page() const { return FPage; }
    const std::vector<TVekBand*>& Items() const { return FItems; }
    // -1 for a band the list does not show.
    int IndexOf(const TVekBand* Band) const;

    // The band b is attached to (sub, sub-data, data head and foot bands);
    // null for every other band.
    static TVekBand* MainOf(const TVekBand* b);
    // The last group of the page that has b as its header or footer.
    TVekGroup* GroupOf(const TVekBand* b) const;
    bool IsGroupHeader(const TVekBand* b) const;
    bool IsGroupFooter(const TVekBand* b) const;
    bool IsFirstInFamily(const TVekBand* b) const;
    bool IsLastInFamily(const TVekBand* b) const;
    int Depth(const TVekBand* b) const;
    TColor KindColor(const TVekBand* b) const;

    // The connector of the row at Index drawn into Rect: the stub to the
    // band's name, the band's own vertical line and the lines of the
    // families that pass by the row.
    std::vector<TVekBandLine> Connectors(int Index, const TRect& Rect) const;
    TVekBandColumn Column(const TVekBand* b) const;

    // Paints the row at Index as the band list shows it: background, the
    // connector, the band's name indented by its depth, the second column.
    TVekBandPainted Paint(TCanvas* Canvas, int Index, const TRect& Rect, bool Selected) const;

private:
    // Where the chain of continuation lines goes after c.
    TVekBand* NextInChain(const TVekBand* c) const;
    bool ContinuationDue(const TVekBand* b, const TVekBand* c, int i) const;

    TVekPage* FPage;
    std::vector<TVekBand*> FItems;
};

// The first data-source guide of the page for DataSource updates on the
// band's own level. False without guides or when no guide has that source.
bool VekIsSameLevel(TVekPage* Page, TDataSource* DataSource, TVekBand* Band);

// Band may be dropped onto Target to become one of its attached bands.
bool VekValidMove(TVekPage* Page, TVekBand* Band, TVekBand* Target);

// Moves a sub band, sub-data band or overlay one place up or down among its
// siblings in Items, passing over to the other side of its main band (or to
// the other set of overlays) at the end. The orders are set without
// re-ordering; the caller orders the page. False for a band of another kind.
bool VekMoveBand(TVekBand* Band, bool Down, const std::vector<TVekBand*>& Items);

// Makes Target the main band of Band, first in its new family; a sub band
// takes Target's update level.
void VekAttachBand(TVekBand* Band, TVekBand* Target);
