#include "commands/RunCommand.h"

#include "sheet/Messages.h"
#include "text/Errors.h"

#include <QString>

void RunCommand(QWidget *parent, const std::function<void()> &command)
{
    const std::optional<QString> failure = FailureOf(command);
    if (!failure)
        return;
    // Shown outside the handlers, so a box never runs while an exception is live.
    try {
        ShowErrorReport(parent, *failure);
    } catch (...) {
        // A failure to report cannot be reported; the program goes on.
    }
}
