// Image, bar-code and custom labels: finding the current picture, placing it
// stretched or at natural size, measuring and placing a bar code at the
// resolution it is drawn at, and the application's own drawing.
#include "report/VekCtrlPicture.h"

#include <algorithm>
#include <vector>

#include "output/KivBarCode.h"
#include "output/KivImg.h"
#include "output/KivOut.h"
#include "platform/classes/ClassDef.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"
#include "report/VekVar.h"

namespace {

// Shown in place of a variable's name by GetDisplayText while no variable is set.
const char16_t* const kFillInVariable = u"Fill in variable.";
// Image bytes are copied in blocks of this size.
constexpr int64_t kCopyBlock = 1048576;

// Moves the owner's free notification from the variable in Field to Value. Passing null only lets
// go, which is how the destructors use it. Each label's Notification clears the same pointer when
// the variable is removed, so a field changed without this helper could be left pointing at a
// freed variable.
void Watch(TComponent* Owner, TVekVar*& Field, TVekVar* Value)
{
    if (Field)
        Field->RemoveFreeNotification(Owner);
    Field = Value;
    if (Field)
        Field->FreeNotification(Owner);
}

// Raises only the letters a to z; digits, signs and accented letters pass unchanged, so "ab-é1"
// becomes "AB-é1". The length of the text stays the same.
String UpperCase(const String& Text)
{
    String out = Text;
    for (WideChar& c : out)
        if (c >= u'a' && c <= u'z')
            c = static_cast<WideChar>(c - u'a' + u'A');
    return out;
}

// A measuring-only device context at a given resolution.
class TResolutionDC {
public:
    // Asks for an information context, which can be measured with but not drawn on, with the same
    // resolution in both directions.
    explicit TResolutionDC(int PixelsPerInch) : FDC(GdiCreatePrinterIC(nullptr, PixelsPerInch, PixelsPerInch)) {}
    ~TResolutionDC()
    {
        // The handle is deleted only if one was obtained.
        if (FDC)
            DeleteDC(FDC);
    }
    // A copy would delete the same handle a second time.
    TResolutionDC(const TResolutionDC&) = delete;
    TResolutionDC& operator=(const TResolutionDC&) = delete;
    HDC Handle() const { return FDC; }

private:
    HDC FDC;
};

// Settings shared by the bar-code and custom labels. The image label does not use this: it
// publishes BorderType itself and has no Transparent setting.
template <typename L>
void PublishBase(TPropertyBuilder<L>& p)
{
    p.Boolean(u"Transparent", &L::Transparent, &L::SetTransparent).Default(true);
    p.Enum(u"BorderType", &L::BorderType, &L::SetBorderType, VekLabelBorderTypeNames()).Default(btNone);
}

}  // namespace

const TEnumInfo& VekDirectionNames()
{
    // The names stand in the order of the enum's values, bdVertical being 0 and bdHorizontal 1; a
    // new value needs its name at the same place.
    static const TEnumInfo info{u"TVekDirection", {u"bdVertical", u"bdHorizontal"}};
    return info;
}

const TEnumInfo& VekBarCodeTypeNames()
{
    static const TEnumInfo info{u"TVekBarCodeType", {u"bct3of9", u"bct2of5"}};
    return info;
}

// --- TVekImageLabel --------------------------------------------------------------------------

TClass TVekImageLabel::StaticClass()
{
    return DefineClass<TVekImageLabel, TVekLabel>(u"TVekImageLabel", [](TPropertyBuilder<TVekImageLabel>& p) {
        p.Object(u"Picture", &TVekImageLabel::Picture, &TVekImageLabel::SetPicture);
        p.Boolean(u"Center", &TVekImageLabel::Center, &TVekImageLabel::SetCenter).Default(false);
        p.Boolean(u"KeepAspect", &TVekImageLabel::KeepAspect, &TVekImageLabel::SetKeepAspect).Default(false);
        p.Boolean(u"KeepBorderAspect", &TVekImageLabel::KeepBorderAspect, &TVekImageLabel::SetKeepBorderAspect)
            .Default(false);
        p.Component(u"Variable", &TVekImageLabel::Variable, &TVekImageLabel::SetVariable);
        p.Boolean(u"Stretch", &TVekImageLabel::Stretch, &TVekImageLabel::SetStretch).Default(false);
        p.Enum(u"BorderType", &TVekImageLabel::BorderType, &TVekImageLabel::SetBorderType, VekLabelBorderTypeNames())
            .Default(btNone);
    });
}

