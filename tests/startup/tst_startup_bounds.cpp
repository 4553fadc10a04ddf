// The settings file and the language files at start-up and exit, whatever their size and shape:
// the real windows start in a child process of this test under an address-space limit (512 MiB
// above what its windows take), with a generous time limit that only catches a hang. A file far
// larger than any settings or language file is refused unread, told once, and never written over;
// a large file of tiny keys, sections or empty lines below the bound is read as any other.
//
// Run as "tst_startup_bounds --child <language folder>", the program is that child: it starts the
// windows on the settings file beside it (the parent writes it there; each window test has a
// folder of its own), answers the tool-path dialog with Ok, says what the start showed, lets every
// writer of the settings write once (tool paths, a channel choice, the advanced and LAME options
// closing) and exits.

#include "IniFile.h"
#include "LanguageStrings.h"
#include "UAdvanced.h"
#include "UExeBrowser.h"
#include "ULame.h"
#include "UMain.h"
#include "ZolvaneApp.h"

#include "BoundedChild.h"
#include "FileMark.h"
#include "FixtureFiles.h"
#include "ModalAnswer.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>


#include <sys/stat.h>

namespace {

using BoundedChild::MiB;
using BoundedChild::Say;
using BoundedChild::WriteSparse;

const QByteArray kTranscoderPath = ZOLVANE_TRANSCODER_DIR "/Kandrum.exe";
const QString kBuildLanguages = QStringLiteral(ZOLVANE_BIN_DIR "/lang/");
constexpr qint64 HugeSize = 2048 * MiB;

QString SettingsPath()
{
    return ProgramFolder() + QStringLiteral("Zolvane.ini");
}

// True when every line of `before` stands in `after`, in the same order (the program only adds
// and replaces its own keys).
bool KeepsEveryLine(const QByteArray &before, const QByteArray &after)
{
    auto next = [](const QByteArray &bytes, qsizetype &pos) {
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0)
            end = bytes.size();
        QByteArrayView line(bytes.constData() + pos, end - pos);
        if (line.endsWith('\r'))
            line.chop(1);
        pos = end + 1;
        return line;
    };
    qsizetype at = 0;
    qsizetype in = 0;
    while (at < before.size()) {
        const QByteArrayView wanted = next(before, at);
        bool found = false;
        while (in < after.size())
            if (next(after, in) == wanted) {
                found = true;
                break;
            }
        if (!found)
            return false;
    }
    return true;
}

// ---- The child -------------------------------------------------------------------------------

int RunChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QByteArray languageFolder = QByteArray(argv[2]);
    InitZolvaneProcess();
    CreateZolvaneWindows();
    MainForm->LanguageFolder = languageFolder;
    // Every message the program tells: through the main window, and in boxes of the dialogs.
    TMainForm::MessageHook = [](QWidget *, const QString &text, bool) { Say("MESSAGE", text); };
    MessageBoxWatcher boxes;
    ModalAnswer toolPaths([](QWidget *w) { QMetaObject::invokeMethod(w, "btOkClick"); });
    if (!BoundedChild::LimitAddressSpace())
        return 3;

    MainForm->show();
    QCoreApplication::processEvents();
    Say("DIALOGS", QString::number(toolPaths.Seen));
    QStringList ticked;
    for (QAction *item : MainForm->Lang->actions())
        if (item->isChecked())
            ticked << item->objectName();
    Say("LANG", ticked.join(QLatin1Char(' ')));
    Say("FILE1", MainForm->File1->title());
    if (auto *edit = ExeBrowse->findChild<QLineEdit *>(QStringLiteral("edKandrum")))
        Say("KANDRUM", edit->text());
    Say("MP2ENGINE", MainForm->rbMP2TooLame->isChecked() ? QStringLiteral("TooLame") : QStringLiteral("MP2Enc"));

    // Every writer of the settings file writes once, as its window ends; then the exit.
    QMetaObject::invokeMethod(ExeBrowse, "btOkClick");
    const bool tooLame = MainForm->rbMP2TooLame->isChecked();
    (tooLame ? MainForm->rbMP2Enc : MainForm->rbMP2TooLame)->click();
    (tooLame ? MainForm->rbMP2TooLame : MainForm->rbMP2Enc)->click();
    AdvancedSet->done(QDialog::Accepted);
    OthersLame->done(QDialog::Accepted);
    DestroyZolvaneWindows();
    TMainForm::MessageHook = nullptr;
    for (const QString &text : boxes.texts)
        Say("MESSAGE", text);
    Say("DONE", QString());
    return 0;
}

