#pragma once
// The rules of the sampling settings: the hardware's sampling frequency for
// a maximum frequency, the limit frequency of a sampling frequency, the
// pulse channel choice (each entry carries its channel index) and the
// checks before the settings are taken.
#include "platform/Types.h"

#include <QString>
#include <vector>

class CTlxOmraChMgr;

// With x = 2.56 fmax (single precision): 12800 when x is at most 12800,
// else 25600, 51200 or 102400, the first that is not below x.
float SamplingFrequencyFor(float maxFrequency);
// fs x 0.45 in single precision (0.44999998807907104), truncated: 12800
// gives 5759, 102400 gives 46079. 0 for fs not above 0.
int LimitFrequencyFor(float samplingFrequency);

// One entry of the pulse channel choice: the text shown and the channel
// index it stands for.
struct PulseChannelEntry {
    QString text;   // "%d: %s-%1d": channel index + 1, the unit serial, the unit channel number
    int channel;
};
// One entry per channel index 0 .. channelCount - 1 that has a unit-channel
// record in the model; a channel without one has no entry, so entry
// positions and channel indexes differ after a missing channel.
std::vector<PulseChannelEntry> PulseChannelEntries(const CTlxOmraChMgr& model, int channelCount);
// The position of the entry of that channel, or -1.
int PulseEntryOfChannel(const std::vector<PulseChannelEntry>& entries, int channel);

// The checks before OK, in order: fmax or fs not above 0 (6116), fs below
// 2.56 fmax (6117), the limit frequency not above 0 (6100), the detection
// level (percent) not above 0 or above 100 (6103), the pulse count (as
// typed) not a whole number from 1 to kHighestPulseOrEngineCount (6114), the engine
// count likewise (6105), and for a new DAQ project no pulse channel (-1)
// chosen (6128). 0 when all pass. An existing project may change only its
// counts: only they are checked.
UINT CheckSamplingSettings(float maxFrequency, float samplingFrequency, float limitFrequency, float detectionLevel,
                           double pulseCount, double engineCount, int pulseChannel, bool newProject);

// The highest pulse or engine count taken: the counts are stored as floats,
// which hold every whole number exactly only up to 2^24 (16777217 would be
// kept as 16777216), and the messages say this range.
constexpr double kHighestPulseOrEngineCount = 16777216.0;
