// kivdesign's commands for the band manager: bands and groups added and
// deleted through the page's band manager window, as its menus do it.
#include <algorithm>
#include <memory>

#include "design/PAGEMAN.h"
#include "platform/controls/Application.h"
#include "platform/controls/Menus.h"
#include "report/VekBand.h"
#include "report/VekDSource.h"
#include "report/VekGroup.h"
#include "report/VekPage.h"
#include "tools/kivdesign/KivDesignCommands.h"
#include "tools/kivdesign/KivDesignSession.h"

namespace {

// The page's band manager, made hidden as the page's component editor makes
// it when the designer has no editor for the page.
TVekPageManager* ManagerOf(TKivDesignSession& s, TVekPage* page)
{
    // A double click runs the page's component editor, which may make the manager itself. What the
    // page then holds decides the next step, so a page that already has a manager keeps it and no
    // second one is made.
    if (!page->PageManager())
        s.Designer().ComponentDblClick(page);
    // The cast also yields null when the page has no manager at all, so both that case and a
    // manager of another type lead to a new one.
    auto* manager = dynamic_cast<TVekPageManager*>(page->PageManager());
    if (!manager) {
        manager = new TVekPageManager(Application());
        manager->SetPage(page);
        manager->SetPageDesigner(&s.Designer());
        page->SetPageManager(manager);
    }
    // The lists are refreshed on each call, because bands and groups may have changed since the
    // manager was last used, and the selecting that follows goes by what the manager lists.
    manager->UpdateLists();
    return manager;
}

// Makes the named band the manager's selection. The click handlers are given a menu item or the
// manager as sender but no band, so this has to come before them. A band of another page, or one
// the manager does not list, is refused here, before a handler could act on some other selection.
TVekBand* SelectedBand(TKivDesignSession& s, TVekPageManager* manager, const String& name)
{
    auto* band = s.FindOf<TVekBand>(name, u"a band");
    if (band->Page() != manager->Page() || !manager->SelectBand(band))
        throw Exception(u"The band manager does not list the band " + name);
    return band;
}

// Returns a copy, empty when the page has no band list, so a list taken before a command stays as
// it was while the command changes the page's own.
std::vector<TVekBand*> BandsOf(TVekPage* page)
{
    return page->Bands() ? *page->Bands() : std::vector<TVekBand*>();
}

// Runs a band command and says which band it made.
template <typename Command>
void Added(TKivDesignSession& s, TVekPage* page, Command command)
{
    // The handlers return nothing, so the new bands are found by comparing pointers before and
    // after. A command that makes several bands gets one line for each, and one that makes none
    // prints nothing.
    const std::vector<TVekBand*> before = BandsOf(page);
    command();
    // Settling comes before the report, so an error caught by the application's hook is thrown
    // here and no band is announced.
    s.Settle();
    for (TVekBand* band : BandsOf(page))
        if (std::find(before.begin(), before.end(), band) == before.end())
            s.Say(u"added band " + band->Name());
}

// The first argument picks the form of the command, and the counts checked below include it: "sub
// above Detail1" is three arguments. Words are checked before the manager is touched, so a
// mistyped line changes nothing on the page.
void AddBand(TKivDesignSession& s, const TKivDesignArgs& args)
{
    const String usage =
        u"add band sub above|below BAND | add band subdata BAND [GUIDE] | add band datahead|datafoot BAND | "
        u"add band overlay first|last [REPORT]";
    if (args.empty())
        throw EKivDesignUsage(u"usage: " + usage);
    const String& kind = args[0];
    if (SameText(kind, u"sub")) {
        KivDesignArgCount(args, 3, 3, usage);
        const bool above = SameText(args[1], u"above");
        if (!above && !SameText(args[1], u"below"))
            throw EKivDesignUsage(u"usage: " + usage);
        TVekPage* page = s.FindOf<TVekBand>(args[2], u"a band")->Page();
        TVekPageManager* manager = ManagerOf(s, page);
        SelectedBand(s, manager, args[2]);
        Added(s, page, [&] { manager->addbandClick(above ? manager->Above1 : manager->Below1); });
    } else if (SameText(kind, u"subdata")) {
        KivDesignArgCount(args, 2, 3, usage);
        TVekPage* page = s.FindOf<TVekBand>(args[1], u"a band")->Page();
        TVekPageManager* manager = ManagerOf(s, page);
        SelectedBand(s, manager, args[1]);
        // The menu offers one item per data-source guide, numbered from 1.
        auto item = std::make_unique<TMenuItem>(nullptr);
        // Without a guide the item keeps the tag it was made with.
        if (args.size() == 3) {
            auto* guide = s.FindOf<TVekDSGuide>(args[2], u"a data-source guide");
            const std::vector<TVekDSGuide*>* guides = page->DataSourceList();
            // Positions count within the page's own guide list. When there is no list the iterator
            // is only a placeholder, and the test below looks at the list first so that it is not
            // compared.
            auto it = guides ? std::find(guides->begin(), guides->end(), guide) : std::vector<TVekDSGuide*>::const_iterator();
            if (!guides || it == guides->end())
                throw Exception(u"The guide " + args[2] + u" is not on the band's page");
            // The first guide is at offset 0 and gets tag 1, the third gets tag 3.
            item->SetTag(static_cast<intptr_t>(it - guides->begin()) + 1);
        }
        Added(s, page, [&] { manager->subdataaddClick(item.get()); });
    } else if (SameText(kind, u"datahead") || SameText(kind, u"datafoot")) {
        KivDesignArgCount(args, 2, 2, usage);
        TVekPage* page = s.FindOf<TVekBand>(args[1], u"a band")->Page();
        TVekPageManager* manager = ManagerOf(s, page);
        SelectedBand(s, manager, args[1]);
        const bool head = SameText(kind, u"datahead");
        Added(s, page, [&] { manager->addheadfootbandClick(head ? manager->DataHeader1 : manager->DataFooter1); });
    } else if (SameText(kind, u"overlay")) {
        KivDesignArgCount(args, 2, 3, usage);
        const bool first = SameText(args[1], u"first");
        if (!first && !SameText(args[1], u"last"))
            throw EKivDesignUsage(u"usage: " + usage);
        // An overlay hangs on no band, so nothing is selected. With no report named, the session
        // takes the page from the designer's selection or from the form's only report.
        TVekPage* page = s.Page(args.size() == 3 ? args[2] : String());
        TVekPageManager* manager = ManagerOf(s, page);
        Added(s, page, [&] { manager->AddOverLayClick(first ? manager->PrintFirst1 : manager->PrintLast1); });
    } else {
        throw EKivDesignUsage(u"usage: " + usage);
    }
}

// Works like the band commands: the groups are copied first, the manager's handler runs, and
// whatever was not in the copy is reported by name.
void AddGroup(TKivDesignSession& s, const TKivDesignArgs& args)
{
    KivDesignArgCount(args, 0, 1, u"add group [REPORT]");
    TVekPage* page = s.Page(args.empty() ? String() : args[0]);
    TVekPageManager* manager = ManagerOf(s, page);
    const std::vector<TVekGroup*> before = page->Groups() ? *page->Groups() : std::vector<TVekGroup*>();
    manager->GroupAddClick(manager);
    s.Settle();
    if (page->Groups())
        for (TVekGroup* group : *page->Groups())
            if (std::find(before.begin(), before.end(), group) == before.end())
                s.Say(u"added group " + group->Name());
}

// The band is looked up twice, first for its page, which leads to the manager, and then to select
// it there. The delete handler works on that selection.
void DeleteBand(TKivDesignSession& s, const TKivDesignArgs& args)
{
    KivDesignArgCount(args, 1, 1, u"delete band BAND");
    TVekPage* page = s.FindOf<TVekBand>(args[0], u"a band")->Page();
    TVekPageManager* manager = ManagerOf(s, page);
    SelectedBand(s, manager, args[0]);
    manager->btnDeleteClick(manager);
    s.Settle();
}

// A group's page is taken from its parent, so a group placed on anything but a page is refused
// before a manager is sought.
void DeleteGroup(TKivDesignSession& s, const TKivDesignArgs& args)
{
    KivDesignArgCount(args, 1, 1, u"delete group GROUP");
    auto* group = s.FindOf<TVekGroup>(args[0], u"a group");
    TVekPage* page = dynamic_cast<TVekPage*>(group->Parent());
    if (!page)
        throw Exception(u"The group " + args[0] + u" is on no page");
    TVekPageManager* manager = ManagerOf(s, page);
    if (!manager->SelectGroup(group))
        throw Exception(u"The band manager does not list the group " + args[0]);
    manager->GroupDeleteClick(manager);
    s.Settle();
}

}  // namespace

// The name's words are matched and removed before the handler runs: "add band sub above Detail1"
// reaches AddBand as "sub", "above", "Detail1".
void KivBandManagerCommands(TKivDesignCommands& Commands)
{
    Commands.Add(u"add band", u"add band sub above|below BAND, subdata BAND [GUIDE], datahead|datafoot BAND, overlay first|last [REPORT]",
                 AddBand);
    Commands.Add(u"add group", u"add group [REPORT]", AddGroup);
    Commands.Add(u"delete band", u"delete band BAND", DeleteBand);
    Commands.Add(u"delete group", u"delete group GROUP", DeleteGroup);
}
