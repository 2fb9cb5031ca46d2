// Small helpers the report test programs share: a scratch folder for the
// files a run writes, with the printers set to PDFs written into it, owners
// that free components the way they expect, and page-file records read back.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "output/KivFile.h"
#include "output/KivFileRecord.h"
#include "platform/classes/Component.h"
#include "platform/classes/Reader.h"
#include "platform/controls/Forms.h"
#include "platform/controls/WindowTable.h"
#include "platform/printers/PrinterConfig.h"
#include "platform/rtl/Strings.h"
#include "report/VekBand.h"
#include "report/VekPage.h"
#include "report/VekReport.h"
#include "report/VekVar.h"

namespace reporttest {

// A fresh folder under the temporary directory, named from prefix; empty when
// it cannot be made.
inline std::string MakeScratchFolder(const std::string& prefix)
{
    std::string templ = (std::filesystem::temp_directory_path() / (prefix + ".XXXXXX")).string();
    return mkdtemp(templ.data()) ? templ : std::string();
}

// The printers without CUPS, the PDF printer the default, its files written
// into folder; the old configuration comes back when the override is freed.
inline std::unique_ptr<TPrinterConfigOverride> PdfPrintersInto(const std::string& folder)
{
    TPrinterConfig config;
    config.CupsEnabled = false;
    config.DefaultPrinter = u"PDF";
    config.PdfFolder = Utf8ToString(folder);
    return std::make_unique<TPrinterConfigOverride>(config);
}

// Removes a scratch folder and all in it; a folder already gone is no fault.
inline void RemoveScratchFolder(const std::string& folder)
{
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// Components end through Free, which lets them know they are going.
struct Freed {
    void operator()(TObject* object) const { FreeObject(object); }
};
template <typename T>
using TOwned = std::unique_ptr<T, Freed>;

// The records written to file since mark, read as the player reads them; the
// stream is left where it was.
inline std::vector<TKivRecord> RecordsSince(TKivKivFile& file, int64_t mark)
{
    TKivStream& s = *file.Stream();
    const int64_t end = s.Position();
    s.SetPosition(mark);
    std::vector<TKivRecord> out;
    TKivRecord r;
    while (s.Position() < end && KivReadRecord(file, r))
        out.push_back(r);
    s.SetPosition(end);
    return out;
}

// The records of one kind, in order.
inline std::vector<TKivRecord> RecordsOf(const std::vector<TKivRecord>& records, int id)
{
    std::vector<TKivRecord> out;
    for (const TKivRecord& r : records)
        if (r.Id == id)
            out.push_back(r);
    return out;
}

// A band called name on page with an update level of its own, name + "Level";
// both owned by owner, the band's size left to the caller.
inline TVekBand* NewLevelledBand(TComponent* owner, TVekPage* page, const String& name)
{
    auto* band = new TVekBand(owner);
    band->SetName(name);
    band->SetParent(page);
    auto* level = new TVekLevel(owner);
    level->SetName(name + u"Level");
    level->SetParent(page);
    band->SetUpdatelevel(level);
    return band;
}

// Report1 on root, with its group page Page1, both owned by root.
inline TVekGrouppage* NewReportPage(TForm* root)
{
    auto* report = new TVekReport(root);
    report->SetName(u"Report1");
    report->SetParent(root);
    auto* page = new TVekGrouppage(root);
    page->SetName(u"Page1");
    page->SetParent(report);
    return page;
}

// Frees form, then reads text into a new one in its place; the messages the
// reading posts are dropped, as a form that has just loaded has none waiting.
inline void ReadFormFromText(TOwned<TForm>& form, const String& text)
{
    form.reset(new TForm(nullptr));
    ReadComponentFromText(text, form.get());
    DiscardPostedMessages();
}

} // namespace reporttest
