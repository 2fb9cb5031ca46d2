/*
 * Reads a report form into a data module, prepares it for running and finds the report to run.
 * KivRunReadForm creates the module, decodes the file's bytes, checks the class of the root object
 * and only then lets the component reader fill the module. The module's Loaded stops the reports
 * from starting by themselves and settles every database's file before the inherited Loaded goes
 * on. When reading fails, the module is freed and the caller gets an exception; otherwise the
 * caller gets the module and can pass it to KivRunFindReport.
 */
#include "tools/kivrun/KivRunForm.h"

#include <system_error>

#include "platform/classes/FormParser.h"
#include "platform/classes/Reader.h"
#include "platform/db/SQLiteDatabase.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "report/VekPage.h"
#include "report/VekReport.h"
#include "report/VekVar.h"

// The constructor registers its handler under this name, so it must match the name the form text
// uses for the event.
const char16_t* const KivRunPageCountHandler = u"PageCountGetData";

namespace {

String Text(const std::filesystem::path& p) { return Utf8ToString(p.string()); }

// The class the form's first object names; the form is only read through
// after its root is known to be a data module.
void CheckRootClass(const String& text)
{
    TFormParser parser(text);
    if (!parser.IsSymbol(u"object") && !parser.IsSymbol(u"inherited") && !parser.IsSymbol(u"inline"))
        throw EReadError(u"The file is no form: it does not begin with \"object\"");
    // In "object Report1: TReport1" the token after the keyword is the component's name and the
    // class stands two tokens further, past the colon. Without a colon the single name is itself
    // the class.
    parser.Next();
    String className = parser.Token().Text;
    if (parser.Peek().Kind == TFormToken::Char && parser.Peek().Text == u":")
        className = parser.Peek(2).Text;
    TClass cls = GetClass(className);
    // An unregistered class gives null and is refused with the same message as a class of the
    // wrong kind.
    if (!cls || !cls->InheritsFrom(TDataModule::StaticClass()))
        throw EReadError(u"The form's root is a " + className + u", not a TDataModule holding a report");
}

// UTF-8 text, or UTF-16 after its byte-order mark, as the form reader takes it.
String FormText(const std::vector<uint8_t>& bytes)
{
    // FF FE means the low byte comes first, FE FF the high byte. After FF FE the bytes 41 00
    // become 0x0041, "A"; a single byte left at the end is not read.
    if (bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        const bool little = bytes[0] == 0xFF;
        String text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += little ? static_cast<WideChar>(bytes[i] | (bytes[i + 1] << 8))
                           : static_cast<WideChar>((bytes[i] << 8) | bytes[i + 1]);
        return text;
    }
    // The three-byte UTF-8 mark is skipped so that it does not stand before the word "object".
    const size_t skip = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    return Utf8ToString(std::string_view(reinterpret_cast<const char*>(bytes.data()) + skip, bytes.size() - skip));
}

}  // namespace

TKivRunModule::TKivRunModule(const std::filesystem::path& FormFolder, const std::filesystem::path& Db)
    : TDataModule(nullptr), FFormFolder(FormFolder), FDb(Db)
{
    // Registered in the constructor because the handler must be known by name before the form is
    // read. A variable without a page gets 0.
    DefineMethod<void(TVekVar*)>(KivRunPageCountHandler, [](TVekVar* var) {
        TVekPage* page = var->Page();
        var->SetAsInteger(page ? page->PageCount() : 0);
    });
}

void TKivRunModule::Loaded()
{
    std::vector<TSQLiteDatabase*> databases;
    for (int i = 0; i < ComponentCount(); ++i) {
        if (auto* database = dynamic_cast<TSQLiteDatabase*>(Components(i)))
            databases.push_back(database);
        // kivrun runs the report itself, once it is pointed at its output.
        if (auto* report = dynamic_cast<TVekReport*>(Components(i)))
            report->SetAutoRun(false);
    }
    // One replacement file can stand for one database only, so none or several are refused before
    // any file name is changed.
    if (!FDb.empty() && databases.size() != 1)
        throw Exception(u"--db takes the place of the form's one database, but the form holds " +
                        IntToStr(static_cast<int64_t>(databases.size())));
    // Databases connect in their own Loaded, which comes after this one.
    for (TSQLiteDatabase* database : databases) {
        std::filesystem::path file = FDb.empty() ? std::filesystem::path(StringToUtf8(database->FileName())) : FDb;
        if (file.empty())
            throw Exception(u"The database " + database->Name() + u" names no file");
        // A relative name is joined to the form's folder: "data.db" for a form in "forms" becomes
        // "forms/data.db". For a form named without a folder the join adds nothing, and the
        // working directory decides.
        if (file.is_relative())
            file = FFormFolder / file;
        file = file.lexically_normal();
        std::error_code error;
        // The overload with an error code does not throw, so a file that cannot be examined ends
        // in the same message as a missing one.
        if (!std::filesystem::is_regular_file(file, error))
            throw Exception(u"The database file \"" + Text(file) + u"\" of " + database->Name() + u" does not exist");
        database->SetFileName(Text(file));
        FDatabaseFiles.push_back(file);
    }
    TDataModule::Loaded();
}

TKivRunModule* KivRunReadForm(const std::filesystem::path& Form, const std::filesystem::path& Db)
{
    auto* module = new TKivRunModule(Form.parent_path(), Db);
    try {
        TFileStream stream(Text(Form), fmOpenRead);
        // Twice the limit, since UTF-16 text takes two bytes for each unit. This is tested before
        // the bytes are read into memory.
        if (stream.Size() > static_cast<int64_t>(TFormParser::MaxTextLength) * 2)
            throw EReadError(u"Form text too large");
        const String text = FormText(stream.ReadBytes(stream.Remaining()));
        CheckRootClass(text);
        ReadComponentFromText(text, module);
    } catch (const EFOpenError&) {
        // Must stand before the handler for Exception, which would otherwise catch this error too.
        // It passes on unchanged; the next handler puts the form's file name in front of the
        // message and raises a plain Exception instead.
        module->Free();
        throw;
    } catch (const Exception& e) {
        module->Free();
        throw Exception(Text(Form.filename()) + u": " + e.Message());
    } catch (...) {
        module->Free();
        throw;
    }
    return module;
}

TVekReport* KivRunFindReport(TDataModule& Module, const String& Name)
{
    std::vector<TVekReport*> reports;
    for (int i = 0; i < Module.ComponentCount(); ++i)
        if (auto* report = dynamic_cast<TVekReport*>(Module.Components(i)))
            reports.push_back(report);
    // A given name picks the first report that matches, letter case aside, and never falls back to
    // another one.
    if (!Name.empty()) {
        for (TVekReport* report : reports)
            if (SameText(report->Name(), Name))
                return report;
        throw Exception(u"The form holds no report named " + Name);
    }
    if (reports.size() == 1)
        return reports.front();
    if (reports.empty())
        throw Exception(u"The form holds no report");
    // Only two or more reports get this far; their names are joined as "A, B" so that the message
    // shows the choices.
    String names;
    for (TVekReport* report : reports)
        names += (names.empty() ? u"" : u", ") + report->Name();
    throw Exception(u"The form holds several reports (" + names + u"); choose one with --report");
}
