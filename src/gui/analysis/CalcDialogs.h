#pragma once
// The modeless dialogs that feed the calculations of an analysis project,
// each open at most once: the subsystem chooser (which subsystems an
// identification, energy response or single-input calculation covers), the
// source / target definition of the root project, and the chooser of the
// result data set an SPL or vibration level is compared with. Each hands
// its outcome to its parent window by a message (the definition writes the
// root project itself). A dialog watching the project window closes without
// a word when an element it holds leaves the project or the project closes.
#include "core/elements/ZuStringList.h"
#include "platform/Types.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <vector>

class CAnalysisProject;
class CDlgSelectSubsystem;
class CDockTreeWnd;
class CMElement;
class CVARNOProject;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// What the three dialogs share: watching the project window.
class CCalcDialog : public QDialog {
    Q_OBJECT
public:
    // Closes the dialog without its outcome when an element it holds (or
    // one that holds it) leaves the project, or when the project closes.
    void WatchProjectWindow(CDockTreeWnd* window);

protected:
    explicit CCalcDialog(QWidget* parent) : QDialog(parent) {}
    // The elements the dialog holds.
    virtual std::vector<const CMElement*> HeldElements() const = 0;
    // Ends the dialog without its outcome.
    virtual void Drop() = 0;

    // An element leaves the project: the dialog goes when it holds it.
    virtual void OnElementLeaving(CMElement* element);
    // Whether the element is held or inside the one that leaves.
    static bool IsInside(const CMElement* held, const CMElement* leaving);

    QPointer<CDockTreeWnd> m_projectWindow;
};

class CDlgSelectCalcSubsystem : public CCalcDialog {
    Q_OBJECT
public:
    enum { IDD = 4064, IDC_LIST = 3159, IDC_ALL = 3045 };
    struct tagSELSUBSYSTEM {
        QString name;
        int checked = 0;
    };

    // The dialog, made but not shown; null when one is open already.
    static CDlgSelectCalcSubsystem* Open(QWidget* parent);
    static CDlgSelectCalcSubsystem* Get();
    // Destroys the open dialog (none: nothing).
    static void Close();

    // A row, added before the dialog is shown.
    void AddSubsystem(const QString& name, BOOL checked);
    // The message sent to the parent on OK, with the analysis project.
    void SetMessage(UINT message) { m_nMessage = message; }
    void SetProject(CAnalysisProject* project) { m_pProject = project; }
    CAnalysisProject* GetProject() const { return m_pProject; }
    // Fills the list from the rows, highlights the checked ones and shows.
    void Show();

    QListWidget* List() const { return m_list; }
    QCheckBox* SelectAllCheck() const { return m_all; }
    QPushButton* OkButton() const { return m_ok; }

    // OK: the parent receives the message with the table of the checked
    // names (wParam, valid during the call) and the project (lParam).
    void accept() override;
    void reject() override;

protected:
    std::vector<const CMElement*> HeldElements() const override;
    void Drop() override { Close(); }

private:
    explicit CDlgSelectCalcSubsystem(QWidget* parent);
    ~CDlgSelectCalcSubsystem() override;
    void OnSelectAll();
    void Highlight() const;

    QListWidget* m_list;
    QCheckBox* m_all;
    QPushButton* m_ok;
    BOOL m_bSelectAll = TRUE;
    std::vector<tagSELSUBSYSTEM> m_rows;
    UINT m_nMessage = 0;
    CAnalysisProject* m_pProject = nullptr;
    bool m_filling = false;
};

class CDlgSrcTrgDefinition : public CCalcDialog {
    Q_OBJECT
public:
    enum { IDD = 4080, IDC_SOURCES = 3244, IDC_TARGET = 3263, IDC_ADD = 3001, IDC_DELETE = 3230 };

    // Made for the root project and shown; null when one is open already.
    static CDlgSrcTrgDefinition* Open(CVARNOProject* root, QWidget* parent);
    static CDlgSrcTrgDefinition* Get();
    static void Close();

    QListWidget* SourceList() const { return m_sources; }
    QComboBox* TargetCombo() const { return m_target; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* DeleteButton() const { return m_delete; }
    // The open subsystem picker, or null.
    CDlgSelectSubsystem* GetPicker() const { return m_picker; }

    // Button 3001: opens the picker of further sources.
    void OnAddSources();
    // Button 3230: deletes the selected sources after one question.
    void OnDeleteSources();
    // A target chosen in the combo box.
    void OnTargetChosen();

    // OK: checks the choice and writes the root project's target and sources.
    void accept() override;
    void reject() override;

protected:
    bool event(QEvent* e) override;
    std::vector<const CMElement*> HeldElements() const override { return {}; }
    void Drop() override { Close(); }

private:
    CDlgSrcTrgDefinition(CVARNOProject* root, QWidget* parent);
    ~CDlgSrcTrgDefinition() override;
    QStringList ListedSources() const;
    // Refills the target choice with the model subsystems that are not sources.
    void RefillTargets();
    // The model subsystems that are neither listed nor the target shown.
    CZuSubsystemTable Candidates() const;
    void RefreshPicker();
    void OnPicked(WPARAM wParam);

    CVARNOProject* m_pRoot;
    QListWidget* m_sources;
    QComboBox* m_target;
    QPushButton* m_add;
    QPushButton* m_delete;
    QString m_strTarget;
    CZuSubsystemTable m_sourceTable;
    CDlgSelectSubsystem* m_picker = nullptr;
};

class CDlgSelectResult : public CCalcDialog {
    Q_OBJECT
public:
    enum { IDD = 4065, IDC_PROJECT = 2071, IDC_RESULT = 2072, kTimerId = 1, kTickMs = 500 };

    // Closes an open chooser, then makes and shows one for the project and
    // the SPL or vibration-level function.
    static CDlgSelectResult* Open(CAnalysisProject* project, CMElement* function, QWidget* parent);
    static CDlgSelectResult* Get();
    static void Close();

    CAnalysisProject* GetProject() const { return m_pProject; }
    CMElement* GetFunction() const { return m_pFunction; }
    // The result data set chosen by the last tick, or null.
    CMElement* GetResultData() const { return m_pResultData; }

    // One tick of the timer: reads the project window's selection again.
    void OnTimer();
    QTimer* Timer() { return &m_timer; }
    QLabel* ProjectText() const { return m_projectText; }
    QLabel* ResultText() const { return m_resultText; }
    QPushButton* OkButton() const { return m_ok; }

    // OK: message 0xFE1 to the parent, then the dialog goes.
    void accept() override;
    void reject() override;

protected:
    std::vector<const CMElement*> HeldElements() const override;
    void Drop() override { Close(); }
    void OnElementLeaving(CMElement* element) override;

private:
    CDlgSelectResult(CAnalysisProject* project, CMElement* function, QWidget* parent);
    ~CDlgSelectResult() override;

    CAnalysisProject* m_pProject;
    CMElement* m_pFunction;
    CMElement* m_pResultData = nullptr;
    QTimer m_timer;
    QLabel* m_projectText;
    QLabel* m_resultText;
    QPushButton* m_ok;
};

namespace CalcDialogIds {
constexpr UINT PickerCaption = 6274;
constexpr UINT SourceListed = 7109; // "%s"
constexpr UINT DeleteSources = 6040;
constexpr UINT NoTarget = 6207;
constexpr UINT NoSources = 6206;
constexpr UINT TargetIsSource = 6013;
} // namespace CalcDialogIds
