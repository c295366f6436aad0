// Formulas: every result type, the language's operators and functions, compile errors and where
// they stand, and the failure branches.
#include "Fixture.h"
#include "LibraryApi.h"

using namespace libtest;

namespace {

// The one document has an item for each kind of value the formulas use. "One" is stored as a list
// but has a single entry, which shows that the result type follows the number of values and not
// how the item was stored.
class FormulasTest : public LibraryTest {
  protected:
    void SetUp() override {
        DbBuilder db("formulas.nsf");
        id_ = db.addDocument({Item::text("Form", "Memo"), Item::text("Subject", "Betreff"),
                              Item::num("Betrag", 12.5), Item::list("Names", {"Anna", "Ben"}),
                              Item::list("One", {"Solo"}), Item::date("Erstellt", 2024, 2, 29, 8, 30, 0)});
        // Closed before the library opens the same file under its own handle.
        db.close();
        ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
        ASSERT_EQ(BRL(DBOpen)("formulas.nsf"), BRL_TRUE);
        ASSERT_EQ(BRL(NoteOpenByID)(id_), BRL_TRUE);
    }
    NRT_NOTEID id_ = 0;
};

// The type codes are 1 text, 2 text list, 3 number, 4 number list, 5 time, 6 time list and 7
// error. Times and errors have no text form: FormulaExecute returns a null pointer for them, which
// is not the same as "".
struct ResultCase {
    const char* formula;
    const char* text; // nullptr: no string
    int type;
};

class FormulaResultsTest : public FormulasTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(FormulaResultsTest, GivesTextAndTypeCode) {
    const ResultCase& c = GetParam();
    // When a formula does not compile, the message shows the position where it stopped.
    ASSERT_EQ(BRL(SetCurrentFormula)(c.formula), BRL_TRUE) << "offset " << BRL(FormulaErrorOffset)();
    // The raw pointer is kept because null is itself an expected result and must be checked before
    // any conversion to a string.
    const char* result = BRL(FormulaExecute)();
    if (c.text == nullptr)
        EXPECT_EQ(result, nullptr) << result;
    else
        EXPECT_EQ(text(result), c.text);
    EXPECT_EQ(BRL(FormulaReturnType)(), c.type);
    // Even an error result such as 1 / 0 is a completed evaluation: the type is 7 and the status
    // stays 0.
    EXPECT_EQ(BRL(ErrorNumber)(), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Types, FormulaResultsTest, ::testing::Values(
    ResultCase{"3.7", "3", 3},
    ResultCase{"-3.7", "-3", 3},
    ResultCase{"1:2", "1;2", 4},
    ResultCase{"\"A\"", "A", 1},
    ResultCase{"\"A\":\"B\"", "A;B", 2},
    ResultCase{"One", "Solo", 1},
    ResultCase{"@Subset(1:2; 1)", "1", 3},
    ResultCase{"@Now", nullptr, 5},
    ResultCase{"@Today:@Now", nullptr, 6},
    ResultCase{"@Error", nullptr, 7},
    ResultCase{"1 / 0", nullptr, 7},
    ResultCase{"\"a\" * 2", nullptr, 7}));

// Number results are cut to whole digits only at the end: 2 + 12 - 2.5 is 11.5 and gives "11".
// Rounding goes up at a half and @Integer cuts toward zero, so 5 + 3 - 1 + 1 is 8. Times count in
// seconds: 29 February plus 86400 is 1 March, and 1 + 8 hours is 9. Comparing with a list is true
// if one entry matches. @Length counts characters, so "Straße" is 6 although it has 7 bytes in
// UTF-8.
INSTANTIATE_TEST_SUITE_P(Language, FormulaResultsTest, ::testing::Values(
    ResultCase{"Subject + \"!\"", "Betreff!", 1},
    ResultCase{"subject", "Betreff", 1},
    ResultCase{"Missing", "", 1},
    ResultCase{"Names + \"?\"", "Anna?;Ben?", 2},
    ResultCase{"(1:2:3) * 2 + 1", "3;5;7", 4},
    ResultCase{"2 + 3 * 4 - 10 / 4", "11", 3},
    ResultCase{"x := 4; y := x * x; y + 1", "17", 3},
    ResultCase{"@If(Betrag > 10; \"gross\"; \"klein\")", "gross", 1},
    ResultCase{"@If(Betrag > 20; 1; Betrag > 10; 2; 3)", "2", 3},
    ResultCase{"1 = 1 & !(2 < 1)", "1", 3},
    ResultCase{"\"a\" = \"b\" | \"b\" != \"b\"", "0", 3},
    ResultCase{"\"Ben\" = Names", "1", 3},
    ResultCase{"@Text(2.5)", "2,5", 1},
    ResultCase{"@TextToNumber(\"12,5\") * 2", "25", 3},
    ResultCase{"@TextToNumber(\"zwölf\")", nullptr, 7},
    ResultCase{"@Length(\"Straße\")", "6", 3},
    ResultCase{"@UpperCase(\"äbc\") + @LowerCase(\"XÖ\")", "ÄBCxö", 1},
    ResultCase{"@Trim(\"  a   b \")", "a b", 1},
    ResultCase{"@Left(\"Abcdef\"; 3) + @Right(\"Abcdef\"; 2)", "Abcef", 1},
    ResultCase{"@Contains(Subject; \"tref\") + @Begins(Subject; \"B\") + @Ends(Subject; \"x\")", "2", 3},
    ResultCase{"@ReplaceSubstring(\"a-b-c\"; \"-\"; \"+\")", "a+b+c", 1},
    ResultCase{"@Word(\"a,b,c\"; \",\"; 2)", "b", 1},
    ResultCase{"@Elements(Names) + @Elements(\"\")", "2", 3},
    ResultCase{"@Implode(@Explode(\"a b;;c\"); \"-\")", "a-b-c", 1},
    ResultCase{"@Member(\"Ben\"; Names)", "2", 3},
    ResultCase{"@Unique(\"a\":\"b\":\"a\")", "a;b", 2},
    ResultCase{"@Sum(1:2; 3) + @Max(4; 9:2) - @Min(5; 1)", "14", 3},
    ResultCase{"@Abs(-2.5) * 2 + @Round(2.5) + @Integer(-1.9) + @Modulo(7; 3)", "8", 3},
    ResultCase{"@Year(Erstellt) * 100 + @Month(Erstellt)", "202402", 3},
    ResultCase{"@Day(Erstellt + 86400) + @Hour(Erstellt)", "9", 3},
    ResultCase{"@Date(2024; 3; 1) - @Date(2024; 2; 28)", "172800", 3},
    ResultCase{"@Date(Erstellt) = @Date(2024; 2; 29)", "1", 3},
    ResultCase{"@IsError(1 / 0) + @True + @False", "2", 3},
    ResultCase{"1e3 + .5", "1000", 3},
    ResultCase{"\"say \\\"hi\\\"\"", "say \"hi\"", 1}));
// clang-format on

struct CompileErrorCase {
    const char* formula;
    // Counted from 0. In "Subject + @Nonsense(1)" the unknown name starts at 10. If the text ends
    // too early, the offset is the length of the text, as in "1 +" with 3.
    int offset;
    // Bytes of the part that was refused, 9 for "@Nonsense", and 0 when the text ended where more
    // was expected.
    int length;
};

class FormulaCompileErrorsTest : public FormulasTest,
                                 public ::testing::WithParamInterface<CompileErrorCase> {};

// FormulaCheck only answers yes or no and leaves the status at 0, while SetCurrentFormula sets the
// syntax status together with offset and length. The position is read before FormulaExecute is
// called, whose own failure then replaces the status.
TEST_P(FormulaCompileErrorsTest, RefusedWithWhereItStops) {
    const CompileErrorCase& c = GetParam();
    EXPECT_EQ(BRL(FormulaCheck)(c.formula), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), 0);
    EXPECT_EQ(BRL(SetCurrentFormula)(c.formula), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_FORMULA_SYNTAX);
    EXPECT_EQ(BRL(FormulaErrorOffset)(), c.offset);
    EXPECT_EQ(BRL(FormulaErrorLength)(), c.length);
    // Nothing half-compiled stays behind.
    EXPECT_EQ(text(BRL(FormulaExecute)()), "");
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_LIB_NO_FORMULA);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Errors, FormulaCompileErrorsTest, ::testing::Values(
    CompileErrorCase{"1 +", 3, 0},
    CompileErrorCase{"", 0, 0},
    CompileErrorCase{"1 + # 2", 4, 1},
    CompileErrorCase{"\"open", 0, 5},
    CompileErrorCase{"\"bad \\n\"", 5, 2},
    CompileErrorCase{"Subject + @Nonsense(1)", 10, 9},
    CompileErrorCase{"@If(1; 2)", 0, 3},
    CompileErrorCase{"Subject(1)", 7, 1},
    CompileErrorCase{"(1 + 2", 6, 0},
    CompileErrorCase{"1 2", 2, 1},
    CompileErrorCase{"12abc", 0, 3},
    CompileErrorCase{"@", 0, 1}));
