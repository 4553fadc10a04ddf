/*
 * Runs the advanced-settings dialog. Each check box, line edit, spin box and the output-mode list
 * is wired to a handler, which enables the controls that depend on it and then asks the main form,
 * through Rebuild, to rebuild its command line. Options that need prepared argument pieces first
 * go through RefreshFragments. It copies the controls into an AdvancedFragmentInput and stores the
 * built pieces in the ...Arg variables. On each show the program asks for, FormShow loads the
 * saved values key by key. Every way of closing ends in FormClose, which writes them back under
 * one section.
 */
#include "UAdvanced.h"
#include "ui_TAdvancedSet.h"

#include "AdvancedRules.h"
#include "DialogSupport.h"
#include "IniFile.h"
#include "JobRow.h"
#include "LanguageStrings.h"
#include "UMain.h"
#include "UMainGlobals.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QShowEvent>
#include <QTreeWidget>

#include <vector>

// Shared pointer to the dialog; it starts null.
TAdvancedSet *AdvancedSet = nullptr;

// When set, ShowMessageBox hands the dialog, the text and the error flag to this hook instead of
// opening a message box.
std::function<void(QWidget *, const QString &, bool)> TAdvancedSet::MessageHook;
// When set, RunOpenDialog returns this hook's result (dialog name, filter, start file) instead of
// running a file dialog. An empty string means nothing was chosen.
std::function<QString(QWidget *, const QString &, const QString &, const QString &)> TAdvancedSet::OpenDialogHook;

namespace {

// The settings-file section that FormShow reads and FormClose writes.
const QString kSection = QStringLiteral("Zolvane");

// Ticks or unticks a box; a box already in that state is left alone, so its handler runs only on
// a real change.
void SetBox(QCheckBox *box, bool ticked)
{
    // A null box is ignored.
    if (box && box->isChecked() != ticked)
        box->setChecked(ticked);
}

} // namespace

TAdvancedSet::TAdvancedSet(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TAdvancedSet>())
{
    setObjectName(QStringLiteral("AdvancedSet"));
    ui->setupUi(this);
    // A fixed-size window with a title bar and its close button only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The tempo takes at most four characters, as "5000" or "-95".
    if (auto *tempoText = ui->SpEdtSoundTouchTempo->findChild<QLineEdit *>())
        tempoText->setMaxLength(4);
    // Runs after setupUi, so the form's initial values do not fire any handler.
    ConnectHandlers();
}

TAdvancedSet::~TAdvancedSet() = default;

