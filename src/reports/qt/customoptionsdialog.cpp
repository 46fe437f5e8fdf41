/*
 * Builds a fixed-size dialog over a CustomOptions model and keeps the two in step. Starting values
 * are copied from the model before the signals are connected; after that each toggle or edit is
 * written straight back, so Print has nothing left to collect. Entering the sort box, opening its
 * list or choosing from it runs sortByEvent(), which refills both range boxes from the model. The
 * model is held by reference and must outlive the dialog.
 */
#include "reports/qt/customoptionsdialog.h"

#include "reports/qt/previewparts.h"
#include "runtime/formats.h"
#include "runtime/qt/characterlimit.h"
#include "runtime/qt/dialogunits.h"
#include "runtime/qt/pictures.h"
#include "runtime/qt/typedcombo.h"
#include "runtime/qt/windowparts.h"
#include "runtime/texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QValidator>

#include <functional>

namespace lark::report {

namespace {
    constexpr int kWidth = 340;
    constexpr int kHeight = 196;
    constexpr int kColumnX[2] = { 14, 104 };
    constexpr int kFirstBoxY = 42;
    // Both columns count down from here: the third box sits at 42 + 2 * 13 = 68, and boxes 10 high
    // leave gaps of 3 units.
    constexpr int kBoxStep = 13;
    constexpr int kBoxWidth = 86;
    constexpr int kBoxHeight = 10;
    constexpr int kRightX = 200;
    constexpr int kComboWidth = 128;
    constexpr int kComboHeight = 13;

    // "Sort By:": tells when the collector enters it or drops its list down. A
    // focus the window gives back (after a box, on reactivation, when a list
    // closes) is not the collector's doing and tells nothing.
    class SortByBox final : public QComboBox
    {
    public:
        SortByBox(std::function<void()> onEvent, QWidget* parent)
            : QComboBox(parent)
            , m_onEvent(std::move(onEvent))
        {
        }
        void showPopup() override
        {
            // Runs before the list is shown, so the model and the range boxes are up to date by
            // the time it drops down.
            m_onEvent();
            QComboBox::showPopup();
        }

    protected:
        void focusInEvent(QFocusEvent* event) override
        {
            QComboBox::focusInEvent(event);
            switch (event->reason()) {
            case Qt::MouseFocusReason:
            case Qt::TabFocusReason:
            case Qt::BacktabFocusReason:
            case Qt::ShortcutFocusReason:
                // A click on the arrow can bring both this call and the one in showPopup(), so the
                // callback must bear being run twice in a row.
                m_onEvent();
                break;
            default:
                break;
            }
        }

    private:
        std::function<void()> m_onEvent;
    };

    void makeEditable(QComboBox* box, int width, const QString& name)
    {
        makeTypedCombo(box);
        // A line edit does not own its validator, so the box is made its parent and deletes it.
        box->lineEdit()->setValidator(new CharacterLimitValidator(width, box));
        box->setAccessibleName(name);
        box->setMaxVisibleItems(12);
    }

    // A range box keeps what the collector typed: its values are offered in a
    // list under the box, and only a value chosen there replaces the text. (A
    // completion written into the box would make "C" an end past every C team.)
    void offerWithoutCompleting(QComboBox* box)
    {
        // Call this after makeEditable(): a combo box has a completer only while it is editable,
        // and without one nothing is changed.
        if (QCompleter* completer = box->completer())
            completer->setCompletionMode(QCompleter::PopupCompletion);
    }

