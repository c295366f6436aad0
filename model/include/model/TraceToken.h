#pragma once

/// Writes one trace line to `TheDebug`, if there is one.
void TracePrint(char kind, const char* name);

/// Member that writes "I name" when its owner is created (copies included) and "T name" when it
/// is released, so the counts of the trace log stay balanced. The release name may differ from
/// the creation name.
class TraceToken {
  public:
    explicit TraceToken(const char* name) : TraceToken(name, name) {}
    TraceToken(const char* initName, const char* termName) : initName_(initName), termName_(termName) {
        TracePrint('I', initName_);
    }
    TraceToken(const TraceToken& other) : TraceToken(other.initName_, other.termName_) {}
    TraceToken& operator=(const TraceToken&) { return *this; }
    ~TraceToken() { TracePrint('T', termName_); }

  private:
    const char* initName_;
    const char* termName_;
};
