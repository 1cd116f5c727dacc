#pragma once
// Picks one subsystem from a list of names: single choice, OK and Cancel.
// OK is enabled while a name is chosen.
#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;
class QPushButton;

class CDlgSelectSubsystem : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSelectSubsystem(QWidget* parent = nullptr);

    // The names offered, in the order given; the choice is cleared.
    void SetSubsystems(const QStringList& names);
    QStringList GetSubsystems() const;
    // Chooses a name of the list; false when it is not offered.
    bool SelectSubsystem(const QString& name);
    // The chosen name, empty without a choice.
    QString GetSelectedName() const;

    QListWidget* List() const { return m_list; }
    QPushButton* OkButton() const { return m_ok; }

private:
    void UpdateOk();

    QListWidget* m_list;
    QPushButton* m_ok = nullptr;
};
