/*
 * Paints rounded, coloured squares with a white letter at run time, so these icons need no image
 * files. A kind is first looked up as a colour and letter; the icon functions then draw through
 * one shared routine and keep their results in function-local statics. The caches have no lock and
 * QPixmap needs a running GUI application, so icons must be requested on the GUI thread once the
 * application object exists.
 */
#include "gui/project/TreeImages.h"

#include "core/elements/ElementKinds.h"

#include <QPainter>
#include <QPixmap>
#include <map>

namespace {

struct Look {
    QColor colour;
    QChar letter;
};

// The group each kind belongs to decides its colour and letter.
bool KindLook(int kind, Look& look)
{
    using namespace ElementKind;
    switch (kind) {
    case Project:
    case ExternalDaqProject:
        look = {QColor(40, 90, 170), QLatin1Char('P')};
        return true;
    case ProjectHistory: look = {QColor(110, 110, 110), QLatin1Char('H')}; return true;
    case HybridModel:
    case GlobalClfData:
    case ClfDlfMatrixData:
    case ClfData:
    case TotalDlfData:
    case InputPowerData:
    case IntrinsicDlfData:
    case ExpTargetERs:
    case ModelTargetERs:
    case TransmissionClfs:
        look = {QColor(40, 140, 70), QLatin1Char('M')};
        return true;
    case EtaMatrix:
    case ModalDensity:
    case ModelFile:
    case WaveNumber:
    case ClfFunction:
    case TotalDlf:
    case IntrinsicDlf:
    case ModalEnergy:
    case ConnectedGlobalClf:
    case UnconnectedGlobalClf:
        look = {QColor(20, 130, 140), QLatin1Char('f')};
        return true;
    case Folder: look = {QColor(200, 160, 40), QLatin1Char('F')}; return true;
    case HybridResult:
    case EnergyRatio:
        look = {QColor(210, 110, 20), QLatin1Char('R')};
        return true;
    case Excitation:
    case StructureData:
    case AcousticData:
    case PulseData:
    case GroupStructureStructure:
    case GroupStructureAcoustic:
    case GroupAcousticStructure:
    case GroupAcousticAcoustic:
    case Experiment:
        look = {QColor(120, 60, 160), QLatin1Char('E')};
        return true;
    case InputPower:
    case Energy:
    case VibrationLevel:
    case Spl:
    case Pressure:
    case Force:
    case Velocity:
    case BandResponse:
    case VibrationLevelComparison:
    case SplComparison:
    case OrderResponse:
    case CountPerRpmStep:
    case SplBySingleInput:
    case LocalPointBandResponse:
    case ResultVibrationLevelComparison:
    case ResultSplComparison:
    case LocalPointOrderResponse:
    case FrequencyResponse:
        look = {QColor(190, 60, 60), QLatin1Char('r')};
        return true;
    default: return false;
    }
}

// Works for both sizes because radius and letter scale with it: 16 gives a radius of 3.2 and a 10
// pixel letter, 32 gives 6.4 and 21.
QPixmap Draw(int size, const QColor& colour, const QString& text)
{
    QPixmap pixmap(size, size);
    // A new pixmap has undefined contents; without this fill the corners outside the rounded shape
    // would show them.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour.darker(140));
    p.setBrush(colour);
    // The half-pixel inset centres the one-pixel outline on pixel centres, so it is not cut off at
    // the pixmap's border.
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1.0, size - 1.0), size / 5.0, size / 5.0);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(size * 2 / 3);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, text);
    return pixmap;
}

} // namespace

namespace TreeImages {

bool HasOwnImage(int kind)
{
    Look look;
    return KindLook(kind, look);
}

QIcon KindIcon(int kind)
{
    static std::map<int, QIcon> cache;
    Look look{QColor(150, 150, 150), QChar()};
    // A failed lookup leaves the grey, letterless look untouched. Such kinds all share the cache
    // entry of None, so the neutral image is drawn once and not once per unknown number.
    if (!KindLook(kind, look))
        kind = ElementKind::None;
    auto it = cache.find(kind);
    if (it != cache.end())
        return it->second;
    QIcon icon(Draw(16, look.colour, look.letter.isNull() ? QString() : QString(look.letter)));
    cache.emplace(kind, icon);
    return icon;
}

QIcon ShortcutIcon(int index, bool large)
{
    static const QColor colours[8] = {QColor(40, 90, 170),  QColor(40, 140, 70),  QColor(120, 60, 160),
                                      QColor(150, 80, 170), QColor(200, 120, 30), QColor(20, 130, 140),
                                      QColor(210, 110, 20), QColor(190, 60, 60)};
    static const char* letters[8] = {"P", "M", "D", "E", "C", "S", "A", "R"};
    static std::map<int, QIcon> cache;
    // Packs index and size into one number: index 3 gives 6 for small and 7 for large.
    const int key = index * 2 + (large ? 1 : 0);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    // An index outside 0 to 7 gets the look of entry 0, which keeps the array accesses in range.
    const int i = (index >= 0 && index < 8) ? index : 0;
    QIcon icon(Draw(large ? 32 : 16, colours[i], QString::fromLatin1(letters[i])));
    cache.emplace(key, icon);
    return icon;
}

QIcon AppIcon()
{
    static const QIcon icon = [] {
        QIcon i;
        // Both sizes go into one icon, so Qt can pick the nearer one instead of enlarging the
        // small one.
        i.addPixmap(Draw(16, QColor(30, 70, 140), QStringLiteral("V")));
        i.addPixmap(Draw(32, QColor(30, 70, 140), QStringLiteral("V")));
        return i;
    }();
    return icon;
}

} // namespace TreeImages
