/*
 * Stores a path as two parallel vectors, names and values, that grow, empty and load together, so
 * that one index fits both. The step count comes from the names alone, which makes equal lengths a
 * rule for any new method.
 */
#include "core/results/HSEAPath.h"

#include "platform/Archive.h"

IMPLEMENT_SERIAL(CHSEAPath, CObject, VERSIONABLE_SCHEMA | CHSEAPath::kSchema)

int CHSEAPath::AddStep(const QString& name, double value)
{
    m_names.push_back(name);
    m_values.push_back(value);
    return GetStepCount();
}

QString CHSEAPath::GetStepName(int i) const
{
    return i >= 0 && i < GetStepCount() ? m_names[static_cast<size_t>(i)] : QString();
}

double CHSEAPath::GetStepValue(int i) const
{
    return i >= 0 && i < GetStepCount() ? m_values[static_cast<size_t>(i)] : 0.0;
}

void CHSEAPath::RemoveAllSteps()
{
    m_names.clear();
    m_values.clear();
}

void CHSEAPath::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<std::int32_t>(GetStepCount());
        for (int i = 0; i < GetStepCount(); ++i)
            ar << m_names[static_cast<size_t>(i)] << m_values[static_cast<size_t>(i)];
        return;
    }
    const UINT schema = ar.GetObjectSchema();
    // The value 0xFFFFFFFF passes as the current form, since an object read in place has no schema
    // of its own.
    if (schema != 0xFFFFFFFFu && schema < static_cast<UINT>(kSchema))
        ar.Fail(CArchiveException::badSchema, QStringLiteral("A path of schema %1 cannot be read").arg(schema));
    RemoveAllSteps();
    std::int32_t count = 0;
    ar >> count;
    if (count < 0)
        ar.Fail(CArchiveException::generic, QStringLiteral("negative path step count"));
    // Each step takes at least a one-byte name prefix and an 8-byte value.
    ar.CheckCount(static_cast<quint64>(count), 9);
    // Steps are gathered in locals and swapped in at the end; as the old steps are gone by now, a
    // failed read leaves the path empty, not half filled.
    std::vector<QString> names;
    std::vector<double> values;
    names.reserve(static_cast<size_t>(count));
    values.reserve(static_cast<size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        QString name;
        double value = 0.0;
        ar >> name >> value;
        names.push_back(name);
        values.push_back(value);
    }
    m_names.swap(names);
    m_values.swap(values);
}
