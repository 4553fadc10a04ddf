// The main window as it first opens on a screen larger than it (900 x 680, no settings file):
// in every language, every page with every engine frame and output choice it can show is laid
// out whole, with no scroll bar in the option panel or the page area, and the window keeps its
// size. The screen is the offscreen platform's, configured before the application starts.
#include "CaptionCheck.h"
#include "LanguageKeys.h"
#include "UMain.h"
#include "WindowSetUp.h"
#include "ZolvaneApp.h"

#include <QtTest>
#include <QtWidgets>

#include <functional>

namespace {

constexpr QSize kFirstWindow(900, 680);

// One look of a page: its name and how the user's choices bring it about.
struct PageLook {
    QString name;
    QWidget *page;
    std::function<void()> choose;
};

// Shows one frame of a group sharing a place on a page and hides the others, as the engine and
// channel choices do.
void showOnly(const QList<QWidget *> &group, QWidget *shown)
{
    for (QWidget *frame : group)
        frame->setVisible(frame == shown);
}

QList<PageLook> everyLook()
{
    TMainForm *m = MainForm;
    QList<PageLook> looks;
    const QList<QWidget *> aacFrames{m->TGPRef1, m->FaacFrame1, m->NDFrame1, m->CTFrame1, m->NeroFrame1};
    for (QWidget *frame : aacFrames)
        looks << PageLook{QStringLiteral("AAC/") + frame->objectName(), m->TabSheet1,
                          [aacFrames, frame] { showOnly(aacFrames, frame); }};
    const QList<QWidget *> ac3Frames{m->AC3EncFrame1, m->AftenFrame1};
    for (QWidget *frame : ac3Frames)
        looks << PageLook{QStringLiteral("AC3/") + frame->objectName(), m->TabSheet2,
                          [ac3Frames, frame] { showOnly(ac3Frames, frame); }};
    looks << PageLook{QStringLiteral("MP2"), m->TabSheet3, [] {}};
    const QList<QWidget *> mp3Frames{m->LameFrame1, m->AuXFrame1};
    for (QWidget *frame : mp3Frames)
        looks << PageLook{QStringLiteral("MP3/") + frame->objectName(), m->TabSheet4,
                          [mp3Frames, frame] { showOnly(mp3Frames, frame); }};
    looks << PageLook{QStringLiteral("SPEEX"), m->TabSheet7, [] {}};
    looks << PageLook{QStringLiteral("VORBIS"), m->TabSheet5, [] {}};
    for (QRadioButton *format : {m->rbWAVOutput, m->rbAIFFOutput, m->rbDDWAVOutput})
        looks << PageLook{QStringLiteral("WAV/PCM/") + format->objectName(), m->TabSheet6,
                          [format] { format->setChecked(true); }};
    looks << PageLook{QStringLiteral("Lossless"), m->LosslessTab, [] {}};
    return looks;
}

} // namespace

class TestFirstWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        CaptionCheck::DropPlatformNotesFromTheLog();
        QVERIFY(WindowSetUp::CreateWindowsWithTheBuildsTranscoder());
        QCOMPARE(MainForm->size(), kFirstWindow);
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
        // Every page's tab is shown, the ones hidden in the layout too.
        for (QAction *tab : MainForm->findChild<QMenu *>(QStringLiteral("tab1"))->actions())
            if (!tab->isChecked())
                tab->trigger();
    }
    void cleanupTestCase() { WindowSetUp::DestroyWindowsAndSettings(); }

    void everyPageFitsTheFirstWindow_data() { WindowSetUp::AddLanguageItemRows(); }
    void everyPageFitsTheFirstWindow()
    {
        QFETCH(QString, item);
        MainForm->findChild<QAction *>(item)->trigger();
        auto *options = MainForm->findChild<QScrollArea *>(QStringLiteral("OptionsScroller"));
        auto *pageArea = MainForm->findChild<QScrollArea *>(QStringLiteral("PageScroller"));
        QVERIFY(options && pageArea);

        // The layout's own choices are put back afterwards, for the next language.
        TMainForm *m = MainForm;
        const QList<QWidget *> frames{m->TGPRef1, m->FaacFrame1, m->NDFrame1, m->CTFrame1, m->NeroFrame1,
                                      m->AC3EncFrame1, m->AftenFrame1, m->LameFrame1, m->AuXFrame1};
        QList<bool> shown;
        for (QWidget *frame : frames)
            shown << !frame->isHidden();

        QStringList faults;
        for (const PageLook &look : everyLook()) {
            MainForm->PageControl1->setCurrentWidget(look.page);
            look.choose();
            CaptionCheck::settle();
            // The pages share one place: what the tallest look needs is what the area asks.
            const int pageOver = pageArea->verticalScrollBar()->maximum();
            const int optionsOver = options->verticalScrollBar()->maximum();
            if (pageOver > 0)
                faults << QStringLiteral("%1: the page is %2 px taller than its room").arg(look.name).arg(pageOver);
            if (optionsOver > 0)
                faults << QStringLiteral("%1: the option panel is %2 px taller than its room")
                              .arg(look.name)
                              .arg(optionsOver);
            if (MainForm->size() != kFirstWindow)
                faults << QStringLiteral("%1: the window grew to %2 x %3")
                              .arg(look.name)
                              .arg(MainForm->width())
                              .arg(MainForm->height());
        }
        for (int i = 0; i < frames.size(); ++i)
            frames[i]->setVisible(shown[i]);
        m->rbWAVOutput->setChecked(true);
        MainForm->resize(kFirstWindow);
        for (const QString &fault : faults)
            qInfo("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), "pages that do not fit the first window (listed above)");
    }
};

int main(int argc, char **argv)
{
    // A screen with room for the whole window and its frame.
    QTemporaryDir folder;
    if (!WindowSetUp::UseOffscreenScreen(folder, "large", 1280, 1024))
        return 1;
    QApplication app(argc, argv);
    TestFirstWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_firstwindow.moc"
