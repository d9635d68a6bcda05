/*
 * Tries to open the file; only a failure prompts, with its error text.
 */
#include "WrittenFileNotice.h"

#include "core/Seams.h"
#include "core/WrittenFile.h"

void showWhereWritten(const QString &path)
{
    if (const Status opened = WrittenFile::open(path); !opened)
        prompts().information(opened.error());
}
