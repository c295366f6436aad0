/*
 * Checks the model's text helpers against fixed tables of input and expected result: splitting,
 * lenient number reading, byte decoding, case folding, trimming, character search and display
 * escaping. The parameterized suites feed a row to a conversion and then to the narrower function
 * built around it, so both must agree on the same text. Other tests walk the sixteen-bit limit,
 * the lengths around an eight-character step, and the cases in which the input must come back
 * uncopied. The tests share no state and may run in any order.
 */
#include "model/StringHelpers.h"
#include "model/ModelError.h"

#include <gtest/gtest.h>

// One split: the text, the separator and the pieces expected after trimming. The strings are UTF-8
// and are converted in the test body.
struct TokenCase {
    const char* text;
    const char* separator;
    QStringList pieces; // empty = the null result
};

class GetTokensTest : public testing::TestWithParam<TokenCase> {};

// "A; B ;C" is cut at both semicolons into "A", " B " and "C", and the blanks around the middle
// piece then go, which leaves "A", "B", "C".
TEST_P(GetTokensTest, Splits) {
    const TokenCase& c = GetParam();
    QStringList pieces = GetTokens(QString::fromUtf8(c.text), QString::fromUtf8(c.separator));
    EXPECT_EQ(pieces, c.pieces) << c.text;
    // The count must match the list for the null result too, where it is 0.
    EXPECT_EQ(NumOfArrayElements(pieces), c.pieces.size());
}

// One empty piece at the very end is dropped: "A;" gives one piece and ";;" two, not three. In " ;
// ; " the last piece still holds a blank when that is decided, so three empty pieces remain. A
// text of blanks alone gives the null result, and an empty separator leaves the text whole.
// Matches are taken from the left, so "y<>>z" splits into "y" and ">z".
INSTANTIATE_TEST_SUITE_P(
    Cases, GetTokensTest,
    testing::Values(TokenCase{"A; B ;C", ";", {"A", "B", "C"}}, TokenCase{"A;;B", ";", {"A", "", "B"}},
                    TokenCase{"A;", ";", {"A"}}, TokenCase{";A", ";", {"", "A"}}, TokenCase{"", ";", {}},
                    TokenCase{" ", ";", {}}, TokenCase{";", ";", {}}, TokenCase{";;", ";", {"", ""}},
                    TokenCase{" ; ; ", ";", {"", "", ""}}, TokenCase{"a;b", "|", {"a;b"}},
                    TokenCase{"\tA ;B", ";", {"\tA", "B"}}, // only blanks are trimmed
                    TokenCase{"A!X!10|B!Y!20", "|", {"A!X!10", "B!Y!20"}},
                    TokenCase{"x<>y<>>z", "<>", {"x", "y", ">z"}}, TokenCase{"a;b", "", {"a;b"}},
                    TokenCase{"  ", "", {}}, TokenCase{"Ä;ö ; ß", ";", {"Ä", "ö", "ß"}},
                    // Separators on and around the eight-character steps of the scan.
                    TokenCase{"1234567;12345678;1;;x", ";", {"1234567", "12345678", "1", "", "x"}},
                    TokenCase{"Bearbeiter 1;Bearbeiter 22 ; Bearbeiter 333;",
                              ";",
                              {"Bearbeiter 1", "Bearbeiter 22", "Bearbeiter 333"}},
                    TokenCase{";;;;;;;;;", ";", {"", "", "", "", "", "", "", "", ""}},
                    TokenCase{"abcdefghijklmnop", ";", {"abcdefghijklmnop"}}));

TEST(GetTokens, MoreThan32767PiecesAreCountedOrRefusedButNeverWrapped) {
    // 32766 separators with an "x" behind them make 32766 empty pieces and one more: 32767, the
    // largest value of a signed sixteen-bit count.
    EXPECT_EQ(NumOfArrayElements(GetTokens(QString(32766, u';') + u'x', QStringLiteral(";"))), 32767);
    // One separator more makes 32768 pieces. The split itself may succeed; it is the count that
    // has to throw instead of turning negative.
    EXPECT_THROW(NumOfArrayElements(GetTokens(QString(32767, u';') + u'x', QStringLiteral(";"))), ModelError);
}

// A text with both readings expected of it: the double, and the sixteen-bit integer rounded from
// it.
struct NumberCase {
    const char* text;
    double value;
    int16_t rounded;
};

