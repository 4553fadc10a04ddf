/*
 * Keeps the user's gain-mode tick and derives from it, and from a row's file name, the mode a job
 * runs with and the mode the box shows.
 */
#include "GainChoice.h"

#include "JobListRules.h"

bool JobRunsWithGainMode(const QString &fileName, bool chosen)
{
    if (!IsListOrMuxFile(fileName))
        return chosen;
    return !IsMuxFile(fileName);
}

bool GainChoice::Choose(bool ticked)
{
    // True only on a change from unticked to ticked; ticking an already ticked choice returns
    // false.
    const bool turnsTicked = ticked && !m_ticked;
    m_ticked = ticked;
    return turnsTicked;
}

bool GainChoice::Shown(const QString &selectedRow, bool batchRunning) const
{
    if (batchRunning || selectedRow.isEmpty())
        return m_ticked;
    return ForRow(selectedRow);
}

GainListStep GainChoice::ListStep(bool boxTicked, bool showing) const
{
    if (!showing && m_ticked)
        return GainListStep::FirstOfPage;
    return boxTicked ? GainListStep::KeepMode : GainListStep::Leave;
}
