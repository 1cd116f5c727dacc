#pragma once
// The input gains of the channels an experiment uses: the table of the
// sensor-group members and the engine pulse channel, the automatic choice
// of a gain step from the peak of a trial run, and applying the gains to
// the acquisition interface and the experiment project.
#include "platform/Types.h"

#include <QStringList>
#include <vector>

class CBaseDAQInterface;
class CExpProject;
class CTlxOmraChMgr;

// The gain steps, in the order of the choice and of the adjustment.
constexpr float kGainSteps[3] = {0.1f, 1.0f, 10.0f};

// The gain step for a peak (mV) at a target level (percent of full scale,
// t = target x 0.01): 0.1 when the peak is at least t x 1000, else 1 when
// it is at least t x 100, else 10.
float ChooseGain(float peak, float targetPercent);
// The largest |sample x sensitivity| (mV); -1 without samples.
float ChannelPeak(const float* samples, int count, float sensitivity);

// One row of the gain table.
struct tagGAININFO {
    int nChannel = -1;   // global channel index of the acquisition interface
    int nGroup = -1;     // sensor group of the experiment project; -1 for the pulse channel
    int nMember = -1;    // member of the group; -1 for the pulse channel
    float fGain = 1.0f;
    BOOL bAuto = FALSE;  // takes part in the automatic adjustment
    BOOL bPulse = FALSE; // the engine pulse channel
};
using GAININFO = tagGAININFO;

class CGainTable {
public:
    // One row per member of each sensor group of the experiment project, in
    // order (its channel, the project's stored gain of the channel, the
    // auto flag of the interface's channel record), then the pulse row.
    void Build(CExpProject& project, CBaseDAQInterface& daq);

    std::vector<GAININFO>& Rows() { return m_rows; }
    const std::vector<GAININFO>& Rows() const { return m_rows; }

    // The texts of row i in the list ("Ch", "OMRA", "Subsystem", "Gain");
    // false when its channel has no unit-channel record in the model (such
    // a row is not listed but is applied).
    bool RowTexts(int i, const CTlxOmraChMgr& model, const CExpProject& project, QStringList& texts) const;

    // Every row takes part in the adjustment.
    void MarkAllAuto();
    // Before the trial run: every row marked auto gets the smallest gain,
    // in the row and on the interface.
    void Prepare(CBaseDAQInterface& daq);
    // After the trial run: every row marked auto whose channel record and n
    // samples can be read gets the gain its peak calls for (a channel of no
    // samples, n = 0, gets the largest).
    void Adjust(CBaseDAQInterface& daq, int sampleCount, float targetPercent);
    // Each row's gain becomes the interface's current range of its channel.
    void ReadGains(CBaseDAQInterface& daq);
    // Sets the gains on the interface and reads back what it took; stores
    // them as the project's channel values and, for member rows, in the
    // member's channel record (channel index, range and auto flag). A row
    // whose range the interface refuses (no unit holds its channel) is
    // neither read back nor stored. Gives the number of rows stored.
    int Apply(CBaseDAQInterface& daq, CExpProject& project);

private:
    std::vector<GAININFO> m_rows;
};
