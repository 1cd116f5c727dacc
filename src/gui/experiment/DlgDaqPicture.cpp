/*
 * Shows and manages the pictures stored under one name: the constructor builds the window, scans
 * the folder into m_files and copies that list into the list box. Adding and deleting then change
 * m_files along with the disk and refill the list box from m_files, without scanning the folder
 * again. Selecting a row loads the file, scales it to the frame and hands it over to the frame,
 * which owns and paints it until another picture takes its place.
 */
#include "gui/experiment/DlgDaqPicture.h"

#include "core/experiment/DaqPictures.h"
#include "core/office/PictureElement.h"
#include "gui/ui/DataExchange.h"
#include "gui/ui/SXButton.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"
#include "gui/ui/WaitCursor.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QListWidget>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdlib>

using namespace DaqPictureIds;

namespace {
constexpr UINT kPictureCaption = 23222;
constexpr UINT kPictureAddLabel = 23223;
constexpr UINT kOpenLabel = 23224;
constexpr UINT kDeleteLabel = 23225;
constexpr UINT kBrowseIcon = 5026;
// The size of the picture frame, in pixels.
constexpr int kFrameWidth = 300;
constexpr int kFrameHeight = 300;

// The opener lives in a function-local static, so it is built on first use and shared by all
// dialogs. It starts empty, in which case OnOpen turns to the desktop.
CDlgDaqPicture::FileOpener& Opener()
{
    static CDlgDaqPicture::FileOpener opener;
    return opener;
}
} // namespace

// The frame the selected picture is drawn into, centred.
class CDlgDaqPicture::CPictureFrame : public QFrame {
public:
    explicit CPictureFrame(QWidget* parent) : QFrame(parent)
    {
        setFrameStyle(QFrame::Box | QFrame::Sunken);
        setFixedSize(kFrameWidth, kFrameHeight);
    }
    std::unique_ptr<CPictureElement> m_picture;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        // Nothing but the border is drawn until OnShow has handed over a first picture.
        if (!m_picture)
            return;
        QPainter painter(this);
        m_picture->GetBitmap().Draw(&painter);
    }
};

CDlgDaqPicture::FileOpener CDlgDaqPicture::SetFileOpener(FileOpener opener)
{
    // After the swap the parameter holds the former opener, so the caller gets it back and can
    // install it again later.
    std::swap(Opener(), opener);
    return opener;
}

