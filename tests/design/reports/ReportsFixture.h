// What the diagnostic and overview report tests share: the form whose report
// is examined (a report, its group page with the five main bands and their
// levels, a data source), builders for the other bands, groups, guides,
// variables and labels, the PDF printer writing into a folder of the test's
// own, and readers of the texts a run recorded.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../DesignTestSupport.h"
#include "output/KivFile.h"
#include "output/KivFileFormat.h"
#include "output/KivFileRecord.h"
#include "output/KivPrev.h"
#include "output/KivView.h"
#include "platform/controls/Application.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/printers/PrinterConfig.h"
#include "platform/printers/Printers.h"
#include "report/VekRep.h"
#include "report/VekStartup.h"

namespace reports {

// Gives every test a small report form built in code and the means to read back what a run
// produced. SetUp points the shared printer and application objects at a scratch folder and
// scripted answers, then hangs report, page, main bands and data source on one form. The builders
// extend that form and free nothing, since TearDown frees the form. A finished run is checked
// through PageTexts for page files, or through TakePdf and RenderPng, which use outside tools by
// way of Shell. TearDown relies on its order: viewers, form, printer settings, folder.
inline std::string U8(StringView s) { return StringToUtf8(s); }

// The texts drawn on each page of a page file, in drawing order.
inline std::vector<std::vector<std::string>> PageTexts(TKivKivFile& file)
{
    std::vector<std::vector<std::string>> pages;
    for (int p = 0; p < file.Pages().Count(); ++p) {
        std::vector<std::string> texts;
        // All pages share one stream, so each page starts by seeking to its own position instead
        // of going on where the last read stopped.
        file.Stream()->SetPosition(file.Page(p)->Pos);
        TKivRecord r;
        while (KivReadRecord(file, r)) {
            // These kinds carry their text in Text, which is converted to UTF-8; the other two
            // carry bytes in AnsiText, which are copied unconverted.
            if (r.Id == krTextout || r.Id == krTextRect || r.Id == krTextJustify)
                texts.push_back(U8(r.Text));
            else if (r.Id == krExtTextout || r.Id == krPTextout)
                texts.push_back(std::string(r.AnsiText.begin(), r.AnsiText.end()));
            // Tested after the text is taken. An unknown record ends this page only, and the texts
            // found before it are kept.
            if (!r.Known || r.Id == krEndPage)
                break;
        }
        // A page without text still adds an empty list, so index p in the result is page p of the
        // file.
        pages.push_back(texts);
    }
    return pages;
}

inline std::vector<std::vector<std::string>> PageTexts(const String& fileName)
{
    TKivKivFile file;
    file.LoadFromFile(fileName);
    return PageTexts(file);
}

inline std::vector<std::string> AllTexts(const std::vector<std::vector<std::string>>& pages)
{
    std::vector<std::string> all;
    for (const auto& page : pages)
        all.insert(all.end(), page.begin(), page.end());
    return all;
}

// Text without any white space: wrapped lines joined compare with the text they came from.
inline std::string Squash(const std::string& s)
{
    std::string out;
    // Bytes of multi-byte UTF-8 characters are never equal to these four, so such characters
    // survive whole. "Grand \r\ntotal" becomes "Grandtotal".
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            out += c;
    return out;
}

// Puts nothing between the pieces: "Grand " and "total" give "Grand total", while "Grand" and
// "total" run together.
inline std::string Joined(const std::vector<std::string>& texts)
{
    std::string out;
    for (const std::string& t : texts)
        out += t;
    return out;
}

// Status is the exit code, or -1 when no process could be started; Out mixes normal output and
// error messages.
struct ToolRun {
    int Status;
    std::string Out;
};

inline ToolRun Shell(const std::string& command)
{
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return {-1, {}};
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    // Output is read to its end before pclose waits for the command. The wait status packs more
    // than the exit code, so it has to be unpacked.
    const int status = pclose(p);
    return {WEXITSTATUS(status), out};
}

// Keeps the shell from splitting or expanding a path; the text itself must hold no single quote,
// which would end the quoting.
inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

inline bool HavePoppler() { return Shell("command -v pdftotext && command -v pdftoppm").Status == 0; }

class ReportsTest : public ::testing::Test {
public:
    void SetUp() override
    {
        VekReportStartup();
        Folder = reporttest::MakeScratchFolder("kivreports");
        // Stops here on failure, because an empty Folder would turn the next path into plain "pdf"
        // in the working directory.
        ASSERT_FALSE(Folder.empty());
        std::filesystem::create_directory(Folder / "pdf");
        Config = reporttest::PdfPrintersInto((Folder / "pdf").string());
        // Looked up by name once the override is in place, since the index depends on the list of
        // printers.
        Printer()->SetPrinterIndex(Printer()->Printers().IndexOf(u"PDF"));
        Application()->SetAnswerProvider(&Answers);
        Application()->ClearShownExceptions();

        Form = new TForm(nullptr);
        Form->SetName(u"CustomerForm");
        Report = new TVekReport(Form);
        Report->SetName(u"CustomerReport");
        Report->SetParent(Form);
        Page = new TVekGrouppage(Form);
        Page->SetName(u"CustomerPage");
        Page->SetParent(Report);
        // MainBand uses both Form and Page, so neither may be set later than this. The last
        // argument is true for the two header bands alone.
        Page->SetHead(MainBand(u"ReportHeaderBand", u"Report Header", true));
        Page->SetPageHead(MainBand(u"PageHeaderBand", u"Page Header", true));
        Page->SetDetail(MainBand(u"DetailBand", u"Detail", false));
        Page->SetPageFoot(MainBand(u"PageFooterBand", u"Page Footer", false));
        Page->SetFoot(MainBand(u"ReportFooterBand", u"Report Footer", false));
        Customers = Source(u"CustomerSource");
        Page->SetDataSource(Customers);
    }

