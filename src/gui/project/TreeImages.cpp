#include "gui/project/TreeImages.h"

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
    switch (kind) {
    case 0: case 1: look = {QColor(40, 90, 170), QLatin1Char('P')}; return true;
    case 6: look = {QColor(110, 110, 110), QLatin1Char('H')}; return true;
    case 48: case 49: case 50: case 58: case 59: case 60: case 67: case 107: case 108: case 109:
        look = {QColor(40, 140, 70), QLatin1Char('M')};
        return true;
    case 2: case 4: case 21: case 35: case 36: case 42: case 43: case 52: case 82: case 83:
        look = {QColor(20, 130, 140), QLatin1Char('f')};
        return true;
    case 70: look = {QColor(200, 160, 40), QLatin1Char('F')}; return true;
    case 51: case 57: look = {QColor(210, 110, 20), QLatin1Char('R')}; return true;
    case 9: case 11: case 12: case 19: case 72: case 73: case 74: case 75: case 84:
        look = {QColor(120, 60, 160), QLatin1Char('E')};
        return true;
    case 3: case 5: case 53: case 54: case 64: case 65: case 66: case 87: case 91: case 92: case 93: case 94:
    case 96: case 103: case 104: case 105: case 106: case 110:
        look = {QColor(190, 60, 60), QLatin1Char('r')};
        return true;
    default: return false;
    }
}

QPixmap Draw(int size, const QColor& colour, const QString& text)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour.darker(140));
    p.setBrush(colour);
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
    if (!KindLook(kind, look))
        kind = -1;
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
    const int key = index * 2 + (large ? 1 : 0);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    const int i = (index >= 0 && index < 8) ? index : 0;
    QIcon icon(Draw(large ? 32 : 16, colours[i], QString::fromLatin1(letters[i])));
    cache.emplace(key, icon);
    return icon;
}

QIcon AppIcon()
{
    static const QIcon icon = [] {
        QIcon i;
        i.addPixmap(Draw(16, QColor(30, 70, 140), QStringLiteral("V")));
        i.addPixmap(Draw(32, QColor(30, 70, 140), QStringLiteral("V")));
        return i;
    }();
    return icon;
}

} // namespace TreeImages