void TAdvancedSet::ConnectHandlers()
{
    connect(ui->btOk, &QAbstractButton::clicked, this, &TAdvancedSet::btOKClick);
    // Every way of closing (Ok, Escape, the title bar) ends in done(), which emits finished.
    connect(this, &QDialog::finished, this, &TAdvancedSet::FormClose);

    // toggled fires only on a real change of state, including a programmatic setChecked from
    // SetBox or FormShow.
    const struct {
        QCheckBox *box;
        void (TAdvancedSet::*handler)();
    } boxes[] = {
        {ui->chLFEtoLR, &TAdvancedSet::chLFEtoLRClick},
        {ui->chOutputMode, &TAdvancedSet::chOutputModeClick},
        {ui->chDNR, &TAdvancedSet::chDNRClick},
        {ui->chNormalize, &TAdvancedSet::chNormalizeClick},
        {ui->chRearChan, &TAdvancedSet::chRearChanClick},
        {ui->chManGain, &TAdvancedSet::chManGainClick},
        {ui->chSoundTouchFRC, &TAdvancedSet::chSoundTouchFRCClick},
        {ui->chSoundTouchTempo, &TAdvancedSet::chSoundTouchTempoClick},
        {ui->chSoundTouchPitch, &TAdvancedSet::chSoundTouchPitchClick},
        {ui->chSoundTouchRate, &TAdvancedSet::chSoundTouchRateClick},
        {ui->chSoundTouchQuicker, &TAdvancedSet::chSoundTouchQuickerClick},
        {ui->chSoundTouchDisAntiAlias, &TAdvancedSet::chSoundTouchDisAntiAliasClick},
        {ui->chPartialEncStart, &TAdvancedSet::chPartialEncStartClick},
        {ui->chPartialEncEnd, &TAdvancedSet::chPartialEncEndClick},
        {ui->chExternalPlugDLLName, &TAdvancedSet::chExternalPlugDLLNameClick},
        {ui->chExternalPlugFunc, &TAdvancedSet::chExternalPlugFuncClick},
        {ui->chEqualizer, &TAdvancedSet::chEqualizerClick},
        {ui->chAppendSilence, &TAdvancedSet::chAppendSilenceClick},
        {ui->chNoID3Tags, &TAdvancedSet::chNoID3TagsClick},
        {ui->chOutputLog, &TAdvancedSet::chOutputLogClick},
        {ui->chOutputLoga, &TAdvancedSet::chOutputLogaClick},
    };
    for (const auto &b : boxes)
        connect(b.box, &QAbstractButton::toggled, this, b.handler);
    // activated fires only on a user's choice, never on setCurrentIndex. That is why FormShow
    // calls cbOutputModeChange itself.
    connect(ui->cbOutputMode, &QComboBox::activated, this, &TAdvancedSet::cbOutputModeChange);

    // textChanged fires on typing and also on setText, so DecibelRule and edNormalizeChange
    // re-enter their own handler when they rewrite the text.
    const struct {
        QLineEdit *edit;
        void (TAdvancedSet::*handler)();
    } edits[] = {
        {ui->edLFEtoLR, &TAdvancedSet::edLFEtoLRChange},
        {ui->edManGain, &TAdvancedSet::edManGainChange},
        {ui->edNormalize, &TAdvancedSet::edNormalizeChange},
        {ui->ed1SoundTouchFRC, &TAdvancedSet::ed1SoundTouchFRCChange},
        {ui->ed2SoundTouchFRC, &TAdvancedSet::ed2SoundTouchFRCChange},
        {ui->edPartialEncStart, &TAdvancedSet::edPartialEncStartChange},
        {ui->edPartialEncEnd, &TAdvancedSet::edPartialEncEndChange},
        {ui->edExternalPlugName, &TAdvancedSet::edExternalPlugNameChange},
        {ui->edExternalPlugFunc, &TAdvancedSet::edExternalPlugFuncChange},
        {ui->edEqualizer, &TAdvancedSet::edEqualizerChange},
        {ui->edAppendSilence, &TAdvancedSet::edAppendSilenceChange},
    };
    for (const auto &e : edits)
        connect(e.edit, &QLineEdit::textChanged, this, e.handler);
    // valueChanged also fires on setValue, so values loaded by FormShow refresh the fragments too.
    connect(ui->SpEdtSoundTouchTempo, &QSpinBox::valueChanged, this, &TAdvancedSet::SpEdtSoundTouchTempoChange);
    connect(ui->SpEdtSoundTouchPitch, &QSpinBox::valueChanged, this, &TAdvancedSet::SpEdtSoundTouchPitchChange);
    connect(ui->SpEdtSoundTouchRate, &QSpinBox::valueChanged, this, &TAdvancedSet::SpEdtSoundTouchRateChange);

    // Key filters, file pickers and hints.
    for (QLineEdit *edit : {ui->edLFEtoLR, ui->edManGain, ui->edNormalize, ui->ed1SoundTouchFRC,
                            ui->ed2SoundTouchFRC, ui->edPartialEncStart, ui->edPartialEncEnd, ui->edAppendSilence,
                            ui->edExternalPlugName, ui->edEqualizer})
        edit->installEventFilter(this);
    // Pasted or dropped text obeys the same filters as typed characters.
    for (QLineEdit *edit : {ui->edLFEtoLR, ui->edManGain})
        FilterInsertedText(edit, [](QChar c, const QString &text) {
            // edLFEtoLR and edManGain take decibel text. AdvancedKeyAccepted judges each character
            // against the edit's current text.
            return AdvancedKeyAccepted(AdvancedKeySet::Decibel, c, text);
        });
    for (QLineEdit *edit : {ui->edNormalize, ui->ed1SoundTouchFRC, ui->ed2SoundTouchFRC, ui->edPartialEncStart,
                            ui->edPartialEncEnd, ui->edAppendSilence})
        FilterInsertedText(edit, [](QChar c, const QString &text) {
            // The other numeric edits use the Number key set.
            return AdvancedKeyAccepted(AdvancedKeySet::Number, c, text);
        });
    for (QCheckBox *box : {ui->chOutputMode, ui->chDNR, ui->chNormalize, ui->chSoundTouchTempo,
                           ui->chSoundTouchPitch, ui->chSoundTouchRate}) {
        // With mouse tracking on, MouseMove reaches the filter without a pressed button, so the
        // hint is set before the tooltip shows.
        box->setMouseTracking(true);
        box->installEventFilter(this);
    }
}

