// Every graphic label kind on a band written as rich-text rows, the document
// closed and opened again by the rich-text reader: check labels write Y or N
// after a tab at their own tab stop, total labels their value, and lines,
// shapes, dividers, pictures, bar codes, custom and rich-text labels nothing.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "GraphicFixture.h"
#include "platform/textctl/RtfDocument.h"
#include "platform/textctl/RtfReader.h"
#include "report/VekCtrlPicture.h"
#include "report/VekCtrlShapes.h"
#include "report/VekRichLabel.h"
#include "report/VekRtf.h"

using namespace graphic;

namespace {

class RtfOutputTest : public GraphicTest {
protected:
    RtfOutputTest()
    {
        std::string templ = (std::filesystem::temp_directory_path() / "kivgraphic.XXXXXX").string();
        if (mkdtemp(templ.data()))
            Folder = templ;
        Page->SetOutputType(otRichText);
    }
    ~RtfOutputTest() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }

    // The band written as a document and read back.
    TRtfDocument Written()
    {
        const std::string path = Folder + "/labels.rtf";
        {
            TVekRtfFile rtf(S(path));
            Band->PrintRtf(Page, &rtf);
            rtf.Close();
        }
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        TRtfDocument document;
        ReadRichText(bytes.data(), bytes.size(), document);
        return document;
    }

    std::string Folder;
};

TEST_F(RtfOutputTest, OnlyCheckAndTotalLabelsWriteTheirRows)
{
    TVekLevel* level = AddLevel(u"DetailLevel");
    Band->SetUpdatelevel(level);
    TVekExprVar* amount = Var(u"Amount", dtypeFloat);
    TVekTotalvar* total = AddTotal(u"Total", amount, level);
    Record(amount, total, 2.5);
    Record(amount, total, 4);
    TVekExprVar* yes = Var(u"Yes", dtypeBoolean);
    yes->SetAsBoolean(true);
    TVekExprVar* no = Var(u"No", dtypeBoolean);
    no->SetAsBoolean(false);
    TVekExprVar* code = Var(u"Code", dtypeString);
    code->SetAsString(u"ABC");
    TVekExprVar* memo = StreamVar(u"Memo", dtypeMemo, "{\\rtf1 rich words}");

    // 96 pixels per inch: 1440 twips per 96 pixels.
    auto* name = Make<TVekTextLabel>(0, 0, 96, 17);
    name->SetCaption(u"Name");
    auto* checked = Make<TVekCheckLabel>(192, 0, 12, 12);
    checked->SetVariable(yes);
    auto* unchecked = Make<TVekCheckLabel>(288, 0, 12, 12);
    unchecked->SetVariable(no);
    auto* sum = Make<TVekTotalvarLabel>(288, 0, 192, 17);
    sum->SetTotalVariable(total);
    // Row 1: a check label without a variable, whose box is drawn marked.
    auto* loose = Make<TVekCheckLabel>(96, 0, 12, 12);
    loose->SetRow(1);
    Make<TVekLine>(0, 20, 300, 2);
    Make<TVekShape>(0, 0, 50, 30);
    Make<TVekVerticalDivider>(150, 0, 0, 0);
    auto* image = Make<TVekImageLabel>(400, 0, 40, 30);
    image->SetVariable(memo);
    Make<TVekBarCodeLabel>(450, 0, 100, 30)->SetVariable(code);
    Make<TVekCustomLabel>(500, 0, 50, 30)->OnDraw = [](TVekLabel*, TKivCanvas*, const TRect&) {
        ADD_FAILURE() << "nothing is drawn in rich text";
    };
    auto* rich = Make<TVekRichTextLabel>(550, 0, 50, 30);
    rich->SetVariable(memo);

    const TRtfDocument document = Written();
    std::vector<std::string> paragraphs;
    for (const TRtfParagraph& p : document.Paragraphs())
        paragraphs.push_back(U8(p.Text()));
    // The labels in the order of their anchors: the right-aligned total's is its right edge.
    ASSERT_GE(paragraphs.size(), 2u);
    EXPECT_EQ(paragraphs[0], "\tName\tY\tN\t6.50");
    EXPECT_EQ(paragraphs[1], "\tY");
    for (size_t i = 2; i < paragraphs.size(); ++i)
        EXPECT_EQ(paragraphs[i], "") << "paragraph " << i;

    // Each label's tab stop: the check labels' at their left edges, the
    // total's at its right edge; the text label's at the row's very left
    // is a twip in, where its tab can reach it.
    const std::vector<int>& stops = document.Paragraphs()[0].Format.TabStops;
    EXPECT_EQ(stops, (std::vector<int>{1, 2880, 4320, 7200}));
    EXPECT_EQ(document.Paragraphs()[1].Format.TabStops, (std::vector<int>{1440}));
}

TEST_F(RtfOutputTest, ALabelLeftOutOfRichTextWritesNothing)
{
    auto* check = Make<TVekCheckLabel>(96, 0, 12, 12);
    check->SetRtfPrint(false);
    auto* rich = Make<TVekRichTextLabel>(200, 0, 50, 30);
    rich->SetRtfPrint(false);
    const TRtfDocument document = Written();
    EXPECT_EQ(U8(document.Text()), std::string(document.Paragraphs().size() - 1, '\r'));
    EXPECT_TRUE(check->EndPrint());
    EXPECT_TRUE(rich->EndPrint());
}

}  // namespace
