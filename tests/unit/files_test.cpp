/*
 * Exercises the program's file layer, in which integer handles name disk and memory files and 0
 * means failure, along with its whole-file, profile and directory helpers. Each test works in its
 * own fresh temporary directory, and paths are passed in the program's GBK form built by TempDir.
 * Text is read up to the first NUL or 0x1A byte that starts a character, and lines are written
 * with CRLF and reach the disk at once. WriteWholeFile must leave no temporary behind and must
 * clear only stale .part files of its own target.
 */
#include "text/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "support/gbk.h"
#include "support/env.h"
#include "support/temp_dir.h"

using namespace wy;
namespace fs = std::filesystem;

namespace {

// Each test gets a new TempDir, which is removed with everything in it when the fixture is
// destroyed.
class Files : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(Files, OpenFileNeverCreatesAndRefusesWhatItCannotWrite) {
    // An empty path, a missing file and a directory all give the failure handle 0, and the missing
    // file must not be created.
    EXPECT_EQ(OpenFile(""), 0);
    EXPECT_EQ(OpenFile(dir.gbk("missing.txt")), 0);
    EXPECT_FALSE(dir.exists("missing.txt"));
    EXPECT_EQ(OpenFile(dir.gbk()), 0);  // a directory
    dir.write("ro.txt", "x");
    // OpenFile needs a writable file, so a file with read bits only is refused.
    fs::permissions(dir.path() / "ro.txt", fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(OpenFile(dir.gbk("ro.txt")), 0);  // holds for root too: no write bit at all
}

TEST_F(Files, InvalidHandlesDoNothing) {
    EXPECT_EQ(ReadText(0), "");
    EXPECT_FALSE(WriteLine(0, "x"));
    // A number that is not an open handle is refused just like 0.
    EXPECT_FALSE(SeekToStart(12345));
    CloseFile(0);
    int h = OpenMemoryFile();
    // After CloseFile the handle is dead, so the write through it below must fail.
    CloseFile(h);
    EXPECT_FALSE(WriteText(h, "x"));
}

TEST_F(Files, ReadTextStopsAtNulAndEofBytesThatStartACharacter) {
    struct Case {
        std::string bytes, text;
        bool stopped;
    } cases[] = {
        {std::string("ab\0cd", 5), "ab", true},
        {"a\r\nb", "a\r\nb", false},
        {"ab\x1A", "ab", true},
        {"\xB0\x1A" "c", "\xB0\x1A" "c", false},  // 0x1A as a second byte does not stop
        {std::string("a\xB0\0c", 4), "a", true},   // a lead byte before NUL is left out
        {"", "", false},
    };
    // Each case is read through a file handle and through TextUpToStop on the raw bytes, and the
    // two must agree.
    for (const auto& c : cases) {
        dir.write("t.txt", c.bytes);
        int h = OpenFile(dir.gbk("t.txt"));
        ASSERT_GT(h, 0);
        EXPECT_EQ(ReadText(h), c.text);
        EXPECT_EQ(ReadText(h), "") << "a second read starts at the stop or the end";
        EXPECT_EQ(TextUpToStop(c.bytes), c.text);
        CloseFile(h);
    }
    // Stop bytes are looked for sixteen at a time: anywhere in a longer text.
    for (char stop : {'\0', '\x1A'}) {
        // Positions 15, 16, 17 and 31 lie on and around the sixteen-byte block edges, and 0 and 40
        // are the ends of the 41-byte text. A stop in any block, including the short last one,
        // must cut exactly there.
        for (std::size_t at : {0, 15, 16, 17, 31, 40}) {
            std::string bytes(41, 'a');
            bytes[at] = stop;
            EXPECT_EQ(TextUpToStop(bytes), bytes.substr(0, at)) << at;
        }
    }
}

TEST_F(Files, ReadTextDecidesAtPieceBoundariesAndStopsEarly) {
    // before.substr(1) plus the lead byte 0xB0 is exactly 1 MiB, so the lead byte is the last byte
    // of the first piece and its partner shows up only in the next.
    const std::string before(1 << 20, 'a');  // the lead byte ends the first piece read
    struct Case {
        std::string bytes, text;
    } cases[] = {
        {before.substr(1) + std::string("\xB0\0x", 3), before.substr(1)},
        {before.substr(1) + "\xB0\x1A" "c", before.substr(1) + "\xB0\x1A" "c"},
        {before + "\xB0", before + "\xB0"},  // a cut character at the end is kept
    };
    // In the first case the NUL after the cut lead byte starts a character, so the lead byte is
    // dropped along with it. In the second case 0x1A is the lead byte's partner, so reading goes
    // on.
    for (const auto& c : cases) {
        dir.write("t.txt", c.bytes);
        int h = OpenFile(dir.gbk("t.txt"));
        EXPECT_EQ(ReadText(h), c.text);
        CloseFile(h);
    }
    // A huge file that is not text costs nothing: the first NUL ends it.
    dir.write("huge.bin", "ab");
    // std::uintmax_t{8} << 30 is 8 GiB of zeros. The NUL at byte 2 must end the read, so the test
    // stays fast only if ReadText stops there.
    fs::resize_file(dir.path() / "huge.bin", std::uintmax_t{8} << 30);  // sparse, all NUL
    int h = OpenFile(dir.gbk("huge.bin"));
    EXPECT_EQ(ReadText(h), "ab");
    CloseFile(h);
}

TEST_F(Files, MemoryFilesWriteSeekAndRead) {
    int h = OpenMemoryFile();
    EXPECT_GT(h, 0);
    // WriteText adds no line break and WriteLine adds CRLF, so x, y and an empty line give
    // xy\r\n\r\n.
    WriteText(h, "x");
    WriteLine(h, "y");
    WriteLine(h, "");
    // ReadText reads from the current position, which is the end after writing, so the handle is
    // rewound first.
    SeekToStart(h);
    EXPECT_EQ(ReadText(h), "xy\r\n\r\n");
    SeekToStart(h);
    WriteText(h, "Z");  // overwrites in place
    SeekToStart(h);
    // A one-byte write at the start replaces only x, so neither the seek nor the write truncates
    // the memory file.
    EXPECT_EQ(ReadText(h), "Zy\r\n\r\n");
    CloseFile(h);
}

TEST_F(Files, WritesReachTheFileWithoutAClose) {
    dir.write("log.txt", "");
    int h = OpenFile(dir.gbk("log.txt"));
    ASSERT_GT(h, 0);
    EXPECT_TRUE(WriteLine(h, "first"));
    // The file is read back through a separate stream while the handle is still open, so each
    // WriteLine must be flushed to disk before it returns.
    EXPECT_EQ(dir.read("log.txt"), "first\r\n");
    WriteLine(h, "");
    EXPECT_EQ(dir.read("log.txt"), "first\r\n\r\n");
    CloseFile(h);
}

TEST_F(Files, WriteWholeFileReplacesAtomically) {
    dir.write("bank.txt", std::string(100, 'x'));
    // Empty content must give an empty file rather than leave the old 100 bytes.
    EXPECT_TRUE(WriteWholeFile(dir.gbk("bank.txt"), ""));
    EXPECT_EQ(dir.read("bank.txt"), "");
    // The content is written as raw bytes of its full length, so the embedded NUL survives.
    EXPECT_TRUE(WriteWholeFile(dir.gbk("bank.txt"), std::string("a\0b", 3)));
    EXPECT_EQ(dir.read("bank.txt"), std::string("a\0b", 3));
    EXPECT_FALSE(WriteWholeFile(dir.gbk("no/such/dir.txt"), "x"));
    EXPECT_FALSE(WriteWholeFile("", "x"));
    EXPECT_FALSE(WriteWholeFile(dir.gbk(), "x"));  // a directory is never replaced
    // After the successful and the failed writes, bank.txt must be the only regular file left.
    int files = 0;
    for (auto& e : fs::directory_iterator(dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1) << "no temporary file is left behind";
}

TEST_F(Files, WriteWholeFileRemovesOnlyStaleTemporariesOfItsOwnFile) {
    // An hour-old time makes these files stale, while bank.txt.00FF.part keeps its fresh time.
    auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // Only names of the form bank.txt.<hex>.part count, with hex digits in either case. A missing
    // or non-hex middle, another file's name and a missing .part suffix do not count.
    const char* names[] = {"bank.txt.1A2B3C.part", "bank.txt.ff.part", "bank.txt.00FF.part", "bank.txt.part",
                           "bank.txt.XYZ.part", "other.txt.1A2B.part", "bank.txt.1A2B"};
    for (const char* name : names) {
        dir.write(name, "left over");
        if (std::string(name) != "bank.txt.00FF.part") fs::last_write_time(dir.path() / name, old);
    }
    // A directory with a matching name must survive as well.
    fs::create_directory(dir.path() / "bank.txt.ABCD.part");
    ASSERT_TRUE(WriteWholeFile(dir.gbk("bank.txt"), "new"));
    EXPECT_FALSE(dir.exists("bank.txt.1A2B3C.part"));
    EXPECT_FALSE(dir.exists("bank.txt.ff.part"));
    EXPECT_TRUE(dir.exists("bank.txt.00FF.part")) << "a save younger than a minute may still be running";
    for (const char* kept : {"bank.txt.part", "bank.txt.XYZ.part", "other.txt.1A2B.part", "bank.txt.1A2B",
                             "bank.txt.ABCD.part"}) {
        EXPECT_TRUE(dir.exists(kept)) << kept;
    }
    EXPECT_EQ(dir.read("bank.txt"), "new");
}

TEST_F(Files, ProfileFilesThatAreNotRegularFilesReadAsEmptyAndAreNotWritten) {
    fs::create_directory(dir.path() / "dir.ini");
    // Opening a named pipe for reading waits for a writer, so the functions must refuse it without
    // hanging.
    ASSERT_EQ(::mkfifo((dir.path() / "fifo.ini").c_str(), 0644), 0);
    for (const char* name : {"dir.ini", "fifo.ini"}) {
        EXPECT_FALSE(ReadWholeFile(dir.gbk(name))) << name;
        EXPECT_EQ(ReadConfig(dir.gbk(name), "s", "k"), "") << name;
        EXPECT_FALSE(WriteConfig(dir.gbk(name), "s", "k", "v")) << name;
        EXPECT_FALSE(WriteWholeFile(dir.gbk(name), "v")) << name;
    }
    // The failed writes must not have replaced the directory or the pipe.
    EXPECT_TRUE(fs::is_directory(dir.path() / "dir.ini"));
    EXPECT_TRUE(fs::is_fifo(dir.path() / "fifo.ini"));
    // Binary bytes and a NUL come before the section header, and no value may be found behind
    // them.
    dir.write("binary.ini", std::string(1 << 20, '\xFF') + std::string("\0[s]\r\n\x1A", 7));
    EXPECT_EQ(ReadConfig(dir.gbk("binary.ini"), "s", "k"), "");
}

TEST_F(Files, WriteWholeFileLeavesAReadOnlyFileAlone) {
    dir.write("ro.txt", "old");
    // With only owner_read set the save is refused, even though the writable directory would let a
    // temporary be renamed over the file.
    fs::permissions(dir.path() / "ro.txt", fs::perms::owner_read);
    EXPECT_FALSE(WriteWholeFile(dir.gbk("ro.txt"), "new"));
    EXPECT_EQ(dir.read("ro.txt"), "old");
}

TEST_F(Files, WriteWholeFileKeepsTheOldFileWhenItCannotWrite) {
    if (RunningAsRoot()) GTEST_SKIP() << "root ignores directory permissions";
    // No new file can be created in the directory, as with a full disk.
    fs::create_directory(dir.path() / "sub");
    dir.write("sub/bank.txt", "old");
    // Read and execute without write on sub forbid creating the temporary, so the save must fail
    // without touching bank.txt.
    fs::permissions(dir.path() / "sub", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(WriteWholeFile(dir.gbk("sub/bank.txt"), "new"));
    EXPECT_EQ(dir.read("sub/bank.txt"), "old");
    // Write permission is restored so that TempDir can remove sub.
    fs::permissions(dir.path() / "sub", fs::perms::owner_all);
}

TEST_F(Files, ChineseFileNamesAreNativeUtf8) {
    std::string name = G("修改过的题库.txt");
    // A GBK file name appended to the GBK path must appear on disk under its UTF-8 name.
    EXPECT_TRUE(WriteWholeFile(dir.gbk() + "/" + name, G("行")));
    EXPECT_TRUE(dir.exists("修改过的题库.txt"));
    EXPECT_EQ(dir.read("修改过的题库.txt"), G("行"));
}

TEST_F(Files, FileExistsUnderstandsWildcardsAndDeleteFileOnlyFiles) {
    dir.write("a1.txt", "");
    EXPECT_TRUE(FileExists(dir.gbk("a1.txt")));
    // A directory counts as existing, and ? and * are matched against the names in the directory.
    EXPECT_TRUE(FileExists(dir.gbk()));
    EXPECT_TRUE(FileExists(dir.gbk("*.txt")));
    EXPECT_TRUE(FileExists(dir.gbk("a?.txt")));
    EXPECT_FALSE(FileExists(dir.gbk("b*.txt")));
    EXPECT_FALSE(FileExists(dir.gbk("nodir/a1.txt")));
    EXPECT_FALSE(FileExists(""));
    // DeleteFile refuses a directory, and deleting the same file a second time fails.
    EXPECT_FALSE(DeleteFile(dir.gbk()));
    EXPECT_TRUE(DeleteFile(dir.gbk("a1.txt")));
    EXPECT_FALSE(DeleteFile(dir.gbk("a1.txt")));
}

TEST_F(Files, ProfileValuesRoundTrip) {
    std::string ini = dir.gbk() + "/" + G("搜索器配置.ini");
    std::string section = G("搜索器配置"), key = G("自定题库配置");
    EXPECT_EQ(ReadConfig(ini, section, key), "");
    EXPECT_TRUE(WriteConfig(ini, section, key, G("/home/u/题库.txt")));
    EXPECT_EQ(dir.read("搜索器配置.ini"), G("[搜索器配置]\r\n自定题库配置=/home/u/题库.txt\r\n"));
    EXPECT_EQ(ReadConfig(ini, section, key), G("/home/u/题库.txt"));
    // Leading blanks and control bytes on the path, section and key are skipped when reading.
    EXPECT_EQ(ReadConfig(" \t" + ini, "\x01" + section, "  " + key), G("/home/u/题库.txt"));
    // Writing an empty value keeps the key with nothing after the = sign rather than removing the
    // key.
    EXPECT_TRUE(WriteConfig(ini, section, key, ""));
    EXPECT_EQ(ReadConfig(ini, section, key), "");
    EXPECT_EQ(dir.read("搜索器配置.ini"), G("[搜索器配置]\r\n自定题库配置=\r\n"));
    // An empty section name finds nothing.
    EXPECT_EQ(ReadConfig(ini, "", key), "");
}

TEST_F(Files, ProfileFilesWrittenByHandKeepTheirOtherLines) {
    dir.write("p.ini", "; note\r\n[A]\r\nx = 1\r\n\r\n[b]\r\nK=\"quoted value\"\r\n");
    std::string ini = dir.gbk("p.ini");
    // Section and key names compare without regard to case, spaces around = are dropped, and
    // surrounding double quotes are removed from the value.
    EXPECT_EQ(ReadConfig(ini, "a", "X"), "1");
    EXPECT_EQ(ReadConfig(ini, "B", "k"), "quoted value");
    WriteConfig(ini, "A", "y", "2");
    WriteConfig(ini, "C", "z", "3");
    // x is rewritten in place in [A] as x=9, y is inserted after the last key of [A], and the new
    // section [C] is appended after a blank line.
    WriteConfig(ini, "a", "x", "9");
    EXPECT_EQ(dir.read("p.ini"),
              "; note\r\n[A]\r\nx=9\r\ny=2\r\n\r\n[b]\r\nK=\"quoted value\"\r\n\r\n[C]\r\nz=3\r\n");
    dir.write("long.ini", "[s]\r\nk=" + std::string(20000, 'v') + "\r\n");
    // Values are cut to 10239 bytes, so the 20000-byte value reads back short.
    EXPECT_EQ(ReadConfig(dir.gbk("long.ini"), "s", "k").size(), 10239u);
}

TEST_F(Files, TheDataDirectoryIsTheProgramsUnlessItCannotBeWritten) {
    fs::create_directory(dir.path() / "program");
    EXPECT_EQ(DataDirectory(dir.gbk("program")), dir.gbk("program"));
    fs::permissions(dir.path() / "program", fs::perms::owner_read | fs::perms::owner_exec);
    // Once the program directory is read-only, an absolute XDG_DATA_HOME supplies the parent of
    // the wenyuan folder.
    SetEnv("XDG_DATA_HOME", dir.path());
    EXPECT_EQ(DataDirectory(dir.gbk("program")), dir.gbk("wenyuan"));
    // A relative XDG_DATA_HOME is ignored, and HOME/.local/share is used instead.
    SetEnv("XDG_DATA_HOME", "relative/ignored");
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    SetEnv("HOME", dir.path());
    EXPECT_EQ(DataDirectory(dir.gbk("program")), dir.gbk(".local/share/wenyuan"));
    // HOME and XDG_DATA_HOME are restored so that later tests see the original environment.
    SetEnv("HOME", home);
    UnsetEnv("XDG_DATA_HOME");
    EXPECT_FALSE(fs::exists(dir.path() / "wenyuan")) << "nothing is made before a file is written";
    // Write permission is given back so that TempDir can remove the folder.
    fs::permissions(dir.path() / "program", fs::perms::owner_all);
}

TEST_F(Files, DirectoriesAndTemporaryNames) {
    EXPECT_TRUE(FileExists(ProgramDirectory()));
    std::string temp = TempDirectory();
    ASSERT_FALSE(temp.empty());
    // TempDirectory ends in a slash, so a name can be appended directly.
    EXPECT_EQ(temp.back(), '/');
    std::string base = dir.gbk();
    // A base with or without a trailing slash gives a name directly under it that ends in .tmp,
    // and two calls give different names.
    std::string a = TempFileName(base), b = TempFileName(base + "/");
    EXPECT_EQ(a.rfind(base + "/", 0), 0u);
    EXPECT_EQ(a.substr(a.size() - 4), ".tmp");
    EXPECT_NE(a, b);
    // A name that exists is never handed out.
    for (int i = 0; i < 50; ++i) {
        std::string name = TempFileName(base);
        EXPECT_FALSE(FileExists(name));
        // Each name is created before the next call, so every later call must skip all the names
        // already taken.
        WriteWholeFile(name, "");
    }
}

TEST_F(Files, BytesAndTextConvert) {
    // BytesToText stops at the first NUL.
    EXPECT_EQ(BytesToText(std::string("ab\0c", 4)), "ab");
    EXPECT_EQ(BytesLength(TextToBytes("")), 0u);
    EXPECT_EQ(TextToBytes(G("行")), G("行"));
}

TEST_F(Files, HandlesWorkFromSeveralThreads) {
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int t = 0; t < 4; ++t) {
        // Four threads each open, write, rewind, read and close 200 memory files at the same time,
        // and all 800 reads must see only their own handle's x\r\n.
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                int h = OpenMemoryFile();
                WriteLine(h, "x");
                SeekToStart(h);
                good += ReadText(h) == "x\r\n";
                CloseFile(h);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(good, 800);
}

}  // namespace
