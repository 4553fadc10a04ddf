#pragma once

// Waiting for what the windows and components have queued for the next turn of the event loop.
// Queued calls (zero-time single shots among them) run in the order they were queued, so a call
// queued now runs after every one queued before it.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>

// Runs the event loop until every call queued before this one has run; false when that did not
// happen within five seconds.
inline bool RunQueuedCalls()
{
    bool reached = false;
    QObject marker;
    QMetaObject::invokeMethod(&marker, [&reached] { reached = true; }, Qt::QueuedConnection);
    const QDeadlineTimer deadline(5000);
    while (!reached && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return reached;
}
