// Formulas: compile (a checked parse that reports where it stops), decompile, evaluate on a note.
//
// The language: item names read the note's items (a missing item, or no note, gives ""); numbers
// (3.7), texts in double quotes (\" and \\ inside), lists with ":"; + - * / on numbers, + joins
// texts; = != < > <= >= compare; & | ! combine truth values (numbers, 0 false); "name := value"
// sets a temporary; ";" separates statements, the last one's value is the result; @Functions with
// their arguments separated by ";". Lists combine entry by entry, the shorter one repeating its
// last entry. Whatever the parser does not know is a compile error, never a guess.
#include "families.h"

#include <cmath>
#include <functional>
#include <map>

namespace nrt {
namespace {

// The first four bytes of a compiled formula. compiled_source rejects bytes that begin with
// anything else before it reads the rest of the header.
constexpr uint32_t kMagic = 0x464D524E; // "NRMF"
constexpr uint16_t kVersion = 1;
// Bytes before the source text: 4 for the magic, 2 for the version and 2 for the text length.
// nrt_formula_compile writes them in that order and compiled_source reads them back at offsets 0,
// 4 and 6.
constexpr size_t kHeader = 8;
// One pair of parentheses costs two counts, because unary and primary both hold a Depth while the
// inner expression is parsed. A number inside 99 pairs reaches exactly 200 and parses; a hundredth
// pair is a syntax error.
constexpr int kMaxDepth = 200; // nested parentheses, calls and signs
// Hundredths of a second in a day: 24 * 60 * 60 * 100. Time arithmetic is done in whole
// hundredths, so adding and subtracting stays in integers.
constexpr int64_t kDayHundredths = 8640000;

// ---- Values ----
struct Value {
    // Selects which of the vectors below holds the entries; the others stay empty. A finished
    // value that is not an Error has at least one entry, and much of the code relies on that by
    // calling front() or computing size() - 1 without a check.
    enum Type { Text, Number, Time, Error } type = Text;
    // Starts with one empty text, so a default Value is the text "". The factories for other types
    // clear it to keep the unused vectors empty.
    std::vector<std::string> texts{std::string()};
    std::vector<double> nums;
    std::vector<NRT_TIMEDATE> times;
    NRT_STATUS error = 0;
    // Tells a list of one entry from a single value. encode picks the list or the plain type by
    // it, so functions that rebuild a value copy the flag from their argument.
    bool list = false;

    // An Error counts as one entry although it fills none of the vectors, so test the type before
    // indexing by this size.
    size_t size() const {
        switch (type) {
        case Text:
            return texts.size();
        case Number:
            return nums.size();
        case Time:
            return times.size();
        default:
            return 1;
        }
    }
    static Value text(std::string s) {
        Value v;
        v.texts = {std::move(s)};
        return v;
    }
    static Value number(double d) {
        Value v;
        v.type = Number;
        v.texts.clear();
        v.nums = {d};
        return v;
    }
    static Value time(const NRT_TIMEDATE& t) {
        Value v;
        v.type = Time;
        v.texts.clear();
        v.times = {t};
        return v;
    }
    static Value fail(NRT_STATUS s = NRT_ERR_INVALID_ARGUMENT) {
        Value v;
        v.type = Error;
        v.texts.clear();
        v.error = s;
        return v;
    }
    // Guesses the list flag from the count: one number becomes a single value. Callers that got a
    // one-entry list set the flag again afterwards. With an empty vector the value has no entries,
    // so the caller must fill it or replace it before it is used.
    static Value numbers(std::vector<double> d) {
        Value v;
        v.type = Number;
        v.texts.clear();
        v.nums = std::move(d);
        v.list = v.nums.size() != 1;
        return v;
    }
    // Marks the result as a list even for one entry. An empty vector turns into one empty text,
    // which keeps the rule of at least one entry.
    static Value textList(std::vector<std::string> t) {
        Value v;
        v.texts = std::move(t);
        v.list = true;
        if (v.texts.empty()) v.texts.emplace_back();
        return v;
    }
};

// There is no separate truth type: comparisons and logic yield the numbers 1 and 0, so their
// results can also be added or multiplied.
Value truth(bool b) {
    return Value::number(b ? 1 : 0);
}

// ---- Syntax tree ----
struct Node;
using NodePtr = std::unique_ptr<Node>;
struct Function;

// One tree node; what kids holds depends on the kind. Neg, Not and Assign have one child, Bin has
// the left and right operand, Call has its arguments and Seq has one child per statement. A node
// owns its children and keeps its own copies of the texts, so the tree outlives the source it was
// parsed from.
struct Node {
    enum Kind { Num, Str, Name, Call, Neg, Not, Bin, Assign, Seq } kind;
    std::string op; // Bin: the operator
    double num = 0;
    std::string text; // Str: the text; Name and Assign: the name
    // Set for Call nodes only. It points into the static kFunctions table, so it is not owned and
    // evaluation needs no lookup by name.
    const Function* fn = nullptr;
    std::vector<NodePtr> kids;
    explicit Node(Kind k) : kind(k) {}
    Node(Kind k, std::string o) : kind(k), op(std::move(o)) {}
};

class Evaluator;
// An entry of the function table. The parser enforces the argument counts, which is why the bodies
// index their required arguments without checking.
struct Function {
    const char* name;
    int min_args;
    int max_args; // -1: any number
    // Receives the unevaluated argument nodes, not values. That lets If evaluate just the branch
    // it picks and IsError look at a failure instead of passing it on.
    std::function<Value(Evaluator&, const std::vector<NodePtr>&)> run;
};
const Function* find_function(std::string_view name);

// ---- Lexer and parser ----
struct Token {
    enum Kind { End, Num, Str, Name, Func, Op } kind = End;
    std::string text; // Op: the operator; Str: the decoded text; Name, Func: the name
    double num = 0;
    // Byte offset and length within the source, used to report where a syntax error lies.
    size_t pos = 0, len = 0;
};

// Thrown by the parser and lexer to leave the recursion at once. Both places that run a Parser
// catch it, so a new caller has to do the same.
struct SyntaxError {
    size_t pos, len;
};

// Bytes from 0x80 up count as letters, so names with UTF-8 characters are taken whole without
// decoding them.
bool name_start(unsigned char c) {
    return std::isalpha(c) || c == '_' || c == '$' || c >= 0x80;
}
bool name_char(unsigned char c) {
    return name_start(c) || std::isdigit(c);
}

class Parser {
  public:
    // Reads the first token right away, which can already throw SyntaxError. Construct the parser
    // inside the try block, not before it.
    explicit Parser(std::string_view src) : src_(src) { next(); }

    // Parses statements until the source ends. A semicolon after the last statement is accepted
    // because the loop then sees End, while ";;" fails: the second semicolon cannot start an
    // expression. Two expressions with no semicolon between them fail at the second one.
    NodePtr program() {
        auto seq = std::make_unique<Node>(Node::Seq);
        // A source of nothing but blanks is an error at offset 0; otherwise the Seq node would
        // have no statement to give a result.
        if (tok_.kind == Token::End) throw SyntaxError{0, 0};
        while (tok_.kind != Token::End) {
            seq->kids.push_back(statement());
            if (is_op(";"))
                next();
            else if (tok_.kind != Token::End)
                fail();
        }
        return seq;
    }

  private:
    // Reports the current token, so the lexer has to set pos and len in tok_ before it calls this.
    [[noreturn]] void fail() { throw SyntaxError{tok_.pos, tok_.len}; }
    bool is_op(std::string_view op) const { return tok_.kind == Token::Op && tok_.text == op; }

