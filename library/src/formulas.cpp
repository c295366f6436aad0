// The current formula: compile, check, evaluate on the open note, turn back into text.
#include "formulas.h"
#include "state.h"

#include <cmath>
#include <cstdio>

using namespace brl;

namespace {

// Keeps one compiled formula and at most one computation for the whole process. SetCurrentFormula
// compiles text into the shared state, FormulaExecute runs it on the current area's note and has
// describe turn the raw result into text, and GetCurrentFormula rebuilds source text from the
// compiled form. The error and type getters read what the last set or execute left in that state,
// so they belong right after it. FormulaCheck compiles into a handle of its own and leaves the
// shared state alone.
constexpr uint16_t kNumberTextCapacity = 40;
constexpr std::size_t kEntryLimit = 259;

// Lives apart from the state: InitNotes keeps it, TermNotes frees the formula.
struct FormulaState {
    // 0 means no current formula. The handle is owned here and given back by releaseFormula.
    NRT_HANDLE formula = 0;
    NRT_HANDLE computation = 0;
    uint16_t errorOffset = 0;
    uint16_t errorLength = 0;
    // Code set by describe: 1 text, 2 text list, 3 number, 4 number range, 5 time, 6 time range, 7
    // error value, 0 for other types.
    uint16_t resultType = 0;
};
FormulaState g_formula;

// Clearing the handle makes a second call do nothing, so releaseFormula and FormulaExecute can
// both call this without checking first.
void stopComputation() {
    if (g_formula.computation != 0) nrt_compute_stop(g_formula.computation);
    g_formula.computation = 0;
}

// The locked compiled formula; unlocked when it goes.
class LockedFormula {
  public:
    LockedFormula() : data_(nrt_mem_lock(g_formula.formula)), size_(nrt_mem_size(g_formula.formula)) {}
    // Unlocks the handle g_formula holds at this moment, so the formula must not be released or
    // replaced while a LockedFormula is alive.
    ~LockedFormula() {
        if (data_ != nullptr) nrt_mem_unlock(g_formula.formula);
    }
    // A copy would unlock a second time for a single lock.
    LockedFormula(const LockedFormula&) = delete;
    LockedFormula& operator=(const LockedFormula&) = delete;
    const void* data() const { return data_; }
    uint32_t size() const { return size_; }

