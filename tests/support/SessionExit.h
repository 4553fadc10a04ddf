#pragma once

// Ending a session of the windows the way the program ends it. The close button and File > Quit
// reach the main window while the application's event loop runs, and what they do is end that
// loop.
//
// A test that calls them while no event loop runs asks the toolkit to end a loop that is not
// there. The toolkit keeps that request for the thread: from then on every modal dialog of the
// test program returns at once instead of waiting for its answer, stays on screen, and stays on
// the toolkit's list of modal windows even once it is hidden. A second showing of such a dialog
// puts it on that list twice; once the dialog is destroyed the list still holds it, and the next
// QApplication::activeModalWidget() (a test that answers dialogs, or the program's own owner
// lookup for a dialog) reads freed memory.

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <functional>

// Runs `exitAction` (MainForm->close(), MainForm->Quit1->trigger()) from inside the
// application's event loop, as the program's session does, and returns once that loop has ended.
// False when the action did not end the loop within `guardMs` (the loop is ended here then).
inline bool ExitThroughTheEventLoop(const std::function<void()> &exitAction, int guardMs = 30000)
{
    // The main window ends the loop itself, whatever other windows are still open.
    QApplication::setQuitOnLastWindowClosed(false);
    bool endedByTheAction = true;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&endedByTheAction] {
        endedByTheAction = false;
        QCoreApplication::exit(1);
    });
    guard.start(guardMs);
    QTimer::singleShot(0, qApp, exitAction);
    const int code = QApplication::exec();
    return endedByTheAction && code == 0;
}

// Whether a request to end an event loop is still pending that no running loop took: the next
// modal dialog would return at once. Delivers the events that are already due.
inline bool QuitIsPending()
{
    QEventLoop probe;
    QTimer::singleShot(0, &probe, [&probe] { probe.exit(1); });
    return probe.exec() != 1;
}
