// What the engine tests share: a form with a report, its group page and the
// five main bands (each with its own update level), an in-memory master data
// set, probe labels that write a text at a known place, and a pass driven by
// hand the way the report drives it, whose recorded pages are read back as
// texts with their positions.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../ReportTestSupport.h"
#include "output/KivFile.h"
#include "output/KivFileFormat.h"
#include "output/KivFileRecord.h"
#include "output/KivOut.h"
#include "platform/controls/Application.h"
#include "platform/controls/Forms.h"
#include "platform/db/DB.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/printers/PrinterConfig.h"
#include "report/PSetup.h"
#include "report/VekBand.h"
#include "report/VekCtrl.h"
#include "report/VekGroup.h"
#include "report/VekPage.h"
#include "report/VekReport.h"
#include "report/VekVar.h"

namespace engine {

inline std::string U8(StringView s) { return StringToUtf8(s); }

// Writes its text at the band's position plus its own offset; the text comes
// from a function when one is given (a variable's value, a counter).
class TProbeLabel : public TVekLabel {
public:
    explicit TProbeLabel(TComponent* AOwner) : TVekLabel(AOwner) {}

    std::function<String()> Text;

    String GetDataNow() override { return Text ? Text() : Caption(); }

    // A label that printed once must be able to print again in the next row set.
    void StartPrint() override
    {
        FEndPrint = false;
        FEndPrint = !PrintOk();
    }

    void Print(TVekPage* oPage, int) override
    {
        if (!PrintOk())
            return;
        if (TKivCanvas* canvas = oPage->Canvas())
            canvas->Textout(oPage->XPos() + Left(), oPage->YPos() + Top(), GetDataNow());
    }
};

// A label of Lines lines of LineHeight pixels that continues over chunks.
class TLinesLabel : public TVekLabel {
public:
    explicit TLinesLabel(TComponent* AOwner) : TVekLabel(AOwner) {}

    int Lines = 1;
    int LineHeight = 20;
    String Prefix = u"line ";

    void StartPrint() override
    {
        FEndPrint = !PrintOk();
        FNext = 0;
    }
    int SpendHeight(TVekPage*, int Space) override { return PrintOk() ? Fit(Space) * LineHeight : 0; }
    int PrintHeight(TVekPage* oPage, int Space, int) override
    {
        if (!PrintOk())
            return 0;
        const int n = Fit(Space);
        if (TKivCanvas* canvas = oPage->Canvas(); canvas && oPage->PrintOk())
            for (int i = 0; i < n; ++i)
                canvas->Textout(oPage->XPos() + Left(), oPage->YPos() + i * LineHeight, Prefix + IntToStr(FNext + i));
        FNext += n;
        if (FNext >= Lines)
            FEndPrint = true;
        return n * LineHeight;
    }

private:
    int Fit(int Space) const
    {
        const int left = Lines - FNext;
        return Space < 0 ? left : std::max(0, std::min(left, Space / LineHeight));
    }
    int FNext = 0;
};

struct PageText {
    int X = 0;
    int Y = 0;
    std::string Text;
};
using Pages = std::vector<std::vector<PageText>>;

// The texts of one recorded page, in drawing order.
inline std::vector<std::string> Texts(const std::vector<PageText>& page)
{
    std::vector<std::string> out;
    for (const PageText& t : page)
        out.push_back(t.Text);
    return out;
}

inline std::vector<std::string> AllTexts(const Pages& pages)
{
    std::vector<std::string> out;
    for (const auto& page : pages)
        for (const PageText& t : page)
            out.push_back(t.Text);
    return out;
}

inline const PageText* Find(const std::vector<PageText>& page, const std::string& text)
{
    for (const PageText& t : page)
        if (t.Text == text)
            return &t;
    return nullptr;
}

class EngineTest : public ::testing::Test {
public:
    void SetUp() override
    {
        Folder = reporttest::MakeScratchFolder("kivengine");
        ASSERT_FALSE(Folder.empty());
        Config = reporttest::PdfPrintersInto(Folder);

        Application()->ClearShownExceptions();
        Form = new TForm(Application());
        Form->SetName(u"Form1");
        Report = new TVekReport(Form);
        Report->SetName(u"Report1");
        Report->SetParent(Form);
        Page = new TVekGrouppage(Form);
        Page->SetName(u"Page1");
        Page->SetParent(Report);
        Setup()->SetSize(psLetter);
        Setup()->SetWidth(8.5);
        Setup()->SetHeight(11);
        Setup()->SetDestination(destScreen);
        // The tests read the pages themselves: no viewer.
        Page->OnPreview = TNotifyEvent([](TObject*) {}, u"NoPreview");

        Head = MainBand(u"Head", 0);
        PageHead = MainBand(u"PageHead", 0);
        Detail = MainBand(u"Detail", 20);
        PageFoot = MainBand(u"PageFoot", 0);
        Foot = MainBand(u"Foot", 0);
        Page->SetHead(Head);
        Page->SetPageHead(PageHead);
        Page->SetDetail(Detail);
        Page->SetPageFoot(PageFoot);
        Page->SetFoot(Foot);
        // As a new page makes it: a report header that prints takes a page of its own.
        Head->SetVisible(false);

        Data = new TMemoryDataSet(Form);
        Data->SetName(u"Data");
        Data->FieldDefs().Add(u"Name", ftString, 40);
        Data->FieldDefs().Add(u"Country", ftString, 40);
        Data->FieldDefs().Add(u"City", ftString, 40);
        Data->FieldDefs().Add(u"Amount", ftInteger, 0);
        Source = new TDataSource(Form);
        Source->SetName(u"dsData");
        Source->SetDataSet(Data);
        Page->SetDataSource(Source);
    }