    void TearDown() override
    {
        Application()->ProcessMessages();
        // Runs backwards so that a freed viewer leaving the list does not shift the indexes still
        // to be visited.
        for (int i = Application()->ComponentCount() - 1; i >= 0; --i)
            if (auto* viewer = dynamic_cast<TKivViewer*>(Application()->Components(i)))
                viewer->Free();
        Form->Free();
        // Answers is a member of this fixture, so the application must drop its pointer before the
        // fixture is destroyed.
        Application()->SetAnswerProvider(nullptr);
        // A test that failed midway may leave a job open; it is ended while the printer settings
        // and their folder still exist.
        if (Printer()->Printing())
            Printer()->Abort();
        Config.reset();
        reporttest::RemoveScratchFolder(Folder.string());
    }

    // --- The examined form ----------------------------------------------------------------

    TVekLevel* Level(TVekBand* band, bool isHeader)
    {
        auto* level = new TVekLevel(Form);
        level->SetParent(Page);
        // The band must be named before this call: DetailBand gets the level DetailBandlevel.
        level->SetName(band->Name() + u"level");
        level->SetIsHeader(isHeader);
        band->SetUpdatelevel(level);
        return level;
    }

    TVekBand* MainBand(const String& name, const String& bandName, bool header)
    {
        auto* band = new TVekBand(Form);
        band->SetName(name);
        band->SetParent(Page);
        band->SetBandName(bandName);
        band->SetBounds(0, 0, 720, 24);
        Level(band, header);
        return band;
    }

    // Hangs a band of type B on main. With ownLevel false it shares main's level, so main must
    // already have one, and headerLevel has no effect.
    template <typename B>
    B* Attached(const String& name, TVekBand* main, bool ownLevel, bool headerLevel = false)
    {
        auto* band = new B(Form);
        band->SetName(name);
        band->SetParent(Page);
        band->SetBandName(name);
        band->SetBand(main);
        band->SetBounds(0, 0, 720, 24);
        if (ownLevel)
            Level(band, headerLevel);
        else
            band->SetUpdatelevel(main->Updatelevel());
        return band;
    }

    TVekSubBand* Sub(const String& name, TVekBand* main, bool above = false, int order = 0)
    {
        auto* band = Attached<TVekSubBand>(name, main, false);
        band->SetAbove(above);
        band->SetOrderDirect(order);
        return band;
    }

    TVekSubDataBand* SubData(const String& name, TVekBand* main, int order = 0)
    {
        auto* band = Attached<TVekSubDataBand>(name, main, true);
        band->SetOrderDirect(order);
        return band;
    }