// ---- Events ------------------------------------------------------------------------------------

void TAdvancedSet::showEvent(QShowEvent *event)
{
    // A spontaneous show, such as a restore from minimised, does not reload the settings, so edits
    // made since the last load stay.
    if (!event->spontaneous()) {
        CentreOnMainForm(this);
        FormShow();
    }
    QDialog::showEvent(event);
}

bool TAdvancedSet::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *edit = qobject_cast<QLineEdit *>(watched);
        // The two path edits take any key; a click on them opens a file picker below.
        if (!edit || edit == ui->edExternalPlugName || edit == ui->edEqualizer)
            break;
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString typed = key->text();
        // Only typed characters are filtered; editing keys and shortcuts (Ctrl+C, Ctrl+V ...)
        // pass.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            break;
        // Backspace is the only control character passed to AdvancedKeyAccepted. Other control
        // characters and multi-character text pass unfiltered.
        if (typed.size() != 1 || (typed.at(0) < QLatin1Char(' ') && typed.at(0) != QChar(u'\b')))
            break;
        const AdvancedKeySet set = (edit == ui->edLFEtoLR || edit == ui->edManGain) ? AdvancedKeySet::Decibel
                                                                                      : AdvancedKeySet::Number;
        // Returning true swallows the key, so the edit never receives it.
        if (!AdvancedKeyAccepted(set, typed.at(0), edit->text()))
            return true;
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        auto *edit = qobject_cast<QLineEdit *>(watched);
        // Only a left-button release inside an enabled edit opens a picker, so a press that is
        // dragged out and released elsewhere does nothing.
        if (mouse->button() != Qt::LeftButton || !edit || !edit->isEnabled()
            || !edit->rect().contains(mouse->position().toPoint()))
            break;
        // Run the picker once the edit has finished with the click.
        if (edit == ui->edExternalPlugName)
            QMetaObject::invokeMethod(this, &TAdvancedSet::edExternalPlugNameClick, Qt::QueuedConnection);
        else if (edit == ui->edEqualizer)
            QMetaObject::invokeMethod(this, &TAdvancedSet::edEqualizerClick, Qt::QueuedConnection);
        break;
    }
    case QEvent::Enter:
    case QEvent::MouseMove:
    case QEvent::ToolTip:
        // The hint text is fetched again on each enter, move or tooltip event, so it follows
        // whatever LanguageStrings returns at that moment.
        if (watched == ui->chOutputMode)
            chOutputModeMouseMove();
        else if (watched == ui->chDNR)
            chDNRMouseMove();
        else if (watched == ui->chNormalize)
            chNormalizeMouseMove();
        else if (watched == ui->chSoundTouchTempo)
            chSoundTouchTempoMouseMove();
        else if (watched == ui->chSoundTouchPitch)
            chSoundTouchPitchMouseMove();
        else if (watched == ui->chSoundTouchRate)
            chSoundTouchRateMouseMove();
        break;
    default:
        break;
    }
    // Apart from a rejected key, no event is consumed here.
    return QDialog::eventFilter(watched, event);
}

