// Fuzz entry of the automation server's argument decoding: a member id,
// call flags and a list of wire values (numbers, texts, booleans, the
// omitted-argument mark, object paths) taken from the input, decoded as the
// server decodes them and invoked on the document object of an empty
// project. Refusals and call errors are expected;
// anything else is a fault.
#include "core/common/CoreServices.h"
#include "core/office/DispatchWire.h"
#include "core/project/AutomationObjects.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"

#include <QDBusObjectPath>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_pos < m_size; }
    std::uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    std::uint32_t Word()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | Byte();
        return v;
    }
    double Double()
    {
        std::uint64_t bits = (static_cast<std::uint64_t>(Word()) << 32) | Word();
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    QString Text()
    {
        const int n = Byte() % 24;
        QByteArray bytes;
        for (int i = 0; i < n; ++i)
            bytes.append(static_cast<char>(Byte()));
        return QString::fromUtf8(bytes);
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

QVariant WireValue(Bytes& in)
{
    switch (in.Byte() % 8) {
    case 0:
        return QVariant(static_cast<qint32>(in.Word()));
    case 1:
        return QVariant::fromValue<qint16>(static_cast<qint16>(in.Word()));
    case 2:
        return QVariant(in.Double());
    case 3:
        return QVariant((in.Byte() & 1) != 0);
    case 4:
        return QVariant::fromValue<quint32>(in.Byte() & 1 ? DISP_E_PARAMNOTFOUND : in.Word());
    case 5:
        return QVariant::fromValue(QDBusObjectPath(QStringLiteral("/o%1").arg(in.Byte())));
    case 6:
        return QVariant(QVariantList());
    default:
        return QVariant(in.Text());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CAutomationObjects objects;
    Bytes in(data, size);
    CVARNODoc doc;
    IProjectDocument* before = SetOpenProjectDocumentLink(&doc);
    CBaseProject* none = nullptr;
    CDispatchObject* targets[] = {objects.OfDocument(&doc), objects.OfElement(none)};
    while (in.More()) {
        CDispatchObject* target = targets[in.Byte() % 2];
        if (!target)
            target = targets[0];
        const long dispid = static_cast<long>(in.Word() % 0x30040);
        const int flags = in.Byte() & 0x0F;
        // Save and SaveAs write files: not here.
        if (target == targets[0] && (dispid == 8 || dispid == 9))
            continue;
        QVariantList args;
        const int count = in.Byte() % 5;
        for (int i = 0; i < count; ++i)
            args.append(dispwire::FromWire(WireValue(in)));
        try {
            const QVariant result = target->Invoke(dispid, flags, args);
            (void)dispwire::ToWire(result, [](CDispatchObject*) { return QStringLiteral("/o1"); });
        } catch (const CException&) {
            // Refusals and call errors are answers.
        }
    }
    SetOpenProjectDocumentLink(before);
    return 0;
}
