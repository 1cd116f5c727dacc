/*
 * Replaces the channel database with the wired rows of a plan and rebuilds the sensor bundles from
 * the database items just made, not from the plan again. The first half must therefore finish
 * before the second. Without a database nothing changes; without a sensor project the new items
 * stay and no bundle is touched.
 */
#include "core/planning/PlanApply.h"

#include "core/acquisition/OmraChDB.h"
#include "core/channels/Sensor.h"
#include "core/channels/SensorProject.h"
#include "core/channels/TlxConfig.h"
#include "core/planning/PlanningRoot.h"
#include "core/planning/TLXSensorMap.h"
#include "platform/Resources.h"

#include <algorithm>


void ApplyPlan(IPlanningRoot& root, const CTLXSensorMap& plan)
{
    COmraChDB* db = root.GetOmraChDB();
    if (!db)
        return;
    COmraChDB::CItemList& items = *db->GetItemList();
    items.RemoveAll();
    const int rows = std::min(root.GetChannelCount(), plan.GetRowArraySize());
    for (int r = 0; r < rows; ++r) {
        tagSENSORMAP row;
        if (!plan.GetRow(r, row) || row.strSensor.isEmpty() || row.strSubsystem.isEmpty())
            continue;
        auto* item = new COmraChDB::CItem;
        item->SetOmraSerial(row.strUnit);
        item->SetChannel(static_cast<BYTE>(row.nChannel));
        item->SetSensorId(row.strSensor);
        item->SetSubsystem(row.strSubsystem);
        items.Add(item);
    }

    CSensorProject* sensors = root.GetSensorProject();
    if (!sensors)
        return;
    auto bundleOf = [&](const COmraChDB::CItem& item) {
        return FormatResString(kUnitBundleNameId, {TlxSerialToInt(item.GetOmraSerial())});
    };
    // Emptying takes its own pass before any sensor is placed. Several items can share one unit
    // and so one bundle name, and clearing a bundle while filling would throw away the sensors of
    // that unit's earlier items. Bundles of units that have no item keep their sensors.
    for (int i = 0; i < items.GetSize(); ++i) {
        const QString name = bundleOf(*items.GetAt(i));
        if (CSensorBundle* bundle = sensors->FindBundle(name)) {
            while (bundle->GetSensorCount() > 0)
                bundle->RemoveSensorAt(0);
        } else {
            sensors->AddBundle(name);
        }
    }
    for (int i = 0; i < items.GetSize(); ++i) {
        const COmraChDB::CItem& item = *items.GetAt(i);
        CSensorBundle* bundle = sensors->FindBundle(bundleOf(item));
        if (!bundle)
            continue;
        const int channel = item.GetChannel();
        const int n = bundle->GetSensorCount();
        if (n > channel) {
            bundle->SetSensorID(channel, item.GetSensorId());
        } else {
            if (n < channel)
                bundle->AddSensor(QString());
            bundle->AddSensor(item.GetSensorId());
        }
    }
}