TVekImageLabel::TVekImageLabel(TComponent* AOwner)
    : TVekLabel(AOwner), FPicture(std::make_unique<TPicture>()), FImageStream(std::make_unique<TMemoryStream>())
{
    // The handler holds a plain pointer to this label, so the destructor has to take it off again.
    FPicture->OnChange = [this](TObject*) { Invalidate(); };
}

TVekImageLabel::~TVekImageLabel()
{
    // FPicture is destroyed only after this body, when the label is already half gone; a change
    // reported then must not reach Invalidate.
    FPicture->OnChange = nullptr;
    Watch(this, FVariable, nullptr);
}

// Only asks for a repaint. The image itself is fetched by the next UpdateImage.
void TVekImageLabel::SetVariable(TVekVar* Value)
{
    Watch(this, FVariable, Value);
    Invalidate();
}

void TVekImageLabel::SetPicture(TPicture* Value)
{
    // The contents are assigned into the existing object, so FPicture keeps its identity and the
    // OnChange handler set in the constructor.
    FPicture->Assign(Value);
    Invalidate();
}

void TVekImageLabel::SetCenter(bool Value)
{
    if (FCenter == Value)
        return;
    FCenter = Value;
    Invalidate();
}

void TVekImageLabel::SetKeepAspect(bool Value)
{
    if (FKeepAspect == Value)
        return;
    FKeepAspect = Value;
    Invalidate();
}

void TVekImageLabel::SetKeepBorderAspect(bool Value)
{
    if (FKeepBorderAspect == Value)
        return;
    FKeepBorderAspect = Value;
    Invalidate();
}

void TVekImageLabel::Notification(TComponent* AComponent, TOperation Operation)
{
    // The variable is going away by itself, so the pointer is just dropped; no notification has to
    // be cancelled.
    if (Operation == opRemove && AComponent == FVariable)
        FVariable = nullptr;
    TVekLabel::Notification(AComponent, Operation);
}

String TVekImageLabel::GetDisplayText() { return FVariable ? FVariable->Name() : String(kFillInVariable); }

// Gathers the image's bytes in FImageStream and decodes them into FKivBitmap or FData, never both.
// Everything from the previous call is dropped first, so each early return leaves the label
// without an image instead of showing an old one.
void TVekImageLabel::UpdateImage()
{
    FImageStream->Clear();
    FKivBitmap.reset();
    FData.reset();
    // In the designer nothing else may have initialized the variable yet. If it is still inactive
    // afterwards, the label has no image and the fixed picture is not tried.
    if (FPainting && FVariable && !FVariable->Initialized()) {
        FVariable->Initialize();
        if (!FVariable->Active())
            return;
    }
    // The source is chosen by the variable's type, not by its content: a blob variable with no
    // bytes gives no image even when a fixed picture is set. A variable of another type, or none
    // at all, leads to the fixed picture.
    const TVekDataTypes type = FVariable ? FVariable->DataType() : dtypeUnknown;
    if (type == dtypeGraphic || type == dtypeBlob) {
        TStream& value = FVariable->AsStream();
        // Leaves the value behind a graphic-field header, at its start otherwise.
        KivIsBlob(&value);
        // Copies block by block: 2,500,000 bytes go as two blocks of 1,048,576 and one of 402,848.
        // A copy that brings nothing ends the loop, which would otherwise never finish because
        // Remaining would not shrink.
        while (value.Remaining() > 0)
            if (FImageStream->CopyFrom(value, std::min(value.Remaining(), kCopyBlock)) <= 0)
                break;
    } else if (FPicture->Graphic() && !FPicture->Graphic()->Empty()) {
        // The fixed picture takes the same way through the stream, so the decoding below and the
        // drawing in PrintLabel need not know where the bytes came from.
        FPicture->SaveToStream(*FImageStream);
    }
    if (FImageStream->Size() == 0)
        return;
    // Copying left the position at the end; decoding has to start at the first byte.
    FImageStream->SetPosition(0);
    // Only EInvalidGraphic is turned into "no image". Any other exception, such as a failing
    // stream, goes on to the caller.
    try {
        if (KivIsBitmap(FImageStream.get())) {
            auto bitmap = std::make_unique<TKivBitmap>();
            bitmap->LoadFromStream(FImageStream.get());
            // A header kind the bitmap cannot take leaves it empty: no image.
            if (bitmap->BitmapType() != kbtNone)
                FKivBitmap = std::move(bitmap);
        } else {
            FData = KivGetGraphic(FImageStream.get());
            // An empty graphic counts as none, so HasImage answers false for it.
            if (FData && FData->Empty())
                FData.reset();
        }
    } catch (const EInvalidGraphic&) {
        // Bytes no graphic class takes: the label prints no image.
        FKivBitmap.reset();
        FData.reset();
    }
    // Decoding moved the position. PrintLabel hands this same stream to the canvas for bitmaps, so
    // it is left at the start.
    FImageStream->SetPosition(0);
}

