// kivrun from the outside: a grouped report with a sub-data band over a
// small SQLite database made here, run to a page file, a PDF, a rich-text
// document, the viewer's picture and the PDF printer; and the runs it
// refuses or that fail, which leave no file behind and an old target whole.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "output/KivFile.h"
#include "output/KivFileFormat.h"
#include "output/KivFileRecord.h"
#include "platform/textctl/RtfReader.h"

namespace {

// Runs the built kivrun as a separate process and judges it by exit status, messages and the files
// it leaves. The fixture gives each test a fresh folder with a database and a form; Kivrun starts
// the tool inside it through Shell. Results are read back by PageTexts for page files, by the RTF
// reader, or by poppler's tools for PDFs. The expected texts and counts follow from the rows
// MakeDatabase writes, so those rows, the form text and the tests must change together. The
// refusal cases reuse the fixture and compare the folder before and after.
const std::string Tool = std::string(KIV_BINARY_DIR) + "/tools/kivrun/kivrun";

// Status is -1 when the shell could not be started, which no expected exit code equals.
struct ToolRun {
    int Status;
    std::string Out;
};

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// The added redirection belongs to the last command of the line, so in "cd folder && tool" it is
// the tool's error messages that join the output.
ToolRun Shell(const std::string& command)
{
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return {-1, {}};
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    // Closing also waits for the command to end, so files it wrote are complete when Shell
    // returns.
    const int status = pclose(p);
    return {WEXITSTATUS(status), out};
}

// The page count pdfinfo reports, 0 when it cannot tell.
int PdfPages(const std::string& path)
{
    const ToolRun info = Shell("pdfinfo " + Quote(path));
    const size_t at = info.Out.find("Pages:");
    // Six characters are the length of "Pages:"; atoi then skips the blanks and stops after the
    // digits, so "Pages:   4" gives 4.
    return at == std::string::npos ? 0 : std::atoi(info.Out.c_str() + at + 6);
}

bool HavePoppler() { return Shell("command -v pdfinfo && command -v pdftotext").Status == 0; }

// Binary mode keeps the bytes unchanged. A file that cannot be opened reads as an empty string, so
// comparing it with expected contents fails without an exception.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces what the file held. The temporary stream closes at the end of the statement, so a
// command started next sees the whole text.
void WriteAll(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The texts drawn on each page of a page file.
std::vector<std::vector<std::string>> PageTexts(const std::string& path)
{
    TKivKivFile file;
    file.LoadFromFile(Utf8ToString(path));
    std::vector<std::vector<std::string>> pages;
    for (int p = 0; p < file.Pages().Count(); ++p) {
        std::vector<std::string> texts;
        // Each page's records begin at its own position in the common stream.
        file.Stream()->SetPosition(file.Page(p)->Pos);
        TKivRecord r;
        while (KivReadRecord(file, r)) {
            // Text of this kind is converted to UTF-8, while the bytes of the other kind are taken
            // as they are.
            if (r.Id == krTextout)
                texts.push_back(StringToUtf8(r.Text));
            else if (r.Id == krExtTextout)
                texts.push_back(std::string(r.AnsiText.begin(), r.AnsiText.end()));
            // Either condition ends this page alone; the outer loop then seeks to the next one.
            if (!r.Known || r.Id == krEndPage)
                break;
        }
        pages.push_back(texts);
    }
    return pages;
}

// Compares whole texts, so "Page 1" is not found in "Page 12", which substring search would
// accept.
bool Has(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Customers "Customer 01" to "Customer 90" in three countries of thirty;
// every tenth customer has two orders.
void MakeDatabase(const std::string& path, const std::string& prefix = "Customer")
{
    sqlite3* db = nullptr;
    // A fatal assertion leaves only this function; the caller goes on with the failure recorded.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    std::string sql =
        "CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(30), country VARCHAR(20));"
        "CREATE TABLE orders (order_no INTEGER PRIMARY KEY, id INTEGER, total CURRENCY);";
    const char* countries[] = {"Norway", "Peru", "Spain"};
    for (int i = 1; i <= 90; ++i) {
        char row[160];
        // Two digits make order by name agree with order by id, as "Customer 02" sorts before
        // "Customer 10". The country index is (i - 1) / 30, so 30 still gives 0 for Norway and 31
        // gives 1 for Peru. The prefix goes into the SQL as it is and must hold no quote.
        std::snprintf(row, sizeof row, "INSERT INTO customers VALUES (%d, '%s %02d', '%s');", i, prefix.c_str(), i,
                      countries[(i - 1) / 30]);
        sql += row;
        if (i % 10 == 0)
            for (int k = 0; k < 2; ++k) {
                // Customer 40 gets orders 4000 and 4001, with totals 40.50 and 41.50. The factor
                // 100 keeps order numbers of different customers apart.
                std::snprintf(row, sizeof row, "INSERT INTO orders VALUES (%d, %d, %d.50);", i * 100 + k, i, i + k);
                sql += row;
            }
    }
    char* error = nullptr;
    // Does not stop on failure, so the message is freed and the database closed either way;
    // freeing a null message does nothing.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// The report: the page header with its title and "Page N of M", a group
// header per country, a line per customer and, below it, its orders.
std::string Form(const std::string& select = "SELECT id, name, country FROM customers ORDER BY country, name")
{
    // The select lands inside a quoted form string, so it must hold no single quote. Its rows must
    // come sorted by country, because a group header follows a change of value and unsorted rows
    // would repeat countries. The orders query takes :id from the current customer through its
    // DataSource. A display format such as '"Page "0' turns 2 into "Page 2", the text the tests
    // look for. The total behind "of" is needed on page 1 already, hence TwoPass. The relative
    // FileName lets --db and the folder decide which data is read.
    return R"(object Shop: TDataModule
  object Database: TSQLiteDatabase
    FileName = 'shop.db'
  end
  object qCustomers: TSQLiteQuery
    Database = Database
    SQL.Strings = (')" + select + R"(')
  end
  object dsCustomers: TDataSource
    DataSet = qCustomers
  end
  object qOrders: TSQLiteQuery
    Database = Database
    DataSource = dsCustomers
    SQL.Strings = ('SELECT order_no FROM orders WHERE id = :id ORDER BY order_no')
  end
  object dsOrders: TDataSource
    DataSet = qOrders
  end
  object Report: TVekReport
    object Page: TVekGrouppage
      TwoPass = True
      PageSetup.Size = psLetter
      DataSource = dsCustomers
      PageHead = PageHeader
      Detail = Detail
      object PageHeadLevel: TVekLevel
        IsHeader = True
      end
      object DetailLevel: TVekLevel
      end
      object CountryLevel: TVekLevel
        IsHeader = True
      end
      object OrderLevel: TVekLevel
      end
      object Name: TVekDBVar
        UpdateLevel = DetailLevel
        DataSource = dsCustomers
        DataField = 'name'
      end
      object Country: TVekDBVar
        UpdateLevel = DetailLevel
        DataSource = dsCustomers
        DataField = 'country'
      end
      object OrderNo: TVekDBVar
        UpdateLevel = OrderLevel
        DataSource = dsOrders
        DataField = 'order_no'
      end
      object PageNo: TVekPageVar
        UpdateLevel = PageHeadLevel
      end
      object PageCount: TVekExprVar
        UpdateLevel = PageHeadLevel
        DataType = dtypeInteger
        OnGetData = PageCountGetData
      end
      object CountryGroup: TVekGroup
        Variable = Country
        Header = CountryHeader
      end
      object PageHeader: TVekBand
        Top = 0
        Width = 600
        Height = 40
        Updatelevel = PageHeadLevel
        object Title: TVekTextLabel
          Left = 10
          Width = 200
          Caption = 'Shop customers'
        end
        object PageNumber: TVekvarlabel
          Left = 400
          Width = 80
          Variable = PageNo
          DataFormat.DisplayFormat = '"Page "0'
        end
        object PageTotal: TVekvarlabel
          Left = 480
          Width = 80
          Variable = PageCount
          DataFormat.DisplayFormat = '"of "0'
        end
      end
      object CountryHeader: TVekBand
        Top = 50
        Width = 600
        Height = 24
        Updatelevel = CountryLevel
        object CountryName: TVekvarlabel
          Left = 10
          Width = 200
          Variable = Country
        end
      end
      object Detail: TVekBand
        Top = 80
        Width = 600
        Height = 20
        Updatelevel = DetailLevel
        object CustomerName: TVekvarlabel
          Left = 20
          Width = 200
          Variable = Name
        end
      end
      object Orders: TVekSubDataBand
        Top = 110
        Width = 600
        Height = 16
        Band = Detail
        DataSource = dsOrders
        Updatelevel = OrderLevel
        object OrderNumber: TVekvarlabel
          Left = 40
          Width = 120
          Variable = OrderNo
          DataFormat.DisplayFormat = '"Order "0'
        end
      end
    end
  end
end
)";
}

// Every test starts with exactly shop.db and report.kfm in its folder, which is why the tests can
// compare complete file lists.
class KivRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping returns before a folder is made, so Folder stays empty and TearDown has nothing
        // to remove.
        if (access(Tool.c_str(), X_OK) != 0)
            GTEST_SKIP() << "kivrun is not built";
        std::string templ = (std::filesystem::temp_directory_path() / "kivrun.XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the writable string; Folder
        // is set only once the directory exists.
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        Folder = templ;
        MakeDatabase(In("shop.db"));
        WriteAll(In("report.kfm"), Form());
    }
    void TearDown() override
    {
        // With an error code, remove_all reports trouble there instead of throwing out of
        // TearDown.
        std::error_code ignored;
        // Folder is empty after a skip or a failed SetUp.
        if (!Folder.empty())
            std::filesystem::remove_all(Folder, ignored);
    }
    std::string In(const std::string& name) const { return Folder + "/" + name; }
    // Runs in the folder, so that relative names are the folder's.
    ToolRun Kivrun(const std::string& args) const
    {
        // Input from /dev/null means that a read from standard input meets the end of file at once
        // and cannot hold up the test.
        return Shell("cd " + Quote(Folder) + " && " + Quote(Tool) + " " + args + " </dev/null");
    }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(Folder))
            names.push_back(e.path().filename().string());
        // Directory iteration has no fixed order, so the names are sorted to compare with the
        // literal lists. Subfolders are listed by name but not entered.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string Folder;
};

TEST_F(KivRunTest, APageFileHoldsEveryCustomerUnderItsCountryWithPageNOfM)
{
    // Run from elsewhere: the form's database is found beside the form.
    const ToolRun r = Shell("cd / && " + Quote(Tool) + " " + Quote(In("report.kfm")) + " --kiv " + Quote(In("out.kiv")));
    // Fatal, with the tool's own output as the message, because the page file read next may not
    // exist after a failed run.
    ASSERT_EQ(r.Status, 0) << r.Out;
    const auto pages = PageTexts(In("out.kiv"));
    ASSERT_GE(pages.size(), 2u);
    // The expected total comes from the pages actually read: with four pages each header must say
    // "of 4".
    const std::string of = "of " + std::to_string(pages.size());
    std::vector<std::string> all;
    for (size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        // Title, page number and total make at least three texts; stopping here also protects the
        // index in the next check.
        ASSERT_GE(pages[p].size(), 3u);
        EXPECT_EQ(pages[p][0], "Shop customers");
        EXPECT_TRUE(Has(pages[p], "Page " + std::to_string(p + 1)));
        EXPECT_TRUE(Has(pages[p], of));
        all.insert(all.end(), pages[p].begin(), pages[p].end());
    }
    // In order: each country before its customers, each customer before its orders.
    auto at = [&](const std::string& text) { return std::find(all.begin(), all.end(), text) - all.begin(); };
    // A text that is absent gets the index all.size(), above every real one, so a missing text on
    // the left fails the comparison.
    EXPECT_LT(at("Norway"), at("Customer 01"));
    EXPECT_LT(at("Customer 30"), at("Peru"));
    EXPECT_LT(at("Peru"), at("Customer 31"));
    EXPECT_LT(at("Customer 40"), at("Order 4000"));
    EXPECT_LT(at("Order 4001"), at("Customer 41"));
    // An exact count catches rows printed twice as well as rows lost, for instance where a page
    // breaks.
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const std::string& t) { return t.rfind("Customer ", 0) == 0; }),
              90);
    // Nine customers, 10 to 90 in steps of ten, have two orders each.
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const std::string& t) { return t.rfind("Order ", 0) == 0; }),
              18);
    // Naming every file also shows that the run left no temporary file.
    EXPECT_EQ(Files(), (std::vector<std::string>{"out.kiv", "report.kfm", "shop.db"}));
}

