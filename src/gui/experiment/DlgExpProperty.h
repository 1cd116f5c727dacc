#pragma once
// The properties of one or more experiments of a DAQ project: the measured
// subsystem pairs with their masses or volumes, sensor groups and sensor
// counts, which bundle position sits on each channel (eight channels a
// page), the date, a comment and three further texts. In edit mode OK
// writes the texts into the experiments' records and tells the parent
// (0x2405) when any changed; in view mode everything is read-only.
// Modeless, one dialog per opening window; modal through CModal.
#include "core/elements/MElement.h"
#include "core/experiment/ExpPropertyRules.h"
#include "core/measurement/ExpInfo.h"
#include "platform/Types.h"

#include <QDialog>
#include <QObject>

#include <memory>

class CDaqProject;
class CFlexGridEx;
class CMSFlexGrid;
class CVARNOProject;
class QComboBox;
class QLineEdit;
class QPushButton;

class CDlgExpProperty : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4026 };
    enum { kModeEditTexts = 2, kModeViewOnly = 3 };
    static constexpr int kChannelsPerPage = 8;

    // Runs a dialog modally; while it lives it is registered under the
    // null key.
    class CModal {
    public:
        explicit CModal(QWidget* parent);
        ~CModal();
        CModal(const CModal&) = delete;
        CModal& operator=(const CModal&) = delete;
        CDlgExpProperty& Dialog() { return *m_dialog; }
        int DoModal();

    private:
        CDlgExpProperty* m_dialog;
    };

    // A new modeless dialog registered under the key; null when one is
    // registered for it. The window is made by Create.
    static CDlgExpProperty* CreateModeless(QObject* ownerKey, QWidget* parent);
    static CDlgExpProperty* GetInstance(QObject* ownerKey);
    // Deletes the dialog registered under the key; FALSE when none is.
    static BOOL DestroyInstance(QObject* ownerKey);

    ~CDlgExpProperty() override;

    // Set by the opener before Create.
    int m_nMode = kModeEditTexts;
    void SetRootProject(CVARNOProject* root) { m_pRootProject = root; }
    void SetDaqProject(CDaqProject* project) { m_pDaqProject = project; }
    // The dialog keeps its own copy of the list.
    void SetExperiments(const CMElementList& experiments);

    // Fills the dialog from the experiments (the window's initialisation).
    void Create();

    BOOL IsModal() const { return m_bModal; }
    const CExpInfoList& GetInfoList() const { return m_infos; }
    CFlexGridEx* SubsystemGrid() const { return m_subsystemGrid; }
    CMSFlexGrid* ChannelGrid() const { return m_channelGrid; }
    QComboBox* PageBox() const { return m_pages; }
    QLineEdit* DateEdit() const { return m_date; }
    QLineEdit* CommentEdit() const { return m_comment; }
    QLineEdit* TextEdit(int i) const { return i >= 1 && i <= 3 ? m_texts[i - 1] : nullptr; }
    QPushButton* TakeOverButton() const { return m_takeOver; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    // The buttons and the page box.
    void OnOK();
    void OnCancel();
    void OnTakeOver();
    void OnPageChanged(int index);

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CDlgExpProperty(int modal, QWidget* parent);
    void FillSubsystemGrid();
    void FillChannelGrid(int first, int last);
    void ShowTexts();
    ExpTexts EditedTexts() const;
    // A modeless dialog goes: unregistered at once, deleted soon after.
    void DestroyWindow();

    int m_bModal;
    CVARNOProject* m_pRootProject = nullptr;
    CDaqProject* m_pDaqProject = nullptr;
    CMElementList m_experiments;
    CExpInfoList m_infos;
    CFlexGridEx* m_subsystemGrid;
    CMSFlexGrid* m_channelGrid;
    QComboBox* m_pages;
    QLineEdit* m_date;
    QLineEdit* m_comment;
    QLineEdit* m_texts[3];
    QPushButton* m_takeOver;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
