/*
 * Tables of masks check how a mask splits into a pattern, a save flag and a blank character, how
 * its characters are classified, and what FormatMaskText makes of a value. Values saved without
 * literals get them inserted, while values that hold them are padded section by section. Date and
 * time separators come from the format settings.
 */
#include <gtest/gtest.h>

#include "platform/rtl/MaskText.h"

TEST(MaskFields, SaveFlagAndBlankCharacter)
{
    // Without a second field the save flag is true, and without a third the blank is an
    // underscore. In the row with an escaped semicolon that character is a literal and starts no
    // field.
    const struct {
        const char16_t* Mask;
        bool Save;
        WideChar Blank;
    } cases[] = {
        {u"!\\(999\\)000-0000;1;_", true, u'_'},
        {u"!\\(999\\)000-0000;0;_", false, u'_'},
        {u"999999;0", false, u'_'},
        {u"00;1;*", true, u'*'},
        {u"000", true, u'_'},
        {u"0000", true, u'_'},
        {u"00\\;0", true, u'_'},
        {u"", true, u'_'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Mask));
        EXPECT_EQ(MaskGetMaskSave(c.Mask), c.Save);
        EXPECT_EQ(MaskGetMaskBlank(c.Mask), c.Blank);
    }
}

TEST(MaskFields, CharacterTypes)
{
    const StringView mask = u"!>L\\0a9:/x;1;_";
    // The backslash is itself a directive and turns the 0 after it into a literal instead of a
    // digit position.
    const TMaskCharType expected[] = {
        TMaskCharType::Directive,   TMaskCharType::Directive,   TMaskCharType::Mask,    TMaskCharType::Directive,
        TMaskCharType::Literal,     TMaskCharType::MaskOpt,     TMaskCharType::MaskOpt, TMaskCharType::IntlLiteral,
        TMaskCharType::IntlLiteral, TMaskCharType::Literal,     TMaskCharType::FieldSeparator, TMaskCharType::Field,
        TMaskCharType::FieldSeparator, TMaskCharType::Field,
    };
    ASSERT_EQ(mask.size(), std::size(expected));
    // Offsets count from 1. The mask has 14 characters, so 0 and 15 fall outside and give None.
    for (int i = 1; i <= static_cast<int>(mask.size()); ++i)
        EXPECT_EQ(MaskGetCharType(mask, i), expected[i - 1]) << "offset " << i;
    EXPECT_EQ(MaskGetCharType(mask, 0), TMaskCharType::None);
    EXPECT_EQ(MaskGetCharType(mask, 15), TMaskCharType::None);
}

TEST(FormatMaskText, InsertsLiteralsIntoValuesSavedWithoutThem)
{
    // A leading exclamation mark aligns the value to the right: 1234567 leaves the area code
    // empty. Without it 555123 fills from the left and the last four places stay empty. Empty
    // places come out as spaces even when the blank character is an underscore, and characters
    // beyond the mask are kept, as in 1234 under 00.
    const struct {
        const char16_t* Mask;
        const char16_t* Value;
        const char16_t* Expected;
    } cases[] = {
        {u"!\\(999\\)000-0000;0;_", u"5551234567", u"(555)123-4567"},
        {u"!\\(999\\)000-0000;0;_", u"1234567", u"(   )123-4567"},
        {u"\\(999\\)000-0000;0;_", u"555123", u"(555)123-    "},
        {u"999999;0", u"42", u"42    "},
        {u"00:00;0", u"1230", u"12:30"},
        {u"\\L00;0", u"12", u"L12"},
        {u"00_00;0", u"1234", u"12 34"},
        {u"00;0", u"1234", u"1234"},
        {u"", u"abc", u"abc"},
        {u"(000);0", u"", u"(   )"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Mask));
        EXPECT_EQ(FormatMaskText(c.Mask, c.Value), c.Expected);
    }
}

TEST(FormatMaskText, PadsValuesThatHoldTheirLiterals)
{
    // The literals in the value mark where each section ends, so 1/2/2003 is padded within its
    // sections, on the right by default and on the left with the exclamation mark. A value that
    // lacks the literals still gets them.
    const struct {
        const char16_t* Mask;
        const char16_t* Value;
        const char16_t* Expected;
    } cases[] = {
        {u"!\\(999\\)000-0000;1;_", u"(555)123-4567", u"(555)123-4567"},
        {u"99/99/9999;1;_", u"1/2/2003", u"1 /2 /2003"},
        {u"!99/99/9999;1;_", u"1/2/2003", u" 1/ 2/2003"},
        {u"\\(999\\)000-0000;1;_", u"5551234567", u"(555)123-4567"},
        {u"000-000;1", u"12", u"12 -   "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Mask));
        EXPECT_EQ(FormatMaskText(c.Mask, c.Value), c.Expected);
    }
}

TEST(FormatMaskText, SeparatorsComeFromTheSettings)
{
    TFormatSettings fs;
    fs.DateSeparator = u'.';
    fs.TimeSeparator = u'h';
    EXPECT_EQ(FormatMaskText(u"99/99/9999;0;_", u"01022003", fs), u"01.02.2003");
    EXPECT_EQ(FormatMaskText(u"00:00;0", u"1230", fs), u"12h30");
    // The slash in the mask stands for the configured separator, so a value saved with its
    // literals is matched against the dot.
    EXPECT_EQ(FormatMaskText(u"99/99/9999;1;_", u"1.2.2003", fs), u"1 .2 .2003");
}
