#pragma once
// Reading and checking numbers typed into edit boxes, as the dialogs of the
// program do when a page is left or OK is pressed. Every reader below reads
// the whole text (blanks around it allowed) as a plain decimal number of
// the field's kind: "12abc", "0x10", "inf" and "nan" are no numbers, "1e3"
// and "5.0" no integers. A text that is no such number, or a number outside
// the field's range (an integer field's is at least its type's), is said in
// a message box, the edit gets the focus with its text selected, and the
// value is not taken. Numbers are read and written without regard to the
// locale.
#include "platform/Types.h"

#include <QString>

#include <optional>

class QLineEdit;

class QButtonGroup;
class QRadioButton;
class QWidget;

namespace ddx {

// The text shown for a value, which the readers below read back as the same
// value: number_text::FloatText and DoubleText.
QString FloatText(float value);
QString DoubleText(double value);
// The text of a float shown scaled (a fraction as a percentage, scale 100):
// the fewest digits, six at least, of value * scale whose number, read by
// ReadDouble and divided by scale, is the float value again.
QString ScaledFloatText(float value, double scale);

// The number in the edit; false (said) when the text is no number of the
// field's kind or lies beyond the range of its type.
bool ReadFloat(QLineEdit* edit, float& value);
bool ReadDouble(QLineEdit* edit, double& value);
bool ReadInt(QLineEdit* edit, int& value);
bool ReadUInt(QLineEdit* edit, unsigned& value);

// The same, and the value must lie in [min, max]; false (said) otherwise.
bool ReadFloat(QLineEdit* edit, float& value, float min, float max);
bool ReadDouble(QLineEdit* edit, double& value, double min, double max);
bool ReadInt(QLineEdit* edit, int& value, int min, int max);
bool ReadUInt(QLineEdit* edit, unsigned& value, unsigned min, unsigned max);

// The same, and a number outside [min, max] or beyond its type is refused
// with the field's own message (which states that range, and why), a text
// that is no number with the usual one: a field says one range.
bool ReadFloat(QLineEdit* edit, float& value, float min, float max, const QString& outOfRange);
bool ReadDouble(QLineEdit* edit, double& value, double min, double max, const QString& outOfRange);

// The float a float field holds as it is being typed, read as ReadFloat
// reads it; nothing (and nothing said) while it holds no such number.
std::optional<float> TypedFloat(const QLineEdit* edit);

// Refuses what the edit holds for a reason of the dialog's own (a rule
// between fields): says the message, gives the edit the focus with its text
// selected, and returns false, as the readers above do.
bool RefuseField(QLineEdit* edit, const QString& message);

// Names a dialog's control after its resource id ("<kind><id>"), so that
// tests and the layout code find it.
void Name(QWidget* w, const char* kind, int id);
// A radio button with a resource text, named "radio<id>", in the group with
// the given value.
QRadioButton* Radio(UINT text, int id, QButtonGroup* group, int value, QWidget* parent);

} // namespace ddx
