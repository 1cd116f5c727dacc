#pragma once
// The sensor assignment of the open project: a table of the subsystems of
// one vehicle side with their local points (sensor IDs), the choice of a
// subsystem's sensors from the sensor database, the whole assignment copied
// to and pasted from the clipboard, and the "LocalPoints.txt" file read and
// written. Both dialogs are modal; their changes take effect at once.
#include "platform/Types.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class CMSFlexGrid;
class CSXButton;
class CVARNOProject;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QListWidget;

namespace AssignSensorsIds {
constexpr UINT Done = 6168;
constexpr UINT Failed = 6169;
constexpr UINT NoText = 6018;
constexpr UINT NoClipboard = 6019;
constexpr UINT ClipboardFailed = 6070;
constexpr UINT FileFilter = 6085;
constexpr UINT CopyTip = 6237;
constexpr UINT PasteTip = 6241;
constexpr UINT OpenTip = 6270;
constexpr UINT SaveTip = 6271;
constexpr UINT RemoveAllQuestion = 7124; // "%s", "%s": the subsystem twice
constexpr UINT ChangeQuestion = 7125;    // "%s", "%s": the subsystem twice
// Captions and labels.
constexpr UINT Caption = 22640;
constexpr UINT LeftSide = 22641;
constexpr UINT RightSide = 22642;
constexpr UINT SelectText = 22643;
constexpr UINT SelectCaption = 22644;
constexpr UINT HideUsedText = 22645;
} // namespace AssignSensorsIds

class CDlgAssignSensors : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 4083,
        IDC_SIDE_0 = 3209,
        IDC_SIDE_1 = 3210,
        IDC_GRID = 3262,
        IDC_SELECT = 2001,
        ID_COPY = 57634,
        ID_PASTE = 57637,
        ID_OPEN = 57601,
        ID_SAVE = 57603,
    };
    static constexpr const char* kFileName = "LocalPoints.txt";

    // The assignment of the root; the subsystems are the root's with its
    // target, sorted. The grid is filled for side 0.
    explicit CDlgAssignSensors(CVARNOProject* root, QWidget* parent = nullptr);

    // Shows the subsystems of the side the radios give.
    void RefreshGrid();
    // Runs the sensor selection for the subsystem of the grid's current row.
    void SelectSensorsOfRow();
    // Asks for a local points file and reads it; TRUE when a file was read.
    BOOL ImportLocalPoints();
    void ExportLocalPoints();
    void CopyToClipboard();
    void PasteFromClipboard();

    // Selects a side as the radios do.
    void SetSide(int side);
    int GetSide() const { return m_nSide; }
    const QStringList& Subsystems() const { return m_subsystems; }
    CMSFlexGrid* Grid() const { return m_grid; }
    CSXButton* Button(UINT id) const;

private:
    void MarkModified();

    CVARNOProject* m_root;
    QStringList m_subsystems;
    int m_nSide = 0;
    QButtonGroup* m_sides;
    CMSFlexGrid* m_grid;
    std::vector<CSXButton*> m_buttons;
};

class CDlgSelectSensors : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4092, IDC_HIDE_USED = 3049, IDC_COUNT = 2071, IDC_LIST = 3159 };

    explicit CDlgSelectSensors(CVARNOProject* root, QWidget* parent = nullptr);

    // The subsystem whose sensors are chosen; fills the list.
    void SetSubsystem(const QString& name);
    const QString& GetSubsystem() const { return m_strSubsystem; }

    // Offers the sensors of the subsystem's kind, ticking its own.
    void FillList();
    void UpdateCount();
    // The ticked sensor IDs in list order.
    QStringList TickedSensors() const;

    QListWidget* List() const { return m_list; }
    QCheckBox* HideUsedBox() const { return m_hideUsed; }
    QLabel* CountText() const { return m_count; }

    // Applies the choice after the warnings; stays open when a warning is
    // cancelled or a plan has no room.
    void accept() override;

private:
    CVARNOProject* m_root;
    QString m_strSubsystem;
    bool m_bStructural = false;
    QCheckBox* m_hideUsed;
    QLabel* m_count;
    QListWidget* m_list;
};

// The assignment dialog of the root, modal. With importFirst a local
// points file is read first and the dialog shown only when one was read.
void RunAssignSensors(CVARNOProject* root, QWidget* parent, bool importFirst);
