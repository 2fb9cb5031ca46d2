/*
 * Publishes the meter's properties and paints it. The setters go through Change, which stores a
 * new value and invalidates the control, so the drawing happens in a later Paint. Paint and
 * PercentText both take the share from Fraction, which keeps the bar and its text in step.
 */
#include "output/KivMeter.h"

#include "platform/classes/ClassDef.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/Numbers.h"

namespace {
const TEnumInfo& MeterBorderNames()
{
    static const TEnumInfo info{u"TBorderStyle", {u"bsNone", u"bsSingle"}};
    return info;
}
const TEnumInfo& MeterStyleNames()
{
    static const TEnumInfo info{u"TKivMeterStyle", {u"msHorizontal"}};
    return info;
}
}  // namespace

TClass TKivMeter::StaticClass()
{
    return DefineClass<TKivMeter, TPaintBox>(u"TKivMeter", [](TPropertyBuilder<TKivMeter>& p) {
        p.Integer(u"MeterColor", &TKivMeter::MeterColor, &TKivMeter::SetMeterColor).NoDefault();
        p.Integer(u"BackGroundColor", &TKivMeter::BackGroundColor, &TKivMeter::SetBackGroundColor).NoDefault();
        p.Enum(u"BorderStyle", &TKivMeter::BorderStyle, &TKivMeter::SetBorderStyle, MeterBorderNames()).NoDefault();
        p.Enum(u"Style", &TKivMeter::Style, &TKivMeter::SetStyle, MeterStyleNames()).NoDefault();
        p.Integer(u"Min", &TKivMeter::Min, &TKivMeter::SetMin).NoDefault();
        p.Integer(u"Max", &TKivMeter::Max, &TKivMeter::SetMax).NoDefault();
        p.Integer(u"Progress", &TKivMeter::Progress, &TKivMeter::SetProgress).NoDefault();
        p.Boolean(u"ShowText", &TKivMeter::ShowText, &TKivMeter::SetShowText).NoDefault();
    });
}

TKivMeter::TKivMeter(TComponent* AOwner) : TPaintBox(AOwner) {}

namespace {
template <typename T>
void Change(TKivMeter& meter, T& field, T value)
{
    // Setting the value already held causes no repaint, so progress may be reported often at
    // little cost.
    if (field == value)
        return;
    field = value;
    meter.Invalidate();
}
}  // namespace

void TKivMeter::SetMeterColor(TColor Value) { Change(*this, FMeterColor, Value); }
void TKivMeter::SetBackGroundColor(TColor Value) { Change(*this, FBackGroundColor, Value); }
void TKivMeter::SetBorderStyle(TBorderStyle Value) { Change(*this, FBorderStyle, Value); }
void TKivMeter::SetStyle(TKivMeterStyle Value) { Change(*this, FStyle, Value); }
void TKivMeter::SetMax(int Value) { Change(*this, FMax, Value); }
void TKivMeter::SetMin(int Value) { Change(*this, FMin, Value); }
void TKivMeter::SetProgress(int Value) { Change(*this, FProgress, Value); }
void TKivMeter::SetShowText(bool Value) { Change(*this, FShowText, Value); }

double TKivMeter::Fraction() const
{
    // Testing the limits here also keeps the division below from a zero or negative span; such
    // limits give 0 whatever the progress.
    if (FProgress <= FMin || FMax <= FMin)
        return 0.0;
    if (FProgress >= FMax)
        return 1.0;
    // Both differences are taken in double, since an int subtraction could overflow with far-apart
    // limits. Progress 30 between 20 and 60 gives 10 / 40 = 0.25.
    return (static_cast<double>(FProgress) - FMin) / (static_cast<double>(FMax) - FMin);
}

String TKivMeter::PercentText() const { return FloatToStrF(Fraction() * 100.0, ffFixed, 3, 1) + u"%"; }

void TKivMeter::Paint()
{
    TPaintBox::Paint();
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(FBackGroundColor);
    if (FBorderStyle == bsSingle)
        canvas->Rectangle(0, 0, Width(), Height());
    else
        canvas->FillRect(ClientRect());
    const double f = Fraction();
    // FillRect leaves out its right edge. At width 200 a full bar ends at 199 and covers columns 1
    // to 198, leaving the frame's columns 0 and 199 alone; a share of 0.25 ends at 49.
    const int barRight = static_cast<int>(Round(Width() * f)) - 1;
    if (FProgress > FMin && FStyle == msHorizontal && barRight > 1) {
        canvas->Brush()->SetColor(FMeterColor);
        canvas->FillRect(Rect(1, 1, barRight, Height() - 1));
    }
    if (FShowText) {
        SetTextAlign(canvas->Handle(), TA_CENTER | TA_TOP);
        canvas->Brush()->SetStyle(bsClear);
        canvas->Font()->Assign(Font());
        // A negative font Height is the character height, so adding it to the control's height
        // centres the text: -13 and 25 give a top of 6. The clear brush set above lets the bar
        // show behind the text.
        canvas->TextOut(Width() / 2, (Font()->Height() + Height()) / 2, PercentText());
    }
}
