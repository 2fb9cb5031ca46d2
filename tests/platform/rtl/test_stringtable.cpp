/*
 * Checks the texts LoadStr returns against a separate list of ids and strings. One test walks the
 * list and demands an exact match for each row; the other gathers the same ids into a set and
 * demands an empty string for the remaining ids in a range around them. Both rest on the one list,
 * so a text added to the table within that range also needs a row here, or the second test fails.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/rtl/StringTable.h"

namespace {

struct Expected {
    int id;
    // Points at a literal, which lives as long as the program. The comparison builds a String from
    // it up to the closing nul, so a text with an embedded nul would be cut short.
    const char16_t* text;
};

// The texts as the user sees them, written out here on their own so that a
// slip in the table shows up.
const Expected kExpected[] = {
    {56400, u"The DataSource property on the TVekGroupPage component is not filled in.  "
            u"You need to set this property to let the report know what database to skip thru.  "
            u"Right click the glasses button, this selects the TVekGroupPage component."},
    {56401, u"You are not allowed to delete a group outside of the page manager"},
    {56402, u"You are not allowed to delete a band outside of the page manager."},
    {56403, u"Are you sure you want to delete this report?"},
    {56404, u"Delete?"},
    {56405, u"The printer is busy, please wait."},
    {56406, u"Could not run report, Error: 60655"},
    {56407, u"Max"},
    {56408, u"Min"},
    {56410, u"You cannot delete this Group Page"},
    {56413, u"Circular variable reference for variable: %s"},
    {56414, u"Datatype is bad for variable: %s"},
    {56415, u"Invalid access to totalvar: %s"},
    {56420, u"Collate"},
    {56421, u"Report Destination"},
    {56422, u"Range"},
    {56423, u"Destination"},
    {56424, u"P&rinter"},
    {56425, u"Scr&een"},
    {56426, u"All"},
    {56427, u"Pages"},
    {56428, u"From"},
    {56429, u"To"},
    {56430, u"&Print"},
    {56431, u"&Cancel"},
    {56432, u"Printer &Setup"},
    {56433, u"Copies"},
    {56440, u"Current Page"},
    {56441, u"Printing, Please Wait..."},
    {56442, u"Generating, Please Wait ..."},
    {56443, u"Page:"},
    {56444, u"Abort"},
    {56445, u"Print Status"},
    {56450, u"Yes" u"      " u"- Discard Report"},
    {56451, u"No" u"       " u"- Retain partial report"},
    {56452, u"Cancel - Continue generating report"},
    {56453, u"Abort Report?"},
    {56460, u"Page Movement"},
    {56461, u"GoTo Page:"},
    {56462, u"&Go"},
    {56463, u"&Cancel"},
    {56470, u"Kiv Viewer"},
    {56471, u"&File"},
    {56472, u"&Options"},
    {56473, u"&Navigate"},
    {56474, u"&Open"},
    {56475, u"&Close"},
    {56476, u"&Save"},
    {56477, u"Printer Setup"},
    {56478, u"Print"},
    {56479, u"&Exit"},
    {56480, u"&Synchronize"},
    {56481, u"&Toolbar"},
    {56482, u"Two Pa&ge"},
    {56483, u"Next Page"},
    {56484, u"Previous Page"},
    {56485, u"First Page"},
    {56486, u"Last Page"},
    {56487, u"Jump To Page"},
    {56488, u"&Close"},
    {56489, u"Close the Preview Window"},
    {56490, u"Send To Printer, Right-Click to skip prompt"},
    {56491, u"Abort Report"},
    {56492, u"Double Click Toolbar for Zoom Toggle between Page/100%"},
    {56493, u"Double Click for Jump to specific page"},
};

TEST(StringTable, EveryTextIsExact)
{
    // Spacing, ampersands and %s marks must match as written, since LoadStr returns the pattern
    // unfilled. EXPECT_EQ carries on after a mismatch, so one run reports each wrong id.
    for (const auto& e : kExpected)
        EXPECT_EQ(LoadStr(e.id), String(e.text)) << e.id;
}

TEST(StringTable, IdsWithoutTextAnswerEmpty)
{
    std::set<int> known;
    for (const auto& e : kExpected)
        known.insert(e.id);
    // The sweep starts ten ids below the first row, 56400, and ends seven above the last, 56493,
    // and so also covers gaps such as 56409. Widen it if rows are added near or beyond its ends.
    for (int id = 56390; id <= 56500; ++id) {
        if (!known.count(id)) {
            EXPECT_EQ(LoadStr(id), u"") << id;
        }
    }
    // Zero and negative ids must also give an empty string rather than an exception.
    EXPECT_EQ(LoadStr(0), u"");
    EXPECT_EQ(LoadStr(-1), u"");
}

}  // namespace
