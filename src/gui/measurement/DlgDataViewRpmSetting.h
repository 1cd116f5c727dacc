#pragma once
// The RPM range of an average over experiments whose RPM rows differ:
// start, end and step of an RPM options record. OK reads the three fields
// as numbers and stores them (the mode stays); Cancel changes nothing.
#include "platform/Types.h"

#include <QDialog>

class CRPMOptions;
class QLineEdit;

class CDlgDataViewRpmSetting : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4215, IDC_START = 3125, IDC_END = 3090, IDC_STEP = 3117 };

    // Shows the record's start, end and step (the list step in list mode).
    explicit CDlgDataViewRpmSetting(CRPMOptions& options, QWidget* parent = nullptr);

    QLineEdit* StartEdit() const { return m_start; }
    QLineEdit* EndEdit() const { return m_end; }
    QLineEdit* StepEdit() const { return m_step; }

    // A field that does not hold a number is said and keeps the dialog open.
    void accept() override;

    // Runs the dialog (through the dialog runner) over the record, centred
    // on parent; false when it was cancelled.
    static bool Prompt(CRPMOptions& options, QWidget* parent);

private:
    CRPMOptions& m_options;
    QLineEdit* m_start;
    QLineEdit* m_end;
    QLineEdit* m_step;
};
