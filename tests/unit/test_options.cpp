// The option table's readers and lines, on a table of every kind built
// here: the engine's own table has no text or combo option yet.
#include <gtest/gtest.h>

#include <string>

#include "frontend/options.h"

namespace {

// Runs lines of the UCI and xboard protocols against a small option table whose rows write into
// plain variables of this namespace. Each test sends lines through one of two helpers, which
// return what was printed, then compares that reply and the variables behind the rows. The fixture
// resets the table before each test, but several tests send their cases in order without a reset
// between them, so a case may depend on the one before. The last test checks the lists that
// announce the options to a GUI or a user.
bool book;
// Small on purpose: fifteen characters and the terminator fit, so 0123456789abcde is taken and the
// same text with an f added is refused.
char book_file[16];
char table_path[64];
char greeting[32];
int style;
int size_mb;
int presses;

// The null pointer ends the list, as combo_option is given no count. The position in the list is
// the number kept in style, so Solid is 0 and Risky is 2.
const char *const styles[] = {"Solid", "Normal", "Risky", nullptr};

void press(long long) { presses++; }

// The printed lists follow the order of these rows, so moving one changes the texts expected in
// LinesOfBothProtocols. TablePath and Table Path show that a row can have a different name in each
// protocol, and the null name of Size keeps it out of xboard altogether.
const option_row rows[] = {
    check_option("Book", "Book", &book, true),
    text_option(OPTION_FILE, "Book File", "Book File", book_file, sizeof(book_file), "book.bin"),
    text_option(OPTION_PATH, "TablePath", "Table Path", table_path, sizeof(table_path), ""),
    text_option(OPTION_STRING, "Greeting", "Greeting", greeting, sizeof(greeting), "hello there"),
    combo_option("Style", "Style", &style, styles, 1),
    button_option("Forget", "Forget", press),
    spin_option("Size", nullptr, &size_mb, 8, 1, 64).needs("a size in MB, from").unit(" MB").kept_at_reset(),
};
const option_table table = {rows, static_cast<int>(sizeof(rows) / sizeof(rows[0]))};

// An empty result means that the option was set without a remark, since refusals and corrections
// are printed.
std::string uci(const std::string &line)
{
    testing::internal::CaptureStdout();
    set_option_from_uci(table, line.c_str());
    return testing::internal::GetCapturedStdout();
}

// The line goes in whole, with its leading word, because the error replies quote it back in full.
std::string xboard(const std::string &line)
{
    testing::internal::CaptureStdout();
    set_option_from_xboard(table, line.c_str(), true);
    return testing::internal::GetCapturedStdout();
}

class Options : public testing::Test {
protected:
    void SetUp() override
    {
        // Size is kept at reset, so it still holds what an earlier test left there, and no test
        // may count on its default of 8. The button has no value to reset, which is why its
        // counter is cleared by hand.
        reset_options(table);
        presses = 0;
    }
};

TEST_F(Options, TextValueIsTheRestOfTheLineKeptWhole)
{
    // Spaces between the word value and the text are skipped, while those inside and after the
    // text stay: three spaces, then "x  y ", give "x  y ". Under UCI a missing value empties the
    // text, but under xboard a line without the equals sign is an error.
    struct {
        const char *line;
        bool uci;
        const char *text;  // Book File's text after the line
        const char *reply;
    } cases[] = {
        {"setoption name Book File value /a b/c.bin", true, "/a b/c.bin", ""},
        {"setoption name book  file value   x  y ", true, "x  y ", ""},
        {"setoption name Book File value <empty>", true, "", ""},
        {"setoption name Book File value", true, "", ""},
        {"setoption name Book File", true, "", ""},
        {"setoption name Book File value 0123456789abcde", true, "0123456789abcde", ""},
        // one character too many: refused, the text as it was
        {"setoption name Book File value 0123456789abcdef", true, "book.bin",
         "info string Book File takes at most 15 characters\n"},
        {"option Book File=/a b/c.bin", false, "/a b/c.bin", ""},
        {"option Book File=", false, "", ""},
        {"option Book File=0123456789abcdef", false, "book.bin",
         "Error (bad option): option Book File=0123456789abcdef\n"},
        {"option Book File", false, "book.bin", "Error (bad option): option Book File\n"},
    };
    for (const auto &c : cases) {
        // Without this reset a refused line would show the text of the case before it instead of
        // book.bin.
        reset_options(table);
        EXPECT_EQ(c.uci ? uci(c.line) : xboard(c.line), c.reply) << c.line;
        EXPECT_STREQ(book_file, c.text) << c.line;
    }
    // a line far longer than any text stays out of it
    const std::string tail(5000, 'p');
    // The slash and the tail make 5001 characters for a buffer of 64. Both protocols must refuse
    // them and leave the path at its empty default.
    EXPECT_EQ(uci("setoption name TablePath value /" + tail), "info string TablePath takes at most 63 characters\n");
    EXPECT_EQ(xboard("option Table Path=/" + tail), "Error (bad option): option Table Path=/" + tail + "\n");
    EXPECT_STREQ(table_path, "");
    EXPECT_EQ(xboard("option table path=/tb/a b"), "");
    EXPECT_STREQ(table_path, "/tb/a b");
}

TEST_F(Options, NameIsMatchedWholeInAnyCase)
{
    // No reset happens between these cases: Book is turned off by the second one and must still be
    // off at the end, and Book File goes from Book to other to third. In the unknown name, the run
    // of spaces in "Bar   Book" comes back as a single one.
    struct {
        const char *line;
        const char *reply;
    } cases[] = {
        // the longer name sets the text, the shorter one is not touched
        {"setoption name Book File value Book", ""},
        {"setoption name Book value false", ""},
        {"setoption name BOOK   FILE   value other", ""},
        {"setoption name Book Files value x", "info string No such option: Book Files\n"},
        {"setoption name File value x", "info string No such option: File\n"},
        {"setoption name  Bar   Book value true", "info string No such option: Bar Book\n"},
        {"setoption name", "info string setoption needs the name of an option\n"},
        {"option Book file=third", ""},
        {"option Book Filename=x", "Error (unknown option): option Book Filename=x\n"},
        {"option Size=3", "Error (unknown option): option Size=3\n"},  // not an xboard option
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.line[0] == 's' ? uci(c.line) : xboard(c.line), c.reply) << c.line;
    EXPECT_FALSE(book);
    EXPECT_STREQ(book_file, "third");
}

TEST_F(Options, ComboTakesOneOfItsValues)
{
    // The style column is the value after the line, and it carries over: Wild is refused under UCI
    // while Solid is set, so 0 stays, and under xboard while Normal is set, so 1 stays.
    struct {
        const char *line;
        int style;
        const char *reply;
    } cases[] = {
        {"setoption name Style value Risky", 2, ""},
        {"setoption name style value solid", 0, ""},
        {"setoption name Style value Wild", 0, "info string Style has no value Wild\n"},
        {"setoption name Style", 0, "info string Style needs a value\n"},
        {"option Style=Normal", 1, ""},
        {"option Style=Wild", 1, "Error (bad option): option Style=Wild\n"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.line[0] == 's' ? uci(c.line) : xboard(c.line), c.reply) << c.line;
        EXPECT_EQ(style, c.style) << c.line;
    }
}

TEST_F(Options, ButtonPressesAndSpinsSayTheirUnit)
{
    EXPECT_EQ(uci("setoption name Forget"), "");
    EXPECT_EQ(xboard("option Forget"), "");
    EXPECT_EQ(presses, 2);
    // A number out of range is moved to the nearest limit, here 64, while a word that is no number
    // changes nothing, so the 64 is still there after both lines.
    EXPECT_EQ(uci("setoption name Size value 99"), "info string Size 99 is out of range, set to 64 MB\n");
    EXPECT_EQ(uci("setoption name Size value big"), "info string Size needs a size in MB, from 1 to 64\n");
    EXPECT_EQ(size_mb, 64);
}

TEST_F(Options, ResetSetsEveryDefaultButTheKeptOnes)
{
    // Each value is first moved off its default, as a reset that did nothing would otherwise pass.
    uci("setoption name Book value false");
    uci("setoption name Style value Risky");
    uci("setoption name Size value 32");
    uci("setoption name Book File value x.bin");
    reset_options(table);
    EXPECT_TRUE(book);
    EXPECT_EQ(style, 1);
    EXPECT_STREQ(book_file, "book.bin");
    EXPECT_EQ(size_mb, 32);
    // A reset must not press the button.
    EXPECT_EQ(presses, 0);
}

TEST_F(Options, LinesOfBothProtocols)
{
    testing::internal::CaptureStdout();
    print_uci_options(table);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "option name Book type check default true\n"
              "option name Book File type string default book.bin\n"
              "option name TablePath type string default <empty>\n"
              "option name Greeting type string default hello there\n"
              "option name Style type combo default Normal var Solid var Normal var Risky\n"
              "option name Forget type button\n"
              "option name Size type spin default 8 min 1 max 64\n");
    testing::internal::CaptureStdout();
    print_xboard_options(table);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "feature option=\"Book -check 1\"\n"
              "feature option=\"Book File -file book.bin\"\n"
              "feature option=\"Table Path -path \"\n"
              "feature option=\"Greeting -string hello there\"\n"
              "feature option=\"Style -combo Solid /// *Normal /// Risky\"\n"
              "feature option=\"Forget -button\"\n");
    testing::internal::CaptureStdout();
    // The 17 is the indent of continued lines, the width of "option <n>=<v>...", so that Forget
    // lines up under "Set". The first line is 77 characters long and would reach 84 with Forget on
    // it.
    print_xboard_option_names(table, "option <n>=<v>...Set an option:", 17);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "option <n>=<v>...Set an option: Book, Book File, Table Path, Greeting, Style,\n"
              "                 Forget\n");
}

}  // namespace
