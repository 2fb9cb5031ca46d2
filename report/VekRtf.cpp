/*
 * Builds a rich-text document in memory and puts it in place of the target file when it is closed.
 * Control words and escaped text collect in a body stream while the fonts they use are gathered in
 * a table; the header needs that finished table and the page setup, so it is produced last and
 * written in front of the body. Closing ends the open groups, writes everything to a temporary
 * file beside the target and renames that over it. A document that is never closed leaves the
 * target as it was. The font object last selected is shared state: changing it opens a new brace
 * group, and starting a paragraph closes that group again.
 */
#include "report/VekRtf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "output/KivDraw.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/TempFile.h"

namespace {

constexpr int TwipsPerInch = 1440;

// The byte of c in the ANSI code page (Windows-1252), or -1.
int AnsiByte(char16_t c) {
    // In these ranges the code page and Unicode agree, so the value is the byte. Only 0x80 to 0x9F
    // differ and need the table, which is built once by decoding each of those 32 bytes.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    static const std::array<char16_t, 32> high = [] {
        std::array<char16_t, 32> table{};
        for (int b = 0; b < 32; ++b) {
            const char byte = static_cast<char>(0x80 + b);
            table[static_cast<size_t>(b)] = AnsiToString(std::string_view(&byte, 1))[0];
        }
        return table;
    }();
    for (size_t b = 0; b < high.size(); ++b)
        if (high[b] == c) return static_cast<int>(0x80 + b);
    return -1;
}

void AppendAscii(std::string& out, StringView ascii) {
    for (char16_t c : ascii) out.push_back(static_cast<char>(c));
}

void AppendNumber(std::string& out, int32_t value) { AppendAscii(out, KivIntToStr(value)); }

// Writes the \'hh form, so 0x1F becomes \'1f.
void AppendHex(std::string& out, int byte) {
    static const char digits[] = "0123456789abcdef";
    out += "\\'";
    out.push_back(digits[(byte >> 4) & 0xF]);
    out.push_back(digits[byte & 0xF]);
}

// A character in the code page is one byte; any other UTF-16 unit (each half
// of a surrogate pair alike) is \uN with N signed 16-bit, followed by the one
// fallback character that readers without Unicode show instead.
void AppendCharacter(std::string& out, char16_t c) {
    const int b = AnsiByte(c);
    if (b >= 0) {
        out.push_back(static_cast<char>(b));
        return;
    }
    out += "\\u";
    AppendNumber(out, static_cast<int16_t>(c));
    out.push_back('?');
}

// Backslashes and braces pass through unescaped, which is what control words need. Text from a
// report has to go through AppendText instead.
void AppendControlWords(std::string& out, StringView text) {
    for (char16_t c : text) AppendCharacter(out, c);
}

bool IsRtfSpecial(char16_t c) { return c == u'\\' || c == u'{' || c == u'}'; }

// Escapes text so that nothing in it can act as markup: "a{b" becomes "a\{b", and a carriage
// return with its line feed becomes a single \line. The space after \tab and \line ends the
// control word and is not shown by readers.
void AppendText(std::string& out, StringView text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsRtfSpecial(c)) {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c == u'\t') {
            out += "\\tab ";
        } else if (c == u'\r' || c == u'\n') {
            // Readers skip bare line ends; a line break keeps the two lines apart.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            out += "\\line ";
        } else if (c < 0x20) {
            AppendHex(out, c);
        } else {
            AppendCharacter(out, c);
        }
    }
}

// A font-table name ends at its semicolon and nothing can stand for one
// inside it, so semicolons and control characters are left out.
void AppendFontName(std::string& out, StringView name) {
    for (char16_t c : name) {
        if (c == u';' || c < 0x20) continue;
        if (IsRtfSpecial(c)) out.push_back('\\');
        AppendCharacter(out, c);
    }
}

// The twips of a length in inches.
int32_t Twips(double inches) {
    // Half an inch gives 720. The test is written as a negation so that a NaN, for which every
    // comparison is false, also ends in 0 along with values outside 32 bits.
    const double twips = inches * TwipsPerInch;
    if (!(twips > -2147483648.0 && twips < 2147483647.0)) return 0;
    return static_cast<int32_t>(Round(twips));
}

// A control word followed by its number, or alone when the number is 0.
void AppendMeasure(std::string& out, const char* word, int32_t value) {
    out += word;
    if (value != 0) AppendNumber(out, value);
}

