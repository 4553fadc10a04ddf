#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

// The log window's file: a binary list of rows, little-endian, no header and no padding.
//   row count                 u16
//   per row: sub-item count   u16
//            image index      i32
//            caption length   u16, then that many bytes
//            per sub-item:    u16 length, then that many bytes
// Texts are 8-bit, without terminator. An empty list is the two bytes 00 00.

struct TLogRow {
    std::int32_t ImageIndex = 0;
    QByteArray Caption;
    QList<QByteArray> SubItems;

    bool operator==(const TLogRow &other) const = default;
};

// What the writer had to leave out because counts and lengths are 16 bits wide.
struct TLogWriteLosses {
    qsizetype RowsLeftOut = 0;     // rows after the first 65,535
    qsizetype SubItemsLeftOut = 0; // sub-items after a row's first 65,535
    qsizetype TextsCut = 0;        // captions and sub-items cut at 65,535 bytes
    bool Any() const { return RowsLeftOut || SubItemsLeftOut || TextsCut; }
};

constexpr qsizetype LogFileMaxCount = 65535;

// The largest log file the window loads: 65,535 rows, the most a file holds, of a kibibyte each,
// where a row of the program's log (a time, a job's line with its file names) takes a few hundred
// bytes. A larger file is no log the window wrote; it is refused before anything is read.
constexpr qint64 LogFileMaxBytes = 64ll * 1024 * 1024;
// The most texts (captions and sub-items) the window loads from one file: four for each of the
// 65,536 rows a file can hold, where the program's own rows have two. Each text becomes a cell of
// the list; a file of more is no log the window wrote, however small it is.
constexpr qsizetype LogFileMaxTexts = 4 * 65536;

// Encodes the rows. Every count written equals the number of items that follow it.
QByteArray EncodeLogWindowFile(const QList<TLogRow> &rows, TLogWriteLosses *losses = nullptr);

struct TLogReadResult {
    QList<TLogRow> Rows;       // every row that was read completely
    quint16 DeclaredRows = 0;  // the row count the file announced
    bool CutShort = false;     // the file ended before the announced rows were complete
    bool TooManyTexts = false; // the rows hold more texts than the decoder takes: no row is given
};

// Decodes a file's bytes. Never reads past the end: a file that ends early gives the complete rows
// before the break and CutShort. With `maxTexts` at 0 or above, a file whose rows hold more texts
// (captions and sub-items) than that gives no row and TooManyTexts.
TLogReadResult DecodeLogWindowFile(const QByteArray &bytes, qsizetype maxTexts = -1);