class LenientNumberTest : public testing::TestWithParam<NumberCase> {};

TEST_P(LenientNumberTest, Parses) {
    const NumberCase& c = GetParam();
    EXPECT_DOUBLE_EQ(LenientNumber(QString::fromUtf8(c.text)), c.value) << c.text;
    EXPECT_EQ(LenientInt16(QString::fromUtf8(c.text)), c.rounded) << c.text;
}

// White space is skipped even between digits, so "1 2" reads as 12. Reading stops at the first
// character that cannot continue the number: "12,5" gives 12, and "1e" gives 1 because its
// exponent has no digits. Text without a leading number gives 0. Halves round to the even
// neighbour: 2.5 to 2, 3.5 to 4, -2.5 to -2 and 0.5 to 0.
INSTANTIATE_TEST_SUITE_P(Cases, LenientNumberTest,
                         testing::Values(NumberCase{"1 2", 12, 12}, NumberCase{"7b", 7, 7},
                                         NumberCase{"x", 0, 0}, NumberCase{"", 0, 0},
                                         NumberCase{" 1\t2\n3", 123, 123}, NumberCase{"2.5", 2.5, 2},
                                         NumberCase{"3.5", 3.5, 4}, NumberCase{"-2.5", -2.5, -2},
                                         NumberCase{"-4", -4, -4}, NumberCase{"+8", 8, 8},
                                         NumberCase{"1e2", 100, 100}, NumberCase{"1e", 1, 1},
                                         NumberCase{"2E+1x", 20, 20}, NumberCase{".5", 0.5, 0},
                                         NumberCase{"-", 0, 0}, NumberCase{"32767", 32767, 32767},
                                         NumberCase{"-32768", -32768, -32768}, NumberCase{"12,5", 12, 12}));

// The two functions refuse differently: RoundToInt16 answers an empty optional, LenientInt16
// throws. "1e400" lies beyond the range of a double as well and must be refused in the same way.
TEST(LenientNumber, ValuesOutsideSixteenBitsAreRefusedNotWrapped) {
    for (const char* text : {"32768", "40000", "-32769", "1e400"}) {
        EXPECT_FALSE(RoundToInt16(LenientNumber(QString::fromUtf8(text))).has_value()) << text;
        EXPECT_THROW(LenientInt16(QString::fromUtf8(text)), ModelError) << text;
    }
    // The range is judged after rounding: 32767.4 exceeds the limit as a double but rounds down to
    // 32767.
    EXPECT_EQ(RoundToInt16(32767.4), int16_t(32767));
    EXPECT_FALSE(RoundToInt16(32767.5).has_value()); // rounds to the even 32768
}

TEST(DecodeFileText, UsesUtf8WhenValidElseWindows1252) {
    // C3 BC and C3 9F are the UTF-8 forms of "ü" and "ß".
    EXPECT_EQ(DecodeFileText(QByteArray("Gr\xC3\xBC\xC3\x9F")), QStringLiteral("Grüß"));
    // FC cannot occur in valid UTF-8, so the whole text is read as Windows-1252, where FC is "ü"
    // and DF is "ß".
    EXPECT_EQ(DecodeFileText(QByteArray("Gr\xFC\xDF")), QStringLiteral("Grüß"));
    // Windows-1252 assigns no character to byte 81. It becomes the control character U+0081,
    // written in the expected text as C2 81, and is neither dropped nor replaced.
    EXPECT_EQ(DecodeFileText(QByteArray("\x80 \x8A\x9F \x81")), QString::fromUtf8("€ ŠŸ \xC2\x81"));
    EXPECT_EQ(DecodeFileText(QByteArray()), QString());
}

// Full folding can lengthen a text: "ß" becomes "ss" and the ligature "ﬃ" three letters. It
// ignores position, so the capital sigma at the end of a word folds to "σ" and not to the final
// form "ς".
TEST(FoldKey, FoldsFullyAsUnicodeDoes) {
    // The texts are UTF-16 literals because a lone surrogate has no valid UTF-8 form. That case is
    // written as two adjacent literals, since the hex escape would otherwise take the following
    // "B" as another digit.
    const struct {
        const char16_t* text;
        const char16_t* folded;
    } cases[] = {
        {u"", u""},
        {u"Hans Meier/OU=Einkauf", u"hans meier/ou=einkauf"},
        {u"Weiß", u"weiss"},
        {u"STRAẞE", u"strasse"},
        {u"ÄÖÜ Æ", u"äöü æ"},
        {u"ǅ", u"ǆ"},
        {u"ﬃ", u"ffi"},
        {u"ΣΊΣΥΦΟΣ", u"σίσυφοσ"},
        {u"İ", u"i\u0307"},
        {u"\U00010400x", u"\U00010428x"}, // beyond the 16-bit plane
        {u"a\xD800"
         u"B",
         u"a\xD800"
         u"b"}, // a lone surrogate stays as it is
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(FoldKey(text), QString::fromUtf16(c.folded)) << qPrintable(text);
    }
}