    // Replaces tok_ with the next token and moves pos_ past it. At the end of the source the token
    // stays End, however often this is called.
    void next() {
        size_t i = pos_;
        while (i < src_.size() && std::isspace(static_cast<unsigned char>(src_[i])))
            ++i;
        tok_ = Token{};
        tok_.pos = i;
        if (i >= src_.size()) {
            pos_ = i;
            return;
        }
        auto c = static_cast<unsigned char>(src_[i]);
        // A leading dot starts a number only when a digit follows, so ".5" is a number and a lone
        // "." is rejected. A sign is not part of the token; unary handles it.
        if (std::isdigit(c) ||
            (c == '.' && i + 1 < src_.size() && std::isdigit(static_cast<unsigned char>(src_[i + 1])))) {
            size_t j = i;
            while (j < src_.size() && std::isdigit(static_cast<unsigned char>(src_[j])))
                ++j;
            if (j < src_.size() && src_[j] == '.') {
                ++j;
                while (j < src_.size() && std::isdigit(static_cast<unsigned char>(src_[j])))
                    ++j;
            }
            // The exponent is taken only when a digit follows it: "2e3" is 2000. In "2e" the
            // number stops before the "e", and the check further down then rejects it.
            if (j < src_.size() && (src_[j] == 'e' || src_[j] == 'E')) {
                size_t k = j + 1;
                if (k < src_.size() && (src_[k] == '+' || src_[k] == '-')) ++k;
                if (k < src_.size() && std::isdigit(static_cast<unsigned char>(src_[k]))) {
                    while (k < src_.size() && std::isdigit(static_cast<unsigned char>(src_[k])))
                        ++k;
                    j = k;
                }
            }
            // Copied because strtod needs a terminated string and a string_view gives none.
            std::string digits(src_.substr(i, j - i));
            tok_.kind = Token::Num;
            tok_.num = std::strtod(digits.c_str(), nullptr);
            tok_.len = j - i;
            // Refuses numbers too large for a double, and a number that runs straight into a name.
            // For "12ab" the reported length is 3, so the first wrong letter is included.
            if (!std::isfinite(tok_.num) ||
                (j < src_.size() && name_char(static_cast<unsigned char>(src_[j])))) {
                tok_.len = j - i + 1;
                fail();
            }
            pos_ = j;
            return;
        }
        if (c == '"') {
            std::string out;
            size_t j = i + 1;
            for (;; ++j) {
                if (j >= src_.size()) {
                    tok_.len = j - i;
                    fail();
                }
                if (src_[j] == '"') break;
                // A backslash may only stand before a quote or another backslash. The error then
                // points at the backslash itself instead of the start of the text. For a valid
                // pair the index moves on, and the append below takes the second character.
                if (src_[j] == '\\') {
                    if (j + 1 >= src_.size() || (src_[j + 1] != '"' && src_[j + 1] != '\\')) {
                        tok_.pos = j;
                        tok_.len = 2;
                        fail();
                    }
                    ++j;
                }
                out += src_[j];
            }
            tok_.kind = Token::Str;
            tok_.text = std::move(out);
            tok_.len = j + 1 - i;
            pos_ = j + 1;
            return;
        }
        if (c == '@' || name_start(c)) {
            size_t j = i + (c == '@' ? 1 : 0);
            while (j < src_.size() && name_char(static_cast<unsigned char>(src_[j])))
                ++j;
            tok_.len = j - i;
            // A lone "@" with no name behind it is an error.
            if (c == '@' && j == i + 1) fail();
            tok_.kind = c == '@' ? Token::Func : Token::Name;
            tok_.text = std::string(src_.substr(c == '@' ? i + 1 : i, j - i - (c == '@' ? 1 : 0)));
            pos_ = j;
            return;
        }
        // Tried in this order, so an operator must come before its own prefixes. If ":" stood
        // before ":=", an assignment would be read as a list operator followed by "=".
        static const char* const kOps[] = {":=", "!=", "<>", "<=", ">=", "+", "-", "*", "/", "=",
                                           "<",  ">",  "&",  "|",  "!",  ":", ";", "(", ")"};
        for (const char* op : kOps) {
            std::string_view o(op);
            if (src_.substr(i, o.size()) == o) {
                tok_.kind = Token::Op;
                // "<>" is stored as "!=", so the parser and the evaluator know just one spelling.
                tok_.text = op == std::string_view("<>") ? "!=" : op;
                tok_.len = o.size();
                pos_ = i + o.size();
                return;
            }
        }
        tok_.len = complete_utf8(src_.substr(i, 4)) ? complete_utf8(src_.substr(i, 4)) : 1;
        if (c < 0x80) tok_.len = 1;
        fail();
    }

    // Counts nesting for as long as the object lives. When the constructor throws, its destructor
    // does not run and the count stays raised, which does not matter because the error ends the
    // whole parse.
    struct Depth {
        explicit Depth(Parser& p) : p_(p) {
            if (++p_.depth_ > kMaxDepth) p_.fail();
        }
        ~Depth() { --p_.depth_; }
        Parser& p_;
    };

    // The one place where Assign nodes are made. Assignments therefore cannot occur inside
    // expressions, and the order in which two operands are evaluated cannot change a temporary.
    NodePtr statement() {
        if (tok_.kind == Token::Name) {
            // "name := value": look one token ahead without consuming the name.
            size_t save_pos = pos_;
            Token name = tok_;
            next();
            if (is_op(":=")) {
                next();
                auto n = std::make_unique<Node>(Node::Assign);
                n->text = name.text;
                n->kids.push_back(expr());
                return n;
            }
            // No assignment after all: goes back to the name token and to the position behind it,
            // so the next call to next() reads the following token again.
            pos_ = save_pos;
            tok_ = name;
        }
        return expr();
    }

    NodePtr expr() { return binary(0); }

    // Levels from the weakest: | & (!) comparisons + - * /
    NodePtr binary(int level) {
        static const std::vector<std::vector<std::string_view>> kLevels = {
            {"|"}, {"&"}, {"=", "!=", "<", ">", "<=", ">="}, {"+", "-"}, {"*", "/"}};
        // Past the last operator level come signs, lists and operands.
        if (level == static_cast<int>(kLevels.size())) return unary();
        // "!" is accepted just here, above the comparisons, so "!a = b" means !(a = b). Since it
        // is not known at deeper levels, "a = !b" is a syntax error and needs parentheses around
        // "!b".
        if (level == 2 && is_op("!")) {
            Depth d(*this);
            next();
            auto n = std::make_unique<Node>(Node::Not);
            n->kids.push_back(binary(2));
            return n;
        }
        // The loop folds operators of one level to the left: "8 - 3 - 2" becomes (8 - 3) - 2,
        // which is 3. Parsing the right side one level deeper is what stops it from swallowing the
        // rest of the chain.
        NodePtr left = binary(level + 1);
        for (;;) {
            bool matched = false;
            for (std::string_view op : kLevels[static_cast<size_t>(level)])
                if (is_op(op)) matched = true;
            if (!matched) return left;
            auto n = std::make_unique<Node>(Node::Bin);
            n->op = tok_.text;
            next();
            n->kids.push_back(std::move(left));
            n->kids.push_back(binary(level + 1));
            left = std::move(n);
        }
    }

    // Signs and the list operator. A sign applies to the whole list behind it, so "-1:2" gives -1
    // and -2. Entries after ":" are read by primary, which takes no sign, so a negative one is
    // written "1:(-2)". Since ":" binds tighter than arithmetic, "1:2 + 10" gives 11 and 12.
    NodePtr unary() {
        Depth d(*this);
        if (is_op("-") || is_op("+")) {
            bool neg = is_op("-");
            next();
            NodePtr operand = unary();
            // A plus sign leaves no node behind, so it neither changes nor checks the type of its
            // operand.
            if (!neg) return operand;
            auto n = std::make_unique<Node>(Node::Neg);
            n->kids.push_back(std::move(operand));
            return n;
        }
        NodePtr left = primary();
        while (is_op(":")) {
            auto n = std::make_unique<Node>(Node::Bin, ":");
            next();
            n->kids.push_back(std::move(left));
            n->kids.push_back(primary());
            left = std::move(n);
        }
        return left;
    }

