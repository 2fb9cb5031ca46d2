// The rich-edit control: a window over a rich-text engine that answers the
// rich-edit messages (EM_FORMATRANGE, EM_GETTEXTLENGTHEX, EM_STREAMIN), takes
// its default character format from a font, and loads rich or plain text
// through its Lines. The records those messages carry are read only while
// their sender lends them (LentRecords.h: SendFormatRange, or a TLentRecord
// around Perform); the typed calls below need no loan.
#pragma once

#include <memory>

#include "platform/controls/StdCtrls.h"
#include "platform/textctl/LentRecords.h"
#include "platform/textctl/RichTextEngine.h"

class TRichEdit;

// The paragraphs of a rich edit as strings. Loading from a stream reads rich
// text, or plain text when the bytes are not rich text (or PlainText is set).
class TRichEditStrings : public TStrings {
public:
    explicit TRichEditStrings(TRichEdit& edit) : FEdit(edit) {}

    void Insert(int index, const String& s) override;
    void Delete(int index) override;
    void Clear() override;
    void LoadFromStream(TStream& stream) override;
    void LoadFromStream(TStream& stream, TTextEncoding encoding) override;

protected:
    String Get(int index) const override;
    int GetCount() const override;
    void Put(int index, const String& s) override;
    String GetTextStr() const override;
    void SetTextStr(StringView text) override;

private:
    void CheckIndex(int index) const;
    TRichEdit& FEdit;
};

class TRichEdit : public TCustomEdit {
public:
    KIV_CLASS_INFO
    explicit TRichEdit(TComponent* owner);
    ~TRichEdit() override;

    TStrings* Lines() const { return FLines.get(); }
    void SetLines(TStrings* value);
    TRichTextEngine& Engine() { return FEngine; }
    const TRichTextEngine& Engine() const { return FEngine; }

    // Lines.LoadFromStream takes the bytes as plain text even when they are rich text.
    bool PlainText() const { return FPlainText; }
    void SetPlainText(bool value) { FPlainText = value; }
    // Text without a format of its own is shown in this font's face, size,
    // style and colour. The control's Font sets it too.
    void SetDefAttributes(TFont* font);

    // Rich text (or plain text) from the stream's position to its end; the old text goes.
    void LoadFromStream(TStream& stream);

    // The messages' work, callable directly.
    int FormatRange(FORMATRANGE& range, bool render) { return FEngine.FormatRange(range, render); }
    void ClearFormatCache() { FEngine.ClearFormatCache(); }
    int TextLength(DWORD flags = GTL_PRECISE) const { return FEngine.TextLength(flags); }

    // The text with a CR for each paragraph mark; setting it loads plain text.
    String GetText() const override;
    void SetText(const String& value) override;
    void Dispatch(TMessage& message) override;

protected:
    void Paint() override;

private:
    friend class TRichEditStrings;
    void TextChanged();
    LRESULT StreamIn(UINT format, EDITSTREAM* stream);

    TRichTextEngine FEngine;
    std::unique_ptr<TRichEditStrings> FLines;
    bool FPlainText = false;
};

// The character format a font gives text: face, its size in whole points
// (as text attributes take a font's size), style and colour.
TRtfCharFormat CharFormatFromFont(TFont* font);
