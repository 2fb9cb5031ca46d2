// Reading a report form for kivrun: the form's root is a data module; its
// database is pointed where the command line or the form's folder says
// before anything connects, reports do not run themselves while they load,
// and the handlers kivrun offers forms are in the module's method table.
#pragma once

#include <filesystem>
#include <vector>

#include "platform/classes/DataModule.h"

class TVekReport;

// The handler a form's expression variable names as
// "OnGetData = PageCountGetData": the number of pages of the report, known
// on the second pass of a two-pass report (0 on the first).
extern const char16_t* const KivRunPageCountHandler;

class TKivRunModule : public TDataModule {
public:
    // Db, when not empty, takes the place of the form's one database file.
    TKivRunModule(const std::filesystem::path& FormFolder, const std::filesystem::path& Db);

    // The database files the form's databases use, absolute.
    const std::vector<std::filesystem::path>& DatabaseFiles() const { return FDatabaseFiles; }

protected:
    // Runs before the Loaded of every other component of the form.
    void Loaded() override;

private:
    std::filesystem::path FFormFolder;
    std::filesystem::path FDb;
    std::vector<std::filesystem::path> FDatabaseFiles;
};

// Reads the form file into a new module; the form's message, prefixed with
// the file's name, when it cannot be read or its root is no data module.
TKivRunModule* KivRunReadForm(const std::filesystem::path& Form, const std::filesystem::path& Db);

// The report called Name in the module, or its only report when Name is empty.
TVekReport* KivRunFindReport(TDataModule& Module, const String& Name);
