# The manual's files, relative to this folder: built into the program (the help
# window reads them from ":/manual") and installed under share/doc/larkspur/manual.
set(LARKSPUR_MANUAL_DIR ${CMAKE_CURRENT_LIST_DIR})
set(LARKSPUR_MANUAL_FILES
    index.html
    gettingstarted.html
    mainwindow.html
    filemenu.html
    cardmenu.html
    find.html
    notes.html
    graphicsmenu.html
    labelsmenu.html
    reportsmenu.html
    summary.html
    customreport.html
    printing.html
    customfieldsmenu.html
    helpmenu.html
    csv.html
    commandline.html
    messages.html
    manual.css
    images/mainwindow.png
    images/find.png
    images/notes.png
    images/customnames.png
    images/customreport.png
    images/printpages.png
    images/preview.png
    images/progress.png
    images/about.png
    images/help.png
    images/newfile.png
    images/viewgraphic.png
    images/summary.png
)
