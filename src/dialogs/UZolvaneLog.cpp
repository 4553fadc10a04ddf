/*
 * Runs a log window whose list holds one entry per row: an icon in a narrow first column and the
 * row's texts in the columns after it. Rows move between the list and a file as TLogRow values.
 * SetListRows fills the list and keeps each row's icon index, sub-item count and original text
 * bytes in item data roles. RowsOfList reads those back, so a text that has not changed since
 * loading is saved with its loaded bytes. SaveLog and LoadLog add size checks and message boxes
 * around the encode and decode calls, and the Edit actions work on the first selected row.
 */
#include "UZolvaneLog.h"
#include "ui_TZolvaneLog.h"

#include "DialogSupport.h"
#include "LanguageStrings.h"
#include "RegularFile.h"
#include "SideToolSupport.h"
#include "URessources.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSaveFile>

#include <cerrno>

// Window instance reached through this pointer, for example by WindowOf in ULanguage.cpp for
// LangWindow::Log; it starts out null.
TZolvaneLog *ZolvaneLog = nullptr;

namespace {

// Modal box with only an OK button; exec blocks until the user dismisses it.
void ShowMessage(QWidget *parent, QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

TZolvaneLog::TZolvaneLog(QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TZolvaneLog>())
{
    setObjectName(QStringLiteral("ZolvaneLog"));
    ui->setupUi(this);

    QTreeWidget *list = ui->ListView1;
    // Column 0 holds only the icon, so it is fixed at 20 pixels. The minimum section size of 1
    // lets it go that narrow, and the last column takes the remaining width.
    list->setColumnCount(2);
    list->header()->setMinimumSectionSize(1);
    list->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    list->header()->setStretchLastSection(true);
    list->setColumnWidth(0, 20);
    list->setIconSize(QSize(16, 16));

    connect(ui->New1, &QAction::triggered, this, &TZolvaneLog::New1Click);
    connect(ui->Open1, &QAction::triggered, this, &TZolvaneLog::Open1Click);
    connect(ui->Saveas1, &QAction::triggered, this, &TZolvaneLog::Saveas1Click);
    connect(ui->Close1, &QAction::triggered, this, &TZolvaneLog::Close1Click);
    connect(ui->Cut1, &QAction::triggered, this, &TZolvaneLog::Cut1Click);
    connect(ui->Copy1, &QAction::triggered, this, &TZolvaneLog::Copy1Click);
    connect(ui->Delete1, &QAction::triggered, this, &TZolvaneLog::Delete1Click);
    connect(ui->SelectAll1, &QAction::triggered, this, &TZolvaneLog::SelectAll1Click);
    // Edit1Click sets the Cut, Copy and Delete items again each time the Edit menu is about to
    // open.
    connect(ui->Edit1, &QMenu::aboutToShow, this, &TZolvaneLog::Edit1Click);
    // The shortcuts work without opening the menu, so the items follow the selection as well.
    connect(list, &QTreeWidget::itemSelectionChanged, this, &TZolvaneLog::Edit1Click);
    // The shortcuts act wherever the focus is inside the window.
    for (QAction *action : {ui->Cut1, ui->Copy1, ui->Delete1, ui->SelectAll1})
        action->setShortcutContext(Qt::WindowShortcut);

    // Ctrl+C is not the copy key of this window (Copy is on Ctrl+V): the list's own copy of the
    // current cell stays off, so the key leaves the clipboard alone.
    list->installEventFilter(this);

    // The log-line entry adds its rows here.
    SetLogListView(list);
}

TZolvaneLog::~TZolvaneLog()
{
    // The registration is cleared only while it still points at this list, so a list registered
    // later by other code is left in place.
    if (LogListView() == ui->ListView1)
        SetLogListView(nullptr);
}

// Turns every top-level item back into a TLogRow, in list order, with the caption from column 0
// and one sub-item per further column.
QList<TLogRow> TZolvaneLog::RowsOfList(const QTreeWidget *list)
{
    QList<TLogRow> rows;
    rows.reserve(list->topLevelItemCount());
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        TLogRow row;
        row.ImageIndex = item->data(0, ImageIndexRole).toInt();
        const QVariant storedCount = item->data(0, SubItemCountRole);
        // Rows filled by SetListRows carry their stored count. Other items use their column count
        // minus one, never below zero: an item with 3 columns and no stored count gives 2
        // sub-items.
        const int subCount = storedCount.isValid() ? storedCount.toInt() : std::max(0, item->columnCount() - 1);
        const QList<QByteArray> raw = item->data(0, RawTextsRole).value<QList<QByteArray>>();
        // A text keeps the bytes it was loaded with as long as it shows the same text.
        auto bytesOf = [&](int column) {
            const QString text = item->text(column);
            // Decoding through the local 8-bit code page may not round-trip every byte sequence.
            // Keeping the raw bytes while the shown text still matches saves the file's bytes
            // unchanged; an edited text is encoded afresh.
            if (column < raw.size() && QString::fromLocal8Bit(raw.at(column)) == text)
                return raw.at(column);
            return text.toLocal8Bit();
        };
        row.Caption = bytesOf(0);
        for (int s = 1; s <= subCount; ++s)
            row.SubItems.append(bytesOf(s));
        rows.append(row);
    }
    return rows;
}

// Replaces the whole list. All items are built first and then added in a single addTopLevelItems
// call.
void TZolvaneLog::SetListRows(QTreeWidget *list, const QList<TLogRow> &rows)
{
    list->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(rows.size());
    for (const TLogRow &row : rows) {
        auto *item = new QTreeWidgetItem;
        item->setText(0, QString::fromLocal8Bit(row.Caption));
        item->setIcon(0, LogIcon(row.ImageIndex));
        item->setData(0, ImageIndexRole, row.ImageIndex);
        item->setData(0, SubItemCountRole, int(row.SubItems.size()));
        // Index 0 holds the caption and index s+1 holds sub-item s, matching the column numbers
        // that RowsOfList's bytesOf looks up.
        QList<QByteArray> raw{row.Caption};
        raw.append(row.SubItems);
        item->setData(0, RawTextsRole, QVariant::fromValue(raw));
        for (int s = 0; s < row.SubItems.size(); ++s)
            item->setText(s + 1, QString::fromLocal8Bit(row.SubItems.at(s)));
        items.append(item);
    }
    list->addTopLevelItems(items);
}

bool TZolvaneLog::SaveLog(QTreeWidget *list, const QString &fileName)
{
    // The encoder counts here whatever rows, sub-items or text lengths it could not fit into the
    // file.
    TLogWriteLosses losses;
    const QByteArray bytes = EncodeLogWindowFile(RowsOfList(list), &losses);

    // The old file is replaced only once the new one is complete.
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file and puts it in place of the target only on commit.
    if (!file.open(QIODevice::WriteOnly)) {
        ShowMessage(this, QMessageBox::Critical, windowTitle(),
                    QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
        return false;
    }
    // A short write or a failed commit returns before commit takes effect, and QSaveFile drops the
    // uncommitted data when it is destroyed.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        ShowMessage(this, QMessageBox::Critical, windowTitle(),
                    LanguageStrings.LogCannotWrite.arg(fileName, file.errorString()));
        return false;
    }

