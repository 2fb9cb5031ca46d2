// kivdesign's commands for the label-dropping tool: the chosen variables (or
// every field of a data source) dropped onto a band as labels, laid out as
// the tool's buttons say, and the last drop taken back. The tool's question
// about a row wider than the page is always answered from the line, so that
// a script never waits for a person.
#include "design/KivDropLabels.h"
#include "design/KivFAsk.h"
#include "design/PAGEMAN.h"
#include "platform/controls/Application.h"
#include "report/VekBand.h"
#include "report/VekPage.h"
#include "tools/kivdesign/KivDesignCommands.h"
#include "tools/kivdesign/KivDesignSession.h"

namespace {

// Shared by the registration below and by the errors of DropVars, so the two cannot drift apart.
const char16_t* const DropUsage = u"drop BAND X Y [--layout row|divided|column] [--text none|BAND] [--place "
                                  u"above|left] "
                                  u"[--wide wrap|shrink|delete|ignore|cancel] VARIABLE...";
const char16_t* const FieldsUsage = u"drop-fields BAND X Y SOURCE [options as for drop]";

// The tool's window, made at the first drop and kept for the session's
// later drops and for undo.
TKivDropLabels* DropForm = nullptr;

// The initial values stand for options the line leaves out. Rest collects whatever is neither an
// option nor an option's value, in the order written: variables for drop, the data source for
// drop-fields.
struct TDropOptions {
    String Layout = u"row";
    String Text = u"none";
    String Place = u"above";
    String Wide = u"ignore";
    std::vector<String> Rest;
};

// Parsing starts at from, past the band and its position. Options and names may be mixed: "A
// --wide wrap B" gives Wide "wrap" and Rest A, B.
TDropOptions ParseOptions(const TKivDesignArgs& args, size_t from, const String& usage)
{
    TDropOptions o;
    for (size_t i = from; i < args.size(); ++i) {
        const String& a = args[i];
        // Two leading dashes make an argument an option, so a variable whose name begins that way
        // cannot be given.
        if (a.size() < 2 || a.substr(0, 2) != u"--") {
            o.Rest.push_back(a);
            continue;
        }
        if (i + 1 >= args.size())
            throw EKivDesignUsage(a + u" wants a value; usage: " + usage);
        // Stepping i here uses up the value; otherwise the next turn would take it for a variable
        // name.
        const String& v = args[++i];
        // Returns the spelling from the list, not the one typed, so that "ROW" becomes "row" and
        // the plain comparisons in SetLayout and TWidthAnswer hold.
        auto oneOf = [&](std::initializer_list<const char16_t*> allowed) {
            for (const char16_t* name : allowed)
                if (SameText(v, name))
                    return String(name);
            throw EKivDesignUsage(u"\"" + v + u"\" is no value of " + a + u"; usage: " + usage);
        };
        // Option names must match exactly, while their values may differ in case. The value of
        // --text is kept as typed, because the bands it may name are known only once the tool is
        // open; SetLayout checks it.
        if (a == u"--layout")
            o.Layout = oneOf({u"row", u"divided", u"column"});
        else if (a == u"--text")
            o.Text = v;
        else if (a == u"--place")
            o.Place = oneOf({u"above", u"left"});
        else if (a == u"--wide")
            o.Wide = oneOf({u"wrap", u"shrink", u"delete", u"ignore", u"cancel"});
        else
            throw EKivDesignUsage(u"Unknown option " + a + u"; usage: " + usage);
    }
    return o;
}

// Installs the answer to the width question for as long as the drop runs.
class TWidthAnswer {
public:
    explicit TWidthAnswer(const String& wide) : FPrevious(Application()->AnswerProvider())
    {
        // The choice is captured by copy, since the handler runs later, when the drop opens its
        // question.
        FAnswers.OnModalForm = [wide](TCustomForm* form) {
            auto* ask = dynamic_cast<TKivFastAskForm*>(form);
            if (!ask)
                return;
            // Cancelling needs no radio button, so it returns before one is chosen.
            if (wide == u"cancel") {
                ask->CancelBtn->Click();
                return;
            }
            // "ignore", the default, is what remains after the other three.
            TRadioButton* choice = wide == u"wrap"     ? ask->Wrap
                                   : wide == u"shrink" ? ask->Shrink
                                   : wide == u"delete" ? ask->Delete
                                                       : ask->Ignore;
            // The button must be checked before OK is clicked, as the click is what ends the
            // question.
            choice->SetChecked(true);
            ask->OkBtn->Click();
        };
        // The application now holds a pointer to this object's own member, which is why the class
        // cannot be copied and must give the old provider back before it goes.
        Application()->SetAnswerProvider(&FAnswers);
    }
    // Runs also when the drop throws, so later questions reach the earlier provider again.
    ~TWidthAnswer() { Application()->SetAnswerProvider(FPrevious); }
    TWidthAnswer(const TWidthAnswer&) = delete;
    TWidthAnswer& operator=(const TWidthAnswer&) = delete;

private:
    TAnswerProvider* FPrevious;
    TScriptedAnswers FAnswers;
};

// The page's data sources listed as its band manager lists them when it
// opens, so that the tool offers their fields.
void ListDataSources(TKivDesignSession& s, TVekPage* page)
{
    // Double-clicking the page in the designer stands in for the person opening its band manager;
    // a page that already has one is left alone.
    if (!page->PageManager())
        s.Designer().ComponentDblClick(page);
    if (auto* manager = dynamic_cast<TVekPageManager*>(page->PageManager()))
        manager->SetDataLists();
    s.Settle();
}

TKivDropLabels* Tool(TKivDesignSession& s, TVekPage* page)
{
    // The sources must be listed before the tool is shown, or it would have no categories for
    // them.
    ListDataSources(s, page);
    // The first call passes null; later ones hand the existing window back in with the page now
    // wanted.
    DropForm = KivShowDropLabels(DropForm, page);
    return DropForm;
}

void SetLayout(TKivDropLabels* t, const TDropOptions& o)
{
    TSpeedButton* layout = o.Layout == u"column" ? t->sbVert : o.Layout == u"divided" ? t->sbHorizdiv : t->sbHoriz;
    layout->SetDown(true);
    (o.Place == u"left" ? t->sbLeft : t->sbTop)->SetDown(true);
    // Entry 0 of the list stands for no text band. The search below therefore refuses 0 as well as
    // -1, the answer for a name not found.
    int textBand = 0;
    if (!SameText(o.Text, u"none")) {
        textBand = t->TextBand->Items()->IndexOf(o.Text);
        if (textBand <= 0)
            throw Exception(u"The page has no band \"" + o.Text + u"\" for the text labels");
    }
    t->TextBand->SetItemIndex(textBand);
}

// Selects the listed entries in the order named, as clicks would.
void SelectEntries(TKivDropLabels* t, const std::vector<String>& names)
{
    TListBox* list = t->KivVariableList;
    // The window outlives a drop, so the rows chosen for the previous one must be cleared first.
    for (int i = 0; i < list->Count(); ++i)
        list->SetSelected(i, false);
    list->Click();
    for (const String& name : names) {
        const int at = list->Items()->IndexOf(name);
        if (at < 0)
            throw Exception(u"The label tool lists no variable \"" + name + u"\"");
        list->SetSelected(at, true);
        // A list box knows which rows are selected but not in what order. Clicking after each row
        // lets the tool see the names one by one; a single click at the end would lose the order.
        list->Click();
    }
}

void Drop(TKivDesignSession& s, TVekBand* band, int x, int y, const TDropOptions& o, TKivDropLabels* t)
{
    // Lives to the end of the function, so it also covers questions asked while Settle runs the
    // queue.
    TWidthAnswer answer(o.Wide);
    t->DropLabels(band, x, y);
    // Raises an error from a message handler before success is reported.
    s.Settle();
    s.Say(u"dropped " + IntToStr(static_cast<int64_t>(t->VarLabelList.size())) + u" labels on " + band->Name());
}

void DropVars(TKivDesignSession& s, const TKivDesignArgs& args)
{
    KivDesignArgCount(args, 4, SIZE_MAX, DropUsage);
    auto* band = s.FindOf<TVekBand>(args[0], u"a band");
    const int x = KivDesignInt(args[1], DropUsage), y = KivDesignInt(args[2], DropUsage);
    const TDropOptions o = ParseOptions(args, 3, DropUsage);
    // The count check alone does not catch this: "Detail 0 0 --wide wrap" has five arguments but
    // names no variable.
    if (o.Rest.empty())
        throw EKivDesignUsage(String(u"Name the variables to drop; usage: ") + DropUsage);
    TKivDropLabels* t = Tool(s, band->Page());
    t->VariableSelection->SetItemIndex(0);
    // Setting the index from code does not raise the change event, so the handler is called by
    // hand to refill the list. An earlier drop-fields may have left another category showing.
    t->VariableSelectionChange(t);
    SetLayout(t, o);
    SelectEntries(t, o.Rest);
    Drop(s, band, x, y, o, t);
}

void DropFields(TKivDesignSession& s, const TKivDesignArgs& args)
{
    KivDesignArgCount(args, 4, SIZE_MAX, FieldsUsage);
    auto* band = s.FindOf<TVekBand>(args[0], u"a band");
    const int x = KivDesignInt(args[1], FieldsUsage), y = KivDesignInt(args[2], FieldsUsage);
    const TDropOptions o = ParseOptions(args, 3, FieldsUsage);
    if (o.Rest.size() != 1)
        throw EKivDesignUsage(String(u"Name one data source; usage: ") + FieldsUsage);
    TKivDropLabels* t = Tool(s, band->Page());
    // The data sources' categories follow the five fixed ones.
    const int category = t->VariableSelection->Items()->IndexOf(o.Rest.front());
    // Refuses both -1 for an unknown name and 0 to 4, the fixed categories. The error lists the
    // entries from 5 on, for instance " (it lists Orders, Items)".
    if (category < 5) {
        String listed;
        for (int i = 5; i < t->VariableSelection->Items()->Count(); ++i)
            listed += (listed.empty() ? u" (it lists " : u", ") + t->VariableSelection->Items()->Strings(i);
        throw Exception(u"The label tool lists no data source \"" + o.Rest.front() + u"\"" +
                        (listed.empty() ? String(u" (it lists none)") : listed + u")"));
    }
    t->VariableSelection->SetItemIndex(category);
    t->VariableSelectionChange(t);
    SetLayout(t, o);
    // The names are copied in list order, so the fields are selected and clicked from top to
    // bottom.
    std::vector<String> fields;
    for (int i = 0; i < t->KivVariableList->Count(); ++i)
        fields.push_back(t->KivVariableList->Items()->Strings(i));
    if (fields.empty())
        throw Exception(u"The data source \"" + o.Rest.front() + u"\" has no variables to drop");
    SelectEntries(t, fields);
    Drop(s, band, x, y, o, t);
}

void UndoDrop(TKivDesignSession& s, const TKivDesignArgs& args)
{
    KivDesignArgCount(args, 0, 0, u"undo-drop");
    // The window exists only after a drop command has opened the tool.
    if (!DropForm)
        throw Exception(u"undo-drop: nothing was dropped");
    DropForm->UndoLastDrop();
    s.Settle();
    s.Say(u"drop undone");
}

}  // namespace

void KivDropCommands(TKivDesignCommands& Commands)
{
    Commands.Add(u"drop", DropUsage, DropVars);
    Commands.Add(u"drop-fields", FieldsUsage, DropFields);
    Commands.Add(u"undo-drop", u"undo-drop", UndoDrop);
}
