#include "FollowUpOutcome.h"

FollowUpOutcome FollowUpOutcome::unreachable(const QString &why)
{
    return refused(QString::fromUtf8(kFollowUpSaveFailed).arg(why), PromptIcon::Critical);
}

void FollowUpOutcome::show() const
{
    if (message.isEmpty())
        return;
    prompts().ask(PromptRequest { message, title, icon, PromptButtons::Ok });
}
