#pragma once
// The commands of the window itself: leaving it, the focus timer, the Help
// menu's pages and About box, and the label editor.

namespace lark {

struct MainWindow;

// The close sequence ("E&xit", the frame closing the window, the session
// ending): a marked card is saved as a click on another line would save it,
// then the catalogue file is closed and the window with it. An amount or a
// date that cannot be read keeps the window open, its entry holding the focus.
void closeSequence(MainWindow& w);
// The catalogue file and the window close, nothing saved (the run is over).
void closeNow(MainWindow& w);

// While the window has the focus its timer fires every 20 hundredths of a
// second; nothing answers it, it keeps the event loop turning.
inline constexpr int kFocusTimerHundredths = 20;
void windowFocusGained(MainWindow& w);
void windowFocusLost(MainWindow& w);

// "Go to Larkspur Home Page..." and "Go to Fennick...": the page in the browser.
void productPageCommand(MainWindow& w);
void makerPageCommand(MainWindow& w);
// "About Larkspur ...".
void aboutCommand(MainWindow& w);
// "Set up Custom Field Names": the label editor, then the prompts and the
// report menu texts follow the captions, whichever button closed it.
void customFieldsCommand(MainWindow& w);

} // namespace lark
