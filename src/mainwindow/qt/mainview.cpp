#include "mainwindow/qt/mainview.h"

#include "mainwindow/qt/listlinesmodel.h"

#include "catalogue/labelslots.h"
#include "mainwindow/captions.h"
#include "mainwindow/editing.h"
#include "mainwindow/qt/icons.h"
#include "mainwindow/window.h"
#include "runtime/formats.h"
#include "runtime/qt/pictures.h"
#include "runtime/qt/qtruntime.h"
#include "runtime/qt/windowparts.h"
#include "runtime/texts.h"
#include "windows/qt/pictureview.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSessionManager>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace lark {

namespace {
    // The UTF-16 index of the character (code point) numbered `n` from 0.
    int indexOfCharacter(const QString& text, int n)
    {
        return int(cutToWidth(text, n).size());
    }

    bool isUserFocus(Qt::FocusReason reason)
    {
        return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason
            || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    }

    constexpr qreal kSmallestPromptPoints = 8;
    const char* const kPromptTextProperty = "promptText"; // the prompt's text, as one line

    bool fitsIn(const QFont& font, const QString& text, int width)
    {
        return QFontMetrics(font).horizontalAdvance(text) <= width;
    }

    // How many UTF-16 units of `text` go on a prompt's first line: as many as fit,
    // ending after a blank when the rest then fits too; 0 when none fit.
    qsizetype firstLineLength(const QFont& font, const QString& text, int width)
    {
        qsizetype n = text.size();
        while (n > 0 && !fitsIn(font, text.left(n), width))
            --n;
        if (n > 0 && n < text.size() && text.at(n).isLowSurrogate())
            --n;
        const qsizetype blank = text.left(n).lastIndexOf(u' ');
        if (blank > 0 && fitsIn(font, text.mid(blank + 1), width))
            return blank + 1;
        return n;
    }

    // A prompt in its place (in pixels), its type made smaller down to 8 points
    // until its text fits on one line. A text that still does not fit (slot 10's
    // caption holds 15 characters) takes two lines, centred on its row in the
    // room between the rows above and below, in the largest type that lets both
    // lines fit.
    void fitPrompt(QLabel* prompt, const QString& text, const QRect& place)
    {
        prompt->setProperty(kPromptTextProperty, text);
        const int width = place.width();
        QFont font = QApplication::font();
        const qreal largest = QFontInfo(font).pointSizeF(); // also for a type set in pixels
        const qreal smallest = std::min(kSmallestPromptPoints, largest);
        for (qreal points = largest; points >= smallest; points -= 0.5) {
            if (points < largest)
                font.setPointSizeF(points);
            if (fitsIn(font, text, width)) {
                prompt->setFont(font);
                prompt->setText(escapeAmpersands(text));
                prompt->setGeometry(place);
                return;
            }
        }
        qsizetype cut = 0;
        font = QApplication::font();
        for (qreal points = largest; points >= smallest; points -= 0.5) {
            if (points < largest)
                font.setPointSizeF(points);
            cut = firstLineLength(font, text, width);
            if (cut > 0 && fitsIn(font, text.mid(cut), width))
                break;
        }
        prompt->setFont(font);
        prompt->setText(escapeAmpersands(text.left(cut)) + u'\n' + escapeAmpersands(text.mid(cut)));
        const int height = std::max(place.height(), 2 * QFontMetrics(font).lineSpacing());
        prompt->setGeometry(place.x(), place.center().y() - height / 2, width, height);
    }

    // An entry's caption for screen readers: its prompt without the colon; for a
    // caption blanked out (the prompt reads ":"), the slot's default caption.
    QString entryName(const QString& promptText, Control prompt)
    {
        QString name = clip(promptText);
        if (name.endsWith(u':'))
            name.chop(1);
        if (clip(name).isEmpty()) {
            for (const EntryDef& entry : entryDefs()) {
                if (entry.prompt() == prompt)
                    return defaultCaption(entry.slot);
            }
        }
        return name;
    }
} // namespace

