#pragma once
// Asks for a new name: one line, OK and Cancel.
#include <QDialog>
#include <QString>

class QLineEdit;

class CDlgRename : public QDialog {
    Q_OBJECT
public:
    explicit CDlgRename(const QString& name, QWidget* parent = nullptr);

    // The name in the line (trimmed).
    QString GetName() const;
    void SetName(const QString& name);
    QLineEdit* NameEdit() const { return m_edit; }

private:
    QLineEdit* m_edit;
};
