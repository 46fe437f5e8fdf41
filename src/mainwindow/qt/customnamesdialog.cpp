#include "mainwindow/qt/customnamesdialog.h"

#include "runtime/formats.h"
#include "runtime/qt/characterlimit.h"
#include "runtime/qt/dialogunits.h"
#include "runtime/qt/pictures.h"
#include "runtime/qt/windowparts.h"
#include "runtime/runtime.h"
#include "runtime/texts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

namespace lark {

namespace {

    constexpr int kWidth = 350;
    constexpr int kHeight = 224;
    constexpr int kHeadingsY = 30;
    constexpr int kFirstRowY = 44;
    constexpr int kRowStep = 16;
    constexpr int kEntryHeight = 12;
    constexpr int kEntryWidth = 60;
    constexpr int kWideEntryWidth = 90; // slot 10: 15 characters
    constexpr int kDefaultX[2] = { 14, 184 };
    constexpr int kCustomX[2] = { 80, 250 };

    QLabel* addBoldText(QWidget* parent, const DialogUnits& du, const QString& text, int x, int y)
    {
        QLabel* label = addText(parent, du, text, x, y);
        label->setFont(windowFont(QApplication::font().pointSize(), true));
        label->adjustSize();
        return label;
    }

} // namespace

CustomNamesDialog::CustomNamesDialog(Runtime& runtime, CustomNames& model, QWidget* parent)
    : QDialog(parent)
    , m_runtime(runtime)
    , m_model(model)
{
    const DialogUnits du;
    setWindowTitle(CustomNames::title());
    setAccessibleName(CustomNames::title());
    setWindowIcon(programIcon());
    setFixedSize(du.size(kWidth, kHeight));

    QLabel* heading = addText(this, du, CustomNames::title(), 0, 6);
    heading->setFont(windowFont(14, true));
    setTextColour(heading, kNavyText);
    heading->adjustSize();
    heading->move((width() - heading->width()) / 2, heading->y());

    for (int column = 0; column < 2; ++column) {
        addBoldText(this, du, CustomNames::defaultHeading(), kDefaultX[column], kHeadingsY);
        addBoldText(this, du, CustomNames::customHeading(), kCustomX[column], kHeadingsY);
    }

    // Created in slot order, so the tab order runs down the left column, then the right.
    for (int slot = 1; slot <= kLabelSlotCount; ++slot) {
        const int column = slot <= 9 ? 0 : 1;
        const int y = kFirstRowY + kRowStep * ((slot - 1) % 9);
        // Plain text with no buddy: an "&" in a caption shows as it is.
        QLabel* name = addText(this, du, m_model.defaultName(slot), kDefaultX[column], y + 2);
        name->setAccessibleName(m_model.defaultName(slot));

        auto* edit = new QLineEdit(this);
        du.place(edit, kCustomX[column], y, slot == 10 ? kWideEntryWidth : kEntryWidth, kEntryHeight);
        edit->setValidator(new CharacterLimitValidator(CustomNames::width(slot), edit));
        edit->setAccessibleName(
            MainWindowText::tr("%1 for %2").arg(CustomNames::customHeading(), m_model.defaultName(slot)));
        connect(edit, &QLineEdit::inputRejected, this, [this, slot] { refuse(slot); });
        connect(edit, &QLineEdit::textEdited, this, [this, slot](const QString& text) {
            if (!m_model.setCustomName(slot, text))
                refuse(slot);
        });
        m_entries[size_t(slot - 1)] = edit;
    }
    showCaptions();

    m_cancel = addButton(this, du, CustomNames::cancelText(), QRect(30, 200, 60, 15));
    m_reset = addButton(this, du, CustomNames::resetText(), QRect(135, 200, 80, 15));
    m_ok = addButton(this, du, CustomNames::okText(), QRect(260, 200, 60, 15));
    // Return in an entry is OK's; on a button the keyboard reached, that button's.
    m_ok->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_reset, &QPushButton::clicked, this, [this] {
        m_model.resetToDefaults();
        showCaptions();
    });

    entry(1)->setFocus();
}

void CustomNamesDialog::refuse(int slot)
{
    QLineEdit* edit = entry(slot);
    // What the entry shows again is the live caption, which the refused input did not change.
    if (edit->text() != m_model.customName(slot) && !CustomNames::fits(slot, edit->text()))
        edit->setText(m_model.customName(slot));
    m_runtime.beep();
    // The focus stays with the cursor where it was and nothing selected, so the
    // keys typed on past the width are refused one by one and the first
    // characters stay: a selection would let the next key replace them.
    edit->setFocus();
}

void CustomNamesDialog::showCaptions()
{
    for (int slot = 1; slot <= kLabelSlotCount; ++slot)
        entry(slot)->setText(m_model.customName(slot));
}

void registerCaptionWindows(Runtime& runtime)
{
    runtime.registerWindow<CustomNames>([&runtime](CustomNames& model) {
        CustomNamesDialog dialog(runtime, model, QApplication::activeWindow());
        dialog.setModal(true);
        centreOnScreen(&dialog);
        return dialog.exec() == QDialog::Accepted ? WindowResult::Completed : WindowResult::Cancelled;
    });
}

} // namespace lark
