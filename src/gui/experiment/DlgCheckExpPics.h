#pragma once
// Before a measurement: the subsystems, out of a given set, that have no
// set-up pictures yet. The user opens the pictures dialog for one of them;
// the list is then made again, and the dialog closes by itself once every
// subsystem has a picture. Modal.
#include "core/elements/ZuStringList.h"
#include "platform/Types.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace CheckPicturesIds {
constexpr UINT Caption = 22651;
constexpr UINT Prompt = 22652;
constexpr UINT PicturesText = 22653;
} // namespace CheckPicturesIds

class CDlgCheckExpPics : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4084, IDC_LIST = 3159, IDC_PICTURES = 3005 };

    CDlgCheckExpPics(const CZuSubsystemTable& subsystems, QWidget* parent = nullptr);

    // Lists the subsystems without a picture file; closes with OK when
    // there are none.
    void Refill();
    // Runs the pictures dialog of the selected subsystem, then Refill.
    void OpenPictures();
    // Refill, then the modal run only while a subsystem lacks pictures;
    // IDOK at once otherwise.
    int DoModal();

    QListWidget* ListBox() const { return m_listBox; }
    QPushButton* PicturesButton() const { return m_pictures; }

private:
    CZuSubsystemTable m_subsystems;
    QListWidget* m_listBox;
    QPushButton* m_pictures;
};