TEST(FoldKey, AGrowingFoldIsWholeAndPlainTextTakesTheUnicodePathsAnswer) {
    // Every "ß" grows to two letters, past any first guess of the length.
    const QString sharp(300, QChar(0x00DF));
    EXPECT_EQ(FoldKey(sharp), QString(600, u's'));
    // With plain letters on both sides, the growth in the middle must neither overwrite nor cut
    // off what follows it.
    EXPECT_EQ(FoldKey(QStringLiteral("Gro") + sharp + QStringLiteral("E")),
              QStringLiteral("gro") + QString(600, u's') + QStringLiteral("e"));

    // ASCII alone goes without the Unicode tables; followed by one character beyond it, the same
    // text goes through them, and both must agree.
    QString ascii;
    for (char16_t c = 0; c < 0x80; ++c)
        ascii.append(QChar(c));
    // "é" folds to itself as one unit, so chopping one character removes exactly the addition and
    // leaves the 128 folded ASCII characters to compare.
    EXPECT_EQ(FoldKey(ascii), FoldKey(ascii + QChar(0x00E9)).chopped(1));
    const QString lower = QStringLiteral("hans meier");
    // Equal data pointers mean that the result shares the buffer of its argument.
    EXPECT_EQ(FoldKey(lower).constData(), lower.constData()) << "a text without capitals is not copied";
}

TEST(TrimBlanks, CutsSpacesOnlyAndBothFormsAgree) {
    const struct {
        const char* text;
        const char* trimmed;
    } cases[] = {{"", ""},    {"   ", ""}, {" a b  ", "a b"}, {"\ta \t", "\ta \t"}, {" \r\nx\n ", "\r\nx\n"},
                 {"ab", "ab"}};
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(TrimBlanks(text), QString::fromUtf8(c.trimmed)) << c.text;
        // The view form must cut at the same places as the string form above.
        EXPECT_EQ(TrimBlanks(QStringView(text)), QString::fromUtf8(c.trimmed)) << c.text;
    }
}

// Every length around the eight-character steps, the wanted character at every place, searches
// from inside and beyond the text, and characters that share a byte with the wanted one.
TEST(FindCharTest, FindsTheFirstFromTheGivenPlace) {
    // Up to 20 characters cover two full steps of eight and a rest of four.
    for (int length = 0; length <= 20; ++length) {
        const QString plain(length, QChar(0x2100)); // U+2100 and U+0121 share a byte with '!'
        EXPECT_EQ(FindChar(plain, u'!'), -1) << length;
        for (int at = 0; at < length; ++at) {
            QString text = plain;
            text[at] = QChar(u'!');
            // A near miss right behind the match: its low byte equals that of '!', so a comparison
            // by bytes would take it for a second hit.
            if (at + 1 < length) text[at + 1] = QChar(0x0121);
            EXPECT_EQ(FindChar(text, u'!'), at) << length << " " << at;
            // The start position itself is searched; one place further on, nothing is left to
            // find.
            EXPECT_EQ(FindChar(text, u'!', at), at) << length << " " << at;
            EXPECT_EQ(FindChar(text, u'!', at + 1), -1) << length << " " << at;
            // A start beyond the end answers -1 without reading there.
            EXPECT_EQ(FindChar(text, u'!', length + 3), -1);
        }
    }
    const QString twice = QStringLiteral("Bearbeiter A!Aufgabe X!10");
    EXPECT_EQ(FindChar(twice, u'!'), 12);
    // The answer counts from the start of the text, not from the start of the search: "Aufgabe X"
    // fills places 13 to 21, so the second '!' is at 22.
    EXPECT_EQ(FindChar(twice, u'!', 13), 22);
    EXPECT_EQ(FindChar(QStringView(twice).first(12), u'!'), -1); // a view ends where it ends
}

