// What the page tests share: a form with a report and its group page, the
// printers without CUPS and with PDFs in a scratch folder, the five main
// bands with probe labels over an in-memory data set, and a pass driven by
// hand the way the report drives it.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "../ReportTestSupport.h"
#include "output/KivFile.h"
#include "output/KivOut.h"
#include "output/KivView.h"
#include "platform/controls/Application.h"
#include "platform/controls/Forms.h"
#include "platform/db/DB.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/printers/PrinterConfig.h"
#include "report/PSetup.h"
#include "report/VekBand.h"
#include "report/VekCtrl.h"
#include "report/VekPage.h"
#include "report/VekReport.h"
#include "report/VekStartup.h"
#include "report/VekVar.h"

namespace pagetest {

inline std::string U8(StringView s) { return StringToUtf8(s); }

// Writes its text (or what its function answers) at the band's position.
class TProbeLabel : public TVekLabel {
public:
    explicit TProbeLabel(TComponent* AOwner) : TVekLabel(AOwner) {}
    // Evaluated whenever the label's text is asked for, so it can follow the current record. When
    // it is not set, the caption is used.
    std::function<String()> Text;
    String GetDataNow() override { return Text ? Text() : Caption(); }
    // Adds the label's own offset to the page's current position, so the text lands where the band
    // is being printed. Nothing is written when PrintOk refuses or the page has no canvas.
    void Print(TVekPage* oPage, int) override
    {
        if (PrintOk())
            if (TKivCanvas* canvas = oPage->Canvas())
                canvas->Textout(oPage->XPos() + Left(), oPage->YPos() + Top(), GetDataNow());
    }
};

// Form owns the report, the page and whatever AddBand, Text and MakeReport create, so freeing it
// clears them all. Job, the printer configuration and the scratch folder belong to the fixture
// itself.
class PageTest : public ::testing::Test {
public:
    void SetUp() override
    {
        VekReportStartup();
        Folder = reporttest::MakeScratchFolder("kivpage");
        ASSERT_FALSE(Folder.empty());
        Config = reporttest::PdfPrintersInto(Folder);
        // The list of shown exceptions lives in the Application and outlasts a test. Tests that
        // count its entries need it empty at the start.
        Application()->ClearShownExceptions();

        Form = new TForm(Application());
        Form->SetName(u"Form1");
        Report = new TVekReport(Form);
        Report->SetName(u"Report1");
        Report->SetParent(Form);
        Page = new TVekGrouppage(Form);
        Page->SetName(u"Page1");
        Page->SetParent(Report);
        Page->PageSetup()->SetSize(psLetter);
        Page->PageSetup()->SetWidth(8.5);
        Page->PageSetup()->SetHeight(11);
    }

    // The job goes first, then the form with the page. Viewers belong to the Application and
    // survive the form, so they are freed separately. The printer override and its folder go last,
    // once nothing that could print is left.
    void TearDown() override
    {
        Job.reset();
        Form->Free();
        FreeViewers();
        Config.reset();
        reporttest::RemoveScratchFolder(Folder);
    }

    static void FreeViewers()
    {
        // Lets pending messages run first, so a viewer already waiting to be released is gone
        // before the list is walked.
        Application()->ProcessMessages();
        // Counts down because Free takes the viewer out of this same list; counting up would skip
        // the component that moves into its place.
        for (int i = Application()->ComponentCount() - 1; i >= 0; --i)
            if (auto* viewer = dynamic_cast<TKivViewer*>(Application()->Components(i)))
                viewer->Free();
    }

    static std::vector<TKivViewer*> Viewers()
    {
        std::vector<TKivViewer*> out;
        for (int i = 0; i < Application()->ComponentCount(); ++i)
            if (auto* viewer = dynamic_cast<TKivViewer*>(Application()->Components(i)))
                out.push_back(viewer);
        return out;
    }

