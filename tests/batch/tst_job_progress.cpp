// Every job of a batch shows its progress: the real main window running the build's transcoder,
// with the file label, the batch label, the title and the batch bar written down as the window
// itself changes them: at every change of the title and of the bars, and every time a label is
// painted.

#include "BatchWindow.h"
#include "JobListActions.h"
#include "JobRow.h"
#include "LanguageStrings.h"
#include "ToneWav.h"
#include "UMain.h"
#include "UProgress.h"
#include "WindowSetUp.h"
#include "ZolvaneApp.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

// What the progress frame and the title showed at one moment, and for which row's job.
struct Shown {
    QString Job; // the file name of the job's row
    QString FileLabel;
    QString BatchLabel;
    QString Title;
};

// A bar's position and maximum each time its position changed.
struct BarStep {
    int Value;
    int Maximum;
};

// Writes down what the window shows while a batch runs, at each of its own updates.
class ProgressRecorder : public QObject
{
public:
    explicit ProgressRecorder(TMainForm *form) : m_form(form)
    {
        TProgressFrame *f = form->ProgressFrame1;
        connect(form, &QWidget::windowTitleChanged, this, [this] { note(); });
        connect(f->ProgressBar1, &QProgressBar::valueChanged, this, [this] { note(); });
        connect(f->ProgressBar2, &QProgressBar::valueChanged, this, [this, f](int value) {
            if (m_form->BatchRunning())
                BatchBar << BarStep{value, f->ProgressBar2->maximum()};
            note();
        });
        f->lbPercentCurrentTrack->installEventFilter(this);
        f->lbTotalPercent->installEventFilter(this);
    }

    QList<Shown> Seen;
    QList<BarStep> BatchBar;

    // What was shown while the job of `job` ran.
    QList<Shown> During(const QString &job) const
    {
        QList<Shown> out;
        for (const Shown &s : Seen) {
            if (s.Job == job)
                out << s;
        }
        return out;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            note();
        return QObject::eventFilter(watched, event);
    }

private:
    void note()
    {
        if (!m_form->BatchRunning())
            return;
        const QTreeWidget *list = m_form->InputListView;
        const QTreeWidgetItem *row = m_form->RowIndex >= 0 && m_form->RowIndex < list->topLevelItemCount()
                                         ? list->topLevelItem(m_form->RowIndex)
                                         : nullptr;
        const TProgressFrame *f = m_form->ProgressFrame1;
        Seen << Shown{row ? row->text(jcFilename) : QString(), f->lbPercentCurrentTrack->text(),
                      f->lbTotalPercent->text(), m_form->windowTitle()};
    }

    TMainForm *m_form;
};

const QRegularExpression FilePercent(QStringLiteral("^([1-9]\\d*),00 %$"));
const QRegularExpression BatchPercent(QStringLiteral("^(\\d+\\.\\d\\d) %$"));

} // namespace

class TestJobProgress : public QObject, public BatchWindowTest
{
    Q_OBJECT

    QStringList m_messages;

    // An MP3 file of the tone, made by the build's transcoder from a WAV file.
    bool writeMp3(const QString &path, int milliseconds)
    {
        const QString wav = m_jobs->filePath(QStringLiteral("source.wav"));
        if (!WriteToneWavOf(wav, milliseconds, 22050, 1))
            return false;
        QProcess transcoder;
        transcoder.start(Transcoder(), {QStringLiteral("-core("), QStringLiteral("-input"), wav, QStringLiteral("-output"),
                                        path, QStringLiteral(")"), QStringLiteral("-lame("), QStringLiteral("-b"),
                                        QStringLiteral("32"), QStringLiteral(")")});
        const bool done = transcoder.waitForFinished(60000) && transcoder.exitStatus() == QProcess::NormalExit
                          && transcoder.exitCode() == 0;
        QFile::remove(wav);
        return done && QFileInfo(path).size() > 0;
    }

    // The moments of a job at which the title carried the file's percentage; at each, the file
    // label shows the same percentage and the batch label one above 0.
    static QList<Shown> percentTitles(const QList<Shown> &during)
    {
        QList<Shown> out;
        for (const Shown &s : during) {
            const QRegularExpressionMatch file = FilePercent.match(s.FileLabel);
            if (file.hasMatch() && s.Title == s.FileLabel + QStringLiteral(" - Zolvane"))
                out << s;
        }
        return out;
    }

    // Rows [a.mux, song.wav, other.wav]: six mono 8 kHz channels of `muxMs` each, two stereo
    // 44.1 kHz WAV files of `wavMs` each.
    void addBatch(int muxMs, int wavMs)
    {
        const QString mux = WriteMuxOfTones(*m_jobs, QStringLiteral("a"), muxMs);
        QVERIFY(!mux.isEmpty());
        const QString song = m_jobs->filePath(QStringLiteral("song.wav"));
        const QString other = m_jobs->filePath(QStringLiteral("other.wav"));
        QVERIFY(WriteToneWavOf(song, wavMs, 44100, 2));
        QVERIFY(WriteToneWavOf(other, wavMs, 44100, 2));
        addFiles({mux, song, other});
        QCOMPARE(list()->topLevelItemCount(), 3);
    }