    NodePtr primary() {
        Depth d(*this);
        switch (tok_.kind) {
        case Token::Num: {
            auto n = std::make_unique<Node>(Node::Num);
            n->num = tok_.num;
            next();
            return n;
        }
        case Token::Str: {
            auto n = std::make_unique<Node>(Node::Str);
            n->text = tok_.text;
            next();
            return n;
        }
        case Token::Name: {
            auto n = std::make_unique<Node>(Node::Name);
            n->text = tok_.text;
            next();
            if (is_op("(")) fail(); // only @functions take arguments
            return n;
        }
        case Token::Func: {
            // Kept because the argument count is known only after the closing parenthesis, when
            // tok_ has moved on; a wrong count is still reported at the function's name.
            Token name = tok_;
            // Looked up while parsing, so an unknown function is a compile error and not a failure
            // during evaluation.
            const Function* fn = find_function(name.text);
            if (!fn) fail();
            auto n = std::make_unique<Node>(Node::Call);
            n->fn = fn;
            next();
            // The parentheses are optional: "@Now" and "@Now()" give the same node with no
            // children.
            if (is_op("(")) {
                next();
                if (!is_op(")")) {
                    n->kids.push_back(expr());
                    while (is_op(";")) {
                        next();
                        n->kids.push_back(expr());
                    }
                }
                if (!is_op(")")) fail();
                next();
            }
            int count = static_cast<int>(n->kids.size());
            if (count < fn->min_args || (fn->max_args >= 0 && count > fn->max_args))
                throw SyntaxError{name.pos, name.len};
            return n;
        }
        case Token::Op:
            if (is_op("(")) {
                next();
                NodePtr inner = expr();
                if (!is_op(")")) fail();
                next();
                return inner;
            }
            fail();
        case Token::End:
            fail();
        }
        fail();
    }

    std::string_view src_;
    size_t pos_ = 0;
    Token tok_;
    int depth_ = 0;
};

// ---- Evaluation ----
class Evaluator {
  public:
    Evaluator(Note* note) : note_(note) {}

    Value eval(const Node& n) {
        switch (n.kind) {
        case Node::Num:
            return Value::number(n.num);
        case Node::Str:
            return Value::text(n.text);
        case Node::Name:
            return name(n.text);
        case Node::Call:
            return n.fn->run(*this, n.kids);
        case Node::Neg: {
            Value v = eval(*n.kids[0]);
            if (v.type == Value::Error) return v;
            if (v.type != Value::Number) return Value::fail();
            for (double& d : v.nums)
                d = -d;
            return v;
        }
        case Node::Not: {
            Value v = eval(*n.kids[0]);
            if (v.type == Value::Error) return v;
            if (v.type != Value::Number) return Value::fail();
            // Looks at the first entry only: for a list, "!" is decided by its first number.
            return truth(v.nums.front() == 0);
        }
        case Node::Bin:
            // For "&" and "|" the right operand is not evaluated here; an empty Value takes its
            // place and binary evaluates the node if the left side leaves the answer open.
            return binary(n.op, eval(*n.kids[0]), n.op == "&" || n.op == "|" ? Value() : eval(*n.kids[1]), n);
        case Node::Assign: {
            Value v = eval(*n.kids[0]);
            // Stores errors too, so a later read of the name yields the same error. The name is
            // folded here and in name(), and both must do it alike for the lookup to hit.
            vars_[fold(n.text)] = v;
            return v;
        }
        // Returns the last statement's value only. An error in an earlier statement does not stop
        // the later ones and is lost unless they read it through a temporary.
        case Node::Seq: {
            Value last;
            for (const NodePtr& k : n.kids)
                last = eval(*k);
            return last;
        }
        }
        return Value::fail();
    }

    Note* note() const { return note_; }

  private:
    // Temporaries hide items of the same name. Among the note's items the first match is used;
    // later items of that name are not merged in.
    Value name(const std::string& name) {
        auto var = vars_.find(fold(name));
        if (var != vars_.end()) return var->second;
        if (!note_) return Value::text("");
        for (const Item& it : note_->items())
            if (same_text(it.name, name)) return decode(it.value.data(), it.value.len);
        return Value::text("");
    }

    // Turns a stored item value, a 16-bit type followed by its data, into a Value. A value too
    // short for the type word or of a type not handled here reads as "", like a missing item;
    // known types with malformed data give an Error.
    static Value decode(const uint8_t* v, size_t len) {
        if (len < 2) return Value::text("");
        const uint8_t* d = v + 2;
        size_t n = len - 2;
        switch (rd16(v)) {
        case NRT_TYPE_TEXT:
            return Value::text(std::string(reinterpret_cast<const char*>(d), n));
        case NRT_TYPE_TEXT_LIST: {
            std::vector<std::string_view> entries;
            if (!text_list_entries(d, n, entries)) return Value::fail(NRT_ERR_INVALID_ARGUMENT);
            return Value::textList(std::vector<std::string>(entries.begin(), entries.end()));
        }
        case NRT_TYPE_NUMBER: {
            if (n != 8) return Value::fail();
            double x;
            std::memcpy(&x, d, 8);
            return Value::number(x);
        }
        case NRT_TYPE_TIME: {
            if (n != 8) return Value::fail();
            NRT_TIMEDATE t;
            std::memcpy(&t, d, 8);
            return Value::time(t);
        }
        case NRT_TYPE_NUMBER_RANGE:
        case NRT_TYPE_TIME_RANGE: {
            // Must come before the loop, which trusts the count stored in the value when it
            // computes where to read.
            if (!value_well_formed(rd16(v), d, n)) return Value::fail();
            uint16_t count = rd16(d);
            Value out = rd16(v) == NRT_TYPE_NUMBER_RANGE ? Value::numbers({}) : Value::time({});
            // The time factory puts one zero entry in; it has to go before the stored entries are
            // appended. The number factory was given none.
            out.times.clear();
            for (uint16_t i = 0; i < count; ++i) {
                if (out.type == Value::Number) {
                    double x;
                    // Entries start after the 16-bit count and a second 16-bit word, 8 bytes
                    // apart. Copying them avoids reading a double from an unaligned address.
                    std::memcpy(&x, d + 4 + 8 * i, 8);
                    out.nums.push_back(x);
                } else {
                    NRT_TIMEDATE t;
                    std::memcpy(&t, d + 4 + 8 * i, 8);
                    out.times.push_back(t);
                }
            }
            out.list = true;
            // A range without entries would break the rule of at least one entry, so it reads as
            // the empty text.
            if (out.size() == 0) return Value::text("");
            return out;
        }
        case NRT_TYPE_ERROR:
            return Value::fail(n >= 2 ? rd16(d) : NRT_STATUS{NRT_ERR_INVALID_ARGUMENT});
        default:
            return Value::text("");
        }
    }

