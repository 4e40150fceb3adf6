#include "sheet/Selector.h"

#include "text/TextCodec.h"

#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QValidator>

#include <cmath>

namespace {

class CodePageValidatorImpl : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        // A line break would also split the text across lines of a file.
        const bool lineBreak
            = input.contains(QLatin1Char('\n')) || input.contains(QLatin1Char('\r'));
        return !lineBreak && TextCodec::isEncodable(input) ? Acceptable : Invalid;
    }
};

class SelectorEdit : public QLineEdit
{
public:
    SelectorEdit(QComboBox *selector)
        : QLineEdit(selector)
        , m_selector(selector)
    { }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Enter over an offered completion would replace the whole text with
        // the item's name ("cntr" becoming "Cntr"); the text stays as it is
        // shown, as it does on focus-out.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            deselect();
        const QString before = text();
        QLineEdit::keyPressEvent(event);
        if (text() != before)
            withdrawCompletionOfAnItem();
    }

private:
    // A typed text that is an item already, same case, stays itself: "CN"
    // must not become "CNtr" because Cntr comes first among the names that
    // begin with "cn".
    void withdrawCompletionOfAnItem()
    {
        if (!hasSelectedText() || selectionEnd() != text().size()
            || cursorPosition() != selectionStart())
            return;
        const QString typed = text().left(selectionStart());
        if (m_selector->findText(typed, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
            del();
    }

    QComboBox *m_selector;
};

} // namespace

SelectorVocabulary::SelectorVocabulary(const QStringList &items, QObject *parent)
    : QStringListModel(items, parent)
    , m_completer(new QCompleter(this, this))
{
    // Case-insensitive prefix, typed letters keep their case: "c" shows "cntr".
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setCompletionMode(QCompleter::InlineCompletion);
}

QValidator *CodePageValidator(QObject *parent)
{
    return new CodePageValidatorImpl(parent);
}

Selector::Selector(SelectorVocabulary *vocabulary, QValidator *validator, QWidget *parent)
    : QComboBox(parent)
{
    // The items go into the combo box's own model: handing it the shared
    // model instead swaps models and their connections, once per control,
    // for a third of what a selector costs to build. They come first, while
    // there is no line edit yet: a combo box chooses its first item once it
    // has items, and a selector starts with none chosen and no text, so each
    // text set on a line edit would be laid out only to be undone.
    addItems(vocabulary->stringList());
    setCurrentIndex(-1);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(int(vocabulary->rowCount()));

    // A line edit that already has a completer keeps QComboBox from building
    // a completer of its own for every control.
    auto *edit = new SelectorEdit(this);
    edit->setCompleter(vocabulary->completer());
    edit->setValidator(validator);
    edit->setMaxLength(kMaxTextLength);
    setLineEdit(edit);
    // When editing ends, QComboBox looks the text up without regard to case,
    // as the completer does, and swaps it for the item found ("h" would
    // become "H"). Texts stay as typed, so that lookup is cut off; items are
    // chosen by chooseItem() only.
    disconnect(edit, &QLineEdit::editingFinished, this, nullptr);
}

void Selector::chooseItem(int index)
{
    setCurrentIndex(index);
    setEditText(itemText(index));
}

ParameterField::ParameterField(QValidator *validator, QWidget *parent)
    : QLineEdit(parent)
{
    setValidator(validator);
    setMaxLength(kMaxTextLength);
}

void MarkFilledByRun(QLineEdit *edit, bool bold)
{
    if (edit->font().bold() == bold)
        return;
    QFont font = edit->font();
    font.setBold(bold);
    edit->setFont(font);
}

void MarkFilledByRun(Selector *selector, bool bold)
{
    // On the line edit: a font set on the combo box itself would also build
    // its drop-down list.
    MarkFilledByRun(selector->lineEdit(), bold);
}

bool IsMarkedFilledByRun(const QLineEdit *edit)
{
    return edit->font().bold();
}

bool IsMarkedFilledByRun(const Selector *selector)
{
    return IsMarkedFilledByRun(selector->lineEdit());
}

namespace {

// The contrast of text on a background as the web's accessibility rules
// count it, from relative luminance; 4.5:1 reads as normal text.
double relativeLuminance(const QColor &colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF())
        + 0.0722 * linear(colour.blueF());
}

bool readableOnFuchsia(const QColor &text)
{
    return (relativeLuminance(kFuchsia) + 0.05) / (relativeLuminance(text) + 0.05) >= 4.5;
}

} // namespace

void MarkRefusedPhase(QLineEdit *edit, bool fuchsia)
{
    if (IsMarkedRefusedPhase(edit) == fuchsia)
        return;
    if (fuchsia) {
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, kFuchsia);
        // A dark palette's near-white text is hard to read on fuchsia (about
        // 3:1): a text too light for it turns black (6.7:1). A light
        // palette's dark text stays as it is.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            if (!readableOnFuchsia(palette.color(group, QPalette::Text)))
                palette.setColor(group, QPalette::Text, Qt::black);
        }
        edit->setPalette(palette);
    } else {
        edit->setPalette(QPalette());
    }
}

void MarkRefusedPhase(Selector *selector, bool fuchsia)
{
    MarkRefusedPhase(selector->lineEdit(), fuchsia);
}

bool IsMarkedRefusedPhase(const QLineEdit *edit)
{
    return edit->palette().color(QPalette::Base) == kFuchsia;
}

bool IsMarkedRefusedPhase(const Selector *selector)
{
    return IsMarkedRefusedPhase(selector->lineEdit());
}
