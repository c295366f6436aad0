/*
 * Keeps the one state object that the exported calls work on, and the error, message and text
 * helpers they share. A call starts with enter(), which clears the current area's status, or with
 * enterKeepingStatus() when it has to read that status; both show a warning and give null while
 * there is no state. fail() records a status, builds the message from its template and shows it in
 * Debug mode only. Text changes character set through toRuntime and toNative, and the UTF-8
 * helpers keep cuts from splitting a character. The message buffers are shared by all calls, so
 * formatMessage returns its result as a string.
 */
#include "state.h"

#include "messages.h"
#include "platformui/platformui.h"

#include <algorithm>
#include <cstring>

namespace brl {
namespace {

std::unique_ptr<TaskState> g_state;
// Lives beside the state and not in it, so creating or dropping a state leaves the language alone.
bool g_english = false;

// Fixed buffers of the message mechanism: what does not fit is cut at a
// character boundary.
constexpr std::size_t kMessageBufferSize = 208;
constexpr std::size_t kMessageTextSize = 200;
constexpr std::size_t kBoxTextSize = 400;
constexpr std::size_t kCaptionSize = 100;
constexpr uint16_t kStatusTextCapacity = 255;

char g_messageBuffer[kMessageBufferSize];
char g_messageText[kMessageTextSize];
const char g_empty[1] = {'\0'};

// Loads the message's text into the message text buffer.
const char* loadMessage(int messageId) {
    // The language setting counts only while a state exists; before that messages are in English.
    const bool english = g_english || g_state == nullptr;
    const char* text = messageText(english ? messageId + kEnglishOffset : messageId);
    // An unknown number gives an empty text. The result sits in a shared buffer that the next load
    // overwrites, so it has to be used at once.
    copyBounded(g_messageText, sizeof g_messageText, text != nullptr ? text : "");
    return g_messageText;
}

void reportError(TaskState& s, const char* message, const char* caption) {
    if (s.debug != 1) return;
    // Reads the status back from the area, which is why fail() stores it before calling here.
    const uint16_t status = s.area().status;
    std::string text = message;
    text += "\r\n\r\nError : ";
    text += std::to_string(status & kCodeMask);
    text += "\r\n\r\n";
    text += statusText(status);
    std::string title = std::string(kProductCaption) + " : " + caption;
    showWarning(std::string(cutUtf8(text, kBoxTextSize - 1)),
                std::string(cutUtf8(title, kCaptionSize - 1)).c_str());
}

} // namespace

TaskState* state() {
    return g_state.get();
}
TaskState* createState() {
    // Replaces a state that is still there; pointers to the old one, and to texts it held, are no
    // longer valid.
    g_state = std::make_unique<TaskState>();
    return g_state.get();
}
void dropState() {
    g_state.reset();
}

bool englishMessages() {
    return g_english;
}
void setEnglishMessages(bool english) {
    g_english = english;
}

void reportMissingState() {
    showWarning(formatMessage(MsgNoState, {}), kProductCaption);
}

TaskState* enterKeepingStatus() {
    if (g_state == nullptr) {
        reportMissingState();
        return nullptr;
    }
    return g_state.get();
}

TaskState* enter() {
    TaskState* s = enterKeepingStatus();
    // Clearing the status here means that a later ErrorNumber speaks of this call and not of an
    // earlier one.
    if (s != nullptr) s->area().status = 0;
    return s;
}

// Each %s takes the next argument and %% becomes a single percent sign: "%s: 5%%" with "SetMode"
// gives "SetMode: 5%". A %s without an argument disappears, and surplus arguments are ignored.
// Inserted text is not scanned again, so a percent sign in a field name does no harm.
std::string formatMessage(int messageId, std::initializer_list<std::string_view> args) {
    const std::string_view format = loadMessage(messageId);
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == 's') {
                if (next != args.end()) out += *next++;
                ++i;
                continue;
            }
            if (format[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    // Going through the fixed buffer limits the result to 207 bytes.
    copyBounded(g_messageBuffer, sizeof g_messageBuffer, out);
    return g_messageBuffer;
}

void fail(TaskState& s, uint16_t status, int messageId, const char* caption,
          std::initializer_list<std::string_view> args) {
    // Stored whether or not Debug mode is on, so the caller can ask for it even when no box
    // appears.
    s.area().status = status;
    const std::string message = formatMessage(messageId, args);
    reportError(s, message.c_str(), caption);
}

void showWarning(const std::string& text, const char* caption) {
    pui_message_box(text.c_str(), caption, PUI_BUTTONS_OK | PUI_ICON_WARNING);
}

std::string statusText(uint16_t status) {
    // One byte longer than the capacity passed on and filled with zeros, so strlen finds an end.
    // The smaller of the two lengths is used, so the text also stops at a zero inside it.
    char buffer[kStatusTextCapacity + 1] = {};
    const uint16_t length =
        nrt_status_text(0, static_cast<NRT_STATUS>(status & kCodeMask), buffer, kStatusTextCapacity);
    std::string out;
    toNative(std::string_view(buffer, std::min<std::size_t>(length, std::strlen(buffer))), out);
    return out;
}

namespace {
bool isAscii(std::string_view text) {
    const char* p = text.data();
    std::size_t n = text.size();
    // Tests eight bytes at once: the mask picks the top bit of each, which is clear in ASCII. A
    // text of 11 bytes takes one such step and three single ones. memcpy is used because the text
    // need not be aligned.
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (word & 0x8080808080808080ull) return false;
    }
    for (; n > 0; ++p, --n)
        if (static_cast<unsigned char>(*p) & 0x80) return false;
    return true;
}

void translate(uint16_t mode, std::string_view in, std::string& out) {
    // ASCII reads the same in both character sets: names and most texts need no call.
    if (isAscii(in)) {
        out.assign(in);
        return;
    }
    const auto inLength = static_cast<uint32_t>(in.size());
    // Most texts translate to their own length; the runtime tells when more is needed.
    std::size_t capacity = in.size() + 1;
    // The spare byte lets a full buffer be told from one that was too small. Ten bytes get a
    // buffer of 11; if the runtime reports 12, the second call gets 13. The input must not point
    // into out, which is resized before the input is read.
    out.resize(capacity);
    uint32_t needed = nrt_translate(mode, in.data(), inLength, out.data(), static_cast<uint32_t>(capacity));
    if (needed >= capacity) {
        capacity = std::size_t{needed} + 1;
        out.resize(capacity);
        needed = nrt_translate(mode, in.data(), inLength, out.data(), static_cast<uint32_t>(capacity));
    }
    out.resize(std::min<std::size_t>(needed, capacity - 1));
}
} // namespace

std::string toRuntime(std::string_view text) {
    std::string out;
    translate(NRT_TRANSLATE_TO_RUNTIME, text, out);
    return out;
}

void toNative(std::string_view text, std::string& out) {
    translate(NRT_TRANSLATE_TO_NATIVE, text, out);
}

const char* textResult(TaskState& s, std::string_view runtimeText) {
    // The pointer returned holds until s.text changes again.
    toNative(runtimeText, s.text);
    return s.text.c_str();
}

const char* emptyText() {
    return g_empty;
}

bool fits16(std::size_t length) {
    return length <= 0xFFFE;
}

std::string_view cutUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // text[end] is the first byte cut off. For "aß" (61 C3 9F) and a limit of 2 that is 9F, a
    // continuation byte, so end moves to C3 and the result is "a".
    std::size_t end = maxBytes;
    // Step back over continuation bytes to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// Length of the text without a last character that is still unfinished. 61 C3 gives 1, since C3
// announces two bytes and only one is there. A text of nothing but continuation bytes keeps its
// full length.
std::size_t completeUtf8Length(std::string_view text) {
    std::size_t start = text.size();
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start == 0) return text.size();
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    std::size_t expected = 1;
    if ((lead & 0xE0) == 0xC0)
        expected = 2;
    else if ((lead & 0xF0) == 0xE0)
        expected = 3;
    else if ((lead & 0xF8) == 0xF0)
        expected = 4;
    return text.size() - (start - 1) < expected ? start - 1 : text.size();
}

