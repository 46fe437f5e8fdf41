#pragma once
// A main-window view for the tests: it keeps what the logic told it (texts,
// enabled states, tabs, list rows, the record shown...) and logs each call, and
// lets the test act as the user by sending events to the logic.

#include "catalogue/cardrecord.h"
#include "mainwindow/window.h"

#include <QStringList>

#include <functional>
#include <map>
#include <vector>

namespace lark::test {

class RecordingView final : public MainView
{
public:
    RecordingView();

    // ---- Acting as the user ----
    void send(const Event& event); // as the Qt window reports it
    void choose(Control control); // an Accepted event
    // What runEventLoop does before it returns; by default nothing (the loop ends at once).
    std::function<void(RecordingView&)> whileRunning;

    // ---- What the logic did ----
    QStringList log; // one line per call: "setEnabled SAVE 0", "open", ...
    bool opened = false;
    bool closed = false;
    bool loopRan = false;
    QString caption;
    QString status;
    std::map<Control, bool> enabled; // controls never told are enabled
    std::map<Control, QString> texts;
    QStringList tabs { QStringLiteral("ALL") };
    int tab = 1;
    QStringList rows; // the list's lines, as it was told of them
    int line = 0;
    std::optional<CardRecord> shown;
    std::map<Control, QStringList> choices;
    std::map<Control, bool> checked;
    int letter = 0;
    QString picture;
    Control focus = Control::None;
    // The entry the test gives the keyboard focus, and what it shows there.
    FocusedEntry focused;
    bool entriesReadOnly = false;
    int widthUnits = 429; // the room for the sheet
    int heightUnits = 300;
    int redraws = 0;
    std::map<Control, Placement> placements;

    // MainView
    void setEventSink(std::function<void(const Event&)> sink) override;
    void open() override;
    void runEventLoop() override;
    void closeWindow() override;
    void setWindowCaption(const QString& text) override;
    void setStatusText(const QString& text) override;
    int widthInDialogUnits() const override { return widthUnits; }
    int heightInDialogUnits() const override { return heightUnits; }
    void redraw() override;
    void setEnabled(Control control, bool on) override;
    bool isEnabled(Control control) const override;
    void setFocus(Control control) override;
    void setText(Control control, const QString& text) override;
    QString text(Control control) const override;
    void place(Control control, const Placement& placement) override;
    QSize sizeOf(Control control) const override;
    int tabCount() const override { return int(tabs.size()); }
    QString tabCaption(int tab) const override;
    void addTab(const QString& caption) override;
    void removeTab(int tab) override;
    void setTabCaption(int tab, const QString& caption) override;
    void selectTab(int tab) override;
    int selectedTab() const override { return tab; }
    void showListLines(const ListLines* lines) override;
    void listLinesChanged(int first, int count) override;
    void listLinesInserted(int first, int count) override;
    void listLinesRemoved(int first, int count) override;
    int listRowCount() const override { return int(rows.size()); }
    void selectListLine(int line) override; // also checks the lines told of against the lines
    int selectedListLine() const override { return line; }
    void showRecord(const CardRecord& record) override;
    void selectEntryText(Control entry, int start, int length) override;
    void setChoices(Control combo, const QStringList& list) override;
    void setChecked(Control checkBox, bool on) override;
    void setLetter(int letter) override;
    void setPicture(const QString& file) override;
    FocusedEntry focusedEntry() const override { return focused; }
    void setEntriesReadOnly(bool readOnly) override;

private:
    void checkLines() const; // the lines as told of are the lines

    std::function<void(const Event&)> m_sink;
    const ListLines* m_lines = nullptr;
    bool m_linesTold = false; // changes were told since the last check
};

} // namespace lark::test
