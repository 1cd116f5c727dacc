#include "core/elements/ZuTableData.h"

#include "core/elements/ZuStringList.h"
#include "platform/Archive.h"

#include <QObject>

IMPLEMENT_SERIAL(CZuTableData, CMElement, 1)

namespace {
constexpr WORD kTableDataVersion = 1;
}

CZuTableData::CZuTableData() = default;

CZuTableData::CZuTableData(const QString& name, CMElement* owner, int kind) : CMElement(name, owner, kind) {}

namespace {
ElementFrameCloser& FrameCloser()
{
    static ElementFrameCloser closer;
    return closer;
}
} // namespace

ElementFrameCloser SetElementFrameCloser(ElementFrameCloser closer)
{
    ElementFrameCloser before = std::move(FrameCloser());
    FrameCloser() = std::move(closer);
    return before;
}

void CloseElementFrame(QObject* frame)
{
    if (!frame)
        return;
    if (FrameCloser())
        FrameCloser()(frame);
    else
        delete frame;
}

CZuTableData::~CZuTableData()
{
    CloseThisFrame();
}

void CZuTableData::CloseThisFrame()
{
    QObject* frame = m_frame.data();
    m_frame = nullptr;
    CloseElementFrame(frame);
}

COLORREF CZuTableData::GetTableCellColor(int, int, int) const
{
    return 0;
}

void CZuTableData::GetSelection(int, int, int, CZuSubsystemTable&) const {}

int CZuTableData::ChangeDataValue(int, int, int, double, BOOL)
{
    return 0;
}

void CZuTableData::CopyToClipboard(QTextStream&, BOOL, int, const QRect*) const {}

void CZuTableData::PasteFromClipboard(QTextStream&, int, const QPoint*) {}

QString CZuTableData::GetTableCellData(int, int, int, int) const
{
    return QString();
}

int CZuTableData::GetTableRowCount(int) const
{
    return 0;
}

int CZuTableData::GetTableColCount(int) const
{
    return 0;
}

int CZuTableData::GetTableFreqCount() const
{
    return 0;
}

QString CZuTableData::GetFreqIndicator(int) const
{
    return QString();
}

int CZuTableData::GetTableIndexCount() const
{
    return GetTableFreqCount();
}

QString CZuTableData::GetTableIndexText(int i) const
{
    return GetFreqIndicator(i);
}

void CZuTableData::CopyFrom(const CMElement& source)
{
    CMElement::CopyFrom(source);
    if (auto* t = dynamic_cast<const CZuTableData*>(&source)) {
        m_tableDataType = t->m_tableDataType;
        m_stdDataList = t->m_stdDataList;
    }
}

void CZuTableData::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kTableDataVersion << static_cast<std::int32_t>(m_tableDataType);
    } else {
        WORD version = 0;
        std::int32_t type = 0;
        ar >> version;
        if (version != kTableDataVersion)
            ar.Fail(CArchiveException::badSchema, QStringLiteral("Table data of format %1 cannot be read").arg(version));
        ar >> type;
        m_tableDataType = type;
    }
    m_stdDataList.Serialize(ar);
}
