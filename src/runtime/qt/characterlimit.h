#pragma once
// A validator that refuses text longer than `width` characters, counted in code
// points (a character outside the BMP counts once), also for pasted and
// input-method text; QLineEdit::setMaxLength would count UTF-16 units.

#include "runtime/formats.h"

#include <QValidator>

namespace lark {

class CharacterLimitValidator final : public QValidator
{
public:
    CharacterLimitValidator(int width, QObject* parent)
        : QValidator(parent)
        , m_width(width)
    {
    }
    State validate(QString& input, int&) const override
    {
        return codePointCount(input) <= m_width ? Acceptable : Invalid;
    }

private:
    int m_width;
};

} // namespace lark
