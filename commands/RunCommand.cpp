#include "commands/RunCommand.h"

#include "sheet/Messages.h"
#include "text/Errors.h"

#include <QString>

#include <exception>
#include <new>

void RunCommand(QWidget *parent, const std::function<void()> &command)
{
    QString failure;
    try {
        command();
        return;
    } catch (const CalvexError &error) {
        failure = error.message();
    } catch (const std::bad_alloc &) {
        failure = QStringLiteral("Out of memory");
    } catch (const std::exception &error) {
        failure = QString::fromLocal8Bit(error.what());
    } catch (...) {
        failure = QStringLiteral("Unexpected failure");
    }
    // Shown outside the handlers, so a box never runs while an exception is live.
    try {
        ShowErrorReport(parent, failure);
    } catch (...) {
        // A failure to report cannot be reported; the program goes on.
    }
}
