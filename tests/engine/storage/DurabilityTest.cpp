// A value stored by a process that is killed right after the call returns is still there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "engine/storage/Storage.h"

namespace {

using engine::Storage;

// The test runs in two processes joined by two pipes: the child reports on one and blocks on the
// other. Both pipes have to exist before the fork, since only then do parent and child share them.
TEST(StorageDurability, ValuesSurviveAKilledProcess) {
  storage_test::TempFolder folder;
  int report[2];
  int hold[2];
  ASSERT_EQ(pipe(report), 0);
  ASSERT_EQ(pipe(hold), 0);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child stores, reports, then waits on a pipe nobody writes until it is killed.
    close(report[0]);
    // If the child kept this write end, its read below would never see end of file, and it would
    // hang on if the parent ended early.
    close(hold[1]);
    Storage storage(folder.Path());
    const bool ok = storage.Prefs().SetInt("Elo_", 1033) &&
                    storage.Prefs().SetFloat("TrainingMode_BestScore_", 12.2f) &&
                    storage.Prefs().SetString("NickName_", "Ann") &&
                    storage.Prefs().SetString("NickName_", "Bea") &&
                    storage.Saves().Save("RecentInvitedNames", std::vector<std::string>{"x", "y"});
    const char byte = ok ? '1' : '0';
    // The byte is sent only after every store call has returned, which is the moment from which
    // the values must last.
    if (write(report[1], &byte, 1) != 1) _exit(2);
    char ignored;
    while (read(hold[0], &ignored, 1) != 0) {
    }
    _exit(0);
  }
  // With the parent's copy closed, a child that dies without reporting makes the read below return
  // 0 instead of blocking for good.
  close(report[1]);
  close(hold[0]);
  char byte = 0;
  const ssize_t got = read(report[0], &byte, 1);
  // The kill comes before hold is closed: end of file on that pipe would let the child leave
  // through _exit and the signal checks would fail.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(report[0]);
  close(hold[1]);

  // The checks wait until the child is reaped and the pipes are closed, so a failure here leaves
  // no process behind.
  ASSERT_EQ(got, 1);
  ASSERT_EQ(byte, '1');
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(WTERMSIG(status), SIGKILL);

  Storage storage(folder.Path());
  EXPECT_EQ(storage.Prefs().GetInt("Elo_", 0), 1033);
  EXPECT_EQ(storage.Prefs().GetFloat("TrainingMode_BestScore_", 0), 12.2f);
  EXPECT_EQ(storage.Prefs().GetString("NickName_", ""), "Bea");
  EXPECT_EQ(storage.Saves().Load<std::vector<std::string>>("RecentInvitedNames", {}),
            (std::vector<std::string>{"x", "y"}));
  EXPECT_FALSE(storage.Db().MovedAside());
}

}  // namespace
