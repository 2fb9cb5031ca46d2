/*
 * Builds a window that shows a fixed help text in a read-only memo above a bottom panel with one
 * exit button. The text lives in a table of lines, VekVarHelpLines hands out the table with its
 * length, and the constructor copies the lines into the memo one by one. The handlers are attached
 * after the controls exist and before DoCreate, because FormCreate works out the window's width
 * from the exit button's position.
 */
#include "design/VekVHelp.h"

#include <iterator>

#include "output/KivFormParts.h"
#include "platform/classes/ClassDef.h"
#include "platform/controls/Application.h"
#include "platform/graphics/Colors.h"

namespace {

// Each entry becomes one memo line, so line breaks are set by hand here. An empty string keeps a
// blank line, and the rows of dashes match their headings in length because the memo uses a
// fixed-pitch font.
const char16_t* const HelpLines[] = {
    u"Data Cotrol Center Help",
    u"=======================",
    u"",
    u"General Tips:",
    u"-------------",
    u"Most work is done by dragging entries from one list to another and by",
    u"the menu that a right click opens on each list. Several entries can be",
    u"selected at once with Ctrl and Shift.",
    u"",
    u"Overview",
    u"--------",
    u"The centre keeps the report variables of one group page in step with",
    u"the data sets its DataSourceGuides point to. The left column lists the",
    u"guides, the expression variables, the total variables and the manual",
    u"database variables; the right column lists the fields of the selected",
    u"guide that have no variable and those that have one.",
    u"",
    u"Automatic Database Variables",
    u"----------------------------",
    u"While a guide's Auto box is checked, every field of its data set gets a",
    u"database variable of its own, and variables of fields that are gone are",
    u"removed. To keep only some of them, uncheck the box first; then drag",
    u"entries from Variables back to Available Fields, or use Un&Define, to",
    u"remove them, and drag fields the other way, or use Define, to add them.",
    u"",
    u"DataSourceGuides",
    u"----------------",
    u"A guide ties a data source to an update level. CreateVariables switches",
    u"the automatic variables on and off; UpdateLevel is the level at which",
    u"its variables take the next record. Delete removes a guide with its",
    u"variables; Add brings back a guide that was removed.",
    u"",
    u"Expression Variables",
    u"--------------------",
    u"Use Add Expression Type on the list's menu and choose the type. Fill in",
    u"the new variable's UpdateLevel and its OnGetData event, which sets the",
    u"value while the report runs.",
    u"",
    u"Total Variables",
    u"---------------",
    u"Drag a variable from Variables, from the expression list or from the",
    u"database list onto the total list. The total takes the level of its",
    u"variable.",
    u"",
    u"Manual (Persistent) DB Variables",
    u"--------------------------------",
    u"Drag fields from either field list onto the database list, or use Add",
    u"on its menu and fill in DataSource and DataField yourself. These",
    u"variables stay whatever the guides do.",
    u"",
    u"Optimize Button",
    u"---------------",
    u"Optimize deletes every automatic variable that no label, total or group",
    u"of the page uses, switches the guides' automatic creation off, and",
    u"removes guides left without variables. A variable used only in code",
    u"cannot be seen, so it would be deleted too.",
    u"",
    u"Zoom Buttons",
    u"------------",
    u"The magnifying glass on a list's header gives that list most of its",
    u"column; pressing it again gives every list its own share back.",
    u"",
    u"Special Notations",
    u"-----------------",
    u"> (green) marks a variable that the report uses.",
    u"* (red) marks a level that does not match: a total at another level",
    u"than its variable, or a database variable at another level than its",
    u"guide.",
};

}  // namespace

// Returns the static table itself, so the caller must not free it and may keep the pointer for the
// life of the program. Count is output only; its value on entry is ignored.
const char16_t* const* VekVarHelpLines(int& Count)
{
    // The length comes from the array, so lines can be added or removed above without a count to
    // keep in step.
    Count = static_cast<int>(std::size(HelpLines));
    return HelpLines;
}

TClass TVekVarHelp::StaticClass() { return DefineClass<TVekVarHelp, TForm>(u"TVekVarHelp"); }

TVekVarHelp::TVekVarHelp(TComponent* AOwner) : TForm(AOwner)
{
    SetCaption(u"Help for Data Control");
    SetBounds(Left(), Top(), 555, 440);
    SetPosition(poScreenCenter);
    SetScaled(false);
    // The panel's top of 409 plus its height of 31 gives the 440 of the form; once aligned to the
    // bottom it keeps its height while the memo takes the rest.
    Panel1 = KivPlace<TPanel>(this, this, u"Panel1", 0, 409, 555, 31);
    Panel1->SetAlign(alBottom);
    Panel1->SetCaption(u"");
    ExitButton = KivPlace<TButton>(this, Panel1, u"ExitButton", 470, 4, 73, 23);
    ExitButton->SetCaption(u"E&xit");
    // Being both default and cancel button, it answers Enter as well as Esc.
    ExitButton->SetDefault(true);
    ExitButton->SetCancel(true);
    Memo1 = KivPlace<TMemo>(this, this, u"Memo1", 0, 0, 555, 409);
    Memo1->SetAlign(alClient);
    // The memo keeps its own font, so the smaller form font that FormCreate may set does not reach
    // the help text.
    Memo1->SetParentFont(false);
    Memo1->Font()->SetName(u"Courier New");
    Memo1->Font()->SetHeight(-11);
    Memo1->Font()->SetColor(clBlack);
    Memo1->SetScrollBars(ssVertical);
    Memo1->SetReadOnly(true);
    int count = 0;
    const char16_t* const* lines = VekVarHelpLines(count);
    for (int i = 0; i < count; ++i)
        Memo1->Lines()->Add(lines[i]);
    ExitButton->OnClick = [this](TObject* s) { ExitButtonClick(s); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
    // Must stay last: FormCreate reads ExitButton, and OnCreate has to be assigned by now.
    DoCreate();
}

void TVekVarHelp::FormCreate(TObject*)
{
    // The width follows the button: 470 + 73 + 10 gives a client width of 553.
    SetClientWidth(ExitButton->Left() + ExitButton->Width() + 10);
    SetClientHeight(440);
    // On screens above 96 pixels per inch the form's font shrinks to 7 points and the window gains
    // 70 pixels, so 553 becomes 623.
    if (Screen()->PixelsPerInch() > 96) {
        Font()->SetSize(7);
        SetClientWidth(ClientWidth() + 70);
    }
}

void TVekVarHelp::ExitButtonClick(TObject*) { Close(); }
