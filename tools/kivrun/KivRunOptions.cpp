/*
 * Turns the argument vector into one TKivRunOptions in a single pass from left to right, then
 * makes the checks that need the whole line. A word that does not start with "--" is the form, and
 * an option with a value takes the next word whatever it looks like. Rules between options wait
 * until the loop has ended, so --copies may stand before the --print it belongs to. What breaks a
 * rule leaves as EUsage, which kivrun's main answers with the usage text and exit status 2.
 */
#include "tools/kivrun/KivRunOptions.h"

#include <climits>
#include <string>

#include "tools/kivtool/KivToolFiles.h"

const char* KivRunUsage()
{
    return "usage: kivrun REPORT.kfm [--report NAME] [--db FILE.sqlite]\n"
           "              (--pdf OUT.pdf | --kiv OUT.kiv | --rtf OUT.rtf |\n"
           "               --print [--printer NAME] [--copies N] |\n"
           "               --view [--snapshot OUT.png] [--page K])\n"
           "       without --snapshot the viewer opens on the display named by DISPLAY\n";
}

namespace {

String Text(const std::string& s) { return Utf8ToString(s); }

}  // namespace

TKivRunOptions KivRunParseOptions(int argc, char** argv)
{
    TKivRunOptions o;
    bool haveTarget = false;
    bool printOnly = false;
    bool viewOnly = false;
    // Repeating the same option counts as a second destination too: "--pdf a.pdf --pdf b.pdf" is
    // refused instead of the last one winning.
    auto target = [&](TKivRunTarget t, const std::string& option) {
        if (haveTarget)
            throw EUsage(u"Choose one destination; " + Text(option) + u" is a second one");
        haveTarget = true;
        o.Target = t;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0) {
            if (!o.Form.empty())
                throw EUsage(u"One form at a time: \"" + Text(arg) + u"\" is a second one");
            o.Form = std::filesystem::absolute(arg);
            continue;
        }
        // With the two flags set apart, this one test covers every ++i below, so no branch can
        // step past the end of argv.
        const bool flag = arg == "--print" || arg == "--view";
        if (!flag && i + 1 >= argc)
            throw EUsage(u"Option " + Text(arg) + u" needs a value");
        if (arg == "--report") {
            o.ReportName = Text(argv[++i]);
        } else if (arg == "--db") {
            o.Db = std::filesystem::absolute(argv[++i]);
        } else if (arg == "--pdf" || arg == "--kiv" || arg == "--rtf") {
            target(arg == "--pdf" ? TKivRunTarget::Pdf : arg == "--kiv" ? TKivRunTarget::Kiv : TKivRunTarget::Rtf, arg);
            o.Out = std::filesystem::absolute(argv[++i]);
        } else if (arg == "--print") {
            target(TKivRunTarget::Print, arg);
        } else if (arg == "--view") {
            target(TKivRunTarget::View, arg);
        } else if (arg == "--printer") {
            o.PrinterName = Text(argv[++i]);
            printOnly = true;
        } else if (arg == "--copies") {
            // The lower bound of 1 keeps 0 free to mean that the report's own number of copies
            // stands.
            o.Copies = KivToolInt(argv[++i], "--copies", 1, 999);
            printOnly = true;
        } else if (arg == "--snapshot") {
            o.Snapshot = std::filesystem::absolute(argv[++i]);
            viewOnly = true;
        } else if (arg == "--page") {
            o.Page = KivToolInt(argv[++i], "--page", 1, INT_MAX);
            viewOnly = true;
        } else {
            throw EUsage(u"Unknown option " + Text(arg));
        }
    }
    if (o.Form.empty())
        throw EUsage(u"Name the report form to run");
    // Target starts as Kiv, so its value cannot show that nothing was chosen; haveTarget can.
    if (!haveTarget)
        throw EUsage(u"Choose a destination: --pdf, --kiv, --rtf, --print or --view");
    if (printOnly && o.Target != TKivRunTarget::Print)
        throw EUsage(u"--printer and --copies go with --print");
    if (viewOnly && o.Target != TKivRunTarget::View)
        throw EUsage(u"--snapshot and --page go with --view");
    return o;
}
