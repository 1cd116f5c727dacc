/*
 * Measures how much the engine speed varies within each block of a growing pulse record and lays
 * the results out for a chart. Reset must come first, because it fixes the block length and the
 * number of points; Evaluate then adds one value per whole block, and the series functions read
 * what has gathered. The free functions turn speeds and times into display values and texts.
 */
#include "core/acquisition/AccelDiagnosis.h"

#include "core/measurement/RpmDetection.h"
#include "platform/Format.h"
#include "platform/Resources.h"

#include <cmath>

void CAccelDiagnosis::Reset(float fs, const COctaveManager* bands, float recordLength)
{
    m_fSamplingFrequency = fs;
    m_pBands = bands;
    m_nConsumed = 0;
    m_values.clear();
    CRpmDetection detection;
    detection.SetSamplingFrequency(fs);
    detection.SetOctaveManager(bands);
    m_nBlockLength = detection.GetBlockLength();
    m_nPointCount = 0;
    if (m_nBlockLength > 0) {
        const double samples = std::trunc(static_cast<double>(fs) * recordLength + 0.5);
        // NaN fails both comparisons and leaves P at 0; the upper bound keeps the cast to int
        // defined.
        if (samples > 0.0 && samples < 2147483647.0)
            m_nPointCount = static_cast<int>(std::ceil(samples / m_nBlockLength));
    }
}

void CAccelDiagnosis::Evaluate(const float* samples, int count, int engineCount, int pulseCount)
{
    if (!samples || m_nBlockLength <= 0)
        return;
    CRpmDetection detection;
    detection.SetOctaveManager(m_pBands);
    detection.SetEngineCount(engineCount);
    detection.SetPulseCount(pulseCount);
    detection.SetSamplingFrequency(m_fSamplingFrequency);
    // The pointer and count describe the record from its start, not just the new samples: with N =
    // 4096, a count of 10000 evaluates two blocks and stops at 8192, and a later count of 12288
    // evaluates the third.
    while (count - m_nConsumed >= m_nBlockLength) {
        m_values.push_back(static_cast<float>(detection.GetRpmVariation(samples + m_nConsumed, m_nBlockLength, 0.0f)));
        m_nConsumed += m_nBlockLength;
    }
}

std::vector<double> CAccelDiagnosis::ValueSeries() const
{
    std::vector<double> series(static_cast<std::size_t>(m_nPointCount), 0.0);
    // Values beyond P are left out, so the series keeps its length.
    for (std::size_t i = 0; i < series.size() && i < m_values.size(); ++i)
        series[i] = m_values[i];
    return series;
}

std::vector<double> CAccelDiagnosis::LimitSeries(int rpmStep) const
{
    return std::vector<double>(static_cast<std::size_t>(m_nPointCount), static_cast<double>(rpmStep));
}

double AccelChartTop(int rpmStep) { return 1.1 * rpmStep; }

QString AccelRpmText(float rpm) { return Sprintf(QStringLiteral("%4.1f RPM"), {rpm}); }

double AccelMeterValue(float rpm) { return rpm * 0.001; }

quint32 AccelElapsedMs(quint32 now, quint32 start)
{
    return now >= start ? now - start : static_cast<quint32>(now - start - 1u);
}

QString AccelTimeText(quint32 elapsedMs) { return FormatResString(kAccelTimeText, {elapsedMs * 0.001}); }