// ---- Shared steps ------------------------------------------------------------------------------

void TAdvancedSet::Rebuild()
{
    // Before the main form exists nothing is rebuilt.
    if (MainForm)
        MainForm->KDCmdl();
}

void TAdvancedSet::RefreshFragments()
{
    AdvancedFragmentInput in;
    in.FRC = ui->chSoundTouchFRC->isChecked();
    in.FRCFrom = ui->ed1SoundTouchFRC->text();
    in.FRCTo = ui->ed2SoundTouchFRC->text();
    in.Tempo = ui->chSoundTouchTempo->isChecked();
    // The spin edits show their numbers in the user's notation; the command line takes ASCII
    // digits and the plain minus sign.
    in.TempoText = QLocale::c().toString(ui->SpEdtSoundTouchTempo->value());
    in.Pitch = ui->chSoundTouchPitch->isChecked();
    in.PitchText = QLocale::c().toString(ui->SpEdtSoundTouchPitch->value());
    in.Rate = ui->chSoundTouchRate->isChecked();
    in.RateText = QLocale::c().toString(ui->SpEdtSoundTouchRate->value());
    in.Quicker = ui->chSoundTouchQuicker->isChecked();
    in.DisAntiAlias = ui->chSoundTouchDisAntiAlias->isChecked();
    in.PluginDLL = ui->chExternalPlugDLLName->isChecked();
    in.PluginName = ui->edExternalPlugName->text();
    in.PluginFunc = ui->chExternalPlugFunc->isChecked();
    in.PluginFuncName = ui->edExternalPlugFunc->text();
    // All fragments are rebuilt from all inputs on each call, so a change through one handler
    // never leaves another fragment stale.
    const AdvancedFragments f = BuildAdvancedFragments(in);
    SoundTouchFRCArg = f.FRC;
    SoundTouchTempoArg = f.Tempo;
    SoundTouchPitchArg = f.Pitch;
    SoundTouchRateArg = f.Rate;
    SoundTouchQuickArg = f.Quick;
    SoundTouchNaaArg = f.Naa;
    PluginNameArg = f.PluginName;
    PluginFuncArg = f.PluginFunc;
}

void TAdvancedSet::DecibelRule(QLineEdit *edit)
{
    const QString text = edit->text();
    // When DecibelText returns the text unchanged nothing is rewritten, and this ends the re-entry
    // caused by setText.
    const QString wanted = DecibelText(text);
    if (wanted != text) {
        // Keep the caret where the user is typing, in front of the appended ending.
        const int caret = edit->cursorPosition();
        edit->setText(wanted); // runs the change handler again, which finds the ending
        edit->setCursorPosition(caret);
    }
    // After a rewrite, Rebuild runs both in the re-entered call and here.
    Rebuild();
}

void TAdvancedSet::ShowMessageBox(const QString &text, bool error)
{
    if (MessageHook) {
        MessageHook(this, text, error);
        return;
    }
    // done() hides the dialog before finished is emitted, so a message raised from FormClose is
    // parented to the main form.
    QWidget *parent = isVisible() ? static_cast<QWidget *>(this) : MainFormWidget();
    QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Information, QApplication::applicationDisplayName(),
                    text, QMessageBox::Ok, parent);
    box.exec();
}

