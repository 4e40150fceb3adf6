// A program that needs Qt's GUI library, as the command line's would if a
// widget or a colour crept into it: the library check must name it.
#include <QColor>

int main()
{
    return QColor(Qt::red).isValid() ? 0 : 1;
}