LOGFONTW LogFontOf(const TFont* f) { return f->LogFont(); }

int PointSize(const TFont* f) {
    const int size = f->Size();
    return size < 0 ? -size : size;
}

// The error number is passed in because building the message may itself change errno.
[[noreturn]] void RaiseWrite(const String& fileName, int error) {
    throw EWriteError(u"Cannot write file \"" + fileName + u"\". " + Utf8ToString(std::strerror(error)));
}

// A single write may take fewer bytes than offered, so the loop goes on from what is done. An
// interrupted call is simply repeated.
void WriteAll(int fd, const std::string& bytes, const String& fileName) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            RaiseWrite(fileName, errno);
        }
        done += static_cast<size_t>(n);
    }
}

}  // namespace

// The result holds code-page bytes with markup escaped, not UTF-8, and can go into a document body
// as it stands.
std::string VekRtfText(StringView Text) {
    std::string out;
    AppendText(out, Text);
    return out;
}

// --- TVekRtfFont -------------------------------------------------------------------

TVekRtfFont::TVekRtfFont() : FFont(std::make_unique<TFont>()) { SetFont(FFont.get()); }

TVekRtfFont::~TVekRtfFont() = default;

// Null keeps the present font and merely refreshes the cached face name, family and character set.
// The constructor passes the object's own font, which is not assigned to itself.
void TVekRtfFont::SetFont(TFont* Value) {
    if (Value && Value != FFont.get()) FFont->Assign(Value);
    const LOGFONTW lf = LogFontOf(FFont.get());
    FPitchAndFamily = lf.lfPitchAndFamily;
    FCharSet = lf.lfCharSet;
    // A face name may fill its array without a closing zero, so the length is counted up to the
    // array's size at most.
    size_t n = 0;
    while (n < LF_FACESIZE && lf.lfFaceName[n]) ++n;
    FName.assign(lf.lfFaceName, n);
}

// Copies the font but not the table number, which belongs to the entry's place in its document.
void TVekRtfFont::Assign(const TVekRtfFont* f) {
    if (f) SetFont(f->FFont.get());
}

// Compares what a font-table entry describes: face, pitch, family and character set. Size and
// style are left out, so one entry serves a face in 10 and 12 points alike.
bool TVekRtfFont::DefinitionSame(const TFont* f) const {
    if (!f) return false;
    const LOGFONTW lf = LogFontOf(f);
    return f->Pitch() == FFont->Pitch() && f->Name() == FFont->Name() && lf.lfPitchAndFamily == FPitchAndFamily &&
           lf.lfCharSet == FCharSet;
}

// Adds style, size and color; SetFont uses this to tell whether anything has to be written at all.
bool TVekRtfFont::FontSame(const TFont* f) const {
    return DefinitionSame(f) && f->Style() == FFont->Style() && f->Size() == FFont->Size() &&
           f->Color() == FFont->Color();
}

// Selects the font for the text that follows. \fs counts half points, so entry 1 in bold 10 points
// gives \plain\f1\fs20\b and a closing space that ends the last control word.
void TVekRtfFont::WriteFont(TVekRtfFile& RtfFile) const {
    // \plain first: a group opened for this font would otherwise inherit the
    // bold, italic or underline of the paragraph's own font.
    String words = u"\\plain\\f" + KivIntToStr(FNumber) + u"\\fs" + KivIntToStr(PointSize(FFont.get()) * 2);
    const TFontStyles style = FFont->Style();
    if (style.Contains(fsBold)) words += u"\\b";
    if (style.Contains(fsItalic)) words += u"\\i";
    if (style.Contains(fsUnderline)) words += u"\\ul";
    words += u" ";
    RtfFile.Write(words);
}

// Writes one entry of the font table, such as {\f1\fswiss\fcharset0\fprq2 Name;}. The number has
// to be the one WriteFont uses, as it links the text to this entry.
void TVekRtfFont::WriteHeader(TStream& Stream) const {
    std::string out = "{\\f";
    AppendNumber(out, FNumber);
    // The family sits in the upper four bits; the lower ones hold the pitch and are masked off.
    switch (FPitchAndFamily & 0xF0) {
    case FF_ROMAN: out += "\\froman"; break;
    case FF_SWISS: out += "\\fswiss"; break;
    case FF_MODERN: out += "\\fmodern"; break;
    case FF_SCRIPT: out += "\\fscript"; break;
    case FF_DECORATIVE: out += "\\fdecor"; break;
    default: out += "\\fnil"; break;
    }
    // Character set 0 is the ANSI one, matching the code page in which AppendCharacter writes its
    // bytes.
    out += "\\fcharset0\\fprq";
    const TFontPitch pitch = FFont->Pitch();
    out += pitch == fpVariable ? "2" : pitch == fpFixed ? "1" : "0";
    out += " ";
    AppendFontName(out, FName);
    out += ";}";
    Stream.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
}

