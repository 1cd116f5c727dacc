#pragma once
// The acceleration diagnosis of a sweep: the engine pulse signal cut into
// blocks of the length the band set needs, the spread of the instantaneous
// RPM inside each block ("Delta RPM / Delta T") against the RPM step, plus
// the texts of the current RPM and of the elapsed recording time.
#include "platform/Types.h"

#include <QString>
#include <vector>

class COctaveManager;

class CAccelDiagnosis {
public:
    // Starts again: no values, nothing consumed; the block length N of the
    // band set's first band at fs (0 when there is none) and the number of
    // chart points P: the record's sample count (fs x length + 0.5,
    // truncated) divided by N, rounded up; 0 without a block.
    void Reset(float fs, const COctaveManager* bands, float recordLength);
    // Evaluates whole blocks of pulse samples: the spread of each is
    // appended; a remainder shorter than a block is not evaluated.
    void Evaluate(const float* samples, int count, int engineCount, int pulseCount);

    int GetBlockLength() const { return m_nBlockLength; }
    int GetPointCount() const { return m_nPointCount; }
    int GetConsumed() const { return m_nConsumed; }
    const std::vector<float>& GetValues() const { return m_values; }

    // The two chart series of P points: the values (0 past the last one),
    // and the RPM step at every point.
    std::vector<double> ValueSeries() const;
    std::vector<double> LimitSeries(int rpmStep) const;

private:
    float m_fSamplingFrequency = 0.0f;
    const COctaveManager* m_pBands = nullptr;
    int m_nBlockLength = 0;
    int m_nPointCount = 0;
    int m_nConsumed = 0;
    std::vector<float> m_values;
};

// The upper end of the chart's Y axis: 1.1 x the RPM step.
double AccelChartTop(int rpmStep);
// The RPM text ("%4.1f RPM") and the meter's value (RPM x 0.001).
QString AccelRpmText(float rpm);
double AccelMeterValue(float rpm);
// Milliseconds since start on a 32-bit clock; when the clock has wrapped
// (now below start), now - start - 1 taken modulo 2^32.
quint32 AccelElapsedMs(quint32 now, quint32 start);
// The elapsed-time text: string 7140 with the seconds.
constexpr UINT kAccelTimeText = 7140;
QString AccelTimeText(quint32 elapsedMs);
