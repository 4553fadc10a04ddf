// The output naming of a whole job list in one pass, below the window: every job gets the free
// name that counting from the wanted name gives it (name, name_1, name_2, ... around what is on
// disk and what earlier jobs took, cut short to the file system's limit), and the pass does a
// few tests a job however many jobs want one name. Also the add report's folder counts.

#include "BatchRun.h"
#include "JobListRules.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>

namespace {

QString Q(const char *text)
{
    return QString::fromUtf8(text);
}

qsizetype Bytes(const QString &text)
{
    return QFile::encodeName(text).size();
}

// What one pass gave a job: the path, or "!" and the wanted path when no name fits.
QString Shown(const FreeJobName &name)
{
    return name.Fits ? name.Path : QLatin1Char('!') + name.Path;
}

struct PassInput {
    QStringList wanted;              // the wanted output path of each job, in list order
    JobFileKind kind;
    int nameLimit = 255;
    QStringList existing;            // on disk before the pass
    QHash<int, QStringList> meanwhile; // files that turn up on disk before the job of that index
};

struct PassResult {
    QStringList names;
    qint64 tests = 0; // how often the pass asked whether a file is taken
};

// A pass as the window runs it: a file is taken when it is on disk or an earlier job of the pass
// writes it. `search` finds one job's name.
PassResult RunPass(const PassInput &in,
                   const std::function<FreeJobName(const QString &, const std::function<bool(const QString &)> &)> &search)
{
    QSet<QString> taken(in.existing.cbegin(), in.existing.cend());
    PassResult result;
    const auto isTaken = [&](const QString &file) {
        ++result.tests;
        return taken.contains(file);
    };
    for (qsizetype i = 0; i < in.wanted.size(); ++i) {
        for (const QString &file : in.meanwhile.value(int(i)))
            taken.insert(file);
        const FreeJobName name = search(in.wanted.at(i), isTaken);
        result.names << Shown(name);
        for (const QString &file : JobFilesFor(name.Path, in.kind))
            taken.insert(file);
    }
    return result;
}

// Every job counted from its wanted name, one after the other.
PassResult CountedFromTheStart(const PassInput &in)
{
    return RunPass(in, [&](const QString &wanted, const std::function<bool(const QString &)> &isTaken) {
        return FreeJobOutput(wanted, in.kind, in.nameLimit, isTaken);
    });
}

PassResult InOnePass(const PassInput &in)
{
    JobOutputNaming naming(in.kind);
    return RunPass(in, [&](const QString &wanted, const std::function<bool(const QString &)> &isTaken) {
        return naming.Next(wanted, in.nameLimit, isTaken);
    });
}

QStringList Times(const QString &path, int count)
{
    return QStringList(count, path);
}

// "/o/take_N.mp3" for N from `first` to `last`.
QStringList Numbered(const char *stem, int first, int last, const char *ext)
{
    QStringList names;
    for (int n = first; n <= last; ++n)
        names << Q(stem) + QLatin1Char('_') + QString::number(n) + Q(ext);
    return names;
}

} // namespace