TEST_F(KivRunTest, APdfHasThePagesOfThePageFileAndTheirTexts)
{
    if (!HavePoppler())
        GTEST_SKIP() << "pdfinfo and pdftotext (poppler-utils) are not installed";
    // The page file of the same form serves as the yardstick for the PDF's page count.
    ASSERT_EQ(Kivrun("report.kfm --kiv out.kiv").Status, 0);
    const ToolRun r = Kivrun("report.kfm --pdf out.pdf");
    ASSERT_EQ(r.Status, 0) << r.Out;
    const size_t pages = PageTexts(In("out.kiv")).size();
    EXPECT_EQ(PdfPages(In("out.pdf")), static_cast<int>(pages));
    // The final dash sends the text to standard output, where Shell collects it.
    const ToolRun text = Shell("pdftotext " + Quote(In("out.pdf")) + " -");
    const std::string of = "of " + std::to_string(pages);
    // The samples reach from the title to order 9001, the last row, so a PDF cut short is noticed.
    // They are searched as parts because pdftotext decides how lines are joined.
    for (const std::string& expected : std::vector<std::string>{"Shop customers", "Customer 01", "Customer 90", "Order 9001", "Spain", of})
        EXPECT_NE(text.Out.find(expected), std::string::npos) << expected;
    // Neither the printer's job file nor its folder stays behind.
    EXPECT_EQ(Files(), (std::vector<std::string>{"out.kiv", "out.pdf", "report.kfm", "shop.db"}));
}

