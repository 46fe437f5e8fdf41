// Building the main window's controls: the menus, the sheet and the list with
// what stands under it, the buttons, the letter radios and the entry area.

#include "mainwindow/qt/mainview.h"

#include "mainwindow/editing.h"
#include "mainwindow/qt/entrywidgets.h"
#include "mainwindow/qt/icons.h"
#include "mainwindow/qt/listlinesmodel.h"
#include "mainwindow/window.h"
#include "runtime/qt/qtruntime.h"
#include "runtime/qt/typedcombo.h"
#include "runtime/runtime.h"
#include "runtime/texts.h"
#include "windows/qt/pictureview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

namespace lark {

void QtMainView::addPlaced(Control control, QWidget* widget)
{
    widget->setObjectName(controlName(control));
    m_widgets[control] = widget;
    m_units[control] = placeOf(control);
    widget->setGeometry(m_du.rect(m_units[control]));
}

void QtMainView::buildMenus()
{
    for (const MenuDef& def : menuDefs()) {
        QMenu* menu = menuBar()->addMenu(menuTitle(def));
        // The name stays the English title's, whatever language the menu shows.
        menu->setObjectName(
            *def.name ? QString::fromLatin1(def.name) : withoutMnemonic(QString::fromUtf8(def.text)));
        menu->setSeparatorsCollapsible(false);
        for (const MenuItemDef& item : def.items) {
            if (item.control == Control::None) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(menuItemText(item.control));
            action->setObjectName(controlName(item.control));
            if (item.shortcut)
                action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
            const Control control = item.control;
            connect(action, &QAction::triggered, this, [this, control] {
                send({ control, EventKind::Accepted, 0, {} });
            });
            m_actions[control] = action;
        }
    }
}

void QtMainView::buildSheetAndList()
{
    m_sheet = new QTabWidget(m_client);
    // The tab shows its caption translated; the logic knows it by the caption as written.
    m_sheet->addTab(new QWidget, MainWindowText::tr(kAllTab));
    m_tabCaptions = { QString::fromLatin1(kAllTab) };
    m_sheet->setAccessibleName(MainWindowText::tr("Categories"));
    addPlaced(Control::Sheet, m_sheet);
    connect(m_sheet, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0)
            send({ Control::Sheet, EventKind::NewSelection, index + 1, {} });
    });

    auto* panel = new QFrame(m_client);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAccessibleName(MainWindowText::tr("Card"));
    addPlaced(Control::PanelUse, panel);

    m_list = new EntryListView(m_client);
    m_rows = new ListLinesModel(this);
    m_list->setModel(m_rows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    m_list->setItemDelegate(new IndentDelegate(m_du.x(2), m_list));
    m_list->setAccessibleName(MainWindowText::tr("Cards"));
    m_list->installEventFilter(this);
    addPlaced(Control::CardList, m_list);
    // The logic hears of a line clicked once the click's own handling is over:
    // a handler that shows the list anew (a save moved the card) would
    // otherwise have its selection overridden by the rest of the press.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& current) {
            if (!current.isValid())
                return;
            const Event event { Control::CardList, EventKind::NewSelection, current.row() + 1, {} };
            QMetaObject::invokeMethod(
                this, [this, event] { send(event); }, Qt::QueuedConnection);
        });

    auto* byBrand = new QCheckBox(MainWindowText::tr("Sort by Brand:"), m_client);
    byBrand->setAccessibleName(byBrand->text());
    addPlaced(Control::ListByBrand, byBrand);
    // Toggled, not clicked: a screen reader ticks the box without a click. The
    // program's own changes of the box are made with its signals blocked.
    connect(byBrand, &QCheckBox::toggled, this, [this](bool checked) {
        send({ Control::ListByBrand, EventKind::Accepted, checked ? 1 : 0, {} });
    });

    auto* totalLabel = new QLabel(MainWindowText::tr("Total Cards:"), m_client);
    totalLabel->setAccessibleName(totalLabel->text());
    addPlaced(Control::TotalLabel, totalLabel);
    auto* total = new QLabel(QStringLiteral("0"), m_client);
    total->setAccessibleName(MainWindowText::tr("Total Cards: %1").arg(0));
    addPlaced(Control::TotalEntries, total);

    // The picture box takes its size from its picture, in pixels of the picture.
    m_image = new PictureBox(m_client);
    m_image->setAccessibleName(MainWindowText::tr("Picture"));
    addPlaced(Control::Image, m_image);
    showPicture();

    for (Control c : { Control::ImageButton, Control::AddButton }) {
        const ButtonDef* def = buttonDef(c);
        auto* button = new QPushButton(MainWindowText::tr(def->text), m_client);
        button->setAccessibleName(button->text());
        addPlaced(c, button);
        connect(button, &QPushButton::clicked, this, [this, c] { send({ c, EventKind::Accepted, 0, {} }); });
    }
    m_widgets[Control::ImageButton]->setToolTip(MainWindowText::tr("View Full Size Image"));

    // The status line shows messages that name files and captions: never as markup.
    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(m_status, 1);
}

