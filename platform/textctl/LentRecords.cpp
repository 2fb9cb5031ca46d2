/*
 * Keeps a list of the records currently lent to windows through message parameters, so that a
 * receiver can turn a plain number back into a pointer. Each send function registers its record in
 * a local TLentRecord, sends the message and drops the loan on return. FindLentRecord answers only
 * for an address and kind on that list.
 */
#include "platform/textctl/LentRecords.h"

#include <algorithm>
#include <vector>

#include "platform/controls/WindowTable.h"

namespace {

struct TLoan {
    void* Record;
    TLentKind Kind;
};

// GUI thread only, like the windows the records are lent to.
std::vector<TLoan>& Loans()
{
    static std::vector<TLoan> loans;
    return loans;
}

}  // namespace

TLentRecord::TLentRecord(void* record, TLentKind kind) : FRecord(record), FKind(kind)
{
    // A null record makes no loan, and the destructor skips it likewise.
    if (FRecord)
        Loans().push_back(TLoan{FRecord, FKind});
}

TLentRecord::~TLentRecord()
{
    if (!FRecord)
        return;
    std::vector<TLoan>& loans = Loans();
    // The newest loan of this record goes; nested sends lend and return in order.
    for (auto it = loans.rbegin(); it != loans.rend(); ++it) {
        if (it->Record == FRecord && it->Kind == FKind) {
            // A reverse iterator's base is one element further on; in a list of three, the last
            // entry gives next(it).base() at index 2.
            loans.erase(std::next(it).base());
            break;
        }
    }
}

void* FindLentRecord(uintptr_t param, TLentKind kind)
{
    if (param == 0)
        return nullptr;
    // Only addresses are compared, so an unknown param is never dereferenced.
    for (const TLoan& loan : Loans())
        if (reinterpret_cast<uintptr_t>(loan.Record) == param && loan.Kind == kind)
            return loan.Record;
    return nullptr;
}

LRESULT SendFormatRange(HWND window, bool render, FORMATRANGE* range)
{
    TLentRecord loan(range, TLentKind::FormatRange);
    return SendMessage(window, EM_FORMATRANGE, render ? 1 : 0, loan.Param());
}

LRESULT SendGetTextLengthEx(HWND window, DWORD flags, UINT codePage)
{
    GETTEXTLENGTHEX request;
    request.flags = flags;
    request.codepage = codePage;
    TLentRecord loan(&request, TLentKind::TextLengthRequest);
    return SendMessage(window, EM_GETTEXTLENGTHEX, static_cast<WPARAM>(loan.Param()), 0);
}

LRESULT SendStreamIn(HWND window, UINT format, EDITSTREAM& stream)
{
    TLentRecord loan(&stream, TLentKind::EditStream);
    return SendMessage(window, EM_STREAMIN, format, loan.Param());
}
