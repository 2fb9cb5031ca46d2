// Every design tool's commands. A tool with commands of its own adds its
// registration function here.
#include "tools/kivdesign/KivDesignCommands.h"

void KivDesignAllCommands(TKivDesignCommands& Commands)
{
    KivDesignTimeCommands(Commands);
    KivBandManagerCommands(Commands);
    KivDataCentreCommands(Commands);
    KivDropCommands(Commands);
    KivReportCommands(Commands);
    KivEditorCommands(Commands);
}
