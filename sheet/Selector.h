#pragma once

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

// The longest text a control holds, however it comes: typed, pasted, or read
// from a circuit file, whose longer line is cut to it. Qt lays out a line
// edit's whole text on every change and paint: tens of millions of
// characters overflow its layout and crash, millions freeze the window. This
// is Qt's own default, and no phase or gate comes near it.
inline constexpr int kMaxTextLength = 32767;

// A cell's phase field.
class ParameterField : public QLineEdit
{
    Q_OBJECT

public:
    ParameterField(QValidator *validator, QWidget *parent);
};

// The marks the export leaves on a cell.
void SetBold(QLineEdit *edit, bool bold);
void SetBold(Selector *selector, bool bold);
bool IsBold(const QLineEdit *edit);
bool IsBold(const Selector *selector);
void SetFuchsia(QLineEdit *edit, bool fuchsia);
void SetFuchsia(Selector *selector, bool fuchsia);
bool IsFuchsia(const QLineEdit *edit);
bool IsFuchsia(const Selector *selector);
inline const QColor kFuchsia(255, 0, 255);
