#pragma once
// The photographs of a measurement set-up for one subsystem (or
// measurement) name: picture files chosen by the user are copied into the
// project's pictures folder as "name~n.ext", listed, shown scaled into the
// picture frame, opened in the program the system associates with them,
// and deleted. Modal.
#include "platform/Types.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class CPictureElement;
class CSXButton;
class QListWidget;

class CDlgDaqPicture : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4014 };

    // Opens a file in the program the system associates with it; the
    // default asks the desktop. Tests install their own.
    using FileOpener = std::function<bool(const QString& path, QWidget* owner)>;
    static FileOpener SetFileOpener(FileOpener opener);

    // The pictures of that name in the open project's pictures folder; the
    // folder is rescanned (and made when missing) and the list filled.
    explicit CDlgDaqPicture(const QString& name, QWidget* parent = nullptr);
    ~CDlgDaqPicture() override;

    const QString& GetName() const { return m_strName; }
    const QString& GetFolder() const { return m_strFolder; }
    const QStringList& GetFiles() const { return m_files; }

    // Empties the file list and lists the folder's pictures of the name.
    void Rescan();
    // The list box from the file list.
    void FillList();

    // Buttons and the list box's selection.
    void OnAdd();
    void OnShow();
    void OnOpen();
    void OnDelete();

    QListWidget* ListBox() const { return m_listBox; }
    QWidget* Frame() const;
    CSXButton* AddButton() const { return m_add; }
    CSXButton* OpenButton() const { return m_open; }
    CSXButton* DeleteButton() const { return m_delete; }
    // The picture shown in the frame and its size; null / empty when none.
    const CPictureElement* ShownPicture() const;
    QSize ShownSize() const;

private:
    // The selected file with its folder; empty without a selection.
    QString SelectedPath() const;

    QString m_strName;
    QString m_strFolder;
    QStringList m_files;
    // The folders the opening made for the pictures (the outermost first).
    QStringList m_madeFolders;
    QListWidget* m_listBox;
    class CPictureFrame;
    CPictureFrame* m_frame;
    CSXButton* m_add;
    CSXButton* m_open;
    CSXButton* m_delete;
};
