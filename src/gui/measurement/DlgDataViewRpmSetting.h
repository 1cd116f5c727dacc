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

    // In range mode the fields take whole RPMs within the ranges of the
    // engine rotation set-up (start 1 to 10000, end 100 to 1000000, step 1
    // to 10000), for a range the acquisition settings keep.
    void SetWholeRpms(bool whole) { m_wholeRpms = whole; }

    // A field that does not hold a number is said and keeps the dialog open.
    void accept() override;

    // Runs the dialog (through the dialog runner) over the record, centred
    // on parent; false when it was cancelled. With wholeRpms the fields
    // take whole RPMs (SetWholeRpms).
    static bool Prompt(CRPMOptions& options, QWidget* parent, bool wholeRpms = false);

private:
    bool ReadWholeRpms(float& start, float& end, float& step) const;

    CRPMOptions& m_options;
    bool m_wholeRpms = false;
    QLineEdit* m_start;
    QLineEdit* m_end;
    QLineEdit* m_step;
};