// clang-format on

TEST_F(FormulasTest, OffsetClearsWithTheNextGoodFormula) {
    // The failed formula comes first so that there is an offset of 4 to clear; otherwise the 0
    // after the good one would prove nothing.
    ASSERT_EQ(BRL(SetCurrentFormula)("1 + # 2"), BRL_FALSE);
    EXPECT_EQ(BRL(FormulaErrorOffset)(), 4);
    ASSERT_EQ(BRL(SetCurrentFormula)("1 + 2"), BRL_TRUE);
    EXPECT_EQ(BRL(FormulaErrorOffset)(), 0);
    EXPECT_EQ(text(BRL(GetCurrentFormula)()), "1 + 2");
    // Null is accepted as the way to drop the current formula. It counts as success, and the text
    // reads back empty.
    EXPECT_EQ(BRL(SetCurrentFormula)(nullptr), BRL_TRUE);
    EXPECT_EQ(text(BRL(GetCurrentFormula)()), "");
}

TEST_F(FormulasTest, NestingBeyondTheLimitIsACompileError) {
    // The parentheses are balanced and the expression is valid, so depth alone can be the reason
    // for refusing it. The limit is reported as an ordinary syntax error.
    const std::string deep = std::string(500, '(') + "1" + std::string(500, ')');
    EXPECT_EQ(BRL(SetCurrentFormula)(deep.c_str()), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_FORMULA_SYNTAX);
}

