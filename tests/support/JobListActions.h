#pragma once

// What the window tests do to the job list as a user does it (a click on a row, on a box), and
// the list and mux files they put into it.

#include "JobRow.h"
#include "ToneWav.h"
#include "UMain.h"

#include <QAbstractButton>
#include <QFile>
#include <QHeaderView>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

// The files chosen in the job list's open dialog (File > Add Files). The dialog stays answered
// with them until the hook is set anew or cleared.
inline void AddThroughOpenDialog(const QStringList &files)
{
    TMainForm::OpenDialog1Hook = [files](QWidget *, const QStringList &, int) { return files; };
    MainForm->Open1Click();
}

// A click as the user makes it, on the name of a row of the job list.
inline void ClickJobRow(QTreeWidget *list, int i)
{
    QTreeWidgetItem *row = list->topLevelItem(i);
    QVERIFY(row);
    list->scrollToItem(row);
    const QRect rect = list->visualItemRect(row);
    QVERIFY(rect.isValid());
    const QPoint at(list->header()->sectionViewportPosition(jcFilename) + 20, rect.center().y());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(row->isSelected());
}

// A click on a check box, on its square.
inline void ClickBox(QAbstractButton *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
}

// A mux file `name`.mux in `folder`, naming six mono WAV files of `milliseconds` each beside it;
// empty when a file cannot be written.
inline QString WriteMuxOfTones(const QTemporaryDir &folder, const QString &name, int milliseconds)
{
    QByteArray content;
    for (const char *channel : {"FL", "FR", "C", "LFE", "SL", "SR"}) {
        const QString wav = folder.filePath(name + QLatin1Char('_') + QLatin1String(channel) + QStringLiteral(".wav"));
        if (!WriteToneWavOf(wav, milliseconds, 8000, 1))
            return QString();
        content += "\"" + wav.toLocal8Bit() + "\"\r\n";
    }
    const QString mux = folder.filePath(name + QStringLiteral(".mux"));
    QFile file(mux);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return mux;
}

// A list file `name`.lst in `folder` naming `files`, and a ticked row for the list file itself
// inserted at `index` of the job list, as the other windows make such rows; the row, or null
// when the file cannot be written.
inline QTreeWidgetItem *InsertListFileRow(QTreeWidget *list, int index, const QTemporaryDir &folder,
                                          const QString &name, const QStringList &files)
{
    QFile file(folder.filePath(name + QStringLiteral(".lst")));
    if (!file.open(QIODevice::WriteOnly))
        return nullptr;
    for (const QString &named : files)
        file.write("\"" + named.toLocal8Bit() + "\"\r\n");
    file.close();
    auto *row = new QTreeWidgetItem;
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    row->setCheckState(jcCheck, Qt::Checked);
    row->setText(jcInputPath, folder.path() + QLatin1Char('/'));
    row->setText(jcOutputPath, folder.path() + QLatin1Char('/'));
    row->setText(jcFilename, name + QStringLiteral(".lst"));
    row->setText(jcOutputFilename, name + QStringLiteral(".wav"));
    row->setText(jcDuration, QStringLiteral("1"));
    list->insertTopLevelItem(index, row);
    return row;
}