BoundedChild::Report RunStart(const QString &languageFolder)
{
    return BoundedChild::Run({QStringLiteral("--child"), languageFolder});
}

// A settings file that names the transcoder (no tool-path dialog), German and the TooLame engine,
// with `filler` put where `where` says: "before" its sections, "inside" [Zolvane] after its keys,
// or "between" [Zolvane] and [MP2].
QByteArray StoredSettings(const QByteArray &filler, const QByteArray &where)
{
    const QByteArray general = "[Zolvane]\r\nKandrum_path=" + kTranscoderPath + "\r\nlang=Deutsch\r\n";
    const QByteArray mp2 = "[MP2]\r\nengine=2\r\n";
    if (where == "before")
        return filler + general + mp2;
    if (where == "inside")
        return general + filler + "\r\n" + mp2;
    return general + "\r\n" + filler + mp2;
}

// Filler of about `bytes` bytes: each line is `prefix`, a running number and `suffix`.
QByteArray Numbered(const char *prefix, const char *suffix, qint64 bytes)
{
    QByteArray result;
    result.reserve(bytes + 64);
    for (int i = 0; result.size() < bytes; ++i) {
        result += prefix;
        result += QByteArray::number(i);
        result += suffix;
    }
    return result;
}

} // namespace

class TestStartupBounds : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    static void checkCameBack(const BoundedChild::Report &report)
    {
        QVERIFY2(report.finished, "the start or the exit did not come back");
        QVERIFY2(report.CameBack() && report.Values(QStringLiteral("DONE")).size() == 1, qPrintable(report.all));
    }

    // A language folder of the build's English and German files, one of them replaced by `file`
    // (a hole of `size` bytes after `head`).
    QString languageFolderWith(const QString &name, const QByteArray &head, qint64 size)
    {
        const QString folder = m_dir.filePath(QStringLiteral("lang-") + QString::number(++m_folders));
        if (!QDir().mkpath(folder))
            return QString();
        for (const char *file : {"English.ini", "Deutsch.ini"})
            if (!QFile::copy(kBuildLanguages + QLatin1String(file), folder + u'/' + QLatin1String(file)))
                return QString();
        QFile::remove(folder + u'/' + name);
        if (!WriteSparse(folder + u'/' + name, head, size))
            return QString();
        return folder + u'/';
    }
    int m_folders = 0;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup() { QFile::remove(SettingsPath()); }

    // A settings file far larger than any the program writes is refused unread: the program
    // starts with its defaults (so it asks for the tool paths, as on a first start), says so once
    // with the file's name and size, and no writer of the run, the exit included, writes over it
    // or tells it again.
    void hugeSettingsFileIsNeitherReadNorWrittenOver()
    {
        QVERIFY(WriteSparse(SettingsPath(), StoredSettings(QByteArray(), "inside"), HugeSize));
        const FileMark before = MarkOf(SettingsPath());

        const BoundedChild::Report report = RunStart(kBuildLanguages);
        checkCameBack(report);
        if (QTest::currentTestFailed())
            return;
        const QStringList messages = report.Values(QStringLiteral("MESSAGE"));
        QVERIFY2(messages.size() == 1, qPrintable(report.all));
        QVERIFY2(messages.first().contains(SettingsPath()) && messages.first().contains(QString::number(HugeSize)),
                 qPrintable(messages.first()));
        // Nothing of the file was read: English, the tool-path dialog, the layout's MP2 engine.
        QCOMPARE(report.Value(QStringLiteral("LANG")), QStringLiteral("Eng"));
        QCOMPARE(report.Value(QStringLiteral("DIALOGS")), QStringLiteral("1"));
        QCOMPARE(report.Value(QStringLiteral("MP2ENGINE")), QStringLiteral("MP2Enc"));
        QVERIFY(MarkOf(SettingsPath()) == before);
    }

    // Settings files just below the bound, of tiny keys, tiny sections or empty lines before,
    // inside or after the program's own keys: they load (German, the stored transcoder and MP2
    // engine, no message), and the exit keeps every line of them.
    void largeSettingsFilesOfTinyLinesLoad_data()
    {
        QTest::addColumn<QByteArray>("content");
        const qint64 size = 15 * MiB;
        QTest::newRow("empty lines before the sections") << StoredSettings(QByteArray("\r\n").repeated(size / 2), "before");
        QTest::newRow("empty lines inside [Zolvane]") << StoredSettings(QByteArray("\n").repeated(size / 2), "inside");
        QTest::newRow("tiny keys inside [Zolvane]") << StoredSettings(Numbered("k", "=\r\n", size), "inside");
        QTest::newRow("one key name a million times") << StoredSettings(QByteArray("k=v\r\n").repeated(size / 5), "inside");
        QTest::newRow("tiny sections between") << StoredSettings(Numbered("[s", "]\r\n", size), "between");
        QTest::newRow("tiny sections of one key") << StoredSettings(Numbered("[", "]\r\nk=\r\n", size), "between");
    }
    void largeSettingsFilesOfTinyLinesLoad()
    {
        QFETCH(QByteArray, content);
        QVERIFY(content.size() < 16 * MiB);
        QVERIFY(WriteFile(SettingsPath(), content));

        const BoundedChild::Report report = RunStart(kBuildLanguages);
        checkCameBack(report);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(report.Values(QStringLiteral("MESSAGE")).isEmpty(), qPrintable(report.all));
        QCOMPARE(report.Value(QStringLiteral("DIALOGS")), QStringLiteral("0"));
        QCOMPARE(report.Value(QStringLiteral("LANG")), QStringLiteral("de"));
        QCOMPARE(report.Value(QStringLiteral("KANDRUM")), QString::fromLocal8Bit(kTranscoderPath));
        QCOMPARE(report.Value(QStringLiteral("MP2ENGINE")), QStringLiteral("TooLame"));
        const QByteArray after = ContentOf(SettingsPath());
        QVERIFY(after.size() > content.size());
        QVERIFY(KeepsEveryLine(content, after));
        const TIniFile stored(SettingsPath());
        QCOMPARE(stored.ReadString(QStringLiteral("Zolvane"), QStringLiteral("lang"), QString()), QStringLiteral("Deutsch"));
        QCOMPARE(stored.ReadInteger(QStringLiteral("MP2"), QStringLiteral("engine"), 0), 2);
    }

    // A file below the bound whose lines end in LF alone loads, but the settings file that a save
    // writes (every line ends in CR LF) would be larger than any the program reads: no write of
    // the run replaces it, and the first refusal is told, once.
    void saveThatWouldPassTheBoundIsRefused()
    {
        const QByteArray content = StoredSettings(QByteArray("\n").repeated(15 * MiB), "before");
        QVERIFY(content.size() < 16 * MiB);
        QVERIFY(WriteFile(SettingsPath(), content));
        const FileMark before = MarkOf(SettingsPath());

        const BoundedChild::Report report = RunStart(kBuildLanguages);
        checkCameBack(report);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(report.Value(QStringLiteral("LANG")), QStringLiteral("de"));
        QCOMPARE(report.Value(QStringLiteral("MP2ENGINE")), QStringLiteral("TooLame"));
        const QStringList messages = report.Values(QStringLiteral("MESSAGE"));
        QVERIFY2(messages.size() == 1, qPrintable(report.all));
        QVERIFY2(messages.first().contains(SettingsPath()), qPrintable(messages.first()));
        QVERIFY(MarkOf(SettingsPath()) == before);
    }

    // A language file far larger than any is refused unread, like a missing one: the start says
    // so once, with its name and size, and the English texts stay (the program's own copy when the
    // English file is the huge one). The file is left as it was.
    void hugeLanguageFileIsRefusedWithItsSize_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("the saved language") << "Deutsch.ini" << QByteArray("Deutsch");
        QTest::newRow("English") << "English.ini" << QByteArray("English");
    }
    void hugeLanguageFileIsRefusedWithItsSize()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, saved);
        const QString folder = languageFolderWith(file, "[MAIN]\r\nMenuFile1=&Huge\r\n", HugeSize);
        QVERIFY(!folder.isEmpty());
        QVERIFY(WriteFile(SettingsPath(), "[Zolvane]\r\nKandrum_path=" + kTranscoderPath + "\r\nlang=" + saved + "\r\n"));
        const FileMark before = MarkOf(folder + file);

        const BoundedChild::Report report = RunStart(folder);
        checkCameBack(report);
        if (QTest::currentTestFailed())
            return;
        const QStringList messages = report.Values(QStringLiteral("MESSAGE"));
        QVERIFY2(messages.size() == 1, qPrintable(report.all));
        QVERIFY2(messages.first().contains(folder + file) && messages.first().contains(QString::number(HugeSize)),
                 qPrintable(messages.first()));
        QCOMPARE(report.Value(QStringLiteral("LANG")), QStringLiteral("Eng"));
        QCOMPARE(report.Value(QStringLiteral("FILE1")), QStringLiteral("&File"));
        QVERIFY(MarkOf(folder + file) == before);
        QCOMPARE(TIniFile(SettingsPath()).ReadString(QStringLiteral("Zolvane"), QStringLiteral("lang"), QString()),
                 QStringLiteral("English"));
    }

    // Language files just below the bound, of empty lines or tiny keys before the real ones of
    // their [MAIN] section, or of tiny sections before it: they load as any language file.
    void largeLanguageFilesOfTinyLinesLoad_data()
    {
        QTest::addColumn<QByteArray>("filler");
        QTest::addColumn<bool>("inMain"); // else before [MAIN]
        QTest::newRow("empty lines") << QByteArray("\r\n").repeated(7 * MiB) << true;
        QTest::newRow("lines of one letter") << QByteArray("x\n").repeated(7 * MiB) << true;
        QTest::newRow("tiny keys") << Numbered("x", "=\n", 15 * MiB) << true;
        QTest::newRow("tiny sections") << Numbered("[x", "]\n", 15 * MiB) << false;
    }
    void largeLanguageFilesOfTinyLinesLoad()
    {
        QFETCH(QByteArray, filler);
        QFETCH(bool, inMain);
        QByteArray german = ContentOf(kBuildLanguages + QStringLiteral("Deutsch.ini"));
        QVERIFY(german.startsWith("[MAIN]"));
        german.insert(inMain ? german.indexOf('\n') + 1 : 0, filler);
        QVERIFY(german.size() < 16 * MiB);
        const QString folder = languageFolderWith(QStringLiteral("Deutsch.ini"), german, german.size());
        QVERIFY(!folder.isEmpty());
        QVERIFY(WriteFile(SettingsPath(), "[Zolvane]\r\nKandrum_path=" + kTranscoderPath + "\r\nlang=Deutsch\r\n"));

        const BoundedChild::Report report = RunStart(folder);
        checkCameBack(report);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(report.Values(QStringLiteral("MESSAGE")).isEmpty(), qPrintable(report.all));
        QCOMPARE(report.Value(QStringLiteral("LANG")), QStringLiteral("de"));
        QCOMPARE(report.Value(QStringLiteral("FILE1")), QStringLiteral("&Datei"));
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return RunChild(argc, argv);
    QApplication app(argc, argv);
    TestStartupBounds test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup_bounds.moc"