    // Applies an operator to two values. Errors come first, the left one before the right one,
    // then "&" and "|", then ":", comparisons and arithmetic. Type pairs that no branch covers
    // give an Error; there is no conversion between texts and numbers.
    Value binary(const std::string& op, const Value& a, const Value& b_in, const Node& n) {
        if (a.type == Value::Error) return a;
        if (op == "&" || op == "|") {
            if (a.type != Value::Number) return Value::fail();
            bool left = a.nums.front() != 0;
            // The left side settles the result, so the right one is not evaluated: "@False &
            // @Error" is 0, not an error.
            if (op == "&" && !left) return truth(false);
            if (op == "|" && left) return truth(true);
            Value b = eval(*n.kids[1]);
            if (b.type == Value::Error) return b;
            if (b.type != Value::Number) return Value::fail();
            return truth(b.nums.front() != 0);
        }
        const Value& b = b_in;
        if (b.type == Value::Error) return b;
        if (op == ":") {
            if (a.type != b.type) return Value::fail();
            Value out = a;
            // Joins all three vectors without looking at the type. The types are equal, so two of
            // the three inserts add nothing.
            out.texts.insert(out.texts.end(), b.texts.begin(), b.texts.end());
            out.nums.insert(out.nums.end(), b.nums.begin(), b.nums.end());
            out.times.insert(out.times.end(), b.times.begin(), b.times.end());
            out.list = true;
            return out;
        }
        // The shorter list repeats its last entry, which std::min does below: 1:2:3 + 10:20 pairs
        // 1 with 10, 2 with 20 and 3 with 20, giving 11, 22 and 23.
        size_t count = std::max(a.size(), b.size());
        bool compare = op == "=" || op == "!=" || op == "<" || op == ">" || op == "<=" || op == ">=";
        if (compare) {
            if (a.type != b.type) return Value::fail();
            // True as soon as one pair satisfies the operator. This holds for "!=" as well, so 1:2
            // = 1:3 and 1:2 != 1:3 are both true: the first pair is equal and the second differs.
            for (size_t i = 0; i < count; ++i) {
                int c = order(a, std::min(i, a.size() - 1), b, std::min(i, b.size() - 1));
                bool hit = (op == "=" && c == 0) || (op == "!=" && c != 0) || (op == "<" && c < 0) ||
                           (op == ">" && c > 0) || (op == "<=" && c <= 0) || (op == ">=" && c >= 0);
                if (hit) return truth(true);
            }
            return truth(false);
        }
        Value out;
        out.texts.clear();
        out.list = a.list || b.list;
        for (size_t i = 0; i < count; ++i) {
            size_t ia = std::min(i, a.size() - 1), ib = std::min(i, b.size() - 1);
            if (a.type == Value::Number && b.type == Value::Number) {
                double x = a.nums[ia], y = b.nums[ib], r = 0;
                if (op == "+")
                    r = x + y;
                else if (op == "-")
                    r = x - y;
                else if (op == "*")
                    r = x * y;
                else if (y == 0)
                    return Value::fail(NRT_ERR_INVALID_ARGUMENT);
                else
                    r = x / y;
                out.type = Value::Number;
                out.nums.push_back(r);
            } else if (a.type == Value::Text && b.type == Value::Text && op == "+") {
                out.type = Value::Text;
                out.texts.push_back(a.texts[ia] + b.texts[ib]);
            } else if (a.type == Value::Time && b.type == Value::Number && (op == "+" || op == "-")) {
                out.type = Value::Time;
                // Numbers added to a time are seconds. Subtracting a number is a shift by its
                // negative.
                out.times.push_back(shift(a.times[ia], op == "+" ? b.nums[ib] : -b.nums[ib]));
            } else if (a.type == Value::Number && b.type == Value::Time && op == "+") {
                out.type = Value::Time;
                out.times.push_back(shift(b.times[ib], a.nums[ia]));
            } else if (a.type == Value::Time && b.type == Value::Time && op == "-") {
                out.type = Value::Number;
                // The difference of two times is in seconds, with hundredths as the fraction.
                out.nums.push_back(static_cast<double>(hundredths(a.times[ia]) - hundredths(b.times[ib])) /
                                   100);
            } else {
                return Value::fail();
            }
        }
        return out;
    }