TEST_F(FormulasTest, ExecuteWithoutFormulaFailsWith1281) {
    BRL(SetMode)("Debug", "On");
    // A missing formula gives "" and not the null pointer that times and errors give, so the two
    // cases can be told apart by the result alone.
    EXPECT_EQ(text(BRL(FormulaExecute)()), "");
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_LIB_NO_FORMULA);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "Zorvane Ferrundel V2.0 : FormulaExecute");
}

TEST_F(FormulasTest, WithoutANoteFieldsAreEmptyAndResultsStayWhole) {
    ASSERT_EQ(BRL(NoteClose)(), BRL_TRUE);
    // Without an open note a field name still evaluates, as an empty text: "" + "x" is "x".
    // Formulas can therefore run with no note at all.
    ASSERT_EQ(BRL(SetCurrentFormula)("Subject + \"x\""), BRL_TRUE);
    EXPECT_EQ(text(BRL(FormulaExecute)()), "x");
    // Results past any fixed buffer come whole; each list entry is cut to 259 bytes.
    const std::string list = "@Explode(\"" + std::string(300, 'a') + " " + std::string(5000, 'b') + "\")";
    ASSERT_EQ(BRL(SetCurrentFormula)(list.c_str()), BRL_TRUE);
    // The blank splits the text into two entries of 300 and 5000 bytes. Both are cut, so 259 + 1 +
    // 259 = 519 bytes come back.
    EXPECT_EQ(text(BRL(FormulaExecute)()), std::string(259, 'a') + ";" + std::string(259, 'b'));
    EXPECT_EQ(BRL(FormulaReturnType)(), 2);
    // The cut applies to list entries only; a single text of 6000 bytes comes back complete.
    const std::string single = std::string("\"").append(6000, 'c').append("\"");
    ASSERT_EQ(BRL(SetCurrentFormula)(single.c_str()), BRL_TRUE);
    EXPECT_EQ(text(BRL(FormulaExecute)()), std::string(6000, 'c'));
}

TEST_F(FormulasTest, RepeatedExecutionGivesTheSameResult) {
    ASSERT_EQ(BRL(SetCurrentFormula)("Names"), BRL_TRUE);
    // Repeating the call shows that one run leaves nothing behind that changes the next, such as
    // entries added to an earlier result.
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(text(BRL(FormulaExecute)()), "Anna;Ben");
    // The formula survives a new InitNotes only as far as TermNotes frees it.
    ASSERT_EQ(BRL(TermNotes)(), BRL_TRUE);
    ASSERT_EQ(BRL(InitNotes)(), BRL_TRUE);
    EXPECT_EQ(text(BRL(FormulaExecute)()), "");
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_LIB_NO_FORMULA);
}

// Each fault is armed for a single call, so the next use of the same function works again. The
// number of boxes is checked along with the status, because not every failure shows one.
TEST_F(FormulasTest, FailingComputationsReport) {
    BRL(SetMode)("Debug", "On");
    ASSERT_EQ(BRL(SetCurrentFormula)("Subject"), BRL_TRUE);
    nrt_test_fail("compute_start", NRT_ERR_IO, 1);
    EXPECT_EQ(text(BRL(FormulaExecute)()), "");
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_IO);
    EXPECT_EQ(boxes_.boxes().size(), 1u);
    // An evaluation failure keeps its status and shows nothing.
    nrt_test_fail("compute_evaluate", NRT_ERR_OUT_OF_MEMORY, 1);
    // The formula is not set again: the failed run before left it in place, and this one gets as
    // far as the evaluation.
    EXPECT_EQ(text(BRL(FormulaExecute)()), "");
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_OUT_OF_MEMORY);
    // Still the one box from the failed start, although Debug is on.
    EXPECT_EQ(boxes_.boxes().size(), 1u);
    nrt_test_fail("formula_compile", NRT_ERR_IO, 1);
    EXPECT_EQ(BRL(SetCurrentFormula)("1"), BRL_FALSE);
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_IO);
    nrt_test_fail("formula_decompile", NRT_ERR_IO, 1);
    ASSERT_EQ(BRL(SetCurrentFormula)("1"), BRL_TRUE);
    // The text is recovered from the compiled formula on request, so reading it can fail even
    // though the formula was accepted. The result is then "" and the status tells why.
    EXPECT_EQ(text(BRL(GetCurrentFormula)()), "");
    EXPECT_EQ(BRL(ErrorNumber)(), NRT_ERR_IO);
}

} // namespace