  private:
    void* data_;
    uint32_t size_;
};

// A status of NRT_OK with hasText false is a valid result that has a type code but no text.
struct Result {
    uint16_t typeCode = 0;
    bool hasText = false;
    std::string text;
    NRT_STATUS status = NRT_OK;
};

// The text and type code of a result value (type included).
Result describe(const uint8_t* v, uint32_t length) {
    Result r;
    // The first two bytes are the type; without them there is nothing to decode.
    if (length < 2) {
        r.status = NRT_ERR_INVALID_ARGUMENT;
        return r;
    }
    const uint8_t* d = v + 2;
    const uint32_t n = length - 2;
    switch (load16(v)) {
    case NRT_TYPE_ERROR:
        r.typeCode = 7;
        break;
    case NRT_TYPE_NUMBER: {
        // Set before the checks below, so a number that can't be shown still reports type 3.
        r.typeCode = 3;
        double value = 0;
        if (n != sizeof value) {
            r.status = NRT_ERR_INVALID_ARGUMENT;
            break;
        }
        // Copied rather than cast, because the bytes after the two-byte type need not be aligned
        // for a double.
        std::memcpy(&value, d, sizeof value);
        const double truncated = std::trunc(value);
        // Only what a 64-bit integer holds has a text.
        if (!(truncated > -9.2e18 && truncated < 9.2e18)) {
            // NaN ends here too: both comparisons are false for it, and the negation makes the
            // condition true.
            r.status = NRT_ERR_BAD_NUMBER;
            break;
        }
        // The fraction is dropped towards zero: 2.9 gives "2" and -2.9 gives "-2".
        r.text = std::to_string(static_cast<long long>(truncated));
        r.hasText = true;
        break;
    }
    case NRT_TYPE_NUMBER_RANGE: {
        const uint16_t count = n >= 4 ? load16(d) : 0;
        // A four-byte head, whose first two bytes are the count, precedes the 8-byte numbers. A
        // count of 3 therefore needs 4 + 24 = 28 bytes.
        if (n < 4 || n < 4u + 8u * count) {
            r.status = NRT_ERR_INVALID_ARGUMENT;
            break;
        }
        // A range of one entry passes as a single number; an empty one is type 4 with empty text.
        r.typeCode = count == 1 ? 3 : 4;
        r.hasText = true;
        for (uint16_t i = 0; i < count; ++i) {
            double value = 0;
            std::memcpy(&value, d + 4 + 8 * i, sizeof value);
            char text[kNumberTextCapacity + 1] = {};
            uint16_t textLength = 0;
            const NRT_STATUS status =
                nrt_number_to_text(nullptr, nullptr, &value, text, kNumberTextCapacity, &textLength);
            if (status != NRT_OK) {
                r.status = status;
                // Leaves only the loop. The text gathered so far stays in r, but the status makes
                // FormulaExecute discard it.
                break;
            }
            if (i > 0) r.text += ';';
            r.text.append(text, std::min<uint16_t>(textLength, kNumberTextCapacity));
        }
        break;
    }
    case NRT_TYPE_TIME:
        r.typeCode = 5;
        break;
    case NRT_TYPE_TIME_RANGE:
        r.typeCode = 6;
        break;
    case NRT_TYPE_TEXT:
        r.typeCode = 1;
        r.hasText = true;
        r.text.assign(reinterpret_cast<const char*>(d), n);
        break;
    case NRT_TYPE_TEXT_LIST: {
        const uint16_t count = n >= 2 ? load16(d) : 0;
        // Text starts after the count and one 16-bit length per entry. With lengths 3 and 2, the
        // texts begin at 6 and 9 and the value needs 11 bytes.
        std::size_t at = 2 + 2u * count;
        if (n < at) {
            r.status = NRT_ERR_INVALID_ARGUMENT;
            break;
        }
        r.typeCode = count == 1 ? 1 : 2;
        r.hasText = true;
        for (uint16_t i = 0; i < count; ++i) {
            const uint16_t entryLength = load16(d + 2 + 2 * i);
            // The subtraction can't wrap: at starts no greater than n and moves on only by lengths
            // that passed this test.
            if (n - at < entryLength) {
                r.status = NRT_ERR_INVALID_ARGUMENT;
                break;
            }
            if (i > 0) r.text += ';';
            r.text +=
                cutUtf8(std::string_view(reinterpret_cast<const char*>(d + at), entryLength), kEntryLimit);
            // Steps by the stored length, not the cut one, or the next entry would start inside
            // this one.
            at += entryLength;
        }
        break;
    }
    default:
        r.typeCode = 0;
        break;
    }
    return r;
}

} // namespace

namespace brl {

void releaseFormula() {
    // The computation was started on this formula, so it ends before the formula's memory is
    // freed.
    stopComputation();
    if (g_formula.formula != 0) nrt_mem_free(g_formula.formula);
    g_formula.formula = 0;
}

} // namespace brl

BRL_EXPORT BRL_BOOL SetCurrentFormula(const char* text) {
    TaskState* s = enter();
    if (s == nullptr) return kFalse;
    // The old formula goes before the new text is compiled, so a text that fails leaves no current
    // formula.
    releaseFormula();
    g_formula.errorOffset = 0;
    g_formula.resultType = 0;
    // A null text just clears the formula and counts as success.
    if (text == nullptr) return kTrue;
    const std::string source = toRuntime(text);
    // Preset so that a source too long for a 16-bit length skips the compiler and takes the same
    // failure path.
    NRT_STATUS status = NRT_ERR_VALUE_TOO_LARGE;
    if (fits16(source.size())) {
        uint16_t length = 0;
        uint16_t line = 0;
        uint16_t column = 0;
        NRT_STATUS error = NRT_OK;
        status = nrt_formula_compile(nullptr, 0, source.data(), static_cast<uint16_t>(source.size()),
                                     &g_formula.formula, &length, &error, &line, &column,
                                     &g_formula.errorOffset, &g_formula.errorLength);
    }
    if (status != NRT_OK) {
        // Whatever the failed compile left in the handle is dropped, so later calls see no
        // formula.
        g_formula.formula = 0;
        fail(*s, status, 1082, "SetCurrentFormula", {arg(text)});
        return kFalse;
    }
    // The compiler was handed this field to write to, so it is cleared again after a success.
    g_formula.errorOffset = 0;
    return kTrue;
}