QString TAdvancedSet::RunOpenDialog(const QString &dialogName, const QString &filter, const QString &fileName)
{
    if (OpenDialogHook)
        return OpenDialogHook(this, dialogName, filter, fileName);
    QFileDialog dialog(this);
    dialog.setObjectName(dialogName);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(filter);
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    // A cancel or an empty selection returns an empty string, which the callers treat as no
    // choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

// ---- Box handlers ------------------------------------------------------------------------------

void TAdvancedSet::btOKClick()
{
    // accept() goes through done(), so the settings are saved by FormClose.
    accept();
}

void TAdvancedSet::chLFEtoLRClick()
{
    ui->edLFEtoLR->setEnabled(ui->chLFEtoLR->isChecked());
    // Enabling the edit does not change its text, so DecibelRule is called directly to normalise
    // it and rebuild.
    DecibelRule(ui->edLFEtoLR);
}

void TAdvancedSet::chOutputModeClick()
{
    ui->cbOutputMode->setEnabled(ui->chOutputMode->isChecked());
    // Reuses the list's handler, which rebuilds.
    cbOutputModeChange();
}

// These boxes enable nothing; they only rebuild.
void TAdvancedSet::chDNRClick() { Rebuild(); }
void TAdvancedSet::chRearChanClick() { Rebuild(); }
void TAdvancedSet::chNoID3TagsClick() { Rebuild(); }
void TAdvancedSet::chOutputLogaClick() { Rebuild(); }
void TAdvancedSet::cbOutputModeChange() { Rebuild(); }

void TAdvancedSet::chNormalizeClick()
{
    const bool ticked = ui->chNormalize->isChecked();
    ui->edNormalize->setEnabled(ticked);
    ui->lbNormalize->setEnabled(ticked);
    // Normalisation and manual gain exclude each other by disabling, never by unticking.
    ui->chManGain->setEnabled(!ticked);
    // Runs the normalise handler, so the text is checked and the command line rebuilt.
    edNormalizeChange();
}

void TAdvancedSet::chManGainClick()
{
    const bool ticked = ui->chManGain->isChecked();
    ui->edManGain->setEnabled(ticked);
    // Manual gain and the main window's gain mode exclude each other: the user's gain choice
    // turns the other way, whatever row the main window's gain box shows. A gain box ticked
    // again runs its own handler, which disables this box.
    if (MainForm)
        MainForm->ManualGainSet(ticked);
    // The box is disabled, never unticked, so its stored tick survives.
    ui->chNormalize->setEnabled(!ticked);
    DecibelRule(ui->edManGain);
}

void TAdvancedSet::chSoundTouchFRCClick()
{
    const bool ticked = ui->chSoundTouchFRC->isChecked();
    // The two rate edits and their labels are enabled together.
    for (QWidget *w : {static_cast<QWidget *>(ui->ed1SoundTouchFRC), static_cast<QWidget *>(ui->ed2SoundTouchFRC),
                       static_cast<QWidget *>(ui->lbSoundTouchFRC), static_cast<QWidget *>(ui->Label1)})
        w->setEnabled(ticked);
    RefreshFragments();
    Rebuild();
}

void TAdvancedSet::chSoundTouchTempoClick()
{
    ui->SpEdtSoundTouchTempo->setEnabled(ui->chSoundTouchTempo->isChecked());
    RefreshFragments();
    Rebuild();
}

void TAdvancedSet::chSoundTouchPitchClick()
{
    ui->SpEdtSoundTouchPitch->setEnabled(ui->chSoundTouchPitch->isChecked());
    RefreshFragments();
    Rebuild();
}

void TAdvancedSet::chSoundTouchRateClick()
{
    ui->SpEdtSoundTouchRate->setEnabled(ui->chSoundTouchRate->isChecked());
    RefreshFragments();
    Rebuild();
}

void TAdvancedSet::chSoundTouchQuickerClick()
{
    RefreshFragments();
    Rebuild();
}

void TAdvancedSet::chSoundTouchDisAntiAliasClick()
{
    RefreshFragments();
    Rebuild();
}

void TAdvancedSet::chPartialEncStartClick()
{
    const bool ticked = ui->chPartialEncStart->isChecked();
    ui->edPartialEncStart->setEnabled(ticked);
    ui->lbPartialEncStart->setEnabled(ticked);
    Rebuild();
}

void TAdvancedSet::chPartialEncEndClick()
{
    const bool ticked = ui->chPartialEncEnd->isChecked();
    ui->edPartialEncEnd->setEnabled(ticked);
    ui->lbPartialEncEnd->setEnabled(ticked);
    Rebuild();
}

void TAdvancedSet::chAppendSilenceClick()
{
    const bool ticked = ui->chAppendSilence->isChecked();
    ui->edAppendSilence->setEnabled(ticked);
    ui->lbAppendSilence->setEnabled(ticked);
    Rebuild();
}

void TAdvancedSet::chEqualizerClick()
{
    ui->edEqualizer->setEnabled(ui->chEqualizer->isChecked());
    Rebuild();
}

void TAdvancedSet::chExternalPlugDLLNameClick()
{
    const bool ticked = ui->chExternalPlugDLLName->isChecked();
    // The function box follows the DLL box (its own handler runs when its state changes).
    ui->chExternalPlugFunc->setEnabled(ticked);
    // SetBox runs chExternalPlugFuncClick only when the state changes, and after it the function
    // box's tick matches the DLL box's.
    SetBox(ui->chExternalPlugFunc, ticked);
    ui->edExternalPlugName->setEnabled(ticked);
    ui->edExternalPlugFunc->setEnabled(ticked);
    RefreshFragments();
    Rebuild();
}

void TAdvancedSet::chExternalPlugFuncClick()
{
    ui->edExternalPlugFunc->setEnabled(ui->chExternalPlugFunc->isChecked());
    RefreshFragments();
    Rebuild();
}

void TAdvancedSet::chOutputLogClick()
{
    // The second log box is usable only while the first is ticked. Its own tick is left as it is.
    ui->chOutputLoga->setEnabled(ui->chOutputLog->isChecked());
    Rebuild();
}

// ---- Value handlers ----------------------------------------------------------------------------

void TAdvancedSet::edLFEtoLRChange() { DecibelRule(ui->edLFEtoLR); }
void TAdvancedSet::edManGainChange() { DecibelRule(ui->edManGain); }

void TAdvancedSet::edNormalizeChange()
{
    // NormalizeText returns the text to show and whether the input was over the limit.
    const NormalizeOutcome outcome = NormalizeText(ui->edNormalize->text());
    if (outcome.Text != ui->edNormalize->text())
        ui->edNormalize->setText(outcome.Text); // runs this handler again with "100"
    if (outcome.TooLong)
        ShowMessageBox(LanguageStrings.NormalizeMaxValue, false);
    Rebuild();
}

void TAdvancedSet::ed1SoundTouchFRCChange()
{
    // The FRC edits feed fragments, so the fragments are refreshed before the rebuild.
    RefreshFragments();
    Rebuild();
}

void TAdvancedSet::ed2SoundTouchFRCChange()
{
    RefreshFragments();
    Rebuild();
}

void TAdvancedSet::SpEdtSoundTouchTempoChange()
{
    RefreshFragments();
    Rebuild();
}

void TAdvancedSet::SpEdtSoundTouchPitchChange()
{
    RefreshFragments();
    Rebuild();
}

void TAdvancedSet::SpEdtSoundTouchRateChange()
{
    RefreshFragments();
    Rebuild();
}

void TAdvancedSet::edExternalPlugNameChange()
{
    RefreshFragments();
    Rebuild();
}

void TAdvancedSet::edExternalPlugFuncChange()
{
    RefreshFragments();
    Rebuild();
}

// These values have no fragment of their own, so a change only rebuilds.
void TAdvancedSet::edPartialEncStartChange() { Rebuild(); }
void TAdvancedSet::edPartialEncEndChange() { Rebuild(); }
void TAdvancedSet::edEqualizerChange() { Rebuild(); }
void TAdvancedSet::edAppendSilenceChange() { Rebuild(); }

// ---- File pickers ------------------------------------------------------------------------------

void TAdvancedSet::edExternalPlugNameClick()
{
    // The present path seeds the dialog, so it opens on the file already chosen.
    const QString chosen = RunOpenDialog(QStringLiteral("OpenDialogExternalPlug"), QStringLiteral("dll Files (*.dll)"),
                                         ui->edExternalPlugName->text());
    if (!chosen.isEmpty()) {
        ui->edExternalPlugName->setText(chosen);
        RefreshFragments();
    }
    // A cancelled picker still rebuilds.
    Rebuild();
}

void TAdvancedSet::edEqualizerClick()
{
    const QString chosen = RunOpenDialog(QStringLiteral("OpenDialogSuperEqualizer"),
                                         QStringLiteral("SuperEQU Preset File (*.eq)"), ui->edEqualizer->text());
    if (!chosen.isEmpty())
        ui->edEqualizer->setText(chosen);
    Rebuild();
}

// ---- Hints -------------------------------------------------------------------------------------

void TAdvancedSet::chOutputModeMouseMove() { ui->chOutputMode->setToolTip(LanguageStrings.OutputModeHint()); }
// Each hint is set only when the event filter asks for it.
void TAdvancedSet::chDNRMouseMove() { ui->chDNR->setToolTip(LanguageStrings.DNRHint()); }
void TAdvancedSet::chNormalizeMouseMove() { ui->chNormalize->setToolTip(LanguageStrings.NormalizeHint()); }
void TAdvancedSet::chSoundTouchTempoMouseMove() { ui->chSoundTouchTempo->setToolTip(LanguageStrings.TempoHint()); }
void TAdvancedSet::chSoundTouchPitchMouseMove() { ui->chSoundTouchPitch->setToolTip(LanguageStrings.PitchHint()); }
void TAdvancedSet::chSoundTouchRateMouseMove() { ui->chSoundTouchRate->setToolTip(LanguageStrings.RateHint()); }

// ---- Load and save -----------------------------------------------------------------------------

namespace {

// One key of [Zolvane] and its control, in reading order.
struct SettingKey {
    // The key name as stored; it is converted with fromLatin1.
    const char *key;
    QWidget *control;
};

// Order matters on load. dllfunc_check comes after dllname_check, so the stored function tick
// replaces the one that chExternalPlugDLLNameClick copies from the DLL box.
std::vector<SettingKey> SettingKeys(Ui::TAdvancedSet &ui)
{
    return {
        {"check_lfe", ui.chLFEtoLR},
        {"lfe", ui.edLFEtoLR},
        {"output_mode_check", ui.chOutputMode},
        {"output_mode", ui.cbOutputMode},
        {"check_normalize", ui.chNormalize},
        {"normalize", ui.edNormalize},
        {"dnr_check", ui.chDNR},
        {"rear_chan", ui.chRearChan},
        {"man_gain_check", ui.chManGain},
        {"man_gain", ui.edManGain},
        {"check_convfr", ui.chSoundTouchFRC},
        {"in_convfr", ui.ed1SoundTouchFRC},
        {"out_convfr", ui.ed2SoundTouchFRC},
        {"tempo_check", ui.chSoundTouchTempo},
        {"tempo", ui.SpEdtSoundTouchTempo},
        {"pitch_check", ui.chSoundTouchPitch},
        {"pitch", ui.SpEdtSoundTouchPitch},
        {"rate_check", ui.chSoundTouchRate},
        {"rate", ui.SpEdtSoundTouchRate},
        {"quicker_tempo", ui.chSoundTouchQuicker},
        {"naa", ui.chSoundTouchDisAntiAlias},
        {"check_start", ui.chPartialEncStart},
        {"partial_start", ui.edPartialEncStart},
        {"check_end", ui.chPartialEncEnd},
        {"partial_end", ui.edPartialEncEnd},
        {"dllname_check", ui.chExternalPlugDLLName},
        {"dllname", ui.edExternalPlugName},
        {"dllfunc_check", ui.chExternalPlugFunc},
        {"dllfunc", ui.edExternalPlugFunc},
        {"eq_check", ui.chEqualizer},
        {"eq_name", ui.edEqualizer},
        {"silence_check", ui.chAppendSilence},
        {"silence_append", ui.edAppendSilence},
        {"output_log", ui.chOutputLog},
        {"output_loga", ui.chOutputLoga},
        {"noid3tags", ui.chNoID3Tags},
    };
}

// Returns the first selected top-level row, or null when there is no list or no selection.
QTreeWidgetItem *SelectedJobRow(QTreeWidget *list)
{
    if (!list)
        return nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->isSelected())
            return list->topLevelItem(i);
    }
    return nullptr;
}

} // namespace

