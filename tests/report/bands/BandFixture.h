// What the band tests share: a group page printing into a page-file document
// and driven by hand (the tests set the print position themselves), bands made
// on it, the records drawn since a mark, and a test label that prints a
// number of fixed-height lines and continues over chunks and pages.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../ReportTestSupport.h"
#include "output/KivFile.h"
#include "output/KivFileRecord.h"
#include "output/KivOut.h"
#include "platform/classes/Component.h"
#include "platform/controls/Application.h"
#include "report/PSetup.h"
#include "report/VekBand.h"
#include "report/VekCtrl.h"
#include "report/VekGroup.h"
#include "report/VekPage.h"

namespace bands {

inline std::string U8(StringView s) { return StringToUtf8(s); }

// One chunk a line label printed: where the band stood and which lines went there.
struct Chunk {
    int BandY;
    int FirstLine;
    int Lines;
    bool Drawn;
};

// A label of Lines lines of LineHeight pixels. Its first chunk starts at its
// Top; later chunks start at the top of the band. It draws each line as the
// text "line N" and keeps the chunks it printed.
class TLineLabel : public TVekLabel {
public:
    explicit TLineLabel(TComponent* AOwner) : TVekLabel(AOwner) {}

    int Lines = 1;
    int LineHeight = 10;
    std::vector<Chunk> Chunks;
    int Starts = 0;

    void StartPrint() override
    {
        ++Starts;
        FEndPrint = !PrintOk();
        FNext = 0;
        FFirstTime = true;
        Chunks.clear();
    }

    int SpendHeight(TVekPage*, int Space) override
    {
        if (!PrintOk())
            return 0;
        return Offset() + Fit(Space) * LineHeight;
    }

    int PrintHeight(TVekPage* oPage, int Space, int) override
    {
        if (!PrintOk())
            return 0;
        const int n = Fit(Space);
        const int top = Offset();
        TKivCanvas* canvas = oPage->Canvas();
        const bool drawn = canvas && canvas->Destination() != kdNoWhere;
        for (int i = 0; i < n; ++i)
            if (canvas)
                canvas->Textout(oPage->XPos() + Left(), oPage->YPos() + top + i * LineHeight,
                                u"line " + IntToStr(FNext + i));
        Chunks.push_back({oPage->YPos(), FNext, n, drawn});
        FNext += n;
        FFirstTime = false;
        if (FNext >= Lines)
            FEndPrint = true;
        return top + n * LineHeight;
    }

private:
    int Offset() const { return FFirstTime ? Top() : 0; }
    int Fit(int Space) const
    {
        const int left = Lines - FNext;
        if (Space < 0)
            return left;
        return std::max(0, std::min(left, (Space - Offset()) / LineHeight));
    }

    int FNext = 0;
};

class BandTest : public ::testing::Test {
protected:
    BandTest()
    {
        Owner = std::make_unique<TComponent>(nullptr);
        Page = new TVekGrouppage(Owner.get());
        Job.SetDestination(kdKivFile);
        Job.SetPixelsPerInchX(96);
        Job.SetPixelsPerInchY(96);
        Job.BeginDoc();
        Page->SetPrintTo(&Job);
        Page->Position(0, 0);
        Page->SetLastPagePos(Page->YPos());
        Application()->ClearShownExceptions();
    }

    ~BandTest() override
    {
        if (Owner)
            Page->SetPrintTo(nullptr);
        Job.Abort();
        Owner.reset();
    }

    template <typename B = TVekBand>
    B* MakeBand(int height, const String& name = u"")
    {
        auto* band = new B(Owner.get());
        if (!name.empty())
            band->SetName(name);
        band->SetParent(Page);
        band->SetBounds(0, 0, 600, height);
        return band;
    }

    template <typename L = TLineLabel>
    L* MakeLabel(TVekBand* band, int left, int top, int width, int height)
    {
        auto* label = new L(Owner.get());
        label->SetParent(band);
        label->SetBounds(left, top, width, height);
        return label;
    }

    // The bottom of the page body, where the page footer would begin.
    int PageBottom() const { return Page->PageHeight() + Page->TopMarginPixels(); }
    int SpaceLeft() const { return PageBottom() - Page->YPos(); }

    // What the engine does for a stretching band, chunk by chunk, with a
    // page break whenever a chunk leaves the band unfinished.
    std::vector<int> PrintStretching(TVekBand* band)
    {
        std::vector<int> heights;
        band->StartPrint();
        for (int guard = 0; !band->EndPrint() && guard < 100; ++guard) {
            const int h = band->PrintHeight(Page, SpaceLeft());
            heights.push_back(h);
            Page->SetYPos(Page->YPos() + h);
            if (!band->EndPrint())
                BreakPage();
        }
        band->FinishedPrint();
        return heights;
    }

    void BreakPage()
    {
        Page->Position(0, 0);
        Page->SetLastPagePos(Page->YPos());
    }

    TKivKivFile& File() { return *Job.KivFile(); }
    int64_t Mark() { return File().Stream()->Position(); }

    std::vector<TKivRecord> Since(int64_t mark) { return reporttest::RecordsSince(File(), mark); }

    static std::vector<TKivRecord> Only(const std::vector<TKivRecord>& records, int id)
    {
        return reporttest::RecordsOf(records, id);
    }

    std::unique_ptr<TComponent> Owner;
    TVekGrouppage* Page = nullptr;
    TKivOutput Job;
};

}  // namespace bands
