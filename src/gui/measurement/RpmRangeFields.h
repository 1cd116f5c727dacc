#pragma once
// The range fields of RPM points (start, end, step) as the dialogs read
// them: a range is taken only when every point it names is evaluated.
class QLineEdit;

// False, said on the field at fault with its limit, when the range from
// start by step to end would not be evaluated at the points it names
// (CRPMOptions::CheckRange): the end below the start on the end field (the
// start is its limit), a step of 0 or less over a range, or one that gives
// more points than are evaluated, on the step field (the smallest step that
// gives no more is its limit). True when the range is taken. Fields of
// whole RPMs (whole) state the least whole step and the range in whole
// numbers.
bool AcceptRpmRange(QLineEdit* endEdit, QLineEdit* stepEdit, float start, float end, float step, bool whole = false);
