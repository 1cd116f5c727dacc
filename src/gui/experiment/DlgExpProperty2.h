#pragma once
// The experiment property list: where a new acquisition experiment is
// prepared for a DAQ project. It lists the project's target subsystem and
// every subsystem the channel database assigns channels to, with masses or
// volumes, sensor counts and ticks; the user ticks the subsystems to
// measure, edits the texts, adds or removes subsystems, copies groups and
// texts from the last experiment, and confirms: the checks run and the
// experiment document is made (one record per ticked subsystem, paired
// with the target). Modeless, one dialog per opening window.
//
// The subsystem-sensor table, the measurement pictures and the pictures
// check are reached through hooks; without them their buttons are
// disabled and the check is skipped. The experiment document is made
// through the document creator that the application installs.
#include "core/experiment/ExpPropertyList.h"
#include "platform/CoreStatus.h"
#include "platform/Types.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class CDaqProject;
class CDlgSelectSubsystem;
class CExpInfoList;
class CSensorGroup;
class CZuSubsystemTable;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CDlgExpProperty2 : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4027 };
    // To the parent on Cancel: wParam 2, lParam the owner key.
    static constexpr UINT kCancelledMessage = 0x0FBB;
    // From the subsystem-sensor table: wParam 1 confirmed, 2 cancelled.
    static constexpr UINT kSensorTableMessage = 0x0FF1;

    using CItem = CExpPropertyItem;
    using CDlgData = CExpPropertyData;
    using CTarget = CExpPropertyTarget;

    // The windows of other parts that the dialog opens.
    struct Hooks {
        // Opens the subsystem-sensor table with the dialog as its owner key
        // and parent, unless one is open for it; the table reports with
        // kSensorTableMessage.
        std::function<void(CDlgExpProperty2&)> openSensorTable;
        // While the table's confirmation is handled: the sensor group the
        // table makes for a subsystem.
        std::function<std::unique_ptr<CSensorGroup>(CDlgExpProperty2&, const QString&)> makeSensorGroup;
        // Takes down the table open for the dialog.
        std::function<void(CDlgExpProperty2&)> destroySensorTable;
        // Runs the measurement pictures of a subsystem modally.
        std::function<void(const QString& subsystem, QWidget* parent)> showPictures;
        // Runs the pictures check of the ticked subsystems modally.
        std::function<void(const CZuSubsystemTable& subsystems, QWidget* parent)> checkPictures;
        // Whether the new measurement's files can be stored where the
        // project keeps them; a refusal is shown before anything is asked
        // and the dialog stays.
        std::function<CoreStatus()> checkStorage;
    };
    // Installs the hooks; gives the ones before.
    static Hooks SetHooks(Hooks hooks);
    static const Hooks& GetHooks();

    // Makes the experiment document for the DAQ project from the records:
    // a new measurement document, set up by the DAQ project with the
    // records, then its channels set up. Gives 1 when all of it succeeded,
    // 0 when no document could be made (nothing shown), -1 when the set-up
    // failed (after the document's own message).
    using DocumentCreator = std::function<int(CDaqProject& project, const CExpInfoList& records)>;
    // Installs the creator; gives the one before. Without one no document
    // can be made.
    static DocumentCreator SetDocumentCreator(DocumentCreator creator);

    // A new modeless dialog registered under the key, with the given
    // parent; null when one is registered for the key. The window is made
    // by Create.
    static CDlgExpProperty2* CreateModeless(QObject* ownerKey, QWidget* parent);
    static CDlgExpProperty2* GetInstance(QObject* ownerKey);
    // Deletes the dialog registered under the key; FALSE when none is.
    static BOOL DestroyInstance(QObject* ownerKey);
    // The main window's command: a dialog for the DAQ project with the
    // main window as key and parent, made and shown; an open one is
    // brought forward instead (null then).
    static CDlgExpProperty2* Open(CDaqProject* project, QWidget* mainWindow);

    ~CDlgExpProperty2() override;

    CDlgData& GetData() { return m_data; }
    CTarget& GetTarget() { return m_target; }
    QObject* GetOwnerKey() const { return m_ownerKey; }

    // The window's initialisation: the connection step, the target
    // subsystem and the channel database's subsystems, the list.
    void Create();
    // Refills the list from the data.
    void FillList();

    // Buttons.
    void OnOK();
    void OnCancel();
    void OnUnitStatus();
    void OnTable();
    void OnPictures();
    void OnAdd();
    void OnRemove();
    void OnCopy();

    QTreeWidget* List() const { return m_list; }
    QLineEdit* DateEdit() const { return m_date; }
    QLineEdit* CommentEdit() const { return m_comment; }
    QLineEdit* TextEdit(int i) const { return i >= 1 && i <= 3 ? m_texts[i - 1] : nullptr; }
    QPushButton* UnitStatusButton() const { return m_unitStatus; }
    QPushButton* TableButton() const { return m_table; }
    QPushButton* PicturesButton() const { return m_pictures; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* RemoveButton() const { return m_remove; }
    QPushButton* CopyButton() const { return m_copy; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    // The subsystem picker of Add while it is open.
    CDlgSelectSubsystem* Picker() const;

    void reject() override;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    CDlgExpProperty2(QObject* ownerKey, QWidget* parent);
    void OnItemChanged(QTreeWidgetItem* row, int column);
    void OnSensorTable(WPARAM result);
    void OnPicker(WPARAM result);
    void ShowReports(const QStringList& reports);
    void ShowTexts();
    void DisableForFailedConnection();
    // Unregistered at once, deleted soon after.
    void DestroyWindow();

    QObject* m_ownerKey;
    CDlgData m_data;
    CTarget m_target;
    QPointer<CDlgSelectSubsystem> m_picker;
    bool m_filling = false;

    QTreeWidget* m_list;
    QLineEdit* m_date;
    QLineEdit* m_comment;
    QLineEdit* m_texts[3];
    QPushButton* m_unitStatus;
    QPushButton* m_table;
    QPushButton* m_pictures;
    QPushButton* m_add;
    QPushButton* m_remove;
    QPushButton* m_copy;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
