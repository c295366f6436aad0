#pragma once

#include <cstddef>
#include <vector>

/// Writes one trace line to `TheDebug`, if there is one.
void TracePrint(char kind, const char* name);
/// Writes the same line `count` times: the creation lines of objects made together, announced at once.
void TracePrint(char kind, const char* name, long count);

/// Trace lines held back, in order, to be written later, on any thread, in their place among the
/// others' (or dropped): a thread that works ahead of the one whose lines they are holds its own
/// lines here while a `Scope` is alive.
class TraceHold {
  public:
    /// Holds back the calling thread's lines in `hold` until it ends (on the same thread);
    /// scopes nest.
    class Scope {
      public:
        explicit Scope(TraceHold& hold);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        TraceHold* outer_;
    };

    /// `keep` false: the lines are dropped as they come (nobody would read them).
    explicit TraceHold(bool keep = true) : keep_(keep) {}

    /// Whether the calling thread's lines go anywhere now: to the log or into a hold that keeps them.
    static bool Wanted();

    /// Lines held so far (a repeated line counts once).
    std::size_t Size() const { return lines_.size(); }
    void Reserve(std::size_t lines) { lines_.reserve(lines); }
    /// Drops the lines from `size` on.
    void Truncate(std::size_t size) { lines_.resize(size); }
    /// Writes the held lines [from, to) as `TracePrint` would have.
    void Replay(std::size_t from, std::size_t to) const;
    void Add(char kind, const char* name, long count) {
        if (keep_) lines_.push_back({name, count, kind});
    }
    /// Drops every line and the memory they took.
    void Release() { std::vector<Line>().swap(lines_); }

  private:
    struct Line {
        const char* name;
        long count;
        char kind;
    };
    std::vector<Line> lines_;
    bool keep_;
};

/// Member that writes "I name" when its owner is created (copies included) and "T name" when it
/// is released, so the counts of the trace log stay balanced. The release name may differ from
/// the creation name. A move relocates the owner rather than making a new one: it writes nothing,
/// and the moved-from token no longer writes its release.
class TraceToken {
  public:
    /// Tag of an owner whose creation line its maker wrote already (before it knew whether it would
    /// keep the object).
    struct Announced {};

    explicit TraceToken(const char* name) : TraceToken(name, name) {}
    TraceToken(const char* name, Announced) : initName_(name), termName_(name) {}
    TraceToken(const char* initName, const char* termName) : initName_(initName), termName_(termName) {
        TracePrint('I', initName_);
    }
    TraceToken(const TraceToken& other) : TraceToken(other.initName_, other.termName_) {}
    TraceToken(TraceToken&& other) noexcept : initName_(other.initName_), termName_(other.termName_) {
        other.termName_ = nullptr;
    }
    TraceToken& operator=(const TraceToken&) { return *this; }
    TraceToken& operator=(TraceToken&&) noexcept { return *this; }
    ~TraceToken() {
        if (termName_) TracePrint('T', termName_);
    }

  private:
    const char* initName_;
    const char* termName_;
};

/// A `TraceToken` whose name is its owner's `kTraceName`, the same at creation and release: one
/// byte instead of two names, for objects made by the hundred thousand.
template <class Owner> class FixedTraceToken {
  public:
    FixedTraceToken() { TracePrint('I', Owner::kTraceName); }
    explicit FixedTraceToken(TraceToken::Announced) {}
    FixedTraceToken(const FixedTraceToken&) : FixedTraceToken() {}
    FixedTraceToken(FixedTraceToken&& other) noexcept : live_(other.live_) { other.live_ = false; }
    FixedTraceToken& operator=(const FixedTraceToken&) { return *this; }
    FixedTraceToken& operator=(FixedTraceToken&&) noexcept { return *this; }
    ~FixedTraceToken() {
        if (live_) TracePrint('T', Owner::kTraceName);
    }

  private:
    bool live_ = true;
};
