#pragma once

// The floor of the window's long texts: the same texts in bare Qt controls
// of the same kinds, where the editor has them. Qt only.

#include <QList>
#include <QRect>
#include <QString>

class QWidget;

struct BareControl
{
    bool field = false; // a QLineEdit; else an editable QComboBox
    QRect place;
    QString text;
};

// A window of the given client size holding the controls.
QWidget *CreateBareControls(const QList<BareControl> &controls, const QSize &client);

// The controls as lines of "field x y w h" (field 0 or 1), one a control, and
// their texts as the lines of a circuit file, in the same order.
QByteArray BareLayoutText(const QList<BareControl> &controls);
QList<BareControl> ReadBareControls(const QByteArray &layout, const QByteArray &circuitFile);
