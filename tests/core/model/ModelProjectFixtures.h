#pragma once
// A small model written by the tests: the model file (three shells with a
// left / right pair and a cabin, three one-third-octave bands 100 to 160 Hz)
// and its ".dat" companion, in a folder of the test.
#include "core/model/ModelProject.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace model_project_test {

inline void WriteText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(text);
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes "<folder>/car.xml" and "<folder>/car.dat"; gives the model path.
// Without the cabin the model has the three shells only.
// Modal densities (per band 100, 125, 160 Hz):
//   Dash Panel-F 0.1 0.2 0.4, Floor-L-F 1 1 1, Floor-R-F 2 2 2.
// CLFs: Dash Panel - Floor-L 0.01 in every band; no other couplings.
inline QString WriteSmallModel(const QString& folder, bool withCabin = true)
{
    const QString xml = QDir(folder).filePath(QStringLiteral("car.xml"));
    WriteText(xml,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<VarnoModel version=\"1\">\n"
              "  <Bands type=\"0\" start=\"100\" end=\"160\"/>\n"
              "  <Subsystems>\n"
              "    <Shell name=\"Dash Panel\" type=\"FP\"/>\n"
              "    <Shell name=\"Floor-L\" type=\"SC\"/>\n"
              "    <Shell name=\"Floor-R\" type=\"SC\"/>\n"
              + QByteArray(withCabin ? "    <Cavity name=\"Cabin\" type=\"CA\"/>\n" : "") +
              "  </Subsystems>\n"
              "</VarnoModel>\n");
    WriteText(QDir(folder).filePath(QStringLiteral("car.dat")),
              "#@Small car\n"
              "<Shell>\tDash Panel\t-\t1.5\t-\t5\t12\n"
              "<Shell>\tFloor-L\t-\t2\t-\t6\t20\n"
              "<Shell>\tFloor-R\t-\t2\t-\t6\t20\n"
              + QByteArray(withCabin ? "<Cavity>\tCabin\t-\t14\t3.1\n" : "") +
              "<Modal Density>\tDash Panel-F\t-\t0.1\t0.2\t0.4\n"
              "<Modal Density>\tFloor-L-F\t-\t1\t1\t1\n"
              "<Modal Density>\tFloor-R-F\t-\t2\t2\t2\n"
              "<CLF>\tDash Panel-F\tFloor-L-F\t0.01\t0.01\t0.01\n");
    return xml;
}

} // namespace model_project_test
