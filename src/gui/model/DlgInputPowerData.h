#pragma once
// The input-power editor: a modeless dialog over the input-power sets
// (hybrid SEA data sets of kind ElementKind::InputPowerData) of the model
// project. It makes, renames and deletes sets, adds and removes subsystems
// of the chosen set, opens a power function in its view and, in solve mode,
// runs the hybrid SEA solve with the chosen set into a result element.
//
// Cancel puts the project back as the dialog found it when it opened: the
// sets it made go, the sets it changed or deleted come back as they were,
// and the document is unmarked again when only the dialog had marked it.
//
// Tree changes are announced to the parent window (the project window):
// Msg::AddElement adds an element to a tab's tree, Msg::RemoveElement takes
// one out before it is deleted. Closing sends Msg::InputPowerEditor with
// Msg::InputPowerEditorDestroy, on which the project window destroys the
// dialog.
#include "gui/project/DockTreeWnd.h"
#include "platform/Types.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CHookInstallations;

class CHSEAGeneralData;
class CHSEAModelData;
class CMElement;
class CModelProject;
class CZuPowerFunc;
class QComboBox;
class QListWidget;
class QPushButton;

namespace InputPowerIds {
constexpr UINT SolveFailed = 6076;
constexpr UINT NoHybridModel = 6088;
constexpr UINT NoInputPowerSet = 6097;
constexpr UINT DuplicateSetName = 20973; // the name of another input-power set
} // namespace InputPowerIds

class CDlgInputPowerData : public QDialog, public IInputPowerEditor {
    Q_OBJECT
public:
    enum {
        IDD = 4033,
        IDC_SETS = 3063,
        IDC_SUBSYSTEMS = 3161,
        IDC_NEW_SET = 1001,
        IDC_RENAME_SET = 3024,
        IDC_DELETE_SET = 1103,
        IDC_ADD_SUBSYSTEM = 1000,
        IDC_REMOVE_SUBSYSTEM = 1101,
        IDC_SHOW_FUNCTION = 3027,
    };

    // The analysis engine's part of the solve, installed by it. Without
    // both functions every solve fails (message 6076).
    struct Solver {
        // The hybrid result data named so below the element (a descendant),
        // made with the model and added as a child of the element when
        // there is none; null when it cannot be made.
        std::function<CMElement*(CMElement* element, CHSEAModelData* model, const QString& name)> findOrMakeResult;
        // Loads the set's input powers (power kind 0) into the result and
        // solves it with the model; FALSE when either step fails.
        std::function<BOOL(CMElement* result, CHSEAModelData* model, CHSEAGeneralData* set)> solve;
    };
    // The project window makes the editor through this factory; with
    // installed, the factory before comes back when that goes.
    static void InstallEditorFactory(CHookInstallations* installed = nullptr);
    static Solver SetSolver(Solver solver);
    static const Solver& GetSolver();
    // The analysis engine's solve: the hybrid result data (a descendant of
    // that name, else a new one over the model's bands) takes the set's
    // input powers and is solved band by band.
    static Solver AnalysisSolver();

    // The messages go to messageTarget, or to the parent when it is null.
    explicit CDlgInputPowerData(CMElement* modelProject, QWidget* parent = nullptr, QObject* messageTarget = nullptr);
    ~CDlgInputPowerData() override;

    // IInputPowerEditor.
    QDialog* Dialog() override { return this; }
    void SetSolveElement(CMElement* element) override { m_solveElement = element; }
    // 1 solve mode (Cancel shown, OK reads "Solve"), 0 close mode (Cancel
    // hidden, OK reads "Close"); other values change nothing.
    void SetMode(int mode) override;
    int GetMode() const { return m_mode; }
    CMElement* GetSolveElement() const override { return m_solveElement; }
    CMElement* GetModelProject() const { return m_modelProject; }