int TVekImageLabel::ImageWidth() const
{
    if (FKivBitmap)
        return FKivBitmap->Width();
    return FData ? FData->Width() : 0;
}

int TVekImageLabel::ImageHeight() const
{
    if (FKivBitmap)
        return FKivBitmap->Height();
    return FData ? FData->Height() : 0;
}

// Divides by the image's width and height and by the height of Rect, so with KeepAspect on none of
// them may be 0. PrintLabel calls it only after its scalable test has made sure of that.
TRect TVekImageLabel::StretchTarget(const TRect& Rect) const
{
    if (!FKeepAspect)
        return Rect;
    // The products below are formed in 64 bits, since a large size times 1000 or times another
    // size can exceed an int.
    const int64_t W = ImageWidth(), H = ImageHeight();
    const int64_t RW = Rect.right - Rect.left, RH = Rect.bottom - Rect.top;
    int64_t dx = 0, dy = 0;
    // Compares the two width-to-height ratios in thousandths. An image of 400 by 200 in a square
    // of 300 gives 2000 against 1000: it is the wider one, fills the width and leaves dy = 300 -
    // 300 * 200 / 400 = 150 free. An image of 200 by 400 gives 500 against 1000 and leaves dx =
    // 150 instead.
    if (W * 1000 / H > RW * 1000 / RH)
        dy = RH - RW * H / W;
    else
        dx = RW - RH * W / H;
    TRect S = Rect;
    if (FCenter) {
        // Half of the free space goes before the image and the rest behind it. With dx = 151 the
        // left edge moves by 75 and the right edge by 76, so rounding loses no pixel.
        S.left += static_cast<int>(dx / 2);
        S.top += static_cast<int>(dy / 2);
        S.right -= static_cast<int>(dx - dx / 2);
        S.bottom -= static_cast<int>(dy - dy / 2);
    } else {
        // Without centring the image stays at the top left and all the free space falls to the
        // right or below.
        S.right -= static_cast<int>(dx);
        S.bottom -= static_cast<int>(dy);
    }
    return S;
}

void TVekImageLabel::PrintLabel(TKivCanvas* KivCanvas, const TRect& Rect, int Space)
{
    (void)Space;
    // Loaded afresh for every drawing, so the image follows the variable's present value.
    UpdateImage();
    InitPrint(KivCanvas, Rect);
    if (!HasImage()) {
        PrintBorder(KivCanvas, Rect);
        return;
    }
    const int W = ImageWidth(), H = ImageHeight();
    // An image or a label without extent has no aspect to keep: such an
    // image is drawn unscaled into the label.
    const bool scalable = W > 0 && H > 0 && Rect.bottom > Rect.top;
    // Stays the label's rectangle for a stretched image unless KeepBorderAspect is on.
    TRect border = Rect;
    if (FStretch && scalable) {
        // A bitmap is drawn from the bytes in FImageStream; FKivBitmap only serves to tell the
        // kind and size of the image. Other graphics are drawn from the decoded object.
        const TRect S = StretchTarget(Rect);
        if (FKivBitmap)
            KivCanvas->StretchDrawBitmap(S, FImageStream.get());
        else
            KivCanvas->StretchDraw(S, FData.get());
        if (FKeepBorderAspect)
            border = S;
    } else {
        // Also reached with Stretch on when the image or the label has no extent; the image then
        // starts at the top left corner, whatever Center says.
        int x = Rect.left, y = Rect.top;
        if (FCenter && !FStretch) {
            // An image larger than the label gets a negative offset and sticks out evenly: 140
            // pixels in a label 100 wide start 20 to the left of it.
            x += (Width() - W) / 2;
            y += (Height() - H) / 2;
        }
        if (FKivBitmap)
            KivCanvas->DrawBitmap(x, y, FImageStream.get());
        else
            KivCanvas->Draw(x, y, FData.get());
        // The border follows the image, not the label. An image 50 wide at x = 10 gets a border
        // from 10 to 61.
        if (!FStretch)
            border = TRect{x, y, x + W + 1, y + H + 1};
    }
    // The designer frames the whole label, so that its extent stays visible; the border worked out
    // above counts only in print.
    PrintBorder(KivCanvas, FPainting ? Rect : border);
}

