#pragma once
// Unit and quantity labels, value texts and decibel conversions by the data
// kind of a result or data element (its element kind):
//   3 input power, 4 modal density, 5 energy, 52 modal energy,
//   53 / 91 / 104 vibration level, 54 / 92 / 96 / 105 sound pressure level,
//   64 pressure, 65 force, 66 velocity, 94 count per RPM step,
//   87 / 93 / 103 / 106 / 110 response functions holding a velocity (with
//   the velocity flag) or a pressure (without it).
// A null element counts as a kind without a quantity.
#include "platform/Types.h"

#include <QString>

#include <optional>

class CMElement;

// The unit text of a channel unit code: 5 and 8 "N"; 7 "m/s2", or "G" when
// the sub-unit flag is 1; 9 and 15 "Pa"; 10 "Kg"; 11 "Sec"; 12 "Hz"; "?"
// for every other code.
QString GetUnitText(int unitCode, int subUnitFlag);

// The display name of the element's quantity (a comparison's: the quantity
// it compares); empty for other kinds.
QString GetDataTypeName(const CMElement* element, BOOL velocity);

// The axis or column unit of the element's quantity, linear or as a dB
// reference; A-weighted sound pressure labels get " (A-Weight)".
QString GetDataUnitLabel(const CMElement* element, BOOL dB, BOOL velocity, BOOL aWeighting);

// The text of a value of the element's quantity with that many decimals:
// "----" for a value that cannot be shown; in dB when asked, A-weighted at
// frequency f when f > 0.
QString FormatDataValue(const CMElement* element, double value, int decimals, BOOL dB, BOOL velocity, double f);

// What a table shows for a value, before it becomes text: no value ("----"),
// a plain 0, or the number in fixed or scientific notation. The text is
// FormatShownValue of it, so a cell's number and its text never disagree.
struct ShownValue {
    enum class Form { None, Zero, Fixed, Scientific };
    Form form = Form::None;
    double number = 0.0;
    bool HasNumber() const { return form != Form::None; }
};
ShownValue ShowDataValue(const CMElement* element, double value, BOOL dB, BOOL velocity, double f);
QString FormatShownValue(const ShownValue& shown, int decimals);

// The value to store for a number a table shows, the inverse of
// ShowDataValue with the same arguments: the dB level of the display back
// to its linear value, the A-weighting at f (f > 0) taken off. A level
// kind's 0 is its cell without a level, which shows 0. Nothing when the
// value is beyond a double (a level whose linear value overflows, or one
// so low that it would be 0, which shows no value).
std::optional<double> StoredOfShown(const CMElement* element, double shown, BOOL dB, BOOL velocity, double f);

// The level in dB of a linear value (A-weighted at f when f > 0); TRUE when
// converted. FALSE (out = value) for 0, +infinity, not a number and kinds
// without a dB form.
BOOL LinearToDecibel(double& out, const CMElement* element, double value, BOOL velocity, double f);

// "%s:%02d" of the subsystem's display name in the model (its alias, else
// the name) and the local point number + 1.
QString FormatLocalPointName(const QString& subsystemName, int localPoint);
