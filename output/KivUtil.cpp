/*
 * Builds the three-line abort question from string table texts and prints a page file without
 * opening a viewer. Both routines leave errors to the caller.
 */
#include "output/KivUtil.h"

#include <memory>

#include "output/KivFile.h"
#include "output/KivFilePrinter.h"
#include "platform/controls/Application.h"
#include "platform/rtl/StringTable.h"

namespace {
// The question's lines are short table texts; a line longer than this is cut.
constexpr size_t MaxLineLength = 255;

String Line(int id)
{
    String text = LoadStr(id);
    if (text.size() > MaxLineLength)
        text.resize(MaxLineLength);
    return text;
}
}  // namespace

int KivAskAbort()
{
    const String text = Line(56450) + u'\r' + Line(56451) + u'\r' + Line(56452);
    return Application()->MessageBox(text, Line(56453), MB_YESNOCANCEL);
}

void KivFilePrint(const String& FileName)
{
    auto file = std::make_unique<TKivKivFile>();
    file->LoadFromFile(FileName);
    auto printer = std::make_unique<TKivPrinter>();
    // The range is 1-based and inclusive. The file is declared before the printer, so it outlives
    // it.
    printer->LoadPages(file.get(), 1, file->Pages().Count());
}