  public:
    // Returns -1, 0 or 1 for two entries. Both values must have the same type and not be errors,
    // since only the type of a is looked at; callers check this first. Texts compare byte by byte,
    // so upper and lower case differ.
    static int order(const Value& a, size_t i, const Value& b, size_t j) {
        switch (a.type) {
        case Value::Number:
            return a.nums[i] < b.nums[j] ? -1 : a.nums[i] > b.nums[j] ? 1 : 0;
        case Value::Time:
            return td_compare(a.times[i], b.times[j]);
        default: {
            int c = a.texts[i].compare(b.texts[j]);
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        }
    }
    // A time as one count of hundredths from day 0. A missing date or time part counts as zero, so
    // the difference of two values without dates depends on their clock times alone.
    static int64_t hundredths(const NRT_TIMEDATE& t) {
        int64_t day = t.w[1] == NRT_NO_DATE ? 0 : t.w[1];
        int64_t time = t.w[0] == NRT_NO_TIME ? 0 : t.w[0];
        return day * kDayHundredths + time;
    }
    // Moves a time by seconds, rounded to hundredths. What happens at midnight depends on whether
    // the value has a date: with one the day changes, without one the clock wraps.
    static NRT_TIMEDATE shift(const NRT_TIMEDATE& t, double seconds) {
        int64_t delta = static_cast<int64_t>(std::llround(seconds * 100));
        NRT_TIMEDATE out = t;
        if (t.w[1] == NRT_NO_DATE) {
            int64_t time = (t.w[0] == NRT_NO_TIME ? 0 : t.w[0]) + delta;
            // The second addition and modulo are for negative sums, since % keeps the sign. 01:00
            // less 7200 seconds is 360000 - 720000 = -360000, and adding a day gives 8280000,
            // which is 23:00.
            out.w[0] = static_cast<uint32_t>(((time % kDayHundredths) + kDayHundredths) % kDayHundredths);
            return out;
        }
        int64_t total = hundredths(t) + delta;
        // A result before day 0 is held at its first moment, because the fields are unsigned.
        if (total < 0) total = 0;
        out.w[1] = static_cast<uint32_t>(total / kDayHundredths);
        // A date without a time stays one when it moves by whole days, such as 86400 seconds. Any
        // other shift counts from midnight and gives it a time: 3600 seconds makes it 01:00.
        if (t.w[0] == NRT_NO_TIME && delta % kDayHundredths == 0)
            out.w[0] = NRT_NO_TIME;
        else
            out.w[0] = static_cast<uint32_t>(total % kDayHundredths);
        return out;
    }

  private:
    // Not owned; it must stay valid for as long as the evaluator runs.
    Note* note_;
    // Temporaries by folded name. They live as long as the evaluator, and each
    // nrt_compute_evaluate call builds a new one, so nothing carries over from one run to the
    // next.
    std::map<std::string, Value> vars_;
};

// ---- Functions ----
using Args = std::vector<NodePtr>;

// An entry that cannot be formatted becomes an empty text, not an error.
std::string entry_text(const Value& v, size_t i) {
    char buf[40];
    switch (v.type) {
    case Value::Number: {
        int n = format_number(v.nums[i], buf);
        return n < 0 ? std::string() : std::string(buf, static_cast<size_t>(n));
    }
    case Value::Time: {
        char tb[32];
        int n = format_timedate(v.times[i], tb);
        return n < 0 ? std::string() : std::string(tb, static_cast<size_t>(n));
    }
    case Value::Text:
        return v.texts[i];
    default:
        return std::string();
    }
}

// Applies f to every text entry of the first argument.
Value per_text(Evaluator& e, const Args& a, const std::function<std::string(const std::string&)>& f) {
    Value v = e.eval(*a[0]);
    if (v.type == Value::Error) return v;
    if (v.type != Value::Text) return Value::fail();
    for (std::string& t : v.texts)
        t = f(t);
    return v;
}
Value per_number(Evaluator& e, const Args& a, const std::function<double(double)>& f) {
    Value v = e.eval(*a[0]);
    if (v.type == Value::Error) return v;
    if (v.type != Value::Number) return Value::fail();
    for (double& d : v.nums)
        d = f(d);
    return v;
}
// The first number of an argument, or false.
bool number_arg(Evaluator& e, const Node& n, double& out, Value& err) {
    Value v = e.eval(n);
    if (v.type != Value::Number) {
        err = v.type == Value::Error ? v : Value::fail();
        return false;
    }
    out = v.nums.front();
    return true;
}
// Copies every entry of a text argument into out. On false, err holds the argument's own error, or
// a general one when the type is wrong.
bool text_args(Evaluator& e, const Node& n, std::vector<std::string>& out, Value& err) {
    Value v = e.eval(n);
    if (v.type != Value::Text) {
        err = v.type == Value::Error ? v : Value::fail();
        return false;
    }
    out = v.texts;
    return true;
}
// True when any text of the first argument and any of the second satisfy `test`.
template <class Test> Value any_text_pair(Evaluator& e, const Args& a, Test test) {
    std::vector<std::string> texts, subs;
    Value err;
    if (!text_args(e, *a[0], texts, err) || !text_args(e, *a[1], subs, err)) return err;
    for (const std::string& t : texts)
        for (const std::string& s : subs)
            if (test(t, s)) return truth(true);
    return truth(false);
}

// Counts characters by skipping UTF-8 continuation bytes, those of the form 10xxxxxx: "é" is two
// bytes and counts as 1.
size_t utf8_length(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}
// Byte offset of the character at index i (or the end).
size_t utf8_offset(const std::string& s, size_t chars) {
    size_t i = 0;
    while (i < s.size() && chars > 0) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            ++i;
        --chars;
    }
    return i;
}

// ASCII and Latin-1 letters.
std::string change_case(const std::string& s, bool upper) {
    std::string out = s;
    for (size_t i = 0; i < out.size(); ++i) {
        auto c = static_cast<unsigned char>(out[i]);
        if (c < 0x80) {
            // Bytes are replaced one for one here and below, so the text keeps its length.
            out[i] = static_cast<char>(upper ? std::toupper(c) : std::tolower(c));
        } else if (c == 0xC3 && i + 1 < out.size()) {
            auto d = static_cast<unsigned char>(out[i + 1]);
            // Latin-1 letters are encoded as 0xC3 and a second byte, with the two cases 0x20
            // apart: "é" is C3 A9 and "É" is C3 89. B7 is the division sign, and "ß" (9F) and "ÿ"
            // (BF) lie outside the range because their capitals are not in this block.
            if (upper && d >= 0xA0 && d <= 0xBE && d != 0xB7) out[i + 1] = static_cast<char>(d - 0x20);
            // The reverse direction; 97 is the multiplication sign and has no lower case.
            if (!upper && d >= 0x80 && d <= 0x9E && d != 0x97) out[i + 1] = static_cast<char>(d + 0x20);
            ++i;
        }
    }
    return out;
}

// Strips blanks at both ends and shrinks each inner run of spaces and tabs to one space: a text of
// two spaces, "a", a tab, a space and "b" becomes "a b".
std::string trim_blanks(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t");
    std::string out;
    bool blank = false;
    for (size_t i = b; i <= e; ++i) {
        bool is_blank = s[i] == ' ' || s[i] == '\t';
        if (is_blank && blank) continue;
        out += is_blank ? ' ' : s[i];
        blank = is_blank;
    }
    return out;
}

// Shared by Year to Second; part is the index into f, from 0 for the year to 5 for the second. One
// entry that cannot be split fails the whole list.
Value time_part(Evaluator& e, const Args& a, int part) {
    Value v = e.eval(*a[0]);
    if (v.type == Value::Error) return v;
    if (v.type != Value::Time) return Value::fail();
    std::vector<double> out;
    for (const NRT_TIMEDATE& t : v.times) {
        int f[7] = {};
        if (nrt_timedate_split(&t, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6]) != NRT_OK)
            return Value::fail(NRT_ERR_BAD_TIMEDATE);
        out.push_back(f[part]);
    }
    Value r = Value::numbers(out);
    // numbers() would turn a one-entry list into a single value, so the flag of the argument is
    // restored.
    r.list = v.list;
    return r;
}

// Numbers of all arguments, flattened.
bool all_numbers(Evaluator& e, const Args& a, std::vector<double>& out, Value& err) {
    for (const NodePtr& n : a) {
        Value v = e.eval(*n);
        if (v.type != Value::Number) {
            err = v.type == Value::Error ? v : Value::fail();
            return false;
        }
        out.insert(out.end(), v.nums.begin(), v.nums.end());
    }
    return true;
}

// Every @Function with its least and greatest number of arguments; -1 means no upper limit. Counts
// that a range cannot express, as for If and Date, are checked in the function body and so fail
// during evaluation, not at compile time.
const Function kFunctions[] = {
    {"If", 3, -1,
     [](Evaluator& e, const Args& a) -> Value {
         // Needs pairs of condition and value plus a final default, so the number of arguments is
         // odd. With five, the loop tests arguments 0 and 2, and argument 4 is the default.
         if (a.size() % 2 == 0) return Value::fail();
         for (size_t i = 0; i + 1 < a.size(); i += 2) {
             Value c = e.eval(*a[i]);
             if (c.type == Value::Error) return c;
             if (c.type != Value::Number) return Value::fail();
             // Only the chosen value is evaluated, so an error in a branch not taken has no
             // effect.
             if (c.nums.front() != 0) return e.eval(*a[i + 1]);
         }
         return e.eval(*a.back());
     }},
    {"True", 0, 0, [](Evaluator&, const Args&) { return truth(true); }},
    {"False", 0, 0, [](Evaluator&, const Args&) { return truth(false); }},
    {"Error", 0, 0, [](Evaluator&, const Args&) { return Value::fail(NRT_ERR_INVALID_ARGUMENT); }},
    {"IsError", 1, 1, [](Evaluator& e, const Args& a) { return truth(e.eval(*a[0]).type == Value::Error); }},
    {"Text", 1, 1,
     [](Evaluator& e, const Args& a) -> Value {
         Value v = e.eval(*a[0]);
         if (v.type == Value::Error) return v;
         std::vector<std::string> out;
         for (size_t i = 0; i < v.size(); ++i)
             out.push_back(entry_text(v, i));
         Value r = Value::textList(std::move(out));
         r.list = v.list;
         return r;
     }},
    {"TextToNumber", 1, 1,
     [](Evaluator& e, const Args& a) -> Value {
         Value v = e.eval(*a[0]);
         if (v.type == Value::Error || v.type == Value::Number) return v;
         if (v.type != Value::Text) return Value::fail();
         std::vector<double> out;
         for (const std::string& t : v.texts) {
             std::string s = trim(t);
             const char* p = s.c_str();
             double d = 0;
             // The length is passed in 16 bits, so longer texts are refused before the cast. The
             // parse must also end exactly at the end of the text, so a number with something left
             // over behind it fails, and with it the whole list.
             if (s.size() > 0xFFFF ||
                 nrt_text_to_number(nullptr, nullptr, &p, static_cast<uint16_t>(s.size()), &d) ||
                 p != s.c_str() + s.size())
                 return Value::fail(NRT_ERR_BAD_NUMBER);
             out.push_back(d);
         }
         Value r = Value::numbers(out);
         r.list = v.list;
         return r;
     }},
    {"Length", 1, 1,
     [](Evaluator& e, const Args& a) -> Value {
         Value v = e.eval(*a[0]);
         if (v.type == Value::Error) return v;
         if (v.type != Value::Text) return Value::fail();
         std::vector<double> out;
         for (const std::string& t : v.texts)
             out.push_back(static_cast<double>(utf8_length(t)));
         Value r = Value::numbers(out);
         r.list = v.list;
         return r;
     }},
    {"Trim", 1, 1,
     [](Evaluator& e, const Args& a) -> Value {
         Value v = e.eval(*a[0]);
         if (v.type == Value::Error) return v;
         if (v.type != Value::Text) return Value::fail();
         std::vector<std::string> out;
         for (const std::string& t : v.texts) {
             std::string s = trim_blanks(t);
             // Entries that become empty are dropped from a list, but a single text is kept as "".
             // If a list loses all its entries, textList puts one empty text back.
             if (!s.empty() || !v.list) out.push_back(s);
         }
         bool list = v.list;
         Value r = Value::textList(std::move(out));
         r.list = list;
         return r;
     }},
    {"UpperCase", 1, 1,
     [](Evaluator& e, const Args& a) {
         return per_text(e, a, [](const std::string& s) { return change_case(s, true); });
     }},
    {"LowerCase", 1, 1,
     [](Evaluator& e, const Args& a) {
         return per_text(e, a, [](const std::string& s) { return change_case(s, false); });
     }},
    {"Left", 2, 2,
     [](Evaluator& e, const Args& a) -> Value {
         double n;
         Value err;
         if (!number_arg(e, *a[1], n, err)) return err;
         // Negative counts mean none, and fractions are cut off: 2.9 takes two characters.
         size_t count = n < 0 ? 0 : static_cast<size_t>(n);
         return per_text(e, a, [&](const std::string& s) { return s.substr(0, utf8_offset(s, count)); });
     }},
    {"Right", 2, 2,
     [](Evaluator& e, const Args& a) -> Value {
         double n;
         Value err;
         if (!number_arg(e, *a[1], n, err)) return err;
         size_t count = n < 0 ? 0 : static_cast<size_t>(n);
         return per_text(e, a, [&](const std::string& s) {
             size_t len = utf8_length(s);
             // The comparison guards the unsigned subtraction; a count beyond the length returns
             // the whole text.
             return s.substr(utf8_offset(s, len > count ? len - count : 0));
         });
     }},
    {"Contains", 2, 2,
     [](Evaluator& e, const Args& a) {
         // An empty search text is found in every text, so it makes the result true.
         return any_text_pair(
             e, a, [](const std::string& t, const std::string& s) { return t.find(s) != std::string::npos; });
     }},
    {"Begins", 2, 2,
     [](Evaluator& e, const Args& a) {
         // compare clips at the end of t, so a text shorter than the prefix just compares unequal.
         return any_text_pair(
             e, a, [](const std::string& t, const std::string& s) { return t.compare(0, s.size(), s) == 0; });
     }},
    {"Ends", 2, 2,
     [](Evaluator& e, const Args& a) {
         return any_text_pair(e, a, [](const std::string& t, const std::string& s) {
             // The size test must come first: without it the subtraction would wrap and compare
             // would throw.
             return t.size() >= s.size() && t.compare(t.size() - s.size(), s.size(), s) == 0;
         });
     }},
    {"ReplaceSubstring", 3, 3,
     [](Evaluator& e, const Args& a) -> Value {
         std::vector<std::string> from, to;
         Value err;
         if (!text_args(e, *a[1], from, err) || !text_args(e, *a[2], to, err)) return err;
         return per_text(e, a, [&](const std::string& s) {
             std::string out;
             // Goes through the text once. At each position the first matching entry wins, and
             // what was put in is not searched again: replacing "a":"b" by "b":"c" turns "ab" into
             // "bc", not "cc".
             for (size_t i = 0; i < s.size();) {
                 bool done = false;
                 for (size_t k = 0; k < from.size() && !done; ++k) {
                     // Empty search texts are skipped; they would match without moving i, and the
                     // loop would not end.
                     if (!from[k].empty() && s.compare(i, from[k].size(), from[k]) == 0) {
                         // When there are fewer replacements than search texts, the last one
                         // serves for the rest.
                         out += to[std::min(k, to.size() - 1)];
                         i += from[k].size();
                         done = true;
                     }
                 }
                 if (!done) out += s[i++];
             }
             return out;
         });
     }},
    {"Word", 3, 3,
     [](Evaluator& e, const Args& a) -> Value {
         std::vector<std::string> seps;
         double n;
         Value err;
         if (!text_args(e, *a[1], seps, err) || !number_arg(e, *a[2], n, err)) return err;
         // An empty separator would be found at the same place again and again. Only the first
         // entry of the separator list is used.
         if (seps.front().empty()) return Value::fail();
         const std::string sep = seps.front();
         return per_text(e, a, [&](const std::string& s) {
             std::vector<std::string> words;
             size_t start = 0;
             // The separator is matched as a whole, and empty words between two separators count:
             // the second word of "a,,b" is "".
             for (size_t p; (p = s.find(sep, start)) != std::string::npos; start = p + sep.size())
                 words.push_back(s.substr(start, p - start));
             words.push_back(s.substr(start));
             long k = static_cast<long>(n);
             // Negative numbers count from the end: with three words, -1 becomes -1 + 4 = 3, the
             // last one. Zero and numbers out of range give an empty text.
             if (k < 0) k += static_cast<long>(words.size()) + 1;
             return k >= 1 && k <= static_cast<long>(words.size()) ? words[static_cast<size_t>(k - 1)]
                                                                   : std::string();
         });
     }},
    {"Elements", 1, 1,
     [](Evaluator& e, const Args& a) -> Value {
         Value v = e.eval(*a[0]);
         if (v.type == Value::Error) return v;
         // A single empty text, which is also what a missing item reads as, has no elements.
         if (v.type == Value::Text && v.texts.size() == 1 && v.texts[0].empty()) return Value::number(0);
         return Value::number(static_cast<double>(v.size()));
     }},
    {"Subset", 2, 2,
     [](Evaluator& e, const Args& a) -> Value {
         Value v = e.eval(*a[0]);
         double n;
         Value err;
         if (v.type == Value::Error) return v;
         if (!number_arg(e, *a[1], n, err)) return err;
         long k = static_cast<long>(n);
         // Taking nothing would leave a value without entries, so zero is an error; a fraction
         // such as 0.5 is cut to zero first.
         if (k == 0) return Value::fail();
         size_t size = v.size();
         // More than the list holds means the whole list. A negative number takes from the end: -2
         // of five entries gives take 2 and from 3, the fourth and fifth.
         size_t take = std::min(size, static_cast<size_t>(k < 0 ? -k : k));
         size_t from = k > 0 ? 0 : size - take;
         Value out = v;
         auto cut = [&](auto& vec) {
             // Only the vector of the value's type has entries; the empty ones must be skipped, as
             // from and take do not fit them.
             if (!vec.empty())
                 vec = std::vector(vec.begin() + static_cast<long>(from),
                                   vec.begin() + static_cast<long>(from + take));
         };
         cut(out.texts);
         cut(out.nums);
         cut(out.times);
         return out;
     }},
    {"Implode", 1, 2,
     [](Evaluator& e, const Args& a) -> Value {
         std::vector<std::string> texts, sep{" "};
         Value err;
         if (!text_args(e, *a[0], texts, err)) return err;
         if (a.size() > 1 && !text_args(e, *a[1], sep, err)) return err;
         std::string out;
         // The separator goes before every entry but the first. Only the first entry of a
         // separator list is used.
         for (size_t i = 0; i < texts.size(); ++i)
             out += (i ? sep.front() : std::string()) + texts[i];
         return Value::text(out);
     }},
    {"Explode", 1, 2,
     [](Evaluator& e, const Args& a) -> Value {
         std::vector<std::string> texts, seps{" ,;"};
         Value err;
         if (!text_args(e, *a[0], texts, err)) return err;
         if (a.size() > 1 && !text_args(e, *a[1], seps, err)) return err;
         std::vector<std::string> out;
         for (const std::string& t : texts) {
             std::string cur;
             for (char c : t) {
                 // Each character of the separator text splits by itself, unlike in Word, and
                 // empty pieces are dropped: "a, b;c" gives a, b and c.
                 if (seps.front().find(c) != std::string::npos) {
                     if (!cur.empty()) out.push_back(cur);
                     cur.clear();
                 } else {
                     cur += c;
                 }
             }
             if (!cur.empty()) out.push_back(cur);
         }
         // The result is a list even with one piece, and holds one empty text when no piece is
         // left.
         return Value::textList(std::move(out));
     }},
    {"Member", 2, 2,
     [](Evaluator& e, const Args& a) -> Value {
         Value v = e.eval(*a[0]), list = e.eval(*a[1]);
         if (v.type == Value::Error) return v;
         if (list.type == Value::Error) return list;
         if (v.type != list.type) return Value::fail();
         for (size_t i = 0; i < list.size(); ++i)
             if (Evaluator::order(v, 0, list, i) == 0) return Value::number(static_cast<double>(i + 1));
         return Value::number(0);
     }},
    {"Unique", 1, 1,
     [](Evaluator& e, const Args& a) -> Value {
         Value v = e.eval(*a[0]);
         if (v.type == Value::Error) return v;
         Value out = v;
         out.texts.clear();
         out.nums.clear();
         out.times.clear();
         for (size_t i = 0; i < v.size(); ++i) {
             bool seen = false;
             // Compares with the entries before it, so the first of several equal ones stays and
             // the order is kept. The first entry is never dropped, so the result is not empty.
             for (size_t j = 0; j < i && !seen; ++j)
                 seen = Evaluator::order(v, i, v, j) == 0;
             if (seen) continue;
             if (v.type == Value::Text) out.texts.push_back(v.texts[i]);
             if (v.type == Value::Number) out.nums.push_back(v.nums[i]);
             if (v.type == Value::Time) out.times.push_back(v.times[i]);
         }
         return out;
     }},
    {"Sum", 1, -1,
     [](Evaluator& e, const Args& a) -> Value {
         std::vector<double> all;
         Value err;
         if (!all_numbers(e, a, all, err)) return err;
         double s = 0;
         for (double d : all)
             s += d;
         return Value::number(s);
     }},
    {"Min", 1, -1,
     [](Evaluator& e, const Args& a) -> Value {
         std::vector<double> all;
         Value err;
         if (!all_numbers(e, a, all, err)) return err;
         return Value::number(*std::min_element(all.begin(), all.end()));
     }},
    {"Max", 1, -1,
     [](Evaluator& e, const Args& a) -> Value {
         std::vector<double> all;
         Value err;
         if (!all_numbers(e, a, all, err)) return err;
         return Value::number(*std::max_element(all.begin(), all.end()));
     }},
    {"Abs", 1, 1,
     [](Evaluator& e, const Args& a) { return per_number(e, a, [](double d) { return std::fabs(d); }); }},
    {"Integer", 1, 1,
     [](Evaluator& e, const Args& a) { return per_number(e, a, [](double d) { return std::trunc(d); }); }},
    {"Round", 1, 2,
     [](Evaluator& e, const Args& a) -> Value {
         double factor = 1;
         Value err;
         if (a.size() > 1 && !number_arg(e, *a[1], factor, err)) return err;
         if (factor <= 0) return Value::fail();
         // Rounds to a multiple of factor, halves away from zero: 8 with factor 5 is 1.6, rounded
         // to 2, giving 10.
         return per_number(e, a, [&](double d) { return std::round(d / factor) * factor; });
     }},
    {"Modulo", 2, 2,
     [](Evaluator& e, const Args& a) -> Value {
         double m;
         Value err;
         if (!number_arg(e, *a[1], m, err)) return err;
         if (m == 0) return Value::fail();
         // The result has the sign of the first argument: -7 and 3 give -1.
         return per_number(e, a, [&](double d) { return std::fmod(d, m); });
     }},
    {"Now", 0, 0, [](Evaluator&, const Args&) { return Value::time(now()); }},
    {"Today", 0, 0,
     [](Evaluator&, const Args&) {
         NRT_TIMEDATE t = now();
         t.w[0] = NRT_NO_TIME;
         return Value::time(t);
     }},
    {"Date", 1, 6,
     [](Evaluator& e, const Args& a) -> Value {
         if (a.size() == 1) {
             Value v = e.eval(*a[0]);
             if (v.type == Value::Error) return v;
             if (v.type != Value::Time) return Value::fail();
             for (NRT_TIMEDATE& t : v.times)
                 t.w[0] = NRT_NO_TIME;
             return v;
         }
         // Either a date of three parts or a date and time of six. Two, four and five arguments
         // pass the parser's count, so they are caught here.
         if (a.size() != 3 && a.size() != 6) return Value::fail();
         int f[6] = {};
         for (size_t i = 0; i < a.size(); ++i) {
             double d;
             Value err;
             if (!number_arg(e, *a[i], d, err)) return err;
             // Written as a negated range so that NaN, which fails both comparisons, is refused
             // too. Converting it or a huge number to int would be undefined.
             if (!(d >= -1e6 && d <= 1e6)) return Value::fail(NRT_ERR_BAD_TIMEDATE);
             f[i] = static_cast<int>(d);
         }
         NRT_TIMEDATE t{};
         NRT_STATUS s = a.size() == 3 ? nrt_timedate_make_date(f[0], f[1], f[2], &t)
                                      : nrt_timedate_make(f[0], f[1], f[2], f[3], f[4], f[5], &t);
         return s ? Value::fail(NRT_ERR_BAD_TIMEDATE) : Value::time(t);
     }},
    {"Year", 1, 1, [](Evaluator& e, const Args& a) { return time_part(e, a, 0); }},
    {"Month", 1, 1, [](Evaluator& e, const Args& a) { return time_part(e, a, 1); }},
    {"Day", 1, 1, [](Evaluator& e, const Args& a) { return time_part(e, a, 2); }},
    {"Hour", 1, 1, [](Evaluator& e, const Args& a) { return time_part(e, a, 3); }},
    {"Minute", 1, 1, [](Evaluator& e, const Args& a) { return time_part(e, a, 4); }},
    {"Second", 1, 1, [](Evaluator& e, const Args& a) { return time_part(e, a, 5); }},
};

// A linear search, run only while parsing. The returned pointer stays valid because the table is
// static.
const Function* find_function(std::string_view name) {
    for (const Function& f : kFunctions)
        if (name.size() == std::strlen(f.name) && same_text(name, f.name)) return &f;
    return nullptr;
}

// ---- Results as values ----
NRT_STATUS encode(const Value& v, std::vector<uint8_t>& out) {
    out.clear();
    size_t n = v.size();
    // The entry count is stored in 16 bits.
    if (n > 0xFFFF) return NRT_ERR_VALUE_TOO_LARGE;
    switch (v.type) {
    case Value::Error:
        put16(out, NRT_TYPE_ERROR);
        // An error value read from an item may carry status 0; it is replaced, so the result still
        // names an error.
        put16(out, v.error ? v.error : NRT_STATUS{NRT_ERR_INVALID_ARGUMENT});
        break;
    case Value::Number:
        if (n == 1 && !v.list) {
            put16(out, NRT_TYPE_NUMBER);
            put_bytes(out, &v.nums[0], 8);
        } else {
            put16(out, NRT_TYPE_NUMBER_RANGE);
            put16(out, static_cast<uint16_t>(n));
            // Filler that puts the entries 4 bytes after the start of the data, where decode
            // expects them.
            put16(out, 0);
            for (double d : v.nums)
                put_bytes(out, &d, 8);
        }
        break;
    case Value::Time:
        if (n == 1 && !v.list) {
            put16(out, NRT_TYPE_TIME);
            put_bytes(out, &v.times[0], 8);
        } else {
            put16(out, NRT_TYPE_TIME_RANGE);
            put16(out, static_cast<uint16_t>(n));
            put16(out, 0);
            for (const NRT_TIMEDATE& t : v.times)
                put_bytes(out, &t, 8);
        }
        break;
    case Value::Text:
        if (n == 1 && !v.list) {
            put16(out, NRT_TYPE_TEXT);
            put_bytes(out, v.texts[0].data(), v.texts[0].size());
        } else {
            put16(out, NRT_TYPE_TEXT_LIST);
            put16(out, static_cast<uint16_t>(n));
            // All lengths come first and the texts follow without separators. For "a":"bc" that is
            // type, 2, 1, 2 and then "abc": 11 bytes.
            for (const std::string& t : v.texts) {
                if (t.size() > 0xFFFF) return NRT_ERR_VALUE_TOO_LARGE;
                put16(out, static_cast<uint16_t>(t.size()));
            }
            for (const std::string& t : v.texts)
                put_bytes(out, t.data(), t.size());
        }
        break;
    }
    return out.size() > kMaxValue ? NRT_STATUS{NRT_ERR_VALUE_TOO_LARGE} : NRT_STATUS{NRT_OK};
}

// A formula made ready to run: it owns the parsed tree, so repeated evaluations do not parse
// again.
struct Computation : Object {
    static constexpr Kind kKind = kKindComputation;
    Computation() : Object(kKind) {}
    NodePtr program;
};

// The source of a compiled formula, or false when the bytes are none.
bool compiled_source(const void* formula, uint32_t len, std::string_view& out) {
    if (!formula || len < kHeader) return false;
    const auto* p = static_cast<const uint8_t*>(formula);
    // The stored length is checked against the real size before the view is built. Extra bytes
    // behind the text are ignored. The view points into the caller's memory and is valid only as
    // long as that is.
    if (rd32(p) != kMagic || rd16(p + 4) != kVersion || len < kHeader + rd16(p + 6)) return false;
    out = std::string_view(reinterpret_cast<const char*>(p + kHeader), rd16(p + 6));
    return true;
}

} // namespace
} // namespace nrt

