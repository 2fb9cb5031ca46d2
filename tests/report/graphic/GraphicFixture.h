// What the graphic label tests share: a report at a chosen resolution with a
// page and a band, a page-file document the page prints into and that the
// tests drive by hand (they set the print position themselves), labels made
// on the band, variables whose values the tests set, and the records drawn
// since a mark, read back as the player reads them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../ReportTestSupport.h"
#include "output/KivFile.h"
#include "output/KivFileRecord.h"
#include "output/KivOut.h"
#include "output/KivStartup.h"
#include "platform/classes/Component.h"
#include "platform/controls/Application.h"
#include "platform/rtl/Streams.h"
#include "report/VekBand.h"
#include "report/VekCtrl.h"
#include "report/VekPage.h"
#include "report/VekReport.h"
#include "report/VekVar.h"

namespace graphic {

inline std::string U8(StringView s) { return StringToUtf8(s); }

using reporttest::Freed;
using reporttest::TOwned;

// Where the band's top left corner stands on the page when a label prints.
constexpr int kPageX = 50;
constexpr int kPageY = 100;

// A record as kivtool dump names it, without the leading id.
inline std::string Describe(const TKivRecord& r)
{
    const std::string text = KivDescribeRecord(r);
    const size_t space = text.find(' ');
    return space == std::string::npos ? text : text.substr(space + 1);
}

class GraphicTest : public ::testing::Test {
protected:
    explicit GraphicTest(int PixelsPerInch = 96)
    {
        KivOutputStartup();
        Owner.reset(new TComponent(nullptr));
        Report = new TVekReport(Owner.get());
        Report->SetPixelsPerInch(PixelsPerInch);
        Page = new TVekGrouppage(Owner.get());
        Page->SetParent(Report);
        Band = new TVekBand(Owner.get());
        Band->SetParent(Page);
        Band->SetBounds(0, 0, 600, 40);
        Job.SetDestination(kdKivFile);
        Job.SetPixelsPerInchX(PixelsPerInch);
        Job.SetPixelsPerInchY(PixelsPerInch);
        Job.BeginDoc();
        Page->SetPrintTo(&Job);
        Page->SetXPos(kPageX);
        Page->SetYPos(kPageY);
        Page->SetLastPagePos(kPageY);
        Application()->ClearShownExceptions();
    }

    ~GraphicTest() override
    {
        Page->SetPrintTo(nullptr);
        Job.Abort();
        Owner.reset();
    }

    template <typename L>
    L* Make(int left, int top, int width, int height, TVekBand* band = nullptr)
    {
        auto* label = new L(Owner.get());
        label->SetParent(band ? band : Band);
        label->SetBounds(left, top, width, height);
        label->Font()->SetName(u"Arial");
        label->Font()->SetHeight(-12);
        return label;
    }

    // An expression variable on the page holding a value the test sets.
    TVekExprVar* Var(const String& name, TVekDataTypes type)
    {
        auto* var = new TVekExprVar(Owner.get());
        var->SetName(name);
        var->SetParent(Page);
        var->SetDataType(type);
        var->Initialize();
        var->SetUpdateMode(umNoUpdate);
        return var;
    }

    TVekExprVar* StreamVar(const String& name, TVekDataTypes type, const std::string& bytes)
    {
        TVekExprVar* var = Var(name, type);
        TMemoryStream stream;
        if (!bytes.empty())
            stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        stream.SetPosition(0);
        var->SetAsStream(stream);
        return var;
    }

    // A level of the page, numbered as a run numbers it.
    TVekLevel* AddLevel(const String& name)
    {
        auto* level = new TVekLevel(Owner.get());
        level->SetName(name);
        level->SetParent(Page);
        level->SetLevel(static_cast<int>(Page->Levels()->size()) - 1);
        return level;
    }

    // A total of Watched, accumulated at the detail level Level.
    TVekTotalvar* AddTotal(const String& name, TVekVar* Watched, TVekLevel* Level)
    {
        auto* total = new TVekTotalvar(Owner.get());
        total->SetName(name);
        total->SetParent(Page);
        total->SetVariable(Watched);
        total->SetUpdateLevel(Level);
        total->Initialize();
        return total;
    }

    // One detail record of value x, as the engine takes it.
    static void Record(TVekExprVar* Watched, TVekTotalvar* Total, double x)
    {
        Watched->SetAsFloat(x);
        Total->UpdateLast();
        Total->SetUpdateMode(umNeedUpdate);
        Total->UpdateData();
    }

    TKivKivFile& File() { return *Job.KivFile(); }
    int64_t Mark() { return File().Stream()->Position(); }

    std::vector<TKivRecord> Since(int64_t mark) { return reporttest::RecordsSince(File(), mark); }

    // The records of the given kinds, described.
    static std::vector<std::string> Drawing(const std::vector<TKivRecord>& records, std::vector<int> ids)
    {
        std::vector<std::string> out;
        for (const TKivRecord& r : records)
            if (std::find(ids.begin(), ids.end(), r.Id) != ids.end())
                out.push_back(Describe(r));
        return out;
    }

    static std::vector<TKivRecord> Only(const std::vector<TKivRecord>& records, int id)
    {
        return reporttest::RecordsOf(records, id);
    }

    // A page that begins: the position back at the top and nothing on it yet.
    void NextPage(int top = kPageY)
    {
        Job.NewPage();
        Page->SetYPos(top);
        Page->SetLastPagePos(top);
    }

    TOwned<TComponent> Owner;
    TVekReport* Report = nullptr;
    TVekGrouppage* Page = nullptr;
    TVekBand* Band = nullptr;
    TKivOutput Job;
};

}  // namespace graphic