void copyBounded(char* dst, std::size_t capacity, std::string_view src) {
    if (capacity == 0) return;
    // One byte is set aside for the closing zero, which is written even when the source is empty.
    const std::string_view cut = cutUtf8(src, capacity - 1);
    std::memcpy(dst, cut.data(), cut.size());
    dst[cut.size()] = '\0';
}

namespace {
// Folds names as the runtime does: ASCII letters and the Latin-1 capitals to small letters, the
// sharp s (and its capital) to "ss".
std::string foldNoCase(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
            ++i;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size() &&
                   (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
            // Puts the code point together from its two bytes: Ä is C3 84, giving 0xC4; adding 32
            // makes 0xE4, written back as C3 A4.
            uint32_t cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
            i += 2;
            if (cp == 0xDF) {
                out += "ss";
                continue;
            }
            // 0xD7 is the multiplication sign in the middle of the capitals and has no small form.
            if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) cp += 32;
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (s.substr(i, 3) == "\xE1\xBA\x9E") {
            out += "ss";
            i += 3;
        } else {
            // Other sequences pass through byte by byte and so compare exactly.
            out += s[i];
            ++i;
        }
    }
    return out;
}

// Compares plain ASCII byte by byte and folds the rest whole from the first byte beyond it, where
// lengths may part ("ß" and "ss"). `prefix`: whether `b` folded need only begin `a` folded.
bool sameFold(std::string_view a, std::string_view b, bool prefix) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if ((x | y) & 0x80) {
            // Everything before this point has matched, so only the rests are folded. "Straße" and
            // "STRASSE" part at the fifth letter, and both rests fold to "sse".
            const std::string fa = foldNoCase(a.substr(i));
            const std::string fb = foldNoCase(b.substr(i));
            return prefix ? fa.compare(0, fb.size(), fb) == 0 : fa == fb;
        }
        auto lower = [](unsigned char ch) { return (ch >= 'A' && ch <= 'Z') ? ch + 32 : ch; };
        if (lower(x) != lower(y)) return false;
    }
    // The shorter text has been used up without a difference. A prefix must then be used up
    // itself, which an empty one is from the start; equal texts must have the same length.
    return prefix ? n == b.size() : a.size() == b.size();
}
} // namespace

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return sameFold(text, prefix, true);
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return sameFold(a, b, false);
}

WorkArea* areaAt(TaskState& s, int32_t number) {
    // Numbers run from 0 to kAreaCount - 1. The test comes before the cast, which would turn a
    // negative number into a huge index.
    if (number < 0 || number >= kAreaCount) return nullptr;
    return &s.areas[static_cast<std::size_t>(number)];
}

} // namespace brl
