/*
 * Puts the reason into the save-failed text and returns an unsaved outcome with the critical icon.
 */
#include "FollowUpOutcome.h"

FollowUpOutcome FollowUpOutcome::unreachable(const QString &why)
{
    return refused(QString::fromUtf8(kFollowUpSaveFailed).arg(why), PromptIcon::Critical);
}
