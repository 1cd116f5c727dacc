// Times a paste of 5 MB (or the megabytes given) into an RPM table of 1000
// RPM rows and two bands, two ways:
//   refused: one line, one piece of digits that ends in a letter (no
//            number): the paste's refusal, its message text, and that text
//            laid out in a message box as the program shows it;
//   taken:   lines of two numbers each, every curve of the table;
// against the floor of one pass over the same text (its lines counted).
// Prints the times, the length of the message, and the ratios
// refused / floor and taken / floor; for a paste linear in its size whose
// message quotes a piece short, both stay small and do not grow with the
// size. Runs on the offscreen platform unless another is chosen.
//   bench_paste [megabytes]
#include "BenchBundles.h"
#include "BenchRatio.h"
#include "core/results/ZuRpmFunc.h"
#include "platform/CoreStatus.h"

#include <QApplication>
#include <QLayout>
#include <QMessageBox>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

std::unique_ptr<CZuRpmFunc> Table()
{
    std::vector<double> rpms;
    for (int i = 0; i < 1000; ++i)
        rpms.push_back(1000.0 + 5.0 * i);
    std::unique_ptr<CZuRpmFunc> t(CZuRpmFunc::CreateRpmFunc(QStringLiteral("T"), 5, nullptr, QStringLiteral("Cabin"),
                                                            std::vector<double>{31.5, 40.0}, rpms));
    t->SetAxisMode(1);
    return t;
}

// The best of three runs of fn, in seconds.
template <class Fn>
double Best(Fn fn)
{
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        const Clock::time_point start = Clock::now();
        fn();
        best = std::min(best, Seconds(start));
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!UseBuildBundles())
        return 1;
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 5.0;
    const qsizetype size = static_cast<qsizetype>(std::max(megabytes, 0.01) * 1024 * 1024);

    const QString longPiece = QString(size - 1, QLatin1Char('7')) + QLatin1Char('x');
    QString lines;
    lines.reserve(size + 16);
    while (lines.size() < size)
        lines += QStringLiteral("21.5\t22.5\r\n");

    qsizetype counted = 0;
    const double floor = Best([&] {
        counted = lines.count(QLatin1Char('\n')) + longPiece.count(QLatin1Char('x'));
    });

    qsizetype messageLength = 0;
    const double refused = Best([&] {
        auto t = Table();
        QString text = longPiece;
        QTextStream in(&text);
        const CoreStatus status = t->PasteFromClipboard(in, -1, nullptr);
        const QString message = status.Text();
        messageLength = message.size();
        QMessageBox box;
        box.setText(message);
        box.setInformativeText(status.Detail());
        box.layout()->activate();
        (void)box.sizeHint();
    });
    bool tookAll = false;
    const double taken = Best([&] {
        auto t = Table();
        QString text = lines;
        QTextStream in(&text);
        tookAll = t->PasteFromClipboard(in, -1, nullptr).ok();
    });

    std::printf("paste of %.2f MB into an RPM table of 1000 rows (%lld lines counted)\n", megabytes,
                static_cast<long long>(counted));
    std::printf("refused: %.3f s (a message of %lld characters)\n", refused, static_cast<long long>(messageLength));
    std::printf("taken:   %.3f s (%s)\n", taken, tookAll ? "taken" : "refused");
    std::printf("floor:   %.4f s (one pass over the text)\n", floor);
    PrintRatio("paste.refused_over_floor", refused / std::max(floor, 1e-6));
    PrintRatio("paste.taken_over_floor", taken / std::max(floor, 1e-6));
    return 0;
}