    // The save still counts as successful. The warning lists each nonzero loss count on its own
    // line, below a heading that names the file.
    if (losses.Any()) {
        QStringList parts;
        if (losses.RowsLeftOut)
            parts << LanguageStrings.LogRowsLeftOut.arg(losses.RowsLeftOut);
        if (losses.SubItemsLeftOut)
            parts << LanguageStrings.LogTextsLeftOut.arg(losses.SubItemsLeftOut);
        if (losses.TextsCut)
            parts << LanguageStrings.LogTextsCut.arg(losses.TextsCut);
        ShowMessage(this, QMessageBox::Warning, windowTitle(),
                    LanguageStrings.LogNotAllSaved.arg(FileNamePart(fileName)) + QStringLiteral("\r\n")
                        + parts.join(QStringLiteral("\r\n")));
    }
    return true;
}

// The checks run in order: existence, size, file kind, read error, then text count. Each refusal
// shows a message and returns false before the list is touched.
bool TZolvaneLog::LoadLog(QTreeWidget *list, const QString &fileName)
{
    if (!QFileInfo::exists(fileName)) {
        ShowMessage(list, QMessageBox::Critical, QStringLiteral("I/O Error"),
                    QStringLiteral("File \"%1\" does not exist!").arg(FileNamePart(fileName)));
        return false;
    }
    // One read of the file, never waiting: a named pipe or a device is refused and the list stays,
    // and so is a file larger than any log, before anything of it is read.
    QByteArray bytes;
    const TReadOpenResult read = ReadRegularFile(fileName, bytes, LogFileMaxBytes);
    // The message gives the file's size next to LogFileMaxBytes.
    if (read.Status == TReadOpenStatus::TooLarge) {
        ShowMessage(list, QMessageBox::Critical, QStringLiteral("I/O Error"),
                    LanguageStrings.LogFileTooLarge.arg(FileNamePart(fileName), QString::number(read.Size),
                                                         QString::number(LogFileMaxBytes)));
        return false;
    }
    // A directory is not reported as "not regular". It falls through to the general open error
    // below, whose text comes from ReadOpenErrorText.
    if (read.Status == TReadOpenStatus::NotRegular && read.Error != EISDIR) {
        ShowMessage(list, QMessageBox::Critical, QStringLiteral("I/O Error"),
                    LanguageStrings.LogFileNotRegular.arg(FileNamePart(fileName)));
        return false;
    }
    if (!read.Ok()) {
        ShowMessage(this, QMessageBox::Critical, windowTitle(),
                    QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, ReadOpenErrorText(read)));
        return false;
    }

    // Decoding stops counting at LogFileMaxTexts; a file with more texts than that is rejected as
    // a whole.
    const TLogReadResult result = DecodeLogWindowFile(bytes, LogFileMaxTexts);
    if (result.TooManyTexts) {
        ShowMessage(list, QMessageBox::Critical, QStringLiteral("I/O Error"),
                    LanguageStrings.LogFileTooManyTexts.arg(FileNamePart(fileName), QString::number(LogFileMaxTexts)));
        return false;
    }
    // Without even a row count the file is no log: the list stays as it is.
    if (bytes.size() >= 2)
        SetListRows(list, result.Rows);
    // A truncated file has still replaced the list with the rows decoded before the cut. The
    // warning compares that count with the declared count, and the call reports failure.
    if (result.CutShort) {
        ShowMessage(list, QMessageBox::Warning, QStringLiteral("I/O Error"),
                    LanguageStrings.LogCutShort.arg(FileNamePart(fileName), QString::number(result.Rows.size()),
                                                    QString::number(result.DeclaredRows)));
        return false;
    }
    return true;
}