TEST_F(KivRunTest, ARichTextDocumentReadsBackWithTheRows)
{
    const ToolRun r = Kivrun("report.kfm --rtf out.rtf");
    ASSERT_EQ(r.Status, 0) << r.Out;
    const std::string bytes = ReadAll(In("out.rtf"));
    // Checked before parsing, so that a file of another kind fails with a clear cause.
    ASSERT_TRUE(IsRichText(bytes.data(), bytes.size()));
    TRtfDocument document;
    ReadRichText(bytes.data(), bytes.size(), document);
    std::vector<std::string> paragraphs;
    for (const TRtfParagraph& p : document.Paragraphs())
        paragraphs.push_back(StringToUtf8(p.Text()));
    // Gives the index of the first paragraph containing the text, or the paragraph count when
    // there is none. It searches for a part, since one paragraph may hold more than the text
    // sought.
    auto row = [&](const std::string& text) {
        return std::find_if(paragraphs.begin(), paragraphs.end(),
                            [&](const std::string& p) { return p.find(text) != std::string::npos; }) -
               paragraphs.begin();
    };
    // Being below the paragraph count means that the last customer was found at all.
    ASSERT_LT(row("Customer 90"), static_cast<long>(paragraphs.size()));
    EXPECT_LT(row("Shop customers"), row("Norway"));
    EXPECT_LT(row("Norway"), row("Customer 01"));
    EXPECT_LT(row("Customer 10"), row("Order 1000"));
    EXPECT_LT(row("Order 1001"), row("Customer 11"));
}

