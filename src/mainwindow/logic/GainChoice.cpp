#include "GainChoice.h"

#include "JobListRules.h"

bool JobRunsWithGainMode(const QString &fileName, bool chosen)
{
    if (!IsListOrMuxFile(fileName))
        return chosen;
    return !IsMuxFile(fileName);
}

bool GainChoice::Shown(const QString &selectedRow, bool batchRunning) const
{
    if (batchRunning || selectedRow.isEmpty())
        return m_ticked;
    return ForRow(selectedRow);
}
