#pragma once
// The power balance of one subsystem in every band: the net power exchanged
// with every other subsystem and with the input, the share of each flow,
// and the flows sorted for display. Slot j < n is subsystem j of the
// subsystem table; slot n is the input power.
#include "core/elements/ZuFunc.h"

#include <QString>
#include <vector>

class CArchive;
class IModelSubsystemHighlighter;

class CHSEAPowerContribution : public CZuFuncElement {
    DECLARE_SERIAL(CHSEAPowerContribution)
public:
    enum Array { kPower = 0, kLeak = 1, kRate = 2 };
    static constexpr int kKind = ElementKind::PowerContribution;
    static constexpr int kColorSteps = 16;

    CHSEAPowerContribution();
    // Named by string 7036 with the subsystem name; n is the table's
    // subsystem count (0 without a table); power, leak and rate start at 0.
    CHSEAPowerContribution(const QString& subsystemName, const CZuSubsystemTable* table, int bandCount,
                           CMElement* parent);
    CHSEAPowerContribution(const CHSEAPowerContribution&) = delete;
    CHSEAPowerContribution& operator=(const CHSEAPowerContribution&) = delete;

    // The names of the contributor slots (not owned, not stored).
    void SetSubsystemTable(const CZuSubsystemTable* table) { m_pTable = table; }
    const CZuSubsystemTable* GetSubsystemTable() const { return m_pTable; }
    int GetSubsystemCount() const { return m_n; }
    int GetBandCount() const { return m_nBands; }

    // A value of the power, leak or rate array; the reference form throws
    // std::out_of_range out of range, GetValue gives 0.0.
    double& GetValuePtr(int band, int slot, int array);
    double GetValue(int band, int slot, int array) const;

    // Rebuilds sums, counts, rates (of the band, or of every band for -1)
    // and the sorted orders (of every band).
    void Recompute(int band = -1);

    double GetInflowSum(int band) const;
    double GetOutflowSum(int band) const;
    int GetInflowCount(int band) const;
    int GetOutflowCount(int band) const;
    // The slot at that position of the sorted order; -1 out of range.
    int GetInflowSubsystem(int band, int position) const;
    int GetOutflowSubsystem(int band, int position) const;
    // The table's name for slot < n, the input's label for slot n, else empty.
    QString GetRowSubsystemName(int slot) const;

    // The colour-scale step of the contributor at a position of an order
    // (r x 15 / r0 of the rate magnitudes r and r0 of the first position;
    // 0 when r0 is 0); -1 when the position holds no contributor.
    int GetColorStep(int band, int position, bool inflow) const;
    // The window colour (0x00BBGGRR) of a colour-scale step.
    static COLORREF StepColor(int step);

    // Colours the 3-D model for a cell of the table (see the source).
    void ColorModelSubsystems(int row, int col, int band, IModelSubsystemHighlighter* model) const;

    // Table interface (the curve is a band).
    COLORREF GetTableCellColor(int row, int col, int band) const override;
    void GetSelection(int row, int col, int band, CZuSubsystemTable& table) const override;
    // With a selection the selected cells of the band's table; without one
    // every band's sources with their power, leak and rate.
    void CopyToClipboard(QTextStream& out, BOOL header, int curve, const QRect* selection) const override;
    QString GetTableCellData(int row, int col, int band, int format) const override;
    int GetTableRowCount(int band) const override;
    int GetTableColCount(int row) const override;
    int GetTableFreqCount() const override;
    QString GetFreqIndicator(int band) const override;

    // The function part, n (32-bit), then the powers and the leaks band by
    // band (n + 1 doubles each); loading recomputes the rest.
    void Serialize(CArchive& ar) override;

    static constexpr int kSchema = 2;

private:
    void Allocate(int bands, int n);
    bool InRange(int band, int slot) const
    {
        return band >= 0 && band < m_nBands && slot >= 0 && slot <= m_n;
    }
    size_t At(int band, int slot) const
    {
        return static_cast<size_t>(band) * static_cast<size_t>(m_n + 1) + static_cast<size_t>(slot);
    }
    int OrderSlot(int band, int position, bool inflow) const;

    const CZuSubsystemTable* m_pTable = nullptr;
    int m_n = 0;
    int m_nBands = 0;
    std::vector<double> m_power;
    std::vector<double> m_leak;
    std::vector<double> m_rate;
    std::vector<double> m_inflowSum;
    std::vector<double> m_outflowSum;
    std::vector<int> m_inflowOrder;
    std::vector<int> m_outflowOrder;
    std::vector<int> m_inflowCount;
    std::vector<int> m_outflowCount;
};
