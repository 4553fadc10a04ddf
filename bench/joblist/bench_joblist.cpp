// Times the job list on a folder of many small inputs: the folder add (one scan of the folder,
// every file probed into a row, every row named), the output naming of all rows when every
// first-choice name already exists in the output folder, the engine choice of the AAC page (which
// names every row for the engine chosen), clearing the list, and loading a list file that names
// every file of the folder. Then a list file that names one file many times over: its load (every
// line probed into a row, every row named: name.mp3, name_1.mp3, name_2.mp3, ...) and a naming
// pass over all its rows. Run with QT_QPA_PLATFORM=offscreen.
// Without arguments it runs at 1,000, 10,000 and 30,000 files and rows; a first argument gives one
// count of its own, an optional second argument a folder to fill and keep, so that runs after the
// first (or a profiler) see only the window's work. "duplicates" as the first argument runs only the
// list of one file, at 1,000, 10,000 and 30,000 rows, or at the count that follows.
#include "JobRow.h"
#include "UMain.h"
#include "ZolvaneApp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

// One run at `count` files in `path`; false when the folder add missed a file.
bool RunAt(int count, const QString &path)
{
    QDir().mkpath(path);
    const QDir dir(path);
    const QString source = QStringLiteral(ZOLVANE_FIXTURES_DIR "/audio/wav_sox_8k_stereo_s16.wav");
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("take%1").arg(i, 5, 10, QLatin1Char('0'));
        if (QFile::exists(dir.filePath(name + QStringLiteral(".mp3"))))
            continue;
        QFile::copy(source, dir.filePath(name + QStringLiteral(".wav")));
        // Earlier outputs: every job's first-choice name is taken.
        QFile(dir.filePath(name + QStringLiteral(".mp3"))).open(QIODevice::WriteOnly);
    }

    TMainForm::OpenDirDialogHook = [&](QWidget *) { return dir.path(); };
    MainForm->PageControl1->setCurrentWidget(MainForm->TabSheet4);

    QElapsedTimer timer;
    timer.start();
    MainForm->AddDirClick();
    const qint64 addMs = timer.restart();
    MainForm->InOutFileName(QByteArray());
    const qint64 nameMs = timer.restart();
    const int rows = MainForm->InputListView->topLevelItemCount();
    const QString last = rows ? MainForm->InputListView->topLevelItem(rows - 1)->text(jcOutputFilename) : QString();
    MainForm->PageControl1->setCurrentWidget(MainForm->TabSheet1);
    timer.restart();
    const int engine = MainForm->cbAACEncEngine->currentIndex() == 1 ? 3 : 1;
    MainForm->cbAACEncEngine->setCurrentIndex(engine);
    emit MainForm->cbAACEncEngine->activated(engine); // as the user's choice in the list does
    const qint64 engineMs = timer.restart();
    MainForm->ClearList2Click();
    const qint64 clearMs = timer.restart();
    TMainForm::OpenDirDialogHook = nullptr;

    // The same files through a list file, one quoted path a line.
    const QString listPath = dir.filePath(QStringLiteral("all.lst"));
    {
        QFile list(listPath);
        list.open(QIODevice::WriteOnly);
        for (int i = 0; i < count; ++i)
            list.write("\"" + dir.filePath(QStringLiteral("take%1.wav").arg(i, 5, 10, QLatin1Char('0'))).toLocal8Bit()
                       + "\"\r\n");
        list.write("\r\n");
    }
    timer.restart();
    MainForm->LoadListFile(listPath.toLocal8Bit());
    const qint64 listMs = timer.restart();
    const int listRows = MainForm->InputListView->topLevelItemCount();
    MainForm->ClearList2Click();
    QFile::remove(listPath);

    std::printf("files %d, rows %d, last output %s\n", count, rows, qPrintable(last));
    std::printf("folder add %lld ms, naming %lld ms, engine choice %lld ms, clear %lld ms\n",
                static_cast<long long>(addMs), static_cast<long long>(nameMs), static_cast<long long>(engineMs),
                static_cast<long long>(clearMs));
    std::printf("list file of %d names: %d rows in %lld ms\n", count, listRows, static_cast<long long>(listMs));
    std::fflush(stdout);
    return rows == count && listRows == count;
}

// A list file naming one input `count` times, loaded and named; false when a row is missing or
// a name is not the one the rows' order gives.
bool RunDuplicatesAt(int count)
{
    QTemporaryDir temporary;
    const QDir dir(temporary.path());
    const QString input = dir.filePath(QStringLiteral("same.wav"));
    QFile::copy(QStringLiteral(ZOLVANE_FIXTURES_DIR "/audio/wav_sox_8k_stereo_s16.wav"), input);
    const QString listPath = dir.filePath(QStringLiteral("same.lst"));
    {
        QFile list(listPath);
        list.open(QIODevice::WriteOnly);
        const QByteArray line = "\"" + input.toLocal8Bit() + "\"\r\n";
        for (int i = 0; i < count; ++i)
            list.write(line);
    }
    MainForm->ClearList2Click();
    MainForm->PageControl1->setCurrentWidget(MainForm->TabSheet4);

    QElapsedTimer timer;
    timer.start();
    MainForm->LoadListFile(listPath.toLocal8Bit());
    const qint64 loadMs = timer.restart();
    MainForm->InOutFileName(QByteArray());
    const qint64 nameMs = timer.restart();

    const int rows = MainForm->InputListView->topLevelItemCount();
    bool ordered = rows == count;
    for (int i = 0; ordered && i < rows; ++i) {
        const QString expected =
            i == 0 ? QStringLiteral("same.mp3") : QStringLiteral("same_%1.mp3").arg(i);
        ordered = MainForm->InputListView->topLevelItem(i)->text(jcOutputFilename) == expected;
    }
    MainForm->ClearList2Click();

    std::printf("list file naming one file %d times: %d rows in %lld ms, naming again %lld ms%s\n", count, rows,
                static_cast<long long>(loadMs), static_cast<long long>(nameMs), ordered ? "" : " (NAMES WRONG)");
    std::fflush(stdout);
    return ordered;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::vector<int> counts{1000, 10000, 30000};
    const bool duplicatesOnly = argc > 1 && QByteArray(argv[1]) == "duplicates";
    const int countArg = duplicatesOnly ? 2 : 1;
    if (argc > countArg)
        counts = {QByteArray(argv[countArg]).toInt()};
    CreateZolvaneWindows();
    bool ok = true;
    for (int count : counts) {
        if (duplicatesOnly)
            continue;
        QTemporaryDir temporary;
        ok = RunAt(count, argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path()) && ok;
    }
    for (int count : counts)
        ok = RunDuplicatesAt(count) && ok;
    DestroyZolvaneWindows();
    return ok ? 0 : 1;
}