// --- TVekRtfFile: the file ---------------------------------------------------------------

TVekRtfFile::TVekRtfFile(const String& FileName)
    : FStream(std::make_unique<TMemoryStream>()),
      FFont(std::make_unique<TFont>()),
      FPageSetup(std::make_unique<TVekPageSetup>()),
      FFileName(FileName) {
    // A zero character would cut the path short in the system calls below, so such a name is
    // refused.
    if (FileName.empty() || FileName.find(u'\0') != String::npos)
        throw EFCreateError(u"Cannot create file \"" + FileName + u"\". Invalid file name");
    namespace fs = std::filesystem;
    fs::path target(StringToUtf8(FileName));
    std::error_code ec;
    // A link stays a link: the document replaces the file it points at.
    if (fs::is_symlink(target, ec)) {
        fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) target = resolved;
    }
    // Refused now, because otherwise the rename at the very end would be the first step to fail.
    if (fs::is_directory(target, ec))
        throw EFCreateError(u"Cannot create file \"" + FileName + u"\". It is a folder");
    FTargetPath = target.string();
    // The temporary file goes into the target's own folder: a rename replaces a file in one step
    // only within the same file system.
    const std::string folder = target.has_parent_path() ? target.parent_path().string() + "/" : "./";
    FTempPath = StringToUtf8(CreateTempFile(u".KivRtf", Utf8ToString(folder)));
    FTempHandle = ::open(FTempPath.c_str(), O_RDWR | O_CLOEXEC);
    if (FTempHandle < 0) {
        // Saved before unlink, which may overwrite errno.
        const int error = errno;
        ::unlink(FTempPath.c_str());
        throw EFCreateError(u"Cannot create file \"" + FileName + u"\". " + Utf8ToString(std::strerror(error)));
    }
    // The destructor does not run for an object whose constructor throws, so the handle and the
    // temporary file are given up here.
    try {
        FWriteStream = std::make_unique<THandleStream>(FTempHandle);
        // Entry 1 of the table, created before any text. ParagraphDefault relies on the list
        // having a first entry, and WriteFont below on a selected one.
        AddFont(FFont.get());
        Write(u"\\pard\\plain ");
        FRtfFont->WriteFont(*this);
    } catch (...) {
        Discard();
        throw;
    }
}

TVekRtfFile::~TVekRtfFile() { Discard(); }

// May be called at any time and more than once. After a successful Commit the handle is -1 and the
// path empty, so the finished document is not touched.
void TVekRtfFile::Discard() noexcept {
    FWriteStream.reset();
    if (FTempHandle >= 0) {
        ::close(FTempHandle);
        FTempHandle = -1;
    }
    if (!FTempPath.empty()) {
        ::unlink(FTempPath.c_str());
        FTempPath.clear();
    }
}

void TVekRtfFile::CheckOpen() const {
    if (FClosed) throw EInvalidOperation(u"The rich-text document \"" + FFileName + u"\" is already closed");
}

// Opens the document's outer group and leaves it open; Close puts the matching brace at the end of
// the body. Lengths go from the page setup's units through inches to twips, so 8.5 inches become
// 12240.
void TVekRtfFile::WriteHeaderTo(std::string& Out) const {
    Out += "{\\rtf1\\ansi {\\fonttbl";
    for (const auto& font : FFontList) {
        TMemoryStream item;
        font->WriteHeader(item);
        Out.append(static_cast<const char*>(item.Memory()), static_cast<size_t>(item.Size()));
    }
    Out += "}";
    const TVekPageSetup& ps = *FPageSetup;
    TVekUnitMaster& um = ps.UM();
    const int32_t width = Twips(um.ToIn(ps.Width(), ps.Units()));
    const int32_t height = Twips(um.ToIn(ps.Height(), ps.Units()));
    const int32_t paper = ps.KivPrinterSetup()->PaperSize();
    if (ps.Size() == psCustom) {
        Out += "\\paperw";
        AppendNumber(Out, width);
        Out += "\\paperh";
        AppendNumber(Out, height);
        Out += "\\psz";
        AppendNumber(Out, paper);
    } else if (ps.Size() != psUseCurrent) {
        // With psUseCurrent neither branch writes a paper size, which leaves the choice to the
        // reader's default.
        AppendMeasure(Out, "\\paperh", height);
        AppendMeasure(Out, "\\paperw", width);
        Out += "\\psz";
        AppendNumber(Out, paper);
    }
    AppendMeasure(Out, "\\margl", Twips(um.ToIn(ps.LeftMargin(), ps.Units())));
    AppendMeasure(Out, "\\margr", Twips(um.ToIn(ps.RightMargin(), ps.Units())));
    AppendMeasure(Out, "\\margt", Twips(um.ToIn(ps.TopMargin(), ps.Units())));
    AppendMeasure(Out, "\\margb", Twips(um.ToIn(ps.BottomMargin(), ps.Units())));
    if (ps.Orientation() == TVekPaperOrientation::poLandscape) Out += "\\landscape";
    // Ends the last control word before the body begins.
    Out += " ";
}

