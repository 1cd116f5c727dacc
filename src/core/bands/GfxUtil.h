#pragma once
// Subsystem-name rules, number and band-label texts, file checks, the
// warning box and deep copies through serialisation.
//
// Subsystem names: a name used in SEA data ends in a wave suffix, "-F" for
// the flexural wave of a structure (wave type 2) or "-" for an acoustic
// space (wave type 3). Left and right halves of a symmetric structure carry
// "-L" or "-R" at the end of the name before the wave suffix:
// "Side Frame Fr Btm -L-F" is the left part and "Side Frame Fr Btm -R-F"
// its mirror; without the wave suffix they read "Side Frame Fr Btm -L".
#include "platform/Types.h"

#include <QString>

class CObject;

class CGfxUtil {
public:
    // Wave codes of the name suffixes "-E", "-S", "-F" and "-".
    static constexpr int kWaveExtensional = 0;
    static constexpr int kWaveShear = 1;
    static constexpr int kWaveFlexural = 2;
    static constexpr int kWaveAcoustic = 3;
    static constexpr int kSideLeft = 0;
    static constexpr int kSideRight = 1;

    // Removes the wave suffix in place; TRUE when there was one.
    static BOOL RemoveWaveSign(QString& name);
    // The wave type of the name's suffix: 2 for "-F", 3 for "-", -1 without
    // a suffix. The flag is accepted for the callers' form; the rule is the
    // same for both values.
    static int GetWaveType(const QString& name, int flag = 1);
    // Swaps the "-L" / "-R" marker in place (keeping the wave suffix); TRUE
    // when it did, FALSE (name unchanged) when the name has no marker.
    static BOOL GetSymmetricSubsystem(QString& name);
    // The same for both names of a pair; TRUE when either name was mirrored.
    static BOOL GetSymmetricSubsystem(QString& name1, QString& name2);
    // 0 for a left ("-L") name, 1 for a right ("-R") one, -1 otherwise.
    static int GetLeftRight(const QString& name);

    // Fixed-point text with that many decimals (0 to 15); sets and returns text.
    static QString& GenFormat(QString& text, double value, int decimals);
    // Scientific text ("1.25e-05") with that many decimals (0 to 15).
    static QString& SciFormat(QString& text, double value, int decimals);
    // The band label of a frequency (or other axis value): whole numbers
    // from 1000 up, four significant digits below ("31.5", "93.64").
    static QString GetManipulatedFrequencyString(double f);

    // TRUE when the path names an existing file.
    static BOOL FileExist(const QString& path);

    // Shows a warning message box through the UI sink; gives the answer.
    // An empty caption uses the program's title.
    static int WarningBox(const QString& text, UINT flags = 0, const QString& caption = QString());
    static int WarningBox(UINT stringId, UINT flags = 0, const QString& caption = QString());

    // A deep copy made by writing the object to an in-memory archive and
    // reading it back; null for a null or non-serialisable object or when
    // the round trip fails. The caller owns the copy.
    static CObject* DuplicateObject(const CObject* object);
};
