// The rich-text report writer: bands and labels write paragraphs, tab stops,
// fonts and text into a document kept in memory; closing it puts the font
// table and the page size in front and replaces the target file in one step.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"
#include "report/PSetup.h"

enum TVekRtfBorderType : int { rbtBox, rbtBottom };
// Scoped: the platform's text alignment has a taCenter of its own.
enum class TVekTabAlignment : int { taLeft, taCenter, taRight };

class TVekRtfFile;

// One entry of the document's font table, and the font it was last used with.
class TVekRtfFont {
public:
    TVekRtfFont();
    virtual ~TVekRtfFont();
    TVekRtfFont(const TVekRtfFont&) = delete;
    TVekRtfFont& operator=(const TVekRtfFont&) = delete;

    // The entry's number in the font table, from 1.
    int Number() const { return FNumber; }
    void SetNumber(int Value) { FNumber = Value; }
    // From the logical font of Font.
    uint8_t PitchAndFamily() const { return FPitchAndFamily; }
    uint8_t CharSet() const { return FCharSet; }
    const String& Name() const { return FName; }
    TFont* Font() const { return FFont.get(); }

    // The entry's font takes Value's attributes.
    virtual void SetFont(TFont* Value);
    virtual void Assign(const TVekRtfFont* f);
    // Style, size, colour, pitch, name, pitch-and-family and character set.
    virtual bool FontSame(const TFont* f) const;
    // What the font table records: pitch, name, pitch-and-family, character set.
    virtual bool DefinitionSame(const TFont* f) const;
    // The control words that switch the body to this entry's font.
    void WriteFont(TVekRtfFile& RtfFile) const;
    // The entry's item of the font table.
    virtual void WriteHeader(TStream& Stream) const;

private:
    int FNumber = 0;
    uint8_t FPitchAndFamily = 0;
    uint8_t FCharSet = 0;
    String FName;
    std::unique_ptr<TFont> FFont;
};

class TVekRtfFile {
public:
    // Makes a private temporary file (mode 0600) beside FileName at once, so
    // that a place the document cannot be written to fails here
    // (EFCreateError); FileName itself is not touched until Close.
    explicit TVekRtfFile(const String& FileName);
    // Never raises. A document that was not closed is dropped with its
    // temporary file, and whatever FileName held stays as it was.
    virtual ~TVekRtfFile();
    TVekRtfFile(const TVekRtfFile&) = delete;
    TVekRtfFile& operator=(const TVekRtfFile&) = delete;

    const String& FileName() const { return FFileName; }
    // The temporary file the document is written to; null once closed.
    TStream* WriteStream() const { return FWriteStream.get(); }
    // The document body.
    TMemoryStream* Stream() const { return FStream.get(); }
    // The current font.
    TFont* Font() const { return FFont.get(); }
    // The current font-table entry.
    TVekRtfFont* RtfFont() const { return FRtfFont; }
    virtual void SetRtfFont(TVekRtfFont* Value);
    // In font-number order.
    const std::vector<std::unique_ptr<TVekRtfFont>>& FontList() const { return FFontList; }
    // Groups opened in the body and not closed yet.
    int BraceCount() const { return FBraceCount; }
    TVekPageSetup* PageSetup() const { return FPageSetup.get(); }
    // The writer's page setup takes over Value's settings (a run's are in inches).
    void SetPageSetup(TVekPageSetup* Value);
    // The next paragraphs are bordered, boxed or underlined.
    bool Border() const { return FBorder; }
    void SetBorder(bool Value) { FBorder = Value; }
    TVekRtfBorderType BorderType() const { return FBorderType; }
    void SetBorderType(TVekRtfBorderType Value) { FBorderType = Value; }
    // The next default paragraph starts a new page.
    bool PageBreak() const { return FPageBreak; }
    void SetPageBreak(bool Value) { FPageBreak = Value; }

    // --- The body; each raises EInvalidOperation once the document is closed ----
    // Rich-text control words as they are; characters outside ASCII are
    // encoded as in text.
    void Write(StringView Text);
    // Switches to Value: a font the table knows (same name and pitch) is
    // reused, any other is added.
    void SetFont(TFont* Value);
    virtual TVekRtfFont* AddFont(TFont* f);
    virtual void PushBrace();
    virtual void PopBrace();
    virtual void NewParagraph();
    // Starts a paragraph in the first font, with the page break and border asked for.
    void ParagraphDefault();
    virtual void StartBorder();
    virtual void EndBorder();
    // A positioned frame, in twips.
    void StartFrame(int x, int y, int w, int h);
    void EndFrame();
    // A tab stop at xPos twips.
    virtual void DefineTab(int xPos, TVekTabAlignment t);
    virtual void Tab();
    // Literal text: braces and backslashes escaped, tabs and line ends as
    // their control words, characters the ANSI code page lacks as \uN?.
    virtual void TextOut(StringView Text);
    // The whole of s, from its start, into the body as it is.
    virtual void TextOutStream(TStream& s);

    // --- The file ------------------------------------------------------------------
    // The header (font table, paper, margins) and the body into the temporary file.
    virtual void WriteFile();
    // Closes the open groups and the document, writes it and puts it in
    // place of FileName. Raises EWriteError when the document cannot be
    // written; FileName then stays as it was. Closing again does nothing.
    void Close();
    bool Closed() const { return FClosed; }

private:
    void CheckOpen() const;
    void WriteHeaderTo(std::string& Out) const;
    void Discard() noexcept;
    void Commit();

    std::unique_ptr<THandleStream> FWriteStream;
    std::unique_ptr<TMemoryStream> FStream;
    std::unique_ptr<TFont> FFont;
    TVekRtfFont* FRtfFont = nullptr;
    std::vector<std::unique_ptr<TVekRtfFont>> FFontList;
    int FBraceCount = 0;
    std::unique_ptr<TVekPageSetup> FPageSetup;
    bool FBorder = false;
    TVekRtfBorderType FBorderType = rbtBox;
    bool FPageBreak = false;

    String FFileName;
    // The file the document replaces: FileName, or what it links to.
    std::string FTargetPath;
    std::string FTempPath;
    int FTempHandle = -1;
    bool FClosed = false;
};

// Rich-text bytes of literal text, as TextOut writes it.
std::string VekRtfText(StringView Text);
