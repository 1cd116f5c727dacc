/*
 * Keeps the hybrid SEA and display options of one record and moves them between the settings
 * store, the project archive and other records. Construction fills the switches and display values
 * from the store, and loading an archive then replaces the solver, the model switches and, if
 * present, the averaging mode. Only the display values are written back to the store, so a changed
 * model switch lasts through the archive alone.
 */
#include "core/model/HSEAOptions.h"

#include "platform/Archive.h"
#include "platform/Settings.h"

IMPLEMENT_SERIAL(CHSEAOptions, CObject, VERSIONABLE_SCHEMA | 5)

namespace {
// The schema from which the averaging mode is part of the archive.
constexpr UINT kSchemaWithAveragingMode = 5;

// A value of the store, or the fallback when it is missing (a value that
// cannot be read, a closed store, or a stored -1).
int ReadOr(CHSEARegOptions& reg, const char* name, int fallback)
{
    const int v = reg.GetDWord(name);
    // Only -1 counts as missing. A stored 0 is kept, so show-in-dB can be turned off although its
    // fallback is 1.
    return v == -1 ? fallback : v;
}
} // namespace

// The position of each label is the option value it stands for, so the order within a pair must
// not change.
CHSEAOptions::CHSEAOptions()
    : m_strSwitch{QStringLiteral("FALSE"), QStringLiteral("TRUE")},
      m_strSolver{QStringLiteral("CGM"), QStringLiteral("SVD")},
      m_strClfConstraint{QStringLiteral("3 Waves"), QStringLiteral("F-F Wave")},
      m_strDlfConstraint{QStringLiteral("3 Waves"), QStringLiteral("F-F Wave")}
{
    m_nSolver = 0;
    ReadModelSwitches();
    ReadDisplayValues();
    m_nAveragingMode = kDefaultAveragingMode;
}

void CHSEAOptions::ReadModelSwitches()
{
    CHSEARegOptions reg;
    // A store that does not open reads every value as missing.
    reg.Open();
    m_bKeepClfReciprocity = ReadOr(reg, kKeepClfReciprocity, 0);
    m_bSymmetricCopy = ReadOr(reg, kSymmetricCopy, 0);
    // The fallback 0 is "3 Waves", while a new hybrid model sets both of its own constraints to 1.
    m_nClfConstraint = ReadOr(reg, kClfConstraint, 0);
    m_nDlfConstraint = ReadOr(reg, kDlfConstraint, 0);
}

void CHSEAOptions::ReadDisplayValues()
{
    CHSEARegOptions reg;
    reg.Open();
    m_nDecimalPlaces = ReadOr(reg, kDecimalPlaces, 2);
    m_nTableCellWidth = ReadOr(reg, kTableCellWidth, 10);
    m_nIconWidth = ReadOr(reg, kIconWidth, 0);
    m_bPlotAllData = ReadOr(reg, kPlotAllData, 0);
    m_bShowDataInDB = ReadOr(reg, kShowDataInDB, 1);
    m_nWeightingFilter = ReadOr(reg, kWeightingFilter, 1);
}

void CHSEAOptions::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The averaging mode has to stay last, because archives before schema 5 end just ahead of
        // it.
        ar << static_cast<std::int32_t>(m_nSolver) << static_cast<std::int32_t>(m_nClfConstraint)
           << static_cast<std::int32_t>(m_nDlfConstraint) << static_cast<std::int32_t>(m_bKeepClfReciprocity)
           << static_cast<std::int32_t>(m_bSymmetricCopy) << static_cast<std::int32_t>(m_nAveragingMode);
        return;
    }
    UINT schema = ar.GetObjectSchema();
    if (schema == 0xFFFFFFFFu) // read in place: the current form
        schema = kSchemaWithAveragingMode;
    std::int32_t v = 0;
    ar >> v;
    m_nSolver = v;
    ar >> v;
    m_nClfConstraint = v;
    ar >> v;
    m_nDlfConstraint = v;
    ar >> v;
    m_bKeepClfReciprocity = v;
    ar >> v;
    m_bSymmetricCopy = v;
    // For an older archive the record keeps the mode it had, which is 2 for a new one.
    if (schema >= kSchemaWithAveragingMode) {
        ar >> v;
        m_nAveragingMode = v;
    }
}

void CHSEAOptions::Copy(const CHSEAOptions& other)
{
    m_nSolver = other.m_nSolver;
    m_nClfConstraint = other.m_nClfConstraint;
    m_nDlfConstraint = other.m_nDlfConstraint;
    m_bKeepClfReciprocity = other.m_bKeepClfReciprocity;
    m_bSymmetricCopy = other.m_bSymmetricCopy;
    m_nDecimalPlaces = other.m_nDecimalPlaces;
    m_nTableCellWidth = other.m_nTableCellWidth;
    m_nIconWidth = other.m_nIconWidth;
    for (int i = 0; i < 2; ++i) {
        m_strSwitch[i] = other.m_strSwitch[i];
        m_strSolver[i] = other.m_strSolver[i];
        m_strClfConstraint[i] = other.m_strClfConstraint[i];
        m_strDlfConstraint[i] = other.m_strDlfConstraint[i];
    }
    m_nAveragingMode = other.m_nAveragingMode;
    m_bPlotAllData = other.m_bPlotAllData;
}

int CHSEAOptions::WriteDisplayOptions()
{
    CHSEARegOptions reg;
    reg.Open();
    // The value names match those in ReadDisplayValues, so a new record reads back what is written
    // here.
    const std::pair<const char*, int> values[] = {
        {kDecimalPlaces, m_nDecimalPlaces}, {kTableCellWidth, m_nTableCellWidth},
        {kIconWidth, m_nIconWidth},         {kPlotAllData, m_bPlotAllData},
        {kShowDataInDB, m_bShowDataInDB},   {kWeightingFilter, m_nWeightingFilter},
    };
    for (const auto& [name, value] : values) {
        // Values written before the failing one stay in the store, as nothing is rolled back.
        if (!reg.SetDWord(name, value))
            return 0;
    }
    return 1;
}
