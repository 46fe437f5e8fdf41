/*
 * Keeps a text box within its field's width by two means. Keys, input methods, pastes and drops
 * are measured against room() before they go in, and only the part that fits is inserted. Other
 * changes are caught afterwards: the document reports where the change ended, then textChanged
 * runs cutBackToLimit(), which removes characters back from that point. Lengths are taken after
 * line breaks are made uniform, so that both ways count alike.
 */
#include "windows/qt/limitedtextedit.h"

#include "windows/editors.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace lark {

namespace {
    // Qt's documents and selections separate lines with Unicode separators rather than "\n", so
    // those count as breaks too.
    bool isLineBreak(QChar c)
    {
        return c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QLatin1Char('\n')
            || c == QLatin1Char('\r');
    }

    // A document's or selection's text with each line break as one "\n" (a CR LF pair too).
    QString withNewlines(const QString& raw)
    {
        QString text;
        text.reserve(raw.size());
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const QChar c = raw.at(i);
            // Only the CR of a pair is dropped, as its LF gives the newline; a lone CR becomes one
            // itself.
            if (c == QLatin1Char('\r') && i + 1 < raw.size() && raw.at(i + 1) == QLatin1Char('\n'))
                continue;
            text += isLineBreak(c) ? QChar(QLatin1Char('\n')) : c;
        }
        return text;
    }

    // The text a key press types, if it types any: Return and Enter a line break.
    QString typedText(const QKeyEvent* event)
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            return QStringLiteral("\n");
        const QString text = event->text();
        if (text.isEmpty() || event->modifiers().testFlag(Qt::ControlModifier))
            return {};
        const QChar first = text.at(0);
        // Backspace, Escape and the like carry control characters and type nothing. Half of a
        // surrogate pair does not count as printable by itself, so characters beyond the basic
        // plane need their own test.
        return first.isPrint() || first.isSurrogate() || first == QLatin1Char('\t') ? text : QString();
    }
} // namespace

LimitedTextEdit::LimitedTextEdit(int limit, QWidget* parent)
    : QPlainTextEdit(parent)
    , m_limit(qMax(0, limit))
{
    setTabChangesFocus(true);
    // The document sends contentsChange before textChanged, so the end of the change is known when
    // the cut needs it.
    connect(document(), &QTextDocument::contentsChange, this,
        [this](int position, int, int charsAdded) { noteChange(position, charsAdded); });
    connect(this, &QPlainTextEdit::textChanged, this, &LimitedTextEdit::cutBackToLimit);
}

QString LimitedTextEdit::text() const
{
    // Raw text keeps no-break spaces, which toPlainText() would turn into ordinary ones.
    return withNewlines(document()->toRawText());
}

void LimitedTextEdit::setText(const QString& text)
{
    setPlainText(fitStoredLength(withNewlines(text), m_limit));
}

int LimitedTextEdit::storedLength() const
{
    return lark::storedLength(text());
}

int LimitedTextEdit::room() const
{
    const QString selected = withNewlines(textCursor().selectedText());
    // The selection's length is added back because an insertion replaces it: with a limit of 10, a
    // full box and 3 characters selected, 3 may go in.
    return m_limit - storedLength() + lark::storedLength(selected);
}

void LimitedTextEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = typedText(event);
    if (!typed.isEmpty() && !isReadOnly()) {
        const int room = this->room();
        // A line break needs room for two: with 9 of 10 used, Return inserts nothing.
        if (lark::storedLength(withNewlines(typed)) > room) {
            const QString fits = fitStoredLength(withNewlines(typed), room);
            if (!fits.isEmpty()) {
                textCursor().insertText(fits);
                ensureCursorVisible();
            }
            // Accepted even when nothing went in, so that the key does not pass on to the parent
            // window.
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void LimitedTextEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = withNewlines(event->commitString());
    if (!commit.isEmpty() && !isReadOnly()) {
        const QString fits = fitStoredLength(commit, room());
        if (fits != commit) {
            // A commit string cannot be shortened in place, so a new event carries the part that
            // fits, with the same preedit text and replacement range.
            QInputMethodEvent cut(event->preeditString(), event->attributes());
            cut.setCommitString(fits, event->replacementStart(), event->replacementLength());
            QPlainTextEdit::inputMethodEvent(&cut);
            event->accept();
            return;
        }
    }
    QPlainTextEdit::inputMethodEvent(event);
}

bool LimitedTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return source && source->hasText();
}

void LimitedTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText() || isReadOnly())
        return;
    const QString fits = fitStoredLength(withNewlines(source->text()), room());
    if (fits.isEmpty())
        return;
    textCursor().insertText(fits);
    ensureCursorVisible();
}

void LimitedTextEdit::noteChange(int position, int charsAdded)
{
    m_changeEnd = position + charsAdded;
}

// Whatever came in some other way: the characters just before the end of the
// last change are taken out until the text fits again.
void LimitedTextEdit::cutBackToLimit()
{
    // Removing text sends textChanged again; the flag keeps that from starting a cut within the
    // cut.
    if (m_cutting)
        return;
    int excess = storedLength() - m_limit;
    if (excess <= 0)
        return;
    m_cutting = true;
    QTextDocument* doc = document();
    const int last = doc->characterCount() - 1; // the document's own final separator stays
    int end = qBound(0, m_changeEnd, last);
    if (end == 0)
        end = last;
    int start = end;
    // With a limit of 10, "abcdefgh" followed by "X", a break and "Y" takes 12, an excess of 2.
    // "Y" brings it to 1 and the break to -1, leaving 9 characters. A surrogate pair counts as one
    // and goes whole, never split.
    while (excess > 0 && start > 0) {
        const QChar c = doc->characterAt(start - 1);
        if (c.isLowSurrogate() && start >= 2 && doc->characterAt(start - 2).isHighSurrogate()) {
            start -= 2;
            excess -= 1;
        } else {
            start -= 1;
            excess -= isLineBreak(c) ? 2 : 1;
        }
    }
    QTextCursor cursor(doc);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    // Joined to the change that caused it, so that one undo takes back both; undoing the cut alone
    // would bring the excess back.
    cursor.joinPreviousEditBlock();
    cursor.removeSelectedText();
    cursor.endEditBlock();
    m_cutting = false;
    if (storedLength() > m_limit) // the change stood at the start: cut from the end
        cutBackToLimit();
}

} // namespace lark