// Answers yes or no only: a bad formula is not passed to fail, and the offsets of the last
// SetCurrentFormula stay as they were.
BRL_EXPORT BRL_BOOL FormulaCheck(const char* text) {
    TaskState* s = enter();
    if (s == nullptr || text == nullptr) return kFalse;
    const std::string source = toRuntime(text);
    if (!fits16(source.size())) return kFalse;
    NRT_HANDLE scratch = 0;
    const NRT_STATUS status =
        nrt_formula_compile(nullptr, 0, source.data(), static_cast<uint16_t>(source.size()), &scratch,
                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (scratch != 0) nrt_mem_free(scratch);
    return boolResult(status == NRT_OK);
}

BRL_EXPORT uint16_t FormulaErrorOffset(void) {
    if (enter() == nullptr) return 0;
    return g_formula.errorOffset;
}

BRL_EXPORT uint16_t FormulaErrorLength(void) {
    if (enter() == nullptr) return 0;
    return g_formula.errorLength;
}

// A FormulaExecute that fails before it has a result to describe leaves the previous code here.
BRL_EXPORT uint16_t FormulaReturnType(void) {
    if (enter() == nullptr) return 0;
    return g_formula.resultType;
}

// Returns the text, nullptr for a result without text such as a time, or the empty text on
// failure.
BRL_EXPORT const char* FormulaExecute(void) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    if (g_formula.formula == 0) {
        fail(*s, NRT_LIB_NO_FORMULA, 1083, "FormulaExecute");
        return emptyText();
    }
    NRT_HANDLE result = 0;
    uint32_t resultLength = 0;
    {
        LockedFormula formula;
        // The previous computation ends first, so repeated calls hold one at a time.
        stopComputation();
        NRT_STATUS status = formula.data() != nullptr
                                ? nrt_compute_start(0, formula.data(), formula.size(), &g_formula.computation)
                                : NRT_STATUS{NRT_ERR_INVALID_HANDLE};
        if (status != NRT_OK) {
            g_formula.computation = 0;
            fail(*s, status, 1084, "FormulaExecute");
            return emptyText();
        }
        status = nrt_compute_evaluate(g_formula.computation, s->area().note, &result, &resultLength, nullptr,
                                      nullptr, nullptr);
        if (status != NRT_OK) {
            // Only the area's status records a failed evaluation; fail is not called for it.
            s->area().status = status;
            return emptyText();
        }
    }
    const auto* value = static_cast<const uint8_t*>(nrt_mem_lock(result));
    Result r =
        value != nullptr ? describe(value, resultLength) : Result{0, false, {}, NRT_ERR_INVALID_HANDLE};
    if (value != nullptr) nrt_mem_unlock(result);
    // describe has copied what it needs, so the result memory can go before r is used.
    nrt_mem_free(result);
    // Stored before the status check, so the type can be asked for even when the value had no
    // usable text.
    g_formula.resultType = r.typeCode;
    if (r.status != NRT_OK) {
        fail(*s, r.status, 1084, "FormulaExecute");
        return emptyText();
    }
    if (!r.hasText) return nullptr;
    s->result = std::move(r.text);
    return textResult(*s, s->result);
}

BRL_EXPORT const char* GetCurrentFormula(void) {
    TaskState* s = enter();
    if (s == nullptr) return emptyText();
    if (g_formula.formula == 0) {
        fail(*s, 0, 1083, "GetCurrentFormula");
        return emptyText();
    }
    NRT_HANDLE text = 0;
    uint16_t length = 0;
    // Stays in place when the lock yields no data, which sends that case down the error path.
    NRT_STATUS status = NRT_ERR_INVALID_HANDLE;
    {
        LockedFormula formula;
        if (formula.data() != nullptr)
            status = nrt_formula_decompile(formula.data(), formula.size(), 0, &text, &length);
    }
    if (status != NRT_OK) {
        s->area().status = status;
        return emptyText();
    }
    const char* source = static_cast<const char*>(nrt_mem_lock(text));
    // Taken by length, not up to a terminator; a failed lock gives an empty text.
    s->result.assign(source != nullptr ? source : "", source != nullptr ? length : 0);
    if (source != nullptr) nrt_mem_unlock(text);
    nrt_mem_free(text);
    return textResult(*s, s->result);
}
