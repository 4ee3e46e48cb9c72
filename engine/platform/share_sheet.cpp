// The share sheet stand-in: a record of what was shared, for the trace and for tests.
#include "engine/platform/share_sheet.h"

#include "engine/core/trace.h"

namespace tickle {

namespace {

struct History {
  std::optional<ShareContent> last;
  int count = 0;
};

// One record for the whole process, built on first use and shared by all sheets.
History& history() {
  static History h;
  return h;
}

}  // namespace

// The MIME type is dropped: only the path is recorded. Returning the sheet lets calls be chained.
ShareSheet& ShareSheet::AddFile(std::string path, std::string /*mimeType*/) {
  content_.files.push_back(std::move(path));
  return *this;
}

ShareSheet& ShareSheet::SetSubject(std::string subject) {
  content_.subject = std::move(subject);
  return *this;
}

ShareSheet& ShareSheet::SetText(std::string text) {
  content_.text = std::move(text);
  return *this;
}

ShareSheet& ShareSheet::SetTitle(std::string title) {
  content_.title = std::move(title);
  return *this;
}

void ShareSheet::Show() {
  History& h = history();
  // A copy, not a move, so the sheet keeps its content: showing it twice counts 2 and records the
  // same content again.
  h.last = content_;
  ++h.count;
  // Further files reach only the history, not the trace.
  Trace::Emit("share", {{"file", content_.files.empty() ? std::string() : content_.files.front()},
                        {"subject", content_.subject},
                        {"text", content_.text},
                        {"title", content_.title}});
}

std::optional<ShareContent> ShareSheet::LastShown() {
  return history().last;
}

int ShareSheet::ShownCount() {
  return history().count;
}

void ShareSheet::ResetHistory() {
  history() = {};
}

}  // namespace tickle
