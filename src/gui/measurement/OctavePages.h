#pragma once
// Two pages of the recalculation sheets: the band subdivision, which splits
// chosen third-octave bands of a source band set into twelfth-octave bands
// or 50 Hz narrow bands and builds the edited band set on OK; and the local
// points of the target subsystem that a DAQ recalculation uses.
#include "core/results/CalcOptions.h"
#include "gui/ui/PropertySheet.h"

class CDaqProject;
class COctaveManager;
class COctaveManagerEx;
class QCheckBox;
class QLabel;
class QListWidget;
class QRadioButton;
class QTreeWidget;

class CPPageOctave : public CPropertyPage {
    Q_OBJECT
public:
    enum {
        IDD = 4051,
        IDC_PREVIEW = 3163,
        IDC_BANDS = 3164,
        IDC_ALL = 3046,
        IDC_NONE = 3206,
        IDC_TWELFTH = 3207,
        IDC_NARROW = 3208,
        IDC_LABEL1 = 2071,
        IDC_LABEL2 = 2072
    };
    // The subdivision choices.
    enum : int { kNoChoice = -1, kNoSubdivision = 0, kTwelfthOctave = 1, kNarrowBands = 2 };
    // Rows of the subdivision tables: the 21 third-octave bands from 100 Hz
    // to 10 kHz.
    static constexpr int kRows = 21;

    explicit CPPageOctave(QWidget* parent = nullptr);

    void SetReadOnly(BOOL readOnly) { m_bReadOnly = readOnly; }
    void SetOctaveManagers(const COctaveManager* source, COctaveManagerEx* edited)
    {
        m_pSource = source;
        m_pEdited = edited;
    }
    int GetChoice() const { return m_nChoice; }

    // Twelfth-octave sub-band k (0..3) of row i: centre, lower, upper.
    static bool TwelfthBand(int row, int k, double& centre, double& lower, double& upper);
    // The first and last 50 Hz line of row i; -1 for both when there is none.
    static bool NarrowLines(int row, int& first, int& last);
    // Whether source band i can be subdivided by the choice with line spacing df.
    static bool CanSubdivide(int choice, int band, double df);

    QListWidget* Preview() const { return m_preview; }
    QListWidget* BandList() const { return m_bands; }
    QCheckBox* AllBandsButton() const { return m_all; }
    QRadioButton* ChoiceRadio(int choice) const;

    // A choice clicked (as the radios do).
    void OnChoice(int choice);
    // The all-bands button clicked.
    void OnAllBands();

protected:
    void OnInitDialog() override;
    bool OnApply() override;

private:
    void UpdateEnables();
    void RefreshPreview();
    void BuildBandSet();
    double LineSpacing() const;
    bool IsChecked(int band) const;

    QListWidget* m_preview;
    QListWidget* m_bands;
    QCheckBox* m_all;
    int m_nChoice = kNoChoice;
    // A choice was clicked since the page opened.
    bool m_bChosen = false;
    const COctaveManager* m_pSource = nullptr;
    COctaveManagerEx* m_pEdited = nullptr;
    BOOL m_bReadOnly = TRUE;

    QRadioButton* m_choices[3] = {};
    QLabel* m_label1;
    QLabel* m_label2;
    bool m_refreshing = false;
};

// The local points of the target subsystem used by a DAQ recalculation; the
// selection is the page's result, read by the sheet's owner after OK.
class CPPageTargetLP : public CPropertyPage {
    Q_OBJECT
public:
    enum { IDD = 4049, IDC_TREE = 3264 };

    explicit CPPageTargetLP(QWidget* parent = nullptr);

    void SetDaqProject(CDaqProject* project) { m_pProject = project; }
    const CSubsystemLPInfo& GetSelection() const { return m_selection; }
    QTreeWidget* Tree() const { return m_tree; }

protected:
    void OnInitDialog() override;
    bool OnApply() override;

private:
    QTreeWidget* m_tree;
    CSubsystemLPInfo m_selection{0};
    CDaqProject* m_pProject = nullptr;
};

namespace OctavePageIds {
constexpr UINT BandsNotSubdivided = 6081;
} // namespace OctavePageIds
