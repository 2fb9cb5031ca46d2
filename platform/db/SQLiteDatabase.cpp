/*
 * Keeps one sqlite3 connection, and a null FHandle is what disconnected means. Open, Close and the
 * first call of Handle all go through SetConnected, which opens the file and stores the handle, or
 * closes the attached data sets and then the handle. Data sets register through AttachDataSet and
 * DetachDataSet, and a free notification drops one that goes away while still listed. The file
 * name and the open mode are read only on connecting, so neither can change while connected.
 */
#include "platform/db/SQLiteDatabase.h"

#include <algorithm>

#include <sqlite3.h>

#include "platform/classes/ClassDef.h"
#include "platform/db/DataSet.h"

TClass TSQLiteDatabase::StaticClass()
{
    return DefineClass<TSQLiteDatabase, TComponent>(u"TSQLiteDatabase", [](TPropertyBuilder<TSQLiteDatabase>& p) {
        p.Str(u"FileName", &TSQLiteDatabase::FileName, &TSQLiteDatabase::SetFileName);
        p.Boolean(u"ReadOnly", &TSQLiteDatabase::ReadOnly, &TSQLiteDatabase::SetReadOnly).Default(true);
        p.Boolean(u"Connected", &TSQLiteDatabase::Connected, &TSQLiteDatabase::SetConnected).Default(false);
    });
}

TSQLiteDatabase::TSQLiteDatabase(TComponent* owner) : TComponent(owner) {}

TSQLiteDatabase::~TSQLiteDatabase()
{
    if (FHandle)
        sqlite3_close_v2(FHandle);
}

// Closing calls into the attached data sets, so it happens here, before the base class's Dispose,
// and not in the destructor, which only releases a handle left over from a failed close.
void TSQLiteDatabase::Dispose()
{
    try {
        Close();
    } catch (...) {
        // Going away regardless; the destructor releases the handle.
    }
    TComponent::Dispose();
}

void TSQLiteDatabase::SetFileName(const String& name)
{
    // The same name again is no change, so it passes even while connected.
    if (name == FFileName)
        return;
    if (Connected())
        DatabaseError(u"Cannot change the file name of a connected database", this);
    FFileName = name;
}

void TSQLiteDatabase::SetReadOnly(bool value)
{
    if (value == FReadOnly)
        return;
    if (Connected())
        DatabaseError(u"Cannot change ReadOnly of a connected database", this);
    FReadOnly = value;
}

void TSQLiteDatabase::SetConnected(bool value)
{
    // Properties are read one after another, so FileName may not be set yet when Connected
    // arrives.
    if (FComponentState.Contains(csLoading) || FComponentState.Contains(csReading)) {
        FStreamedConnected = value;
        return;
    }
    if (value == Connected())
        return;
    if (value) {
        if (FFileName.empty())
            DatabaseError(u"No database file name given", this);
        // No URI names: a file name is a file name, never a set of options.
        int flags = FReadOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        // A connection serves the one GUI thread it was opened on, so SQLite
        // need not lock around every call.
        flags |= SQLITE_OPEN_NOMUTEX;
        sqlite3* handle = nullptr;
        // Should the library have URI names switched on for everyone, a name
        // starting "file:" still means a file of that name.
        std::string path = StringToUtf8(FFileName);
        // For example, "file:a.db" becomes "./file:a.db", which no longer starts like a URI.
        if (path.size() >= 5 && SameText(FFileName.substr(0, 5), u"file:"))
            path = "./" + path;
        int rc = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
        if (rc != SQLITE_OK) {
            // SQLite usually hands back a handle even when opening fails; it holds the message and
            // still has to be closed, so the text is copied out first. Without a handle, the text
            // comes from the code alone.
            String message = handle ? Utf8ToString(sqlite3_errmsg(handle)) : Utf8ToString(sqlite3_errstr(rc));
            sqlite3_close_v2(handle);
            String text = message + u": " + FFileName;
            throw ESQLiteError(Name().empty() ? text : Name() + u": " + text, rc);
        }
        sqlite3_extended_result_codes(handle, 1);
        FHandle = handle;
    } else {
        // Works on a copy, so a data set that detaches while closing cannot upset the loop.
        // FHandle stays set until all of them have closed, as their statements belong to this
        // connection.
        std::vector<TDataSet*> dataSets = FDataSets;
        for (TDataSet* dataSet : dataSets)
            dataSet->Close();
        sqlite3_close_v2(FHandle);
        FHandle = nullptr;
    }
}

sqlite3* TSQLiteDatabase::Handle()
{
    if (!FHandle)
        Open();
    return FHandle;
}

void TSQLiteDatabase::RaiseError(int errorCode, const TComponent* origin) const
{
    // The message is that of the latest call on the connection, so raise before making another
    // one.
    String message = FHandle ? Utf8ToString(sqlite3_errmsg(FHandle)) : Utf8ToString(sqlite3_errstr(errorCode));
    const TComponent* named = origin && !origin->Name().empty() ? origin : this;
    throw ESQLiteError(named->Name().empty() ? message : named->Name() + u": " + message, errorCode);
}

void TSQLiteDatabase::Loaded()
{
    TComponent::Loaded();
    // Cleared before opening, so a failed open is not tried again by a later Loaded.
    if (FStreamedConnected) {
        FStreamedConnected = false;
        Open();
    }
}

void TSQLiteDatabase::AttachDataSet(TDataSet* dataSet)
{
    // A data set is listed once, however often it attaches, so a single detach removes it.
    if (std::find(FDataSets.begin(), FDataSets.end(), dataSet) == FDataSets.end()) {
        FDataSets.push_back(dataSet);
        dataSet->FreeNotification(this);
    }
}

void TSQLiteDatabase::DetachDataSet(TDataSet* dataSet)
{
    auto it = std::find(FDataSets.begin(), FDataSets.end(), dataSet);
    if (it != FDataSets.end()) {
        FDataSets.erase(it);
        dataSet->RemoveFreeNotification(this);
    }
}

void TSQLiteDatabase::Notification(TComponent* component, TOperation operation)
{
    if (operation == opRemove) {
        auto it = std::find(FDataSets.begin(), FDataSets.end(), component);
        if (it != FDataSets.end())
            FDataSets.erase(it);
    }
    TComponent::Notification(component, operation);
}
