/*
 * Turns a list of control descriptions into a window of bare Qt widgets, and carries such a list
 * as text. BareLayoutText writes kinds and places but no texts; ReadBareControls joins them by
 * line index with a circuit file's lines, so both inputs must keep one order.
 */
#include "BareControls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

QWidget *CreateBareControls(const QList<BareControl> &controls, const QSize &client)
{
    // No parent: the caller owns the window, and deleting it deletes the controls.
    auto *window = new QWidget;
    window->setFixedSize(client);
    for (const BareControl &control : controls) {
        if (control.field) {
            auto *field = new QLineEdit(window);
            field->setGeometry(control.place);
            field->setText(control.text);
        } else {
            auto *list = new QComboBox(window);
            list->setEditable(true);
            list->setGeometry(control.place);
            list->setEditText(control.text);
        }
    }
    return window;
}

QByteArray BareLayoutText(const QList<BareControl> &controls)
{
    QByteArray text;
    for (const BareControl &control : controls) {
        const QRect &r = control.place;
        text += QByteArray::number(int(control.field)) + ' ' + QByteArray::number(r.x()) + ' '
            + QByteArray::number(r.y()) + ' ' + QByteArray::number(r.width()) + ' '
            + QByteArray::number(r.height()) + '\n';
    }
    return text;
}

QList<BareControl> ReadBareControls(const QByteArray &layout, const QByteArray &circuitFile)
{
    const QList<QByteArray> places = layout.split('\n');
    const QList<QByteArray> lines = circuitFile.split('\n');
    QList<BareControl> controls;
    // Stops at the shorter input; a skipped place still uses up its index, so later texts stay
    // aligned.
    for (qsizetype i = 0; i < places.size() && i < lines.size(); ++i) {
        const QList<QByteArray> numbers = places[i].split(' ');
        // The newline ending the layout leaves an empty last piece, which splits into one part,
        // not five.
        if (numbers.size() != 5)
            continue;
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        controls.append(
            {numbers[0] == "1",
             QRect(numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt(), numbers[4].toInt()),
             QString::fromLatin1(line)});
    }
    return controls;
}