// Names from a database shown inside the program's own texts: they may not break lines or turn the
// surrounding text around, and plain names stay exactly as they are.
TEST(DisplayTextTest, EscapesControlsAndIsolatesDirection) {
    // Invisible direction characters: the start and end of an isolate, the right-to-left override,
    // and the mark that ends an override. An override left open gets its end mark before the
    // isolate closes; one already closed gets no second.
    const QString fsi(QChar(0x2068)), pdi(QChar(0x2069)), rlo(QChar(0x202E)), pdf(QChar(0x202C));
    struct Case {
        const char* name;
        QString text, shown;
    } cases[] = {
        {"plain", QStringLiteral("Anna Berg/Firma"), QStringLiteral("Anna Berg/Firma")},
        {"umlauts stay", QStringLiteral("Jürgen Weiß"), QStringLiteral("Jürgen Weiß")},
        {"line break", QStringLiteral("Anna\nBerg"), QStringLiteral("Anna\\nBerg")},
        {"tab and CR", QStringLiteral("a\tb\r"), QStringLiteral("a\\tb\\r")},
        {"C0 and C1", QString(QChar(1)) + QChar(0x85), QStringLiteral("\\x01\\x85")},
        {"line separator", QStringLiteral("a") + QChar(0x2028), QStringLiteral("a\\u2028")},
        {"override left open", QStringLiteral("x") + rlo + QStringLiteral("gpj.exe"),
         fsi + QStringLiteral("x") + rlo + QStringLiteral("gpj.exe") + pdf + pdi},
        {"override closed", rlo + QStringLiteral("ab") + pdf, fsi + rlo + QStringLiteral("ab") + pdf + pdi},
        {"stray isolate end dropped", QStringLiteral("a") + pdi + QChar(0x200F),
         fsi + QStringLiteral("a") + QChar(0x200F) + pdi},
        {"right-to-left letters", QString::fromUtf8("שלום"), fsi + QString::fromUtf8("שלום") + pdi},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayText(c.text), c.shown) << c.name;
        EXPECT_FALSE(DisplayText(c.text).contains(QLatin1Char('\n'))) << c.name;
    }
}

// A combination of an agent and a task keeps its two lines; within each line the name is shown as
// any name. Names that need nothing are handed back, not copied: every node of a graph asks.
TEST(DisplayTextTest, LinesKeepTheirBreaksAndPlainTextIsNotCopied) {
    const QString fsi(QChar(0x2068)), pdi(QChar(0x2069)), rlo(QChar(0x202E)), pdf(QChar(0x202C));
    struct Case {
        const char* name;
        QString text, shown;
    } cases[] = {
        {"plain pair", QStringLiteral("Jürgen Weiß\r\nPrüfen"), QStringLiteral("Jürgen Weiß\r\nPrüfen")},
        {"lone line feed", QStringLiteral("An\nna\r\nX"), QStringLiteral("An\\nna\r\nX")},
        {"lone carriage return", QStringLiteral("A\rB\r\nX"), QStringLiteral("A\\rB\r\nX")},
        {"override closed in its line", QStringLiteral("a") + rlo + QStringLiteral("b\r\nX"),
         fsi + QStringLiteral("a") + rlo + QStringLiteral("b") + pdf + pdi + QStringLiteral("\r\nX")},
        {"break at the end", QStringLiteral("A\x01\r\n"), QStringLiteral("A\\x01\r\n")},
    };
    // Only the pair CR LF separates lines. A lone CR or LF belongs to a name and is escaped, and
    // an isolate opened in a line is closed before that line's break.
    for (const Case& c : cases)
        EXPECT_EQ(DisplayLines(c.text), c.shown) << c.name;
    for (const QString& plain :
         {QStringLiteral("Anna Berg"), QStringLiteral("Jürgen Weiß"), QStringLiteral("")}) {
        EXPECT_EQ(DisplayText(plain).constData(), plain.constData()) << plain.toStdString();
        EXPECT_EQ(DisplayLines(plain).constData(), plain.constData()) << plain.toStdString();
    }
    // A copy of the string shares its buffer, so the pointer check below also covers a text with a
    // line break in it.
    const QString pair = cases[0].text;
    EXPECT_EQ(DisplayLines(pair).constData(), pair.constData());
}
