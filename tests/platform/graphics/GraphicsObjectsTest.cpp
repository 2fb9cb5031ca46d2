/*
 * Checks that fonts, pens and brushes report real changes, turn their attributes into GDI objects
 * and back, and survive being written to form text. The change tests run tables whose rows each
 * get a fresh watched object. The device tests read a created handle back with GetObjectW, or hand
 * a handle in and look at the attributes it sets. Leaks show up as a difference in
 * GdiLiveObjectCount around an inner scope, so whatever a test creates has to be released before
 * that scope ends. The screen metrics are shared between tests, so a test that changes them has to
 * put them back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/classes/ClassDef.h"
#include "platform/classes/Component.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/Pen.h"
#include "platform/graphics/ScreenMetrics.h"

namespace {

// Counts OnChange calls of one object.
template <typename T>
struct Watched {
    T Object;
    int Changes = 0;
    Watched() {
        // The handler captures this, so a Watched has to stay where it was built; a copied handler
        // would still count into the old object.
        Object.OnChange = [this](TObject* sender) {
            EXPECT_EQ(sender, &Object);
            ++Changes;
        };
    }
};

// Expected is the number of notifications from the whole Change call, which may use several
// setters: "style twice" sets fsBold two times and expects 1.
template <typename T>
struct ChangeCase {
    const char* Name;
    std::function<void(T&)> Change;
    int Expected;
};

template <typename T>
void RunChangeCases(const std::vector<ChangeCase<T>>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each row starts from the defaults, and the "same" rows depend on them: clWindowText for
        // a font, clBlack, width 1 and pmCopy for a pen, clWhite and bsSolid for a brush. Changing
        // a default means changing its row.
        Watched<T> w;
        c.Change(w.Object);
        EXPECT_EQ(w.Changes, c.Expected);
    }
}

// Setting the resolution expects 0 because the stored height stays the same; it just alters how
// Size is worked out from it.
TEST(FontTest, OnChangeFiresOnlyOnRealChange) {
    RunChangeCases<TFont>({
        {"same name", [](TFont& f) { f.SetName(f.Name()); }, 0},
        {"other name", [](TFont& f) { f.SetName(u"Arial"); }, 1},
        {"same height", [](TFont& f) { f.SetHeight(f.Height()); }, 0},
        {"same size", [](TFont& f) { f.SetSize(f.Size()); }, 0},
        {"other size", [](TFont& f) { f.SetSize(12); }, 1},
        {"style twice", [](TFont& f) { f.SetStyle({fsBold}); f.SetStyle({fsBold}); }, 1},
        {"colour", [](TFont& f) { f.SetColor(clRed); }, 1},
        {"same colour", [](TFont& f) { f.SetColor(clWindowText); }, 0},
        {"pitch", [](TFont& f) { f.SetPitch(fpFixed); }, 1},
        {"charset", [](TFont& f) { f.SetCharset(ANSI_CHARSET); }, 1},
        {"orientation", [](TFont& f) { f.SetOrientation(450); }, 1},
        {"pixels per inch", [](TFont& f) { f.SetPixelsPerInch(300); }, 0},
        {"assign an equal font", [](TFont& f) { TFont other; f.Assign(&other); }, 0},
        {"assign a font differing in three ways", [](TFont& f) {
             TFont other;
             other.SetName(u"Arial");
             other.SetStyle({fsItalic});
             other.SetColor(clBlue);
             // Name, style and colour all differ here, yet one notification is expected, so Assign
             // can't simply run the setters and let each one notify.
             f.Assign(&other);
             EXPECT_EQ(f.Name(), u"Arial");
             EXPECT_EQ(f.Style(), TFontStyles({fsItalic}));
             EXPECT_EQ(f.Color(), clBlue);
         }, 1},
    });
}

TEST(PenTest, OnChangeFiresOnlyOnRealChange) {
    RunChangeCases<TPen>({
        {"same colour", [](TPen& p) { p.SetColor(clBlack); }, 0},
        {"colour", [](TPen& p) { p.SetColor(clRed); }, 1},
        {"same width", [](TPen& p) { p.SetWidth(1); }, 0},
        {"width", [](TPen& p) { p.SetWidth(3); }, 1},
        {"style", [](TPen& p) { p.SetStyle(psDot); }, 1},
        {"mode", [](TPen& p) { p.SetMode(pmXor); }, 1},
        {"same mode", [](TPen& p) { p.SetMode(pmCopy); }, 0},
        {"assign equal", [](TPen& p) { TPen o; p.Assign(&o); }, 0},
        {"assign other", [](TPen& p) { TPen o; o.SetWidth(2); o.SetMode(pmNot); p.Assign(&o); }, 1},
    });
}

TEST(BrushTest, OnChangeFiresOnlyOnRealChange) {
    RunChangeCases<TBrush>({
        {"same colour", [](TBrush& b) { b.SetColor(clWhite); }, 0},
        {"colour", [](TBrush& b) { b.SetColor(clRed); }, 1},
        {"style", [](TBrush& b) { b.SetStyle(bsCross); }, 1},
        {"same style", [](TBrush& b) { b.SetStyle(bsSolid); }, 0},
        {"assign equal", [](TBrush& b) { TBrush o; b.Assign(&o); }, 0},
    });
}

// Height is the negative of Size * PixelsPerInch / 72, rounded to the nearest pixel: 8 * 96 / 72 =
// 10.67 gives -11, and 10 * 96 / 72 = 13.33 gives -13.
TEST(FontTest, SizeAndHeightFollowPixelsPerInch) {
    TFont font;
    EXPECT_EQ(font.PixelsPerInch(), 96);
    EXPECT_EQ(font.Height(), -11);
    EXPECT_EQ(font.Size(), 8);
    font.SetSize(10);
    EXPECT_EQ(font.Height(), -13);
    font.SetPixelsPerInch(300);
    EXPECT_EQ(font.Height(), -13);  // the height stays; the size is read at the new resolution
    // Going back from the height, 13 * 72 / 300 = 3.12 reads as 3 points.
    EXPECT_EQ(font.Size(), 3);
    font.SetSize(10);
    // 10 * 300 / 72 = 41.67, hence -42.
    EXPECT_EQ(font.Height(), -42);

    TFont screenFont;  // 96 dpi, 8 pt
    font.Assign(&screenFont);
    EXPECT_EQ(font.Size(), 8);  // the point size carries over between resolutions
    // The target keeps its own 300 pixels per inch and works the height out anew: 8 * 300 / 72 =
    // 33.33. Copying the height of -11 would make the text about a third of its size.
    EXPECT_EQ(font.Height(), -33);

    // A new font takes its resolution from these shared metrics, so they go back to 96 below. The
    // checks in between are EXPECTs, not ASSERTs, so a failure can't skip the reset.
    ScreenMetrics().SetPixelsPerInch(120);
    TFont large;
    EXPECT_EQ(large.PixelsPerInch(), 120);
    EXPECT_EQ(large.Height(), -13);
    ScreenMetrics().SetPixelsPerInch(96);
}

TEST(FontTest, DeviceFontFollowsAttributesAndIsReleased) {
    const int before = GdiLiveObjectCount();
    {
        // The font lives in an inner scope so that its destructor has run before the last count is
        // compared.
        TFont font;
        font.SetName(u"Arial");
        font.SetStyle({fsBold, fsItalic, fsUnderline});
        font.SetPitch(fpVariable);
        font.SetOrientation(900);
        HFONT handle = font.Handle();
        ASSERT_NE(handle, nullptr);
        LOGFONTW lf;
        // The fields mean nothing unless the call filled the whole structure, so a failure here
        // ends the test.
        ASSERT_EQ(GetObjectW(handle, sizeof lf, &lf), static_cast<int>(sizeof lf));
        EXPECT_EQ(String(lf.lfFaceName), u"Arial");
        EXPECT_EQ(lf.lfHeight, -11);
        EXPECT_EQ(lf.lfWeight, FW_BOLD);
        EXPECT_EQ(lf.lfItalic, 1);
        EXPECT_EQ(lf.lfUnderline, 1);
        EXPECT_EQ(lf.lfStrikeOut, 0);
        // GDI measures this angle in tenths of a degree, so 900 is a quarter turn.
        EXPECT_EQ(lf.lfEscapement, 900);
        EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
        EXPECT_EQ(lf.lfPitchAndFamily, VARIABLE_PITCH);
        EXPECT_EQ(font.Handle(), handle);  // made once

        font.SetColor(clRed);  // not part of the device font
        EXPECT_EQ(font.Handle(), handle);
        // Changing an attribute of the device font drops the handle at once, and the next Handle()
        // call makes a new one. The live count therefore goes from before + 1 to before and back
        // again.
        font.SetHeight(-20);
        EXPECT_FALSE(font.HandleAllocated());
        EXPECT_EQ(GdiLiveObjectCount(), before);  // the old device font is gone
        font.Handle();
        EXPECT_EQ(GdiLiveObjectCount(), before + 1);
    }
    EXPECT_EQ(GdiLiveObjectCount(), before);
}

TEST(FontTest, SettingHandleAdoptsTheDeviceFont) {
    const int before = GdiLiveObjectCount();
    {
        LOGFONTW lf;
        lf.lfHeight = -20;
        lf.lfWeight = FW_BOLD;
        lf.lfStrikeOut = 1;
        lf.lfCharSet = SYMBOL_CHARSET;
        lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        std::u16string face = u"Courier New";
        std::copy(face.begin(), face.end(), lf.lfFaceName);
        HFONT handle = CreateFontIndirectW(&lf);
        Watched<TFont> w;
        // A LOGFONTW has no colour, so adopting the handle must keep the green set here. That
        // setter has already notified once, which is why the counter is cleared before SetHandle.
        w.Object.SetColor(clGreen);
        w.Changes = 0;
        // From here on the font owns the handle; the test never deletes it, and the count checks
        // below rely on the font doing so.
        w.Object.SetHandle(handle);
        EXPECT_EQ(w.Changes, 1);
        EXPECT_EQ(w.Object.Handle(), handle);
        EXPECT_EQ(w.Object.Name(), u"Courier New");
        EXPECT_EQ(w.Object.Height(), -20);
        EXPECT_EQ(w.Object.Style(), TFontStyles({fsBold, fsStrikeOut}));
        // lfPitchAndFamily also carries FF_MODERN, so the pitch has to be taken from its low bits
        // and not compared as a whole.
        EXPECT_EQ(w.Object.Pitch(), fpFixed);
        EXPECT_EQ(w.Object.Charset(), SYMBOL_CHARSET);
        EXPECT_EQ(w.Object.Color(), clGreen);

        // The stock system font is adopted like any other and survives.
        w.Object.SetHandle(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
        // Taking the stock font releases the one adopted before, and the stock font itself adds
        // nothing to the count.
        EXPECT_EQ(GdiLiveObjectCount(), before);
        // The handle is valid but belongs to a pen, so the kind of object has to be checked before
        // it is adopted.
        EXPECT_THROW(w.Object.SetHandle(reinterpret_cast<HFONT>(GetStockObject(BLACK_PEN))), EInvalidGraphicOperation);
    }
    EXPECT_EQ(GdiLiveObjectCount(), before);
}

TEST(PenTest, DevicePenMapsStylesAndColours) {
    // The array is indexed by the value of TPenStyle, so its order must follow the enumeration
    // from psSolid to psInsideFrame.
    const UINT styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    for (int s = psSolid; s <= psInsideFrame; ++s) {
        TPen pen;
        pen.SetStyle(static_cast<TPenStyle>(s));
        pen.SetColor(clBtnShadow);
        pen.SetWidth(3);
        LOGPEN lp;
        ASSERT_EQ(GetObjectW(pen.Handle(), sizeof lp, &lp), static_cast<int>(sizeof lp));
        EXPECT_EQ(lp.lopnStyle, styles[s]);
        EXPECT_EQ(lp.lopnWidth.x, 3);
        // clBtnShadow is a system colour, and the device pen must receive the RGB value it
        // resolves to, not the index.
        EXPECT_EQ(lp.lopnColor, 0xA0A0A0u);
    }
    TPen pen;
    HPEN handle = pen.Handle();
    pen.SetMode(pmNotXor);  // the mode belongs to the device context, not the pen
    EXPECT_EQ(pen.Handle(), handle);

    const struct {
        TPenMode Mode;
        int Rop2;
    } modes[] = {{pmBlack, R2_BLACK},           {pmWhite, R2_WHITE},           {pmNop, R2_NOP},
                 {pmNot, R2_NOT},               {pmCopy, R2_COPYPEN},          {pmNotCopy, R2_NOTCOPYPEN},
                 {pmMergePenNot, R2_MERGEPENNOT}, {pmMaskPenNot, R2_MASKPENNOT}, {pmMergeNotPen, R2_MERGENOTPEN},
                 {pmMaskNotPen, R2_MASKNOTPEN}, {pmMerge, R2_MERGEPEN},        {pmNotMerge, R2_NOTMERGEPEN},
                 {pmMask, R2_MASKPEN},          {pmNotMask, R2_NOTMASKPEN},    {pmXor, R2_XORPEN},
                 {pmNotXor, R2_NOTXORPEN}};
    for (const auto& m : modes) EXPECT_EQ(PenModeToRop2(m.Mode), m.Rop2) << m.Mode;
}

TEST(PenTest, SettingHandleAdoptsTheDevicePen) {
    TPen pen;
    pen.SetHandle(CreatePen(PS_DASH, 4, RGB(1, 2, 3)));
    // The attributes are read out of the adopted handle. RGB puts red in the lowest byte, so (1,
    // 2, 3) becomes 0x030201.
    EXPECT_EQ(pen.Style(), psDash);
    EXPECT_EQ(pen.Width(), 4);
    EXPECT_EQ(pen.Color(), 0x030201);
}

TEST(BrushTest, DeviceBrushMapsStyles) {
    const struct {
        TBrushStyle Style;
        UINT LbStyle;
        uintptr_t Hatch;
    } cases[] = {
        {bsSolid, BS_SOLID, 0},           {bsClear, BS_NULL, 0},          {bsHorizontal, BS_HATCHED, HS_HORIZONTAL},
        {bsVertical, BS_HATCHED, HS_VERTICAL}, {bsFDiagonal, BS_HATCHED, HS_FDIAGONAL},
        {bsBDiagonal, BS_HATCHED, HS_BDIAGONAL}, {bsCross, BS_HATCHED, HS_CROSS},
        {bsDiagCross, BS_HATCHED, HS_DIAGCROSS},
    };
    for (const auto& c : cases) {
        TBrush brush;
        brush.SetColor(clInfoBk);
        brush.SetStyle(c.Style);
        LOGBRUSH lb;
        ASSERT_EQ(GetObjectW(brush.Handle(), sizeof lb, &lb), static_cast<int>(sizeof lb));
        EXPECT_EQ(lb.lbStyle, c.LbStyle) << c.Style;
        // A hatch index has a meaning for hatched brushes alone, and a null brush has no colour,
        // so each is compared just where it applies.
        if (c.LbStyle == BS_HATCHED) {
            EXPECT_EQ(lb.lbHatch, c.Hatch) << c.Style;
        }
        if (c.LbStyle != BS_NULL) {
            EXPECT_EQ(lb.lbColor, 0xE1FFFFu) << c.Style;
        }

        // The description read back is used to make a second brush, so the mapping is checked in
        // both directions, including the way each hatch leads back to its own style.
        TBrush adopted;
        adopted.SetHandle(CreateBrushIndirect(&lb));
        EXPECT_EQ(adopted.Style(), c.Style);
    }
}

TEST(BrushTest, ColourMakesAClearBrushSolidAndBitmapMakesAPattern) {
    TBrush brush;
    brush.SetStyle(bsClear);
    // A clear brush paints nothing, so giving it a colour also switches it to solid; otherwise the
    // new colour would not show.
    brush.SetColor(clRed);
    EXPECT_EQ(brush.Style(), bsSolid);

    // The bitmap is declared before the brush that uses it, so the brush is destroyed first.
    TBitmap pattern;
    pattern.SetSize(8, 8);
    Watched<TBrush> w;
    w.Object.SetBitmap(&pattern);
    EXPECT_EQ(w.Changes, 1);
    LOGBRUSH lb;
    ASSERT_EQ(GetObjectW(w.Object.Handle(), sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbStyle, BS_PATTERN);
}

// A component holding the three objects as published properties.
class TObjectsHolder : public TComponent {
public:
    KIV_CLASS_INFO
    explicit TObjectsHolder(TComponent* owner) : TComponent(owner) {}
    TFont* Font() const { return FFont.get(); }
    TPen* Pen() const { return FPen.get(); }
    TBrush* Brush() const { return FBrush.get(); }

private:
    // The objects exist as soon as the holder is built. The published properties below have
    // getters alone, so reading a form fills these objects and does not replace them.
    std::unique_ptr<TFont> FFont = std::make_unique<TFont>();
    std::unique_ptr<TPen> FPen = std::make_unique<TPen>();
    std::unique_ptr<TBrush> FBrush = std::make_unique<TBrush>();
};

TClass TObjectsHolder::StaticClass() {
    return DefineClass<TObjectsHolder, TComponent>(u"TObjectsHolder", [](TPropertyBuilder<TObjectsHolder>& p) {
        p.Object(u"Brush", &TObjectsHolder::Brush);
        p.Object(u"Font", &TObjectsHolder::Font);
        p.Object(u"Pen", &TObjectsHolder::Pen);
    });
}

TEST(GraphicsObjectsStreaming, FormFilesCarryTheObjectsByName) {
    // The holder has no owner, so the test has to free it. The checks before Free are EXPECTs,
    // which let the test run on to that call after a failure.
    auto* holder = new TObjectsHolder(nullptr);
    holder->SetName(u"Holder");
    String text = WriteComponentToText(holder);
    // Defaults: brush and pen write nothing; the font writes what it always writes.
    EXPECT_EQ(text, u"object Holder: TObjectsHolder\n"
                    u"  Font.Charset = DEFAULT_CHARSET\n"
                    u"  Font.Color = clWindowText\n"
                    u"  Font.Height = -11\n"
                    u"  Font.Name = 'MS Sans Serif'\n"
                    u"  Font.Style = []\n"
                    u"end\n");

    holder->Font()->SetStyle({fsBold, fsUnderline});
    holder->Font()->SetColor(0x123456);
    holder->Font()->SetPitch(fpFixed);
    holder->Pen()->SetStyle(psInsideFrame);
    holder->Pen()->SetMode(pmNotXor);
    holder->Pen()->SetColor(clBtnFace);
    holder->Brush()->SetStyle(bsDiagCross);
    text = WriteComponentToText(holder);
    // Each line is searched for by itself, so other properties and their order don't matter here,
    // unlike in the exact comparison above.
    for (const char16_t* line : {u"Brush.Style = bsDiagCross", u"Font.Style = [fsBold, fsUnderline]", u"Font.Pitch = fpFixed",
                                 u"Pen.Color = clBtnFace", u"Pen.Mode = pmNotXor", u"Pen.Style = psInsideFrame"})
        EXPECT_NE(text.find(line), String::npos) << StringToUtf8(line) << " in\n" << StringToUtf8(text);

    // The copy starts with default attributes, so the values checked below can only have come from
    // the text.
    auto* copy = new TObjectsHolder(nullptr);
    ReadComponentFromText(text, copy);
    EXPECT_EQ(copy->Font()->Style(), TFontStyles({fsBold, fsUnderline}));
    EXPECT_EQ(copy->Font()->Color(), 0x123456);
    EXPECT_EQ(copy->Font()->Pitch(), fpFixed);
    EXPECT_EQ(copy->Pen()->Style(), psInsideFrame);
    EXPECT_EQ(copy->Pen()->Mode(), pmNotXor);
    EXPECT_EQ(copy->Pen()->Color(), clBtnFace);
    EXPECT_EQ(copy->Brush()->Style(), bsDiagCross);
    copy->Free();
    holder->Free();
}

}  // namespace