    void TearDown() override
    {
        Job.reset();
        Form->Free();
        Application()->ProcessMessages();
        Config.reset();
        reporttest::RemoveScratchFolder(Folder);
    }

    TVekPageSetup* Setup() const { return Page->PageSetup(); }

    TVekLevel* AddLevel(const String& name)
    {
        auto* level = new TVekLevel(Form);
        level->SetName(name);
        level->SetParent(Page);
        return level;
    }

    template <typename B = TVekBand>
    B* AddBand(const String& name, int height, TVekLevel* level = nullptr)
    {
        auto* band = new B(Form);
        band->SetName(name);
        band->SetParent(Page);
        band->SetBounds(0, 0, 600, height);
        band->SetUpdatelevel(level);
        return band;
    }

    TVekBand* MainBand(const String& name, int height)
    {
        return AddBand(name, height, AddLevel(name + u"Level"));
    }

    template <typename B>
    B* Attach(const String& name, int height, TVekBand* main, TVekLevel* level = nullptr)
    {
        auto* band = AddBand<B>(name, height, level);
        band->SetBand(main);
        return band;
    }

    TProbeLabel* Text(TVekBand* band, const String& text, int left = 0, int top = 0)
    {
        auto* label = new TProbeLabel(Form);
        label->SetParent(band);
        label->SetBounds(left, top, 100, 16);
        label->SetCaption(text);
        return label;
    }

    TProbeLabel* Text(TVekBand* band, std::function<String()> text, int left = 0, int top = 0)
    {
        TProbeLabel* label = Text(band, u"", left, top);
        label->Text = std::move(text);
        return label;
    }

    // A variable reading a field of the master data set at a level.
    TVekDBVar* Field(const String& field, TVekLevel* level)
    {
        auto* var = new TVekDBVar(Form);
        var->SetName(u"v" + field + IntToStr(++FVarCount));
        var->SetParent(Page);
        var->SetDataSource(Source);
        var->SetDataField(field);
        var->SetUpdateLevel(level);
        return var;
    }

    TVekGroup* AddGroup(const String& name, TVekVar* var, int headHeight = 20, int footHeight = 20)
    {
        auto* group = new TVekGroup(Form);
        group->SetName(name);
        group->SetParent(Page);
        group->SetVariable(var);
        group->SetLevel(ListCount(FGroups));
        FGroups.push_back(group);
        group->SetHeader(MainBand(name + u"Header", headHeight));
        group->SetFooter(MainBand(name + u"Footer", footHeight));
        return group;
    }

    void AddRecords(const std::vector<std::vector<TVariant>>& rows)
    {
        for (const auto& row : rows)
            Data->AppendRecord(row);
    }

    void AddNames(int count)
    {
        for (int i = 1; i <= count; ++i)
            Data->AppendRecord({TVariant(u"N" + IntToStr(i)), TVariant(u"C"), TVariant(u"X"), TVariant(i)});
    }

    // The page's body: from below the top margin to the page footer.
    int Top() const { return Page->TopMarginPixels(); }
    int Bottom() const { return Page->PageHeight() + Page->TopMarginPixels(); }

    // One pass as the report drives it, into a page-file document. Records
    // are read back before the document ends, when the pages are still the
    // job's; Steps counts the generation steps.
    Pages RunPass(TKivDestination destination = kdKivFile)
    {
        Job = std::make_unique<TKivOutput>();
        Job->SetPixelsPerInchX(Page->PixelsPerInch());
        Job->SetPixelsPerInchY(Page->PixelsPerInch());
        Job->SetDestination(destination);
        Page->SetPrintTo(Job.get());
        Pages pages;
        Page->PageStart();
        Steps = 0;
        if (Page->InitReport()) {
            Page->BeginDoc();
            Page->StartReport();
            while (Page->Printing() && Steps < 10000) {
                Page->Process();
                ++Steps;
                Percents.push_back(Page->PercentDone());
            }
            Page->EndReport();
            pages = Read();
            Page->EndDoc();
            Page->PageEnd();
        } else {
            Page->PageEnd();
            Refused = true;
        }
        Page->UnInitReport();
        Page->SetPrintTo(nullptr);
        return pages;
    }

    Pages Read()
    {
        Pages pages;
        TKivKivFile* file = Job->KivFile();
        if (!file)
            return pages;
        TKivStream& s = *file->Stream();
        const int64_t end = s.Position();
        const int count = file->Pages().Count();
        for (int i = 0; i < count; ++i) {
            const int64_t from = file->Page(i)->Pos;
            const int64_t to = i + 1 < count ? file->Page(i + 1)->Pos : end;
            s.SetPosition(from);
            std::vector<PageText> page;
            TKivRecord r;
            while (s.Position() < to && KivReadRecord(*file, r))
                if (r.Id == krTextout)
                    page.push_back({r.X, r.Y, U8(r.Text)});
            pages.push_back(page);
        }
        s.SetPosition(end);
        return pages;
    }

    std::string Folder;
    std::unique_ptr<TPrinterConfigOverride> Config;
    TForm* Form = nullptr;
    TVekReport* Report = nullptr;
    TVekGrouppage* Page = nullptr;
    TVekBand* Head = nullptr;
    TVekBand* PageHead = nullptr;
    TVekBand* Detail = nullptr;
    TVekBand* PageFoot = nullptr;
    TVekBand* Foot = nullptr;
    TMemoryDataSet* Data = nullptr;
    TDataSource* Source = nullptr;
    std::unique_ptr<TKivOutput> Job;
    int Steps = 0;
    std::vector<float> Percents;
    bool Refused = false;

private:
    static int ListCount(const std::vector<TVekGroup*>& groups) { return static_cast<int>(groups.size()); }
    std::vector<TVekGroup*> FGroups;
    int FVarCount = 0;
};

}  // namespace engine
