#include "core/bands/GfxUtil.h"

#include "core/bands/OctaveManager.h"
#include "platform/Archive.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QBuffer>
#include <QFileInfo>

#include <algorithm>

namespace {

// Length of the wave suffix at the end of the name (2 for "-F" and for the
// in-plane waves "-E" and "-S", 1 for "-", else 0).
qsizetype WaveSuffixLength(const QString& name)
{
    if (name.endsWith(QLatin1String("-F")) || name.endsWith(QLatin1String("-E")) || name.endsWith(QLatin1String("-S")))
        return 2;
    if (name.endsWith(QLatin1Char('-')))
        return 1;
    return 0;
}

// Position of the side letter of a "-L" / "-R" marker, or -1.
qsizetype SideLetterPos(const QString& name)
{
    const qsizetype bare = name.size() - WaveSuffixLength(name);
    if (bare < 2 || name[bare - 2] != QLatin1Char('-'))
        return -1;
    const QChar c = name[bare - 1];
    return (c == QLatin1Char('L') || c == QLatin1Char('R')) ? bare - 1 : -1;
}

QString NumberText(char conversion, double value, int decimals)
{
    decimals = std::clamp(decimals, 0, 15);
    const QByteArray spec = "%." + QByteArray::number(decimals) + conversion;
    return FormatNumber(spec.constData(), value);
}

} // namespace

BOOL CGfxUtil::RemoveWaveSign(QString& name)
{
    const qsizetype n = WaveSuffixLength(name);
    if (n == 0)
        return FALSE;
    name.chop(n);
    return TRUE;
}

int CGfxUtil::GetWaveType(const QString& name, int /*flag*/)
{
    if (name.endsWith(QLatin1String("-F")))
        return kWaveFlexural;
    if (name.endsWith(QLatin1String("-E")))
        return kWaveExtensional;
    if (name.endsWith(QLatin1String("-S")))
        return kWaveShear;
    return WaveSuffixLength(name) == 1 ? kWaveAcoustic : -1;
}

BOOL CGfxUtil::GetSymmetricSubsystem(QString& name)
{
    const qsizetype pos = SideLetterPos(name);
    if (pos < 0)
        return FALSE;
    name[pos] = name[pos] == QLatin1Char('L') ? QLatin1Char('R') : QLatin1Char('L');
    return TRUE;
}

BOOL CGfxUtil::GetSymmetricSubsystem(QString& name1, QString& name2)
{
    const BOOL first = GetSymmetricSubsystem(name1);
    const BOOL second = GetSymmetricSubsystem(name2);
    return (first || second) ? TRUE : FALSE;
}

int CGfxUtil::GetLeftRight(const QString& name)
{
    const qsizetype pos = SideLetterPos(name);
    if (pos < 0)
        return -1;
    return name[pos] == QLatin1Char('L') ? kSideLeft : kSideRight;
}

QString& CGfxUtil::GenFormat(QString& text, double value, int decimals)
{
    text = NumberText('f', value, decimals);
    return text;
}

QString& CGfxUtil::SciFormat(QString& text, double value, int decimals)
{
    text = NumberText('e', value, decimals);
    return text;
}

QString CGfxUtil::GetManipulatedFrequencyString(double f)
{
    return COctaveManager::FormatFreqLabel(f);
}

BOOL CGfxUtil::FileExist(const QString& path)
{
    if (path.isEmpty())
        return FALSE;
    return QFileInfo(path).isFile() ? TRUE : FALSE;
}

int CGfxUtil::WarningBox(const QString& text, UINT flags, const QString& caption)
{
    if ((flags & MB_ICONMASK) == 0)
        flags |= MB_ICONWARNING;
    if (caption.isEmpty())
        return AfxMessageBox(text, flags);
    return Ui().MessageBox(text, caption, flags);
}

int CGfxUtil::WarningBox(UINT stringId, UINT flags, const QString& caption)
{
    QString text;
    if (!LoadResString(stringId, text))
        text = QStringLiteral("Message %1").arg(stringId);
    return WarningBox(text, flags, caption);
}

CObject* CGfxUtil::DuplicateObject(const CObject* object)
{
    if (!object || !object->IsSerializable())
        return nullptr;
    try {
        QByteArray bytes;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            CArchive ar(&buffer, CArchive::store);
            ar.WriteObject(object);
            ar.Close();
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        CObject* copy = ar.ReadObject(object->GetRuntimeClass());
        ar.ClaimOwnership(copy);
        return copy;
    } catch (const CException&) {
        return nullptr;
    }
}