    // Creates the band on the page together with an update level of its own, named after the band:
    // "Detail" gets "DetailLevel". Both belong to Form.
    template <typename B = TVekBand>
    B* AddBand(const String& name, int height)
    {
        auto* band = new B(Form);
        band->SetName(name);
        band->SetParent(Page);
        band->SetBounds(0, 0, 600, height);
        auto* level = new TVekLevel(Form);
        level->SetName(name + u"Level");
        level->SetParent(Page);
        band->SetUpdatelevel(level);
        return band;
    }

    // Puts a probe label at the band's top left corner. The function is kept by the label, so what
    // it captures must live as long as the label can print.
    TProbeLabel* Text(TVekBand* band, std::function<String()> text)
    {
        auto* label = new TProbeLabel(Form);
        label->SetParent(band);
        label->SetBounds(0, 0, 100, 16);
        label->Text = std::move(text);
        return label;
    }

    // Main bands, a detail of 100 pixels (seven to a page) and Count records.
    void MakeReport(int count)
    {
        // The head has no height and is hidden, so it takes no room from the details.
        Page->SetHead(AddBand(u"Head", 0));
        Page->Head()->SetVisible(false);
        Page->SetPageHead(AddBand(u"PageHead", 100));
        Page->SetDetail(AddBand(u"Detail", 100));
        Page->SetPageFoot(AddBand(u"PageFoot", 60));
        Page->SetFoot(AddBand(u"Foot", 0));
        // Looks up the data set through the page at print time, which is why the label can be made
        // before the data source is assigned below. The record with N = 3 prints as "D3".
        Text(Page->Detail(), [this] { return u"D" + Page->DataSet()->FieldByName(u"N")->AsString(); });
        Data = new TMemoryDataSet(Form);
        Data->SetName(u"Data");
        // The field has to be defined before records are appended. They are numbered 1 to count,
        // and a count of zero leaves the data set empty.
        Data->FieldDefs().Add(u"N", ftInteger, 0);
        for (int i = 1; i <= count; ++i)
            Data->AppendRecord({TVariant(i)});
        auto* source = new TDataSource(Form);
        source->SetName(u"dsData");
        source->SetDataSet(Data);
        Page->SetDataSource(source);
    }

    // One pass as the report drives it; Step runs after every generation step.
    void RunPass(std::function<void()> Step = {})
    {
        // Replaces the job of an earlier pass. Job stays alive after RunPass, so a test can still
        // ask it for its file and destination.
        Job = std::make_unique<TKivOutput>();
        Job->SetPixelsPerInchX(Page->PixelsPerInch());
        Job->SetPixelsPerInchY(Page->PixelsPerInch());
        // Records into a page file. Where the pages go from there is chosen by the destination in
        // the page setup.
        Job->SetDestination(kdKivFile);
        Page->SetPrintTo(Job.get());
        Page->PageStart();
        // Undoes the setup in its destructor, so the page lets go of the job on the normal way
        // out, when an assertion returns early and when a step throws.
        struct End {
            PageTest* t;
            ~End()
            {
                t->Page->UnInitReport();
                t->Page->SetPrintTo(nullptr);
            }
        } end{this};
        // A failed assertion returns from RunPass alone; the calling test goes on with its next
        // line.
        ASSERT_TRUE(Page->InitReport());
        Page->BeginDoc();
        Page->StartReport();
        // Limits the loop to 1000 steps, so a page that does not stop printing fails its test
        // instead of hanging it.
        for (int guard = 0; Page->Printing() && guard < 1000; ++guard) {
            Page->Process();
            if (Step)
                Step();
        }
        Page->EndReport();
        Page->EndDoc();
        Page->PageEnd();
    }

    // Builds a path and creates nothing.
    String InFolder(const std::string& name) const { return S((std::filesystem::path(Folder) / name).string()); }

    std::string Folder;
    std::unique_ptr<TPrinterConfigOverride> Config;
    TForm* Form = nullptr;
    TVekReport* Report = nullptr;
    TVekGrouppage* Page = nullptr;
    // Null until MakeReport is called; owned by Form.
    TMemoryDataSet* Data = nullptr;
    std::unique_ptr<TKivOutput> Job;
};

}  // namespace pagetest
