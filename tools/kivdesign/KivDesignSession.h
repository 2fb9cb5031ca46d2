// One kivdesign run: a report form open in the form designer, the window it
// is designed in, and what the commands share: finding components by name,
// the page a command acts on, pictures of the window and saving the form.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/Forms.h"
#include "platform/ide/DesignEnvironment.h"
#include "platform/ide/FormDesigner.h"

class TVekPage;

class TKivDesignSession {
public:
    TKivDesignSession();
    ~TKivDesignSession();
    TKivDesignSession(const TKivDesignSession&) = delete;
    TKivDesignSession& operator=(const TKivDesignSession&) = delete;

    // Opens the form file for designing; its message, naming the file, when
    // it cannot be read.
    void Open(const std::filesystem::path& Form);
    TDesignEnvironment& Environment() { return FEnvironment; }
    TFormDesigner& Designer() { return FDesigner; }
    TComponent* Root() const { return FDesigner.Root(); }
    const std::filesystem::path& Input() const { return FInput; }
    // Files that no command may write over (the form and the script).
    void Protect(const std::filesystem::path& File) { FProtected.push_back(File); }

    // The form's component of that name (the root by its own name); an
    // error naming it when there is none, or when it is not of the kind.
    TComponent* Find(const String& Name) const;
    template <typename T>
    T* FindOf(const String& Name, const char16_t* Kind) const
    {
        auto* found = dynamic_cast<T*>(Find(Name));
        if (!found)
            throw Exception(u"\"" + Name + u"\" is not " + Kind);
        return found;
    }
    // The page of the named report or page; without a name the page of the
    // form's only report, or of the report the selection lies on.
    TVekPage* Page(const String& Name = {}) const;

    // The window the form is designed in: the form itself, or for a data
    // module a window that shows the module's controls.
    TCustomForm* Window() const { return FWindow; }
    // The window painted into a PNG (written whole beside its target).
    void Snapshot(const std::filesystem::path& Png);
    // The form text written to Target (whole beside it, then moved in).
    void Save(const std::filesystem::path& Target);
    // The target of the last save, empty before the first.
    const std::filesystem::path& LastSaved() const { return FLastSaved; }

    // Runs the queue; an error a message handler raised meanwhile is raised here.
    void Settle();
    // Notes from a command for the person running the script (standard output).
    void Say(const String& Text);

private:
    void RefuseProtected(const std::filesystem::path& Target, bool MayBeInput) const;
    void FitWindow();
    // The module's controls shown in the window; they leave it while the
    // form is written, so that the form file holds them as the module's own.
    std::vector<TControl*> Unhost();
    void Host(const std::vector<TControl*>& Controls);

    TDesignEnvironment FEnvironment;
    TFormDesigner FDesigner{FEnvironment};
    std::filesystem::path FInput;
    std::vector<std::filesystem::path> FProtected;
    std::filesystem::path FLastSaved;
    TCustomForm* FWindow = nullptr;
    bool FOwnWindow = false;
    std::vector<String> FErrors;
};
