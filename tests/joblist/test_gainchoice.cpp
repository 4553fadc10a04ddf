// The gain-mode option below the windows: what the user chose, what the box shows for the
// selected row, the gain mode each job runs with and the mode its list holds, through a session
// of the job list and its batches, the advanced dialog's manual gain, the settings file and the
// presets.

#include "GainChoice.h"

#include <gtest/gtest.h>

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace {

// What the user or the program does, and what the gain box shows afterwards.
enum class Op {
    Add,        // files added: the first row is selected
    Select,     // a row clicked
    Tick,       // the box ticked by hand
    Untick,     // the box unticked by hand
    ManGainOn,  // the manual gain ticked in the advanced dialog
    ManGainOff, // the manual gain unticked in the advanced dialog
    LoadOn,     // the settings file read with the gain mode ticked
    LoadOff,    // the settings file read with the gain mode unticked
    Preset,     // a preset or a page switch: the gain-mode rule runs for the user
    Clear,      // Clear List: no row selected
    Start,      // the batch starts
    Job,        // the job of a row starts (the runner selects the row)
    End,        // the batch ends
    Quit,       // the progress frame's Quit: the last row is selected
};

struct Step {
    Op op;
    const char *row;              // Add, Select, Job, Quit: the row selected
    bool box;                     // the box afterwards
    std::optional<bool> jobGain;  // Job: whether the job runs with the gain mode
    const char *mode = nullptr;   // when given, the gain mode of the list afterwards
};

// The user's mode at the start of every case, and the first mode of the page.
const char *const UsersMode = "PostGain";
const char *const FirstMode = "HybridGain";

// The gain box and list of a window, driven as the main window drives them.
class Window
{
public:
    explicit Window(bool ticked) : m_choice(ticked), m_box(ticked) {}

    void Do(const Step &step, std::optional<bool> *jobGain)
    {
        switch (step.op) {
        case Op::Add:
        case Op::Select:
        case Op::Quit:
        case Op::Job:
            m_selected = QString::fromUtf8(step.row);
            break;
        case Op::Clear:
            m_selected.clear();
            break;
        case Op::Tick:
        case Op::Untick:
            // A click is the user's choice, and the box shows it; its handler runs the rule.
            m_box = step.op == Op::Tick;
            m_choice.BoxSet(m_box);
            RunRule(false);
            return;
        case Op::ManGainOn:
        case Op::ManGainOff:
            Restarted(m_choice.ManualGainSet(step.op == Op::ManGainOn));
            break;
        case Op::LoadOn:
        case Op::LoadOff:
            Restarted(m_choice.Choose(step.op == Op::LoadOn));
            break;
        case Op::Preset:
            RunRule(false);
            return;
        case Op::Start:
            m_running = true;
            break;
        case Op::End:
            m_running = false;
            return; // the box stays as the batch left it
        }
        // Every change of the selection or of the choice, and the start, show the box for the
        // selected row; where the box changes, its handler runs the rule for the showing.
        const GainChoice before = m_choice;
        const bool shown = m_choice.Shown(m_selected, m_running);
        if (shown != m_box) {
            m_box = shown;
            RunRule(true);
        }
        EXPECT_TRUE(m_choice == before); // showing chooses nothing
        if (step.op == Op::Job)
            *jobGain = m_choice.ForRow(m_selected);
    }
    bool Box() const { return m_box; }
    const std::string &Mode() const { return m_mode; }
    const GainChoice &Choice() const { return m_choice; }

private:
    void RunRule(bool showing)
    {
        // The page's modes are the same all through a case: keeping the mode keeps it.
        if (m_choice.ListStep(m_box, showing) == GainListStep::FirstOfPage)
            m_mode = FirstMode;
    }
    void Restarted(bool restarted)
    {
        if (restarted)
            m_mode = FirstMode;
    }

    GainChoice m_choice;
    bool m_box = false;
    bool m_running = false;
    QString m_selected;
    std::string m_mode = UsersMode;
};

const char *const Mux = "/films/Season 1/a.mux";
const char *const Lst = "Vol. 2.lst";
const char *const Song = "song.wav";
const char *const Other = "Vol. 2 - other.mux.wav";

} // namespace