TEST_F(KivRunTest, DbPointsTheFormsDatabaseElsewhere)
{
    // SQLite creates a missing database file but not its folder, so the folder comes first.
    std::filesystem::create_directory(In("other"));
    // Both databases have the same rows apart from the name prefix, so "Client 45" can come only
    // from this one and "Customer 45" only from the form's own.
    MakeDatabase(In("other/elsewhere.db"), "Client");
    const ToolRun r = Kivrun("report.kfm --db other/elsewhere.db --kiv out.kiv");
    ASSERT_EQ(r.Status, 0) << r.Out;
    std::vector<std::string> all;
    for (const auto& page : PageTexts(In("out.kiv")))
        all.insert(all.end(), page.begin(), page.end());
    EXPECT_TRUE(Has(all, "Client 45"));
    EXPECT_FALSE(Has(all, "Customer 45"));
}

TEST_F(KivRunTest, TheViewerPaintsTheChosenPageIntoAPicture)
{
    ToolRun r = Kivrun("report.kfm --view --snapshot page.png --page 2");
    ASSERT_EQ(r.Status, 0) << r.Out;
    const std::string png = ReadAll(In("page.png"));
    // A PNG file opens with an eight-byte signature whose second to fourth bytes spell the
    // format's name; the size check keeps substr within range.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // Ninety customers come nowhere near 99 pages. The list below has no late.png, so the refused
    // page must not leave a picture.
    r = Kivrun("report.kfm --view --snapshot late.png --page 99");
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Out.find("There is no page 99"), std::string::npos) << r.Out;
    EXPECT_EQ(Files(), (std::vector<std::string>{"page.png", "report.kfm", "shop.db"}));
}