CDlgDaqPicture::CDlgDaqPicture(const QString& name, QWidget* parent)
    : QDialog(parent), m_strName(name), m_strFolder(DaqPicturesFolder()), m_listBox(new QListWidget(this)),
      m_frame(new CPictureFrame(this)), m_add(new CSXButton(ResString(kPictureAddLabel), this)),
      m_open(new CSXButton(ResString(kOpenLabel), this)), m_delete(new CSXButton(ResString(kDeleteLabel), this))
{
    setWindowTitle(Sprintf(QStringLiteral("%s - [%s]"), {ResString(kPictureCaption), name}));
    ddx::Name(m_listBox, "list", 1000);
    ddx::Name(m_frame, "frame", 1001);
    m_add->SetIcon(kBrowseIcon, 16, 16);
    connect(m_add, &QPushButton::clicked, this, &CDlgDaqPicture::OnAdd);
    connect(m_open, &QPushButton::clicked, this, &CDlgDaqPicture::OnOpen);
    connect(m_delete, &QPushButton::clicked, this, &CDlgDaqPicture::OnDelete);
    connect(m_listBox, &QListWidget::currentRowChanged, this, [this](int) { OnShow(); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* side = new QVBoxLayout;
    side->addWidget(m_listBox, 1);
    for (CSXButton* b : {m_add, m_open, m_delete})
        side->addWidget(b);
    auto* layout = new QGridLayout(this);
    layout->addLayout(side, 0, 0);
    layout->addWidget(m_frame, 0, 1);
    layout->addWidget(buttons, 1, 0, 1, 2);

    // A name that fails the check blocks adding but not the rest: whatever the scan below finds is
    // still listed and can be opened or deleted.
    if (!IsValidPictureName(m_strName)) {
        m_add->setEnabled(false);
        AfxMessageBox(FormatResString(BadName, {m_strName}), MB_OK | MB_ICONEXCLAMATION);
    }
    Rescan();
    FillList();
}

CDlgDaqPicture::~CDlgDaqPicture() = default;

void CDlgDaqPicture::Rescan()
{
    m_files = ScanDaqPictures(m_strFolder, m_strName, &m_madeFolders);
}

void CDlgDaqPicture::FillList()
{
    m_listBox->clear();
    m_listBox->addItems(m_files);
}

QString CDlgDaqPicture::SelectedPath() const
{
    const QListWidgetItem* item = m_listBox->currentItem();
    // An empty string stands for no selection; the callers test for it before they touch a file.
    return item ? QDir(m_strFolder).filePath(item->text()) : QString();
}

void CDlgDaqPicture::OnAdd()
{
    FilePrompt prompt;
    prompt.open = true;
    prompt.multiple = true;
    prompt.filter = QStringLiteral("Picture (*.jpg, *.jpeg, *.bmp)|*.jpg;*.jpeg;*.bmp|All Files (*.*)|*.*||");
    bool failed = false;
    // Each file succeeds or fails by itself: with three chosen and the second refused, m_files
    // gains two names, one message appears, and the folder clean-up is passed over because m_files
    // is not empty.
    for (const QString& path : Ui().AskFileNames(prompt)) {
        QString stored;
        const CoreStatus status = AddDaqPicture(m_strFolder, m_strName, path, stored);
        if (status.ok()) {
            m_files.append(stored);
        } else {
            failed = true;
            ShowStatus(status, MB_OK | MB_ICONEXCLAMATION);
        }
    }
    // A folder the opening made that no picture went into after all is
    // not left behind; the next picture added makes it again.
    if (failed && m_files.isEmpty()) {
        RemoveEmptyPictureFolders(m_madeFolders);
        m_madeFolders.clear();
    }
    FillList();
}

void CDlgDaqPicture::OnShow()
{
    const QString path = SelectedPath();
    if (path.isEmpty())
        return;
    CWaitCursor wait;
    auto picture = std::make_unique<CPictureElement>();
    if (picture->LoadPicture(path)) {
        CDIBitmap& bitmap = picture->GetBitmap();
        // A bitmap's height is negative when its rows are stored top-down, so the sign is dropped
        // before the size is fitted.
        const QSize size = FitPictureSize(bitmap.GetWidth(), std::abs(bitmap.GetHeight()), m_frame->rect().size());
        // The frame takes the new picture only after loading and scaling have both worked;
        // otherwise it goes on showing the former one.
        if (!size.isEmpty() && bitmap.Resize(size.width(), size.height())) {
            m_frame->m_picture = std::move(picture);
            m_frame->repaint();
        }
    }
}

void CDlgDaqPicture::OnOpen()
{
    const QString path = SelectedPath();
    if (path.isEmpty())
        return;
    if (Opener())
        Opener()(path, this);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void CDlgDaqPicture::OnDelete()
{
    const QListWidgetItem* item = m_listBox->currentItem();
    if (!item)
        return;
    const QString file = item->text();
    if (AfxMessageBox(FormatResString(DeleteQuestion, {file}), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The name has to leave m_files as well as the disk, since FillList shows that list and not
    // the folder's contents.
    m_files.removeAll(file);
    QFile::remove(QDir(m_strFolder).filePath(file));
    FillList();
}

QWidget* CDlgDaqPicture::Frame() const
{
    return m_frame;
}

const CPictureElement* CDlgDaqPicture::ShownPicture() const
{
    // The frame keeps ownership; the pointer is good only until OnShow puts in another picture or
    // the dialog is destroyed.
    return m_frame->m_picture.get();
}

QSize CDlgDaqPicture::ShownSize() const
{
    const CPictureElement* p = ShownPicture();
    return p ? QSize(p->GetBitmap().GetWidth(), std::abs(p->GetBitmap().GetHeight())) : QSize();
}
