#include "FollowUpOutcome.h"

void FollowUpOutcome::show() const
{
    if (message.isEmpty())
        return;
    prompts().ask(PromptRequest { message, title, icon, PromptButtons::Ok });
}
