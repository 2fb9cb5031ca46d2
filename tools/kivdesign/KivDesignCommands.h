// The commands of a kivdesign script: one a line, a name of one or more
// words and then its arguments. Each design tool brings its commands in one
// registration function; KivDesignAllCommands calls every one of them.
#pragma once

#include <functional>
#include <vector>

#include "platform/rtl/Exceptions.h"

class TKivDesignSession;

// A line that does not fit its command.
class EKivDesignUsage : public Exception {
public:
    using Exception::Exception;
};

// The arguments after the command's name; a quoted argument ('...', with ''
// for a quote inside) keeps its blanks.
using TKivDesignArgs = std::vector<String>;
using TKivDesignHandler = std::function<void(TKivDesignSession& Session, const TKivDesignArgs& Args)>;

class TKivDesignCommands {
public:
    // Name is one or more words ("snapshot", "add band"); Usage is the line
    // shown for it (the name and its arguments).
    void Add(const String& Name, const String& Usage, TKivDesignHandler Handler);
    // Runs one line: the command with the longest name its first words make.
    // EKivDesignUsage for an unknown command (with the commands' usage lines).
    void Run(TKivDesignSession& Session, StringView Line) const;
    // Every command's usage line, in the order they were added.
    std::vector<String> Usages() const;

private:
    struct TEntry {
        std::vector<String> Name;
        String Usage;
        TKivDesignHandler Handler;
    };
    std::vector<TEntry> FEntries;
};

// The words of a line; EKivDesignUsage for a quote left open.
std::vector<String> KivDesignWords(StringView Line);

// EKivDesignUsage naming the usage unless Args has from Min to Max words.
void KivDesignArgCount(const TKivDesignArgs& Args, size_t Min, size_t Max, const String& Usage);
// The whole argument as a number; EKivDesignUsage otherwise.
int KivDesignInt(const String& Arg, const String& Usage);

// --- The design tools' commands ---------------------------------------------------------------
// Selecting, moving, sizing, properties, alignment, the page's own tools,
// snapshots and saving.
void KivDesignTimeCommands(TKivDesignCommands& Commands);
// Bands and groups added and deleted through the band manager.
void KivBandManagerCommands(TKivDesignCommands& Commands);
// The data control centre: automatic variables refreshed, variables made.
void KivDataCentreCommands(TKivDesignCommands& Commands);
// Labels dropped onto a band by the label tool, and the last drop undone.
void KivDropCommands(TKivDesignCommands& Commands);
// The diagnosis and the overview of a report, printed to page files.
void KivReportCommands(TKivDesignCommands& Commands);
// The property editors' lists of values.
void KivEditorCommands(TKivDesignCommands& Commands);
// All of them.
void KivDesignAllCommands(TKivDesignCommands& Commands);