TEST_F(KivRunTest, PrintingGoesToTheNamedPrinterWithTheCopiesAskedFor)
{
    if (!HavePoppler())
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    ASSERT_EQ(Kivrun("report.kfm --kiv out.kiv").Status, 0);
    const size_t pages = PageTexts(In("out.kiv")).size();
    // Removed once counted, leaving only the printer's output to look for.
    std::filesystem::remove(In("out.kiv"));
    // The PDF printer writes into the folder it runs in.
    const ToolRun r = Kivrun("report.kfm --print --printer PDF --copies 2");
    ASSERT_EQ(r.Status, 0) << r.Out;
    std::vector<std::string> made;
    // The job's file name is not fixed here, so it is found by its ending. The length test keeps
    // the subtraction from wrapping round on short names.
    for (const std::string& name : Files())
        if (name.size() > 4 && name.substr(name.size() - 4) == ".pdf")
            made.push_back(name);
    ASSERT_EQ(made.size(), 1u);
    // Both copies go into one file, so a report of 3 pages would give 6.
    EXPECT_EQ(PdfPages(In(made[0])), static_cast<int>(2 * pages));
}

// The example reports over the sample database, as make demo runs them.
TEST_F(KivRunTest, TheExampleReportsRunOverTheSampleDatabase)
{
    const std::string sample = std::string(KIV_BINARY_DIR) + "/resources/sample.db";
    const std::string examples = std::string(KIV_SOURCE_DIR) + "/examples/";
    sqlite3* db = nullptr;
    // Opened read-only, a missing sample is an error instead of a new empty database, and the test
    // cannot change it.
    ASSERT_EQ(sqlite3_open_v2(sample.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK) << sample;
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM customers", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    // The number is asked of the database, so the check on the last page holds when the sample
    // grows.
    const int customers = sqlite3_column_int(count, 0);
    // The statement goes first, because sqlite3_close refuses to close a connection that still has
    // one open.
    sqlite3_finalize(count);
    sqlite3_close(db);

    ToolRun r = Kivrun(Quote(examples + "customers.kfm") + " --db " + Quote(sample) + " --kiv customers.kiv");
    ASSERT_EQ(r.Status, 0) << r.Out;
    const auto pages = PageTexts(In("customers.kiv"));
    ASSERT_GT(pages.size(), 2u);
    for (size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        EXPECT_TRUE(Has(pages[p], "Customers by country"));
        EXPECT_TRUE(Has(pages[p], "Page " + std::to_string(p + 1)));
        // Here the blank before "of" belongs to the text, and Has needs an exact match.
        EXPECT_TRUE(Has(pages[p], " of " + std::to_string(pages.size())));
    }
    // The closing totals are expected on the last page, after every country.
    EXPECT_TRUE(Has(pages.back(), "All countries"));
    EXPECT_TRUE(Has(pages.back(), std::to_string(customers) + " customers"));

    r = Kivrun(Quote(examples + "orders.kfm") + " --db " + Quote(sample) + " --kiv orders.kiv");
    ASSERT_EQ(r.Status, 0) << r.Out;
    const auto orders = PageTexts(In("orders.kiv"));
    // Must hold before orders[0] is used, and it fixes that the whole example fits on one page.
    ASSERT_EQ(orders.size(), 1u);
    for (const char* text : {"Orders and their lines", "5001", "Line 1", "Product 3", "5010"})
        EXPECT_TRUE(Has(orders[0], text)) << text;
}

// One command line that must fail. Status defaults to 1; the cases where the options themselves do
// not fit together set 2.
struct Refusal {
    std::string Name;
    std::string Args;
    std::string Message;  // a part of what kivrun says
    int Status = 1;
};

// googletest prints a parameter with this operator, so failures show the case's name and not its
// raw bytes.
std::ostream& operator<<(std::ostream& os, const Refusal& r) { return os << r.Name; }

class KivRunRefusal : public KivRunTest, public ::testing::WithParamInterface<Refusal> {
protected:
    void SetUp() override
    {
        KivRunTest::SetUp();
        // A skip in the base SetUp returns only from there. Without this test the code would go on
        // with an empty Folder, and In("bad.kfm") would mean "/bad.kfm".
        if (IsSkipped())
            return;
        // FileName has no value, so the form cannot be read; the matching case expects the message
        // to start from the file's name.
        WriteAll(In("bad.kfm"), "object Shop: TDataModule\n  object Database: TSQLiteDatabase\n    FileName = \n  end\nend\n");
        WriteAll(In("noroot.kfm"), "object Report: TVekReport\nend\n");
        // The form itself is sound, but the database has no table clients, so the failure comes
        // from the query and not from loading.
        WriteAll(In("nosuchtable.kfm"), Form("SELECT id, name, country FROM clients"));
        // A second name for the form: writing through it would overwrite report.kfm, though the
        // two paths differ as text.
        std::filesystem::create_symlink(In("report.kfm"), In("link.kiv"));
        // What a failed run must leave as it was.
        WriteAll(In("out.kiv"), "old");
    }
};

TEST_P(KivRunRefusal, SaysWhyAndLeavesEveryFileAsItWas)
{
    const Refusal& c = GetParam();
    // Contents and file list are taken before the run, since the form is itself the target in some
    // cases.
    const std::string form = ReadAll(In("report.kfm"));
    const std::vector<std::string> before = Files();
    const ToolRun r = Kivrun(c.Args);
    EXPECT_EQ(r.Status, c.Status) << r.Out;
    EXPECT_NE(r.Out.find(c.Message), std::string::npos) << r.Out;
    // Catches new files as well as lost ones, such as a half-written out.pdf or an empty
    // nothing.db; the next two checks catch changed contents.
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(ReadAll(In("out.kiv")), "old");
    EXPECT_EQ(ReadAll(In("report.kfm")), form);
}

// The last argument makes each Name part of the test's name, so names must be unique and free of
// blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, KivRunRefusal,
    ::testing::Values(
        Refusal{"OutputIsTheForm", "report.kfm --kiv report.kfm", "is the input file"},
        Refusal{"OutputReachesTheFormThroughALink", "report.kfm --pdf link.kiv", "is the input file"},
        Refusal{"OutputIsTheDatabase", "report.kfm --rtf shop.db", "is the input file"},
        Refusal{"SnapshotIsTheForm", "report.kfm --view --snapshot report.kfm", "is the input file"},
        Refusal{"MissingForm", "missing.kfm --kiv out.kiv", "Cannot open file"},
        Refusal{"BadForm", "bad.kfm --kiv out.kiv", "bad.kfm: "},
        Refusal{"RootIsNoDataModule", "noroot.kfm --kiv out.kiv", "not a TDataModule"},
        Refusal{"MissingDatabase", "report.kfm --db nothing.db --kiv out.kiv", "does not exist"},
        Refusal{"QueryFailsWhileRunning", "nosuchtable.kfm --kiv out.kiv", "no such table"},
        Refusal{"QueryFailsBeforeAPdf", "nosuchtable.kfm --pdf out.pdf", "no such table"},
        Refusal{"UnknownReport", "report.kfm --report Other --kiv out.kiv", "no report named Other"},
        Refusal{"NoDestination", "report.kfm", "Choose a destination", 2},
        Refusal{"TwoDestinations", "report.kfm --kiv a.kiv --pdf a.pdf", "Choose one destination", 2},
        Refusal{"CopiesWithoutPrint", "report.kfm --kiv a.kiv --copies 2", "go with --print", 2}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.Name; });

}  // namespace