void TAdvancedSet::FormShow()
{
    // 1. The settings of the last close, key by key; each change runs its control's handler.
    const QString path = SettingsFilePath();
    // With no settings file the controls keep their present values.
    if (QFileInfo::exists(path)) {
        const TIniFile settings(path);
        for (const SettingKey &k : SettingKeys(*ui)) {
            const QString key = QString::fromLatin1(k.key);
            if (auto *box = qobject_cast<QCheckBox *>(k.control)) {
                // A missing key reads as 0 and unticks the box. Any value other than 0 or 1 leaves
                // the box as it is.
                const int value = settings.ReadInteger(kSection, key, 0);
                if (value == 0 || value == 1)
                    SetBox(box, value == 1);
            } else if (auto *edit = qobject_cast<QLineEdit *>(k.control)) {
                // The edit's present text is the default, so a missing key keeps it.
                SetStoredText(edit, settings.ReadString(kSection, key, edit->text()));
            } else if (auto *spin = qobject_cast<QSpinBox *>(k.control)) {
                // A text that is no whole number leaves the value; one outside the range is
                // taken to the nearest limit.
                bool ok = false;
                // For example, a stored " 120 " trims to 120, while "1.5" fails toInt and leaves
                // the value.
                const int value =
                    settings.ReadString(kSection, key, QLocale::c().toString(spin->value())).trimmed().toInt(&ok);
                if (ok)
                    spin->setValue(value);
            } else if (auto *list = qobject_cast<QComboBox *>(k.control)) {
                const int index = settings.ReadInteger(kSection, key, list->currentIndex());
                // An index outside the list keeps the present item. A new item is a change of the
                // option, so the command line follows it.
                if (index >= 0 && index < list->count() && index != list->currentIndex()) {
                    list->setCurrentIndex(index);
                    // setCurrentIndex does not emit activated, so the handler is called by hand.
                    cbOutputModeChange();
                }
            }
        }
    }
    // 2. The decoder and tempo options follow the selected job's input type.
    if (MainForm) {
        // Only the first selected row counts. With no row, or no list found, the options stay as
        // loaded.
        if (QTreeWidgetItem *row = SelectedJobRow(MainFormChild<QTreeWidget>("InputListView")))
            MainForm->WAVasInput(row->text(jcFilename).toLocal8Bit());
    }
    // 3. The transcoder always writes its log when the dialog has been shown.
    SetBox(ui->chOutputLog, true);
}

