#pragma once
// A project for the experiment property list: a DAQ project with the
// target subsystem "Cabin", a sensor database, acquisition units in a
// channel manager and a channel database, all filled by each test.
#include "core/acquisition/OmraChDB.h"
#include "core/channels/Sensor.h"
#include "core/channels/SensorProject.h"
#include "core/channels/TlxConfig.h"
#include "core/experiment/ExpPropertyList.h"
#include "core/measurement/DaqProject.h"
#include "core/project/ProjectProviders.h"
#include "platform/ScopedHook.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>

class PropertyListProject {
public:
    PropertyListProject()
    {
        InstallOpenProjectProviders(&providers);
        providers.Install(SetOpenProjectDocument, &doc);
        root = doc.GetProject();
        root->SetChannelCount(16);
        root->SetTargetSubsystem(QStringLiteral("Cabin"));
        daq = root->AddDaqProject();
        target.m_pProject = daq;
    }
    ~PropertyListProject() { providers.RestoreAll(); }
    PropertyListProject(const PropertyListProject&) = delete;
    PropertyListProject& operator=(const PropertyListProject&) = delete;

    CSensorProject& Sensors() { return *root->GetSensorProject(); }

    void AddSensor(const QString& id, int unitCode = kUnitCodeAcceleration)
    {
        SENSORINFO info = SENSORINFO::NewSensor();
        info.strID = id;
        info.channel.nUnitCode = unitCode;
        ASSERT_NE(Sensors().AddSensor(info), nullptr) << id.toStdString();
    }
    // A bundle of those sensors (added to the database as accelerometers
    // when missing); gives its number.
    int AddBundle(const QString& name, std::initializer_list<const char*> ids)
    {
        CSensorBundle* b = Sensors().AddBundle(name);
        for (const char* id : ids) {
            if (!Sensors().FindSensor(QString::fromLatin1(id)))
                AddSensor(QString::fromLatin1(id));
            b->AddSensor(QString::fromLatin1(id));
        }
        return b->GetNumber();
    }
    // A unit of eight channels whose first channel is the given channel index.
    void AddUnit(const QString& serial, int firstChannel)
    {
        for (int i = 0; i < 8; ++i) {
            CTlxOmraChInfo c;
            c.SetSerial(serial);
            c.SetUnitChannel(static_cast<BYTE>(i + 1));
            c.SetChannelIndex(static_cast<std::int16_t>(firstChannel + i));
            units.GetChannels().Add(c);
        }
    }
    void AddEntry(const QString& subsystem, const QString& serial, int channel, const QString& id)
    {
        auto* e = new COmraChDB::CItem;
        e->SetSubsystem(subsystem);
        e->SetOmraSerial(serial);
        e->SetChannel(static_cast<BYTE>(channel));
        e->SetSensorId(id);
        root->GetOmraChDB()->GetItemList()->Add(e);
    }

    testing_support::TestEnvironment env;
    CVARNODoc doc;
    CVARNOProject* root = nullptr;
    CDaqProject* daq = nullptr;
    CTlxOmraChMgr units;
    CExpPropertyTarget target;
    CHookInstallations providers;
};

// A member placed on a channel.
inline SENSORGROUPMEMBER Member(const char* id, int bundle, int position, int channel)
{
    SENSORGROUPMEMBER m;
    m.strSensorID = QString::fromLatin1(id);
    m.nBundle = bundle;
    m.nPosition = position;
    m.nChannel = channel;
    return m;
}
