#pragma once
// The main window: the one window that stays open for the whole run. Its routines
// share this value: the state, the view they drive, the runtime, the catalogue
// file object shared with the reports (sharedCatalogue()), the settings file and the
// label slots. Each routine is a function of a MainWindow&, grouped by concern
// in the files of this folder.
//
//     QtMainView view;                       // or a test's recording view
//     MainWindow w(view, runtime(), sharedCatalogue(), programSettings(), labelSlots());
//     w.commandLineCatalogue = "/home/me/Cards/Baseball.lkp";
//     mainWindow(w);                         // returns when the window has closed

#include "mainwindow/window.h"
#include "runtime/weblinks.h"

#include <QString>

namespace lark {

class CatalogueFile;
class MainView;
class Runtime;
class SettingsFile;
struct LabelSlots;

struct MainWindow
{
    MainWindow(
        MainView& view, Runtime& runtime, CatalogueFile& file, SettingsFile& settings, LabelSlots& slots);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    MainState state;
    // The list's lines: the active queue's, each showing its list key.
    class ActiveLines final : public ListLines
    {
    public:
        explicit ActiveLines(const MainState& state)
            : m_state(state)
        {
        }
        int lineCount() const override;
        QString lineText(int line) const override;

    private:
        const MainState& m_state;
    } lines { state };
    MainView& view;
    Runtime& runtime;
    CatalogueFile& file; // its record buffer is the card the entry controls edit
    SettingsFile& settings;
    LabelSlots& slots; // the eighteen captions and their defaults
    WebLinks links; // the two web pages of the Help menu

    // A catalogue named on the command line (made absolute): it becomes the
    // current one in place of the one the settings file names.
    QString commandLineCatalogue;

    int focusTimer = 0; // the window's timer while it has the focus; 0 = off
    bool closed = false; // the close sequence has run
};

// Runs the main window: start-up, the event loop until "E&xit" or the frame
// closes the window, and the close sequence. Returns when the window has closed.
void mainWindow(MainWindow& w);

} // namespace lark
