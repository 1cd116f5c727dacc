#pragma once
// The input gains of the channels an experiment uses: chosen by hand for
// selected rows, read back from the hardware, or adjusted automatically
// from a short trial run at the smallest gain. OK applies the gains to the
// hardware and stores them in the experiment project.
#include "core/acquisition/DAQExeManager.h"
#include "core/acquisition/DAQInterface.h"
#include "core/acquisition/GainAdjustment.h"
#include "platform/Types.h"

#include <QDialog>

class CExpProject;
class CMultiTLXInterface;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class CDlgTlxGainSetting : public QDialog, public IDAQExeSupport {
    Q_OBJECT
public:
    enum {
        IDD = 4090,
        IDC_TARGET = 3115,
        IDC_TIME = 3107,
        IDC_LIST = 3159,
        IDC_GAIN = 3099,
        IDC_READ = 3012,
        IDC_AUTO = 3009
    };

    CDlgTlxGainSetting(CExpProject* project, QWidget* parent = nullptr);
    ~CDlgTlxGainSetting() override;

    // The interface the gains go to (the process-wide one unless set);
    // set before DoModal.
    void SetInterface(CMultiTLXInterface* daq) { m_pInterface = daq; }

    int DoModal();
    void OnInitDialog();
    void FillList();
    // A gain step chosen for the selected rows.
    void OnChooseGain(int step);
    // A row clicked: the choice shows its gain.
    void OnRowClicked();
    void OnReadGains();
    void OnAutoAdjust();
    void accept() override;

    float m_fTargetLevel = 95.0f;
    int m_nMeasureTime = 5;

    CGainTable& Table() { return m_table; }
    QTreeWidget* List() const { return m_list; }
    QComboBox* GainBox() const { return m_gain; }
    QLineEdit* TargetEdit() const { return m_target; }
    QLineEdit* TimeEdit() const { return m_time; }
    QPushButton* AutoButton() const { return m_auto; }
    QPushButton* ReadButton() const { return m_read; }
    CDAQExeManager& RunManager() { return m_manager; }

    // IDAQExeSupport
    int OnPrepare() override;
    void OnRpm(float) override {}
    void OnProgress(int, int) override {}
    void OnRecordStart() override {}
    void OnRecordStop() override {}
    void OnRunStopped() override {}
    void OnRunFinished() override {}
    void OnDataReady() override;

protected:
    bool event(QEvent* e) override;

private:
    CMultiTLXInterface* Interface() const;

    CExpProject* m_pProject;
    CMultiTLXInterface* m_pInterface = nullptr;
    bool m_bStarted = false; // a trial run was started
    CGainTable m_table;
    CDAQExeManager m_manager;
    QLineEdit* m_target;
    QLineEdit* m_time;
    QTreeWidget* m_list;
    QComboBox* m_gain;
    QPushButton* m_read;
    QPushButton* m_auto;
};

// Entry point: the gain dialog of an experiment project; TRUE for OK.
BOOL RunTlxGainSetting(CExpProject* project, QWidget* parent);