    TVekDataHeadBand* Head(const String& name, TVekBand* subData) { return Attached<TVekDataHeadBand>(name, subData, true, true); }
    TVekDataFootBand* Foot(const String& name, TVekBand* subData) { return Attached<TVekDataFootBand>(name, subData, true); }

    // Stands apart from Attached: it has no main band and no bounds are set, but it gets its own
    // non-header level.
    TVekOverlayBand* Overlay(const String& name, bool first)
    {
        auto* band = new TVekOverlayBand(Form);
        band->SetName(name);
        band->SetFirst(first);
        band->SetParent(Page);
        band->SetBandName(name);
        Level(band, false);
        return band;
    }

    TVekGroup* Group(const String& name, int level) { return designtest::NewGroup(Form, Page, name, level); }

    TDataSource* Source(const String& name) { return designtest::NewMemorySource(Form, name); }

    TVekDSGuide* Guide(TDataSource* source, TVekLevel* level)
    {
        return designtest::NewGuide(Form, Page, source, level);
    }

    TVekExprVar* Expr(const String& name, TVekLevel* level, TVekDataTypes type = dtypeString)
    {
        auto* var = new TVekExprVar(Form);
        var->SetName(name);
        var->SetParent(Page);
        var->SetDataType(type);
        var->SetUpdateLevel(level);
        return var;
    }

    // The label's parent is the band, so left and top count from the band's corner. By default it
    // spans 2 to 18, inside a band 24 high.
    template <typename L>
    L* Label(const String& name, TVekBand* band, int left = 10, int top = 2)
    {
        auto* label = new L(Form);
        label->SetName(name);
        label->SetParent(band);
        label->SetBounds(left, top, 100, 16);
        return label;
    }

    // An event handler as a loaded form has it: with the name of its method.
    static TNotifyEvent Named(const char16_t* name)
    {
        return TNotifyEvent([](TObject*) {}, name);
    }

    std::filesystem::path In(const std::string& name) const { return Folder / name; }

    // The one PDF the PDF printer wrote, moved to Target; empty when there is none.
    std::filesystem::path TakePdf(const std::string& target)
    {
        std::vector<std::filesystem::path> made;
        for (const auto& entry : std::filesystem::directory_iterator(Folder / "pdf"))
            made.push_back(entry.path());
        // Several files give an empty path too, so a test cannot pick up the wrong job.
        if (made.size() != 1)
            return {};
        // Moving the file empties the pdf folder, so a second print in the same test again finds
        // exactly one.
        std::filesystem::rename(made.front(), In(target));
        return In(target);
    }

    // Renders the PDF's pages to PNG files beside it (and into
    // KIV_REPORTS_PNG_DIR when set, to be looked at); the number made.
    int RenderPng(const std::filesystem::path& pdf, const std::string& stem)
    {
        const std::filesystem::path prefix = In(stem);
        // At 60 dots per inch a Letter page becomes 510 by 660 pixels. A failed run counts as no
        // pages.
        if (Shell("pdftoppm -r 60 -png " + Quote(pdf.string()) + " " + Quote(prefix.string())).Status != 0)
            return 0;
        int made = 0;
        const char* keep = std::getenv("KIV_REPORTS_PNG_DIR");
        if (keep)
            std::filesystem::copy_file(pdf, std::filesystem::path(keep) / pdf.filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        for (const auto& entry : std::filesystem::directory_iterator(Folder)) {
            const std::string name = entry.path().filename().string();
            // Searching back from position 0 matches only at the start of the name. Stems must not
            // begin one another: "a" would also count the pictures of "ab".
            if (name.rfind(stem, 0) != 0 || entry.path().extension() != ".png")
                continue;
            ++made;
            if (keep)
                std::filesystem::copy_file(entry.path(), std::filesystem::path(keep) / name,
                                           std::filesystem::copy_options::overwrite_existing);
        }
        return made;
    }

    std::filesystem::path Folder;
    std::unique_ptr<TPrinterConfigOverride> Config;
    TScriptedAnswers Answers;
    TForm* Form = nullptr;
    TVekReport* Report = nullptr;
    TVekGrouppage* Page = nullptr;
    TDataSource* Customers = nullptr;
};

}  // namespace reports
