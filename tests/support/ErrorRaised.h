#pragma once

#include "text/Errors.h"

#include <QString>

#include <functional>

// What running the call raised: "ConvertError: <message>",
// "RangeError: <message>", "InOutError: <message>", or "nothing". Header
// only, so the core's tests use it without the widget floors.
inline QString ErrorRaisedBy(const std::function<void()> &call)
{
    try {
        call();
    } catch (const ConvertError &error) {
        return QStringLiteral("ConvertError: ") + error.message();
    } catch (const RangeError &error) {
        return QStringLiteral("RangeError: ") + error.message();
    } catch (const InOutError &error) {
        return QStringLiteral("InOutError: ") + error.message();
    } catch (const CalvexError &error) {
        return QStringLiteral("CalvexError: ") + error.message();
    }
    return QStringLiteral("nothing");
}
