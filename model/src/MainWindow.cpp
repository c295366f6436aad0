/*
 * Provides a console front end in which messages and loading progress go as text to one stdio
 * stream. ConsoleMainWindow hands its stream to the progress windows it creates. Show has to come
 * first there, since Repaint and Unload print nothing before it.
 */
#include "model/ApplicationInfo.h"
#include "model/Codes.h"
#include "model/ConsoleMainWindow.h"
#include "model/MyDebug.h"

#include <unistd.h>

std::unique_ptr<MainWindow> TheMainWindow;

namespace {
void Trace(const char* line) {
    if (TheDebug) TheDebug->myPrint(QString::fromLatin1(line));
}

bool English() {
    return TheApplicationInfo && TheApplicationInfo->nLanguage == LanguageOffsetEnglish;
}

class ConsoleProgress : public ProgressWindow {
  public:
    explicit ConsoleProgress(std::FILE* out) : out_(out), live_(isatty(fileno(out)) != 0) {}
    // A window destroyed without Unload still prints its final line; after an Unload this does
    // nothing.
    ~ConsoleProgress() override { ConsoleProgress::Unload(); }

    void SetDocuments(int16_t count) override { count_ = count; }
    void Show() override {
        if (shown_) return;
        shown_ = true;
        // MyDebug counts L as an initialization and the T in Unload as a termination, so the two
        // balance.
        Trace("L frmProgress");
        std::fprintf(out_, "%s\n", English() ? "Loading Workflow Information" : "Vorgangsdaten laden");
    }
    void Repaint() override {
        // A terminal sees the count grow; a file or pipe only gets the final line.
        if (live_ && shown_ && (count_ & 0xFF) == 0) writeCount('\r');
    }
    void Unload() override {
        if (!shown_) return;
        shown_ = false;
        writeCount('\n');
        Trace("T frmProgress");
    }

  private:
    void writeCount(char end) {
        std::fprintf(out_, "%s: %d%c", English() ? "Processed Workflows" : "gelesene Vorgänge", count_, end);
        std::fflush(out_);
    }

    std::FILE* out_;
    bool live_;
    bool shown_ = false;
    int16_t count_ = 0;
};

} // namespace

bool ConsoleMainWindow::RetryCancelBox(const QString& text) {
    std::fprintf(out_, "%s: %s\n", qUtf8Printable(ProgramTitle), qUtf8Printable(text));
    // Nobody is asked here, and false makes NotesAccess::retryOpen give up instead of trying
    // forever.
    return false;
}

void ConsoleMainWindow::ErrorBox(const QString& text) {
    std::fprintf(out_, "%s: %s\n", qUtf8Printable(ProgramTitle), qUtf8Printable(text));
}

std::unique_ptr<ProgressWindow> ConsoleMainWindow::NewProgressWindow() {
    return std::make_unique<ConsoleProgress>(out_);
}
