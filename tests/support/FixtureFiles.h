#pragma once

// The test fixtures, and the small files the tests read and write whole.

#include <QByteArray>
#include <QFile>
#include <QString>

// A file of the test fixtures, by its path below the fixtures folder.
inline QString Fixture(const QString &relative)
{
    return QStringLiteral(ZOLVANE_FIXTURES_DIR "/") + relative;
}

// The bytes of a file; empty when it cannot be read.
inline QByteArray ContentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The bytes of a fixture file; empty when it cannot be read.
inline QByteArray ReadFixture(const QString &relative)
{
    return ContentOf(Fixture(relative));
}

// Writes (or, with QIODevice::Append, adds) `content` to a file; false when not all of it landed.
inline bool WriteFile(const QString &path, const QByteArray &content, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile f(path);
    return f.open(mode) && f.write(content) == content.size();
}
