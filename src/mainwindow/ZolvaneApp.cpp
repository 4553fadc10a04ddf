#include "ZolvaneApp.h"

#include "LanguageStrings.h"
#include "UAbout.h"
#include "UAdvanced.h"
#include "UAudX.h"
#include "UDTSFiles.h"
#include "UEditKDCL.h"
#include "UExeBrowser.h"
#include "UFileLstWriter.h"
#include "UKDmuxFile.h"
#include "UKaparto.h"
#include "ULame.h"
#include "UMain.h"
#include "UZolvaneLog.h"

#include "IniFile.h"
#include "DialogSupport.h"
#include "Paths.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>
#include <QToolTip>

#include <clocale>
#include <utility>

namespace {

QStringList g_creationOrder;
QString g_applicationTitle;

// Shows every hint for the program's hint pause instead of the style's default time.
class HintPauseFilter : public QObject
{
public:
    using QObject::QObject;
    int pause = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip || pause < 0 || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        const QString hint = widget->toolTip();
        if (hint.isEmpty())
            return false;
        auto *help = static_cast<QHelpEvent *>(event);
        QToolTip::showText(help->globalPos(), hint, widget, QRect(), pause);
        return true;
    }
};

HintPauseFilter *g_hintFilter = nullptr;

QList<QPointer<QWidget>> g_programWindows;

// The window a dialog, message box or tool window that opens without an owner belongs to: the
// program's own dialogs and the command-line viewer belong to the main window; any other one to
// the dialog that waits for an answer, else to the window the user works in, else to the main
// window.
QWidget *OwnerFor(const QWidget *window)
{
    QWidget *main = MainForm;
    if (g_programWindows.contains(window))
        return main != window ? main : nullptr;
    for (QWidget *candidate : {QApplication::activeModalWidget(), QApplication::activeWindow(), main}) {
        if (candidate && candidate != window && candidate->windowHandle())
            return candidate;
    }
    return nullptr;
}

// Gives every dialog, message box and tool window that opens without an owner the window it
// belongs to, before the window system shows it: the window manager then stacks it above that
// window and the windows standing above it (the command-line viewer stands above the main
// window) and gives it the input, so no window of the program hides a dialog that waits for an
// answer.
class WindowOwnerFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The show event comes before the window system is asked to show the window.
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        if (!window->isWindow() || window->parentWidget())
            return false;
        const Qt::WindowType type = window->windowType();
        if (type != Qt::Dialog && type != Qt::Sheet && type != Qt::Tool)
            return false;
        QWindow *handle = window->windowHandle();
        if (!handle || handle->transientParent())
            return false;
        if (QWidget *owner = OwnerFor(window); owner && owner->windowHandle())
            handle->setTransientParent(owner->windowHandle());
        return false;
    }
};

WindowOwnerFilter *g_ownerFilter = nullptr;

// While the exit destroys the windows: what is to be told once they are all gone.
bool g_destroyingWindows = false;
QStringList g_toldWhenTheWindowsAreGone;

// A message box of no window: the windows are gone.
void TellWithoutWindow(const QString &text)
{
    if (TMainForm::MessageHook)
        TMainForm::MessageHook(nullptr, text, true);
    else
        QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), text);
}

template <typename T> void create(T *&window)
{
    window = new T;
    g_programWindows << window;
    KeepListWidthsFittingTheirItems(window);
    g_creationOrder << QString::fromLatin1(window->metaObject()->className());
}

template <typename T> void destroy(T *&window)
{
    // The instance stays reachable while its destructor runs (the settings are written then).
    delete window;
    window = nullptr;
}

} // namespace

void InitZolvaneProcess()
{
    // Command lines, the settings file and computed labels all write numbers with a point,
    // whatever the user's regional settings say. QApplication has set the C library's locale
    // from the environment, so LC_NUMERIC is put back to the point too.
    QLocale::setDefault(QLocale::c());
    // A new run: nothing has been told yet of a settings file that cannot be written.
    ForgetIniFailuresTold();
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Zolvane"));
    SetApplicationTitle(QStringLiteral("Zolvane"));
}

void CreateZolvaneWindows()
{
    g_creationOrder.clear();
    g_programWindows.clear();
    if (!g_ownerFilter) {
        g_ownerFilter = new WindowOwnerFilter(qApp);
        qApp->installEventFilter(g_ownerFilter);
    }
    create(MainForm);
    create(AdvancedSet);
    create(OthersLame);
    create(KDMuxFileWizard);
    create(FileListWriter);
    create(DTSForm);
    create(About);
    create(KDCL);
    create(ZolvaneLog);
    create(ExeBrowse);
    create(KapartoForm);
    create(AudXForm);
}

void DestroyZolvaneWindows()
{
    QStringList toTell;
    {
        // Every window that writes the settings at exit writes into one pass, committed when the
        // last window is gone: a single replace of the file, however large it is.
        TIniSavePass exitPass(SettingsFilePath());
        g_destroyingWindows = true;
        destroy(AudXForm);
        destroy(KapartoForm);
        destroy(ExeBrowse);
        destroy(ZolvaneLog);
        destroy(KDCL);
        destroy(About);
        destroy(DTSForm);
        destroy(FileListWriter);
        destroy(KDMuxFileWizard);
        destroy(OthersLame);
        destroy(AdvancedSet);
        destroy(MainForm);
        g_destroyingWindows = false;
        toTell = std::exchange(g_toldWhenTheWindowsAreGone, {});
        try {
            exitPass.Commit();
        } catch (const EIniFileException &error) {
            if (const QString text = SettingsErrorToTell(error); !text.isEmpty())
                toTell << text;
        }
    }
    // The windows are gone: each message has no owner, and none waits while a window is half
    // destroyed.
    for (const QString &text : std::as_const(toTell))
        TellWithoutWindow(text);
}

void TellWhenTheWindowsAreGone(const QString &text)
{
    if (g_destroyingWindows)
        g_toldWhenTheWindowsAreGone << text;
    else
        TellWithoutWindow(text);
}

QStringList ZolvaneWindowCreationOrder()
{
    return g_creationOrder;
}

int ZolvaneSession()
{
    InitZolvaneProcess();
    CreateZolvaneWindows();
    // The main window ends the loop itself (close button or File > Quit), whatever other
    // windows are still open.
    QApplication::setQuitOnLastWindowClosed(false);
    MainForm->show();
    const int rc = QApplication::exec();
    DestroyZolvaneWindows();
    return rc;
}

int RunZolvane(int argc, char **argv)
{
    QApplication app(argc, argv);
    return ZolvaneSession();
}

void SetApplicationTitle(const QString &title)
{
    // Kept apart from the toolkit's display name: the desktop would append that to the caption of
    // every window and dialog ("Advanced Settings — Zolvane"), and the captions are the program's
    // own texts.
    g_applicationTitle = title;
}

QString ApplicationTitle()
{
    return g_applicationTitle;
}

void SetHintHidePause(int milliseconds)
{
    if (!g_hintFilter) {
        g_hintFilter = new HintPauseFilter(qApp);
        qApp->installEventFilter(g_hintFilter);
    }
    g_hintFilter->pause = milliseconds;
}

int HintHidePause()
{
    return g_hintFilter ? g_hintFilter->pause : -1;
}
