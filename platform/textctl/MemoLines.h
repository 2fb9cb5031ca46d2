// The lines of a word-wrapping multi-line edit: the text is held whole and
// the list shows its visual lines, as the edit control's line list does.
// Deleting a line takes its characters and the break after it out of the
// text; inserting puts a new paragraph in front of a line.
#pragma once

#include <vector>

#include "platform/rtl/StringList.h"
#include "platform/textctl/WordWrap.h"

class TMemoLines : public TStrings {
public:
    // The wrapper is the edit's; it must outlive the lines.
    explicit TMemoLines(const TWordWrapper& wrapper);

    void Insert(int index, const String& s) override;
    void Delete(int index) override;
    void Clear() override;

    // The whole text, with its own line breaks and without the soft ones.
    const String& TextBuffer() const { return FText; }
    void SetTextBuffer(StringView text);
    // Wraps the text again after the font, width or wrapping changed.
    void Relayout();
    const std::vector<TVisualLine>& VisualLines() const { return FLines; }

protected:
    String Get(int index) const override;
    int GetCount() const override { return static_cast<int>(FLines.size()); }
    void Put(int index, const String& s) override;
    String GetTextStr() const override;
    void SetTextStr(StringView text) override;

private:
    void CheckIndex(int index) const;

    const TWordWrapper& FWrapper;
    String FText;
    std::vector<TVisualLine> FLines;
};
