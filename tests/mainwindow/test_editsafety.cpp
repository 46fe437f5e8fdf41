// Every save, delete, discard and undo is all or nothing in the file: a store
// that fails at any write, sync or read leaves the file as it was (and the
// window with it) or as the step completed, never between; and a program
// killed in the middle of a run of saves leaves a catalogue that opens whole,
// every card live exactly once.

#include "support/editfixture.h"

#include "runtime/faultvfs.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <cctype>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::test;

namespace {

struct SafetyCase
{
    const char* name;
    std::function<void(Session&)> arrange; // the window just before the step
    std::function<void(Session&)> act;
    const char* caption; // the message a rolled-back step shows; null: none
    bool windowFollowsFile = true; // a discarded entry leaves the window whatever the file did
};

void typeZed(Session& s)
{
    enter(s, Control::CardName);
    type(s, Control::CardName, QStringLiteral("Zed"));
}

std::vector<SafetyCase> safetyCases()
{
    return {
        { "Save", &typeZed, [](Session& s) { press(s, Control::Save); }, "Can't Add Saved Record" },
        { "the automatic save", &typeZed, [](Session& s) { clickLine(s, 2); }, "Can't Add Saved Record" },
        { "Delete", [](Session& s) { clickLine(s, 2); }, [](Session& s) { press(s, Control::Delete); },
            nullptr },
        { "Undo of a save",
            [](Session& s) {
                typeZed(s);
                press(s, Control::Save);
            },
            [](Session& s) { press(s, Control::Undo); }, "Can't Put Undo Save Record" },
        { "Undo of a delete", [](Session& s) { press(s, Control::Delete); },
            [](Session& s) { press(s, Control::Undo); }, nullptr },
        { "the discard of a new entry", [](Session& s) { press(s, Control::New); },
            [](Session& s) { press(s, Control::Save); }, nullptr, false },
    };
}

struct Snapshot
{
    std::vector<Stored> file;
    QStringList lines;
    QList<int> undo;
    qint32 currentPointer = 0;
};

Snapshot snapshot(Session& s)
{
    return { stored(s), lines(s), undoActions(s), s.w->state.currentPointer };
}

void startCase(Session& s, const SafetyCase& c)
{
    startWith(s, { card("Ace", "Acme"), card("Bat"), card("Cap") });
    c.arrange(s);
    s.rt.clearLog();
}

class FailingStore : public testing::TestWithParam<SafetyCase>
{
};

TEST_P(FailingStore, LeavesTheFileAsBeforeOrAsAfter)
{
    const SafetyCase& c = GetParam();
    {
        for (faults::Op op : { faults::Op::Write, faults::Op::Sync, faults::Op::Read }) {
            // The step without faults: how many operations it takes, and what it leaves.
            Snapshot done;
            int steps = 0;
            {
                Session s;
                startCase(s, c);
                faults::reset();
                c.act(s);
                steps = faults::count(op);
                faults::reset();
                done = snapshot(s);
                ASSERT_TRUE(s.rt.messages().empty()) << c.name << s.rt.transcript().toStdString();
            }
            for (int n = 1; n <= steps; ++n) {
                SCOPED_TRACE(testing::Message()
                    << c.name << ": operation " << int(op) << " fails at " << n << " of " << steps);
                Session s;
                startCase(s, c);
                const Snapshot before = snapshot(s);
                const CardRecord buffer = s.file.record;
                faults::reset();
                faults::failAt(op, n);
                c.act(s);
                faults::reset();
                const Snapshot after = snapshot(s);

                const bool rolledBack = after.file == before.file;
                if (!rolledBack) {
                    EXPECT_TRUE(after.file == done.file) << "the file is neither as before nor as after";
                    EXPECT_EQ(after.lines, done.lines);
                    EXPECT_EQ(after.undo, done.undo);
                    continue;
                }
                if (!c.windowFollowsFile) {
                    EXPECT_EQ(after.lines, done.lines);
                    continue;
                }
                // Rolled back: the window is as it was, the edits still in the buffer.
                EXPECT_EQ(after.lines, before.lines);
                EXPECT_EQ(after.undo, before.undo);
                EXPECT_EQ(after.currentPointer, before.currentPointer);
                EXPECT_EQ(s.file.record.cardName, buffer.cardName);
                if (c.caption && op != faults::Op::Read) {
                    ASSERT_EQ(s.rt.messages().size(), 1u) << s.rt.transcript().toStdString();
                    EXPECT_EQ(s.rt.messages()[0].caption, c.caption);
                }
                // What the window shows is what the file holds once opened again.
                s.file.close();
                const auto reopened = recordsIn(s.path(QStringLiteral("Example.lkp")));
                ASSERT_EQ(reopened.size(), before.file.size());
                for (size_t i = 0; i < reopened.size(); ++i)
                    EXPECT_EQ(reopened[i].record.deleted, before.file[i].deleted);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EditSafety, FailingStore, testing::ValuesIn(safetyCases()),
    [](const testing::TestParamInfo<SafetyCase>& info) {
        std::string name;
        for (const char* p = info.param.name; *p; ++p) {
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        }
        return name;
    });

// The version displayed has gone from the file (another program removed it):
// the save writes nothing and says so; the edits stay.
TEST(EditSafety, ASaveWhoseOldVersionIsGoneWritesNothing)
{
    Session s;
    startWith(s, { card("Ace"), card("Bat") });
    typeZed(s);
    ASSERT_EQ(
        sqlite3_exec(s.file.handle(), "DELETE FROM cards WHERE position = 2", nullptr, nullptr, nullptr),
        SQLITE_OK);
    const auto before = stored(s);
    press(s, Control::Save);

    EXPECT_TRUE(stored(s) == before);
    ASSERT_EQ(s.rt.messages().size(), 1u);
    EXPECT_EQ(s.rt.messages()[0].caption, "Can't Add Saved Record");
    EXPECT_EQ(s.file.record.cardName, "Zed");
    EXPECT_TRUE(undoActions(s).isEmpty());
    EXPECT_TRUE(s.view.isEnabled(Control::Save));
    EXPECT_TRUE(s.w->state.recordChanged);
    EXPECT_EQ(lines(s), QStringList({ "Ace ()", "Bat ()" }));
}

// An undo whose old version cannot be read changes nothing and keeps its entry.
TEST(EditSafety, AnUndoMissingARecordChangesNothing)
{
    Session s;
    startWith(s, { card("Ace"), card("Bat") });
    typeZed(s);
    press(s, Control::Save);
    ASSERT_EQ(
        sqlite3_exec(s.file.handle(), "DELETE FROM cards WHERE position = 2", nullptr, nullptr, nullptr),
        SQLITE_OK);
    const auto before = stored(s);
    press(s, Control::Undo);
    EXPECT_TRUE(stored(s) == before);
    EXPECT_EQ(undoActions(s), QList<int> { 3 });
    EXPECT_EQ(lines(s), QStringList({ "Bat ()", "Zed ()" }));
    ASSERT_EQ(s.rt.messages().size(), 1u);
    EXPECT_EQ(s.rt.messages()[0].caption, "Can't Get Undo Old Record");
}

// ---- A program killed in the middle of its saves ----

constexpr int kKillCards = 30;

QString killTitle(int i)
{
    return QStringLiteral("Card %1").arg(i, 2, 10, QLatin1Char('0'));
}

// In the child: a window on the catalogue that saves card after card, each
// save reported by a byte on `progress`, until it is killed.
[[noreturn]] void saveUntilKilled(const QString& path, int progress)
{
    {
        Session s;
        s.w->commandLineCatalogue = path;
        s.start();
        for (int i = 0;; ++i) {
            enter(s, Control::Team);
            type(s, Control::Team, QStringLiteral("Save %1").arg(i));
            const int next = i % kKillCards + 1;
            s.view.selectListLine(next == s.view.line ? next % kKillCards + 1 : next);
            s.view.send({ Control::CardList, EventKind::NewSelection, s.view.line, {} });
            if (write(progress, "s", 1) != 1)
                break;
        }
    }
    _exit(1);
}

TEST(EditSafety, AProgramKilledAmidItsSavesLeavesEveryCardLiveOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Killed.lkp"));
    std::vector<CardRecord> cards;
    for (int i = 1; i <= kKillCards; ++i)
        cards.push_back(card(killTitle(i)));
    makeCatalogue(path, cards);

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            saveUntilKilled(path, fds[1]);
        }
        close(fds[1]);
        // Let it get well into its saves, a different number each round.
        int saves = 0;
        char byte;
        while (saves < 40 + 17 * round && read(fds[0], &byte, 1) == 1)
            ++saves;
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(fds[0]);
        ASSERT_EQ(saves, 40 + 17 * round) << "the child ended before it was killed";
        ASSERT_TRUE(WIFSIGNALED(status));

        CatalogueFile file(path);
        ASSERT_TRUE(file.open()) << describeError().toStdString();
        char* text = nullptr;
        QString integrity;
        sqlite3_exec(
            file.handle(), "PRAGMA integrity_check",
            [](void* out, int, char** values, char**) {
                *static_cast<QString*>(out) += QString::fromUtf8(values[0]);
                return 0;
            },
            &integrity, &text);
        sqlite3_free(text);
        EXPECT_EQ(integrity, "ok");
        QMap<QString, int> live;
        file.set();
        while (file.next()) {
            if (file.record.deleted == 0 && !file.record.cardName.isEmpty())
                ++live[file.record.cardName];
        }
        EXPECT_EQ(live.size(), kKillCards);
        for (int i = 1; i <= kKillCards; ++i)
            EXPECT_EQ(live.value(killTitle(i)), 1) << killTitle(i).toStdString();
    }
}

} // namespace
