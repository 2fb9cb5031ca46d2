// TSQLiteDatabase: one SQLite database file as a connection component. It
// opens read-only unless ReadOnly is switched off, closes the data sets that
// use it before it disconnects, and turns SQLite's errors into exceptions
// carrying SQLite's own message.
#pragma once

#include <vector>

#include "platform/classes/Component.h"
#include "platform/db/DBTypes.h"

struct sqlite3;
class TDataSet;

class ESQLiteError : public EDatabaseError {
public:
    ESQLiteError(String message, int errorCode) : EDatabaseError(std::move(message)), FErrorCode(errorCode) {}
    int ErrorCode() const { return FErrorCode; }

private:
    int FErrorCode;
};

class TSQLiteDatabase : public TComponent {
public:
    KIV_CLASS_INFO

    explicit TSQLiteDatabase(TComponent* owner);
    ~TSQLiteDatabase() override;

    const String& FileName() const { return FFileName; }
    void SetFileName(const String& name);  // only while disconnected
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);          // only while disconnected
    bool Connected() const { return FHandle != nullptr; }
    // While a form is loading, the wish is kept and carried out in Loaded.
    void SetConnected(bool value);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }

    // The connection; opens it first when needed.
    sqlite3* Handle();

    // Raises ESQLiteError with the connection's last message, prefixed by
    // the component's name when it has one.
    [[noreturn]] void RaiseError(int errorCode, const TComponent* origin = nullptr) const;

protected:
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;
    void Dispose() override;

private:
    friend class TSQLiteQuery;
    friend class TSQLiteTable;
    void AttachDataSet(TDataSet* dataSet);
    void DetachDataSet(TDataSet* dataSet);

    String FFileName;
    sqlite3* FHandle = nullptr;
    std::vector<TDataSet*> FDataSets;
    bool FReadOnly = true;
    bool FStreamedConnected = false;
};
