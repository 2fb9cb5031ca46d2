// kivdesign's commands for what a person does on the designed form itself:
// selecting, moving and sizing components, setting properties, aligning the
// selected labels, the page's own tools, pictures of the window and saving.
#include <filesystem>

#include "design/VekAlign.h"
#include "platform/ide/PropertyEditor.h"
#include "report/VekPage.h"
#include "tools/kivdesign/KivDesignCommands.h"
#include "tools/kivdesign/KivDesignSession.h"

namespace {

std::filesystem::path PathOf(const String& Arg) { return std::filesystem::path(StringToUtf8(Arg)); }

void Select(TKivDesignSession& s, const TKivDesignArgs& args)
{
    KivDesignArgCount(args, 1, SIZE_MAX, u"select NAME [NAME...]");
    // The names are all looked up before SetSelections is called. When A exists and B does not,
    // "select A B" throws at B and the designer keeps the selection it had.
    TDesignerSelections selection;
    for (const String& name : args)
        selection.Add(s.Find(name));
    s.Designer().SetSelections(selection);
}

// The result is never null: FindOf throws for a component that is no TControl, so Move and Resize
// use the pointer unchecked.
TControl* ControlNamed(TKivDesignSession& s, const String& name)
{
    return s.FindOf<TControl>(name, u"a control");
}

void Move(TKivDesignSession& s, const TKivDesignArgs& args)
{
    const String usage = u"move NAME LEFT TOP";
    KivDesignArgCount(args, 3, 3, usage);
    TControl* control = ControlNamed(s, args[0]);
    // The current width and height are passed back in, so only the position changes: "move Title
    // 10 20" on a control 80 wide and 17 high asks for the bounds 10, 20, 80, 17. Negative
    // positions are let through, unlike the sizes in Resize.
    control->SetBounds(KivDesignInt(args[1], usage), KivDesignInt(args[2], usage), control->Width(), control->Height());
    // SetBounds acts on the control directly, so the designer has to be told that the form
    // changed.
    s.Designer().Modified();
}

void Resize(TKivDesignSession& s, const TKivDesignArgs& args)
{
    const String usage = u"resize NAME WIDTH HEIGHT";
    KivDesignArgCount(args, 3, 3, usage);
    TControl* control = ControlNamed(s, args[0]);
    const int width = KivDesignInt(args[1], usage), height = KivDesignInt(args[2], usage);
    // Checked before SetBounds, so a refused size leaves the control as it was. Zero is accepted.
    if (width < 0 || height < 0)
        throw EKivDesignUsage(u"A size cannot be negative; usage: " + usage);
    control->SetBounds(control->Left(), control->Top(), width, height);
    s.Designer().Modified();
}

// NAME.PROPERTY, or NAME.OBJECT.PROPERTY for a property of a nested object
// (Page.PageSetup.Units), set through the property's editor as the object
// inspector does it.
void Set(TKivDesignSession& s, const TKivDesignArgs& args)
{
    const String usage = u"set NAME.PROPERTY VALUE";
    KivDesignArgCount(args, 2, 2, usage);
    const String& path = args[0];
    const size_t dot = path.find(u'.');
    // A component name and something after the dot are both required: "Caption", ".Caption" and
    // "Title." are refused here, before any lookup.
    if (dot == String::npos || dot == 0 || dot + 1 == path.size())
        throw EKivDesignUsage(u"usage: " + usage);
    TPersistent* instance = s.Find(path.substr(0, dot));
    String rest = path.substr(dot + 1);
    // Each turn takes one object name off the front until a single property name is left. For
    // "Page.PageSetup.Units" rest starts as "PageSetup.Units"; one turn moves instance to the
    // PageSetup object and leaves "Units" for the editor.
    for (size_t next = rest.find(u'.'); next != String::npos; next = rest.find(u'.')) {
        const String part = rest.substr(0, next);
        const TPropInfo* info = GetPropInfo(instance, part);
        // An unknown property, one that is no object, one without a getter, an empty object and an
        // object that is no TPersistent all end as null, and so in the one error below.
        auto* nested = info && info->Kind == tkClass && info->GetObject ? dynamic_cast<TPersistent*>(info->GetObject(instance))
                                                                        : nullptr;
        if (!nested)
            throw Exception(u"\"" + part + u"\" of " + path + u" holds no object with properties of its own");
        instance = nested;
        rest = rest.substr(next + 1);
    }
    // The editor is made for the object the walk ended on, not for the named component, and takes
    // the value as text, so each property type does its own conversion.
    std::unique_ptr<TPropertyEditor> editor = s.Environment().Registry().CreatePropertyEditor(&s.Designer(), {instance}, rest);
    editor->SetValue(args[1]);
}

void Align(TKivDesignSession& s, const TKivDesignArgs& args)
{
    const String usage = u"align left|center|right|page";
    KivDesignArgCount(args, 1, 1, usage);
    const String& how = args[0];
    // Every branch below sets a mode or throws, so -1 never reaches KivAlignLabel. The numbers 0
    // to 3 are that function's codes and must stay in step with it.
    int mode = -1;
    if (SameText(how, u"left"))
        mode = 0;
    else if (SameText(how, u"center") || SameText(how, u"centre"))
        mode = 1;
    else if (SameText(how, u"right"))
        mode = 2;
    else if (SameText(how, u"page"))
        mode = 3;
    else
        throw EKivDesignUsage(u"usage: " + usage);
    KivAlignLabel(s.Page(), mode);
}

void Variables(TKivDesignSession& s, const TKivDesignArgs& args)
{
    KivDesignArgCount(args, 0, 1, u"tool variables [REPORT]");
    // An empty name leaves the choice of page to the session.
    s.Page(args.empty() ? String() : args[0])->UpdateVarList();
}

void Arrange(TKivDesignSession& s, const TKivDesignArgs& args)
{
    KivDesignArgCount(args, 0, 1, u"tool arrange [REPORT]");
    s.Page(args.empty() ? String() : args[0])->ArrangeBands();
}

void Snapshot(TKivDesignSession& s, const TKivDesignArgs& args)
{
    KivDesignArgCount(args, 1, 1, u"snapshot OUT.png");
    s.Snapshot(PathOf(args[0]));
}

void Save(TKivDesignSession& s, const TKivDesignArgs& args)
{
    KivDesignArgCount(args, 0, 1, u"save [FILE]");
    if (!args.empty()) {
        s.Save(PathOf(args[0]));
        return;
    }
    // Without a file the last target is written again: "save out.kfm" and then "save" both write
    // out.kfm. Before any save there is no default, so the opened form is not overwritten unless
    // the script names it.
    if (s.LastSaved().empty())
        throw EKivDesignUsage(u"save: no file was named yet; name one (naming the form itself writes over it)");
    s.Save(s.LastSaved());
}

}  // namespace

void KivDesignTimeCommands(TKivDesignCommands& Commands)
{
    // The usage texts here are the ones the program lists, while each function holds its own copy
    // for its errors; change both together.
    Commands.Add(u"select", u"select NAME [NAME...]", Select);
    Commands.Add(u"move", u"move NAME LEFT TOP", Move);
    Commands.Add(u"resize", u"resize NAME WIDTH HEIGHT", Resize);
    Commands.Add(u"set", u"set NAME.PROPERTY VALUE", Set);
    Commands.Add(u"align", u"align left|center|right|page", Align);
    Commands.Add(u"tool variables", u"tool variables [REPORT]", Variables);
    Commands.Add(u"tool arrange", u"tool arrange [REPORT]", Arrange);
    Commands.Add(u"snapshot", u"snapshot OUT.png", Snapshot);
    Commands.Add(u"save", u"save [FILE]", Save);
}