void TVekRtfFile::WriteFile() {
    CheckOpen();
    std::string bytes;
    WriteHeaderTo(bytes);
    bytes.append(static_cast<const char*>(FStream->Memory()), static_cast<size_t>(FStream->Size()));
    // Starting from an empty file keeps the tail of a longer earlier write from remaining behind a
    // shorter one.
    if (::ftruncate(FTempHandle, 0) != 0 || ::lseek(FTempHandle, 0, SEEK_SET) < 0) RaiseWrite(FFileName, errno);
    WriteAll(FTempHandle, bytes, FFileName);
}

// The order matters: first the body's open groups, then the brace for the header's outer group,
// then the file. FClosed is set last because Write and WriteFile refuse a closed document. A
// second call does nothing.
void TVekRtfFile::Close() {
    if (FClosed) return;
    try {
        while (FBraceCount > 0) PopBrace();
        Write(u"}");
        WriteFile();
        Commit();
    } catch (...) {
        // A failed close is final: the temporary file is discarded and a later call does not try
        // again.
        FClosed = true;
        Discard();
        throw;
    }
    FClosed = true;
}

void TVekRtfFile::Commit() {
    // The contents reach the disk before the rename, so the target's name does not come to stand
    // for data that could still be lost.
    if (::fsync(FTempHandle) != 0) RaiseWrite(FFileName, errno);
    // The finished document gets the rights of the file it replaces, or those
    // of a new file.
    struct stat old;
    mode_t mode;
    if (::stat(FTargetPath.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives
        // a new file the rights 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(FTempHandle, mode) != 0) RaiseWrite(FFileName, errno);
    FWriteStream.reset();
    const int handle = FTempHandle;
    // The handle is given up before close is called; if close fails, Discard will not close the
    // same number again.
    FTempHandle = -1;
    if (::close(handle) != 0) RaiseWrite(FFileName, errno);
    // On failure the temporary path is still set, so Discard, called from Close, removes the file.
    if (std::rename(FTempPath.c_str(), FTargetPath.c_str()) != 0) RaiseWrite(FFileName, errno);
    FTempPath.clear();
    // Make the new name itself durable.
    const std::string folder = std::filesystem::path(FTargetPath).has_parent_path()
                                   ? std::filesystem::path(FTargetPath).parent_path().string()
                                   : std::string(".");
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The document is already in place, so a folder that cannot be opened is no error.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// --- TVekRtfFile: the body ---------------------------------------------------------------

void TVekRtfFile::Write(StringView Text) {
    CheckOpen();
    std::string bytes;
    AppendControlWords(bytes, Text);
    FStream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// Takes effect at any time before Close, since the header is written only then.
void TVekRtfFile::SetPageSetup(TVekPageSetup* Value) {
    if (Value) FPageSetup->Assign(Value);
}

// Does not own the font. The entries belong to FFontList, and their addresses stay valid as that
// list grows because it holds pointers.
void TVekRtfFile::SetRtfFont(TVekRtfFont* Value) { FRtfFont = Value; }

// Numbers start at 1 and follow the order of the list. There is no search for an equal entry here;
// SetFont does that first.
TVekRtfFont* TVekRtfFile::AddFont(TFont* f) {
    auto entry = std::make_unique<TVekRtfFont>();
    entry->SetFont(f);
    FFontList.push_back(std::move(entry));
    FFontList.back()->SetNumber(static_cast<int>(FFontList.size()));
    SetRtfFont(FFontList.back().get());
    return FRtfFont;
}

void TVekRtfFile::SetFont(TFont* Value) {
    if (!Value) return;
    CheckOpen();
    if (FRtfFont && FRtfFont->FontSame(Value)) return;
    TVekRtfFont* known = nullptr;
    for (const auto& font : FFontList)
        if (font->DefinitionSame(Value)) {
            known = font.get();
            break;
        }
    if (known)
        SetRtfFont(known);
    else
        AddFont(Value);
    if (Value != FFont.get()) FFont->Assign(Value);
    // A known entry takes over the new size, style and color while its number stays. Its face is
    // the same, so the table line written later still holds.
    FRtfFont->SetFont(Value);
    // The previous font's group is closed before the new one opens, so font changes do not nest.
    // Going from 10 points to bold 12 in entry 1 writes }{\plain\f1\fs24\b and a space.
    PopBrace();
    PushBrace();
    FRtfFont->WriteFont(*this);
}

void TVekRtfFile::PushBrace() {
    Write(u"{");
    ++FBraceCount;
}

void TVekRtfFile::PopBrace() {
    // The count covers groups opened by PushBrace, not the header's outer one, so a surplus call
    // cannot end the document early.
    if (FBraceCount <= 0) return;
    Write(u"}");
    --FBraceCount;
}

void TVekRtfFile::NewParagraph() { Write(u"\\par "); }

// The font group is closed first so that the paragraph words stand outside it. \pard clears the
// paragraph's formatting, which is why the border words have to follow it.
void TVekRtfFile::ParagraphDefault() {
    PopBrace();
    Write(u"\\pard");
    if (FPageBreak) Write(u" \\page");
    if (FBorder) Write(FBorderType == rbtBox ? u"\\box\\brdrs " : u"\\brdrb\\brdrs ");
    SetRtfFont(FFontList.front().get());
    FRtfFont->WriteFont(*this);
}

// Writes nothing yet; the border appears with the next ParagraphDefault.
void TVekRtfFile::StartBorder() { FBorder = true; }

void TVekRtfFile::EndBorder() {
    FBorder = false;
    // A box is ended by a paragraph without a border, written here. A bottom line simply stops
    // with the next ParagraphDefault.
    if (FBorderType == rbtBox) {
        ParagraphDefault();
        NewParagraph();
    }
}

// The position words come after ParagraphDefault because its \pard would clear them. A width or
// height of 0 or less is left out, so the reader sizes the frame itself.
void TVekRtfFile::StartFrame(int x, int y, int w, int h) {
    ParagraphDefault();
    String words = u"\\posyt\\phmrg\\posx" + KivIntToStr(x) + u"\\posy" + KivIntToStr(y);
    if (w > 0) words += u"\\absw" + KivIntToStr(w);
    if (h > 0) words += u"\\absh" + KivIntToStr(h);
    words += u"\\dxfrtext180\\dfrmtxtx180\\dfrmtxty0 ";
    Write(words);
}

void TVekRtfFile::EndFrame() {
    // \par ends the framed paragraph before \pard drops the frame, so the text that follows stands
    // outside it.
    NewParagraph();
    ParagraphDefault();
}

void TVekRtfFile::DefineTab(int xPos, TVekTabAlignment t) {
    // A stop at the paragraph's very start lies behind the tab that should
    // reach it: word processors then jump to their next default stop and the
    // whole row moves a column right. One twip further it is reached.
    xPos = std::max(xPos, 1);
    // The alignment word has to precede its stop: a centered stop at two inches is \tqc\tx2880. A
    // left stop needs no such word.
    String words;
    if (t == TVekTabAlignment::taCenter) words = u"\\tqc";
    else if (t == TVekTabAlignment::taRight) words = u"\\tqr";
    words += u"\\tx" + KivIntToStr(xPos) + u" ";
    Write(words);
}

void TVekRtfFile::Tab() { Write(u"\\tab "); }

// The escaped text is already in bytes, so it goes straight to the stream and not through Write,
// which expects characters.
void TVekRtfFile::TextOut(StringView Text) {
    CheckOpen();
    const std::string bytes = VekRtfText(Text);
    FStream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// Copies the whole stream from its start, unescaped, so it has to hold body markup with balanced
// braces: those inside it are not counted in FBraceCount.
void TVekRtfFile::TextOutStream(TStream& s) {
    CheckOpen();
    s.SetPosition(0);
    FStream->CopyFrom(s, s.Size());
}
