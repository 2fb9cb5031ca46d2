/*
 * Converts lengths by switching on the unit and scaling with fixed factors. UnitToUnit picks InTo,
 * MMTo or CMTo by the source unit, and that method goes straight to the target in at most one
 * multiplication or division. No state is kept between calls.
 */
#include "report/VekUnits.h"

namespace {
constexpr double kMMPerInch = 25.4;
constexpr double kCMPerInch = 2.54;
constexpr double kMMPerCM = 10.0;
}  // namespace

// For example, 50.8 mm gives 2 inches.
double TVekUnitMaster::ToIn(double Value, TVekUnits from)
{
    switch (from) {
    case unitInches: return Value;
    case unitMiliMeters: return Value / kMMPerInch;
    case unitCentiMeters: return Value / kCMPerInch;
    }
    return 0;
}

double TVekUnitMaster::ToMM(double Value, TVekUnits from)
{
    switch (from) {
    case unitInches: return Value * kMMPerInch;
    case unitMiliMeters: return Value;
    case unitCentiMeters: return Value * kMMPerCM;
    }
    return 0;
}

// For example, 35 mm gives 3.5 cm.
double TVekUnitMaster::ToCM(double Value, TVekUnits from)
{
    switch (from) {
    case unitInches: return Value * kCMPerInch;
    case unitMiliMeters: return Value / kMMPerCM;
    case unitCentiMeters: return Value;
    }
    return 0;
}

double TVekUnitMaster::InTo(double Value, TVekUnits uto)
{
    switch (uto) {
    case unitInches: return Value;
    case unitMiliMeters: return Value * kMMPerInch;
    case unitCentiMeters: return Value * kCMPerInch;
    }
    return 0;
}

double TVekUnitMaster::MMTo(double Value, TVekUnits uto)
{
    switch (uto) {
    case unitInches: return Value / kMMPerInch;
    case unitMiliMeters: return Value;
    case unitCentiMeters: return Value / kMMPerCM;
    }
    return 0;
}

double TVekUnitMaster::CMTo(double Value, TVekUnits uto)
{
    switch (uto) {
    case unitInches: return Value / kCMPerInch;
    case unitMiliMeters: return Value * kMMPerCM;
    case unitCentiMeters: return Value;
    }
    return 0;
}

// Two inches to millimetres goes through InTo and gives 50.8. The three methods are virtual, so
// overriding one changes the result here as well.
double TVekUnitMaster::UnitToUnit(double Value, TVekUnits From, TVekUnits UTo)
{
    switch (From) {
    case unitInches: return InTo(Value, UTo);
    case unitMiliMeters: return MMTo(Value, UTo);
    case unitCentiMeters: return CMTo(Value, UTo);
    }
    return 0;
}