TEST(GainChoice, EachRowShowsAndRunsWithTheGainModeOfItsJob)
{
    struct Case {
        const char *what;
        bool ticked; // the user's choice at the start
        std::vector<Step> steps;
        bool stored; // the user's choice at the end, as the settings file keeps it
    };
    const std::vector<Case> cases = {
        {"ticked, a mux row first: only the mux job runs without the gain mode",
         true,
         {{Op::Add, Mux, false, {}},
          {Op::Select, Song, true, {}},
          {Op::Select, Mux, false, {}},
          {Op::Start, nullptr, true, {}},
          {Op::Job, Mux, true, false},
          {Op::Job, Song, true, true},
          {Op::Job, Other, true, true},
          {Op::End, nullptr, true, {}},
          {Op::Quit, Other, true, {}}},
         true},
        {"unticked, a list row: only the list job runs with the gain mode",
         false,
         {{Op::Add, Lst, true, {}},
          {Op::Select, Song, false, {}},
          {Op::Start, nullptr, false, {}},
          {Op::Job, Lst, false, true},
          {Op::Job, Song, false, false},
          {Op::End, nullptr, false, {}}},
         false},
        {"the last row a mux row: Quit shows it, the choice stays",
         true,
         {{Op::Add, Song, true, {}},
          {Op::Start, nullptr, true, {}},
          {Op::Job, Song, true, true},
          {Op::Job, Mux, true, false},
          {Op::End, nullptr, true, {}},
          {Op::Quit, Mux, false, {}},
          {Op::Select, Song, true, {}}},
         true},
        {"ticked by hand on a mux row: the choice for the other rows, the mux job still without",
         false,
         {{Op::Add, Mux, false, {}},
          {Op::Tick, nullptr, true, {}},
          {Op::Select, Song, true, {}},
          {Op::Select, Mux, false, {}},
          {Op::Start, nullptr, true, {}},
          {Op::Job, Mux, true, false},
          {Op::Job, Song, true, true}},
         true},
        {"unticked by hand during a batch: the jobs after it run without",
         true,
         {{Op::Add, Song, true, {}},
          {Op::Start, nullptr, true, {}},
          {Op::Job, Song, true, true},
          {Op::Untick, nullptr, false, {}},
          {Op::Job, Other, false, false},
          {Op::Job, Lst, false, true},
          {Op::End, nullptr, false, {}}},
         false},
        {"Clear List shows the choice",
         true,
         {{Op::Add, Mux, false, {}}, {Op::Clear, nullptr, true, {}}, {Op::Add, Lst, true, {}}},
         true},
        {"manual gain ticked on a mux row: the choice is off, and the rows after it run without",
         true,
         {{Op::Add, Mux, false, {}},
          {Op::ManGainOn, nullptr, false, {}},
          {Op::Select, Song, false, {}},
          {Op::Select, Mux, false, {}},
          {Op::Start, nullptr, false, {}},
          {Op::Job, Mux, false, false},
          {Op::Job, Song, false, false},
          {Op::End, nullptr, false, {}}},
         false},
        {"manual gain unticked on a mux row: the choice is on from the first mode, the mux row shows it off",
         false,
         {{Op::Add, Mux, false, {}, UsersMode},
          {Op::ManGainOff, nullptr, false, {}, FirstMode},
          {Op::Select, Song, true, {}, FirstMode},
          {Op::Start, nullptr, true, {}},
          {Op::Job, Song, true, true},
          {Op::Job, Mux, true, false}},
         true},
        {"manual gain ticked on a list row: the list row still shows and runs with the gain mode",
         true,
         {{Op::Add, Lst, true, {}},
          {Op::ManGainOn, nullptr, true, {}},
          {Op::Select, Song, false, {}},
          {Op::Select, Lst, true, {}},
          {Op::Start, nullptr, false, {}},
          {Op::Job, Lst, false, true},
          {Op::Job, Song, false, false}},
         false},
        {"manual gain unticked on a list row: the choice is on from the first mode",
         false,
         {{Op::Add, Lst, true, {}, UsersMode},
          {Op::ManGainOff, nullptr, true, {}, FirstMode},
          {Op::Select, Song, true, {}, FirstMode},
          {Op::Start, nullptr, true, {}},
          {Op::Job, Song, true, true}},
         true},
        {"manual gain unticked while the choice is on already: the mode stays",
         true,
         {{Op::Add, Song, true, {}, UsersMode}, {Op::ManGainOff, nullptr, true, {}, UsersMode}},
         true},
        {"the settings file on a mux row and on a list row: the choice, from the first mode when ticked",
         false,
         {{Op::Add, Mux, false, {}},
          {Op::LoadOn, nullptr, false, {}, FirstMode},
          {Op::Select, Song, true, {}},
          {Op::Select, Lst, true, {}},
          {Op::LoadOff, nullptr, true, {}, FirstMode},
          {Op::Select, Song, false, {}}},
         false},
        {"a preset or page switch on a mux row starts the ticked choice again at the first mode",
         true,
         {{Op::Add, Mux, false, {}, UsersMode},
          {Op::Preset, nullptr, false, {}, FirstMode},
          {Op::Select, Song, true, {}, FirstMode}},
         true},
        {"a preset or page switch on a list row keeps the mode of the choice left off",
         false,
         {{Op::Add, Lst, true, {}, UsersMode},
          {Op::Preset, nullptr, true, {}, UsersMode},
          {Op::Select, Song, false, {}, UsersMode},
          {Op::Tick, nullptr, true, {}, FirstMode}},
         true},
        {"names in any case, with dots before the extension",
         true,
         {{Op::Add, "LIVE.MUX", false, {}}, {Op::Select, "a.mux.wav", true, {}}, {Op::Select, "b.wav.Mux", false, {}}},
         true},
    };
    for (const Case &c : cases) {
        Window window(c.ticked);
        int i = 0;
        for (const Step &step : c.steps) {
            std::optional<bool> jobGain;
            window.Do(step, &jobGain);
            EXPECT_EQ(window.Box(), step.box) << c.what << ", step " << i;
            EXPECT_EQ(jobGain, step.jobGain) << c.what << ", step " << i;
            if (step.mode)
                EXPECT_EQ(window.Mode(), step.mode) << c.what << ", step " << i;
            ++i;
        }
        EXPECT_EQ(window.Choice().Ticked(), c.stored) << c.what;
    }
}

TEST(GainChoice, TheStatusOfAJobTellsAGainPassOnlyWhereTheEncoderAppliesOne)
{
    struct Case {
        bool ticked;
        const char *row;
        bool surroundMp3;
        bool status;
    };
    const Case cases[] = {
        {true, "song.wav", false, true},  {true, "song.wav", true, false}, {false, "song.wav", false, false},
        {true, "a.mux", false, false},    {false, "a.lst", false, true},   {false, "a.lst", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.row) + (c.ticked ? " ticked" : " unticked") + (c.surroundMp3 ? " 5.1 MP3" : ""));
        EXPECT_EQ(GainChoice(c.ticked).InJobStatus(QString::fromUtf8(c.row), c.surroundMp3), c.status);
    }
}
