/*
 * Saves and loads single objects through an archive, and holds small helpers that take apart the
 * module path, version texts and tagged text. Writing runs the archive inside WriteFileWith, while
 * reading opens the file itself; both catch archive exceptions and report failure through their
 * result.
 */
#include "core/common/ObjectFiles.h"

#include "core/bands/GfxUtil.h"
#include "core/elements/StdioFile.h"
#include "platform/NumberText.h"
#include "platform/Archive.h"
#include "platform/Format.h"
#include "platform/ModuleInfo.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

CObject* DuplicateViaArchive(const CObject* object)
{
    return CGfxUtil::DuplicateObject(object);
}

CoreStatus WriteObjectToFile(const CObject* object, const QString& path)
{
    // Refused before WriteFileWith is called, so the target file is not touched. The status
    // carries no message id, so ShowStatus shows nothing for it.
    if (!object || path.isEmpty() || !object->IsSerializable())
        return CoreStatus::Failed();
    return WriteFileWith(path, [&](CStdioFile& file) {
        try {
            CArchive ar(file.Device(), CArchive::store, path);
            ar.WriteObject(object);
            // Closed inside the try block, so that a CException raised while finishing the archive
            // also becomes a failed status.
            ar.Close();
        } catch (const CException&) {
            return CoreStatus::Failed(); // told with the system's reason when it refused a write
        }
        return CoreStatus();
    });
}

CObject* ReadObjectFromFile(const QString& path)
{
    if (path.isEmpty() || !CGfxUtil::FileExist(path))
        return nullptr;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    try {
        CArchive ar(&file, CArchive::load, path);
        // No expected class is given, so the caller must check the type of the object it receives.
        CObject* ob = ar.ReadObject(nullptr);
        ar.ClaimOwnership(ob);
        return ob;
    } catch (const CException&) {
        return nullptr;
    }
}

QString GetModuleFolder()
{
    QString path = CModuleInfo::Current().GetPath();
    // With one kind of separator a single search finds the folder: "C:\App\x.exe" gives "C:/App",
    // without a trailing slash.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

QString GetProductVersionText()
{
    int major = -1, minor = -1, patch = -1, build = -1;
    const QString text = CModuleInfo::Current().GetProductVersionText();
    if (text.isEmpty())
        return QString();
    // The answer is ignored on purpose of the format: it is FALSE for a text without a build part,
    // although the three numbers are filled in.
    ParseVersionText(text, major, minor, patch, build);
    return Sprintf(QStringLiteral("%d.%d.%d"), {major, minor, patch});
}

// "3.2.1 build(45)" gives 3, 2, 1, 45 and TRUE. "3.2" sets major and minor, leaves patch and build
// at -1 and returns FALSE.
BOOL ParseVersionText(const QString& text, int& major, int& minor, int& patch, int& build)
{
    major = minor = patch = build = -1;
    // The first word, as "%s" reads it.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return FALSE;
    qsizetype end = 0;
    while (end < trimmed.size() && !trimmed[end].isSpace())
        ++end;
    const QStringList numbers = trimmed.left(end).split(QLatin1Char('.'));
    int* const outs[3] = {&major, &minor, &patch};
    for (int i = 0; i < 3 && i < numbers.size(); ++i)
        *outs[i] = number_text::LeadingInt(numbers[i]);

    // The rest still begins with the space that ended the first word, which is why the marker
    // starts with one. Two spaces or a tab there do not match.
    const QString rest = trimmed.mid(end);
    const QString marker = QStringLiteral(" build(");
    if (!rest.startsWith(marker))
        return FALSE;
    QString buildPart = rest.mid(marker.size());
    qsizetype buildEnd = 0;
    while (buildEnd < buildPart.size() && !buildPart[buildEnd].isSpace())
        ++buildEnd;
    buildPart = buildPart.left(buildEnd);
    if (buildPart.isEmpty())
        return FALSE;
    while (buildPart.endsWith(QLatin1Char(')')))
        buildPart.chop(1);
    build = number_text::LeadingInt(buildPart);
    return TRUE;
}

QString ExtractTaggedValue(const QString& text, const QString& tag, const QString& separator)
{
    const qsizetype at = text.indexOf(tag);
    if (at < 0)
        return QString();
    const qsizetype valueStart = at + tag.size();
    // Only the first occurrence of the tag is tried; if the separator does not follow it directly,
    // later occurrences are not searched.
    if (!QStringView(text).mid(valueStart).startsWith(separator))
        return QString();
    const qsizetype from = valueStart + separator.size();
    qsizetype to = text.indexOf(QLatin1Char('\n'), from);
    if (to < 0)
        to = text.size();
    QString value = text.mid(from, to - from);
    // Lines may end in CR LF, so "Name=Car\r\n" with tag "Name" and separator "=" gives "Car".
    if (value.endsWith(QLatin1Char('\r')))
        value.chop(1);
    return value;
}
