// What the label tests share: a page with one band, a page-file document the
// page prints into, labels made on the band, and the records drawn since a
// mark read back with the brush, text alignment and font they were drawn in.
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
#include "report/VekBand.h"
#include "report/VekCtrl.h"
#include "report/VekPage.h"

namespace labels {

inline std::string U8(StringView s) { return StringToUtf8(s); }

using reporttest::Freed;
using reporttest::TOwned;

// One drawing record and the state it was drawn in.
struct Drawn {
    TKivRecord R;
    int32_t BrushColor = 0;
    int BrushStyle = 0;
    uint16_t TextAlign = 0;
    int Escapement = 0;
};

// Where the page stands when a label prints: the band's top left corner.
constexpr int kPageX = 50;
constexpr int kPageY = 100;

class LabelTest : public ::testing::Test {
protected:
    LabelTest()
    {
        Owner.reset(new TComponent(nullptr));
        Page = new TVekGrouppage(Owner.get());
        Band = new TVekBand(Owner.get());
        Band->SetParent(Page);
        Band->SetBounds(0, 0, 600, 40);
        Job.SetDestination(kdKivFile);
        Job.SetPixelsPerInchX(96);
        Job.SetPixelsPerInchY(96);
        Job.BeginDoc();
        Page->SetPrintTo(&Job);
        Page->SetXPos(kPageX);
        Page->SetYPos(kPageY);
        Application()->ClearShownExceptions();
    }

    ~LabelTest() override
    {
        Page->SetPrintTo(nullptr);
        Job.Abort();
        Owner.reset();
    }

    // A label on the band in a 9-point font: memo lines 14 pixels high.
    template <typename L>
    L* Make(int left, int top, int width, int height)
    {
        auto* label = new L(Owner.get());
        label->SetParent(Band);
        label->SetBounds(left, top, width, height);
        label->Font()->SetName(u"Arial");
        label->Font()->SetHeight(-12);
        return label;
    }

    TKivKivFile& File() { return *Job.KivFile(); }
    TKivCanvas& Canvas() { return *Job.KivCanvas(); }
    int64_t Mark() { return File().Stream()->Position(); }

    // The records since mark, each with the brush, alignment and font
    // escapement selected when it was drawn.
    std::vector<Drawn> Since(int64_t mark)
    {
        TKivStream& s = *File().Stream();
        const int64_t end = s.Position();
        s.SetPosition(mark);
        std::vector<Drawn> out;
        Drawn state;
        TKivRecord r;
        while (s.Position() < end && KivReadRecord(File(), r)) {
            if (r.Id == krSelect) {
                const TKivKivFileObject* o = File().Objects()->Items(r.Index);
                if (o->ObjectType == kotBrush) {
                    state.BrushColor = o->LogBrush.Color;
                    state.BrushStyle = o->LogBrush.Style;
                } else if (o->ObjectType == kotFont) {
                    state.Escapement = o->LogFont.Escapement;
                }
            } else if (r.Id == krSetTextAlign) {
                state.TextAlign = r.Flags;
            }
            Drawn d = state;
            d.R = r;
            out.push_back(d);
        }
        s.SetPosition(end);
        return out;
    }

    static std::vector<Drawn> Only(const std::vector<Drawn>& records, int id)
    {
        std::vector<Drawn> out;
        for (const Drawn& d : records)
            if (d.R.Id == id)
                out.push_back(d);
        return out;
    }

    // The texts drawn, in order, by any of the text records.
    static std::vector<std::string> Texts(const std::vector<Drawn>& records)
    {
        std::vector<std::string> out;
        for (const Drawn& d : records)
            if (d.R.Id == krTextout || d.R.Id == krTextRect || d.R.Id == krTextJustify)
                out.push_back(U8(d.R.Text));
        return out;
    }

    // A page that begins: the position back at the top and nothing on it yet.
    void NextPage(int top = kPageY)
    {
        Job.NewPage();
        Page->SetYPos(top);
        Page->SetLastPagePos(top);
    }

    TOwned<TComponent> Owner;
    TVekGrouppage* Page = nullptr;
    TVekBand* Band = nullptr;
    TKivOutput Job;
};

}  // namespace labels