QtMainView::QtMainView(Runtime& runtime, QWidget* parent)
    : QMainWindow(parent)
    , m_runtime(runtime)
{
    setObjectName(QStringLiteral("MAINWINDOW"));
    setWindowIcon(programIcon());
    m_sheetArea = new QScrollArea(this);
    m_sheetArea->setFrameShape(QFrame::NoFrame);
    m_sheetArea->setWidgetResizable(true); // the client area fills the window where it fits
    // No stop of its own for Tab: it would be one without a name or a use, since
    // each control the keyboard reaches is brought into view (below).
    m_sheetArea->setFocusPolicy(Qt::NoFocus);
    m_client = new QWidget;
    m_client->setObjectName(QStringLiteral("SHEETAREA"));
    m_sheetArea->setWidget(m_client);
    setCentralWidget(m_sheetArea);
    // A control the user reaches with the keyboard (Tab, a shortcut) or the
    // program gives the focus to comes into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && m_client->isAncestorOf(now))
            showWhole(now);
    });

    buildMenus();
    buildSheetAndList();
    buildButtons();
    buildLetters();
    buildEntryArea();
    fitClientToSheet();

#if QT_CONFIG(sessionmanager)
    // The session ending closes the window as its close box does (a marked card
    // is saved); when the window stays open, the logout is cancelled if it may be.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (m_closing)
            return;
        send({ Control::Window, EventKind::CloseRequested, 0, {} });
        if (!m_closing && manager.allowsInteraction())
            manager.cancel();
    });
#endif
}

QtMainView::~QtMainView()
{
    // The entries outlive this part of the window while its widgets go: one
    // that loses the focus then (editingFinished) must not reach the half-gone view.
    m_sink = nullptr;
    QObject::disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    for (const EntryDef& entry : entryDefs()) {
        QObject::disconnect(widget(entry.control), nullptr, this, nullptr);
        QObject::disconnect(lineEdit(entry.control), nullptr, this, nullptr);
    }
}

QAction* QtMainView::action(Control item) const
{
    const auto it = m_actions.find(item);
    return it == m_actions.end() ? nullptr : it->second;
}

QWidget* QtMainView::widget(Control control) const
{
    const auto it = m_widgets.find(control);
    return it == m_widgets.end() ? nullptr : it->second;
}

QLineEdit* QtMainView::lineEdit(Control entry) const
{
    QWidget* w = widget(entry);
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->lineEdit();
    return qobject_cast<QLineEdit*>(w);
}

void QtMainView::send(const Event& event)
{
    if (m_sink)
        m_sink(event);
}

// ---- The window ----

void QtMainView::setEventSink(std::function<void(const Event&)> sink)
{
    m_sink = std::move(sink);
}

void QtMainView::open()
{
    setWindowIcon(programIcon());
    showMaximized();
    // The screen fitting measures the window: let the window system give it its
    // maximized size first (a window manager may take a moment). The user's input
    // waits until the start-up is over.
    QElapsedTimer waited;
    waited.start();
    while (!isExposed() && waited.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
}

bool QtMainView::isExposed() const
{
    return windowHandle() && windowHandle()->isExposed();
}

void QtMainView::showWhole(QWidget* control)
{
    const QRect r(control->mapTo(m_client, QPoint(0, 0)), control->size());
    m_sheetArea->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 4, r.height() / 2 + 4);
}

void QtMainView::runEventLoop()
{
    if (m_closing)
        return;
    QEventLoop loop;
    m_loop = &loop;
    loop.exec();
    m_loop = nullptr;
}

void QtMainView::closeWindow()
{
    m_closing = true;
    if (!m_inCloseEvent)
        close();
    if (m_loop)
        m_loop->quit();
}

void QtMainView::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        m_inCloseEvent = true;
        send({ Control::Window, EventKind::CloseRequested, 0, {} });
        m_inCloseEvent = false;
    }
    if (m_closing)
        event->accept();
    else
        event->ignore();
}

void QtMainView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange)
        send({ Control::Window, isActiveWindow() ? EventKind::FocusGained : EventKind::FocusLost, 0, {} });
    QMainWindow::changeEvent(event);
}

QAction* QtMainView::menuShortcut(const QKeyEvent* key) const
{
    const QKeySequence pressed(key->keyCombination());
    for (const auto& [control, action] : m_actions) {
        if (!action->shortcut().isEmpty() && action->shortcut().matches(pressed) == QKeySequence::ExactMatch)
            return action;
    }
    return nullptr;
}