// Many jobs wanting one name, and other mixes of names, as tables: each job gets what counting
// from its wanted name gives it, names on disk and names cut for the file system's limit
// included, and the pass asks about each file a bounded number of times per job, where counting
// from the start asks about every earlier job's name again.
TEST(NamingPass, EveryJobGetsTheNameCountingFromTheStartGives)
{
    const JobFileKind plain{false, JobLogMode::None};
    const JobFileKind logged{false, JobLogMode::Replace};
    const JobFileKind sixMono{true, JobLogMode::Replace};
    const QString s251(251, QLatin1Char('s'));
    QString e125;
    for (int i = 0; i < 125; ++i)
        e125 += Q("é");

    struct Case {
        const char *what;
        PassInput in;
        QList<QPair<int, QString>> expected; // job index and its name
    };
    std::vector<Case> cases;

    cases.push_back({"one input many times", {Times(Q("/o/take.mp3"), 2500), plain},
                     {{0, Q("/o/take.mp3")}, {1, Q("/o/take_1.mp3")}, {9, Q("/o/take_9.mp3")},
                      {10, Q("/o/take_10.mp3")}, {2499, Q("/o/take_2499.mp3")}}});

    {
        PassInput in{Times(Q("/o/take.mp3"), 1500), logged};
        in.existing = QStringList{Q("/o/take.mp3"), Q("/o/take_2.mp3"), Q("/o/take_5.log")}
                      + Numbered("/o/take", 10, 99, ".mp3");
        cases.push_back({"names already on disk, a log among them", in,
                         {{0, Q("/o/take_1.mp3")}, {1, Q("/o/take_3.mp3")}, {2, Q("/o/take_4.mp3")},
                          {3, Q("/o/take_6.mp3")}, {6, Q("/o/take_9.mp3")}, {7, Q("/o/take_100.mp3")},
                          {1499, Q("/o/take_1592.mp3")}}});
    }

    {
        const QString wanted = Q("/o/") + s251 + Q(".mp3");
        cases.push_back({"shortened for the limit before the number", {Times(wanted, 1200), logged},
                         {{0, wanted},
                          {1, Q("/o/") + QString(249, QLatin1Char('s')) + Q("_1.mp3")},
                          {9, Q("/o/") + QString(249, QLatin1Char('s')) + Q("_9.mp3")},
                          {10, Q("/o/") + QString(248, QLatin1Char('s')) + Q("_10.mp3")},
                          {100, Q("/o/") + QString(247, QLatin1Char('s')) + Q("_100.mp3")},
                          {1000, Q("/o/") + QString(246, QLatin1Char('s')) + Q("_1000.mp3")},
                          {1199, Q("/o/") + QString(246, QLatin1Char('s')) + Q("_1199.mp3")}}});
    }

    {
        // Long names that differ only at their end: cut for the limit they become one name.
        PassInput in{{}, logged};
        for (int i = 0; i < 800; ++i)
            in.wanted << (i % 2 ? Q("/o/") + s251 + Q("abc.mp3")
                                : Q("/o/") + s251 + QString::number(i).rightJustified(3, QLatin1Char('0')) + Q(".mp3"));
        cases.push_back({"different names cut to one", in,
                         {{0, Q("/o/") + s251 + Q(".mp3")},
                          {1, Q("/o/") + QString(249, QLatin1Char('s')) + Q("_1.mp3")},
                          {2, Q("/o/") + QString(249, QLatin1Char('s')) + Q("_2.mp3")},
                          {799, Q("/o/") + QString(247, QLatin1Char('s')) + Q("_799.mp3")}}});
    }

    cases.push_back({"never inside a character", {Times(Q("/o/") + e125 + Q("x.mp3"), 300), logged},
                     {{0, Q("/o/") + e125 + Q("x.mp3")},
                      {1, Q("/o/") + e125.left(124) + Q("_1.mp3")},
                      {10, Q("/o/") + e125.left(124) + Q("_10.mp3")},
                      {100, Q("/o/") + e125.left(123) + Q("_100.mp3")}}});

    {
        PassInput in{Times(Q("/o/six.wav"), 400), sixMono};
        in.existing = QStringList{Q("/o/six_1_LFE.wav"), Q("/o/six_3.log")};
        cases.push_back({"six mono files and their log", in,
                         {{0, Q("/o/six.wav")}, {1, Q("/o/six_2.wav")}, {2, Q("/o/six_4.wav")},
                          {399, Q("/o/six_401.wav")}}});
    }

    {
        PassInput in{Times(Q("/fat/long name.mp3"), 130), plain, 8};
        cases.push_back({"another file system's limit, until no name fits", in,
                         {{0, Q("/fat/long.mp3")}, {1, Q("/fat/lo_1.mp3")}, {10, Q("/fat/l_10.mp3")},
                          {99, Q("/fat/l_99.mp3")}, {100, Q("!/fat/long name.mp3")}, {129, Q("!/fat/long name.mp3")}}});
    }

    cases.push_back({"a name that never fits", {Times(Q("/o/a.") + QString(260, QLatin1Char('e')), 50), plain},
                     {{0, Q("!/o/a.") + QString(260, QLatin1Char('e'))}, {49, Q("!/o/a.") + QString(260, QLatin1Char('e'))}}});

    {
        PassInput in{Times(Q("/o/take.mp3"), 400), plain};
        // Names that turn up while the pass runs: one it has passed already, one ahead of it.
        in.meanwhile.insert(50, {Q("/o/take_20.mp3"), Q("/o/take_60.mp3"), Q("/o/take.mp3")});
        cases.push_back({"names taken meanwhile", in,
                         {{49, Q("/o/take_49.mp3")}, {59, Q("/o/take_59.mp3")}, {60, Q("/o/take_61.mp3")},
                          {399, Q("/o/take_400.mp3")}}});
    }

    {
        PassInput in{{}, logged};
        for (int i = 0; i < 900; ++i)
            in.wanted << (i % 3 == 0 ? Q("/a/x.mp3") : i % 3 == 1 ? Q("/b/x.mp3") : Q("/a/x_1.mp3"));
        cases.push_back({"two folders, and an input whose name is another's numbered one", in,
                         {{0, Q("/a/x.mp3")}, {1, Q("/b/x.mp3")}, {2, Q("/a/x_1.mp3")}, {3, Q("/a/x_2.mp3")},
                          {4, Q("/b/x_1.mp3")}, {5, Q("/a/x_1_1.mp3")}, {6, Q("/a/x_3.mp3")}}});
    }

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const PassResult pass = InOnePass(c.in);
        const PassResult reference = CountedFromTheStart(c.in);
        ASSERT_EQ(pass.names.size(), c.in.wanted.size());
        for (const auto &[index, name] : c.expected)
            EXPECT_EQ(pass.names.at(index), name) << "job " << index;
        // Every job, not only those listed.
        for (qsizetype i = 0; i < pass.names.size(); ++i) {
            if (pass.names.at(i) != reference.names.at(i)) {
                ADD_FAILURE() << "job " << i << ": " << qPrintable(pass.names.at(i)) << " where counting from the start gives "
                              << qPrintable(reference.names.at(i));
                break;
            }
        }
        const int filesPerJob = int(JobFilesThatMustBeFree(Q("/o/a.wav"), c.in.kind).size());
        for (const QString &name : pass.names) {
            if (name.startsWith(QLatin1Char('!')))
                continue;
            for (const QString &file : JobFilesFor(name, c.in.kind))
                ASSERT_LE(Bytes(file.mid(file.lastIndexOf(QLatin1Char('/')) + 1)), c.in.nameLimit) << qPrintable(file);
        }
        const qint64 bound = 4ll * filesPerJob * (c.in.wanted.size() + c.in.existing.size() + 10);
        EXPECT_LE(pass.tests, bound) << "counting from the start asks " << reference.tests << " times";
    }
}

// An add report of names that are not text in many folders: each folder counted once, in the
// order first met.
TEST(AddReport, ManyFoldersCountedInTheOrderFirstMet)
{
    AddReport report;
    constexpr int folders = 20000;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < folders; ++i)
            report.AddUndecodable(Q("/f/") + QString::number(i), round + 1);
    }
    report.AddUndecodable(Q("/f/7"), 0);
    ASSERT_EQ(report.UndecodableFolders.size(), folders);
    for (int i : {0, 1, 7, folders - 1}) {
        EXPECT_EQ(report.UndecodableFolders.at(i).first, Q("/f/") + QString::number(i));
        EXPECT_EQ(report.UndecodableFolders.at(i).second, 6);
    }
    // A report handed on keeps counting where it stands.
    AddReport copy = report;
    copy.AddUndecodable(Q("/f/3"), 1);
    copy.AddUndecodable(Q("/g"), 2);
    EXPECT_EQ(copy.UndecodableFolders.at(3).second, 7);
    EXPECT_EQ(copy.UndecodableFolders.size(), folders + 1);
    EXPECT_EQ(report.UndecodableFolders.at(3).second, 6);
}
