// kivdesign: a report form designed from the command line. The form opens
// in the form designer as it would in the IDE, and the lines of a script
// (a file, or standard input) drive the operations a person's mouse and
// keyboard would: select, move, resize, set properties, add bands, align
// labels, run design tools, take pictures of the window and save the form.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/classes/DataModule.h"
#include "platform/controls/Application.h"
#include "platform/controls/ControlClasses.h"
#include "platform/controls/DisplayBackEnd.h"
#include "platform/db/DBClasses.h"
#include "design/Vekrepds.h"
#include "tools/kivdesign/KivDesignCommands.h"
#include "tools/kivdesign/KivDesignSession.h"

namespace {

int Usage(const TKivDesignCommands& commands)
{
    std::fputs("usage: kivdesign [--display] REPORT.kfm [SCRIPT]\n"
               "       runs the commands of SCRIPT (standard input without one), one a line;\n"
               "       blank lines and lines starting with # are skipped. --display shows the\n"
               "       designer window on the display named by DISPLAY until it is closed.\n"
               "commands:\n",
               stderr);
    for (const String& usage : commands.Usages())
        std::fprintf(stderr, "  %s\n", StringToUtf8(usage).c_str());
    return 2;
}

// Headless, a message box is answered with its first button (No for a
// question) and its text is shown on standard error.
class TKivDesignAnswers : public TAnswerProvider {
public:
    int MessageBox(const String& text, const String& caption, UINT flags) override
    {
        std::fprintf(stderr, "kivdesign: %s\n", StringToUtf8(text).c_str());
        const UINT buttons = flags & 0x0F;
        if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL)
            return IDNO;
        return IDOK;
    }
};

std::string Trimmed(const std::string& line)
{
    const size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos)
        return {};
    const size_t end = line.find_last_not_of(" \t\r");
    return line.substr(start, end - start + 1);
}

// Runs every line; the first failure ends the script with its line and message.
int RunScript(TKivDesignSession& session, const TKivDesignCommands& commands, std::istream& in, const std::string& name)
{
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string command = Trimmed(line);
        if (command.empty() || command[0] == '#')
            continue;
        try {
            commands.Run(session, Utf8ToString(command));
            session.Settle();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kivdesign: %s:%d: %s\n", name.c_str(), number, e.what());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    TKivDesignCommands commands;
    KivDesignAllCommands(commands);
    bool display = false;
    int at = 1;
    if (at < argc && std::strcmp(argv[at], "--display") == 0) {
        display = true;
        ++at;
    }
    if (argc - at < 1 || argc - at > 2)
        return Usage(commands);
    const std::filesystem::path form = argv[at];
    const std::string script = argc - at == 2 ? argv[at + 1] : std::string();

    TKivDesignAnswers answers;
    try {
        if (display)
            SelectDisplay(TDisplayChoice::X11);
        else
            Application()->SetAnswerProvider(&answers);
        // The design library as the IDE loads it: its start-up, then its registration.
        VekDesignStartup();
        RegisterControlClasses();
        RegisterDBClasses();
        RegisterClass(TDataModule::StaticClass());

        TKivDesignSession session;
        if (!script.empty())
            session.Protect(script);
        session.Open(form);
        if (display)
            session.Window()->Show();

        int status = 0;
        if (script.empty()) {
            status = RunScript(session, commands, std::cin, "stdin");
        } else {
            std::ifstream in(script);
            if (!in)
                throw Exception(u"Cannot read the script \"" + Utf8ToString(script) + u"\"");
            status = RunScript(session, commands, in, script);
        }
        if (display && status == 0) {
            Application()->SetMainForm(session.Window());
            Application()->Run();
        }
        Application()->SetAnswerProvider(nullptr);
        return status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kivdesign: %s\n", e.what());
        Application()->SetAnswerProvider(nullptr);
        return 1;
    }
}
