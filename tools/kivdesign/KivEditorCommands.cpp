// kivdesign's commands for the property editors: the values a property's
// editor offers, as the object inspector's drop-down list shows them.
#include <cstdio>

#include "design/VEKREG.h"
#include "tools/kivdesign/KivDesignCommands.h"
#include "tools/kivdesign/KivDesignSession.h"

namespace {

void Values(TKivDesignSession& s, const TKivDesignArgs& args)
{
    KivDesignArgCount(args, 2, 2, u"values COMPONENT PROPERTY.PATH");
    const std::vector<String> values =
        VekPropertyValues(s.Environment().Registry(), &s.Designer(), s.Find(args[0]), args[1]);
    // One a line, bare, so that a script's output can be read as a list.
    for (const String& value : values)
        std::printf("%s\n", StringToUtf8(value).c_str());
    std::fflush(stdout);
}

}  // namespace

void KivEditorCommands(TKivDesignCommands& Commands)
{
    Commands.Add(u"values", u"values COMPONENT PROPERTY.PATH", Values);
}
