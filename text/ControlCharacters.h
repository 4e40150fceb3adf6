#pragma once

#include <QString>

// A control character: C0, DEL and C1 (U+0000 to U+001F and U+007F to
// U+009F). Printed or drawn as it is, it could drive the terminal it is
// printed on, split a line, or vanish from a picture.
bool IsControlCharacter(char16_t c);

// How an escape is written; both are plain ASCII.
enum class EscapeForm {
    // What a terminal user reads: the usual letters where there is one
    // (\a \b \t \n \v \f \r, \e for escape), \xhh otherwise (\x00, \x7f,
    // \x9b).
    Terminal,
    // What a picture shows: \xHH for every control character (\x0A, \x1B),
    // and \uXXXX for what no XML or Unicode text can hold (U+FFFE, U+FFFF, a
    // lone surrogate), so every character can be seen and every format holds
    // it.
    Picture,
};

// The text with every control character (and, in a picture, every character
// no format holds) written as its escape; all else stays as it is. A byte a
// file name holds that is no character (text/FileNames.h) is written as the
// byte, \xhh in a terminal's form and \xHH in a picture's.
QString EscapeControlCharacters(const QString &text, EscapeForm form = EscapeForm::Terminal);