    QString plainText(QString text)
    {
        return text.replace(QLatin1Char('&'), QStringLiteral("&&")); // no shortcut underlined
    }
} // namespace

CustomOptionsDialog::CustomOptionsDialog(CustomOptions& model, QWidget* parent)
    : QDialog(parent)
    , m_model(model)
{
    const DialogUnits du;
    setWindowTitle(CustomOptions::title());
    setAccessibleName(CustomOptions::title());
    setWindowIcon(programIcon());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(du.size(kWidth, kHeight));

    QLabel* heading = addText(this, du, CustomOptions::heading(), 0, 6);
    heading->setFont(windowFont(14, true));
    setTextColour(heading, kNavyText);
    heading->adjustSize();
    heading->move((width() - heading->width()) / 2, heading->y());

    // The fields, down the left column, then the right.
    addText(this, du, CustomOptions::fieldsText(), 10, 28);
    for (int column = 0; column < 2; ++column) {
        int y = kFirstBoxY;
        for (const CustomOptions::CheckBox& box : m_model.column(column)) {
            auto* check = new QCheckBox(plainText(box.text), this);
            check->setAccessibleName(box.text);
            // Set before the connection below, so the starting state is not sent back to the
            // model.
            check->setChecked(m_model.isChecked(box.printField));
            du.place(check, kColumnX[column], y, kBoxWidth, kBoxHeight);
            const int printField = box.printField;
            connect(check, &QCheckBox::toggled, this,
                [this, printField](bool checked) { m_model.setChecked(printField, checked); });
            // Indexed by print field, not by place on screen, so checkBox() finds a box in either
            // column; the field must be below kCustomPrintFieldCount.
            m_boxes[size_t(printField)] = check;
            y += kBoxStep;
        }
    }

    // "Sort By:".
    addText(this, du, CustomOptions::sortByText(), kRightX, 30);
    m_sortBy = new SortByBox([this] { sortByEvent(); }, this);
    makeEditable(m_sortBy, kCustomKeyWidth, ReportsText::tr("Sort By"));
    m_sortBy->addItems(m_model.sortCaptions());
    // Must follow addItems(): filling an empty editable combo box selects its first item and
    // writes that into the edit field.
    m_sortBy->setEditText(m_model.customKey());
    du.place(m_sortBy, kRightX, 40, kComboWidth, kComboHeight);
    connect(m_sortBy, &QComboBox::editTextChanged, this,
        [this](const QString& text) { m_model.setCustomKey(text); });
    // Typing only stores the key; choosing from the list also runs the sort event. Choosing the
    // entry already shown changes no text, so editTextChanged alone would miss it.
    connect(m_sortBy, &QComboBox::textActivated, this, [this](const QString& text) {
        m_model.setCustomKey(text);
        sortByEvent();
    });

    // The range.
    auto* range = new QGroupBox(CustomOptions::rangeText(), this);
    // The labels and boxes inside the frame are its siblings, so it is created before them to lie
    // underneath. It reaches 6 units past them on both sides, from 194 to 334.
    du.place(range, kRightX - 6, 62, kComboWidth + 12, 74);
    addText(this, du, CustomOptions::fromText(), kRightX, 76);
    m_low = new QComboBox(this);
    makeEditable(m_low, kRangeEntryWidth, ReportsText::tr("Print from"));
    offerWithoutCompleting(m_low);
    du.place(m_low, kRightX, 86, kComboWidth, kComboHeight);
    addText(this, du, CustomOptions::toText(), kRightX, 104);
    m_high = new QComboBox(this);
    makeEditable(m_high, kRangeEntryWidth, ReportsText::tr("To"));
    offerWithoutCompleting(m_high);
    du.place(m_high, kRightX, 114, kComboWidth, kComboHeight);
    showRangeValues();
    connect(
        m_low, &QComboBox::editTextChanged, this, [this](const QString& text) { m_model.setRangeLow(text); });
    connect(m_high, &QComboBox::editTextChanged, this,
        [this](const QString& text) { m_model.setRangeHigh(text); });

    m_print = addButton(this, du, CustomOptions::printText(), QRect(kRightX, 160, 60, 18));
    m_print->setIcon(printerIcon());
    m_cancel = addButton(this, du, CustomOptions::cancelText(), QRect(kRightX + 68, 160, 60, 18));
    m_cancel->setIcon(crossIcon());
    // Return in a box is Print's; on a button the keyboard reached, that button's.
    m_print->setDefault(true);
    connect(m_print, &QPushButton::clicked, this, &CustomOptionsDialog::print);
    connect(m_cancel, &QPushButton::clicked, this, &CustomOptionsDialog::reject);

    // Needs print field 0 to be in one of the columns, since m_boxes is filled from them.
    m_boxes[0]->setFocus();
}

// Hands over the current text first, so the sort event works on what the box shows, then refills
// the range boxes from the model's new state.
void CustomOptionsDialog::sortByEvent()
{
    m_model.setCustomKey(m_sortBy->currentText());
    m_model.sortByEvent();
    showRangeValues();
}

void CustomOptionsDialog::showRangeValues()
{
    const QStringList values = m_model.rangeValues();
    for (auto [box, text] :
        { std::pair { m_low, m_model.rangeLow() }, std::pair { m_high, m_model.rangeHigh() } }) {
        // clear() and addItems() change the edit text; unblocked, those passing values would reach
        // setRangeLow() and setRangeHigh() and overwrite the model's range.
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItems(values);
        box->setEditText(text);
    }
}

void CustomOptionsDialog::print()
{
    // A false answer leaves the dialog open with its entries kept.
    if (m_model.print())
        accept();
}

void CustomOptionsDialog::reject()
{
    // The model is told before the dialog closes; a successful print() ends in accept() and does
    // not pass here.
    m_model.cancel();
    QDialog::reject();
}

} // namespace lark::report
