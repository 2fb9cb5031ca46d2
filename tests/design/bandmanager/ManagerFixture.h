// What the band manager tests share: a form being designed with a report,
// its group page and the five main bands, a band manager on the page, and
// builders for the other bands and groups made the way a loaded form has
// them (not through the manager), plus a one-line picture of the page's
// bands, levels, groups and guides to compare before and after a command.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../DesignTestSupport.h"
#include "design/PAGEMAN.h"
#include "design/VekBandTree.h"
#include "platform/controls/Application.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/ide/DesignEnvironment.h"
#include "platform/ide/FormDesigner.h"
#include "report/VekBand.h"
#include "report/VekDSource.h"
#include "report/VekGroup.h"
#include "report/VekPage.h"
#include "report/VekReport.h"
#include "report/VekStartup.h"
#include "report/VekVar.h"

namespace bandmanager {

// Gives narrow text that can be compared with plain literals and that GoogleTest prints readably.
inline std::string U8(StringView s) { return StringToUtf8(s); }

// A page whose band layout can be made to fail, as a design-time step of a
// command can fail halfway.
class TTestPage : public TVekGrouppage {
public:
    explicit TTestPage(TComponent* AOwner) : TVekGrouppage(AOwner) {}
    bool FailArrange = false;
    // Counts attempts, including those that fail, because it is raised before the check.
    int Arranged = 0;
    int VarListUpdates = 0;
    void UpdateVarList() override
    {
        ++VarListUpdates;
        TVekGrouppage::UpdateVarList();
    }
    void ArrangeBands() override
    {
        ++Arranged;
        // Raises before the base class lays anything out, so a failed layout moves no band by
        // itself.
        if (FailArrange)
            throw Exception(u"The bands could not be laid out.");
        TVekGrouppage::ArrangeBands();
    }
};

// A form designer that can refuse to hear of a change, as a last step of a
// command can fail.
class TTestDesigner : public TFormDesigner {
public:
    using TFormDesigner::TFormDesigner;
    bool FailModified = false;
    void Modified() override
    {
        // Raises in place of passing the notice on, so a refused change never reaches the base
        // class.
        if (FailModified)
            throw Exception(u"The designer refused the change.");
        TFormDesigner::Modified();
    }
};

class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the first report component is made.
        VekReportStartup();
        // Questions are answered from the script and recorded there, so no test waits for a
        // person.
        Application()->SetAnswerProvider(&Answers);
        // The form owns the report, page, bands and levels made here, so freeing it in TearDown
        // frees them too.
        Form = new TForm(nullptr);
        Form->SetName(u"Form1");
        Report = new TVekReport(Form);
        Report->SetName(u"Report1");
        Report->SetParent(Form);
        Page = new TTestPage(Form);
        Page->SetName(u"ReportPage");
        Page->SetParent(Report);
        // The five main bands fill the page's fixed places. The last argument marks the level as a
        // header's, which is so for the report header and page header alone.
        Page->SetHead(MainBand(u"ReportHeaderBand", u"Report Header", true));
        Page->SetPageHead(MainBand(u"PageHeaderBand", u"Page Header", true));
        Page->SetDetail(MainBand(u"DetailBand", u"Detail", false));
        Page->SetPageFoot(MainBand(u"PageFooterBand", u"Page Footer", false));
        Page->SetFoot(MainBand(u"ReportFooterBand", u"Report Footer", false));
        Application()->ProcessMessages();
        Designer.Open(Form);
        // Owned by the application and not by the form, so it adds nothing to the form's component
        // count in State.
        Manager = new TVekPageManager(Application());
        // The link is made in both directions: the manager has to know its page and the page its
        // manager.
        Manager->SetPage(Page);
        Page->SetPageManager(Manager);
        Manager->SetPageDesigner(&Designer);
        Refresh();
    }

    // The order matters: waiting messages are handled while their targets exist, the designer lets
    // go of the form before it is freed, and the answer provider is taken away last, before the
    // Answers member it points to is gone.
    void TearDown() override
    {
        Application()->ProcessMessages();
        Designer.Close();
        Form->SetDesigning(false);
        Form->Free();
        Application()->ProcessMessages();
        Application()->SetAnswerProvider(nullptr);
    }

    // The page orders its bands and the manager lists them again, as after loading.
    void Refresh()
    {
        // The page orders first, since the manager lists what the page then holds. Messages posted
        // by either step are handled before the test goes on.
        Page->OrderBands();
        Manager->UpdateLists();
        Application()->ProcessMessages();
    }

    // Makes the band a level of its own and ties the two together. The level's name comes from the
    // band's, so the band must be named first: DetailBand gets DetailBandlevel.
    TVekLevel* Level(TVekBand* band, bool isHeader)
    {
        auto* level = new TVekLevel(Form);
        level->SetParent(Page);
        level->SetName(band->Name() + u"level");
        level->SetIsHeader(isHeader);
        band->SetUpdatelevel(level);
        return level;
    }

    TVekBand* MainBand(const String& name, const String& bandName, bool header)
    {
        auto* band = new TVekBand(Form);
        band->SetName(name);
        band->SetParent(Page);
        band->SetBandName(bandName);
        band->SetBounds(0, 0, 600, 20);
        Level(band, header);
        return band;
    }

    // Common part of the bands that hang on another band. The page is the parent and main is only
    // linked. With ownLevel false the band shares main's level, so main must have been given its
    // level before. One name serves as both component name and band name.
    template <typename B>
    B* Attached(const String& name, TVekBand* main, bool ownLevel)
    {
        auto* band = new B(Form);
        band->SetName(name);
        band->SetParent(Page);
        band->SetBandName(name);
        band->SetBand(main);
        band->SetBounds(0, 0, 200, 20);
        if (ownLevel)
            Level(band, false);
        else
            band->SetUpdatelevel(main->Updatelevel());
        return band;
    }

    // Shares its main band's level, so adding one leaves the number of levels unchanged.
    TVekSubBand* Sub(const String& name, TVekBand* main, bool above = false, int order = 0)
    {
        auto* band = Attached<TVekSubBand>(name, main, false);
        band->SetAbove(above);
        band->SetOrderDirect(order);
        return band;
    }

    // Has a level of its own, named after it, which a command that adds or deletes such a band has
    // to handle as well.
    TVekSubDataBand* SubData(const String& name, TVekBand* main, int order = 0)
    {
        auto* band = Attached<TVekSubDataBand>(name, main, true);
        band->SetOrderDirect(order);
        return band;
    }

    // The band passed in is the sub-data band the header belongs to. Its own level is made as a
    // non-header level, like the footer's.
    TVekDataHeadBand* Head(const String& name, TVekBand* subData)
    {
        return Attached<TVekDataHeadBand>(name, subData, true);
    }

    TVekDataFootBand* Foot(const String& name, TVekBand* subData)
    {
        return Attached<TVekDataFootBand>(name, subData, true);
    }

    // Does not go through Attached, because it is linked to no main band; it still gets its own
    // level.
    TVekOverlayBand* Overlay(const String& name, bool first, int order = 0)
    {
        auto* band = new TVekOverlayBand(Form);
        band->SetName(name);
        band->SetFirst(first);
        band->SetParent(Page);
        band->SetBandName(name);
        band->SetOrderDirect(order);
        Level(band, false);
        return band;
    }

    TVekGroup* Group(const String& name, int level) { return designtest::NewGroup(Form, Page, name, level); }

    TDataSource* Source(const String& name) { return designtest::NewMemorySource(Form, name); }

    TVekDSGuide* Guide(TDataSource* source, TVekLevel* level)
    {
        return designtest::NewGuide(Form, Page, source, level);
    }

    // Searches by band name, not component name, and returns the first match, or null if there is
    // none or the page has no list yet. Tests use it after a deletion, when a pointer kept from
    // before may no longer be valid.
    TVekBand* BandNamed(StringView bandName) const
    {
        if (Page->Bands())
            for (TVekBand* band : *Page->Bands())
                if (band->BandName() == bandName)
                    return band;
        return nullptr;
    }

    // The bands as the manager lists them, by band name.
    std::string ListedBands() const
    {
        std::string out;
        for (int i = 0; i < Manager->BandList->Count(); ++i)
            out += (i ? "|" : "") + U8(Manager->BandList->Items()->Strings(i));
        return out;
    }

    std::string Groups() const
    {
        std::string out;
        if (Page->Groups())
            for (TVekGroup* group : *Page->Groups())
                out += (out.empty() ? "" : "|") + U8(group->Name()) + ":" + std::to_string(group->Level());
        return out;
    }

    // Sorted, so levels that come back in another order still compare equal. Bands and groups are
    // written in the page's order, so for them a changed position counts as a difference.
    std::string Levels() const
    {
        std::vector<std::string> names;
        if (Page->Levels())
            for (TVekLevel* level : *Page->Levels())
                names.push_back(U8(level->Name()));
        std::sort(names.begin(), names.end());
        std::string out;
        for (const std::string& name : names)
            out += (out.empty() ? "" : ",") + name;
        return out;
    }

    int LevelCount() const { return Page->Levels() ? static_cast<int>(Page->Levels()->size()) : 0; }

    // Everything a command may change on the page and in the manager's lists.
    std::string State() const
    {
        // Each band reads as name, order, main band and level. A sub band Labelled of order 0 on
        // Detail gives "Labelled(0>DetailBand@DetailBandlevel)". A missing link leaves its part
        // out.
        std::string out = "bands=";
        if (Page->Bands())
            for (TVekBand* band : *Page->Bands()) {
                out += U8(band->Name()) + "(" + std::to_string(band->Order());
                if (band->Band())
                    out += ">" + U8(band->Band()->Name());
                if (band->Updatelevel())
                    out += "@" + U8(band->Updatelevel()->Name());
                out += ") ";
            }
        out += "levels=" + Levels() + " groups=" + Groups() + " guides=";
        if (Page->DataSourceList())
            for (TVekDSGuide* guide : *Page->DataSourceList())
                out += U8(guide->Name()) + "@" + (guide->UpdateLevel() ? U8(guide->UpdateLevel()->Name()) : "-") + " ";
        // The component count gives away something that a failed command created and left on the
        // form, even if no list of the page mentions it. The manager's own rows follow, to show a
        // list that no longer agrees with the page.
        out += " components=" + std::to_string(Form->ComponentCount()) + " listed=" + ListedBands() + " grouprows=";
        for (int i = 0; i < Manager->grouplist->Count(); ++i)
            out += U8(Manager->grouplist->Items()->Strings(i)) + ",";
        // Only the number of group positions is compared, not what they hold.
        out += " grouppos=" + std::to_string(Manager->GroupPosList().size());
        return out;
    }

    TScriptedAnswers Answers;
    // Must stay above Designer, which takes a reference to it when it is built.
    TDesignEnvironment Environment;
    TTestDesigner Designer{Environment};
    TForm* Form = nullptr;
    TVekReport* Report = nullptr;
    TTestPage* Page = nullptr;
    TVekPageManager* Manager = nullptr;
};

}  // namespace bandmanager