// Empties the list without asking and without saving.
void TZolvaneLog::New1Click()
{
    ui->ListView1->clear();
}

void TZolvaneLog::Open1Click()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Log Files (*.log)"));
    // Cancelling the dialog leaves the list as it is.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        LoadLog(ui->ListView1, dialog.selectedFiles().constFirst());
}

void TZolvaneLog::Saveas1Click()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Log Files (*.log)"));
    dialog.selectFile(QStringLiteral("Zolvane.log"));
    // A name typed without an extension is saved as a ".log" file, which Open lists.
    dialog.setDefaultSuffix(QStringLiteral("log"));
    // An existing file is replaced only when the user says so; "No" shows the dialog again.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // Loops so that answering No to the replace question shows the dialog again. Cancel ends the
    // loop without saving.
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString chosen = dialog.selectedFiles().constFirst();
        const QFileInfo target(chosen);
        // isSymLink also catches a link whose target is missing, which exists() reports as absent.
        if ((target.exists() || target.isSymLink()) && !SideTools::AskReplaceFile(this, dialog.windowTitle(), chosen)) {
            // Keeps the refused name preselected when the dialog reopens.
            dialog.selectFile(chosen);
            continue;
        }
        // SaveLog shows its own error and warning messages, so its result is not needed here.
        SaveLog(ui->ListView1, chosen);
        return;
    }
}

void TZolvaneLog::Close1Click()
{
    close();
}

// SelectAll stays enabled; only the three actions that need a row follow the selection.
void TZolvaneLog::Edit1Click()
{
    const bool any = firstSelectedRow() != nullptr;
    ui->Cut1->setEnabled(any);
    ui->Copy1->setEnabled(any);
    ui->Delete1->setEnabled(any);
}

// Looks for the first selected item in top-level order, not for the current item, so with several
// rows selected only the topmost is acted on.
QTreeWidgetItem *TZolvaneLog::firstSelectedRow() const
{
    const QTreeWidget *list = ui->ListView1;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->isSelected())
            return list->topLevelItem(i);
    }
    return nullptr;
}

// Copies only the sub-item texts, each ending in CRLF; the caption in column 0 is left out.
// Sub-items "a" and "b" give "a\r\nb\r\n", and a row with none puts an empty text on the
// clipboard.
void TZolvaneLog::copyRowToClipboard(QTreeWidgetItem *row) const
{
    const QVariant storedCount = row->data(0, SubItemCountRole);
    const int subCount = storedCount.isValid() ? storedCount.toInt() : std::max(0, row->columnCount() - 1);
    QString text;
    for (int s = 1; s <= subCount; ++s)
        text += row->text(s) + QStringLiteral("\r\n");
    QGuiApplication::clipboard()->setText(text);
}

void TZolvaneLog::Cut1Click()
{
    if (QTreeWidgetItem *row = firstSelectedRow()) {
        copyRowToClipboard(row);
        // Deleting the item also removes it from the tree.
        delete row;
    }
}

void TZolvaneLog::Copy1Click()
{
    if (QTreeWidgetItem *row = firstSelectedRow())
        copyRowToClipboard(row);
}

void TZolvaneLog::Delete1Click()
{
    // With nothing selected this deletes a null pointer, which does nothing.
    delete firstSelectedRow();
}

void TZolvaneLog::SelectAll1Click()
{
    ui->ListView1->selectAll();
}

// Runs on every close, whether it comes from the Close item or from the window frame.
void TZolvaneLog::closeEvent(QCloseEvent *event)
{
    // Only the tick of View > Log follows; its handler does not run.
    if (auto *log1 = MainFormChild<QAction>("Log1"); log1 && log1->isChecked()) {
        const QSignalBlocker blocker(log1);
        log1->setChecked(false);
    }
    QMainWindow::closeEvent(event);
}

bool TZolvaneLog::eventFilter(QObject *watched, QEvent *event)
{
    // A matching key press is accepted and consumed here, so the list's own handler never receives
    // it. Every other event goes to the base filter.
    if (watched == ui->ListView1 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        event->accept();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