// A read-only combo box takes the focus but opens no list and steps through none.
bool QtMainView::refusesDropDown(QObject* watched, QEvent* event) const
{
    if (!m_entriesReadOnly || !qobject_cast<QComboBox*>(watched))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return true;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        return key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_PageUp
            || key->key() == Qt::Key_PageDown || key->key() == Qt::Key_F4;
    }
    default:
        return false;
    }
}

bool QtMainView::eventFilter(QObject* watched, QEvent* event)
{
    // A menu shortcut pressed in an entry is the menu item's, never the entry's
    // own binding for the keys (on X11 Ctrl+U deletes the line, Ctrl+D a character).
    const bool entry = m_entryOf.count(watched) != 0 || m_comboLineOf.count(watched) != 0;
    if (entry && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        if (QAction* item = menuShortcut(static_cast<QKeyEvent*>(event))) {
            if (event->type() == QEvent::ShortcutOverride) {
                event->ignore(); // the shortcut runs the item
            } else if (item->isEnabled()) {
                item->trigger(); // a key the shortcut did not take: the item all the same
            }
            return true;
        }
    }
    if (refusesDropDown(watched, event))
        return true;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        const auto it = m_entryOf.find(watched);
        if (it != m_entryOf.end())
            send({ it->second, EventKind::Reverted, 0, {} });
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Insert || key == Qt::Key_Delete) {
            send({ Control::CardList, key == Qt::Key_Insert ? EventKind::InsertKey : EventKind::DeleteKey, 0,
                {} });
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn) {
        const auto it = m_entryOf.find(watched);
        if (it != m_entryOf.end() && isUserFocus(static_cast<QFocusEvent*>(event)->reason())) {
            m_entered.insert(it->second);
            send({ it->second, EventKind::Selected, 0, {} });
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void QtMainView::setWindowCaption(const QString& caption)
{
    setWindowTitle(caption);
}

void QtMainView::setStatusText(const QString& text)
{
    // A screen reader hears the line as it reads: its name is what it says, and
    // each message, a repeated one too, is announced as the name changes (once:
    // a label with a name of its own sends no change of its own).
    m_status->setAccessibleName(text);
    m_status->setText(text);
}

QSize QtMainView::roomInPixels() const
{
    // The client area as it is, without scroll bars.
    if (QLayout* l = layout())
        l->activate();
    QSize room = m_sheetArea->maximumViewportSize();
    // A maximized window that is not on the screen yet may not have its size (the
    // window manager gives it later); it will fill the screen's available area less
    // its frame, and the client area that less the menu bar and the status bar.
    if (isMaximized() && !isExposed() && screen()) {
        const QSize frame = frameGeometry().size() - size();
        const QSize window = screen()->availableGeometry().size() - frame;
        const int menu = menuBar()->heightForWidth(window.width());
        const int bars
            = (menu > 0 ? menu : menuBar()->sizeHint().height()) + statusBar()->sizeHint().height();
        room = room.expandedTo(QSize(window.width(), window.height() - bars));
    }
    return room;
}

int QtMainView::widthInDialogUnits() const
{
    return int(std::floor(roomInPixels().width() * 4.0 / m_du.averageCharWidth()));
}

int QtMainView::heightInDialogUnits() const
{
    return int(std::floor(roomInPixels().height() * 8.0 / m_du.fontHeight()));
}

void QtMainView::fitClientToSheet()
{
    // Below this size the scroll area shows its scroll bars.
    const QSize units = roomForSheet(m_units[Control::Sheet]);
    m_client->setMinimumSize(m_du.size(units.width(), units.height()));
}

void QtMainView::redraw()
{
    update();
    m_client->update();
}

// ---- Controls by name ----

void QtMainView::setEnabled(Control control, bool enabled)
{
    if (QAction* a = action(control)) {
        a->setEnabled(enabled);
    } else if (control == Control::Letter) {
        for (QRadioButton* radio : m_letters)
            radio->setEnabled(enabled);
    } else if (QWidget* w = widget(control)) {
        w->setEnabled(enabled);
    }
}

bool QtMainView::isEnabled(Control control) const
{
    if (QAction* a = action(control))
        return a->isEnabled();
    if (control == Control::Letter)
        return m_letters[0]->isEnabled();
    if (QWidget* w = widget(control))
        return w->isEnabled();
    return false;
}

void QtMainView::setFocus(Control control)
{
    if (QWidget* w = widget(control))
        w->setFocus(Qt::OtherFocusReason);
}

void QtMainView::setText(Control control, const QString& text)
{
    if (QAction* a = action(control)) {
        a->setText(escapeAmpersands(text));
        return;
    }
    if (const EntryDef* entry = entryDef(control)) {
        setEntryLine(*entry, text);
        return;
    }
    QWidget* w = widget(control);
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->buddy()) {
            fitPrompt(label, text, m_du.rect(m_units[control]));
            label->buddy()->setAccessibleName(entryName(text, control));
        } else {
            label->setText(text);
            // A screen reader hears the count with its caption: "Total Cards: 12".
            label->setAccessibleName(
                control == Control::TotalEntries ? MainWindowText::tr("Total Cards: %1").arg(text) : text);
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (!button->text().isEmpty())
            button->setText(escapeAmpersands(text));
        button->setToolTip(plainToolTip(text));
        button->setAccessibleName(text);
    }
}

QString QtMainView::text(Control control) const
{
    if (QAction* a = action(control))
        return withoutMnemonic(a->text());
    if (entryDef(control))
        return lineEdit(control)->text();
    QWidget* w = widget(control);
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->buddy() ? label->property(kPromptTextProperty).toString() : label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->accessibleName();
    return {};
}

void QtMainView::place(Control control, const Placement& placement)
{
    QWidget* w = widget(control);
    if (!w)
        return;
    QRect& units = m_units[control];
    if (placement.x)
        units.moveLeft(*placement.x);
    if (placement.y)
        units.moveTop(*placement.y);
    if (placement.width)
        units.setWidth(*placement.width);
    if (placement.height)
        units.setHeight(*placement.height);
    auto* label = qobject_cast<QLabel*>(w);
    if (control == Control::Image)
        w->move(m_du.point(units.x(), units.y())); // it keeps the size of its picture
    else if (label && label->buddy())
        fitPrompt(label, label->property(kPromptTextProperty).toString(), m_du.rect(units));
    else
        w->setGeometry(m_du.rect(units));
    if (control == Control::Sheet)
        fitClientToSheet();
}

QSize QtMainView::sizeOf(Control control) const
{
    const auto it = m_units.find(control);
    return it == m_units.end() ? QSize() : it->second.size();
}

// ---- The tab sheet ----

int QtMainView::tabCount() const
{
    return m_sheet->count();
}

QString QtMainView::tabCaption(int tab) const
{
    return tab >= 1 && tab <= m_tabCaptions.size() ? m_tabCaptions[tab - 1] : QString();
}

void QtMainView::addTab(const QString& caption)
{
    const QSignalBlocker block(m_sheet);
    m_sheet->addTab(new QWidget, escapeAmpersands(caption));
    m_tabCaptions << caption;
}

void QtMainView::removeTab(int tab)
{
    if (tab <= 1 || tab > m_sheet->count())
        return;
    const QSignalBlocker block(m_sheet);
    QWidget* page = m_sheet->widget(tab - 1);
    m_sheet->removeTab(tab - 1);
    delete page;
    m_tabCaptions.removeAt(tab - 1);
}

void QtMainView::setTabCaption(int tab, const QString& caption)
{
    if (tab < 1 || tab > m_sheet->count())
        return;
    m_sheet->setTabText(tab - 1, escapeAmpersands(caption));
    m_tabCaptions[tab - 1] = caption;
}

void QtMainView::selectTab(int tab)
{
    const QSignalBlocker block(m_sheet);
    m_sheet->setCurrentIndex(tab - 1);
}

int QtMainView::selectedTab() const
{
    return m_sheet->currentIndex() + 1;
}

// ---- The list ----

void QtMainView::setListRows(const QStringList& rows)
{
    auto lines = std::make_unique<FixedLines>();
    lines->texts = rows;
    showListLines(lines.get());
    m_fixedLines = std::move(lines); // the lines shown before go only now
}

void QtMainView::showListLines(const ListLines* lines)
{
    const QSignalBlocker block(m_list->selectionModel());
    m_rows->show(lines);
    if (lines != m_fixedLines.get())
        m_fixedLines.reset();
}

// A change of the lines moves no selection the user would hear of: the
// selection model's signals stay blocked while the rows come and go.
void QtMainView::listLinesChanged(int first, int count)
{
    const QSignalBlocker block(m_list->selectionModel());
    m_rows->changed(first, count);
}

void QtMainView::listLinesInserted(int first, int count)
{
    const QSignalBlocker block(m_list->selectionModel());
    m_rows->inserted(first, count);
    m_list->viewport()->update();
}

void QtMainView::listLinesRemoved(int first, int count)
{
    const QSignalBlocker block(m_list->selectionModel());
    m_rows->removed(first, count);
    m_list->viewport()->update();
}

int QtMainView::listRowCount() const
{
    return m_rows->rowCount();
}

void QtMainView::selectListLine(int line)
{
    const QSignalBlocker block(m_list->selectionModel());
    if (line < 1 || line > m_rows->rowCount()) {
        m_list->selectionModel()->clear();
        return;
    }
    const QModelIndex index = m_rows->index(line - 1);
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_list->scrollTo(index);
}

int QtMainView::selectedListLine() const
{
    const QModelIndexList selected = m_list->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? 0 : selected.first().row() + 1;
}

// ---- The entry area ----

void QtMainView::setEntryLine(const EntryDef& entry, const QString& text)
{
    m_entered.erase(entry.control);
    QLineEdit* line = lineEdit(entry.control);
    const QSignalBlocker block(line);
    // The same text shown again (the card just saved) keeps the cursor where
    // the collector is typing.
    if (line->text() != text) {
        line->setText(text);
        line->setCursorPosition(0);
    }
    line->setModified(false);
}

void QtMainView::entryEdited(Control entry, const QString& text)
{
    if (m_entered.insert(entry).second)
        send({ entry, EventKind::Selected, 0, {} });
    send({ entry, EventKind::Edited, 0, text });
}

FocusedEntry QtMainView::focusedEntry() const
{
    for (QWidget* at = QApplication::focusWidget(); at; at = at->parentWidget()) {
        const auto it = m_entryOf.find(at);
        if (it == m_entryOf.end())
            continue;
        const QLineEdit* line = lineEdit(it->second);
        return { it->second, line->text(), line->isModified() };
    }
    return {};
}

void QtMainView::setEntriesReadOnly(bool readOnly)
{
    m_entriesReadOnly = readOnly;
    for (const EntryDef& entry : entryDefs())
        lineEdit(entry.control)->setReadOnly(readOnly);
}

void QtMainView::showRecord(const CardRecord& record)
{
    for (const EntryDef& entry : entryDefs())
        setEntryLine(entry, shownText(record, entry));
}

void QtMainView::selectEntryText(Control entry, int start, int length)
{
    QLineEdit* line = lineEdit(entry);
    if (!line)
        return;
    widget(entry)->setFocus(Qt::OtherFocusReason);
    if (length <= 0) {
        line->selectAll();
        return;
    }
    const QString text = line->text();
    const int from = indexOfCharacter(text, start - 1);
    const int to = indexOfCharacter(text, start - 1 + length);
    line->setSelection(from, to - from);
}

void QtMainView::setChoices(Control combo, const QStringList& choices)
{
    auto* box = qobject_cast<QComboBox*>(widget(combo));
    if (!box)
        return;
    const QSignalBlocker block(box);
    const QSignalBlocker blockLine(box->lineEdit());
    const QString shown = box->lineEdit()->text();
    const bool modified = box->lineEdit()->isModified();
    box->clear();
    box->addItems(choices);
    box->setCurrentIndex(-1);
    box->setEditText(shown);
    box->lineEdit()->setModified(modified);
}

void QtMainView::setChecked(Control checkBox, bool checked)
{
    if (auto* box = qobject_cast<QCheckBox*>(widget(checkBox))) {
        const QSignalBlocker block(box);
        box->setChecked(checked);
    }
}

void QtMainView::setLetter(int letter)
{
    for (int k = 1; k <= 26; ++k) {
        QRadioButton* radio = m_letters[size_t(k - 1)];
        const QSignalBlocker block(radio);
        radio->setAutoExclusive(false);
        radio->setChecked(k == letter);
        radio->setAutoExclusive(true);
    }
}

void QtMainView::setPicture(const QString& file)
{
    m_pictureFile = clip(file);
    showPicture();
}

void QtMainView::showPicture()
{
    m_image->showPicture(m_pictureFile);
}

} // namespace lark