using namespace nrt;

extern "C" {

NRT_STATUS nrt_formula_compile(const char* name, uint16_t name_len, const char* text, uint16_t text_len,
                               NRT_HANDLE* out, uint16_t* formula_len, NRT_STATUS* compile_error,
                               uint16_t* line, uint16_t* column, uint16_t* error_offset,
                               uint16_t* error_length) {
    (void)name;
    (void)name_len;
    return api("formula_compile", [&]() -> NRT_STATUS {
        // A null text is allowed with length 0; it then counts as an empty formula and gives a
        // syntax error.
        if (!out || (!text && text_len)) return NRT_ERR_INVALID_ARGUMENT;
        *out = 0;
        std::string_view src(text ? text : "", text_len);
        auto report = [&](size_t pos, size_t len, NRT_STATUS s) {
            if (compile_error) *compile_error = s;
            size_t ln = 1, col = 1;
            for (size_t i = 0; i < pos && i < src.size(); ++i) {
                if (src[i] == '\n') {
                    ++ln;
                    col = 1;
                } else {
                    ++col;
                }
            }
            if (line) *line = static_cast<uint16_t>(std::min<size_t>(ln, 0xFFFF));
            if (column) *column = static_cast<uint16_t>(std::min<size_t>(col, 0xFFFF));
            if (error_offset) *error_offset = static_cast<uint16_t>(pos);
            if (error_length) *error_length = static_cast<uint16_t>(len);
        };
        // Gives the error outputs defined values for the case of success.
        report(0, 0, NRT_OK);
        // The total length is returned in 16 bits, so the text may have at most 65535 - 8 = 65527
        // bytes.
        if (text_len > 0xFFFF - kHeader) return NRT_ERR_VALUE_TOO_LARGE;
        try {
            // Parsed only to find errors; the tree is dropped. The compiled form is the header and
            // the source text, which nrt_compute_start parses again.
            Parser(src).program();
        } catch (const SyntaxError& e) {
            report(e.pos, e.len, NRT_ERR_FORMULA_SYNTAX);
            return NRT_ERR_FORMULA_SYNTAX;
        }
        std::vector<uint8_t> bytes;
        put32(bytes, kMagic);
        put16(bytes, kVersion);
        put16(bytes, text_len);
        put_bytes(bytes, src.data(), src.size());
        *out = new_block(bytes);
        if (!*out) return NRT_ERR_OUT_OF_MEMORY;
        if (formula_len) *formula_len = static_cast<uint16_t>(bytes.size());
        return NRT_OK;
    });
}

NRT_STATUS nrt_formula_decompile(const void* formula, uint32_t formula_len, NRT_BOOL selection,
                                 NRT_HANDLE* out_text, uint16_t* out_len) {
    (void)selection;
    return api("formula_decompile", [&]() -> NRT_STATUS {
        if (!out_text) return NRT_ERR_INVALID_ARGUMENT;
        *out_text = 0;
        std::string_view src;
        // The source was stored as written, so the text comes back with its original spacing and
        // case.
        if (!compiled_source(formula, formula_len, src)) return NRT_ERR_FORMULA_NOT_COMPILED;
        *out_text = new_block(std::vector<uint8_t>(src.begin(), src.end()));
        if (!*out_text) return NRT_ERR_OUT_OF_MEMORY;
        if (out_len) *out_len = static_cast<uint16_t>(src.size());
        return NRT_OK;
    });
}

NRT_STATUS nrt_compute_start(uint16_t flags, const void* formula, uint32_t formula_len, NRT_HANDLE* out) {
    (void)flags;
    return api("compute_start", [&]() -> NRT_STATUS {
        if (!out) return NRT_ERR_INVALID_ARGUMENT;
        *out = 0;
        std::string_view src;
        if (!compiled_source(formula, formula_len, src)) return NRT_ERR_FORMULA_NOT_COMPILED;
        auto c = std::make_unique<Computation>();
        try {
            // The tree copies what it needs, so the caller may free the formula bytes once this
            // returns.
            c->program = Parser(src).program();
        } catch (const SyntaxError&) {
            // The header fits but the text does not parse, so the bytes did not come from
            // nrt_formula_compile as it stands here.
            return NRT_ERR_FORMULA_NOT_COMPILED;
        }
        *out = rt().handles.add(std::move(c));
        return *out ? NRT_STATUS{NRT_OK} : NRT_STATUS{NRT_ERR_OUT_OF_MEMORY};
    });
}

NRT_STATUS nrt_compute_evaluate(NRT_HANDLE computation, NRT_HANDLE note, NRT_HANDLE* out_result,
                                uint32_t* out_len, NRT_BOOL* matches, NRT_BOOL* should_delete,
                                NRT_BOOL* modified) {
    return api("compute_evaluate", [&]() -> NRT_STATUS {
        Computation* c = rt().handles.get<Computation>(computation);
        if (!c) return NRT_ERR_INVALID_HANDLE;
        if (!out_result) return NRT_ERR_INVALID_ARGUMENT;
        *out_result = 0;
        Note* n = nullptr;
        // Without a note, item names read as empty texts. A handle that is given but names no note
        // is an error.
        if (note) {
            n = rt().handles.get<Note>(note);
            if (!n) return NRT_ERR_INVALID_HANDLE;
        }
        Value v = Evaluator(n).eval(*c->program);
        std::vector<uint8_t> bytes;
        // A formula that fails still succeeds here and returns a value of the error type. This
        // exit is for results that are too large to store.
        if (NRT_STATUS s = encode(v, bytes)) return s;
        *out_result = new_block(bytes);
        if (!*out_result) return NRT_ERR_OUT_OF_MEMORY;
        if (out_len) *out_len = static_cast<uint32_t>(bytes.size());
        // True when the first entry of a number result is not zero. Texts, times and errors do not
        // match.
        if (matches) *matches = v.type == Value::Number && v.nums.front() != 0;
        // No function of this language can delete or change a note, so both answers are fixed.
        if (should_delete) *should_delete = 0;
        if (modified) *modified = 0;
        return NRT_OK;
    });
}

void nrt_compute_stop(NRT_HANDLE computation) {
    // The handle table is not touched when the runtime is not running, so a late call does
    // nothing.
    if (!rt().started) return;
    // Releases the handle only if it names a computation; with another kind of handle the call has
    // no effect.
    if (rt().handles.get<Computation>(computation)) release(computation);
}

} // extern "C"
