/*
 * Walks the data sets below the excitations of an element and lists the data that reach the
 * full-scale voltage of their channel or the input-range limit of their sensor. The constructor
 * runs the check once; a further Run empties the three lists and fills them anew from the tree as
 * it is then. Run reads the stored options and passes each data set to Check twice, once per test.
 * The lists point to elements of the tree without owning them, so they hold good only while those
 * elements exist.
 */
#include "core/measurement/DaqDataCheck.h"

#include "core/channels/ChannelInfo.h"
#include "platform/NumberText.h"
#include "core/measurement/ExpData.h"
#include "platform/Settings.h"

#include <QByteArray>
#include <QLocale>
#include <cmath>
#include <limits>

// ---------------------------------------------------------------- options

CExpDataCheckOption::CExpDataCheckOption()
{
    Load();
}

// FALSE means the store could not be opened. A missing or unreadable value still gives TRUE and
// leaves that member as it was, which in the constructor is the default of 0.75 or 0.95.
BOOL CExpDataCheckOption::Load()
{
    CHSEARegOptions reg;
    if (!reg.Open())
        return FALSE;
    auto read = [&reg](const char* name, float& value) {
        if (const std::optional<QString> text = reg.GetString(name)) {
            if (const std::optional<double> v = number_text::ReadDouble(*text, number_text::kWholeField))
                value = static_cast<float>(*v);
        }
    };
    read(kInputRangeValue, m_fInputRange);
    read(kOverLoadValue, m_fOverLoad);
    return TRUE;
}

BOOL CExpDataCheckOption::Save() const
{
    CHSEARegOptions reg;
    if (!reg.Open())
        return FALSE;
    // With the digits that read back as the fractions held ("%e" keeps
    // seven, which a float needs up to nine of).
    const QByteArray range = number_text::FloatText(m_fInputRange).toLatin1();
    const QByteArray over = number_text::FloatText(m_fOverLoad).toLatin1();
    // Both writes are made before their results are joined, so a failed first write does not
    // prevent the second.
    const bool a = reg.SetString(kInputRangeValue, range.constData()) != 0;
    const bool b = reg.SetString(kOverLoadValue, over.constData()) != 0;
    return a && b ? TRUE : FALSE;
}

// ---------------------------------------------------------------- errors

CDaqDataError::~CDaqDataError()
{
    m_data.Clear(FALSE);
}

// ---------------------------------------------------------------- check

CDaqDataCheck::CDaqDataCheck(CMElement* element)
    : m_pElement(element), m_pOverLoad(std::make_unique<CDaqDataError>()),
      m_pInputRange(std::make_unique<CDaqDataError>())
{
    Run();
}

CDaqDataCheck::~CDaqDataCheck()
{
    m_dataSets.Clear(FALSE);
}

float CDaqDataCheck::OverLoadLimit(float scale)
{
    const float eps = std::numeric_limits<float>::epsilon();
    // The tolerance grows with the scale: at 10 it is about 1.2e-6, enough to accept the floats
    // directly beside 10, so a scale one rounding step off still finds its limit.
    auto equals = [&](float v) { return std::fabs(scale - v) <= scale * eps; };
    if (equals(0.1f))
        return 10000.0f;
    if (equals(1.0f))
        return 1000.0f;
    if (equals(10.0f))
        return 100.0f;
    return 0.0f;
}

bool CDaqDataCheck::IsOverLoaded(const CExpData& datum)
{
    CHANNELINFO channel;
    datum.GetChannelInfo(channel);
    // Reaching the limit already counts: at scale 1 a peak of 1000 is overloaded, 999.9 is not.
    return datum.GetPeakVoltage() >= OverLoadLimit(channel.fInputRange);
}

// The test is a plain function pointer, so a lambda given here cannot capture anything; the
// fraction reaches it as an argument instead.
void CDaqDataCheck::Check(CExpDataSet* set, CDaqDataError& errors, bool (*fails)(const CExpData&, float),
                          float fraction)
{
    for (int i = 0; i < set->GetChildCount(); ++i) {
        const auto* datum = dynamic_cast<CExpData*>(set->GetChild(i));
        if (!datum || !fails(*datum, fraction))
            continue;
        errors.GetDataList().Add(set->GetChild(i));
        // A set can hold several failing data and can fail both tests, so it is looked up first
        // and listed once.
        if (m_dataSets.Index(set) < 0)
            m_dataSets.Add(set);
    }
}

void CDaqDataCheck::Run()
{
    m_dataSets.Clear(FALSE);
    m_pOverLoad->GetDataList().Clear(FALSE);
    m_pInputRange->GetDataList().Clear(FALSE);
    if (!m_pElement)
        return;
    const CExpDataCheckOption options;
    for (int i = 0; i < m_pElement->GetChildCount(); ++i) {
        auto* excitation = dynamic_cast<CExcitation*>(m_pElement->GetChild(i));
        if (!excitation)
            continue;
        for (int j = 0; j < excitation->GetChildCount(); ++j) {
            auto* set = dynamic_cast<CExpDataSet*>(excitation->GetChild(j));
            if (!set)
                continue;
            Check(set, *m_pOverLoad, [](const CExpData& d, float) { return IsOverLoaded(d); }, 0.0f);
            Check(set, *m_pInputRange, [](const CExpData& d, float f) { return d.IsOverInputRange(f) != FALSE; },
                  options.GetInputRangeFraction());
        }
    }
}
