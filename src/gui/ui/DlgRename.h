#pragma once
// Asks for a new name: one line, OK and Cancel.
#include "platform/CoreStatus.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;

class CDlgRename : public QDialog {
    Q_OBJECT
public:
    explicit CDlgRename(const QString& name, QWidget* parent = nullptr);

    // The name in the line (trimmed).
    QString GetName() const;
    void SetName(const QString& name);
    QLineEdit* NameEdit() const { return m_edit; }

    // A check of the name on OK: a name it refuses is told (its status
    // shown) and the dialog stays open with the name. Without one every
    // name is taken.
    using NameCheck = std::function<CoreStatus(const QString& name)>;
    void SetNameCheck(NameCheck check) { m_check = std::move(check); }
    void accept() override;

private:
    QLineEdit* m_edit;
    NameCheck m_check;
};
