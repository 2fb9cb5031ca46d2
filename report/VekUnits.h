// Length conversion between the page units a report is laid out in.
#pragma once

enum TVekUnits : int { unitInches, unitMiliMeters, unitCentiMeters };

// Converts lengths between inches, millimetres and centimetres
// (25.4 mm and 2.54 cm to the inch). A unit outside TVekUnits gives 0.
class TVekUnitMaster {
public:
    TVekUnitMaster() = default;
    virtual ~TVekUnitMaster() = default;

    // From the given unit into one fixed unit.
    virtual double ToIn(double Value, TVekUnits from);
    virtual double ToMM(double Value, TVekUnits from);
    virtual double ToCM(double Value, TVekUnits from);
    // From one fixed unit into the given unit.
    virtual double InTo(double Value, TVekUnits uto);
    virtual double MMTo(double Value, TVekUnits uto);
    virtual double CMTo(double Value, TVekUnits uto);

    double UnitToUnit(double Value, TVekUnits From, TVekUnits UTo);
};
