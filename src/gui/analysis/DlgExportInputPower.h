#pragma once
// The input-power export dialogs: the input powers, the input energies or
// the velocities and sound pressures of an analysis project, at one RPM
// (or every RPM point) of an RPM analysis or at one order of an
// order-tracking analysis, written as text or as a workbook.
#include "platform/Types.h"

#include <QDialog>

class CAnalysisProject;
class CoreStatus;
class CSXButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// What both dialogs share: path, project name, value box, content choice.
class CDlgExportInputPowerBase : public QDialog {
    Q_OBJECT
public:
    enum { IDC_BROWSE = 3016, IDC_PATH = 3137, IDC_NAME = 2071, IDC_VALUE = 3063 };

    QLineEdit* PathEdit() const { return m_path; }
    QComboBox* ValueBox() const { return m_value; }
    QRadioButton* ContentRadio(int choice) const { return m_content[choice]; }
    CSXButton* BrowseButton() const { return m_browse; }
    QPushButton* OkButton() const { return m_ok; }
    // 0 input power, 1 input energy, 2 velocities and sound pressures; -1 none.
    int Content() const;
    void SetContent(int choice);

    // The save prompt; the chosen path goes into the path edit.
    void OnBrowse();
    // Says what is missing (the value, the file) and asks before an
    // existing file is replaced, unless the save prompt asked already.
    void accept() override;

protected:
    CDlgExportInputPowerBase(CAnalysisProject* project, QWidget* parent);
    // Builds the common controls with the extra ones between.
    void Build(const QString& valueLabel, QWidget* extra);
    void InitContent();
    virtual QString DefaultName() const = 0;
    // The message of an OK without a value ("Enter the RPM to export.").
    virtual UINT MissingValueMessage() const = 0;
    // Exports to the path; false on failure, with the message of a failed
    // conversion in the status.
    virtual bool ExportTo(const QString& path, CoreStatus& status) = 0;
    // The value of the value box: an entry the dialog listed carries its
    // value; a typed text is read as a number field reads it, and refused
    // (said, the box keeping the focus) when it is no number.
    bool ReadValue(double& value) const;

    CAnalysisProject* m_project;
    CSXButton* m_browse = nullptr;
    QLineEdit* m_path = nullptr;
    QLabel* m_name = nullptr;
    QComboBox* m_value = nullptr;
    QRadioButton* m_content[3] = {};
    QButtonGroup* m_contentGroup = nullptr;
    QPushButton* m_ok = nullptr;
    // The path the save prompt chose, whose replacement it has confirmed.
    QString m_confirmedPath;
    // The value read as OK was pressed.
    double m_exportValue = 0.0;
};

// RPM analyses (template 4028).
class CDlgExportInputPower : public CDlgExportInputPowerBase {
    Q_OBJECT
public:
    enum { IDD = 4028, IDC_ALL_RPMS = 3049 };
    CDlgExportInputPower(CAnalysisProject* project, QWidget* parent = nullptr);
    QCheckBox* AllRpmsBox() const { return m_all; }

protected:
    QString DefaultName() const override;
    UINT MissingValueMessage() const override;
    bool ExportTo(const QString& path, CoreStatus& status) override;

private:
    QCheckBox* m_all;
};

// Order-tracking analyses (template 4107).
class CDlgExportInputPowerForOT : public CDlgExportInputPowerBase {
    Q_OBJECT
public:
    enum { IDD = 4107, IDC_BAND = 3272, IDC_WIDTH = 3138 };
    CDlgExportInputPowerForOT(CAnalysisProject* project, QWidget* parent = nullptr);
    QRadioButton* BandRadio(int choice) const { return m_band[choice]; }
    QLineEdit* WidthEdit() const { return m_width; }
    // The band width when it lies in 1 to 999; otherwise the range message
    // is shown and nothing is given.
    bool ValidWidth(int& width) const;
    void accept() override;

protected:
    QString DefaultName() const override;
    UINT MissingValueMessage() const override;
    bool ExportTo(const QString& path, CoreStatus& status) override;

private:
    QRadioButton* m_band[4] = {};
    QButtonGroup* m_bandGroup;
    QLineEdit* m_width;
    int m_bandWidth = 50;
};

// Opens the dialog that fits the project (order tracking or RPM) modally.
int ExportInputPowers(CAnalysisProject& project, QWidget* parent);
// Whether the project has something to export (an input energy or input
// power folder).
bool CanExportInputPowers(const CAnalysisProject* project);
