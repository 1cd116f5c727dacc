// Fuzz entry of the automation server's argument decoding: a member id,
// call flags and a list of wire values (numbers, texts, booleans, the
// omitted-argument mark, object paths) taken from the input, decoded as the
// server decodes them and invoked on an object of a small project (the
// document first, then every object a call hands out). The project, made
// once, holds the example model, a DAQ project and an external DAQ project
// with files and nodes. Refusals and call errors are expected; anything
// else is a fault.
//
// Input: per call a byte choosing the object (modulo the objects handed
// out so far), a 32-bit member id (big-endian), a byte of flags, a byte of
// argument count (modulo 5) and the arguments, each a kind byte (modulo 8:
// I4, I2, R8, BOOL, status, object path, empty list, text) and its bytes.
#include "FuzzSupport.h"

#include "core/measurement/DaqProject.h"
#include "core/model/ModelProject.h"
#include "core/office/DispatchWire.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/project/AutomationObjects.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "platform/Exceptions.h"
#include "platform/ScopedHook.h"

#include <QDBusObjectPath>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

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

// The project every input calls into.
struct World {
    CAutomationObjects objects;
    CVARNODoc doc;
    World()
    {
        CVARNOProject* root = doc.GetProject();
        auto* model = new CModelProject(QStringLiteral("Model"));
        root->AddProject(model);
        model->CreateASEAModelData(fuzz::TestDataPath("/models/small_car.xml"));
        root->SetTargetSubsystem(QStringLiteral("Cabin"));
        root->AddProject(new CDaqProject(QStringLiteral("DAQ1")));
        auto* ext = new CExtUFDaqProject(QStringLiteral("UF1"));
        ext->GetFileList().Add(QStringLiteral("/data/run.unv"));
        ext->GetNodeTable().SetAt(7, CUFNode(7, QStringLiteral("Cabin"), 0));
        root->AddProject(ext);
    }
};

// Members of the document that write files: not here.
bool WritesFiles(CDispatchObject* target, CDispatchObject* document, long dispid)
{
    return target == document && (dispid == 8 || dispid == 9);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Init();
    static World world;
    Bytes in(data, size);
    const CScopedHook open = InstallHook(SetOpenProjectDocumentLink, &world.doc);
    CDispatchObject* document = world.objects.OfDocument(&world.doc);
    std::vector<CDispatchObject*> targets{document};
    while (in.More()) {
        CDispatchObject* target = targets[in.Byte() % targets.size()];
        const long dispid = static_cast<long>(in.Word() % 0x40040);
        const int flags = in.Byte() & 0x0F;
        if (WritesFiles(target, document, dispid))
            continue;
        QVariantList args;
        const int count = in.Byte() % 5;
        for (int i = 0; i < count; ++i)
            args.append(dispwire::FromWire(WireValue(in)));
        try {
            const QVariant result = target->Invoke(dispid, flags, args);
            (void)dispwire::ToWire(result, [](CDispatchObject*) { return QStringLiteral("/o1"); });
            if (CDispatchObject* handed = DispObjectOf(result); handed && targets.size() < 32)
                targets.push_back(handed);
        } catch (const CException&) {
            // Refusals and call errors are answers.
        }
    }
    return 0;
}
