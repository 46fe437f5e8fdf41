/*
 * Asks for a search text in one dialog and shows the running search in another, both working
 * directly on a model the caller owns. The prompt fills its widgets from the model and writes the
 * answers back; the progress window drives the model's parts from a timer and copies its state to
 * the widgets after each one. Registration ties each model type to a function that runs its dialog
 * modally and turns the dialog code into a window result.
 */
#include "mainwindow/qt/finddialog.h"

#include "mainwindow/qt/entrywidgets.h"
#include "runtime/qt/dialogunits.h"
#include "runtime/qt/pictures.h"
#include "runtime/qt/windowparts.h"
#include "runtime/runtime.h"
#include "runtime/texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace lark {

namespace {
    // Positions and sizes here are in dialog units; DialogUnits turns them into pixels.
    constexpr int kWidth = 214;
    constexpr int kHeight = 48;
    constexpr int kEntryX = 48;
    constexpr int kEntryWidth = 84; // twenty characters of the window font
    constexpr int kButtonX = 164;
    constexpr int kButtonWidth = 42;
    constexpr int kButtonHeight = 14;
} // namespace

FindDialog::FindDialog(Runtime& runtime, FindPrompt& model, QWidget* parent)
    : QDialog(parent)
    , m_model(model)
{
    const DialogUnits du;
    setWindowTitle(FindPrompt::title());
    setAccessibleName(FindPrompt::title());
    setWindowIcon(programIcon());
    setFixedSize(du.size(kWidth, kHeight));

    m_entry = new QLineEdit(this);
    du.place(m_entry, kEntryX, 8, kEntryWidth, 12);
    // The entry owns the validator, and the callback holds the runtime by reference, so it must
    // not be called once the runtime is gone.
    m_entry->setValidator(new WidthValidator(
        FindPrompt::kWidth, [&runtime] { runtime.beep(); }, m_entry));
    m_entry->setText(m_model.findString);
    m_entry->selectAll();

    QLabel* prompt = addText(this, du, FindPrompt::promptText(), 8, 10);
    prompt->setBuddy(m_entry);
    prompt->setAccessibleName(QString(FindPrompt::promptText()).remove(u'&'));
    m_entry->setAccessibleName(prompt->accessibleName());

    m_ignoreCase = new QCheckBox(FindPrompt::ignoreCaseText(), this);
    du.placeAt(m_ignoreCase, kEntryX, 26);
    m_ignoreCase->setChecked(m_model.ignoreCase);
    // The box writes to the model at each toggle, while the text is written only by OK; after
    // Cancel the model has the new box state but its old text.
    connect(m_ignoreCase, &QCheckBox::toggled, this, [this](bool on) { m_model.ignoreCase = on; });

    m_ok = addButton(this, du, FindPrompt::okText(), QRect(kButtonX, 6, kButtonWidth, kButtonHeight));
    m_cancel
        = addButton(this, du, FindPrompt::cancelText(), QRect(kButtonX, 26, kButtonWidth, kButtonHeight));
    // Return in the entry is OK's; on a button the keyboard reached, that button's.
    m_ok->setDefault(true);
    // The text goes into the model before accept() ends the modal loop, as the caller reads it
    // from there.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        m_model.findString = m_entry->text();
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_entry->setFocus();
}

FindProgressDialog::FindProgressDialog(FindProgress& model, QWidget* parent)
    : QDialog(parent)
    , m_model(model)
{
    const DialogUnits du;
    setWindowTitle(FindProgress::title());
    setAccessibleName(FindProgress::title());
    setWindowIcon(programIcon());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(du.size(160, 62));

    m_text = new QLabel(this);
    m_text->setAlignment(Qt::AlignCenter);
    // Plain text keeps a search for something like "<b>" from being read as markup.
    m_text->setTextFormat(Qt::PlainText);
    du.place(m_text, 4, 4, 152, 9);

    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    m_bar->setAccessibleName(MainWindowText::tr("Progress"));
    du.place(m_bar, 8, 15, 144, 10);

    m_count = new QLabel(this);
    m_count->setAlignment(Qt::AlignCenter);
    du.place(m_count, 4, 27, 152, 9);

    m_cancel = addButton(this, du, FindProgress::cancelText(), QRect(55, 41, 50, 15));
    m_cancel->setAccessibleName(FindProgress::cancelText());
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_timer = new QTimer(this);
    // An interval of 0 fires whenever the event loop has handled what is waiting, so paints and
    // clicks get their turn between parts.
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, &FindProgressDialog::tick);
    refresh();
}

void FindProgressDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Started here and not in the constructor, so no part of the search runs before the dialog is
    // shown.
    m_timer->start(); // the parts run from the dialog's own event loop
}

void FindProgressDialog::tick()
{
    // A model without a tick function counts as finished: the dialog accepts at the first timeout.
    const bool more = m_model.tick && m_model.tick();
    // Refreshed before the end is tested, so the last part's percentage and count reach the
    // widgets too.
    refresh();
    if (!more) {
        m_timer->stop();
        accept();
    }
}

void FindProgressDialog::refresh()
{
    m_text->setText(m_model.text);
    m_text->setAccessibleName(m_model.text);
    m_bar->setValue(m_model.percent);
    m_count->setText(m_model.countText());
    m_count->setAccessibleName(m_model.countText());
}

void registerFindWindow(Runtime& runtime)
{
    // Each request builds a new dialog on the stack, and exec() blocks until it closes; the model
    // reference therefore has to stay valid only for the length of the call.
    runtime.registerWindow<FindProgress>([](FindProgress& model) {
        FindProgressDialog dialog(model, QApplication::activeWindow());
        dialog.setModal(true);
        centreOnScreen(&dialog);
        return dialog.exec() == QDialog::Accepted ? WindowResult::Completed : WindowResult::Cancelled;
    });
    runtime.registerWindow<FindPrompt>([&runtime](FindPrompt& model) {
        FindDialog dialog(runtime, model, QApplication::activeWindow());
        dialog.setModal(true);
        centreOnScreen(&dialog);
        return dialog.exec() == QDialog::Accepted ? WindowResult::Completed : WindowResult::Cancelled;
    });
}

} // namespace lark
