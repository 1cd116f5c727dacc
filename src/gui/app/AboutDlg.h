#pragma once
// The about box: the program's description and version, and its legal
// notice, from the version information of the running program.
#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4000, IDC_VERSION = 2071, IDC_NOTICE = 2072 };
    explicit CAboutDlg(QWidget* parent = nullptr);

    QLabel* VersionLabel() const { return m_version; }
    QLabel* NoticeLabel() const { return m_notice; }

private:
    QLabel* m_version;
    QLabel* m_notice;
};