// Works from what the last UpdateImage left, so the image has to be loaded first. With Top 20 and
// Height 100, an unstretched image 40 high gives 60, while a stretched one or none gives 120.
int TVekImageLabel::ImageBottom() const
{
    if (!FStretch && HasImage())
        return Top() + ImageHeight();
    return Top() + Height();
}

void TVekImageLabel::StartPrint()
{
    // As for every label: the end of the previous print does not count
    // against this one, or an image would print for the first record only.
    FEndPrint = false;
    // Asked only after FEndPrint has been cleared. The image is then loaded at once, so that
    // ImageBottom has a size to work with before anything is drawn.
    FEndPrint = !PrintOk();
    if (!FEndPrint)
        UpdateImage();
}

int TVekImageLabel::SpendHeight(TVekPage* oPage, int Space)
{
    (void)oPage;
    (void)Space;
    // The image may have changed with the record, and ImageBottom needs its present height.
    UpdateImage();
    if (!PrintOk())
        return 0;
    return ImageBottom();
}

// Prints the image whole in a single call and never splits it. FEndPrint is set even when PrintOk
// refuses, so the label does not stay pending, and the answer is then 0.
int TVekImageLabel::PrintHeight(TVekPage* oPage, int Space, int Taking)
{
    (void)Taking;
    int answer = 0;
    if (PrintOk()) {
        Print(oPage, Space);
        answer = ImageBottom();
    }
    FEndPrint = true;
    return answer;
}

void TVekImageLabel::PrintTab(TVekPage*, TVekRtfFile*, int) {}

// There is nothing to write, but the label must still report itself finished.
void TVekImageLabel::PrintRtf(TVekPage*, TVekRtfFile*, int) { FEndPrint = true; }

// --- TVekBarCodeLabel ------------------------------------------------------------------------------

TClass TVekBarCodeLabel::StaticClass()
{
    return DefineClass<TVekBarCodeLabel, TVekLabel>(u"TVekBarCodeLabel", [](TPropertyBuilder<TVekBarCodeLabel>& p) {
        p.Component(u"Variable", &TVekBarCodeLabel::Variable, &TVekBarCodeLabel::SetVariable);
        PublishBase(p);
        p.Enum(u"Direction", &TVekBarCodeLabel::Direction, &TVekBarCodeLabel::SetDirection, VekDirectionNames())
            .Default(bdHorizontal);
        // The defaults given here for widths, direction and code type repeat the initial values of
        // the fields; the two have to be changed together.
        p.Integer(u"NarrowWidth", &TVekBarCodeLabel::NarrowWidth, &TVekBarCodeLabel::SetNarrowWidth).Default(1);
        p.Integer(u"WideWidth", &TVekBarCodeLabel::WideWidth, &TVekBarCodeLabel::SetWideWidth).Default(3);
        p.Object(u"BarCodeBrush", &TVekBarCodeLabel::BarCodeBrush, &TVekBarCodeLabel::SetBarCodeBrush);
        p.Enum(u"AlignVertical", &TVekBarCodeLabel::AlignVertical, &TVekBarCodeLabel::SetAlignVertical,
               VekVerticalAlignNames())
            .Default(laBottom);
        p.Enum(u"AlignHorizontal", &TVekBarCodeLabel::AlignHorizontal, &TVekBarCodeLabel::SetAlignHorizontal,
               VekHorizontalAlignNames())
            .Default(laLeft);
        p.Integer(u"BorderMargin", &TVekBarCodeLabel::BorderMargin, &TVekBarCodeLabel::SetBorderMargin).Default(2);
        p.Enum(u"BarCodeType", &TVekBarCodeLabel::BarCodeType, &TVekBarCodeLabel::SetBarCodeType,
               VekBarCodeTypeNames())
            .Default(bct3of9);
        p.Boolean(u"WidthInInches_1000", &TVekBarCodeLabel::WidthInInches_1000,
                  &TVekBarCodeLabel::SetWidthInInches_1000)
            .Default(false);
    });
}