void TAdvancedSet::FormClose()
{
    try {
        // Commit is reached only after every key has been written. An exception from a write skips
        // it.
        TIniSavePass pass(SettingsFilePath());
        TIniFile settings(SettingsFilePath());
        for (const SettingKey &k : SettingKeys(*ui)) {
            const QString key = QString::fromLatin1(k.key);
            // Boxes are stored as 1 or 0, spin values as C-locale text and the list as its index,
            // which are the forms FormShow reads back.
            if (auto *box = qobject_cast<QCheckBox *>(k.control))
                settings.WriteInteger(kSection, key, box->isChecked() ? 1 : 0);
            else if (auto *edit = qobject_cast<QLineEdit *>(k.control))
                settings.WriteString(kSection, key, edit->text());
            else if (auto *spin = qobject_cast<QSpinBox *>(k.control))
                settings.WriteString(kSection, key, QLocale::c().toString(spin->value()));
            else if (auto *list = qobject_cast<QComboBox *>(k.control))
                settings.WriteInteger(kSection, key, list->currentIndex());
        }
        pass.Commit();
    } catch (const EIniFileException &error) {
        // An empty text from SettingsErrorToTell means the error is not shown.
        if (const QString text = SettingsErrorToTell(error); !text.isEmpty())
            ShowMessageBox(text, true);
    }
}
