#pragma once
// The waterfall's two small modeless dialogs: the axis ranges of the chart
// and the RPM range the octave-band sets are averaged over. Each exists at
// most once; OK (or Enter) applies and leaves it open, Escape is ignored
// and only the cancel button (or its window's destruction) closes it.
#include "platform/Types.h"

#include <QDialog>

namespace WaterfallDialogIds {
constexpr UINT AxisRangeTitle = 7392;
constexpr UINT FrequencyMax = 7393;
constexpr UINT FrequencyMin = 7394;
constexpr UINT Auto = 7395;
constexpr UINT RpmMax = 7396;
constexpr UINT RpmMin = 7397;
constexpr UINT RpmRangeTitle = 7398;
constexpr UINT RpmStep = 7399;
// "The RPM minimum was above the maximum: the two were exchanged, and the
// range is %d to %d RPM."
constexpr UINT RpmRangeExchanged = 7652;
// A step below 1 over a range of RPMs.
constexpr UINT RpmStepBelowOne = 7700;
// A typed axis minimum not below its maximum (%s: the maximum).
constexpr UINT MinimumNotBelowMaximum = 7803;
} // namespace WaterfallDialogIds

class QCheckBox;
class QLineEdit;
class CTlxWaterFallDoc;

class CDlgAxisMinMax : public QDialog {
    Q_OBJECT
public:
    CDlgAxisMinMax(CTlxWaterFallDoc* doc, QWidget* parent = nullptr);
    ~CDlgAxisMinMax() override;

    // Checks and stores the typed ranges; the range-error message and
    // false when one lies outside the data or does not increase.
    bool Apply();
    // The cancel button and the window's close: closes the dialog.
    void reject() override;

    QLineEdit* FreqMaxEdit() const { return m_freqMax; }
    QLineEdit* FreqMinEdit() const { return m_freqMin; }
    QCheckBox* FreqAutoCheck() const { return m_freqAuto; }
    QLineEdit* RpmMaxEdit() const { return m_rpmMax; }
    QLineEdit* RpmMinEdit() const { return m_rpmMin; }
    QCheckBox* RpmAutoCheck() const { return m_rpmAuto; }

signals:
    // The ranges were stored; the views redraw the given set.
    void Applied(int dataIndex);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnAutoClicked(bool frequency);

    QLineEdit* m_freqMax;
    QLineEdit* m_freqMin;
    QCheckBox* m_freqAuto;
    QLineEdit* m_rpmMax;
    QLineEdit* m_rpmMin;
    QCheckBox* m_rpmAuto;
    CTlxWaterFallDoc* m_pDoc;
};

class CDlgRpmSetting : public QDialog {
    Q_OBJECT
public:
    CDlgRpmSetting(CTlxWaterFallDoc* doc, QWidget* parent = nullptr);
    ~CDlgRpmSetting() override;

    // Stores the typed range (either order) and step and reloads the sets;
    // the range-error message and false for a step of 0 or less over a range.
    // Applied follows every reload, with -1 when no set was made (then the
    // no-data message). A minimum typed above the maximum is stored
    // exchanged: the fields show the range stored, and a message says so.
    bool Apply();
    // The cancel button and the window's close: closes the dialog.
    void reject() override;

    QLineEdit* RpmMinEdit() const { return m_rpmMin; }
    QLineEdit* RpmMaxEdit() const { return m_rpmMax; }
    QLineEdit* RpmStepEdit() const { return m_rpmStep; }

signals:
    // The sets were reloaded; the views show the set of that index (-1: none).
    void Applied(int dataIndex);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* m_rpmMin;
    QLineEdit* m_rpmMax;
    QLineEdit* m_rpmStep;
    CTlxWaterFallDoc* m_pDoc;
};

// The open dialog, or a new one for the document shown modeless.
CDlgAxisMinMax* OpenAxisMinMaxDialog(CTlxWaterFallDoc* doc, QWidget* parent);
CDlgRpmSetting* OpenRpmSettingDialog(CTlxWaterFallDoc* doc, QWidget* parent);
// The open dialog (null while closed).
CDlgAxisMinMax* AxisMinMaxDialog();
CDlgRpmSetting* RpmSettingDialog();
// Closes and deletes the dialog when open (the waterfall calls both when
// its document goes).
void CloseAxisMinMaxDialog();
void CloseRpmSettingDialog();
