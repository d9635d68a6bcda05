#pragma once
// What a follow-up save tells its window: the message to show and whether the window
// may close.

#include "core/Seams.h"

#include <QString>

struct [[nodiscard]] FollowUpOutcome {
    bool saved = false;
    QString message; // shown with an OK button
    QString title; // "" for the program's title
    PromptIcon icon = PromptIcon::None;
    qint64 id = 0; // the row written

    static FollowUpOutcome refused(
        const QString &message, PromptIcon icon = PromptIcon::None, const QString &title = {})
    {
        FollowUpOutcome o;
        o.message = message;
        o.icon = icon;
        o.title = title;
        return o;
    }
    static FollowUpOutcome done(const QString &message, qint64 id)
    {
        FollowUpOutcome o;
        o.saved = true;
        o.message = message;
        o.id = id;
        return o;
    }
    // A database that could not be reached: reported, never passed off as a success.
    static FollowUpOutcome unreachable(const QString &why);
};

// A database failure is reported, never passed off as a success.
inline const char *const kFollowUpSaveFailed = "保存失败，记录未写入：%1";
inline const char *const kFollowUpRowGone = "找不到记录，可能已经被删除";