    // Lists.
    // The names of every input-power set (kind 60 below the model project)
    // in the order found; no set is chosen afterwards.
    void FillSetList();
    // The subsystem of every input-power function of the chosen set.
    void FillSubsystemList();
    // The chosen set: the one at the set list's chosen line (the first set
    // of that name when the tree changed since the list was filled).
    CHSEAGeneralData* GetSelectedSet() const;
    // Chooses a set by name as the user does (its subsystems listed, the
    // set buttons enabled); false when the list has no such name.
    bool SelectSet(const QString& name);
    // Chooses a line of the subsystem list; false when there is none.
    bool SelectSubsystemLine(const QString& subsystem);

    // The buttons' operations.
    // A new set with the model's bands, announced and chosen. Its name
    // carries its serial number, or the next number no other set's name
    // has.
    CHSEAGeneralData* NewSet();
    // Renames the chosen set; FALSE without one or for an empty name, and
    // with message DuplicateSetName for the name of another set.
    BOOL RenameSet(const QString& name);
    // Announces the chosen set's removal and deletes it.
    BOOL DeleteSet();
    // The input power (power kind 0, every band 1.0) of a model subsystem
    // (name without wave suffix) in the chosen set; asks before replacing
    // an existing one. Null without a chosen set.
    CZuPowerFunc* AddSubsystem(const QString& subsystem);
    // Removes the input power of the subsystem (the name as listed) from
    // the chosen set; FALSE when the set has none.
    BOOL RemoveSubsystem(const QString& subsystem);
    // The power function of the chosen subsystem line, or null.
    CZuPowerFunc* GetSelectedFunction() const;
    // The names the subsystem picker offers: every model subsystem.
    QStringList ModelSubsystemNames() const;

    // The solve of solve mode: 1 when the result was made.
    int Solve();

    // Button handlers (they run the rename dialog and the picker).
    void OnNewSet();
    void OnRenameSet();
    void OnDeleteSet();
    void OnAddSubsystem();
    void OnRemoveSubsystem();
    void OnShowFunction();
    void OnOK();
    // With Cancel shown (not in close mode, whose Close keeps every change)
    // the project goes back to what it was when the dialog opened.
    void OnCancel();

    // Controls.
    QComboBox* SetCombo() const { return m_sets; }
    QListWidget* SubsystemList() const { return m_subsystems; }
    QPushButton* Button(int id) const;
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

private:
    CModelProject* ModelProject() const;
    // Every input-power set (kind 60 below the model project), in the order
    // the set list shows them.
    CMElementList InputPowerSets() const;
    // Another set than `except` carries this name.
    bool IsSetName(const QString& name, const CMElement* except) const;
    LRESULT Send(UINT message, WPARAM wParam, CMElement* element) const;
    void EnableSetButtons(bool enable);
    void Close();
    // Takes out every set that is not as it was at the opening and puts
    // back, at its place, a copy of each set that is not there as it was.
    void RestoreSetsAsOpened();

    // A set as it was when the dialog opened: where it was and its stored
    // bytes, from which Cancel reads it back.
    struct OpenedSet {
        const CMElement* original; // compared, never read: it may be gone
        const CMElement* owner;    // read only while the model project holds it
        int index;
        QByteArray bytes;
    };
    // Counts the document's marks an operation of the dialog made.
    class OwnMarks {
    public:
        explicit OwnMarks(std::uint64_t& count);
        ~OwnMarks();
        OwnMarks(const OwnMarks&) = delete;
        OwnMarks& operator=(const OwnMarks&) = delete;

    private:
        std::uint64_t& m_count;
        std::uint64_t m_before;
    };
    std::vector<OpenedSet> m_opened;
    bool m_wasModified = false;
    std::uint64_t m_marksAtOpening = 0;
    std::uint64_t m_ownMarks = 0;

    CMElement* m_modelProject;
    CMElement* m_solveElement = nullptr;
    int m_mode = -1;
    QObject* m_target;
    QComboBox* m_sets;
    QListWidget* m_subsystems;
    QPushButton* m_newSet;
    QPushButton* m_renameSet;
    QPushButton* m_deleteSet;
    QPushButton* m_addSubsystem;
    QPushButton* m_removeSubsystem;
    QPushButton* m_showFunction;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
