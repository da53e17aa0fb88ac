// The logic behind the main window's pages, without a window: the update
// reply, the import's count and summary, a run's names, Copy All and the
// command-line words.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/commandline.h"
#include "core/importsummary.h"
#include "core/runnames.h"
#include "core/showntext.h"
#include "core/updatereply.h"

using Strings = std::vector<std::string>;

TEST(UpdateReplyTest, OnlyAFullUpdateReplyOffers) {
    struct Case {
        const char* body;
        bool offered;
        const char* version;
        const char* url;
        const char* message;
    } cases[] = {
        {"UPDATE|2.2|https://www.example.org/d|x|Faster.", true, "2.2", "https://www.example.org/d",
         "Faster."},
        {"  UPDATE | 2.2 |  https://e.org/d  | x | Blanks around. \r\n", true, "2.2",
         "https://e.org/d", "Blanks around."},
        {"UPDATE|3.0|https://e.org/d|x|First part|second part", true, "3.0", "https://e.org/d",
         "First part"},
        // The page must be an https address.
        {"UPDATE|2.2|http://www.example.org/d|x|Plain web page.", false, "", "", ""},
        {"UPDATE|2.2|http://127.0.0.1/d|x|Plain, even here.", false, "", "", ""},
        {"UPDATE|2.2|file:///usr/bin/xterm|x|A file.", false, "", "", ""},
        {"UPDATE|2.2|javascript:alert(1)|x|Script.", false, "", "", ""},
        {"UPDATE|2.2|/tmp/setup.sh|x|A path.", false, "", "", ""},
        {"UPDATE|2.2|https://a b.example.org/|x|A blank.", false, "", "", ""},
        {"UPDATE|2.2||x|", false, "", "", ""},
        {"UPDATE|2.2|https://www.example.org/d|x", false, "", "", ""},
        {"update|2.2|u|x|Lower case is another word.", false, "", "", ""},
        {"NOUPDATE", false, "", "", ""},
        {"NONE", false, "", "", ""},
        {"", false, "", "", ""},
        {" \r\n", false, "", "", ""},
        {"<html>UPDATE|2.2|u|x|m</html>", false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const TUpdateOffer offer = ParseUpdateReply(c.body);
        EXPECT_EQ(offer.Offered, c.offered);
        EXPECT_EQ(offer.Version, c.version);
        EXPECT_EQ(offer.DownloadUrl, c.url);
        if (c.offered)
            EXPECT_EQ(offer.Question, std::string("Version ") + c.version +
                                          " of this tool is now available. Do you want to "
                                          "download now?\r\n\r\n" +
                                          c.message);
        else
            EXPECT_EQ(offer.Question, "");
    }
}

TEST(UpdateReplyTest, FieldsAreCutAndCleanedBeforeTheyAreShown) {
    // A 900 KB version, control characters and a message of many lines: the
    // question stays a box that fits on the screen.
    const std::string body = "UPDATE|" + std::string(900000, '9') +
                             "|https://e.org/d|x|New:\tfaster\x07\x1b\r\n" + std::string(20, '\n') +
                             "line\n" + std::string(5000, 'm');
    const TUpdateOffer offer = ParseUpdateReply(body);
    ASSERT_TRUE(offer.Offered);
    EXPECT_EQ(offer.Version, std::string(24, '9') + "...");
    const std::string message = offer.Question.substr(offer.Question.find("\r\n\r\n") + 4);
    EXPECT_EQ(message.substr(0, 23), "New: faster\r\n\r\nline\r\nmm");
    // Each line break counts as one character of the limit.
    EXPECT_EQ(message.size(), 600u + 3 + 3);
    EXPECT_EQ(message.substr(message.size() - 4), "m...");
}

TEST(TextToShowTest, ControlCharactersGoAndLongTextIsCut) {
    struct Case {
        const char* what;
        std::string text;
        size_t maxChars, maxLines;
        std::string shown;
    } cases[] = {
        {"plain", "2.2", 24, 1, "2.2"},
        {"controls are one blank, none at the ends", "\x01 Not\x1b\x7f\tFound\r\n", 24, 1,
         "Not Found"},
        {"line breaks are blanks on one line", "a\r\nb\nc", 24, 1, "a b c"},
        {"and CR LF on several, one empty line at most", "a\rb\nc\r\n\r\n\n\nd", 24, 5,
         "a\r\nb\r\nc\r\n\r\nd"},
        {"breaks at the start and end show nothing", "\n\n a \n\n", 24, 5, "a"},
        {"too many lines", "1\n2\n3\n4", 24, 2, "1\r\n2..."},
        {"cut at the limit", "abcdef", 4, 1, "abcd..."},
        {"at the limit: no cut", "abcd", 4, 1, "abcd"},
        {"UTF-8 counts characters, never split", "\xC3\xA9\xC3\xA9\xE2\x82\xAC!", 3, 1,
         "\xC3\xA9\xC3\xA9\xE2\x82\xAC..."},
        {"bytes that are no UTF-8 stay within four per character", std::string(100, '\xA0'), 2, 1,
         std::string(8, '\xA0') + "..."},
        {"only controls", "\x01\x02", 24, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TextToShow(c.text, c.maxChars, c.maxLines), c.shown);
    }
}

TEST(ImportSummaryTest, ItemsAreNamesOrExcluded) {
    struct Case {
        const char* text;
        Strings names;
        int excluded;
        int excludedForCharacters = 0;
    } cases[] = {
        {"", {}, 0},
        {"\n\n  \n", {}, 0},
        {"Ann Smith", {"Ann Smith"}, 0},
        {" Ann Smith , Bob Jones\nCid Lee", {"Ann Smith", "Bob Jones", "Cid Lee"}, 0},
        {"Ann Smith,,Bob\n,\nsingle", {"Ann Smith"}, 2},
        {"Ann Smith\r\nBob Jones\r\n", {"Ann Smith", "Bob Jones"}, 0},
        // A tab is not the space between first and last name.
        {"\tAnn\tSmith\t", {}, 0, 1},
        // Chat lines copied whole: only their names.
        {"[12:34] Tarnwick: Ann Smith, Bob Jones\n[2026/12/01 12:35] Tarnwick: Cid Lee",
         {"Ann Smith", "Bob Jones", "Cid Lee"},
         0},
        {"[12:34] Ann Smith\nTarnwick: Bob Jones, ann@x.com, single", {}, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TImportItems items = CollectImportItems(c.text);
        EXPECT_EQ(items.Names, c.names);
        EXPECT_EQ(items.Excluded, c.excluded);
        EXPECT_EQ(items.ExcludedForCharacters, c.excludedForCharacters);
    }
}

TEST(ImportSummaryTest, TheSummaryNamesTheExcludedOnlyWhenThereAreAny) {
    EXPECT_EQ(ImportSummary(0, 0), "0 names were added to the dispatchlog.txt file.\r\n\r\n"
                                   "Do you want to clear the text editor?");
    EXPECT_EQ(ImportSummary(3, 2), "3 names were added to the dispatchlog.txt file.\r\n"
                                   "2 were excluded (did not contain a space).\r\n\r\n"
                                   "Do you want to clear the text editor?");
    EXPECT_EQ(ImportSummary(1, 0, 2), "1 names were added to the dispatchlog.txt file.\r\n"
                                      "2 were excluded (held a character no avatar name "
                                      "holds, such as a tab, \"[\", \":\", \"@\" or \",\")."
                                      "\r\n\r\nDo you want to clear the text editor?");
}

TEST(RunNamesTest, TextLinesKeepEmptyLines) {
    EXPECT_EQ(TextLines(""), Strings({""}));
    EXPECT_EQ(TextLines("a\n\nb\n"), Strings({"a", "", "b", ""}));
}

TEST(RunNamesTest, NamesFromTheText) {
    struct Case {
        const char* text;
        Strings names;
    } cases[] = {
        {"", {}},
        {"  \n\t\n", {}},
        {"Ann Smith\nBob Jones", {"Ann Smith", "Bob Jones"}},
        {" Ann Smith , Bob Jones \n", {"Ann Smith", "Bob Jones"}},
        // Empty items between commas stay: the run counts them as items.
        {"Ann Smith,,Bob Jones", {"Ann Smith", "", "Bob Jones"}},
        {"Ann Smith\r\nBob Jones\r\n", {"Ann Smith", "Bob Jones"}},
        // A chat line's time stamp and speaker go before the cut at commas.
        {"[12:34] Tarnwick: Ann Smith, Bob Jones\n[2026/12/01 12:34] Tarnwick: Cid Lee",
         {"Ann Smith", "Bob Jones", "Cid Lee"}},
        {"[12:34] Ann Smith", {"[12:34] Ann Smith"}}, // no speaker: the run leaves it out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NamesFromText(c.text), c.names);
    }
}

TEST(RunNamesTest, OnlyAReadyBatchWithinTheListIsTyped) {
    const Strings batches = {"Ann Smith,Bob Jones", "Cid Lee"};
    EXPECT_EQ(NamesOfBatch(batches, 0, true), Strings({"Ann Smith", "Bob Jones"}));
    EXPECT_EQ(NamesOfBatch(batches, 1, true), Strings({"Cid Lee"}));
    struct Case {
        Strings batches;
        int index;
        bool available;
    } refused[] = {
        {batches, -1, true},
        {batches, 2, true},
        {batches, 0, false},
        {{}, 0, true},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(std::to_string(c.index) + (c.available ? " available" : " not ready"));
        try {
            NamesOfBatch(c.batches, c.index, c.available);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "No batch is ready to type. Load a transactions file, then "
                                   "choose one of its batches");
        }
    }
}

TEST(RunNamesTest, CopyAllJoinsBatchesWithLineEnds) {
    EXPECT_EQ(JoinBatches({}), "");
    EXPECT_EQ(JoinBatches({"A B"}), "A B");
    EXPECT_EQ(JoinBatches({"A B,C D", "E F", ""}), "A B,C D\r\nE F\r\n");
}

TEST(RunNamesTest, UntypedNamesAreTheRestWithoutEmptyItems) {
    const Strings names = {"A B", "", "C D", "E F"};
    EXPECT_EQ(UntypedNames(names, 0), Strings({"A B", "C D", "E F"}));
    EXPECT_EQ(UntypedNames(names, 2), Strings({"C D", "E F"}));
    EXPECT_EQ(UntypedNames(names, 4), Strings());
    EXPECT_EQ(UntypedNames(names, 9), Strings());
}

TEST(RunWordsTest, AutorunAndAutocloseInAnyCase) {
    struct Case {
        Strings words;
        bool autoRun;
        bool autoClose;
    } cases[] = {
        {{}, false, false},
        {{"autorun"}, true, false},
        {{"AutoClose"}, false, true},
        {{"AUTORUN", "autoclose"}, true, true},
        {{"autorun2", "auto run", "", "--autorun"}, false, false},
        {{"/autorun", "-autoclose"}, false, false},
        {{"auto", "close"}, false, false}, // two words are not one
        {{"x", "autoclose"}, false, true}, // anywhere on the line
    };
    for (const Case& c : cases) {
        const TRunWords words = ParseRunWords(c.words);
        EXPECT_EQ(words.AutoRun, c.autoRun);
        EXPECT_EQ(words.AutoClose, c.autoClose);
    }
}