    // The batch's percentage as the batch label showed it last while the job of `job` ran; 0
    // when it showed none.
    static double batchPercentAtTheEndOf(const ProgressRecorder &recorder, const QString &job)
    {
        double percent = 0;
        for (const Shown &s : recorder.During(job)) {
            const QRegularExpressionMatch batch = BatchPercent.match(s.BatchLabel);
            if (batch.hasMatch())
                percent = batch.captured(1).toDouble();
        }
        return percent;
    }

private slots:
    void initTestCase()
    {
        startInAFolderOfItsOwn();
        QVERIFY(WindowSetUp::CreateWindowsWithTheBuildsTranscoder());
        TMainForm::MessageHook = [this](QWidget *, const QString &text, bool) { m_messages << text; };
        showTheWindow();
    }

    void init()
    {
        m_messages.clear();
        form()->chOTAMode->setChecked(false);
        frame()->chShutdown->setChecked(false);
        form()->PageControl1->setCurrentWidget(form()->TabSheet6);
        form()->rbWAVOutput->setChecked(true);
        m_jobs.reset(new QTemporaryDir);
    }

    void cleanup()
    {
        endTheBatch();
        form()->ClearList2Click();
    }

    void cleanupTestCase()
    {
        TMainForm::MessageHook = nullptr;
        WindowSetUp::DestroyWindowsAndSettings();
    }

    // A name with a dot before its extension is an MP3 job all the same: its bar takes the
    // file's length, and the labels and the title follow the job.
    void aNameWithDotsShowsItsProgress()
    {
        const QString mp3 = m_jobs->filePath(QStringLiteral("Vol. 2 - Intro.mp3"));
        QVERIFY(writeMp3(mp3, 20000));
        addFiles({mp3});
        QCOMPARE(list()->topLevelItemCount(), 1);

        ProgressRecorder recorder(form());
        runToTheEnd(m_messages);
        const QList<Shown> titled = percentTitles(recorder.During(QStringLiteral("Vol. 2 - Intro.mp3")));
        QVERIFY2(!titled.isEmpty(), qPrintable(QString::number(recorder.Seen.size()) + QStringLiteral(" moments, last: ")
                                               + (recorder.Seen.isEmpty() ? QString() : recorder.Seen.last().Title)));
        for (const Shown &s : titled) {
            const QRegularExpressionMatch batch = BatchPercent.match(s.BatchLabel);
            QVERIFY2(batch.hasMatch() && batch.captured(1).toDouble() > 0, qPrintable(s.BatchLabel));
            // One job: the batch is as far as the file.
            QVERIFY2(qAbs(batch.captured(1).toDouble() - FilePercent.match(s.FileLabel).captured(1).toDouble()) < 5,
                     qPrintable(s.FileLabel + QStringLiteral(" / ") + s.BatchLabel));
        }
        QCOMPARE(frame()->ProgressBar1->maximum(), 20);
    }

    // After a mux row the batch goes on: each WAV job after it shows its file's percentage in
    // the file label and the title, and the batch label goes on from where the mux job left it.
    // (What a job's last handled line shows stays on the frame until the job ends; the lines
    // before it may pass faster than the window shows them.)
    void theJobsAfterAMuxRowShowTheirProgress()
    {
        // Seventy-one lines for the mux file, the last at its end (36 s); a hundred for each WAV
        // file, the 71st, the last handled, at 7 of its 10 s.
        addBatch(36000, 10000);
        ProgressRecorder recorder(form());
        runToTheEnd(m_messages);

        double lastBatch = batchPercentAtTheEndOf(recorder, QStringLiteral("a.mux"));
        QVERIFY2(lastBatch > 0, qPrintable(QString::number(lastBatch)));
        for (const QString &job : {QStringLiteral("song.wav"), QStringLiteral("other.wav")}) {
            const QList<Shown> titled = percentTitles(recorder.During(job));
            QVERIFY2(!titled.isEmpty(), qPrintable(job));
            // The job's one handled line, however often the window showed it.
            for (const Shown &s : titled)
                QCOMPARE(s.FileLabel, QStringLiteral("70,00 %"));
            const double batch = batchPercentAtTheEndOf(recorder, job);
            QVERIFY2(batch > lastBatch, qPrintable(QString::number(batch)));
            lastBatch = batch;
        }
        QCOMPARE(lastBatch, 89.29); // 36 + 7 + 7 of 56 seconds
    }

    // The batch bar keeps one maximum through a batch with a mux row, never goes back, and
    // reaches its end once, at the last line of the last job.
    void theBatchBarReachesItsEndOnce()
    {
        // Each job's last line is its 71st, at its end: the handled lines bring the batch to 36,
        // 43 and 50 seconds of 50.
        addBatch(36000, 7100);
        ProgressRecorder recorder(form());
        runToTheEnd(m_messages);

        // The final report puts the bar back to 0.
        QList<BarStep> steps = recorder.BatchBar;
        if (!steps.isEmpty() && steps.last().Value == 0)
            steps.removeLast();
        QVERIFY(!steps.isEmpty());
        int atTheEnd = 0;
        int previous = 0;
        for (const BarStep &step : std::as_const(steps)) {
            QCOMPARE(step.Maximum, 50);
            QVERIFY2(step.Value >= previous, qPrintable(QString::number(step.Value)));
            previous = step.Value;
            if (step.Value == step.Maximum)
                ++atTheEnd;
        }
        QCOMPARE(atTheEnd, 1);
        QCOMPARE(steps.last().Value, 50);
        // The batch label went on after the mux job.
        QCOMPARE(batchPercentAtTheEndOf(recorder, QStringLiteral("a.mux")), 72.0);
        QCOMPARE(batchPercentAtTheEndOf(recorder, QStringLiteral("song.wav")), 86.0);
    }
};

QTEST_MAIN(TestJobProgress)
#include "tst_job_progress.moc"
