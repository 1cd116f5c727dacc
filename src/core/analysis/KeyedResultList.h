#pragma once
// The archive form of a result data that owns one result per key (the RPM
// of an RPM analysis, the order of an order-tracking one): the table part,
// the count, then each key with its result object. Files of the oldest
// readable schemas also hold the band set after the list. The power
// contribution functions below the data take its subsystem table again.
#include "core/bands/OctaveManager.h"
#include "core/elements/ZuData.h"
#include "platform/Archive.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// Entry: { double key; std::unique_ptr<Result> result; } with the key as
// the member given; readResult(ar) claims one owned result from the archive
// (the data's own ReadOwnedElement). what names the data in messages ("RPM
// result data").
template <class Result, class PcFunc, class Entry, class ReadResult>
void SerializeKeyedResults(CZuData& data, CArchive& ar, std::vector<Entry>& entries, double Entry::*key,
                           ReadResult readResult, UINT currentSchema, UINT oldestSchema, const QString& what)
{
    if (ar.IsStoring()) {
        data.CZuData::Serialize(ar);
        ar << static_cast<std::int32_t>(entries.size());
        for (const Entry& entry : entries) {
            ar << entry.*key;
            ar.WriteObject(entry.result.get());
        }
        return;
    }
    UINT schema = ar.GetObjectSchema();
    if (schema == 0xFFFFFFFFu) // read in place: the current form
        schema = currentSchema;
    if (schema < oldestSchema)
        ar.Fail(CArchiveException::badSchema, QStringLiteral("%1 of schema %2 cannot be read").arg(what).arg(schema));
    data.CZuData::Serialize(ar);
    std::int32_t count = 0;
    ar >> count;
    if (count < 0)
        ar.Fail(CArchiveException::generic, QStringLiteral("%1 have a negative count").arg(what));
    // Each entry takes its key and at least an object tag.
    ar.CheckCount(static_cast<quint64>(count), sizeof(double) + sizeof(WORD));
    std::vector<Entry> read;
    for (std::int32_t i = 0; i < count; ++i) {
        Entry entry{};
        ar >> entry.*key;
        entry.result.reset(static_cast<Result*>(readResult(ar)));
        read.push_back(std::move(entry));
    }
    if (schema <= 14) {
        COctaveManagerEx bands(BandType::kUserDefined);
        bands.Serialize(ar);
        data.SetOctaveManager(bands);
    }
    entries.swap(read);
    for (int i = 0; i < data.GetChildCount(); ++i) {
        if (auto* pc = dynamic_cast<PcFunc*>(data.GetChild(i)))
            pc->SetSubsystemTable(data.GetSubsystemTable());
    }
}
