#pragma once

#include <QString>

// The gain-mode option of the main window ("Mode :" box) as one value: what the user chose, and
// the gain mode every job runs with. The window shows a row's gain mode when the user selects
// the row outside a batch, and the job runner runs each row with the same, so that the command
// shown for a row is the command its job runs.
//
// A list file's job always runs with the gain mode, a mux file's never; every other job runs as
// the user chose. What a list or mux row does belongs to its job alone: the user's choice stays
// the box's during and after a batch, and is the one the settings file keeps. Whatever changes
// the gain mode for the user (a click on the box, the manual gain of the advanced dialog, the
// settings file, a page switch, a preset) changes the user's choice, whichever row the box shows;
// showing a row's gain mode changes nothing else.

// Whether the job of the input `fileName` (its name alone or with its folder) runs with the gain
// mode when the user chose `chosen`.
bool JobRunsWithGainMode(const QString &fileName, bool chosen);

// What the gain-mode rule does with the list of gain modes when it runs.
enum class GainListStep {
    Leave,       // the list stays as it is (the box unticked)
    KeepMode,    // the page's modes, the user's mode kept where the page offers it
    FirstOfPage, // the page's modes, from the first: the user's gain mode starts again
};

class GainChoice
{
public:
    explicit GainChoice(bool ticked = false) : m_ticked(ticked) {}

    // The user's choice: the box as the user, a preset, the settings file or the manual gain of
    // the advanced dialog last set it.
    bool Ticked() const { return m_ticked; }
    // A click on the box: the box shows what the user clicked, and that is the choice.
    void BoxSet(bool ticked) { m_ticked = ticked; }
    // A change of the choice that is no click on the box (the settings file): the box then shows
    // the selected row's gain mode as always. True when the choice turns ticked, as a tick of
    // the box does: the list then starts again at the page's first mode.
    bool Choose(bool ticked);
    // The manual gain of the advanced dialog ticked or unticked: it and the gain mode exclude each
    // other, so the choice turns the other way; true as for Choose.
    bool ManualGainSet(bool ticked) { return Choose(!ticked); }

    // The gain mode of the row of the input `fileName`: shown when the row is selected, and run
    // with when its job starts.
    bool ForRow(const QString &fileName) const { return JobRunsWithGainMode(fileName, m_ticked); }
    // What the box shows: the selected row's gain mode (`selectedRow` empty for none) outside a
    // batch, the user's choice while a batch runs and with no row selected.
    bool Shown(const QString &selectedRow, bool batchRunning) const;
    // Whether the job's status tells a gain pass: the row's gain mode, where the encoder applies
    // one (the 5.1 MP3 encoder, `surroundMp3`, takes none).
    bool InJobStatus(const QString &fileName, bool surroundMp3) const { return !surroundMp3 && ForRow(fileName); }

    // The gain-mode rule with the box `boxTicked`, run for the user (a click on the box, a page
    // switch, a preset) or, `showing`, because the box was set to show a row's gain mode. For the
    // user, a ticked choice starts again at the page's first mode whatever the box shows; a box
    // that shows a row's gain mode, or a list row's while the choice is off, keeps the user's
    // mode, from the modes the page offers.
    GainListStep ListStep(bool boxTicked, bool showing) const;

    bool operator==(const GainChoice &) const = default;

private:
    bool m_ticked = false;
};