void QtMainView::buildButtons()
{
    QStringList words;
    for (const ButtonDef& def : buttonDefs()) {
        if (def.picture != Control::None)
            words << MainWindowText::tr(def.pictureWord);
    }
    const QSize pictureSize = m_du.rect(placeOf(Control::AddPic)).size();
    const int wordPixels = captionPixelSize(words, pictureSize);

    for (const ButtonDef& def : buttonDefs()) {
        if (def.picture == Control::None)
            continue;
        const QString text = MainWindowText::tr(def.text);
        auto* button = new QPushButton(m_client);
        button->setIcon(buttonIcon(def.button));
        button->setToolTip(text);
        button->setAccessibleName(text);
        addPlaced(def.button, button);
        const int side = qMin(button->width(), button->height()) - 8;
        button->setIconSize(QSize(side, side));
        const Control c = def.button;
        connect(button, &QPushButton::clicked, this, [this, c] { send({ c, EventKind::Accepted, 0, {} }); });

        auto* picture = new QLabel(m_client);
        const QString word = MainWindowText::tr(def.pictureWord);
        picture->setAccessibleName(word);
        addPlaced(def.picture, picture);
        picture->setPixmap(captionPicture(word, picture->size(), wordPixels));
    }
}

void QtMainView::buildLetters()
{
    for (int letter = 1; letter <= 26; ++letter) {
        auto* radio = new IconRadio(letterIcon(letter), m_client);
        radio->setAccessibleName(QString(QChar(u'A' + letter - 1)));
        radio->setToolTip(radio->accessibleName());
        addPlaced(letterRadio(letter), radio);
        radio->setIconSize(radio->size() - QSize(4, 4));
        m_letters[size_t(letter - 1)] = radio;
        // A click (also on the letter already chosen) jumps. A letter chosen
        // without a click, by a screen reader's action, jumps too: its toggle is
        // reported once the click that may follow it at once has had its turn.
        connect(radio, &QRadioButton::clicked, this, [this, letter] {
            m_letterToggled = 0;
            send({ Control::Letter, EventKind::Accepted, letter, {} });
        });
        connect(radio, &QRadioButton::toggled, this, [this, letter](bool checked) {
            if (!checked)
                return;
            m_letterToggled = letter;
            QMetaObject::invokeMethod(
                this,
                [this, letter] {
                    if (m_letterToggled != letter)
                        return;
                    m_letterToggled = 0;
                    send({ Control::Letter, EventKind::Accepted, letter, {} });
                },
                Qt::QueuedConnection);
        });
    }
    m_units[Control::Letter] = placeOf(Control::Letter);
}

void QtMainView::buildEntryArea()
{
    QWidget* previous = nullptr;
    for (const EntryDef& entry : entryDefs()) {
        auto* prompt = new QLabel(m_client); // its caption is the collector's, from the settings file
        prompt->setTextFormat(Qt::PlainText);
        addPlaced(entry.prompt(), prompt);

        QWidget* widget = nullptr;
        QLineEdit* line = nullptr;
        if (entry.combo) {
            auto* combo = new QComboBox(m_client);
            makeTypedCombo(combo);
            line = combo->lineEdit();
            const Control c = entry.control;
            connect(combo, &QComboBox::textActivated, this,
                [this, c](const QString& text) { entryEdited(c, text); });
            m_comboLineOf[line] = c;
            line->installEventFilter(this);
            widget = combo;
        } else {
            line = new QLineEdit(m_client);
            widget = line;
        }
        if (entry.picture.kind == Picture::Kind::Text)
            line->setValidator(new WidthValidator(
                entry.picture.width, [this] { m_runtime.beep(); }, line));
        addPlaced(entry.control, widget);
        prompt->setBuddy(widget);
        m_entryOf[widget] = entry.control;
        widget->installEventFilter(this);

        const Control c = entry.control;
        // A combo box's line also changes by its completer, which writes the rest of
        // a listed value into it as the collector types: while the box has the
        // focus, the card takes what the line shows. The program's own changes of
        // the lines are made with their signals blocked.
        if (entry.combo) {
            connect(line, &QLineEdit::textChanged, this, [this, c, widget](const QString& text) {
                if (widget->hasFocus())
                    entryEdited(c, text);
            });
        } else {
            connect(
                line, &QLineEdit::textEdited, this, [this, c](const QString& text) { entryEdited(c, text); });
        }
        // Left with a new text. The flag stays up until the text is shown afresh, so
        // a refused text is offered again each time the entry is left.
        connect(line, &QLineEdit::editingFinished, this, [this, c, line] {
            if (line->isModified())
                send({ c, EventKind::Accepted, 0, line->text() });
        });
        if (previous)
            setTabOrder(previous, widget);
        previous = widget;
    }
}

} // namespace lark
