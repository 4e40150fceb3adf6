#pragma once

#include <QString>

// The text with every control character (C0, DEL and C1: U+0000 to U+001F
// and U+007F to U+009F) written as an escape a terminal shows as it is: the
// usual letters where there is one (\a \b \t \n \v \f \r, \e for escape),
// \xHH otherwise (\x00, \x7f, \x9b). A file name or a text from a file then
// cannot drive the terminal it is printed on, nor split its line. A byte a
// file name holds that is no character (text/FileNames.h) is \xHH as well.
QString EscapeControlCharacters(const QString &text);
