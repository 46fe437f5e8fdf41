#pragma once
// A multi-line text box that holds no more than a field's width in characters,
// counted as the field stores them: code points (not UTF-16 units), each line
// break two (carriage return plus line feed). Whatever would go past the limit
// cannot be typed, pasted, dropped or entered through an input method: what
// fits of it goes in, the rest is left out. Any other way in (a program call)
// is cut back to the limit straight after it.

#include <QPlainTextEdit>

namespace lark {

class LimitedTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit LimitedTextEdit(int limit, QWidget* parent = nullptr);

    int limit() const { return m_limit; }
    // The text with "\n" between lines; every other character as typed.
    QString text() const;
    // Shows `text` ("\n" between lines), cut to the limit; the undo history starts anew.
    void setText(const QString& text);
    // Characters the text takes in the field.
    int storedLength() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // How many characters may still go in where the cursor stands (its selection replaced).
    int room() const;
    void noteChange(int position, int charsAdded);
    void cutBackToLimit();

    int m_limit;
    int m_changeEnd = 0; // where the last change of the document ended
    bool m_cutting = false;
};

} // namespace lark