TVekBarCodeLabel::TVekBarCodeLabel(TComponent* AOwner) : TVekLabel(AOwner), FBarCodeBrush(std::make_unique<TBrush>())
{
    // Colour and style are set before the handler is attached, so this setup does not report a
    // change of the label.
    FBarCodeBrush->SetColor(clBlack);
    FBarCodeBrush->SetStyle(bsSolid);
    FBarCodeBrush->OnChange = [this](TObject* sender) { LabelChanged(sender); };
}

TVekBarCodeLabel::~TVekBarCodeLabel()
{
    // Detached first, because the brush outlives this body and its handler points to the label.
    FBarCodeBrush->OnChange = nullptr;
    Watch(this, FVariable, nullptr);
}

void TVekBarCodeLabel::SetVariable(TVekVar* Value)
{
    Watch(this, FVariable, Value);
    Invalidate();
}

void TVekBarCodeLabel::SetDirection(TVekDirection Value)
{
    if (FDirection == Value)
        return;
    FDirection = Value;
    Invalidate();
}

void TVekBarCodeLabel::SetNarrowWidth(int Value)
{
    if (FNarrowWidth == Value)
        return;
    FNarrowWidth = Value;
    Invalidate();
}

void TVekBarCodeLabel::SetWideWidth(int Value)
{
    if (FWideWidth == Value)
        return;
    FWideWidth = Value;
    Invalidate();
}

// No repaint is asked for here: a change of the brush reaches the label through the OnChange
// handler set in the constructor.
void TVekBarCodeLabel::SetBarCodeBrush(TBrush* Value) { FBarCodeBrush->Assign(Value); }

void TVekBarCodeLabel::SetBarCodeType(TVekBarCodeType Value)
{
    if (FBarCodeType == Value)
        return;
    FBarCodeType = Value;
    Invalidate();
}

void TVekBarCodeLabel::SetWidthInInches_1000(bool Value)
{
    if (FWidthInInches_1000 == Value)
        return;
    FWidthInInches_1000 = Value;
    Invalidate();
}

void TVekBarCodeLabel::Notification(TComponent* AComponent, TOperation Operation)
{
    if (Operation == opRemove && AComponent == FVariable)
        FVariable = nullptr;
    TVekLabel::Notification(AComponent, Operation);
}

String TVekBarCodeLabel::GetDisplayText() { return FVariable ? FVariable->Name() : String(kFillInVariable); }

// Sets up a painter with the same settings PrintLabel gives to the canvas, so that the measured
// length fits the drawn code. Text is taken as it stands; PrintLabel passes it already in
// capitals. The resolution matters for widths in thousandths of an inch: 10 of them are 6 pixels
// at 600 pixels per inch but only about 1 at 96.
int TVekBarCodeLabel::BarCodeLength(const String& Text) const
{
    std::unique_ptr<TKivBarCode> painter;
    if (FBarCodeType == bct2of5)
        painter = std::make_unique<TKiv2of5BarCode>();
    else
        painter = std::make_unique<TKiv3of9BarCode>();
    painter->NarrowWidth = FNarrowWidth;
    painter->WideWidth = FWideWidth;
    painter->Vertical = FDirection == bdVertical;
    painter->WidthInInches_1000 = FWidthInInches_1000;
    // Widths in thousandths of an inch come out in the pixels of the page
    // the code is placed on, which are the label's, not the screen's.
    TResolutionDC dc(PixelsPerInch());
    return painter->BarCodeLength(dc.Handle(), Text);
}

