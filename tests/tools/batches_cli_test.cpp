// quillane-batches, run as a program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

#include "support/fixturefiles.h"
#include "support/tempdir.h"

namespace {

struct TRun {
    int Status;
    std::string Out, Err;
};

TRun RunProgram(const TTempDir& dir, const std::string& program, const std::string& args) {
    const std::string out = dir.File("stdout.txt"), err = dir.File("stderr.txt");
    const int raw = std::system((program + " " + args + " >" + out + " 2>" + err).c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
}

TEST(BatchesCliTest, PrintsTheProgressLinesThenOneBatchPerLine) {
    // The workbook and the same transactions as CSV, in UTF-8 and in
    // Windows-1252, give the same lines and batches.
    for (const char* file : {"transactions.xls", "transactions.csv", "transactions-1252.csv"}) {
        SCOPED_TRACE(file);
        TTempDir dir;
        const TRun r = RunProgram(dir, QUILLANE_BATCHES,
                                  Fixture(file) + " --log " + Fixture("transactions-log.txt") +
                                      " --batch-size 20");
        EXPECT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Out, ReadFile(Fixture("transactions.expected.txt")));
        EXPECT_EQ(r.Err, "");
    }
}

TEST(BatchesCliTest, AMalformedCsvFileLoadsNothingAndNamesTheLine) {
    TTempDir dir;
    // Whatever its name says: a workbook named .csv loads as a workbook.
    std::filesystem::copy_file(Fixture("one-name.xls"), dir.File("renamed.csv"));
    TRun r =
        RunProgram(dir, QUILLANE_BATCHES, dir.File("renamed.csv") + " --log " + dir.File("none"));
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("\nAva Sample\n"), std::string::npos) << r.Out;

    WriteFile(dir.File("bad.xls"),
              "Date,Type\r\nd,Object Sale,,,,,Ava Sample\r\nd,\"Object Sale\r\n");
    r = RunProgram(dir, QUILLANE_BATCHES, dir.File("bad.xls") + " --log " + dir.File("none"));
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Out, "Loading previously sent invites...\n0 previously sent invites found.\n"
                     "Loading spreadsheet...\n");
    EXPECT_EQ(r.Err, "Line 3 of \"" + dir.File("bad.xls") +
                         "\": a quoted field is not closed before the end of the file\n");
}

TEST(BatchesCliTest, DefaultsComeFromBesideTheProgramAndTheLogIsOnlyRead) {
    // A copy of the program in a folder of its own, with a settings file and
    // a log beside it.
    TTempDir dir;
    const std::string program = dir.File("quillane-batches");
    std::filesystem::copy_file(QUILLANE_BATCHES, program);
    WriteFile(dir.File("quillane.ini"), "[Spreadsheet]\r\nBatch Size=7\r\n");
    const std::string log = "Ava Sample\r\nNobody Here\r\n";
    WriteFile(dir.File("dispatchlog.txt"), log);

    TRun r = RunProgram(dir, program, Fixture("twenty.xls"));
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("\n2 previously sent invites found.\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("\n1 dupes/already sent (excluded)\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("\n3 batches of 7 names created.\nCompleted.\n"
                         "Ben Sample,Cid Sample,Dara Sample,Eli Sample,Fenna Sample,Gus Sample,"
                         "Hale Sample\n"),
              std::string::npos)
        << r.Out;
    EXPECT_EQ(ReadFile(dir.File("dispatchlog.txt")), log) << "never written";

    // --batch-size and --log win over the files; 0 means 20.
    r = RunProgram(dir, program,
                   "--batch-size 0 " + Fixture("twenty.xls") + " --log " + dir.File("none"));
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("\n0 previously sent invites found.\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("\n1 batch of 20 names created.\n"), std::string::npos) << r.Out;
}

TEST(BatchesCliTest, OutputThatCannotBeWrittenAndUnreadableSettingsAreSaid) {
    TTempDir dir;
    const std::string err = dir.File("stderr.txt");
    for (const std::string& args : {std::string("--version"), std::string("--help"),
                                    Fixture("twenty.xls") + " --log " + dir.File("none")}) {
        SCOPED_TRACE(args);
        const int raw = std::system(
            (std::string(QUILLANE_BATCHES) + " " + args + " >/dev/full 2>" + err).c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
        EXPECT_EQ(ReadFile(err),
                  "quillane-batches: cannot write the output: No space left on device\n");
    }

    // A settings file too large to be one (or unreadable) is named, and the
    // batch size it may hold is not guessed at: the default is used.
    const std::string program = dir.File("quillane-batches");
    std::filesystem::copy_file(QUILLANE_BATCHES, program);
    WriteFile(dir.File("quillane.ini"), "[Spreadsheet]\r\nBatch Size=7\r\n");
    std::filesystem::resize_file(dir.File("quillane.ini"), 2 << 20);
    const TRun r = RunProgram(dir, program, Fixture("twenty.xls") + " --log " + dir.File("none"));
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("\n1 batch of 20 names created.\n"), std::string::npos) << r.Out;
    EXPECT_EQ(r.Err, "quillane-batches: Unable to read the settings file " +
                         dir.File("quillane.ini") +
                         ": File is larger than 1 MiB. The default settings are used, and the "
                         "file is not changed while it cannot be read.\n");
}

TEST(BatchesCliTest, FailuresAndUsage) {
    TTempDir dir;
    // A workbook that cannot be opened: the lines so far, the message, status 1.
    TRun r =
        RunProgram(dir, QUILLANE_BATCHES, dir.File("missing.xls") + " --log " + dir.File("none"));
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Out, "Loading previously sent invites...\n0 previously sent invites found.\n"
                     "Loading spreadsheet...\n");
    EXPECT_NE(r.Err, "");
    EXPECT_NE(r.Err.find("missing.xls"), std::string::npos) << r.Err;

    for (const char* args : {"", "a.xls b.xls", "a.xls --batch-size", "a.xls --batch-size x",
                             "a.xls --batch-size 12abc", "a.xls --frobnicate"}) {
        SCOPED_TRACE(args);
        r = RunProgram(dir, QUILLANE_BATCHES, args);
        EXPECT_EQ(r.Status, 2);
        EXPECT_EQ(r.Out, "");
        EXPECT_NE(r.Err.find("usage"), std::string::npos) << r.Err;
    }
}

} // namespace
