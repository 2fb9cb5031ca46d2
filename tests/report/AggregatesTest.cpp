// Running aggregates of doubles and currency amounts, and the totals the two
// numeric kinds report from them.
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"
#include "ValueFixtures.h"

using namespace vektest;

namespace {

// One row feeds its values to a fresh aggregate in the order given, so value is the last element
// and not the largest. An empty list expects 0 everywhere.
struct FloatAggregateRow {
    const char* label;
    std::vector<double> values;
    double sum, min, max, value, average;
    int count;
};

TEST(Aggregates, FloatCalcTable)
{
    // The row {-5, 3} sums to -2, so the average over two values is -1, and the last value is 3.
    // The one-value rows catch an aggregate whose ends start from 0: with such a start {-7} would
    // report a maximum of 0.
    const FloatAggregateRow rows[] = {
        {"empty", {}, 0, 0, 0, 0, 0, 0},
        {"-5 then 3", {-5, 3}, -2, -5, 3, 3, -1, 2},
        {"one negative value sets both ends", {-7}, -7, -7, -7, -7, -7, 1},
        {"one value above zero sets both ends", {7}, 7, 7, 7, 7, 7, 1},
        {"three", {1.5, 1.5, 1.5}, 4.5, 1.5, 1.5, 1.5, 1.5, 3},
        {"descending", {9, 4, 1}, 14, 1, 9, 1, 14.0 / 3, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        TVekCalc calc;
        // 100 lies above every value in the table, so a leftover would show in the maximum and the
        // sum, and in the count as one too many.
        calc.NewVal(100);  // a reset aggregate forgets what came before
        calc.Reset();
        for (double v : row.values)
            calc.NewVal(v);
        EXPECT_EQ(calc.Sum(), row.sum);
        EXPECT_EQ(calc.Min(), row.min);
        EXPECT_EQ(calc.Max(), row.max);
        EXPECT_EQ(calc.Value(), row.value);
        // 14.0 / 3 has no exact double, so the average is compared within a few units in the last
        // place. The sums in the table are exact and need no tolerance.
        EXPECT_DOUBLE_EQ(calc.Average(), row.average);
        EXPECT_EQ(calc.Count(), row.count);
    }
}

struct CurrencyAggregateRow {
    const char* label;
    std::vector<int64_t> raw;  // ten-thousandths
    int64_t sum, min, max, average;
    int count;
};

TEST(Aggregates, CurrencyCalcTable)
{
    // Averages are whole ten-thousandths, and a tie goes to the even neighbour: 10 / 4 = 2.5 gives
    // 2, 7 / 2 = 3.5 gives 4 and -3 / 2 = -1.5 gives -2. Without a tie the nearest wins, so 31 / 3
    // = 10.33 gives 10.
    const CurrencyAggregateRow rows[] = {
        {"empty", {}, 0, 0, 0, 0, 0},
        {"2.5 ten-thousandths rounds to the even 2", {1, 2, 3, 4}, 10, 1, 4, 2, 4},
        {"3.5 rounds to the even 4", {3, 4}, 7, 3, 4, 4, 2},
        {"-1.5 rounds to the even -2", {-1, -2}, -3, -2, -1, -2, 2},
        {"no tie", {10, 10, 11}, 31, 10, 11, 10, 3},
        {"first value sets both ends", {-50000}, -50000, -50000, -50000, -50000, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        TVekCurrCalc calc;
        for (int64_t v : row.raw)
            calc.NewVal(Currency::FromRaw(v));
        EXPECT_EQ(calc.Sum().Raw(), row.sum);
        EXPECT_EQ(calc.Min().Raw(), row.min);
        EXPECT_EQ(calc.Max().Raw(), row.max);
        EXPECT_EQ(calc.Average().Raw(), row.average);
        EXPECT_EQ(calc.Count(), row.count);
    }
}

TEST(Aggregates, CurrencyAverageNearTheEndOfTheRange)
{
    TVekCurrCalc calc;
    // This amount is 2^63 - 2, which a double would round to 2^63, one past the range. The average
    // therefore has to be worked out without passing through a double.
    const int64_t big = std::numeric_limits<int64_t>::max() - 1;
    calc.NewVal(Currency::FromRaw(big));
    EXPECT_EQ(calc.Average().Raw(), big);
}

TEST(Aggregates, CurrencySumThatWouldOverflowIsRefusedWhole)
{
    TVekCurrCalc calc;
    const int64_t max = std::numeric_limits<int64_t>::max();
    // The sum has room for 5 more, so adding 10 overflows. The aggregate must detect this before
    // it changes anything, which is why sum, last value and count are all read back afterwards.
    calc.NewVal(Currency::FromRaw(max - 5));
    EXPECT_THROW(calc.NewVal(Currency::FromRaw(10)), EConvertError);
    EXPECT_EQ(calc.Sum().Raw(), max - 5);
    EXPECT_EQ(calc.Value().Raw(), max - 5);
    EXPECT_EQ(calc.Count(), 1);

    // The same rule at the lower end, this time through the value object: -1 below the smallest
    // amount is refused, and the count stays at the one value already stored.
    TVekCurrency value;
    value.SetValueCurrency(Currency::FromRaw(std::numeric_limits<int64_t>::min()));
    EXPECT_THROW(value.SetValueCurrency(Currency::FromRaw(-1)), EConvertError);
    EXPECT_EQ(value.Calc().Count(), 1);
}

// What each total type reports from one aggregate, as float and currency.
struct TotalRow {
    TVekTotalType type;
    double asFloat;
    int64_t currencyRaw;
};

// A count is reported as a whole amount, so 3 values give 30000 raw. The raw average is 30001 / 3
// = 10000.33, rounded to 10000, while the float keeps the fraction. A total type outside the
// enumeration reports 0.
TEST(Aggregates, TotalTypesOfTheNumericKinds)
{
    // Values 1.5, -0.5 and 2.0001 for both kinds.
    const TotalRow rows[] = {
        {ttSum, 3.0001, 30001},
        {ttCount, 3, 30000},
        {ttMax, 2.0001, 20001},
        {ttMin, -0.5, -5000},
        {ttAverage, 3.0001 / 3, 10000},
        {ttValue, 2.0001, 20001},
        {static_cast<TVekTotalType>(17), 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.type));
        TVekFloat f;
        TVekCurrency c;
        f.SetTotalType(row.type);
        c.SetTotalType(row.type);
        for (double v : {1.5, -0.5, 2.0001}) {
            f.SetAsFloat(v);
            c.SetAsFloat(v);
        }
        EXPECT_DOUBLE_EQ(f.ValueFloat(), row.asFloat);
        EXPECT_EQ(c.ValueCurrency().Raw(), row.currencyRaw);
        // The float of an amount is in whole units, so the raw number is divided by 10000: 20001
        // becomes 2.0001.
        EXPECT_DOUBLE_EQ(c.ValueFloat(), row.type == ttCount ? 3 : row.currencyRaw / 10000.0);
        EXPECT_EQ(f.AsCurrency().Raw(), 0) << "only a currency value has a currency";
    }
}

TEST(Aggregates, CurrencyCountReportsAWholeAmount)
{
    TVekCurrency c;
    c.SetTotalType(ttCount);
    for (int i = 0; i < 3; ++i)
        c.SetAsFloat(7.25);
    EXPECT_EQ(c.ValueCurrency().Raw(), 30000);
    EXPECT_EQ(c.ValueFloat(), 3);
    EXPECT_EQ(c.AsString(), u"3");
    EXPECT_EQ(c.AsCurrency().Raw(), 30000);
}

TEST(Aggregates, EverySetterAddsAndTheDefaultReportsTheLast)
{
    TVekFloat f;
    f.SetAsFloat(1.5);
    f.SetAsFloat(1.5);
    f.SetAsFloat(1.5);
    // Equal values still count separately, though the last one alone cannot show it. Switching to
    // ttSum afterwards gives 4.5, because the total type selects what is reported and not what is
    // gathered.
    EXPECT_EQ(f.AsFloat(), 1.5);
    f.SetTotalType(ttSum);
    EXPECT_EQ(f.AsFloat(), 4.5);

    TVekFloat empty;
    empty.SetTotalType(ttCount);
    EXPECT_EQ(empty.AsFloat(), 0);
}

TEST(Aggregates, FailedSetAsStringLeavesTheCount)
{
    TVekFloat f;
    TVekCurrency c;
    f.SetAsFloat(2);
    c.SetAsFloat(2);
    // Text must convert as a whole: "2x" is refused although it starts with a digit. Conversion
    // comes before the aggregate is touched, so a failure adds nothing.
    EXPECT_THROW(f.SetAsString(u"two"), EConvertError);
    EXPECT_THROW(c.SetAsString(u"2x"), EConvertError);
    EXPECT_EQ(f.Calc().Count(), 1);
    EXPECT_EQ(c.Calc().Count(), 1);
    EXPECT_EQ(f.Calc().Sum(), 2);
}

TEST(Aggregates, ConversionsOutOfRangeAreErrors)
{
    TVekFloat f;
    // 1e12 is far beyond a 32-bit integer. The default total type reports the last value, so the
    // NaN set next replaces it in the conversions below.
    f.SetAsFloat(1e12);
    EXPECT_THROW(f.AsInteger(), EConvertError);
    f.SetAsFloat(std::numeric_limits<double>::quiet_NaN());
    EXPECT_THROW(f.AsInteger(), EConvertError);
    EXPECT_TRUE(f.AsBoolean()) << "a NaN is not 0";

    TVekCurrency c;
    c.SetValueCurrency(Currency::FromRaw(std::numeric_limits<int64_t>::max()));
    // The double of the largest amount rounds up past the range.
    EXPECT_THROW(c.AsCurrency(), EConvertError);
    EXPECT_THROW(c.AsInteger(), EConvertError);
    // Infinity has no amount, and the refused value leaves the count at 1.
    EXPECT_THROW(c.SetAsFloat(std::numeric_limits<double>::infinity()), EConvertError);
    EXPECT_EQ(c.Calc().Count(), 1);
}

TEST(Aggregates, CurrencyAmountsPassThroughADouble)
{
    TVekCurrency c;
    c.SetAsCurrency(Currency::FromRaw(12345));
    EXPECT_EQ(c.Calc().Value().Raw(), 12345);
    c.SetValueFloat(0.00015);  // 1.5 ten-thousandths as near as a double holds it
    // 0.00015 is near a rounding tie, so the expectation uses the same conversion and does not fix
    // a neighbour by hand.
    EXPECT_EQ(c.Calc().Value().Raw(), Currency::FromDouble(0.00015).Raw());
}

TEST(Aggregates, SetDataCopiesTheWholeAggregateButNotTheTotalType)
{
    TVekFloat from;
    from.SetAsFloat(4);
    from.SetAsFloat(-1);
    from.SetIsNull(true);
    TVekFloat to;
    to.SetTotalType(ttMax);
    to.SetAsFloat(100);
    // The 100 is replaced, not added to: the sum is 4 - 1 = 3. The null flag comes along, while
    // the target goes on reporting its own ttMax.
    to.SetData(from);
    EXPECT_EQ(to.Calc().Sum(), 3);
    EXPECT_EQ(to.Calc().Min(), -1);
    EXPECT_EQ(to.Calc().Max(), 4);
    EXPECT_EQ(to.Calc().Value(), -1);
    EXPECT_EQ(to.Calc().Count(), 2);
    EXPECT_TRUE(to.IsNull());
    EXPECT_EQ(to.TotalType(), ttMax);

    TVekCurrency cfrom;
    cfrom.SetAsFloat(1);
    cfrom.SetAsFloat(2);
    TVekCurrency cto;
    cto.SetTotalType(ttSum);
    cto.SetData(cfrom);
    EXPECT_EQ(cto.ValueCurrency().Raw(), 30000);
    EXPECT_EQ(cto.Calc().Count(), 2);

    // Data moves only between values of one kind here; even float to currency raises an error, and
    // the target's aggregate stays as it was.
    TVekInteger other;
    EXPECT_THROW(to.SetData(other), EConvertError);
    EXPECT_THROW(cto.SetData(from), EConvertError);
    EXPECT_EQ(to.Calc().Count(), 2);
}

TEST(Aggregates, ResetKeepsTheTotalType)
{
    TVekCurrency c;
    c.SetTotalType(ttAverage);
    c.SetAsFloat(3);
    c.SetIsNull(true);
    // Reset clears the aggregate and the null flag but leaves the total type, which is a setting
    // and not data.
    c.Reset();
    EXPECT_EQ(c.TotalType(), ttAverage);
    EXPECT_EQ(c.Calc().Count(), 0);
    EXPECT_FALSE(c.IsNull());
}

}  // namespace
