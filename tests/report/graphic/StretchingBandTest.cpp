// Every graphic label kind in a stretching band prints again at the band's
// next print, record after record, and only once per print.
#include <functional>

#include "GraphicFixture.h"
#include "output/KivFileFormat.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "report/VekCtrlPicture.h"
#include "report/VekCtrlShapes.h"
#include "report/VekRichLabel.h"

using namespace graphic;

namespace {

// KindCase names the fixture in its Build function, and the fixture in turn takes KindCase as its
// parameter, so one of them must be declared first.
class StretchingBandTest;

struct KindCase {
    const char* Name;
    // Puts the label on the band. It is given the fixture so that it can use its helpers.
    std::function<void(StretchingBandTest&)> Build;
    int Record;  // what the label draws
};

// Found by googletest through the argument's namespace. Without it a failing case would be shown
// as raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.Name; }

// The helpers are public because the Build functions call them from outside the class.
class StretchingBandTest : public GraphicTest, public ::testing::WithParamInterface<KindCase> {
public:
    template <typename L>
    L* Label()
    {
        return Make<L>(10, 2, 100, 30);
    }

    using GraphicTest::StreamVar;

    TVekExprVar* Text(const String& value)
    {
        TVekExprVar* var = Var(u"Text", dtypeString);
        var->SetAsString(value);
        return var;
    }
};

TEST_P(StretchingBandTest, PrintsAtEveryPrintOfTheBand)
{
    Band->SetStretch(true);
    GetParam().Build(*this);
    // The first print alone would not show a label that stays ended. The second and third do.
    for (int print = 0; print < 3; ++print) {
        SCOPED_TRACE("print " + std::to_string(print));
        const int64_t mark = Mark();
        Band->StartPrint();
        // The band normally leaves this loop by reporting its end, and the guard ends it for a
        // band that never does.
        for (int guard = 0; guard < 5 && !Band->EndPrint(); ++guard)
            Page->SetYPos(Page->YPos() + Band->PrintHeight(Page, 600));
        Band->FinishedPrint();
        EXPECT_TRUE(Band->EndPrint());
        // Counted over all steps of one print, so a label drawing again in a later step fails as
        // surely as one not drawing at all.
        EXPECT_EQ(Only(Since(mark), GetParam().Record).size(), 1u);
        // Back to the starting position, so that repeated prints do not run down the page.
        Page->SetYPos(kPageY);
    }
}

// The functions take their argument as auto, which makes Label a dependent name, hence the word
// template in each call.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StretchingBandTest,
    ::testing::Values(
        KindCase{"Check", [](auto& t) { t.template Label<TVekCheckLabel>(); }, krDrawCheckBox},
        KindCase{"Total", [](auto& t) { t.template Label<TVekTotalvarLabel>(); }, krTextout},
        KindCase{"Line", [](auto& t) { t.template Label<TVekLine>(); }, krFillRect},
        KindCase{"Shape", [](auto& t) { t.template Label<TVekShape>(); }, krRectangle},
        KindCase{"Divider", [](auto& t) { t.template Label<TVekVerticalDivider>(); }, krFillRect},
        KindCase{"Image",
                 [](auto& t) {
                     TBitmap bitmap;
                     bitmap.SetSize(20, 10);
                     TPicture picture;
                     picture.SetGraphic(&bitmap);
                     t.template Label<TVekImageLabel>()->SetPicture(&picture);
                 },
                 krDrawBitmap},
        KindCase{"BarCode", [](auto& t) { t.template Label<TVekBarCodeLabel>()->SetVariable(t.Text(u"AB")); },
                 krPrint3of9Barcode},
        KindCase{"Custom",
                 [](auto& t) {
                     // This label draws through its handler, so the ellipse proves that the
                     // handler was called.
                     t.template Label<TVekCustomLabel>()->OnDraw = [](TVekLabel*, TKivCanvas* canvas,
                                                                      const TRect& rect) {
                         canvas->Ellipse(rect.left, rect.top, rect.right, rect.bottom);
                     };
                 },
                 krEllipse},
        KindCase{"RichText",
                 [](auto& t) {
                     auto* label = t.template Label<TVekRichTextLabel>();
                     // The band's stretching is set by the test, while the label has a setting of
                     // its own.
                     label->SetStretch(true);
                     label->SetVariable(t.StreamVar(u"Memo", dtypeMemo, "{\\rtf1 a few words}"));
                 },
                 krRtfDraw}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.Name); });

}  // namespace
