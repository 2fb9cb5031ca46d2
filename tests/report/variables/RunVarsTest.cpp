// Variables and data sources through whole runs: a data source shared by
// the master data and a database variable is opened and closed once, data
// sets open before the run stay open, and a total listed before the variable
// it totals still counts in exact currency.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "../ReportTestSupport.h"
#include "platform/controls/Application.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/printers/PrinterConfig.h"
#include "platform/printers/PrinterRegistry.h"
#include "platform/printers/Printers.h"
#include "report/PSetup.h"
#include "report/VekBand.h"
#include "report/VekPage.h"
#include "report/VekReport.h"
#include "report/VekStartup.h"
#include "report/VekVar.h"

namespace {

// Runs a one-page report over three in-memory records and checks what the run does to the data set
// and to a total. SetUp hangs everything on one Owner and gives the page its master data through
// Source; AmountVar puts a database variable on that same Source, so two users share one data set.
// The data set's open and close events drive the counters the tests read after Report->Run. Tests
// add their variables between SetUp and the run, and the order of adding is the order in the
// page's variable list.
class RunVarsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VekReportStartup();
        Folder = reporttest::MakeScratchFolder("kivvars");
        ASSERT_FALSE(Folder.empty());
        Config = reporttest::PdfPrintersInto(Folder);
        Printer()->SetPrinterIndex(Printer()->Printers().IndexOf(u"PDF"));
        Application()->SetAnswerProvider(&Answers);

        Owner = new TComponent(nullptr);
        Data = new TMemoryDataSet(Owner);
        Data->FieldDefs().Add(u"Amount", ftCurrency);
        for (double amount : {0.1, 0.2, 0.7})
            Data->AppendRecord({TVariant(amount)});
        // The counters are attached after the records are in, so nothing done while filling the
        // data set can count as an open or close of the run.
        Data->AfterOpen = [this](TDataSet*) { ++Opens; };
        Data->AfterClose = [this](TDataSet*) { ++Closes; };
        Source = new TDataSource(Owner);
        Source->SetDataSet(Data);

        Report = new TVekReport(Owner);
        Report->SetPrompt(false);
        Report->SetSuppressStatus(true);
        Page = new TVekGrouppage(Owner);
        Page->SetParent(Report);
        Page->PageSetup()->SetDestination(destFile);
        std::string file = (std::filesystem::path(Folder) / "vars.kiv").string();
        Page->SetKivFileName(String(file.begin(), file.end()));
        Page->SetDataSource(Source);
        Page->SetPageHead(Band(u"PageHead"));
        Page->SetDetail(Band(u"Detail"));
        Page->SetFoot(Band(u"Foot"));
    }

    void TearDown() override
    {
        // Messages still queued after the run are handled while the report, page and bands exist;
        // freeing Owner first would leave them without their targets.
        Application()->ProcessMessages();
        // Owner is still null when SetUp stopped at its folder assertion, because TearDown runs
        // even then.
        if (Owner)
            Owner->Free();
        Application()->SetAnswerProvider(nullptr);
        if (Printer()->Printing())
            Printer()->Abort();
        PrinterRegistry().RemoveTestPrinters();
        Config.reset();
        reporttest::RemoveScratchFolder(Folder);
    }

    TVekBand* Band(const String& name)
    {
        TVekBand* band = reporttest::NewLevelledBand(Owner, Page, name);
        band->SetHeight(20);
        return band;
    }

    // Needs the Detail band already set on the page, since the variable takes its update level
    // from there. The caller decides the list position by when it calls this.
    TVekDBVar* AmountVar()
    {
        auto* var = new TVekDBVar(Owner);
        var->SetName(u"AmountVar");
        var->SetParent(Page);
        var->SetDataSource(Source);
        var->SetDataField(u"Amount");
        var->SetUpdateLevel(Page->Detail()->Updatelevel());
        return var;
    }

    std::string Folder;
    std::unique_ptr<TPrinterConfigOverride> Config;
    TScriptedAnswers Answers;
    TComponent* Owner = nullptr;
    TMemoryDataSet* Data = nullptr;
    TDataSource* Source = nullptr;
    TVekReport* Report = nullptr;
    TVekGrouppage* Page = nullptr;
    int Opens = 0;
    int Closes = 0;
};

TEST_F(RunVarsTest, ASourceOfTheMasterDataAndAVariableIsOpenedOnceAndClosedOnce)
{
    TVekDBVar* amount = AmountVar();
    int details = 0;
    Page->Detail()->OnBeforePrint = [&](TVekBand*) { ++details; };
    Report->Run();
    EXPECT_EQ(details, 3);
    // The page and the variable both name Source, yet the data set sees one transition each way,
    // not one per user.
    EXPECT_EQ(Opens, 1);
    EXPECT_EQ(Closes, 1);
    EXPECT_FALSE(Data->Active());
    EXPECT_FALSE(amount->Running());
}

TEST_F(RunVarsTest, ADataSetOpenBeforeTheRunIsStillOpenAfterIt)
{
    AmountVar();
    Data->Open();
    Report->Run();
    EXPECT_TRUE(Data->Active());
    // Checked besides Active, because a close followed by a reopen would also leave the data set
    // active.
    EXPECT_EQ(Closes, 0);
}

TEST_F(RunVarsTest, WithoutClosingDataSourcesTheRunsDataStayOpenUntilThePageGoes)
{
    AmountVar();
    Page->SetCloseDataSources(false);
    Report->Run();
    EXPECT_TRUE(Data->Active());
    // A second run meets its entries again and reopens what was closed meanwhile.
    Data->Close();
    Report->Run();
    EXPECT_TRUE(Data->Active());
    // Freeing the report takes its page along, and that closes the data set. Data belongs to
    // Owner, so it can still be asked afterwards.
    Report->Free();
    EXPECT_FALSE(Data->Active());
}

TEST_F(RunVarsTest, ATotalListedBeforeItsVariableStillSumsExactCurrency)
{
    auto* total = new TVekTotalvar(Owner);
    total->SetName(u"Total1");
    total->SetParent(Page);
    total->SetUpdateLevel(Page->Detail()->Updatelevel());
    TVekDBVar* amount = AmountVar();
    total->SetVariable(amount);
    // Guards the premise of the test: if the list were ordered otherwise, the total would no
    // longer come before its variable and the sums below would prove nothing.
    ASSERT_EQ(Page->VarList()->front(), total);

    // The start values differ from the expected ones, so a foot band that is never printed fails
    // the test.
    int64_t footSum = -1;
    double footCount = -1;
    bool currency = false;
    Page->Foot()->OnBeforePrint = [&](TVekBand* band) {
        TVekData* sum = total->Getlevel(band->Updatelevel(), ttSum);
        currency = dynamic_cast<TVekCurrency*>(sum) != nullptr;
        footSum = sum->AsCurrency().Raw();
        footCount = total->Getlevel(band->Updatelevel(), ttCount)->AsFloat();
    };
    Report->Run();
    EXPECT_TRUE(currency);
    // Raw currency counts ten-thousandths: 0.1, 0.2 and 0.7 are 1000 + 2000 + 7000 = 10000,
    // exactly 1.
    EXPECT_EQ(footSum, 10000);
    EXPECT_DOUBLE_EQ(footCount, 3);
}

}  // namespace
