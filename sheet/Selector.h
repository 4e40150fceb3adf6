#pragma once

#include "circuit/Circuit.h"

#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QStringListModel>

class QCompleter;
class QValidator;

// The items of one kind of selector and the one inline completer that every
// selector of that kind shares.
class SelectorVocabulary : public QStringListModel
{
    Q_OBJECT

public:
    SelectorVocabulary(const QStringList &items, QObject *parent);
    QCompleter *completer() const { return m_completer; }

private:
    QCompleter *m_completer;
};

// Refuses any character the circuit files cannot hold (outside the code page,
// or a line break), so such a character never enters a control, whether typed
// or pasted.
QValidator *CodePageValidator(QObject *parent);

// An editable drop-down list: the user picks an item or types any text.
class Selector : public QComboBox
{
    Q_OBJECT

public:
    Selector(SelectorVocabulary *vocabulary, QValidator *validator, QWidget *parent);

    // Chooses item index and makes the text that item's text, even when the
    // item was already current and the user has typed over it since.
    void chooseItem(int index);
};

// Every control holds at most kMaxTextLength characters.

// A cell's phase field.
class ParameterField : public QLineEdit
{
    Q_OBJECT

public:
    ParameterField(QValidator *validator, QWidget *parent);
};

// The marks Run leaves on a cell: a text Run filled in (shown bold), and a
// phase Run refused (a fuchsia background), which Run also takes off again.
void MarkFilledByRun(QLineEdit *edit, bool bold);
void MarkFilledByRun(Selector *selector, bool bold);
bool IsMarkedFilledByRun(const QLineEdit *edit);
bool IsMarkedFilledByRun(const Selector *selector);
void MarkRefusedPhase(QLineEdit *edit, bool fuchsia);
void MarkRefusedPhase(Selector *selector, bool fuchsia);
bool IsMarkedRefusedPhase(const QLineEdit *edit);
bool IsMarkedRefusedPhase(const Selector *selector);
inline const QColor kFuchsia(255, 0, 255);
