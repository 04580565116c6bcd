#include "zp_preset_test_support.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// A save killed at any moment (while writing, flushing or before the rename) leaves a readable
// file: the old document or the new one, never a mix.
TEST_F(ZpPresetFolderFixture, SaveKilledMidwayLeavesTheOldFileReadable)
{
    ZpPresetDocument old(mPath, "Testpresets");
    old.Load();
    for (int i = 0; i < 50; ++i)
        old.GetRoot()->AddSubItem("preset")->SetAttribute("name", ZpString::FromInteger(i));
    old.Save();
    const std::string before = ReadFile(mPath);

    int32_t replaced = 0;
    for (int round = 0; round < 8; ++round)
    {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            ZpPresetDocument big(mPath, "Testpresets");
            big.Load();
            for (int i = 0; i < 4000; ++i)
                big.GetRoot()->AddSubItem("preset")->SetAttribute("name", ZpString::FromInteger(i));
            big.Save();
            const char byte = 1;
            if (write(ready[1], &byte, 1) != 1)
                _exit(1);
            for (;;)
                big.Save();
        }
        // Killed at a different moment of a later save each round.
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        close(ready[1]);
        usleep(useconds_t(500 + round * 1500));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        auto reloaded = Reload();
        ASSERT_EQ(reloaded->GetState(), ZpPresetDocument::State::kLoaded) << round;
        const std::string now = ReadFile(mPath);
        if (now != before)
        {
            EXPECT_EQ(reloaded->GetRoot()->GetSubItemCount(), 4050) << round;
            ++replaced;
        }
        // Start each round from the old file again.
        WriteFile(mPath, before);
    }
    EXPECT_EQ(replaced, 8);
}