void TVekBarCodeLabel::PrintLabel(TKivCanvas* KivCanvas, const TRect& Rect, int Space)
{
    InitPrint(KivCanvas, Rect);
    // Only the designer initializes the variable here.
    if (FPainting && FVariable && !FVariable->Initialized())
        FVariable->Initialize();
    // Without a live value there is no code to draw, so the plain label is drawn in its place,
    // with the border.
    if (!FVariable || !FVariable->Active()) {
        TVekLabel::PrintLabel(KivCanvas, Rect, Space);
        PrintBorder(KivCanvas, Rect);
        return;
    }
    // Code 39 has capital letters only. The same converted text is measured and drawn, or the
    // alignment would not fit the code.
    const String text = UpperCase(FVariable->AsString());
    const int length = BarCodeLength(text);
    const int BM = FBorderMargin;
    // Only the extent across the code is set below, height for a horizontal code and width for a
    // vertical one. The other stays 0, as the length follows from the text.
    int dx = BM, dy = BM, width = 0, height = 0;
    const bool vertical = FDirection == bdVertical;
    if (!vertical) {
        // In a label 200 wide with a margin of 2, a code 120 long starts at 2 for left, at (200 -
        // 120) / 2 = 40 for centre and at 200 - 120 - 2 = 78 for right.
        if (FHorizontalAlign == laCenter)
            dx = (Width() - length) / 2;
        else if (FHorizontalAlign == laRight)
            dx = Width() - length - BM;
        height = Height() - 2 * BM;
    } else {
        // A vertical code runs along the height, so the vertical alignment places it and the
        // horizontal one has no effect. Both middle values mean the same, and top keeps the
        // margin.
        if (FVerticalAlign == laMiddle || FVerticalAlign == laCenterVert)
            dy = (Height() - length) / 2;
        else if (FVerticalAlign == laBottom)
            dy = Height() - length - BM;
        width = Width() - 2 * BM;
    }
    KivCanvas->SetBrush(FBarCodeBrush.get());
    if (FBarCodeType == bct2of5)
        KivCanvas->Print2of5Barcode(Rect.left + dx, Rect.top + dy, width, height, FNarrowWidth, FWideWidth,
                                    FWidthInInches_1000, vertical, text);
    else
        KivCanvas->Print3of9Barcode(Rect.left + dx, Rect.top + dy, width, height, FNarrowWidth, FWideWidth,
                                    FWidthInInches_1000, vertical, text);
    PrintBorder(KivCanvas, Rect);
}

void TVekBarCodeLabel::PrintTab(TVekPage*, TVekRtfFile*, int) {}

void TVekBarCodeLabel::PrintRtf(TVekPage*, TVekRtfFile*, int) { FEndPrint = true; }

// --- TVekCustomLabel ----------------------------------------------------------------------------------

TClass TVekCustomLabel::StaticClass()
{
    return DefineClass<TVekCustomLabel, TVekLabel>(u"TVekCustomLabel", [](TPropertyBuilder<TVekCustomLabel>& p) {
        p.Event(u"OnDraw", &TVekCustomLabel::OnDraw);
        PublishBase(p);
        p.Enum(u"Shade", &TVekCustomLabel::Shade, &TVekCustomLabel::SetShade, VekLabelShadeNames()).Default(spNone);
    });
}

TVekCustomLabel::TVekCustomLabel(TComponent* AOwner) : TVekLabel(AOwner) {}

// The border comes last, so it lies over whatever the application has drawn.
void TVekCustomLabel::PrintLabel(TKivCanvas* KivCanvas, const TRect& Rect, int Space)
{
    InitPrint(KivCanvas, Rect);
    DrawLabel(KivCanvas, Rect, Space);
    PrintBorder(KivCanvas, Rect);
}

void TVekCustomLabel::DrawLabel(TKivCanvas* KivCanvas, const TRect& Rect, int Space)
{
    (void)Space;
    // The event may be unset; the label then shows only its background and border. An exception
    // from the handler leaves PrintLabel before the border is drawn.
    if (OnDraw)
        OnDraw(this, KivCanvas, Rect);
}

void TVekCustomLabel::PrintTab(TVekPage*, TVekRtfFile*, int) {}

void TVekCustomLabel::PrintRtf(TVekPage*, TVekRtfFile*, int) { FEndPrint = true; }

// --- Registration ----------------------------------------------------------------------------------------

void RegisterVekPictureClasses()
{
    // A label class added here needs its own entry in this list.
    RegisterClasses({TVekImageLabel::StaticClass(), TVekBarCodeLabel::StaticClass(), TVekCustomLabel::StaticClass()});
}
